// Moving through records, Search, Match, Query, Find Dup, the record
// number dialog and the record viewer in its modes.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "database/form_setup.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/viewer.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/files.h"
#include "records/fill_in.h"
#include "records/hooks.h"
#include "tests/records/records_fixture.h"

using namespace database;
using forms::workspace;
using namespace platform;
using records_test::RecordsTest;

namespace {

// FIRST C4 and LAST C6 side by side in the record, NUM N4.
class NavigateTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    using forms_test::field;
    open_with_form("people", {field("FIRST", 'C', 4), field("LAST", 'C', 6), field("NUM", 'N', 4)},
                   {"First~    ~Last~      ~Num~    ~"}, 40, {"FIRST", "LAST", "NUM"});
  }
  void add(const char* first, const char* last, int num, bool deleted = false) {
    append({first, last, std::to_string(num)});
    if (deleted) engine::table_delete(engine::table_recno());
    engine::unlock(-1);
  }
  int32_t recno() {
    engine::table_select(workspace.db_handle);
    return engine::table_recno();
  }
  void go(int32_t n) {
    engine::table_select(workspace.db_handle);
    engine::table_go(n);
    engine::unlock(1);
  }
  // Opens an index on the table and makes it the active one.
  void use_index(const char* file, const char* expression) {
    engine::table_select(workspace.db_handle);
    const int i = engine::index_create(path(file), expression, false);
    ASSERT_GE(i, 0) << rec.last_error();
    ASSERT_EQ(engine::index_select(i), 0);
    workspace.active_index = i;
    workspace.active_index_name = file;
  }
};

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

TEST_F(NavigateTest, MatchMaskSelectsByPositionWithoutRegardToCase) {
  add("apex", "", 1);
  add("Axle", "", 2);
  add("bark", "", 3);
  add("ABCD", "", 4, true);
  go(3);
  // The mask shows "*" in every field; an "A" in the first cell.
  answers.answer({'A', KB_F10});
  ASSERT_EQ(match_dialog(), 0);
  EXPECT_TRUE(answers.shown("Enter Match Mask"));
  EXPECT_TRUE(answers.shown("First ****"));
  EXPECT_EQ(recno(), 1);
  find_next();
  EXPECT_EQ(recno(), 2);
  find_next();  // the deleted ABCD is not selected
  EXPECT_EQ(recno(), 2);
  EXPECT_EQ(workspace.match_mask.substr(0, 5), " A***");

  // The mask is kept; all "*" again selects every undeleted record.
  drop_selection();
  answers.answer({'*', KB_F10});
  ASSERT_EQ(match_dialog(), 0);
  find_last();
  EXPECT_EQ(recno(), 3);
  // A numeric field takes any mask text: no number check on it.
  drop_selection();
  answers.answer({KB_TAB, KB_TAB, KB_HOME, ' ', ' ', ' ', '3', KB_F10});
  ASSERT_EQ(match_dialog(), 0);
  EXPECT_EQ(recno(), 3);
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

TEST_F(NavigateTest, ViewerShowsEachModeAndDeletesAndRecalls) {
  add("Anna", "Smith", 1);
  add("Bert", "Jones", 2);
  struct Mode {
    uint8_t mode;
    const char* title;
    const char* keys;
  };
  const Mode modes[] = {
      {1, "Edit Records", "F1:Hlp F2:Srch F3:Match F4:Query F5:Dup F6:Num F7:Add F8:Del/Un F9:Edit F10:Exit"},
      {2, "Look at Records", "F6:Num F7:Add F8:Del/Un F9:Edit F10:Exit"},
      {3, "Search Records", "CtrlN:FindNext  CtrlP:FindPrev  CtrlF:FindFirst  CtrlL:FindLast F2:Srch F10:Exit"},
      {4, "Match Records", "CtrlL:FindLast  F3:Match  F10:Exit"},
      {5, "Query Database", "CtrlL:FindLast  F4:Query  F10:Exit"},
      {8, "Duplicate Search", "N:Next  P:Prev  F:First  L:Last       F5:Next Dup   F8:Del/Un  F9:Edit  F10:Exit"},
  };
  for (const Mode& m : modes) {
    answers.screens.clear();
    workspace.browse_mode = m.mode;
    go(1);
    answers.answer({KB_F10});
    record_viewer();
    ASSERT_FALSE(answers.screens.empty());
    const std::string& s = answers.screens.front();
    EXPECT_NE(s.find(m.title), std::string::npos) << m.title;
    EXPECT_NE(s.find(m.keys), std::string::npos) << m.title;
    EXPECT_NE(s.find("DB: people    Index:           Record: 1"), std::string::npos) << m.title;
  }
  // N moves on, F8 deletes after the question, F8 again recalls.
  workspace.browse_mode = 1;
  go(1);
  answers.answer({'n', KB_F8, 'Y', KB_F8, 'Y', KB_F8, 'Y', KB_F10});
  record_viewer();
  EXPECT_TRUE(answers.shown("Delete record.  Are you sure"));
  EXPECT_TRUE(answers.shown("Recall deleted record.  Are you sure"));
  go(2);
  EXPECT_EQ(engine::table_is_deleted(), 1);
}

TEST_F(NavigateTest, ViewerEditsTheShownRecord) {
  add("Anna", "Smith", 1);
  add("Bert", "Jones", 2);
  workspace.browse_mode = 1;
  go(2);
  records::fill.remembered_field = 1;
  answers.answer({KB_F9});
  type("Brown ");
  answers.answer({KB_F10, KB_F9, KB_CTRL_BACKSPACE, KB_ESC, 'Y', KB_F10});
  record_viewer();
  EXPECT_TRUE(answers.shown("Edit Database Record"));
  EXPECT_EQ(stored(2, 1), "Brown");
  EXPECT_EQ(stored(1, 1), "Smith");
}

TEST_F(NavigateTest, SearchCommandRunsTheViewerAndDropsItsSelection) {
  add("Anna", "Smith", 1);
  add("Bert", "Jones", 2);
  go(1);
  answers.answer({KB_ENTER});
  type("jones");
  answers.answer({KB_ENTER, KB_F10});
  view_search_command();
  EXPECT_TRUE(answers.shown("Search Records"));
  EXPECT_TRUE(answers.shown("First Bert"));
  EXPECT_FALSE(selection.active);
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
}

}  // namespace

