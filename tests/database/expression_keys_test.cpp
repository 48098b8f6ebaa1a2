// The expression keys in a prompt (what each key adds, the room rule, Esc
// in a list, another database opened and closed again) and the Expression
// Tutor and Calculator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/calculator.h"
#include "database/expression_keys.h"
#include "database/navigate.h"
#include "database/revise_fields.h"
#include "database/search.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "tests/database/people_fixture.h"
#include "ui/lineedit.h"

using namespace database;
using forms::workspace;
using namespace platform;

namespace {

// Plays scripted keys into the expression prompt, the dialogs that use it and the calculator, then
// checks the resulting text, the bells and the recorded screens. In the prompt tests typed runs
// one prompt from start to end; the calculator tests read the result back from the screen shown at
// the last key. The script, the screens and the current table are shared state: a run has to use
// up or clear its keys, and a list that opens another table has to make the database's own table
// current again.
class ExpressionKeysTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    // Another database of the directory, for F5 and F6.
    using forms_test::field;
    const engine::FieldDescriptor other[] = {field("CITY", 'C', 10), field("ZIP", 'C', 5)};
    const int t = engine::table_create(path("other.dbf"), other, 2);
    ASSERT_GE(t, 0);
    // table_close takes no handle and works on the current table, so the new one is selected
    // first. What remains is a closed file for the lists to find.
    engine::table_select(t);
    engine::table_close();
    // The tests expect the database's table to be current when a prompt begins.
    engine::table_select(workspace.db_handle);
  }
  // The prompt's value after keys, F10 and (when start is given) that
  // start text.
  std::string typed(std::vector<uint16_t> ks, const std::string& start = "", int max_len = 254) {
    // The keys are queued before the prompt runs, with F10 last to accept the line. A case that
    // opens a message adds a blank of its own to answer it.
    answers.script.insert(answers.script.end(), ks.begin(), ks.end());
    answers.answer({KB_F10});
    std::string value = start;
    EXPECT_EQ(ui::prompt_line(max_len, value, "Expression:", "Test", expression_keys), 0);
    // Keys a prompt did not use must not reach the next one.
    answers.script.clear();
    return value;
  }
};

TEST_F(ExpressionKeysTest, EachKeyAddsItsTextAtTheEnd) {
  // Gives F4 an index file to list; without one it would show a message instead.
  use_index("byfirst.ndx", "FIRST");
  // A letter or sign typed in a list jumps to the first row beginning with it, so 'U' and Down
  // pass UPDATE and reach UPPER. The file lists hold other.dbf before people.dbf: Down in F5 gives
  // people, and Enter at once in F6 gives other, whose second field is ZIP. F3 to F6 add quoted
  // names, F2 a bare one.
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    const char* start;
    const char* result;
  } cases[] = {
      {"a field name", {KB_F2, KB_DOWN, KB_ENTER}, "", "LAST"},
      {"a quoted field name", {KB_F3, KB_END, KB_ENTER}, "", "'NUM'"},
      {"an index base name", {KB_F4, KB_ENTER}, "", "'byfirst'"},
      {"a database base name", {KB_F5, KB_DOWN, KB_ENTER}, "", "'people'"},
      {"another table's field", {KB_F6, KB_ENTER, KB_DOWN, KB_ENTER}, "", "'ZIP'"},
      {"an operator", {KB_F8, '=', KB_ENTER}, "", "="},
      {"a word operator", {KB_F8, '.', KB_ENTER}, "", ".AND."},
      {"a function with arguments", {KB_F9, 'S', KB_DOWN, KB_ENTER}, "", "SUBSTR("},
      {"a function without arguments", {KB_F9, 'D', KB_ENTER}, "", "DATE()"},
      {"after the text there", {KB_F2, KB_ENTER}, "UPPER(", "UPPER(FIRST"},
      // Typing goes on after the text added, not over it.
      {"typing after it", {KB_F9, 'U', KB_DOWN, KB_ENTER, KB_F2, KB_ENTER, ')'}, "", "UPPER(FIRST)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bell count runs on through the cases, so each compares it with its own start.
    const int bells_before = bells();
    EXPECT_EQ(typed(c.keys, c.start), c.result);
    EXPECT_EQ(bells(), bells_before);
  }
  // The screens pile up over the loop, so one check after it covers the lists of all the cases.
  EXPECT_TRUE(answers.shown(" Database Field Names "));
  EXPECT_TRUE(answers.shown("  #   Name    Type  Width"));
  EXPECT_TRUE(answers.shown("  2 LAST       C     6.0"));
  EXPECT_TRUE(answers.shown(" Select Index File Name "));
  EXPECT_TRUE(answers.shown(" Select Database File Name "));
  EXPECT_TRUE(answers.shown(" Select Other Database File "));
  EXPECT_TRUE(answers.shown(" Pick Operator "));
  EXPECT_TRUE(answers.shown("Operator Description"));
  EXPECT_TRUE(answers.shown(".NOT.    Not"));
  EXPECT_TRUE(answers.shown(" Pick Function "));
  EXPECT_TRUE(answers.shown("  Function       Description"));
  EXPECT_TRUE(answers.shown("UPDATE(,,,,,)Relational update (use F3-F6)"));
  // The other database was opened for its list only.
  EXPECT_LT(engine::table_find(path("other.dbf")), 0);
  // F6 reads the other table's fields and then has to switch back, or later field lists and
  // expressions would work on the wrong table.
  EXPECT_EQ(engine::table_current_number(), workspace.db_handle);
}

