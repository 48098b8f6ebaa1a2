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

void close_database();
void close_all();
void make_record_images();

// Database-Open after the file was chosen: the table at base + ".dbf" with
// its form, names, companion file and indexes. 0 when the database and a
// bound form are open; negative when the command ended early (the
// workspace stays as far as it got).
int open_database(const std::string& base);

// Registers the closing of the workspace's files with the shutdown path.
void database_init();

}  // namespace database
