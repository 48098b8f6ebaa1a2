// Form field names: the .fdb file, the name rules, binding a form to the
// fields of a table, tables made from forms and forms made from tables.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"
#include "forms/form.h"

namespace forms {

constexpr int FIELD_NAME_MAX = 10;
constexpr int RECORD_LENGTH_LIMIT = 32000;

// Writes base + ".fdb" and keeps it open as fdb_handle: 0, -1 disk full,
// -8 other failure.
int fdb_write(const std::string& base, const std::vector<std::string>& names);
// Reads base + ".fdb" into names and keeps it open: 0, -11 missing or bad
// signature, -12 too few names for the form's fields, -8 read error.
int fdb_read(const std::string& base, std::vector<std::string>& names);

// 1 to 10 letters, digits or "_".
bool valid_field_name(const std::string& name);
// Case-blind for A-Z.
bool same_field_name(const std::string& a, const std::string& b);
// The names of the form's fields: 0, -12 empty or invalid, -13 repeated.
int validate_field_names(const std::vector<std::string>& names);
// Puts name into the descriptor: at most FIELD_NAME_MAX characters, a-z
// upper-cased, the rest of the entry zeros.
void set_descriptor_name(engine::FieldDescriptor& d, const std::string& name);

// Binds every form field whose name is a table field's name: 0, -1 none
// matched (after the message), -6 out of memory.
int bind_form_fields(int table_field_count, int form_field_count, char* record, FormField* fields,
                     const std::vector<std::string>& names, const std::vector<engine::FieldDescriptor>& table_fields);

enum class TableFieldsVariant { all_character, keep_bound_types };
// The field list of a table made from the form's fields: 0, -12, -13,
// -14, -6. bound_types is the list the bound fields take their types from.
int table_fields_from_form(int field_count, FormField* fields, std::vector<std::string>& names,
                           const std::vector<engine::FieldDescriptor>& bound_types,
                           std::vector<engine::FieldDescriptor>* out, TableFieldsVariant variant);

// The automatic form of a table's fields, with their names: 0, or -1 when
// form memory is too small or the fields do not fit.
int form_from_table_fields(int field_count, std::vector<std::string>& names,
                           const std::vector<engine::FieldDescriptor>& table_fields);

// Loads base + ".frm" with its names and binds it to the open database (or
// makes it stand for a table without one): 0, or -1, -9, -6.
int open_form_for_database(const std::string& base);

// A loaded form without database: each field stands for a character field
// of its own, named by its form field name.
void form_without_database();

// "Can't use this form since there is a form field name problem.  Load" /
// "a different form, or use the Form-Setup command, then retry".
void msg_names_problem();

// Closes the names file (fdb_handle).
void fdb_close();

}  // namespace forms
