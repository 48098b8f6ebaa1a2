// Field calculations as record entry runs them: the fill-in screen put
// back on a failing field, the calculate key and the leaving checks, and
// Revise-Add storing what the calculations made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/calc.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "records/fill_in.h"
#include "records/viewer.h"
#include "tests/database/calc_fixture.h"

using namespace database_test;
using namespace platform;

namespace {

// The orders database; the calculations run as record entry runs them.
class CalcTest : public database_test::CalcTest {
 protected:
  int run(bool updates, bool adding) {
    engine::table_select(workspace.db_handle);
    return records::calculate_record(updates, adding);
  }
};

TEST_F(CalcTest, StoppingAfterAnErrorLeavesTheFillInOnTheFailingField) {
  calc(DESC, "PART +");
  calc(UNIT, "7");
  answers.answer({' ', ' ', 'N'});
  EXPECT_EQ(run(true, true), -1);
  EXPECT_EQ(records::fill.remembered_field, DESC);
  // The run stopped before UNIT.
  EXPECT_EQ(trimmed(value(UNIT)), "");
}

TEST_F(CalcTest, TheCalculateKeyAndTheLeavingChecksWriteNothing) {
  calc(STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", QTY, 1)");
  calc(TOTAL, "QTY * 2");
  // Alt-M in the fill-in screen of a new record, then Esc.
  records::fill.remembered_field = QTY;
  answers.answer({'7', KB_TAB, KB_TAB, KB_TAB, 'P', '1', alt_code_for('M'), KB_ESC, 'Y'});
  records::fill.adding = true;
  records::fill_in_record();
  records::fill.adding = false;
  EXPECT_EQ(parts(), (std::vector<std::string>{"P1/Bolt/100", "P2/Nut/50", "P3/Washer/7"}));
  // The value was delivered all the same, and TOTAL calculated.
  EXPECT_EQ(value(STOCK), "    7");
  EXPECT_EQ(value(TOTAL), "14.00");
  // Leaving the quantity field calculated TOTAL alone, writing nothing.
  EXPECT_EQ(database::calculate_field_alone(STOCK), 0);
  EXPECT_EQ(parts()[0], "P1/Bolt/100");
}

TEST_F(CalcTest, ReviseAddStoresTheCalculatedAndLookedUpValues) {
  calc(DESC, "LOOKUP(\"PART\", \"parts\", \"parts\", \"PDESC\")");
  calc(TOTAL, "QTY * LOOKUP(\"PART\", \"parts\", \"parts\", \"PRICE\")");
  calc(STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", 99, 1)");
  type("bolts");
  answers.answer({KB_TAB, '4', KB_TAB, KB_TAB, KB_TAB});
  type("P1");
  answers.answer({KB_F10, 'E'});
  records::revise_add();
  ASSERT_EQ(engine::table_record_count(), 1);
  EXPECT_EQ(stored(1, DESC), "Bolt");
  EXPECT_EQ(stored(1, TOTAL), " 1.00");
  EXPECT_EQ(stored(1, STOCK), "   99");
  EXPECT_EQ(parts()[0], "P1/Bolt/99");
}

}  // namespace
