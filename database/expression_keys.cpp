// The expression keys: the lists they open and what they add to the text.
#include "database/expression_keys.h"

#include <dirent.h>

#include <cstring>

#include "database/commands.h"
#include "database/view_fields.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/key_bindings.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;
using namespace platform;
using ui::KeyResult;

// Serves the function keys of an expression input: each key opens a list of fields, files,
// operators or functions and appends the chosen item to the text. expression_keys looks the key up
// in EXPRESSION_KEY_TABLE and dispatches it to a pick function, which passes its result to add.
// Operators, functions and own fields picked with F2 go in bare, while other names go in between
// single quotes. Giving up a list leaves the text unchanged.
const std::vector<std::string>& operator_rows() {
  static const std::vector<std::string> rows = {
      "+        Add",
      "-        Subtract",
      "*        Multiply",
      "/        Divide",
      "**       Exponentiate",
      "^        Exponentiate",
      ".AND.    And",
      ".OR.     Or",
      ".NOT.    Not",
      ".TRUE.   True value",
      ".T.      True value",
      ".FALSE.  False value",
      ".F.      False value",
      ">=       Greater than or Equal to",
      "<=       Less than or Equal to",
      ">        Greater than",
      "<        Less than",
      "=        Equal to",
      "#        Not Equal to",
      "<>       Not Equal to",
      "$        Is Contained In",
  };
  return rows;
}

// The brackets in a row decide what is inserted: "()" means no arguments, while a blank or comma
// after "(" means that some must be typed.
const std::vector<std::string>& function_rows() {
  static const std::vector<std::string> rows = {
      "ABS( )       Absolute value",
      "CTOD( )      Character to Date",
      "DATE()       Today's date",
      "DEL()        Return '*' if current record deleted",
      "DELETED()    Return .T. if current record deleted",
      "DESCEND( )   For creating Descending indexes",
      "DTOC( )      Date to string in User Date Format",
      "DTOS( )      Date to String in CCYYMMDD format",
      "IIF(,,)      Immediate If",
      "INSTR(,)     Return position of Substring in String",
      "LOOKUP(,,,)  Relational lookup (use F3-F6)",
      "LOWER( )     Converts String to all Lower case",
      "LTRIM( )     Left Trim of String",
      "PROPER( )    Properization of String",
      "RECNO()      Current Record Number",
      "RECCOUNT()   Record Count",
      "RELATE(,,,)  Relational lookup (use F3-F6)",
      "RTRIM( )     Right Trim of String",
      "STR(,,)      Convert Number to String",
      "SUBSTR(,,)   Return portion of String",
      "TIME()       Current Time",
      "TRUNC( )     Truncate",
      "UPDATE(,,,,,)Relational update (use F3-F6)",
      "UPPER( )     Converts String to all Upper case",
      "VAL( )       Convert String to Number",
      "ZS( )        Zero Suppress",
  };
  return rows;
}

// Takes the row up to its first blank, so ".AND.    And" gives ".AND."; an operator may therefore
// contain no blank.
std::string operator_text(const std::string& row) { return row.substr(0, row.find(' ')); }

// "DATE()       Today's date" gives "DATE()", but "STR(,,)      Convert Number to String" gives
// "STR(", so the user goes on with the arguments and the closing bracket.
std::string function_text(const std::string& row) {
  const size_t open = row.find('(');
  if (open == std::string::npos) return row.substr(0, row.find(' '));
  const bool no_arguments = open + 1 < row.size() && row[open + 1] == ')';
  return row.substr(0, open + 1) + (no_arguments ? ")" : "");
}

