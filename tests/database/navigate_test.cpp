// Moving through records, Search, Query, Find Dup and the record number
// dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "database/navigate.h"
#include "database/search.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "tests/database/people_fixture.h"

using namespace database;
using forms::workspace;
using namespace platform;

namespace {

using NavigateTest = database_test::NavigateTest;

TEST_F(NavigateTest, MovementsSkipDeletedRecordsUnlessTheyAreUsed) {
  add("A", "", 1);
  add("B", "", 2, true);
  add("C", "", 3);
  add("D", "", 4);
  add("E", "", 5, true);
  ASSERT_EQ(goto_first(), 0);
  EXPECT_EQ(recno(), 1);
  goto_next_undeleted();
  EXPECT_EQ(recno(), 3);
  goto_prev_undeleted();
  EXPECT_EQ(recno(), 1);
  goto_last();
  EXPECT_EQ(recno(), 4);
  // The last undeleted record: N stays there, without a message.
  answers.screens.clear();
  goto_next_undeleted();
  EXPECT_EQ(recno(), 4);
  EXPECT_FALSE(answers.shown("Matching record not found"));
  EXPECT_EQ(text_at(0, 65, 2), "4 ");
  // The record shown is the one the form holds.
  EXPECT_EQ(value_of(0), "D   ");

  config::active_config.use_deleted_records = 1;
  go(1);
  goto_next_undeleted();
  EXPECT_EQ(recno(), 2);
  goto_last();
  EXPECT_EQ(recno(), 5);
  config::active_config.use_deleted_records = 0;
}

TEST_F(NavigateTest, EmptyTableAndARecordThatIsNoLongerThere) {
  EXPECT_EQ(goto_first(), engine::MOVE_AT_END);
  EXPECT_TRUE(answers.shown("Current database is empty"));
  add("A", "", 1);
  add("B", "", 2);
  go(2);
  // Another user cut the table back to one record.
  engine::TableHandle* t = engine::table_handle(workspace.db_handle);
  t->recno = 7;
  EXPECT_EQ(show_current_record(), -1);
  EXPECT_TRUE(answers.shown("Current record is no longer valid"));
  EXPECT_EQ(recno(), 1);
}

TEST_F(NavigateTest, SearchFindsTextAcrossFieldsInAnyCase) {
  add("Anna", "Jones", 1);
  add("BobS", "mithy", 2);  // "smith" runs from FIRST into LAST
  add("Carl", "Smith", 3);
  add("Dora", "Lee", 4);
  go(1);
  // Start 1: the search begins with the first record.
  answers.answer({KB_ENTER});
  type("smith");
  answers.answer({KB_ENTER});
  ASSERT_EQ(search_dialog(), 0);
  EXPECT_TRUE(answers.shown("There are 4 records in this file."));
  EXPECT_EQ(recno(), 2);
  EXPECT_TRUE(selection.active);
  find_next();
  EXPECT_EQ(recno(), 3);
  answers.screens.clear();
  find_next();
  EXPECT_EQ(recno(), 3);
  EXPECT_TRUE(answers.shown("Matching record not found"));
  find_first();
  EXPECT_EQ(recno(), 2);

  // From record 2 the search looks at the records after it.
  answers.screens.clear();
  go(3);
  answers.answer({KB_ENTER, KB_ENTER, ' ', KB_ESC});
  EXPECT_EQ(search_dialog(), 27);
  EXPECT_TRUE(answers.shown("No records match this selection criteria"));
  EXPECT_EQ(recno(), 3);
  EXPECT_FALSE(selection.active);
}

TEST_F(NavigateTest, SearchRefusesAStartOutsideTheTable) {
  add("Anna", "Jones", 1);
  go(1);
  // The start input holds "1"; a 9 after it makes 19.
  answers.answer({KB_END, '9', KB_ENTER, KB_ENTER, ' ', KB_ESC});
  EXPECT_EQ(search_dialog(), 27);
  EXPECT_TRUE(answers.shown("This index number is invalid"));
}

TEST_F(NavigateTest, QuerySeeksUpperCaseKeysAndAsksToContinue) {
  add("jo", "Smith", 1);
  add("JOE", "Brown", 2);
  add("Kim", "Lee", 3, true);
  add("Tom", "Hill", 4);
  use_index("first.ndx", "UPPER(FIRST)");
  go(4);
  // "jo" is sought as "JO": found.
  type("jo");
  answers.answer({KB_ENTER, KB_ENTER});
  ASSERT_EQ(query_dialog("Query", "line"), 0);
  EXPECT_TRUE(answers.shown("UPPER(FIRST)"));
  EXPECT_EQ(recno(), 1);
  EXPECT_EQ(seek_index_value("joe"), engine::SEEK_FOUND);
  EXPECT_EQ(recno(), 2);

  struct Case {
    const char* value;
    const char* question;
    uint16_t answer;
    int result;
    int32_t record;  // afterwards
  };
  const Case cases[] = {
      // next greater than "JP" is "KIM", deleted, then TOM: Yes continues there
      {"jz", "No index value match found, next greater selected.", 'Y', 0, 4},
      {"zz", "No index value match found.  Continue query", 'Y', 0, 1},
      // a deleted record is passed over to the next one that is not
      {"kim", "No index value match found, next greater selected.", 'Y', 0, 4},
      // No ends the query as Esc does: nothing selected, the record kept.
      {"zz", "No index value match found.  Continue query", 'N', 27, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    drop_selection();
    selection.query_value.clear();
    go(4);
    answers.screens.clear();
    type(c.value);
    answers.answer({KB_ENTER, KB_ENTER, c.answer});
    EXPECT_EQ(query_dialog("Query", "line"), c.result);
    EXPECT_TRUE(answers.shown(c.question));
    if (c.result == 0) {
      EXPECT_TRUE(selection.active);
      EXPECT_EQ(recno(), c.record);
    } else {
      EXPECT_FALSE(selection.active);
      EXPECT_EQ(recno(), c.record);
    }
  }
}

TEST_F(NavigateTest, QueryWithAPlainIndexSeeksAsTypedAndTakesCriteria) {
  add("Anna", "Smith", 1);
  add("anna", "Jones", 2);
  add("anna", "Brown", 3);
  use_index("plain.ndx", "FIRST");
  go(1);
  type("anna");
  answers.answer({KB_ENTER});
  type("NUM > 2");
  answers.answer({KB_ENTER});
  ASSERT_EQ(query_dialog("Query", "line"), 0);
  EXPECT_EQ(recno(), 3);
  // A criteria expression that is no condition is refused.
  drop_selection();
  answers.screens.clear();
  selection.criteria_text.clear();
  selection.query_value.clear();
  answers.answer({KB_ENTER});
  type("NUM + 1");
  answers.answer({KB_ENTER, ' ', KB_ESC});
  EXPECT_EQ(query_dialog("Query", "line"), 27);
  EXPECT_TRUE(answers.shown("Selection criteria expression must evaluate to True or False"));
}

TEST_F(NavigateTest, FindDuplicateStopsOnTheSecondOfEqualKeys) {
  answers.screens.clear();
  EXPECT_EQ(find_duplicate(), -1);
  EXPECT_TRUE(answers.shown("Can't find duplicate keys when no index is active"));
  add("A", "", 1);
  add("B", "", 2);
  add("C", "", 3);
  add("D", "", 4);
  add("D", "", 5);
  use_index("dup.ndx", "FIRST");
  goto_first();
  ASSERT_EQ(find_duplicate(), 0);
  EXPECT_EQ(recno(), 5);
  // From there no pair follows.
  answers.screens.clear();
  EXPECT_EQ(find_duplicate(), -1);
  EXPECT_TRUE(answers.shown("Duplicate key not found"));
  EXPECT_EQ(recno(), 5);
}

TEST_F(NavigateTest, RecordNumberRefusesNumbersOutsideTheTable) {
  add("A", "", 1);
  add("B", "", 2, true);
  add("C", "", 3);
  go(1);
  // 0, then count + 1, then the deleted record 2 (No), then 3.
  for (uint16_t digit : {'0', '4', '2', '3'}) {
    answers.answer({KB_HOME, KB_DEL, KB_DEL, digit, KB_ENTER});
    if (digit != '3') answers.answer({digit == '2' ? uint16_t('N') : uint16_t(' ')});
  }
  ASSERT_EQ(goto_record_number(), 0);
  EXPECT_EQ(answers.times_shown("This record number is invalid"), 2);
  EXPECT_TRUE(answers.shown("This record has been deleted.  Show next"));
  EXPECT_EQ(recno(), 3);
  answers.answer({KB_ESC});
  EXPECT_EQ(goto_record_number(), -10);
}

}  // namespace