TEST_F(ExpressionKeysTest, WhatDoesNotFitOnlyBeepsAndEscAddsNothing) {
  // The limit of 10 less the 7 characters of "1234567" leaves three. A text goes in whole or not
  // at all: 'NUM' needs five with its quotes and is dropped with one beep, not cut. Esc is a
  // choice and stays silent, while F7, which has no list, beeps.
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    const char* result;
    int beeps;
  } cases[] = {
      // Three characters of room: NUM fits, FIRST and 'NUM' do not.
      {"a name that fits exactly", {KB_F2, KB_END, KB_ENTER}, "1234567NUM", 0},
      {"a longer name", {KB_F2, KB_ENTER}, "1234567", 1},
      {"a quoted name", {KB_F3, KB_END, KB_ENTER}, "1234567", 1},
      {"a function", {KB_F9, 'D', KB_DOWN, KB_DOWN, KB_ENTER}, "1234567", 1},
      {"Esc in the field list", {KB_F2, KB_ESC}, "1234567", 0},
      {"Esc in the operator list", {KB_F8, KB_ESC}, "1234567", 0},
      {"Esc in the function list", {KB_F9, KB_ESC}, "1234567", 0},
      {"Esc in a file list", {KB_F5, KB_ESC}, "1234567", 0},
      {"Esc in another table's fields", {KB_F6, KB_ENTER, KB_ESC}, "1234567", 0},
      {"a key of none of the lists", {KB_F7}, "1234567", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int bells_before = bells();
    EXPECT_EQ(typed(c.keys, "1234567", 10), c.result);
    EXPECT_EQ(bells() - bells_before, c.beeps);
  }
  // Leaving the F6 field list by Esc has to close the other table just as a choice does.
  EXPECT_LT(engine::table_find(path("other.dbf")), 0);
}

TEST_F(ExpressionKeysTest, F6RefusesTheOpenDatabaseAndKeepsATableOpenedBefore) {
  // F4 without an index file in the directory says so.
  EXPECT_EQ(typed({KB_F4, ' '}), "");
  // The blank after F4 closed this message; the empty result shows that it was not typed into the
  // prompt.
  EXPECT_TRUE(answers.shown("No files found"));
  // people.dbf is the second file of the list.
  EXPECT_EQ(typed({KB_F6, KB_DOWN, KB_ENTER, ' '}), "");
  EXPECT_TRUE(answers.shown("Use F3 (not F6) to select fields from current database"));
  // A table open already (a look-up's, say) stays open.
  const int other = engine::table_open(path("other.dbf"));
  ASSERT_GE(other, 0);
  // Opening a table makes it the current one, so the database's table is selected again before the
  // prompt.
  engine::table_select(workspace.db_handle);
  EXPECT_EQ(typed({KB_F6, KB_ENTER, KB_ENTER}), "'CITY'");
  // The same handle as before means that F6 used the open table and did not close it afterwards.
  EXPECT_EQ(engine::table_find(path("other.dbf")), other);
  EXPECT_EQ(engine::table_current_number(), workspace.db_handle);
}

