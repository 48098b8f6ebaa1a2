// Form-New and Form-Edit: the form editor run on a new form or on the
// loaded one, with what comes before and after it.
#pragma once

namespace records {

// Form-New: a new master form of the size asked (the database closed
// first), drawn in the editor and, when it was saved, loaded and offered
// to Form-Setup.
void form_new_command();
// Form-Edit: the loaded form (or one chosen) edited as a master form while
// this user holds its file, then opened again for the database.
void form_edit_command();

}  // namespace records
