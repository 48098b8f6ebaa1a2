// View-Report: the selected records counted, a numeric field summed and
// averaged, a character field only counted, the result printed through the
// printer port, and the index and the current record as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "database/navigate.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "print/quick_report.h"
#include "tests/database/people_fixture.h"

using namespace print;
using namespace platform;
using forms::workspace;
using testing_support::read_file;

namespace {

class QuickReportTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    printer = path("printer.out");
    setenv("QUORL_LPT1", printer.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUORL_LPT1");
    NavigateTest::TearDown();
  }
  std::string printer;
};

TEST_F(QuickReportTest, TheTextGivesTwelveSignificantDigits) {
  struct Case {
    QuickTotals totals;
    const char* text;
  };
  const Case cases[] = {
      {{3, true, 11}, "3 records counted.\n Sum: 11   Average: 3.66666666667"},
      {{2, true, 1234567.891234567L}, "2 records counted.\n Sum: 1234567.89123   Average: 617283.945617"},
      {{4, false, 0}, "4 records counted"},
      {{1, true, -2.5L}, "1 records counted.\n Sum: -2.5   Average: -2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(quick_report_text(c.totals), c.text);
}

TEST_F(QuickReportTest, ANumericFieldIsSummedACharacterFieldCountedAndPPrints) {
  for (int n = 1; n <= 5; ++n) add("A", n == 2 ? "Jones" : "Smith", n, n == 3);
  use_index("people.ndx", "LAST");
  const int index = workspace.active_index;
  go(4);
  // The criteria: NUM from F2's list of fields.
  keys({KB_F2, KB_DOWN, KB_DOWN, KB_ENTER});
  type(" > 1");
  keys({KB_ENTER});
  type("num");
  keys({KB_ENTER, 'x', 'A'});
  // Again, the report field now LAST, a character field.
  keys({KB_END, KB_BACKSPACE, KB_BACKSPACE, KB_BACKSPACE});
  type("LAST");
  keys({KB_ENTER, 'P'});
  const int bells_before = bells();
  quick_report_command();
  EXPECT_TRUE(answers.shown("Generate a simple count report from selected records."));
  EXPECT_TRUE(answers.shown("When the optional Report Field is numeric, also computes sum & avg."));
  EXPECT_TRUE(answers.shown("Enter expression:"));
  EXPECT_TRUE(answers.shown("Report Field:"));
  // Records 2, 4 and 5 (3 is deleted): 11 in all.
  EXPECT_TRUE(answers.shown("3 records counted."));
  EXPECT_TRUE(answers.shown("Sum: 11   Average: 3.66666666667"));
  EXPECT_TRUE(answers.shown("Select P)rint, A)gain or ESCape to exit:"));
  EXPECT_EQ(bells() - bells_before, 1);  // the x
  EXPECT_EQ(answers.times_shown("Sum:"), 2);  // before x and before A; not for LAST
  EXPECT_EQ(read_file(printer), "\r\nDatabase: " + path("people") +
                                    "\r\n\r\nExpression:\r\nNUM > 1\r\n\r\n3 records counted\r\n");
  // The index orders the records again, nothing is selected, the record
  // current before is current again.
  engine::table_select(workspace.db_handle);
  EXPECT_EQ(engine::table_handle(workspace.db_handle)->selected_index, index);
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
  EXPECT_EQ(engine::table_recno(), 4);
}

TEST_F(QuickReportTest, NoMatchReturnsToTheInputsAndEscLeaves) {
  add("A", "Smith", 1);
  go(1);
  type("NUM > 7");
  keys({KB_ENTER, KB_ENTER, ' ', KB_ESC});
  quick_report_command();
  EXPECT_TRUE(answers.shown("No records match this selection criteria"));
  EXPECT_FALSE(answers.shown("records counted"));
  EXPECT_EQ(database::selection.criteria_text, "NUM > 7");
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
}

}  // namespace
