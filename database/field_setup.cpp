// The Field Setup list, the Modify Field window, the type rules and the
// form editing keys.
#include "database/field_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "forms/field_names.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/memory.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace database {

using forms::form;
using forms::FormField;
using forms::workspace;
using namespace platform;

namespace {

constexpr const char* LIST_TITLE = "Field Setup";
constexpr const char* HELP_TEXT =
    "\n Select and revise\n fields from this\n list.  When done,\n press F10 to save\n any changes.";
constexpr const char* FORM_EDIT_HELP_TEXT =
    "\n\n INS: Insert field\n DEL: Delete field\n Alt C: Copy\n Alt D: Delete/cut\n Alt P: Paste\n Alt V: View form";
// The help page of these lists.
constexpr int FIELD_SETUP_HELP = 233;  // and the form editing page after it

// Whether a field editor holds changes nobody saved.
bool editor_modified = false;

// Changes only a to z, whatever the locale; every other character comes back as it was.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- cells of the form, in either kind ----

bool protected_blank(int line, int column) {
  if (form.kind == forms::FORM_FILLED) return forms::form_protected(line, column) && forms::form_char(line, column) == ' ';
  return forms::form_char(line, column) == '~';
}

bool field_cell(int line, int column) {
  if (form.kind == forms::FORM_FILLED) return !forms::form_protected(line, column);
  return forms::form_char(line, column) == ' ';
}

void make_protected_blank(int line, int column) {
  if (form.kind == forms::FORM_FILLED) {
    forms::form_char(line, column) = ' ';
    forms::form_attr(line, column) |= forms::ATTR_PROTECTED;
  } else {
    forms::form_char(line, column) = '~';
  }
  // The colour is worked out again last, after the character and attribute it may depend on have
  // their new values.
  forms::form_cell_colour(line, column);
}

// Needs no test of the form's kind: a space with the protected flag cleared satisfies field_cell
// in both.
void make_field_cell(int line, int column) {
  forms::form_char(line, column) = ' ';
  forms::form_attr(line, column) &= static_cast<forms::CellAttr>(~forms::ATTR_PROTECTED);
  forms::form_cell_colour(line, column);
}

// The cells a field shows of its value after its area changed. A memo
// field shows the start of its text in all of its cells.
void fit_shown_length(FormField& f) {
  f.first_shown = 0;
  if (f.value_size >= forms::MEMO_VALUE_SIZE) {
    f.shown_length = f.width;
    return;
  }
  f.shown_length = std::min(f.width, f.value_size);
  f.overflow = f.bound && f.width < f.value_size;
}

// ---- the one-field paste buffer ----

struct PasteBuffer {
  bool loaded = false;
  engine::FieldDescriptor descriptor;
  FormField entry{};
  std::string name;

  void release() {
    if (loaded && entry.owns_value) mem_free(entry.value);
    loaded = false;
    // Clearing the entry drops the freed pointer, so a second release() has nothing to free.
    entry = FormField{};
  }
};

// A copy of a form field entry whose own buffer is copied too, so that the
// two never release one buffer twice.
bool copy_entry(const FormField& from, FormField* to) {
  *to = from;
  // An entry that does not own its value keeps the same pointer as the original, and neither of
  // the two frees it.
  if (!from.owns_value || !from.value) return true;
  // One byte more than value_size, for the terminating zero.
  const size_t size = static_cast<size_t>(from.value_size) + 1;
  to->value = static_cast<char*>(mem_alloc(size));
  if (!to->value) {
    // With a null value and no ownership, the failed copy can be dropped without freeing anything.
    to->owns_value = 0;
    return false;
  }
  std::memcpy(to->value, from.value, size);
  return true;
}

// ---- the editor ----

struct Editor {
  std::vector<engine::FieldDescriptor> fields;
  std::vector<std::string> names;
  bool form_edit = false;
  PasteBuffer paste;
  std::vector<std::string> lines;

  int count() const { return static_cast<int>(fields.size()); }

  void make_lines() {
    lines.clear();
    for (int i = 0; i < count(); ++i) lines.push_back(field_line(i + 1, fields[static_cast<size_t>(i)]));
  }

  // Call it after every change to fields: it marks the editor as modified, moves the offsets of
  // the fields that follow and rebuilds the rows that the list shows.
  void changed() {
    editor_modified = true;
    set_field_offsets(fields);
    make_lines();
  }
};

// Text of the Modify Field inputs.
struct FieldInputs {
  char name[forms::FIELD_NAME_MAX + 1] = {};
  char type[2] = {};
  char width[4] = {};
  char decimals[3] = {};
  ui::DialogField fields[5];

