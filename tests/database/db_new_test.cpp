// Database-New: its three ways, the automatic setup with its limits, the
// table made from a form with its checks, the files written and read back
// by other dBASE programs, and the lists of a table's fields.
#include <gtest/gtest.h>

#include <cstring>

#include "database/companion.h"
#include "database/db_new.h"
#include "database/field_setup.h"
#include "database/view_fields.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "tests/database/dbnew_fixture.h"

using namespace database;
using namespace platform;
using forms::form;
using forms::workspace;
using forms_test::field;
using forms_test::file_bytes;
using forms_test::file_exists;
using namespace std::string_literals;

namespace {

// The fields of a table as python3-dbfread and Perl XBase see them: one
// "NAME TYPE LENGTH DECIMALS" line a field, then the record count.
std::string dbfread_fields(const std::string& table) {
  return testing_support::shell_output(
      "/usr/bin/python3 -c \"import sys, dbfread; t = dbfread.DBF(sys.argv[1], load=True); "
      "[print(f.name, f.type, f.length, f.decimal_count) for f in t.fields]; print(len(t.records))\" '" +
      table + "' 2>&1");
}
std::string xbase_fields(const std::string& table) {
  return testing_support::shell_output(
      "perl -MXBase -e '$t = XBase->new($ARGV[0]) or die XBase->errstr; @n = $t->field_names; "
      "@t = $t->field_types; @l = $t->field_lengths; @d = $t->field_decimals; "
      "print \"$n[$_] $t[$_] $l[$_] $d[$_]\\n\" for 0 .. $#n; print $t->last_record + 1, \"\\n\"' '" +
      table + "' 2>&1");
}

// A form file decoded: its size and kind, description, and the cells
// (characters, then attributes) of every line.
struct FormImage {
  int lines = 0, columns = 0;
  char kind = 0;
  std::string description;
  std::string print;  // the 20 bytes of the print settings
  std::string tags;   // the records between the size and the body, in order
  std::vector<std::string> chars, attrs;
  bool ended = false;  // "*" after the body, and nothing after it
};

FormImage decode_form(const std::vector<uint8_t>& b) {
  FormImage f;
  size_t i = 0;
  auto word = [&b, &i] {
    const int v = b[i] | (b[i + 1] << 8);
    i += 2;
    return v;
  };
  if (b.size() < 7 || b[0] != 'V' || b[1] != 1) return f;
  i = 2;
  f.lines = word();
  f.columns = word();
  f.kind = static_cast<char>(b[i++]);
  while (i < b.size() && b[i] != 'B') {
    const uint8_t tag = b[i++];
    f.tags += static_cast<char>(tag);
    if (tag == 'I') {
      const int n = b[i++];
      f.description.assign(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + n);
      i += static_cast<size_t>(n);
    } else if (tag == 'F') {
      f.print.assign(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 20);
      i += 20;
    } else {
      return f;
    }
  }
  ++i;
  std::string body;
  const size_t want = static_cast<size_t>(f.lines) * static_cast<size_t>(f.columns) * 2;
  while (i < b.size() && body.size() < want) {
    if (b[i] == 8) {
      body.append(b[i + 2], static_cast<char>(b[i + 1]));
      i += 3;
    } else {
      body += static_cast<char>(b[i++]);
    }
  }
  for (int l = 0; l < f.lines; ++l) {
    const size_t at = static_cast<size_t>(l) * static_cast<size_t>(f.columns) * 2;
    f.chars.push_back(body.substr(at, static_cast<size_t>(f.columns)));
    f.attrs.push_back(body.substr(at + static_cast<size_t>(f.columns), static_cast<size_t>(f.columns)));
  }
  f.ended = body.size() == want && i + 1 == b.size() && b[i] == '*';
  return f;
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class DbNewCommandTest : public dbnew_test::DbNewTest {
 protected:
  void SetUp() override {
    DbNewTest::SetUp();
    workspace.db_dir = workspace.form_dir = dir + "/";
  }
  // Keys that fill in the setup dialog and accept it.
  void setup_values(const std::string& count, const std::string& type_letter, const std::string& width,
                    const std::string& form_description = "", const std::string& db_description = "") {
    type(count);
    keys({KB_TAB});
    type(type_letter);
    keys({KB_TAB});
    type(width);
    keys({KB_TAB});
    type(form_description);
    keys({KB_TAB});
    type(db_description);
    keys({KB_F10});
  }
  // Keys of the Modify Field window for the highlighted field, then the
  // key that ends it; a "(changed)" message takes one key more.
  void modify(const std::string& name, const std::string& type_letter, const std::string& width,
              const std::string& decimals, bool changed = false) {
    keys({KB_ENTER});
    type(name);
    keys({KB_TAB});
    type(type_letter);
    keys({KB_TAB, KB_CTRL_BACKSPACE});
    type(width);
    keys({KB_TAB, KB_CTRL_BACKSPACE});
    type(decimals);
    keys({KB_F10});
    if (changed) keys({' '});
  }
  // A form saved as base with its names, not loaded.
  void save_form(const std::string& base, const std::vector<std::string>& lines, int columns,
                 const std::vector<std::string>& field_names) {
    set_form(lines, columns);
    ASSERT_EQ(forms::form_save(base, true), 0);
    ASSERT_EQ(forms::fdb_write(base, field_names), 0);
    close_all();
  }
};

TEST_F(DbNewCommandTest, TheAutomaticSetupMakesTheFormTheTableAndTheirFiles) {
  keys({'N'});
  setup_values("5", "c", "20", "People form", "People to call");
  type("people");
  keys({KB_ENTER});
  // Field Setup: F2 a number, F3 to F5 a date, a logical and a memo.
  keys({KB_DOWN});
  modify("AMOUNT", "N", "8", "2");
  keys({KB_DOWN});
  modify("BORN", "d", "20", "0", true);
  keys({KB_DOWN});
  modify("OK", "L", "20", "0", true);
  keys({KB_DOWN});
  modify("NOTES", "M", "20", "0", true);
  keys({KB_F10, 'Y'});
  database_new_command();

  EXPECT_FALSE(answers.shown("Do you want to use the CURRENT form"));
  EXPECT_TRUE(answers.shown("Do you want to use an EXISTING form for the new database (Y/N)?"));
  EXPECT_TRUE(answers.shown(" Automatic Database and Form Setup "));
  EXPECT_TRUE(answers.shown("Enter parameters for new database and form."));
  EXPECT_TRUE(answers.shown(" Enter New Database Name "));
  EXPECT_TRUE(answers.shown("Create new form and database (Y/N)?"));
  // The setup's field list as the user first saw it.
  const std::string list = first_screen_with(" Field Setup ");
  EXPECT_NE(list.find("  1 F1         C    20.0"), std::string::npos);
  EXPECT_NE(list.find("  5 F5         C    20.0"), std::string::npos);

  // The database is open with its own form, bound.
  const std::string base = path("people");
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.db_path, base);
  EXPECT_EQ(workspace.form_path, base);
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.form_field_count, 5);
  EXPECT_EQ(workspace.table_field_count, 5);
  EXPECT_EQ(workspace.field_calcs.size(), 5u);
  EXPECT_EQ(workspace.blank_record, std::string(1 + 20 + 8 + 8 + 1 + 10, ' '));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(workspace.form_fields[i].bound, 1) << i;
  EXPECT_EQ(workspace.form_fields[1].value, engine::record_buffer() + 21);

