// The workspace commands of the menus, as the main loop runs them, and
// the set-up they need at start-up.
#pragma once

#include <string>

namespace database {

// Form memory for the configured capacity, the engine, and the closing of
// the workspace's files on every way out.
void database_start();

// The workspace's directories from the start-up directory, and the working
// copies of the settings (the date picture, and the directories while no
// database or form is open) kept in step with every configuration applied.
void database_config_start(const std::string& start_dir);

// Database-Open: a .dbf chosen in the file selector, opened with its form,
// names, companion file and indexes.
void database_open_command();
// Database-Close: "Close all files" (Y/N); Yes closes everything and
// clears the screen.
void database_close_command();
// The screen cleared, so that the form of a database just closed goes.
void clear_closed_screen();
// Database-Describe: the description kept in the companion file.
void database_describe_command();
// Form-Open: a form chosen in the file selector, for the open database
// (which the user may close first) or on its own.
void form_open_command();
// Form-View: the loaded form (or one chosen) without data, scrollable.
void form_view_command();
// Form-Describe: the description kept in the form file.
void form_describe_command();

// The form choice of Form-Open and other commands: a .frm chosen with
// title, loaded and bound. keep_database false asks first whether an open
// database is to be closed. 0 when a form was loaded, negative otherwise
// (with a database open, its own form is loaded again). The base path
// chosen goes to *chosen when it is given.
int load_form_command(bool keep_database, const char* title, std::string* chosen = nullptr);

// The descriptions the file selector shows beside databases and forms.
std::string describe_database_file(const std::string& dbf_path);
std::string describe_form_file(const std::string& frm_path);

}  // namespace database
