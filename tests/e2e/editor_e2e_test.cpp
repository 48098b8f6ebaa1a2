// Journeys through the form editor of the built program: a new form drawn
// with a border, labels and three fields, saved, made into a database that
// takes a record, then edited again (a field moved with a block) and filled
// in again; and a form designed with find and replace, justify, large
// characters and the character chart, made into a database. The files are
// read back afterwards, the table by python3-dbfread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

class EditorE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    start(80, 25);
    run_program();
    ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));
  }
  // One key in the editor, then the wait for the cursor's place on its
  // status line (a cursor key repeated faster than the screen follows
  // counts once, as a held key does).
  void step(const std::string& key, int line, int column) {
    session->keys({key});
    char want[40];
    std::snprintf(want, sizeof want, "Line:%3d  Column:%3d", line, column);
    ASSERT_TRUE(session->wait_for(want)) << key << " to " << want;
  }
  void step(int times, const std::string& key, int line, int column_from, int column_step) {
    for (int i = 1; i <= times; ++i) step(key, line, column_from + i * column_step);
  }
  // Form-New with the size given and the form protected (all "~").
  void form_new(const std::string& lines, const std::string& columns) {
    session->keys({"f"});
    ASSERT_TRUE(session->wait_for("Select an existing form."));
    session->keys({"n"});
    ASSERT_TRUE(session->wait_for("Create New Form"));
    // Ctrl-H is what terminals send for Ctrl+Backspace: it empties a field.
    session->keys({"C-h"});
    session->type(lines);
    session->keys({"Tab", "C-h"});
    session->type(columns);
    session->keys({"F10"});
    ASSERT_TRUE(session->wait_for("ESC->Editor Menu"));
  }
  // The saving dialogs of F10 (or Ctrl-S): the description, then the file.
  void save_as(const std::string& key, const std::string& description, const std::string& name) {
    session->keys({key});
    ASSERT_TRUE(session->wait_for("Enter form description:"));
    session->keys({"C-h"});
    session->type(description);
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Filename:"));
    session->type(name);
    session->keys({"Enter"});
  }
  // Database-New from the form loaded, its fields as the form names them.
  void database_new_from_form() {
    session->keys({"d"});
    ASSERT_TRUE(session->wait_for("Select an existing database"));
    session->keys({"n"});
    ASSERT_TRUE(session->wait_for("Do you want to use the CURRENT form for the new database (Y/N)?"));
    session->keys({"y"});
    ASSERT_TRUE(session->wait_for("Field Setup"));
    session->keys({"F10"});
    ASSERT_TRUE(session->wait_gone("Field Setup"));
  }
  // Values typed into the fields of the fill-in screen, Tab between them,
  // and F10.
  void fill_in(const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) session->keys({"Tab"});
      session->type(values[i]);
    }
    session->keys({"F10"});
  }
  // Revise-Add of one record, the cursor in the last field where it stands
  // (as the fill-in screen's status line says) before it is saved.
  void add_record(const std::vector<std::string>& values, const std::string& last_place) {
    session->keys({"r"});
    ASSERT_TRUE(session->wait_for("Add records to database by entering data into form."));
    session->keys({"a"});
    ASSERT_TRUE(session->wait_for("Add Database Record"));
    std::vector<std::string> typed = values;
    const std::string last = typed.back();
    typed.pop_back();
    for (const std::string& v : typed) {
      session->type(v);
      session->keys({"Tab"});
    }
    session->type(last);
    ASSERT_TRUE(session->wait_for(last_place));
    session->keys({"F10"});
    ASSERT_TRUE(session->wait_for("Enter selection (ARPLFE)?"));
    session->keys({"e"});
    ASSERT_TRUE(session->wait_gone("Enter selection"));
  }
  // The table as python3-dbfread reads it: its fields, then one line a record.
  std::string table(const std::string& name) {
    int status = -1;
    const std::string out = e2e::run_command(
        {"/usr/bin/python3", "-c",
         "import sys, dbfread; t = dbfread.DBF(sys.argv[1], load=True); "
         "print(' '.join('%s:%s%d' % (f.name, f.type, f.length) for f in t.fields)); "
         "[print('|'.join(str(v).rstrip() for v in r.values())) for r in t.records]",
         dir + "/" + name + ".dbf"},
        &status);
    EXPECT_EQ(status, 0);
    return out;
  }
  // What the terminal driver of the program's terminal is set to now.
  std::string terminal_modes() {
    const std::string tty = session->format("#{pane_tty}");
    return e2e::run_command({"stty", "-F", tty, "-a"});
  }
};