  // The table, as two other dBASE programs read it.
  const std::string expected = "F1 C 20 0\nAMOUNT N 8 2\nBORN D 8 0\nOK L 1 0\nNOTES M 10 0\n0\n";
  EXPECT_EQ(dbfread_fields(base + ".dbf"), expected);
  EXPECT_EQ(xbase_fields(base + ".dbf"), expected);
  EXPECT_TRUE(file_exists(base + ".dbt"));

  // The names file and the companion file, byte for byte.
  EXPECT_EQ(file_bytes(base + ".fdb"),
            bytes("QRLM\x07\x01\0\0\0\0\0\0\0\0\x05\0F1\0AMOUNT\0BORN\0OK\0NOTES\0"s));
  std::string dbr = std::string("QVA\x07\x01", 5) + "People to call" + std::string(16 + 65 + 4, '\0');
  EXPECT_EQ(file_bytes(base + ".dbr"), bytes(dbr));

  // The form: a master form of 7 lines, the box, one field a line with its
  // label and an area as wide as the field, tildes everywhere else.
  const FormImage f = decode_form(file_bytes(base + ".frm"));
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.lines, 7);
  EXPECT_EQ(f.columns, 80);
  EXPECT_EQ(f.kind, 'M');
  EXPECT_EQ(f.tags, "IF");
  EXPECT_EQ(f.description, "People form");
  // Print settings of a new form: 6 lines per inch, one copy, 66 lines.
  EXPECT_EQ(f.print, "...6......\x01\x42"s + std::string(8, '\0'));
  EXPECT_EQ(f.chars[0], "\xda" + std::string(78, '\xc4') + "\xbf");
  auto line = [](const std::string& label, int area) {
    std::string s = "\xb3" + label + std::string(10 - label.size(), '~') + ":~" + std::string(static_cast<size_t>(area), ' ');
    return s + std::string(79 - s.size(), '~') + "\xb3";
  };
  EXPECT_EQ(f.chars[1], line("F1", 20));
  EXPECT_EQ(f.chars[2], line("AMOUNT", 8));
  EXPECT_EQ(f.chars[3], line("BORN", 8));
  EXPECT_EQ(f.chars[4], line("OK", 1));
  EXPECT_EQ(f.chars[5], line("NOTES", 10));
  EXPECT_EQ(f.chars[6], "\xc0" + std::string(78, '\xc4') + "\xd9");
  for (const std::string& a : f.attrs) EXPECT_EQ(a, std::string(80, '\0'));
}

