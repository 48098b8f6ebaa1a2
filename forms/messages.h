// The standard messages and questions that the form code asks through the
// dialogs of the screen layer.
#pragma once

#include <string>

namespace forms {

// "This file already exists.\n Do you want to overwrite it" about path;
// true on Y.
bool confirm_overwrite_box(const std::string& path);
// "Error writing to PATH." (text) with "Correct the problem and try again".
void msg_write_error_box(const char* text);
// The four-line pages: a form whose names match no field of the table,
// a command that needs a form, one that needs a database.
void msg_names_dont_match();
void msg_form_required();
void msg_database_required();
// "Can't use this form since there is a form field name problem. ..."
void msg_names_problem();

}  // namespace forms
