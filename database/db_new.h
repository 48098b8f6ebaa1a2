// Database-New: a new table made from the fields of the current form, of
// another form, or of the form and field list that the automatic setup makes.
#pragma once

namespace database {

// Database-New from the menu.
void database_new_command();

// Makes the table FORM.dbf for the loaded form's field list, with its
// names file and companion file, and opens it as the database. 0, or
// negative when the command ends (the message was shown).
int create_database_from_form();

// The Automatic Database and Form Setup: a field list of F1, F2, ... and
// the automatic form for it, then the table. 0, or negative when it ended.
int automatic_setup();

}  // namespace database