TEST_F(DbNewCommandTest, TheSetupLimits) {
  struct Case {
    const char* count;
    const char* type;
    const char* width;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"1000", "C", "33", "Number of fields multiplied by default width"},
      {"1000", "C", "32", nullptr},
      {"200", "C", "200", "cannot be greater than 32000"},
      {"200", "C", "160", nullptr},
      {"0", "C", "20", "Invalid number of fields for automatic"},
      {"1001", "C", "20", "setup.  Only 1 - 1000 allowed"},
      {"1", "C", "0", "Invalid field width.  Only 1 - 256 allowed"},
      {"1", "C", "257", "Invalid field width.  Only 1 - 256 allowed"},
      {"1", "C", "256", nullptr},
      // A number has at most 19 digits.
      {"3", "n", "20", "Width must be 1 - 19"},
  };
  for (const Case& c : cases) {
    answers.screens.clear();
    setup_values(c.count, c.type, c.width);
    // After a message, Esc leaves the dialog; accepted, the name prompt.
    if (c.message) keys({' '});
    keys({KB_ESC});
    EXPECT_EQ(automatic_setup(), -10) << c.count << " x " << c.width;
    if (c.message) {
      EXPECT_TRUE(answers.shown(c.message)) << c.count << " x " << c.width;
      // The dialog is up again after the message.
      EXPECT_NE(answers.screens.back().find(" Automatic Database and Form Setup "), std::string::npos);
      EXPECT_FALSE(answers.shown(" Enter New Database Name ")) << c.count << " x " << c.width;
    } else {
      EXPECT_TRUE(answers.shown(" Enter New Database Name ")) << c.count << " x " << c.width;
    }
  }
  EXPECT_FALSE(file_exists(path("people.dbf")));
}

TEST_F(DbNewCommandTest, AThousandFieldsOfWidth32MakeARecordOf32001Bytes) {
  // The form of 1000 fields needs 502 lines: two fields a line.
  use_capacity(819, 80);
  setup_values("1000", "C", "32");
  type("wide");
  keys({KB_ENTER, KB_F10, 'Y'});
  ASSERT_EQ(automatic_setup(), 0);
  EXPECT_EQ(engine::record_length(), 32001);
  EXPECT_EQ(workspace.form_field_count, 1000);
  EXPECT_EQ(form.line_count, 502);
  // The areas show 26 of the 32 characters.
  EXPECT_EQ(workspace.form_fields[1].column, 40 + 12);
  EXPECT_EQ(workspace.form_fields[1].width, 26);
  EXPECT_EQ(workspace.form_fields[1].overflow, 1);
  const std::string peer = dbfread_fields(path("wide.dbf"));
  EXPECT_NE(peer.find("F1 C 32 0\nF2 C 32 0\n"), std::string::npos);
  EXPECT_NE(peer.find("F1000 C 32 0\n0\n"), std::string::npos);
}