TEST_F(ExpressionKeysTest, EveryExpressionInputHasTheKeysUnderItsKeyLine) {
  add("Ann", "Smith", 1);
  add("Bob", "Jones", 2);
  // Both scripts build "NUM > 1": F2 and End pick the last field, and the row ">" stands two below
  // the first row beginning with that sign. The query dialog needs a Tab first to reach its
  // criteria.
  struct Case {
    const char* input;
    std::vector<uint16_t> keys;
    int (*run)();
    const std::string* text;
  } cases[] = {
      {"the selection dialog", {KB_F2, KB_END, KB_ENTER, ' ', KB_F8, '>', KB_DOWN, KB_DOWN, KB_ENTER, ' ', '1', KB_F10},
       [] { return selection_dialog("Revise-Delete", "Delete the records that match the criteria."); },
       &selection.criteria_text},
      {"the query criteria", {KB_TAB, KB_F2, KB_END, KB_ENTER, ' ', KB_F8, '>', KB_DOWN, KB_DOWN, KB_ENTER, ' ', '1', KB_F10},
       [] { return query_dialog("Query", "Search for records."); }, &selection.criteria_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    answers.screens.clear();
    // The selection and its text outlive a dialog. Without clearing them the second case would
    // start with the first one's criteria, and its keys would add to that text.
    drop_selection();
    selection.criteria_text.clear();
    answers.script.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(*c.text, "NUM > 1");
    // Bob in record 2 is the first to satisfy NUM > 1, so the dialog has moved there from wherever
    // the table stood.
    EXPECT_EQ(recno(), 2);
    EXPECT_TRUE(answers.shown(EXPRESSION_KEYS));
  }
  drop_selection();
  // Revise-Fields: LAST gets the calculation UPPER(FIRST).
  answers.screens.clear();
  // Down and Enter open LAST, and three Tabs lead to its calculation. F9 adds "UPPER(", F2 adds
  // "FIRST" and the bracket is typed. The rest accepts the entries and answers what follows.
  answers.answer({KB_DOWN, KB_ENTER, KB_TAB, KB_TAB, KB_TAB, KB_F9, 'U', KB_DOWN, KB_ENTER, KB_F2, KB_ENTER, ')',
                  KB_F10, KB_F10, ' '});
  revise_fields_command();
  EXPECT_TRUE(answers.shown(EXPRESSION_KEYS));
  // There is one calculation per field, in form order, so LAST is at index 1.
  ASSERT_EQ(workspace.field_calcs.size(), 3U);
  EXPECT_EQ(workspace.field_calcs[1], "UPPER(FIRST)");
}

TEST(ExpressionLists, WhatARowAdds) {
  EXPECT_EQ(operator_rows().size(), 21U);
  EXPECT_EQ(function_rows().size(), 26U);
  // An operator row adds its text up to the first blank, so no operator may contain one.
  for (const std::string& row : operator_rows()) EXPECT_EQ(operator_text(row), row.substr(0, row.find(' ')));
  // The row text cannot be cut at a blank: this description follows the bracket directly and has
  // brackets of its own. A function with anything between its brackets, even the single blank of
  // ABS, ends at the opening one so that the arguments can be typed; an empty pair is kept whole.
  EXPECT_EQ(function_text("UPDATE(,,,,,)Relational update (use F3-F6)"), "UPDATE(");
  EXPECT_EQ(function_text("RECCOUNT()   Record Count"), "RECCOUNT()");
  EXPECT_EQ(function_text("ABS( )       Absolute value"), "ABS(");
}

// The calculator's two result lines on the screen at the last key.
struct Shown {
  // Holds the words after the label with their full stop, such as "Numeric."; both members are
  // empty when the screen shows no result.
  std::string type;
  std::string value;
};

class CalculatorTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    // One record is current, so expressions with FIRST and LAST have values to work on.
    add("Ann", "Smith", 7);
    go(1);
  }
  // Runs the calculator on the expressions (each typed into an emptied
  // field, then Enter) and gives the result lines of the last one.
  Shown calculate(const std::vector<std::string>& expressions) {
    // All expressions are queued for a single run of the calculator, so a later result is drawn
    // over an earlier one. An empty list adds just the closing Esc to keys the caller has queued
    // already.
    for (const std::string& e : expressions) {
      answers.answer({127});
      type(e);
      answers.answer({KB_ENTER});
    }
    answers.answer({KB_ESC});
    expression_calculator();
    // The last screen was taken when Esc was read, so it shows the outcome of the last expression.
    return result_lines(answers.screens.back());
  }
  static Shown result_lines(const std::string& screen) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (at <= screen.size()) {
      // The last row has no line break after it; the search then gives npos, min turns that into
      // the end of the text, and the next start lies past the loop's limit.
      const size_t end = std::min(screen.find('\n', at), screen.size());
      rows.push_back(screen.substr(at, end - at));
      at = end + 1;
    }
    // Stops one row early because the value is read from the row below the label.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
      const size_t p = rows[i].find("Expression type is ");
      if (p == std::string::npos) continue;
      // The text of a row from a column to the window's border.
      auto inside = [](const std::string& row, size_t from) {
        // 0xBA is the double vertical line of the DOS character set, the window's right border
        // here. If it is absent the count becomes huge and substr takes the rest of the row.
        std::string s = row.substr(from, row.find('\xBA', from) - from);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
      };
      // The label is 19 characters long, so the type begins at p + 19. The value begins right
      // below the label, at column p.
      return {inside(rows[i], p + 19), inside(rows[i + 1], p)};
    }
    return {};
  }
};

