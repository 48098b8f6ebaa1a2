// The workspace's checks and state changes: a database open, a form
// loaded, its names valid; closing; opening a database and its own form.
#pragma once

#include <string>

namespace database {

// Each returns 1 when satisfied; otherwise it shows its message and
// returns 0.
int require_database();
int require_form();
int require_names_ok();
int require_db_form();

// close_database and close_all (and so opening a database, which closes
// first) forget everything that belonged to the database that was open:
// the workspace's part of it (description, calculations, Index List,
// record images), the selection and the texts of the search dialogs, the
// relations, the field editor's pending changes, and whatever the layers
// above registered. close_all also forgets the form's description, as no
// form is loaded afterwards.
void close_database();
void close_all();
void make_record_images();

// A layer above that keeps something for the open database (the previous
// record, the field the next fill-in starts in) registers its reset here
// once at start-up; every close runs it. Registering twice adds nothing.
void forget_with_database(void (*forget)());
// No resets registered, for tests.
void workspace_ops_reset();

// Database-Open after the file was chosen: the table at base + ".dbf" with
// its form, names, companion file and indexes. 0 when the database and a
// bound form are open; negative when the command ended early (the
// workspace stays as far as it got).
int open_database(const std::string& base);

// Registers the closing of the workspace's files with the shutdown path.
void database_init();

}  // namespace database