TEST_F(DbNewCommandTest, AFormWhoseFieldsAddUpToMoreThan32000IsRefused) {
  use_capacity(132, 254);
  for (const int last : {251, 250}) {
    // 125 lines of 254 cells and one of `last`: 32001, then 32000 bytes.
    std::vector<std::string> lines(125, std::string(254, ' '));
    lines.push_back(std::string(static_cast<size_t>(254 - last), '~') + std::string(static_cast<size_t>(last), ' '));
    load_form(lines, 254);
    workspace.form_path = path("big");
    answers.screens.clear();
    keys({'Y', KB_F10, ' '});
    database_new_command();
    if (last == 251) {
      EXPECT_TRUE(answers.shown("This form yields a record length greater than 32000"));
      EXPECT_EQ(workspace.db_handle, -1);
      EXPECT_FALSE(file_exists(path("big.dbf")));
    } else {
      EXPECT_FALSE(answers.shown("record length greater"));
      EXPECT_GE(workspace.db_handle, 0);
      EXPECT_EQ(engine::record_length(), 32001);
    }
    close_all();
  }
}

TEST_F(DbNewCommandTest, TheCurrentFormAndAnExistingOne) {
  // The current form: its names become the table's fields.
  load_form({"Name:           City:         "}, 30, {"NAME", "CITY"});
  workspace.form_path = path("cust");
  keys({'Y', KB_F10});
  database_new_command();
  EXPECT_TRUE(answers.shown("Do you want to use the CURRENT form for the new database (Y/N)?"));
  EXPECT_FALSE(answers.shown("EXISTING"));
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.db_path, path("cust"));
  EXPECT_EQ(dbfread_fields(path("cust.dbf")), "NAME C 11 0\nCITY C 9 0\n0\n");
  EXPECT_EQ(file_bytes(path("cust.fdb")), bytes("QRLM\x07\x01\0\0\0\0\0\0\0\0\x02\0NAME\0CITY\0"s));
  EXPECT_EQ(file_bytes(path("cust.dbr")).size(), 104u);

  // An existing form, chosen with the file selector: no form is loaded, so
  // the first question is about an existing form.
  save_form(path("shop"), {"Item:          Price:    "}, 25, {"ITEM", "PRICE"});
  answers.screens.clear();
  keys({'Y'});
  type("shop");
  keys({KB_ENTER, KB_F10});
  database_new_command();
  EXPECT_FALSE(answers.shown("CURRENT"));
  EXPECT_TRUE(answers.shown(" Select Form for New Database "));
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_path, path("shop"));
  EXPECT_EQ(xbase_fields(path("shop.dbf")), "ITEM C 10 0\nPRICE C 4 0\n0\n");
}

TEST_F(DbNewCommandTest, WithADatabaseOpenItsFormKeepsTheTypesAndTheTableIsOnlyReplacedWhenAllowed) {
  const engine::FieldDescriptor f[] = {field("NAME", 'C', 12), field("PRICE", 'N', 8, 2), field("SOLD", 'D', 8)};
  ASSERT_GE(engine::table_create(path("shop.dbf"), f, 3), 0);
  engine::record_blank();
  engine::field_put_text(0, "Lamp");
  ASSERT_EQ(engine::table_write(0), 0);
  engine::table_close_all();
  keys({' ', 'Y'});  // no form yet: the automatic form of the table
  ASSERT_EQ(open_database(path("shop")), 0);

  // No: nothing is closed.
  answers.screens.clear();
  keys({'N'});
  database_new_command();
  EXPECT_TRUE(answers.shown("The currently open database files must be"));
  EXPECT_GE(workspace.db_handle, 0);

  // Yes, the current form, and no to overwriting the table: it keeps its
  // record.
  answers.screens.clear();
  keys({'Y', 'Y', KB_F10, 'N'});
  database_new_command();
  const std::string list = screen_with(" Field Setup ");
  EXPECT_NE(list.find("  2 PRICE      N     8.2"), std::string::npos);
  EXPECT_NE(list.find("  3 SOLD       D     8.0"), std::string::npos);
  EXPECT_TRUE(answers.shown("This file already exists."));
  EXPECT_TRUE(answers.shown("Do you want to overwrite it (Y/N)?"));
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(dbfread_fields(path("shop.dbf")), "NAME C 12 0\nPRICE N 8 2\nSOLD D 8 0\n1\n");

  // Again with yes: an empty table of the same fields.
  keys({'Y', KB_F10, 'Y'});
  database_new_command();
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(dbfread_fields(path("shop.dbf")), "NAME C 12 0\nPRICE N 8 2\nSOLD D 8 0\n0\n");
}