TEST_F(CalculatorTest, ShowsTheTypeAndTheValueInItsForm) {
  const std::string long_text(80, 'x');
  // Ordinary numbers come with 15 decimals; negative, zero and large ones in a short form. An
  // empty expression counts as true. "SMITH !" keeps the blank that fills LAST to its six
  // characters, and the text of 80 is cut to 72 followed by " ...".
  struct Case {
    std::string expression;
    const char* type;
    std::string value;
  } cases[] = {
      {"2^10", "Numeric.", "1024.000000000000000"},
      {"1/4", "Numeric.", "0.250000000000000"},
      {"-1", "Numeric.", "-1"},  // the short form: negative, zero, large
      {"0", "Numeric.", "0"},
      {"10^11", "Numeric.", "100000000000"},
      {"10^20", "Numeric.", "1E+20"},
      {"1 = 1", "Logical.", ".TRUE."},
      {"FIRST = 'Bob'", "Logical.", ".FALSE."},
      {"", "Logical.", ".TRUE."},
      {"UPPER(LAST) + '!'", "Character.", "SMITH !"},
      {"CTOD('01/15/26')", "Date.", "01/15/26"},
      {"DTOS(CTOD('01/15/26'))", "Character.", "20260115"},
      {"'" + long_text + "'", "Character.", std::string(72, 'x') + " ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression.c_str());
    const Shown s = calculate({c.expression});
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.value, c.value);
  }
  EXPECT_TRUE(answers.shown(" Expression Tutor and Calculator "));
  EXPECT_TRUE(answers.shown("Enter an expression then press the 'ENTER' key.  The result is given below."));
  EXPECT_TRUE(answers.shown(EXPRESSION_KEYS));
  EXPECT_TRUE(answers.shown("Enter expression:"));
  EXPECT_TRUE(answers.shown("Result value is:"));
}

TEST_F(CalculatorTest, AnErrorShowsItsMessageAndNoResultAndANewResultCoversTheOld) {
  answers.screens.clear();
  // Both expressions run in one session: the first leaves a number on the screen, the second adds
  // a number to a text and fails.
  Shown s = calculate({"2^10", "FIRST + 5"});
  EXPECT_NE(rec.last_error().find("Parameter or Operator has the Wrong Type:"), std::string::npos) << rec.last_error();
  EXPECT_EQ(s.type, "");  // the 1024 before is gone
  EXPECT_EQ(answers.screens.back().find("1024"), std::string::npos);
  // The 60 letters reach far beyond the six characters of ".TRUE.". Since the value is read up to
  // the border, any left over would show in the comparison.
  s = calculate({"'" + std::string(60, 'y') + "'", ".T."});
  EXPECT_EQ(s.type, "Logical.");
  EXPECT_EQ(s.value, ".TRUE.");
  // The expression keys work in its field too.
  answers.answer({KB_F9, 'U', KB_DOWN, KB_ENTER, KB_F2, KB_DOWN, KB_ENTER, ')', KB_ENTER});
  // Runs the keys queued above, which build UPPER(LAST).
  s = calculate({});
  EXPECT_EQ(s.type, "Character.");
  // The trailing blank of the field is missing because result_lines strips blanks at the end.
  EXPECT_EQ(s.value, "SMITH");
}

}  // namespace