  FieldInputs() {
    // Four inputs are set up here; the fifth entry of the array keeps its default state.
    fields[0] = {3, 1, forms::FIELD_NAME_MAX, "Name", name, nullptr, NAME_CHARS};
    fields[1] = {4, 1, 1, "Type", type, nullptr, TYPE_CHARS};
    fields[2] = {5, 1, 3, "Width", width, nullptr, DIGITS};
    fields[3] = {6, 1, 2, "Decimals", decimals, nullptr, DIGITS};
  }

  void load(const engine::FieldDescriptor& d) {
    std::snprintf(name, sizeof name, "%s", descriptor_name(d).c_str());
    type[0] = d.type;
    type[1] = '\0';
    // A field without a width yet, as insert_key starts one, shows an empty input instead of 0.
    // The clamps here and below keep the numbers within the three and two digits that the inputs
    // hold.
    if (d.length > 0)
      std::snprintf(width, sizeof width, "%d", std::clamp<int>(d.length, 0, 999));
    else
      width[0] = '\0';
    std::snprintf(decimals, sizeof decimals, "%d", std::clamp<int>(d.decimals, 0, 99));
  }

  // The field the inputs describe, checked: false (after the message)
  // when it cannot be stored yet.
  bool read(engine::FieldDescriptor* d) {
    // Works on a copy, because the name and type rules alter the descriptor even when they go on
    // to refuse it. *d changes only when everything is accepted.
    engine::FieldDescriptor f = *d;
    if (!read_field_name(name, f)) return false;
    // An empty type counts as character. Empty width and decimals become 0 through atoi, so an
    // empty width is refused for C and N but corrected for D, L and M.
    f.type = type[0] ? type[0] : 'C';
    f.length = static_cast<int16_t>(std::atoi(width));
    f.decimals = static_cast<int16_t>(std::atoi(decimals));
    const char* message = nullptr;
    const TypeRule rule = apply_type_rules(f, &message);
    // A corrected width also shows its message, but only a refusal sends the user back to the
    // inputs.
    if (rule != TypeRule::ok) ui::error_box(message);
    if (rule == TypeRule::refused) return false;
    *d = f;
    return true;
  }
};

// Stores a field that the Modify Field window changed into the list, with
// its name and (with form editing) its area.
void store_field(Editor& ed, int index, const engine::FieldDescriptor& d) {
  engine::FieldDescriptor& old = ed.fields[static_cast<size_t>(index)];
  const bool same = std::memcmp(old.name, d.name, sizeof d.name) == 0 && old.type == d.type &&
                    old.length == d.length && old.decimals == d.decimals;
  // Storing without a change leaves the modified mark alone, so paging through the fields does not
  // lead to the question on Escape.
  if (same) return;
  // Taken before old is overwritten, because the comparison below needs the former width.
  const int old_width = old.length;
  old = d;
  if (static_cast<size_t>(index) >= ed.names.size()) ed.names.resize(static_cast<size_t>(index) + 1);
  ed.names[static_cast<size_t>(index)] = descriptor_name(d);
  if (ed.form_edit && index < workspace.form_field_count) {
    const FormField& f = workspace.form_fields[index];
    // The area is resized only when it lies on the wrong side of the new width. Shortening a field
    // from 10 to 6 cuts an area of 8 down to 6 but leaves one of 5 as it is; lengthening works the
    // same way in reverse. A change of name, type or decimals alone never touches the area.
    if ((d.length < old_width && f.width > d.length) || (d.length > old_width && f.width < d.length))
      form_field_resize(index, d.length);
  }
  ed.changed();
}

// The Modify Field window over field index, or (adding) over the new field
// *added that will take place index. PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn
// store the field and move to another. 0 when stored and back to the
// list, -10 when left with Escape.
int modify_field(Editor& ed, int& index, engine::FieldDescriptor* added) {
  FieldInputs in;
  for (;;) {
    const engine::FieldDescriptor& shown = added ? *added : ed.fields[static_cast<size_t>(index)];
    in.load(shown);
    if (ui::dialog_open(8, 40, in.fields, "Modify Field") != 0) return -10;
    char where[40];
    std::snprintf(where, sizeof where, "Field: %i of %i", index + 1, ed.count() + (added ? 1 : 0));
    ui::work_print_at(1, 1, where);
    // Moving is off for a new field, since it is not in the list until the window is done. Its
    // count includes it already: a field added at index 2 to a list of five reads "Field: 3 of 6".
    const int k = field_window_keys(in.fields, !added, [&] {
      engine::FieldDescriptor d = shown;
      if (!in.read(&d)) return false;
      if (added) {
        *added = d;
      } else {
        store_field(ed, index, d);
      }
      return true;
    });
    if (k == 27) return -10;
    if (k == 0) return 0;
    index = field_move_target(k, index, ed.count());
  }
}


// Asks where a new field goes; the index it takes, or -1 after Escape.
int ask_position(const char* title, int current) {
  const uint16_t k = ui::ask_keys("AB\x1b", "Insert new field B)efore or A)fter current field", title);
  if (k == 'A') return current + 1;
  if (k == 'B') return current;
  return -1;
}

// Puts a field with its name and form entry in at index, its area found on
// the form between its neighbours. False (after the message) when there
// is no room.
bool insert_with_area(Editor& ed, int index, const engine::FieldDescriptor& d, const std::string& name,
                      const FormField& entry, int width) {
  int line = 0, column = 0;
  // find_field_place relies on a width of at least 1; with less, the first blank cell would
  // already count as a match.
  if (width < 1 || !find_field_place(index, width, &line, &column)) {
    ui::error_box(
        "There is no room in the form to insert a field here.\n Press F1 to view help, which explains how to\n "
        "manually insert a field at this position");
    return false;
  }
  // A copy takes the new position, so the caller's entry keeps its own line, column and width.
  FormField f = entry;
  f.line = static_cast<int16_t>(line);
  f.column = static_cast<int16_t>(column);
  f.width = static_cast<int16_t>(width);
  fit_shown_length(f);
  // The form comes first because this step can fail; the fields and names are extended only after
  // it succeeds, which keeps the parallel lists in step.
  if (!form_insert_field(index, f)) {
    if (f.owns_value) mem_free(f.value);
    ui::msg_out_of_memory();
    return false;
  }
  ed.fields.insert(ed.fields.begin() + index, d);
  // Pads a shorter name list with empty names, so that begin() + index is a valid place to insert.
  if (ed.names.size() < static_cast<size_t>(index)) ed.names.resize(static_cast<size_t>(index));
  ed.names.insert(ed.names.begin() + index, name);
  ed.changed();
  return true;
}

// An unbound form field of width cells with a buffer of its own.
bool new_entry(int width, FormField* f) {
  *f = FormField{};
  f->value = static_cast<char*>(mem_alloc(static_cast<size_t>(width) + 1));
  if (!f->value) return false;
  std::memset(f->value, ' ', static_cast<size_t>(width));
  f->value[width] = '\0';
  f->owns_value = 1;
  f->value_size = f->shown_length = static_cast<int16_t>(width);
  f->width = static_cast<int16_t>(width);
  return true;
}

int insert_key(Editor& ed, ui::PickListState& st) {
  if (ed.count() >= FIELD_SETUP_MAX_FIELDS) {
    ui::error_box("Maximum number of fields already exist");
    return ui::PICK_REDRAW;
  }
  int index = ask_position("Insert Field", st.highlighted);
  if (index < 0) return ui::PICK_REDRAW;
  engine::FieldDescriptor d;
  d.type = 'C';
  // A width of 0 makes the window open with an empty input, so a character or numeric field cannot
  // be stored until a width is typed.
  d.length = 0;
  if (modify_field(ed, index, &d) != 0) return ui::PICK_REDRAW;
  FormField entry;
  // Uses the width after the type rules, so a date typed with width 5 gets 8 cells.
  if (!new_entry(d.length, &entry)) {
    ui::msg_out_of_memory();
    return ui::PICK_REDRAW;
  }
  if (!insert_with_area(ed, index, d, descriptor_name(d), entry, d.length)) {
    mem_free(entry.value);
    return ui::PICK_REDRAW;
  }
  st.highlighted = index;
  return ui::PICK_REOPEN;
}

// Takes the field out of the form, the descriptors and the names. keep_value must be true when the
// paste buffer has taken over the value, or the buffer would hold freed memory.
void delete_at(Editor& ed, int index, bool keep_value) {
  if (index < workspace.form_field_count) form_remove_field(index, keep_value);
  ed.fields.erase(ed.fields.begin() + index);
  if (static_cast<size_t>(index) < ed.names.size()) ed.names.erase(ed.names.begin() + index);
  ed.changed();
}

int delete_key(Editor& ed, ui::PickListState& st) {
  if (ed.count() <= 1) {
    ui::error_box("Cannot delete last remaining field");
    return ui::PICK_REDRAW;
  }
  if (!ui::ask_yes_no("Delete field")) return ui::PICK_REDRAW;
  delete_at(ed, st.highlighted, false);
  // After the last row is deleted the highlight moves up: removing index 4 of five fields leaves
  // 3.
  st.highlighted = std::min(st.highlighted, ed.count() - 1);
  return ui::PICK_REOPEN;
}

// Loads the paste buffer with field index (asking before an earlier one
// is replaced); moving gives it the form entry's own buffer.
bool load_paste(Editor& ed, int index, const char* overwrite_question, bool move) {
  // Asked before anything is released, so a "no" keeps the earlier contents.
  if (ed.paste.loaded && !ui::ask_yes_no(overwrite_question)) return false;
  ed.paste.release();
  const FormField empty{};
  const FormField& entry = index < workspace.form_field_count ? workspace.form_fields[index] : empty;
  if (move) {
    // For a moment the form entry and the paste buffer share one value. The caller must follow
    // with delete_at and keep_value true, as cut_key does, to leave a single owner.
    ed.paste.entry = entry;
  } else if (!copy_entry(entry, &ed.paste.entry)) {
    ui::msg_out_of_memory();
    return false;
  }
  ed.paste.descriptor = ed.fields[static_cast<size_t>(index)];
  ed.paste.name = static_cast<size_t>(index) < ed.names.size() ? ed.names[static_cast<size_t>(index)]
                                                                : descriptor_name(ed.paste.descriptor);
  ed.paste.loaded = true;
  return true;
}

int cut_key(Editor& ed, ui::PickListState& st) {
  if (ed.count() <= 1) {
    ui::error_box("Cannot delete/cut last remaining field");
    return ui::PICK_REDRAW;
  }
  if (!load_paste(ed, st.highlighted, "Paste buffer already loaded.  Overwrite", true)) return ui::PICK_REDRAW;
  delete_at(ed, st.highlighted, true);
  st.highlighted = std::min(st.highlighted, ed.count() - 1);
  return ui::PICK_REOPEN;
}

int copy_key(Editor& ed, ui::PickListState& st) {
  // The result can be ignored, since the list stays the same whether or not the copy was made.
  load_paste(ed, st.highlighted, "Paste buffer already loaded.  Overwrite it", false);
  return ui::PICK_REDRAW;
}

int paste_key(Editor& ed, ui::PickListState& st) {
  if (!ed.paste.loaded) return ui::PICK_BEEP_REDRAW;
  if (ed.count() >= FIELD_SETUP_MAX_FIELDS) {
    ui::error_box("Maximum number of fields already exist");
    return ui::PICK_REDRAW;
  }
  const int index = ask_position("Paste Field", st.highlighted);
  if (index < 0) return ui::PICK_REDRAW;
  FormField entry;
  // Pastes a copy of the buffer's entry, so the buffer stays loaded and can be pasted again. A
  // name that then occurs twice is caught when F10 saves the list.
  if (!copy_entry(ed.paste.entry, &entry)) {
    ui::msg_out_of_memory();
    return ui::PICK_REDRAW;
  }
  // The area's width can differ from the field's, for example when the line had no room to grow,
  // so the area is pasted as it was. The descriptor's length serves when the cut or copied field
  // had no form area.
  const int width = ed.paste.entry.width > 0 ? ed.paste.entry.width : ed.paste.descriptor.length;
  if (!insert_with_area(ed, index, ed.paste.descriptor, ed.paste.name, entry, width)) {
    if (entry.owns_value) mem_free(entry.value);
    return ui::PICK_REDRAW;
  }
  st.highlighted = index;
  return ui::PICK_REOPEN;
}

int view_form_key() {
  // The view starts at the top left corner and may be scrolled, so the form's own position is kept
  // here and put back afterwards.
  const int16_t line = form.first_line, column = form.first_column;
  form.first_line = form.first_column = 0;
  forms::form_view("Form View", "Use cursor keys to view other parts of form.  Esc to exit.", "");
  form.first_line = line;
  form.first_column = column;
  return ui::PICK_REDRAW;
}

int list_key(Editor& ed, uint16_t k, ui::PickListState& st, bool* saved) {
  if (k == KB_F10) {
    // A duplicate name keeps the list open with the highlight on the later of the two fields,
    // ready to be renamed.
    if (refuse_duplicate_name(ed.fields, &st.highlighted)) return ui::PICK_REDRAW;
    *saved = true;
    return ui::PICK_CLOSE_15;
  }
  // The keys below change or show the form, so without form editing they get 0 like any key that
  // has no action here.
  if (!ed.form_edit) return 0;
  if (k == KB_INS) return insert_key(ed, st);
  if (k == KB_DEL) return delete_key(ed, st);
  if (k == alt_code_for('D')) return cut_key(ed, st);
  if (k == alt_code_for('C')) return copy_key(ed, st);
  if (k == alt_code_for('P')) return paste_key(ed, st);
  if (k == alt_code_for('V')) return view_form_key();
  return 0;
}

}  // namespace