TEST_F(DbNewCommandTest, AnExistingFormOfTheNewNameIsOnlyReplacedWhenTheNewOneIsWritten) {
  save_form(path("old"), {"Keep:      "}, 11, {"KEEP"});
  const auto old_form = file_bytes(path("old.frm"));
  // No asks for the name again; yes goes on, and leaving Field Setup
  // keeps the old form.
  setup_values("2", "C", "5");
  type("old");
  keys({KB_ENTER, 'N'});
  type("old");
  keys({KB_ENTER, 'Y', KB_ESC});
  EXPECT_EQ(automatic_setup(), -1);
  EXPECT_EQ(answers.times_shown("This form file already exists.  Overwrite (Y/N)?"), 2);
  EXPECT_EQ(file_bytes(path("old.frm")), old_form);

  // A form that someone holds cannot be replaced: the name is asked again.
  int held = -1;
  ASSERT_TRUE(files().open(path("old.frm"), Access::read, Share::deny_none, Create::open_existing, &held).ok());
  answers.screens.clear();
  setup_values("2", "C", "5");
  type("old");
  keys({KB_ENTER, 'Y', ' ', KB_ESC});
  EXPECT_EQ(automatic_setup(), -10);
  EXPECT_TRUE(answers.shown("Unable to delete this form"));
  EXPECT_EQ(answers.times_shown(" Enter New Database Name "), 2 + 3);  // typing the name, then once more
  files().close(held);

  // Done to the end, the new form takes the name.
  answers.screens.clear();
  setup_values("2", "C", "5");
  type("old");
  keys({KB_ENTER, 'Y', KB_F10, 'Y'});
  EXPECT_EQ(automatic_setup(), 0);
  const FormImage f = decode_form(file_bytes(path("old.frm")));
  ASSERT_EQ(f.lines, 4);
  EXPECT_EQ(f.chars[1].substr(1, 2), "F1");
}

TEST_F(DbNewCommandTest, ViewFieldsAndTheFieldNamesList) {
  workspace.db_handle = 0;  // the list reads only the workspace
  workspace.table_fields = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2), field("TOTAL", 'N', 10, 2)};
  workspace.field_calcs = {"", std::string(34, 'a'), std::string(35, 'b')};
  keys({KB_ESC});
  view_fields_command();
  const std::string s = answers.screens.back();
  EXPECT_NE(s.find(" Database Field Definitions "), std::string::npos);
  EXPECT_NE(s.find("  #   Name    Type  Width  Field Calculation"), std::string::npos);
  EXPECT_NE(s.find("  2 PRICE      N     8.2   " + std::string(34, 'a')), std::string::npos);
  EXPECT_NE(s.find("  3 TOTAL      N    10.2   " + std::string(30, 'b') + " ..."), std::string::npos);
  EXPECT_EQ(field_line_with_calc(1, workspace.table_fields[0], ""), "  1 NAME       C    20.0   " + std::string(34, ' '));

  keys({KB_DOWN, KB_ENTER});
  std::string name;
  EXPECT_EQ(field_names_list(workspace.table_fields, &name), 1);
  EXPECT_EQ(name, "PRICE");
  EXPECT_NE(answers.screens.back().find(" Database Field Names "), std::string::npos);
  EXPECT_EQ(answers.screens.back().find("Field Calculation"), std::string::npos);
  keys({KB_ESC});
  EXPECT_EQ(field_names_list(workspace.table_fields, &name), -10);
  workspace.db_handle = -1;
}

TEST_F(DbNewCommandTest, LeavingAFieldEditorWithChangesIsAsked) {
  EXPECT_EQ(leave_field_editor(), 1);
  field_editor_modified(true);
  keys({'N'});
  EXPECT_EQ(leave_field_editor(), 0);
  keys({'Y'});
  EXPECT_EQ(leave_field_editor(), 1);
  EXPECT_EQ(answers.times_shown("Fields were modified.  Escape anyway (Y/N)?"), 2);
  EXPECT_EQ(leave_field_editor(), 1);
}

}  // namespace