namespace {

TEST_F(NavigateTest, FormSetupNamesTheFieldsWithTheFormHeldForThisUser) {
  // The chart hook runs in the middle of the name entry: another open of
  // the names file for writing is refused then.
  bool refused_meanwhile = false;
  records::record_hooks.character_lookup = [&] {
    int h = -1;
    const platform::Status s = platform::files().open(path("people.fdb"), platform::Access::read_write,
                                                      platform::Share::deny_none, platform::Create::open_existing, &h);
    refused_meanwhile = !s.ok();
    if (s.ok()) platform::files().close(h);
    return 0;
  };
  const int before = bells();
  // Names mode: Alt-N does nothing; F7 on the last field replaces its name.
  answers.answer({alt_code_for('N'), alt_code_for('A'), KB_CTRL_END, KB_F7});
  type("EXTRA");
  answers.answer({KB_ENTER, KB_CTRL_HOME, alt_code_for('C')});
  type("GIVEN");
  answers.answer({KB_F10});
  form_setup_command();
  EXPECT_TRUE(answers.shown("Enter Field Names"));
  EXPECT_TRUE(answers.shown("F2:Fields F9:Edit F10:Save"));
  EXPECT_TRUE(answers.shown("  1/FIRST"));
  EXPECT_GE(bells() - before, 1);
  EXPECT_TRUE(refused_meanwhile);
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"GIVEN", "LAST", "EXTRA"}));
  const auto fdb = forms_test::file_bytes(path("people.fdb"));
  const std::string names(fdb.begin() + 16, fdb.end());
  EXPECT_EQ(names, std::string("GIVEN\0LAST\0EXTRA\0", 17));
  // Given back for shared use afterwards.
  int h = -1;
  EXPECT_TRUE(platform::files()
                  .open(path("people.fdb"), platform::Access::read_write, platform::Share::deny_none,
                        platform::Create::open_existing, &h)
                  .ok());
  platform::files().close(h);
}

TEST_F(NavigateTest, FormSetupRefusesRepeatedNamesAndEscKeepsTheOldOnes) {
  answers.answer({KB_TAB, alt_code_for('C')});
  type("first");
  // The repeated name is refused; Esc then leaves without saving.
  answers.answer({KB_F10, ' ', KB_ESC, 'Y'});
  form_setup_command();
  EXPECT_TRUE(answers.shown("This form field name is used more than once"));
  const auto fdb = forms_test::file_bytes(path("people.fdb"));
  EXPECT_EQ(std::string(fdb.begin() + 16, fdb.end()), std::string("FIRST\0LAST\0NUM\0", 15));
}

}  // namespace

namespace {

TEST_F(NavigateTest, FormSetupTakesANameFromTheFieldsOfADatabase) {
  // On the third field F2 lists the fields of a table; Down, Enter takes
  // the second one.
  answers.answer({KB_TAB, KB_TAB, KB_F2});
  type("people");
  answers.answer({KB_ENTER, KB_DOWN, KB_ENTER, KB_ESC, 'Y'});
  form_setup_command();
  EXPECT_TRUE(answers.shown("Select Database File"));
  bool listed = false;
  for (const std::string& s : answers.screens)
    if (s.find("FIRST") != std::string::npos && s.find("NUM") != std::string::npos &&
        s.find("Select Field Name") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed);
  // The name taken shows in the field before Esc gives the old names back.
  EXPECT_TRUE(answers.shown("Num LAST"));
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"FIRST", "LAST", "NUM"}));
}

}  // namespace