// May alter d even when it refuses it: the type letter is already upper-cased and, for character
// fields, the decimals are cleared. Pass a copy if the old field must survive.
TypeRule apply_type_rules(engine::FieldDescriptor& d, const char** message) {
  const char* unused = nullptr;
  if (!message) message = &unused;
  *message = nullptr;
  d.type = upper(d.type);
  switch (d.type) {
    case 'N':
      if (d.length < 1 || d.length > 19) {
        *message = "Width must be 1 - 19";
        return TypeRule::refused;
      }
      if (d.decimals < 0 || d.decimals > 15) {
        *message = "Decimals must be 0 - 15";
        return TypeRule::refused;
      }
      // Two places are kept for a leading digit and the point: width 5 allows at most 3 decimals.
      // Zero decimals skip the test, so a numeric field of width 1 passes.
      if (d.decimals != 0 && d.decimals > d.length - 2) {
        *message = "Decimals must be at least\n 2 less than field width";
        return TypeRule::refused;
      }
      return TypeRule::ok;
    case 'D':
    case 'L':
    case 'M': {
      // These types have one fixed width, so a wrong one is corrected rather than refused;
      // decimals are cleared without a message.
      const int width = d.type == 'D' ? 8 : d.type == 'L' ? 1 : 10;
      d.decimals = 0;
      if (d.length == width) return TypeRule::ok;
      d.length = static_cast<int16_t>(width);
      *message = d.type == 'D'   ? "Date field width can only\n be 8 (changed)"
                 : d.type == 'L' ? "Logical field width can\n only be 1 (changed)"
                                 : "Memo field width can only\n be 10 (changed)";
      return TypeRule::changed;
    }
    // Any letter other than N, D, L and M follows the character rule.
    default:
      d.decimals = 0;
      if (d.length < 1 || d.length > 256) {
        *message = "Width must be 1 - 256";
        return TypeRule::refused;
      }
      return TypeRule::ok;
  }
}

