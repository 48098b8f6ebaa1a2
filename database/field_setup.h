// The Field Setup list through which a new table gets its fields, the type
// rules of every field editor, and the keys that edit fields with their form areas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/table.h"
#include "forms/form.h"

namespace ui {
struct DialogField;
}

namespace database {

constexpr int FIELD_SETUP_MAX_FIELDS = forms::FORM_MAX_FIELDS;

// The characters the inputs of a field window accept.
constexpr const char* NAME_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr const char* TYPE_CHARS = "CcNnMmLlDd";
constexpr const char* DIGITS = "0123456789";

// What the type rules made of a field.
enum class TypeRule {
  ok,       // as it was, or only the type letter upper-cased
  changed,  // a date, logical or memo width corrected; the message tells
  refused,  // a width or decimals out of range; the message tells
};
// Upper-cases the type letter and applies its width and decimals rules to
// d; message receives the text to show when the result is not ok.
TypeRule apply_type_rules(engine::FieldDescriptor& d, const char** message);

// The line of a field in every field list: number (from 1), name, type,
// width and decimals, under the header of those lists.
std::string field_line(int number, const engine::FieldDescriptor& d);
constexpr const char* FIELD_LIST_HEADER = "  #   Name    Type  Width";
// The name of a descriptor as text.
std::string descriptor_name(const engine::FieldDescriptor& d);
// The first field whose name an earlier field has (letters compared
// without regard to case), or -1.
int first_duplicate_name(const std::vector<engine::FieldDescriptor>& fields);
// Sets the offsets of a list: 1 plus the widths of the fields before.
void set_field_offsets(std::vector<engine::FieldDescriptor>& fields);

// The Field Setup list over fields and their form field names (entry i
// names field i). With allow_form_edit field i is also form field i of
// the workspace, whose area follows its width, and the editing keys
// insert, delete, cut, copy and paste fields with their areas. 0 when
// saved with F10 (the lists hold the result), -1 when left (the lists are
// as they were; the form keeps any area changes).
int field_setup(std::vector<engine::FieldDescriptor>& fields, std::vector<std::string>& names, bool allow_form_edit);

// Where the store-and-move keys of a Modify Field window go from entry
// index of a list of count: PgUp and PgDn one entry up and down, Ctrl+PgUp
// the first, Ctrl+PgDn the last.
int field_move_target(int key, int index, int count);

// Edits the inputs of an open field window until store accepts them after
// F10 or Enter on the last input (0), or (with can_move) after a
// store-and-move key (that key), the window then closed; 27 after Escape
// (the window closed by the editor). Other keys beep.
int field_window_keys(ui::DialogField* fields, bool can_move, const std::function<bool()>& store);

// The name typed into a field window, trailing blanks cut, put into d:
// false after "Field name cannot be blank".
bool read_field_name(const char* typed, engine::FieldDescriptor& d);

// Before a field list is saved: true, after the message and with
// *highlighted on it, when a field has the name of an earlier one.
bool refuse_duplicate_name(const std::vector<engine::FieldDescriptor>& fields, int* highlighted);

// Before a command closes the database: asks "Fields were modified.
// Escape anyway" when a field editor holds changes that were not saved.
// 1 to go on (the changes are dropped), 0 to stay.
int leave_field_editor();
// Marks a field editor as holding changes (or none), for the editors of
// an open database.
void field_editor_modified(bool modified);

// The form side of the editing keys, on the workspace's form fields.
// Where a field of width cells fits between form fields index - 1 and
// index (protected blank cells, searched from the bottom and from the
// right); false when there is no room.
bool find_field_place(int index, int width, int* line, int* column);
// Puts entry in at index of the form fields, its cells made a field area.
// False when memory ran out.
bool form_insert_field(int index, const forms::FormField& entry);
// Takes form field index out, its cells protected blanks again; its own
// value buffer is released unless keep_value.
void form_remove_field(int index, bool keep_value);
// Brings the area of form field index towards width cells: surplus cells
// become protected blanks; a wider field takes the protected blanks that
// follow on its line, up to one cell before another field. The width the
// area has now.
int form_field_resize(int index, int width);

// The editor's state back to nothing, for tests.
void field_setup_reset();

}  // namespace database
