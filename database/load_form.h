// Choosing a form and loading it next to the open database, or in place
// of it: what Form-Open and the form choices of other commands share.
#pragma once

namespace database {

// Asks for a .frm in form_dir under title and loads it with its names.
// With keep_database 0 and a database open, asks whether to close it
// first (No loads the form as an alternate form). 0 when a form was
// loaded, negative otherwise (after Escape -1); a failed load with a
// database open loads the database's own form again.
int load_form_command(int keep_database, const char* title);

}  // namespace database