int first_duplicate_name(const std::vector<engine::FieldDescriptor>& fields) {
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string name = descriptor_name(fields[i]);
    for (char& c : name) c = upper(c);
    // insert() reports false when the name is already in the set, so the result is the later
    // field: NAME, CITY, name gives 2.
    if (!seen.insert(std::move(name)).second) return static_cast<int>(i);
  }
  return -1;
}

// strnlen stops at the end of the array, since a name that fills it may have no terminating zero.
std::string descriptor_name(const engine::FieldDescriptor& d) { return std::string(d.name, strnlen(d.name, sizeof d.name)); }

std::string field_line(int number, const engine::FieldDescriptor& d) {
  char line[64];
  // Field 1, NAME, type C, width 10 without decimals becomes "  1 NAME       C    10.0".
  std::snprintf(line, sizeof line, "%3i %-10s %c   %3i.%-i", number, descriptor_name(d).c_str(), d.type, d.length,
                d.decimals);
  return line;
}

void set_field_offsets(std::vector<engine::FieldDescriptor>& fields) {
  int offset = 1;
  for (engine::FieldDescriptor& d : fields) {
    // Widths 10, 8 and 5 give offsets 1, 11 and 19. The sum runs in an int and only the stored
    // value is capped, so a very long list cannot wrap to a negative offset.
    d.offset = static_cast<int16_t>(std::min(offset, static_cast<int>(INT16_MAX)));
    offset += d.length;
  }
}

