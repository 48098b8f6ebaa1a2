// The command table.
#include "shell/commands.h"

#include <algorithm>

#include "config/colours_screen.h"
#include "config/config_save.h"
#include "config/lock.h"
#include "config/option_screens.h"
#include "database/calc.h"
#include "database/commands.h"
#include "database/db_build.h"
#include "database/db_new.h"
#include "database/index_list.h"
#include "database/rename_erase.h"
#include "database/revise_fields.h"
#include "database/screen_lines.h"
#include "database/status.h"
#include "database/transfer_commands.h"
#include "database/view_fields.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "print/config_printer.h"
#include "print/label_commands.h"
#include "print/print_commands.h"
#include "print/quick_report.h"
#include "print/report_commands.h"
#include "records/browse.h"
#include "records/form_edit.h"
#include "records/form_setup.h"
#include "records/viewer.h"
#include "shell/session.h"
#include "ui/manual.h"

namespace shell {

namespace {

using R = Reopen;

// The locations of the manual's chapter on expressions, the pages of the
// expression keys with them, after the command's own.
std::vector<int> x(std::vector<int> own) {
  // The parameter is the function's own copy, so the ten locations 50 to 59 are added to it after
  // the command's own pages. x({420}) gives eleven entries, 420 and then 50 to 59, and x({530,
  // 531, 532, 533}) gives fourteen. The query key in records/viewer.cpp writes that second list
  // out by hand, so a change to this range has to be made there too.
  for (int l = 50; l <= 59; ++l) own.push_back(l);
  return own;
}

// Code, item, description; path, help, check, reopen, natural order,
// function (and the pages of a Manual item). A command that is not built
// yet has no function.
const std::vector<Command> COMMANDS = {
      // Manual
      {101, "Qk Start", "Basic information on how to quickly start using Pendrix DataBase.",
       "Manual-Qk Start", {}, nullptr, R::item, false, nullptr, {4, 20050}},
      {102, "About   ", "What is Pendrix DataBase.  General overview.",
       "Manual-About", {}, nullptr, R::item, false, nullptr, {3, 20100}},
      {103, "Using   ", "Using Pendrix DataBase.  Basically goes over the main menu options.",
       "Manual-Using", {}, nullptr, R::item, false, nullptr, {2, 20200}},
      {104, "Database", "Describes how to work with databases and what options are possible.",
       "Manual-Database", {}, nullptr, R::item, false, nullptr, {6, 20300}},
      {105, "Form    ", "Describes how to work with forms and how they relate to databases.",
       "Manual-Form", {}, nullptr, R::item, false, nullptr, {6, 20400}},
      {106, "Index   ", "Describes how to order your database records for easier access.",
       "Manual-Index", {}, nullptr, R::item, false, nullptr, {5, 20500}},
      {107, "Expressn", "Detailed description of expressions, how to create and use them.",
       "Manual-Expressn", {}, nullptr, R::item, false, nullptr, {10, 50}},
      {108, "Printing", "Printing tips plus info on mutiple font support for HP LaserJet printers.",
       "Manual-Printing", {}, nullptr, R::item, false, nullptr, {9, 20700}},
      // Database
      {201, "Open    ", "Select an existing database (uses same name for form).",
       "Database-Open", {200, 201}, nullptr, R::title, false, database::database_open_command},
      {202, "Close   ", "Close all active index, database, memo and related files.",
       "Database-Close", {210}, nullptr, R::title, false, database::database_close_command},
      {203, "QuitPrgm", "Exit Pendrix DataBase after closing all files.",
       "Database-QuitPrgm", {}, nullptr, R::title, false, exit_confirmation},
      {204, "New     ", "Create a new database with or without a form.",
       "Database-New", {230, 231, 232, 233}, nullptr, R::title, false, database::database_new_command},
      {205, "Build   ", "Rebuild (clone) current database, or build a new one from an alternate form.",
       "Database-Build", x({240, 241, 242, 243}), nullptr, R::title, false, database::database_build_command},
      {206, "Xport   ", "Export selected records of the current database.",
       "Database-Xport", {250, 461}, needs_db_form, R::title, false, database::database_export_command},
      {207, "Rename  ", "Rename a database and all its associated files.",
       "Database-Rename", {260, 261}, nullptr, R::title, false, database::rename_database_command},
      {208, "Erase   ", "Erase a database and all its associated files.",
       "Database-Erase", {270}, nullptr, R::title, false, database::erase_database_command},
      {209, "Describe", "Change the current database's description.",
       "Database-Describe", {280}, nullptr, R::title, false, database::database_describe_command},
      // Form
      {301, "Open    ", "Select an existing form.",
       "Form-Open", {300, 301}, nullptr, R::title, false, database::form_open_command},
      {302, "Print   ", "Print the current form.",
       "Form-Print", {310}, nullptr, R::title, false, print::form_print_command},
      {303, "View    ", "View the current form.",
       "Form-View", {320}, nullptr, R::title, false, database::form_view_command},
      {304, "QuitPrgm", "Exit Pendrix DataBase after closing all files.",
       "Form-QuitPrgm", {}, nullptr, R::title, false, exit_confirmation},
      {305, "New     ", "Create a new master form.",
       "Form-New", {340}, nullptr, R::title, false, records::form_new_command},
      {306, "Setup   ", "Assign names to each field in the form, before creating database.",
       "Form-Setup", {350, 60}, nullptr, R::title, false, records::form_setup_command},
      {307, "Edit    ", "Revise an existing master form.",
       "Form-Edit", {360, 361, 362, 363, 364}, nullptr, R::title, false, records::form_edit_command},
      {308, "Describe", "Change the current form's description.",
       "Form-Describe", {370}, nullptr, R::title, false, database::form_describe_command},
      // Revise
      {401, "Add     ", "Add records to database by entering data into form.",
       "Revise-Add", {}, nullptr, R::title, false, records::revise_add},
      {402, "Edit    ", "Make modifications to existing records via form.",
       "Revise-Edit", {}, nullptr, R::title, false, records::revise_edit_command},
      {403, "Delete  ", "Delete all undeleted records matching selection criteria.",
       "Revise-Delete", x({420}), needs_db_form, R::title, true, nullptr},
      {404, "Undelete", "Restore all deleted records matching selection criteria.",
       "Revise-Undelete", x({430}), needs_db_form, R::title, true, nullptr},
      {405, "Purge   ", "Purge deleted records from database (possibly compresses file).",
       "Revise-Purge", {440}, nullptr, R::title, false, nullptr},
      {406, "Merge   ", "Add records from another dbf-format database.",
       "Revise-Merge", {450}, needs_db_form, R::title, false, database::revise_merge_command},
      {407, "Import  ", "Add records from a non-dbf-format database.",
       "Revise-Import", {460, 461}, needs_db_form, R::title, false, database::revise_import_command},
      {408, "Recalc  ", "Recalculate all Field Calculations and Math Fields in selected records.",
       "Revise-Recalc", x({470}), needs_db_form, R::title, true, nullptr},
      {409, "Substitu", "Substitute data in a particular field of certain records.",
       "Revise-Substitu", x({480}), needs_db_form, R::title, true, nullptr},
      {410, "Fields  ", "Change database field definitions for current database.",
       "Revise-Fields", x({490, 491}), needs_db_form, R::title, false, database::revise_fields_command},
      // View
      {501, "Look   ", "Look through the database record by record.",
       "View-Look", {}, nullptr, R::title, false, records::view_look_command},
      {502, "Search ", "Search for record matching given value at any position.",
       "View-Search", {510}, nullptr, R::title, false, records::view_search_command},
      {503, "Match  ", "Find record(s) that match a wildcard mask.",
       "View-Match", {520}, nullptr, R::title, false, records::view_match_command},
      {504, "Query  ", "Search for record matching index value, then expression.",
       "View-Query", x({530, 531, 532, 533}), nullptr, R::title, false, records::view_query_command},
      {505, "Browse ", "Shows one record per line for quick overview.",
       "View-Browse", x({540}), needs_database, R::title, false, records::browse_command},
      {506, "Report ", "Display a quick report on any field, from all selected records.",
       "View-Report", x({550}), needs_db_form, R::title, false, print::quick_report_command},
      {507, "Fields ", "Display field definitions for current database.",
       "View-Fields", {560}, needs_database, R::title, false, database::view_fields_command},
      {508, "Info   ", "Display Pendrix DataBase system status.",
       "View-Info", {570}, nullptr, R::title, false, database::status_command},
      // Index
      {601, "Select  ", "Activate an index from the Index List.",
       "Index-Select", {600}, nullptr, R::title, false, nullptr},
      {602, "Off     ", "Turn off index-ordering of records.  Deactivates current index.",
       "Index-Off", {610}, nullptr, R::title, false, nullptr},
      {603, "Find Dup", "Find records with duplicate index values.",
       "Index-Find Dup", {620}, needs_database, R::title, false, records::find_dup_command},
      {604, "Create  ", "Create a new index for the database and add it to the Index List.",
       "Index-Create", x({630, 631}), nullptr, R::title, false, nullptr},
      {605, "Rebuild ", "Rebuild all indexes in the Index List.",
       "Index-Rebuild", {640}, nullptr, R::title, false, nullptr},
      {606, "Erase   ", "Erase one of the existing indexes (erase file and remove from List).",
       "Index-Erase", {650}, nullptr, R::title, false, nullptr},
      {607, "Include ", "Include existing index file into Index List.",
       "Index-Include", {660}, nullptr, R::title, false, nullptr},
      {608, "Default ", "Set default index in the Index List.",
       "Index-Default", {670}, nullptr, R::title, false, nullptr},
      {609, "Test    ", "Test all of current database's index files for accuracy.",
       "Index-Test", {680}, needs_database, R::title, false, nullptr},
      // Print
      {701, "Multiple", "Print all records that match the given selection criteria.",
       "Print-Multiple", x({800}), nullptr, R::title, false, print::print_multiple_command},
      // Print-Single makes its own check before the print setup.
      {702, "Single  ", "Print current record from the database.",
       "Print-Single", {810}, nullptr, R::title, false, print::print_single_command},
      {703, "Labels  ", "Print all selected records in label mode, using alternate form.",
       "Print-Labels", x({820, 821, 822}), needs_db_form, R::title, false, print::print_labels_command},
      {704, "Alternat", "Use alternate form to print all selected records.",
       "Print-Alternat", x({830}), nullptr, R::title, false, print::print_alternate_command},
      // Print-Report opens a database first when none is open, then checks.
      {705, "Report  ", "Print a pre-defined report or create a new one.",
       "Print-Report", {840, 841, 842, 843}, nullptr, R::title, false, print::print_report_command},
      {706, "Fields  ", "Print field definitions report to printer.",
       "Print-Fields", {850}, needs_database, R::title, false, print::print_fields_command},
      {707, "Preload ", "For HP LaserJet Type E only, preload fonts, macros & master form.",
       "Print-Preload", {860, 861}, needs_form, R::title, false, print::preload_command},
      {708, "Unload  ", "For HP LaserJet Type E only, reset printer to clear any preloaded data.",
       "Print-Unload", {870}, nullptr, R::title, false, print::unload_command},
      // Config
      {801, "Retain ", "Retain changes, save them to disk, and use these new defaults immediately.",
       "Config-Retain", {1100}, nullptr, R::title, false, [] { config::config_save(); }},
      {802, "Colors ", "Change the default colors throughout Pendrix DataBase.",
       "Config-Colors", {1110}, nullptr, R::title, false, config::colours_dialog},
      {803, "Printer", "Configure default printer type and other printer related options.",
       "Config-Printer", {701, 702, 703, 704, 705}, nullptr, R::title, false, print::configure_printer},
      {804, "Files  ", "Change default path names, memo file type and file listing options.",
       "Config-Files", {1130}, nullptr, R::title, false, config::config_files_dialog},
      {805, "Memory ", "Change how Pendrix DataBase handles form memory and swapping.",
       "Config-Memory", {1140, 1141, 1142}, nullptr, R::title, false, config::config_memory_dialog},
      {806, "Other  ", "Change some miscellaneous view, sound and math options.",
       "Config-Other", {1150, 1151, 1152}, nullptr, R::title, false, config::config_other_dialog},
      {807, "Install", "Load and use the defaults from any configuration file.",
       "Config-Install", {1160, 1161}, nullptr, R::title, false, config::config_install},
      {808, "Lock   ", "Lock/Unlock database/form creation and revision functions.",
       "Config-Lock", {}, nullptr, R::title, false, config::config_lock},
};

void clear_last_status() { forms::workspace.last_status = 0; }

// Draws the title line in every case and the record number only with a database open. As a side
// effect the workspace database is left as the selected table, so a caller that was working on
// another table has to select its own again.
void redraw_status_line() {
  database::show_title_line();
  // A negative handle means that no database is open. Handle 0 counts as open, which is why the
  // test is not a plain check for non-zero.
  if (forms::workspace.db_handle >= 0) {
    // table_recno takes no handle and answers for the selected table, so the selection has to come
    // before the number is read. Otherwise the line could show the position in some other open
    // table.
    engine::table_select(forms::workspace.db_handle);
    // The clamp comes before the cast because a negative record number would turn into a huge
    // unsigned one: -1 would be shown as 4294967295, where now it becomes 0. Zero and positive
    // numbers pass unchanged. current_recno in records/viewer.cpp makes the same conversion.
    database::show_record_number(static_cast<uint32_t>(std::max<int32_t>(engine::table_recno(), 0)));
  }
}

// The count comes first and the first location second, in the same order as the pairs at the end
// of the Manual items. The Expressn item shows it: {10, 50} is ten locations from 50, thus 50 to
// 59, the same ones that x() appends to the help of other commands. Both parameters are int, so
// swapped arguments would compile without a warning.
void show_manual_pages(int count, int first) {
  // The topics are set before the manual is shown, since show_manual is not given the count or the
  // first location and has to find them already in place.
  ui::manual_set_topics(count, first);
  ui::show_manual(0);
}

// Ties the command table to the five functions the shell calls back. They are matched by position
// alone, and the first two have the same signature, so swapping them would still compile. COMMANDS
// is built at run time when the program starts, and objects within one source file are initialised
// from top to bottom, so this definition has to stay below the table.
const Program PROGRAM = {COMMANDS,
                         {clear_last_status, redraw_status_line, database::index_ordering_off,
                          database::index_ordering_restore, show_manual_pages}};

}  // namespace

// The span refers to the table itself and copies nothing; it stays valid for the whole run because
// COMMANDS is constant and never resized. The entries include some with a null function, so a
// caller has to test before calling. Null has two meanings there: the Manual items 101 to 108
// carry pages instead, while others, such as 403 or 601, have nothing to run.
std::span<const Command> command_table() { return COMMANDS; }

// Searches from the front and returns the first entry with the code. The codes in COMMANDS are
// distinct, with the menu in the hundreds and the item's place after it: 410 finds the tenth item
// of Revise, 411 finds nothing. Help locations are a separate set of numbers that may coincide
// with codes, as 701 is both Print-Multiple and a help page of Config-Printer. The result points
// into the caller's table and lives only as long as that does.
const Command* find_command(std::span<const Command> commands, int code) {
  // The loop variable has to be a reference. With a copy, the address returned below would be that
  // of a local object which is gone once the function returns.
  for (const Command& c : commands)
    if (c.code == code) return &c;
  // Reached for an unknown code and also for an empty table, so the caller has to test the result
  // before using it.
  return nullptr;
}

// These three checks turn the result of the workspace tests into a bool for the check column, true
// meaning that the command may go on. A null check in the table does not mean that a command has
// no conditions: revise_add, revise_edit_command and view_look_command have none there and call
// require_db_form themselves.
bool needs_database() { return database::require_database() != 0; }
// Asks for a form alone, without a database; in the table only Print-Preload uses it.
bool needs_form() { return database::require_form() != 0; }
// The same test that the record viewer repeats each time it starts again, because a database
// opened from within it may come without a form.
bool needs_db_form() { return database::require_db_form() != 0; }

// Hands out the one constant object by reference, so every caller sees the same table and
// functions. It must not be called while objects of other source files are still being
// initialised, as PROGRAM and COMMANDS may not have been built by then.
const Program& quorl_program() { return PROGRAM; }

}  // namespace shell
