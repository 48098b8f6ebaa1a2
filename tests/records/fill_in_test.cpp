// The fill-in screen: moving between fields, typing per type, the leaving
// checks, long values, Esc, the recall and field commands, Revise-Add.
#include <gtest/gtest.h>

#include <cstring>

#include "database/navigate.h"
#include "database/relate.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "records/fill_in.h"
#include "records/record_store.h"
#include "records/viewer.h"
#include "tests/records/records_fixture.h"

using namespace records_test;
using forms::workspace;
using namespace platform;

namespace {

const uint16_t ALT_F = alt_code_for('F');
const uint16_t ALT_R = alt_code_for('R');
const uint16_t ALT_N = alt_code_for('N');
const uint16_t ALT_O = alt_code_for('O');
const uint16_t ALT_V = alt_code_for('V');

class FillInTest : public ShopTest {
 protected:
  // Runs the screen from field start with keys (Esc is added when the
  // script does not end the screen itself) and returns the ending key.
  uint16_t run(int start, std::initializer_list<uint16_t> script) {
    records::fill.remembered_field = static_cast<int16_t>(start);
    answers.answer(script);
    return records::fill_in_record();
  }
  int current() const { return records::fill.remembered_field; }
};

TEST_F(FillInTest, FieldMovesWrapAndChooseTheNearestField) {
  struct Case {
    int start;
    uint16_t key;
    int expected;
  };
  const Case cases[] = {
      {S_NAME, KB_TAB, S_QTY},         {S_SHORT, KB_TAB, S_NAME},    {S_SHORT, KB_ENTER, S_NAME},
      {S_NAME, KB_SHIFT_TAB, S_SHORT}, {S_QTY, KB_SHIFT_TAB, S_NAME},
      // Down: the field of the next line nearest in column; from the last
      // field the first.
      {S_NAME, KB_DOWN, S_WHEN},       {S_QTY, KB_DOWN, S_CODE},     {S_CODE, KB_DOWN, S_LONG},
      {S_SHORT, KB_DOWN, S_NAME},
      // Up: the previous line, the rightmost on equal distance; from the
      // first field the last.
      {S_NAME, KB_UP, S_SHORT},        {S_WHEN, KB_UP, S_NAME},      {S_SHORT, KB_UP, S_LONG},
      {S_CODE, KB_UP, S_QTY},          {S_QTY, KB_CTRL_HOME, S_NAME}, {S_NAME, KB_CTRL_END, S_SHORT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.start, {c.key, KB_ESC}), KB_ESC);
    EXPECT_EQ(current(), c.expected) << "from field " << c.start << " key " << c.key;
  }
}

TEST_F(FillInTest, OneLineFormMovesUpAndDownOnlyAtItsEnds) {
  engine::table_close_all();
  forms::workspace_reset();
  open_with_form("row", {forms_test::field("A", 'C', 3), forms_test::field("B", 'C', 3), forms_test::field("C", 'C', 3)},
                 {"A~   ~B~   ~C~   ~"}, 30, {"A", "B", "C"});
  EXPECT_EQ(run(1, {KB_DOWN, KB_UP, KB_ESC}), KB_ESC);
  EXPECT_EQ(current(), 1);
  run(2, {KB_DOWN, KB_ESC});
  EXPECT_EQ(current(), 0);
  run(0, {KB_UP, KB_ESC});
  EXPECT_EQ(current(), 2);
}

TEST_F(FillInTest, EachTypeTakesOnlyItsCharacters) {
  struct Case {
    int field;
    std::string typed;
    std::string value;  // the start of the value afterwards
    int beeps;
  };
  const Case cases[] = {
      {S_NAME, "Ab 9~", "Ab 9~", 0},
      {S_QTY, "1a2.5", "12.5", 1},     // a letter is refused
      {S_CODE, "1.2", "12", 1},        // no "." without decimals
      {S_OK, "x", " ", 1},             // a logical takes T, F, Y, N
      {S_OK, "y", "y", 0},
      {S_WHEN, "0a3 /", "03/", 2},     // letters and blanks refused, "/" of the picture taken
  };
  for (const Case& c : cases) {
    const int before = bells();
    records::fill.remembered_field = static_cast<int16_t>(c.field);
    type(c.typed);
    answers.answer({KB_ESC, 'Y'});
    records::fill_in_record();
    EXPECT_EQ(bells() - before, c.beeps) << c.typed;
    // An abandoned date goes back to its stored form, so look at the
    // screen's cells for it.
    const forms::FormField& f = workspace.form_fields[c.field];
    EXPECT_EQ(c.field == S_WHEN ? cells(f.line, f.column, 3) : value_of(c.field).substr(0, c.value.size()), c.value)
        << c.typed;
    answers.script.clear();
    engine::record_blank();
    records::redraw_all_fields();
  }
}