int field_setup(std::vector<engine::FieldDescriptor>& fields, std::vector<std::string>& names, bool allow_form_edit) {
  Editor ed;
  // All editing is done on copies; the caller's lists are replaced only at the end, after F10.
  ed.fields = fields;
  ed.names = names;
  ed.form_edit = allow_form_edit;
  ed.make_lines();
  // Returns before ui_push and the info box, so there is nothing to undo. Past this point both
  // must be closed again.
  if (ed.lines.empty()) return -1;
  editor_modified = false;

  ui::ui_push(1);
  ui::help_set({FIELD_SETUP_HELP, FIELD_SETUP_HELP + 1});
  std::string help = HELP_TEXT;
  if (allow_form_edit) help += FORM_EDIT_HELP_TEXT;
  // Counts the lines of the help text, so the box grows when the form editing keys are added to
  // it.
  const int help_lines = static_cast<int>(std::count(help.begin(), help.end(), '\n')) + 1;
  ui::info_box_open(2, 57, help_lines + 1, help.c_str(), 21);

  bool saved = false;
  int highlighted = 0;
  int result = -1;
  for (;;) {
    const int r = ui::pick_list(
        false, [&ed, &saved](uint16_t k, ui::PickListState& st) { return list_key(ed, k, st, &saved); }, nullptr,
        ed.lines, FIELD_LIST_HEADER, nullptr, LIST_TITLE, &highlighted);
    // Tested before r, because the flag set by list_key is what tells a save from other ways of
    // closing the list.
    if (saved) {
      result = 0;
      break;
    }
    if (r >= 0) {
      int index = r;
      modify_field(ed, index, nullptr);
      // The window may have moved to another field, and the list comes back on that one.
      highlighted = index;
      continue;
    }
    // Answering no to the question reopens the list with every change still in it.
    if (r == ui::PICK_ESCAPE && !leave_field_editor()) continue;
    break;
  }
  ui::info_box_close();
  ui::ui_pop();
  // A field that was cut and never pasted has its value only here, so it is freed now.
  ed.paste.release();
  editor_modified = false;
  if (result == 0) {
    // Needed even when nothing was edited, since changed() never ran then and the caller's offsets
    // may not be set.
    set_field_offsets(ed.fields);
    fields = std::move(ed.fields);
    names = std::move(ed.names);
  }
  return result;
}