namespace {

// The input a key works on.
struct ExpressionInput {
  ui::DialogField& field;
  int& pos;
};
using ExpressionKey = ui::KeyBinding<ExpressionInput>;

// Adds text at the end of the value when the room left holds it; only a
// beep otherwise.
void add(ExpressionInput& in, const std::string& text) {
  const size_t length = std::strlen(in.field.value);
  // Gives 0 when the value already fills the field, since the unsigned subtraction would otherwise
  // wrap to a huge room. With max_len 10 and 7 characters present, 3 more fit and a text of 4 is
  // refused whole.
  const size_t room = static_cast<size_t>(in.field.max_len) > length ? in.field.max_len - length : 0;
  if (text.size() > room) {
    ui::beep_error();
    return;
  }
  // The extra byte is the terminating null, so the value buffer must hold max_len + 1 bytes.
  std::memcpy(in.field.value + length, text.c_str(), text.size() + 1);
  // The text goes to the end wherever the cursor stood, and the cursor then moves behind it.
  in.pos = static_cast<int>(length + text.size());
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// While a list is up, F1 shows the pages of the lists and of expressions.
void list_help() { ui::help_set({EXPRESSION_KEYS_HELP, EXPRESSION_KEYS_HELP + 1, 50, 51, 52, 53, 54, 55, 56, 57}); }

void select_database() {
  if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
}

// A field of the open database from the "Database Field Names" list; ""
// after Esc, or with no database open (after a beep).
std::string own_field() {
  if (workspace.db_handle < 0) {
    ui::beep_error();
    return {};
  }
  std::string name;
  if (field_names_list(workspace.table_fields, &name) < 0) return {};
  return name;
}

// True when dir holds a file ending in "." and ext (either case).
bool any_file_with(const std::string& dir, const char* ext) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    // Names starting with a dot are passed over, which leaves out the directory entries "." and
    // ".." too.
    if (e->d_name[0] != '.' && ui::wildcard_match(std::string("*.") + ext, e->d_name)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// A file of the database directory with the extension ext from the file
// list titled title: its path without the extension, or "" after Esc or
// when there is none ("No files found").
std::string chosen_file(const char* title, const char* ext, const ui::FileDescriber& describe) {
  const std::string dir = workspace.db_dir;
  if (!any_file_with(dir, ext)) {
    ui::msg_no_files_found();
    return {};
  }
  // pattern goes in as the directory and "*" and comes back as the chosen path.
  std::string pattern = dir + "*";
  if (ui::file_list(title, pattern, ext, describe) != 0) return {};
  return pattern;
}

KeyResult pick_field(ExpressionInput& in, uint16_t) {
  const std::string name = own_field();
  if (!name.empty()) add(in, name);
  return KeyResult::stay;
}

KeyResult pick_quoted_field(ExpressionInput& in, uint16_t) {
  const std::string name = own_field();
  if (!name.empty()) add(in, quoted(name));
  return KeyResult::stay;
}

KeyResult pick_index(ExpressionInput& in, uint16_t) {
  const std::string path = chosen_file("Select Index File Name", "ndx", {});
  // Only the file part is inserted, so the expression does not carry the directory.
  if (!path.empty()) add(in, quoted(ui::path_file_part(path)));
  return KeyResult::stay;
}

KeyResult pick_database(ExpressionInput& in, uint16_t) {
  const std::string path = chosen_file("Select Database File Name", "dbf", describe_database_file);
  if (!path.empty()) add(in, quoted(ui::path_file_part(path)));
  return KeyResult::stay;
}

KeyResult pick_other_field(ExpressionInput& in, uint16_t) {
  const std::string path = chosen_file("Select Other Database File", "dbf", {});
  if (path.empty()) return KeyResult::stay;
  const std::string dbf = path + ".dbf";
  // The handle is tested first because table_find gives a negative number for a table that is not
  // open, which could equal the handle of no database.
  if (workspace.db_handle >= 0 && engine::table_find(dbf) == workspace.db_handle) {
    ui::error_box("Use F3 (not F6) to select fields from current database");
    return KeyResult::stay;
  }
  std::string name;
  const int r = other_table_field(dbf, &name);
  // Done before r is looked at, so the open database is selected again even when no field was
  // chosen.
  select_database();
  if (r >= 0) add(in, quoted(name));
  return KeyResult::stay;
}

KeyResult pick_operator(ExpressionInput& in, uint16_t) {
  // The list works on a copy, because the rows behind operator_rows are shared by all callers.
  std::vector<std::string> rows = operator_rows();
  std::string row;
  if (ui::pick_list(false, nullptr, &row, rows, "Operator Description", nullptr, "Pick Operator") >= 0)
    add(in, operator_text(row));
  return KeyResult::stay;
}

KeyResult pick_function(ExpressionInput& in, uint16_t) {
  std::vector<std::string> rows = function_rows();
  std::string row;
  if (ui::pick_list(false, nullptr, &row, rows, "  Function       Description", nullptr, "Pick Function") >= 0)
    add(in, function_text(row));
  return KeyResult::stay;
}

// F7 has no entry, so expression_keys leaves it to the caller.
constexpr ExpressionKey EXPRESSION_KEY_TABLE[] = {
    {KB_F2, "F2", nullptr, pick_field},
    {KB_F3, "F3", nullptr, pick_quoted_field},
    {KB_F4, "F4", nullptr, pick_index},
    {KB_F5, "F5", nullptr, pick_database},
    {KB_F6, "F6", nullptr, pick_other_field},
    {KB_F8, "F8", nullptr, pick_operator},
    {KB_F9, "F9", nullptr, pick_function},
};
static_assert(ui::keys_distinct(EXPRESSION_KEY_TABLE));

}  // namespace

bool expression_keys(ui::DialogField& field, int& pos, uint16_t key) {
  // Returning false before anything is opened leaves other keys to the input itself. A key found
  // here returns true even when nothing was added.
  if (!ui::find_binding(EXPRESSION_KEY_TABLE, key)) return false;
  ExpressionInput in{field, pos};
  // Opened before list_help so that the help pages are set inside the scope, which lasts until the
  // list has been dealt with.
  ui::UiScope scope(1);
  list_help();
  ui::dispatch_key(EXPRESSION_KEY_TABLE, in, key, KeyResult::stay);
  return true;
}

}  // namespace database