TEST_F(EditorE2E, ANewFormBecomesADatabaseAndIsEditedAgain) {
  form_new("12", "40");
  // A border, the cursor inside it, three labels each with its field.
  session->keys({"F7"});
  ASSERT_TRUE(session->wait_for("border.  OK to add border (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("OK to add border"));
  step("C-Home", 2, 2);
  step("Down", 3, 2);
  step("Right", 3, 3);
  session->type("Name:                    ");
  ASSERT_TRUE(session->wait_for("Line:  3  Column: 28"));
  step("Enter", 4, 2);
  step("Enter", 5, 2);
  step("Right", 5, 3);
  session->type("City:               ");
  step("Enter", 6, 2);
  step("Enter", 7, 2);
  step("Right", 7, 3);
  session->type("Age:   ");
  ASSERT_TRUE(session->wait_for("Line:  7  Column: 10"));
  // Ctrl-S reaches the editor (no flow control): it saves and goes on.
  const std::string modes = terminal_modes();
  EXPECT_NE(modes.find("-ixon"), std::string::npos) << modes;
  EXPECT_NE(modes.find("-iexten"), std::string::npos) << modes;
  EXPECT_NE(modes.find("-icanon"), std::string::npos) << modes;
  save_as("C-s", "Address book", "addr");
  ASSERT_TRUE(session->wait_for("Form name: addr  Size: 12Lx40C"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Form was not changed.  Save anyway (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Set up form field names now (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Enter Field Names"));
  fill_in({"NAME", "CITY", "AGE"});
  ASSERT_TRUE(session->wait_gone("Enter Field Names"));

  database_new_from_form();
  add_record({"Ada Lovelace", "London", "36"}, "Line:  7  Column:9");
  EXPECT_EQ(table("addr"), "NAME:C20 CITY:C15 AGE:C3\nAda Lovelace|London|36\n");

  // Form-Edit: the Age line moves three lines down with a block; the place
  // it leaves gets its tildes back, so that it is no field.
  session->keys({"f"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  session->keys({"e"});
  ASSERT_TRUE(session->wait_for("Form name: addr  Size: 12Lx40C"));
  ASSERT_TRUE(session->wait_for("~Age:   ~~~"));
  step("C-Home", 2, 2);
  for (int line = 3; line <= 7; ++line) step("Down", line, 2);
  step("Right", 7, 3);
  session->keys({"M-s"});
  step(6, "Right", 7, 3, 1);
  session->keys({"M-e"});
  for (int line = 8; line <= 10; ++line) step("Down", line, 9);
  step("Home", 10, 2);
  step("Right", 10, 3);
  session->keys({"M-m"});
  ASSERT_TRUE(session->wait_for("Move the block anyway (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("Move the block anyway"));
  for (int line = 9; line >= 7; --line) step("Up", line, 3);
  session->type("~~~~~~~");
  ASSERT_TRUE(session->wait_for("Line:  7  Column: 10"));
  // The whole form written as text, to read it back.
  session->keys({"C-w"});
  ASSERT_TRUE(session->wait_for("Write ASCII Form"));
  session->type("addr.txt");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("Write ASCII Form"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Enter form description:"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Filename: addr"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing form."));

  // Filled in again: the Age field is in its new place.
  add_record({"Alan Turing", "Wilmslow", "41"}, "Line: 10  Column:9");
  quit_program();

  EXPECT_EQ(table("addr"), "NAME:C20 CITY:C15 AGE:C3\nAda Lovelace|London|36\nAlan Turing|Wilmslow|41\n");
  EXPECT_EQ(read_file("addr.fdb"), std::string("QRLM\x07\x01\0\0\0\0\0\0\0\0\x03\0NAME\0CITY\0AGE\0", 30));
  const std::string frm = read_file("addr.frm");
  ASSERT_GT(frm.size(), 7u);
  EXPECT_EQ(frm.substr(0, 7), std::string("V\x01\x0c\0(\0M", 7));  // 12 lines, 40 columns, a master form
  EXPECT_NE(frm.find("\x0c" "Address book"), std::string::npos);
  const std::string tildes(38, '~');
  const std::string text = read_file("addr.txt");
  auto line = [](const std::string& inside) { return "\xB3" + inside + "\xB3\r\n"; };
  EXPECT_EQ(text, "\xDA" + std::string(38, '\xC4') + "\xBF\r\n" + line(tildes) +
                      line("~Name:                    " + tildes.substr(0, 12)) + line(tildes) +
                      line("~City:               " + tildes.substr(0, 17)) + line(tildes) + line(tildes) +
                      line(tildes) + line(tildes) + line("~Age:   " + tildes.substr(0, 30)) + line(tildes) + "\xC0" +
                      std::string(38, '\xC4') + "\xD9\r\n");
}

TEST_F(EditorE2E, AFormDesignedWithTheTextCommandsBecomesADatabase) {
  form_new("16", "60");
  // Nothing asks before it acts (Ctrl-V reaches the editor too).
  session->keys({"C-v"});
  ASSERT_TRUE(session->wait_for("Which message level (0-4)?"));
  session->keys({"0"});
  ASSERT_TRUE(session->wait_gone("Which message level"));
  // "PARTS" in large characters drawn with a block chosen from the chart.
  step("Right", 1, 2);
  session->keys({"C-l"});
  ASSERT_TRUE(session->wait_for("Insert what text?"));
  session->type("PARTS");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Draw outline using what character?"));
  session->type("\u2588");
  ASSERT_TRUE(session->wait_for("decimal value: 219"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("\u2588\u2588\u2588\u2588\u2588\u2588"));
  // The blanks between the strokes become "~" again: no fields there.
  session->keys({"F3"});
  ASSERT_TRUE(session->wait_for("Insert Field Markers"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("Insert Field Markers"));
  // Labels, one misspelt, under the title.
  step("C-Home", 1, 1);
  for (int line = 2; line <= 11; ++line) step("Down", line, 1);
  step("Right", 11, 2);
  session->type("Prat:");
  step("Enter", 12, 1);
  step("Right", 12, 2);
  session->type("Qty:");
  step("Enter", 13, 1);
  step("Right", 13, 2);
  session->type("Bin:");
  // Replace fixes the label, Find goes to the next one.
  step("C-Home", 1, 1);
  session->keys({"M-r"});
  ASSERT_TRUE(session->wait_for("Find and Replace Text"));
  session->type("Prat");
  session->keys({"Enter"});
  session->type("Part");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Line: 11  Column:  6"));
  ASSERT_TRUE(session->wait_for("~Part:~"));
  session->keys({"M-f"});
  ASSERT_TRUE(session->wait_for("Find Text"));
  session->keys({"C-h"});
  session->type("Bin");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Line: 13  Column:  5"));
  // Justify the three labels flush right in a block of columns 2 to 9.
  step("C-Home", 1, 1);
  for (int line = 2; line <= 11; ++line) step("Down", line, 1);
  step("Right", 11, 2);
  session->keys({"M-s"});
  step("Down", 12, 2);
  step("Down", 13, 2);
  step(7, "Right", 13, 2, 1);
  session->keys({"M-e"});
  session->keys({"M-j"});
  ASSERT_TRUE(session->wait_for("Press your selection (L, R, or C)?"));
  session->keys({"R"});
  ASSERT_TRUE(session->wait_for("Justify entire block or just line cursor is on (B or L)?"));
  session->keys({"B"});
  ASSERT_TRUE(session->wait_for("~   Part:~"));
  // The cells the labels left are blanks: "~" again, before any field.
  session->keys({"F3"});
  ASSERT_TRUE(session->wait_for("Insert Field Markers"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("~~~~Part:~"));
  session->keys({"M-h"});
  // The fields after the labels, the last one ended by a mark from the chart.
  step("Right", 13, 10);
  session->type("      ");
  session->keys({"M-a"});
  ASSERT_TRUE(session->wait_for("Alternate Character Lookup"));
  session->type("\u00bb");
  ASSERT_TRUE(session->wait_for("decimal value: 175"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Line: 13  Column: 17"));
  step("Up", 12, 17);
  step("Home", 12, 1);
  for (int column = 2; column <= 10; ++column) step("Right", 12, column);
  session->type("    ");
  step("Up", 11, 14);
  step(4, "Left", 11, 14, -1);
  session->type("                    ");
  ASSERT_TRUE(session->wait_for("Line: 11  Column: 30"));
  save_as("F10", "Parts list", "parts");
  ASSERT_TRUE(session->wait_for("Set up form field names now (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_gone("Set up form field names now"));

  database_new_from_form();
  quit_program();

  EXPECT_EQ(table("parts"), "F1:C20 F2:C4 F3:C6\n");
  const std::string frm = read_file("parts.frm");
  ASSERT_GT(frm.size(), 7u);
  EXPECT_EQ(frm.substr(0, 7), std::string("V\x01\x10\0<\0M", 7));  // 16 lines, 60 columns, a master form
  EXPECT_NE(frm.find("\x0a" "Parts list"), std::string::npos);
}

}  // namespace