TEST_F(FillInTest, NumbersAndDatesAreCheckedWhenTheFieldIsLeft) {
  // 12.5 in a field of 8 with 2 decimals becomes "   12.50".
  records::fill.remembered_field = S_QTY;
  type("12.5");
  answers.answer({KB_TAB, KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_EQ(value_of(S_QTY), "   12.50");
  EXPECT_EQ(current(), S_WHEN);

  // A lone minus sign is no number: the message, and the cursor stays.
  engine::record_blank();
  records::fill.remembered_field = S_QTY;
  type("-");
  answers.answer({KB_TAB, ' ', KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_TRUE(answers.shown("Invalid number, reenter"));
  EXPECT_EQ(current(), S_QTY);

  // A date is stored as CCYYMMDD and shown in the user's picture.
  engine::record_blank();
  records::fill.remembered_field = S_WHEN;
  type("03/15/94");  // the eighth character moves on to the next field
  answers.answer({KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_EQ(value_of(S_WHEN), "19940315");
  const forms::FormField& when = workspace.form_fields[S_WHEN];
  EXPECT_EQ(cells(when.line, when.column, 8), "03/15/94");

  // An impossible date is refused with the picture named.
  answers.screens.clear();
  engine::record_blank();
  records::redraw_all_fields();
  records::fill.remembered_field = S_WHEN;
  type("02/30/24");
  answers.answer({' ', KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_TRUE(answers.shown("Invalid date - must be in MM/DD/YY format"));
  EXPECT_TRUE(answers.shown("02/30/24"));

  // A blank date is left without a message and stays blank.
  answers.screens.clear();
  engine::record_blank();
  records::redraw_all_fields();
  run(S_WHEN, {KB_TAB, KB_ESC});
  EXPECT_FALSE(answers.shown("Invalid date"));
  EXPECT_EQ(value_of(S_WHEN), "        ");
  EXPECT_EQ(current(), S_OK);
}

TEST_F(FillInTest, TwoDigitYearsLieIn1969To2068AndAnOlderStoredDateStaysWhenPassedOver) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {{"01/15/26", "20260115"}, {"12/31/69", "19691231"}, {"02/29/00", "20000229"}, {"12/31/68", "20681231"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    engine::record_blank();
    records::redraw_all_fields();
    records::fill.remembered_field = S_WHEN;
    type(c.typed);
    answers.answer({KB_ESC, 'Y'});
    records::fill_in_record();
    EXPECT_EQ(value_of(S_WHEN), c.stored);
  }
  // A date of 1920 shows as 01/01/20; passing over the field keeps it, a
  // date typed over it is read in the window.
  append({"Old", "1", "19200101", "T", "3", "", "", ""});
  database::show_record_in_form();
  run(S_QTY, {KB_TAB, KB_TAB, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_WHEN), "19200101");
  run(S_WHEN, {KB_RIGHT, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_WHEN), "19200101");
  records::fill.remembered_field = S_WHEN;
  type("01/01/21");
  answers.answer({KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_EQ(value_of(S_WHEN), "20210101");
}

TEST_F(FillInTest, NumberTooLargeForItsFieldIsRefusedNotCut) {
  records::fill.remembered_field = S_CODE;
  type("12345");
  answers.answer({KB_ESC, 'Y'});
  records::fill_in_record();  // five digits fit
  EXPECT_EQ(value_of(S_CODE), "12345");
  // One more needs six characters: the field shows stars and cannot be
  // left with them.
  std::memcpy(workspace.form_fields[S_CODE].value, "99999", 5);
  records::fill.remembered_field = S_CODE;
  answers.answer({alt_code_for('N'), KB_TAB, ' ', KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_TRUE(answers.shown("Invalid number, reenter"));
  EXPECT_EQ(value_of(S_CODE), "*****");
}

TEST_F(FillInTest, LongValuesScrollByTenInWideFieldsAndByOneInNarrowOnes) {
  // 40 characters in 30 cells: reaching the right end moves the value by 10.
  records::fill.remembered_field = S_LONG;
  type(std::string(30, 'a'));
  answers.answer({KB_ESC, 'Y'});
  records::fill_in_record();
  const forms::FormField& wide = workspace.form_fields[S_LONG];
  EXPECT_EQ(wide.first_shown, 10);
  // 40 characters in 10 cells: by one.
  records::fill.remembered_field = S_SHORT;
  type("abcdefghijk");
  answers.answer({KB_ESC, 'Y'});
  records::fill_in_record();
  const forms::FormField& narrow = workspace.form_fields[S_SHORT];
  EXPECT_EQ(narrow.first_shown, 2);
  EXPECT_EQ(cells(narrow.line, narrow.column, 10), "cdefghijk ");
  EXPECT_EQ(value_of(S_SHORT).substr(0, 11), "abcdefghijk");
  // Home shows the start again.
  answers.answer({KB_HOME, KB_ESC, 'Y'});
  records::fill_in_record();
  EXPECT_EQ(cells(narrow.line, narrow.column, 10), "abcdefghij");
}

TEST_F(FillInTest, EscapeAsksOnlyAfterAChangeAndNoKeepsTheValues) {
  EXPECT_EQ(run(S_NAME, {KB_ESC}), KB_ESC);
  EXPECT_FALSE(answers.shown("The form was modified."));
  type("Bob");
  answers.answer({KB_ESC, 'N'});
  type("by");
  answers.answer({KB_F10});
  EXPECT_EQ(records::fill_in_record(), KB_F10);
  EXPECT_TRUE(answers.shown("The form was modified.  Discard changes"));
  EXPECT_EQ(value_of(S_NAME).substr(0, 5), "Bobby");
}

TEST_F(FillInTest, EditingKeysInsertDeleteAndBlank) {
  std::memcpy(workspace.form_fields[S_CODE].value, "12345", 5);
  records::redraw_all_fields();
  // Insert mode at the last position drops the last character.
  run(S_CODE, {KB_INS, KB_END, '9', KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_CODE), "12349");
  std::memcpy(workspace.form_fields[S_NAME].value, "Hello World", 11);
  run(S_NAME, {KB_DEL, KB_CTRL_RIGHT, KB_BACKSPACE, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME).substr(0, 11), "elloWorld  ");
  run(S_NAME, {KB_RIGHT, KB_RIGHT, KB_CTRL_ENTER, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME).substr(0, 4), "el  ");
  run(S_NAME, {KB_CTRL_BACKSPACE, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME), std::string(20, ' '));
}

TEST_F(FillInTest, TheChartAndThePrinterMarkersTypeTheirCharacter) {
  const uint16_t ALT_A = alt_code_for('A'), ALT_Z = alt_code_for('Z');
  // Alt-A: the chart, the box moved by typing a character and Right, Enter
  // types the one chosen; Escape types nothing.
  run(S_NAME, {ALT_A, 'x', KB_RIGHT, KB_ENTER, ALT_A, KB_ESC, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME).substr(0, 2), "y ");
  EXPECT_TRUE(answers.shown(" Alternate Character Lookup "));
  // Alt-Z: the box of markers; 3 types 226, the next Alt-Z offers 3 again,
  // and a number beyond 15 beeps.
  answers.screens.clear();
  const int before = bells();
  run(S_NAME, {ALT_Z, '3', KB_ENTER, ALT_Z, KB_ENTER, ALT_Z, '1', '6', KB_ENTER, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME).substr(0, 3), "\xE2\xE2 ");
  EXPECT_EQ(bells() - before, 1);
  EXPECT_TRUE(answers.shown("Add which command/greek character (1-15)? 3"));
  EXPECT_TRUE(answers.shown("#    Character    Most Prntrs  HP LaserJet         Notes"));
}

TEST_F(FillInTest, NumberKeysAddAndSubtractOne) {
  std::memcpy(workspace.form_fields[S_QTY].value, "    2.50", 8);
  run(S_QTY, {ALT_N, ALT_N, ALT_O, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_QTY), "    3.50");
  std::memcpy(workspace.form_fields[S_QTY].value, "   abc  ", 8);
  run(S_QTY, {ALT_N, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_QTY), "    0.00");
  const int before = bells();
  run(S_NAME, {ALT_N, KB_ESC});  // not a numeric field
  EXPECT_EQ(bells() - before, 1);
}

TEST_F(FillInTest, RecallKeysCopyThePreviousRecord) {
  const int before = bells();
  run(S_NAME, {ALT_F, ALT_R, KB_ESC});  // no previous record yet
  EXPECT_EQ(bells() - before, 2);
  append({"Previous", "7", "19200101", "T", "3", "", "", ""});
  records::remember_previous_record();
  engine::record_blank();
  records::redraw_all_fields();
  run(S_NAME, {ALT_F, KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME).substr(0, 8), "Previous");
  EXPECT_EQ(value_of(S_QTY), "        ");
  run(S_QTY, {ALT_R, 'Y', KB_TAB, KB_ESC, 'Y'});
  EXPECT_TRUE(answers.shown("This command recalls all fields.  Are you sure"));
  EXPECT_EQ(value_of(S_QTY), "    7.00");
  EXPECT_EQ(value_of(S_WHEN), "19200101");
  // Alt-V clears every field.
  run(S_NAME, {ALT_V, 'Y', KB_ESC, 'Y'});
  EXPECT_EQ(value_of(S_NAME), std::string(20, ' '));
  EXPECT_EQ(value_of(S_QTY), std::string(8, ' '));
}

TEST_F(FillInTest, ReviseAddStoresRecordsAndTheMenuRefusesPrintingUntilItExists) {
  type("First");
  answers.answer({KB_TAB});
  type("2.5");
  answers.answer({KB_F10, 'P', 'A'});
  type("Second");
  answers.answer({KB_F10, 'R'});
  // "R" shows the stored record: its name is changed and saved.
  answers.answer({KB_CTRL_HOME, KB_END});
  type("!");
  answers.answer({KB_F10, 'E'});
  const int before = bells();
  records::revise_add();
  EXPECT_GE(bells() - before, 1);  // "P" has no printing yet
  EXPECT_TRUE(answers.shown("Add Database Record"));
  EXPECT_TRUE(answers.shown("Record Menu"));
  EXPECT_TRUE(answers.shown("Enter selection (ARPLFE)?"));
  EXPECT_TRUE(answers.shown("Edit Database Record"));
  engine::table_select(workspace.db_handle);
  ASSERT_EQ(engine::table_record_count(), 2);
  EXPECT_EQ(stored(1, 0), "First");
  EXPECT_EQ(stored(1, 1), "    2.50");
  EXPECT_EQ(stored(2, 0), "Second!");
  // The previous record is the one stored last.
  ASSERT_TRUE(records::has_previous_record());
  EXPECT_EQ(std::string(records::previous_record() + 1, 7), "Second!");
}

TEST_F(FillInTest, ReviseAddRunsTheFieldCalculationsWhenInstalled) {
  // A calculation that fails: each run shows its error and asks whether to
  // go on. No to the first: the record is entered again, on the failing
  // field, whose leaving check shows the error once more; Yes to the second
  // run stores the record.
  workspace.field_calcs[1] = "CODE +";
  type("Calc");
  answers.answer({KB_F10, ' ', 'N', KB_F10, ' ', ' ', 'Y', 'E'});
  records::revise_add();
  const int runs = answers.times_shown("One or more fields are now invalid");
  EXPECT_TRUE(database::run_flags.updates_allowed);
  EXPECT_TRUE(database::run_flags.adding_record);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(engine::table_record_count(), 1);
}

}  // namespace

namespace {

TEST_F(FillInTest, PageKeysScrollTheFormAndTakeTheFirstFieldShown) {
  engine::table_close_all();
  forms::workspace_reset();
  std::vector<std::string> lines(60, "");
  lines[0] = "Top~   ~";
  lines[40] = "Low~   ~";
  lines[59] = "End~   ~";
  open_with_form("tall", {forms_test::field("TOP", 'C', 3), forms_test::field("LOW", 'C', 3),
                          forms_test::field("END", 'C', 3)},
                 lines, 30, {"TOP", "LOW", "END"});
  run(0, {KB_PGDN, KB_ESC});
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(forms::form.first_line, 23);
  // The bottom of the form shows lines 38 to 60: the first field in it.
  run(0, {KB_CTRL_PGDN, KB_ESC});
  EXPECT_EQ(forms::form.first_line, 37);
  EXPECT_EQ(current(), 1);
  // Going to a field below the window moves the view by a window height.
  forms::form.first_line = 0;
  run(0, {KB_DOWN, KB_ESC});
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(forms::form.first_line, 23);
  run(1, {20, KB_ESC});  // Ctrl-T
  EXPECT_EQ(forms::form.first_line, 0);
  EXPECT_EQ(current(), 0);
}

}  // namespace