int field_move_target(int key, int index, int count) {
  // Moves stop at either end instead of wrapping. count must be at least 1, or the last index
  // would be -1.
  const int last = count - 1;
  return key == KB_PGUP        ? std::max(0, index - 1)
         : key == KB_PGDN      ? std::min(last, index + 1)
         : key == KB_CTRL_PGUP ? 0
                               : last;
}

int field_window_keys(ui::DialogField* fields, bool can_move, const std::function<bool()>& store) {
  for (;;) {
    const int k = ui::dialog_edit(fields);
    if (k == 27) return 27;
    const bool move = can_move && (k == KB_PGUP || k == KB_PGDN || k == KB_CTRL_PGUP || k == KB_CTRL_PGDN);
    if (k != 0 && !move) {
      ui::beep_error();
      continue;
    }
    // A refused store goes round again with the window still open and the typed text in place; the
    // window closes only after the field is accepted.
    if (!store()) continue;
    ui::dialog_close(fields);
    return k;
  }
}

bool read_field_name(const char* typed, engine::FieldDescriptor& d) {
  std::string name(typed);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) {
    ui::error_box("Field name cannot be blank");
    return false;
  }
  forms::set_descriptor_name(d, name);
  return true;
}

bool refuse_duplicate_name(const std::vector<engine::FieldDescriptor>& fields, int* highlighted) {
  const int j = first_duplicate_name(fields);
  if (j < 0) return false;
  ui::ui_push(1);
  ui::error_box2(descriptor_name(fields[static_cast<size_t>(j)]).c_str(), "This field name is used more than once");
  ui::ui_pop();
  *highlighted = j;
  return true;
}

int leave_field_editor() {
  if (editor_modified && !ui::ask_yes_no("Fields were modified.  Escape anyway")) return 0;
  editor_modified = false;
  return 1;
}

void field_editor_modified(bool modified) { editor_modified = modified; }

bool find_field_place(int index, int width, int* line, int* column) {
  const int count = workspace.form_field_count;
  // Without a neighbour the search extends to the first or last line of the form.
  const FormField* prev = index > 0 && index - 1 < count ? &workspace.form_fields[index - 1] : nullptr;
  const FormField* next = index >= 0 && index < count ? &workspace.form_fields[index] : nullptr;
  const int top = prev ? prev->line : 0;
  const int bottom = next ? next->line : form.line_count - 1;
  for (int l = bottom; l >= top; --l) {
    int first = 0, last = form.column_count - 1;
    // One cell stays between the new area and its neighbours on their
    // lines, or the runs would join into one field.
    if (prev && l == prev->line) first = prev->column + prev->width + 1;
    // With a previous field in columns 10 to 14 and the next one at column 30 on the same line,
    // the search covers 16 to 28, leaving 15 and 29 blank.
    if (next && l == next->line) last = next->column - 2;
    int run = 0;
    for (int c = last; c >= first; --c) {
      if (!protected_blank(l, c)) {
        run = 0;
        continue;
      }
      // Scanning leftwards, run counts the unbroken blanks from c to the right, so c is the left
      // end of the area once run reaches width.
      if (++run >= width) {
        *line = l;
        *column = c;
        return true;
      }
    }
  }
  return false;
}

bool form_insert_field(int index, const FormField& entry) {
  forms::Workspace& w = workspace;
  const int count = w.form_field_count;
  index = std::clamp(index, 0, count);
  // Allocated before anything changes, so a failure leaves the form as it was.
  auto* grown = static_cast<FormField*>(mem_alloc(sizeof(FormField) * static_cast<size_t>(count + 1)));
  if (!grown) return false;
  for (int i = 0; i < index; ++i) grown[i] = w.form_fields[i];
  grown[index] = entry;
  for (int i = index; i < count; ++i) grown[i + 1] = w.form_fields[i];
  // Only the old array is freed. The value pointers were copied into the new one, which now holds
  // them.
  mem_free(w.form_fields);
  w.form_fields = grown;
  w.form_field_count = static_cast<int16_t>(count + 1);
  for (int c = entry.column; c < entry.column + entry.width && c < form.column_count; ++c)
    make_field_cell(entry.line, c);
  return true;
}

void form_remove_field(int index, bool keep_value) {
  forms::Workspace& w = workspace;
  if (index < 0 || index >= w.form_field_count) return;
  FormField& f = w.form_fields[index];
  // The cells and the value must be dealt with before the loop below shifts the next entry into
  // this slot, since f refers to the slot and not to a particular field.
  for (int c = f.column; c < f.column + f.width && c < form.column_count; ++c) make_protected_blank(f.line, c);
  if (f.owns_value && !keep_value) mem_free(f.value);
  for (int i = index; i + 1 < w.form_field_count; ++i) w.form_fields[i] = w.form_fields[i + 1];
  --w.form_field_count;
}

int form_field_resize(int index, int width) {
  if (index < 0 || index >= workspace.form_field_count || width < 1) return 0;
  FormField& f = workspace.form_fields[index];
  if (width < f.width) {
    for (int c = f.column + width; c < f.column + f.width && c < form.column_count; ++c) make_protected_blank(f.line, c);
    f.width = static_cast<int16_t>(width);
  } else {
    for (int c = f.column + f.width; f.width < width && c < form.column_count; ++c) {
      if (!protected_blank(f.line, c)) break;
      // Looks one cell ahead to keep a blank before the next field. An area at column 10, width 5,
      // with a field at column 20 grows through column 18 to width 9 and leaves 19 blank, even if
      // more was asked for.
      if (c + 1 < form.column_count && field_cell(f.line, c + 1)) break;
      make_field_cell(f.line, c);
      ++f.width;
    }
  }
  // An unbound field's own buffer holds as many characters as its area.
  if (!f.bound && f.owns_value && f.value_size < f.width) {
    auto* grown = static_cast<char*>(mem_alloc(static_cast<size_t>(f.width) + 1));
    if (grown) {
      std::memset(grown, ' ', static_cast<size_t>(f.width));
      std::memcpy(grown, f.value, static_cast<size_t>(f.value_size));
      grown[f.width] = '\0';
      mem_free(f.value);
      f.value = grown;
      f.value_size = f.width;
    }
  }
  fit_shown_length(f);
  return f.width;
}

void field_setup_reset() { editor_modified = false; }

}  // namespace database
