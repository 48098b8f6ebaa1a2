// The record viewer in its modes, the search commands that run it, the
// Match mask typed through the form, and Form-Setup's names mode.
#include <gtest/gtest.h>

#include <cstring>

#include "database/navigate.h"
#include "database/search.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "records/fill_in.h"
#include "records/form_setup.h"
#include "records/viewer.h"
#include "tests/database/people_fixture.h"

using namespace database;
using namespace records;
using forms::workspace;
using namespace platform;

namespace {

using NavigateTest = database_test::NavigateTest;

TEST_F(NavigateTest, MatchMaskSelectsByPositionWithoutRegardToCase) {
  add("apex", "", 1);
  add("Axle", "", 2);
  add("bark", "", 3);
  add("ABCD", "", 4, true);
  go(3);
  // The mask shows "*" in every field; an "A" in the first cell.
  answers.answer({'A', KB_F10});
  ASSERT_EQ(match_dialog(records::enter_match_mask), 0);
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
  ASSERT_EQ(match_dialog(records::enter_match_mask), 0);
  find_last();
  EXPECT_EQ(recno(), 3);
  // A numeric field takes any mask text: no number check on it.
  drop_selection();
  answers.answer({KB_TAB, KB_TAB, KB_HOME, ' ', ' ', ' ', '3', KB_F10});
  ASSERT_EQ(match_dialog(records::enter_match_mask), 0);
  EXPECT_EQ(recno(), 3);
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

TEST_F(NavigateTest, FormSetupNamesTheFieldsWithTheFormHeldForThisUser) {
  // In the middle of the name entry (when Alt-O is read) another open of
  // the names file for writing is refused.
  bool refused_meanwhile = false;
  answers.on_key(alt_code_for('O'), [&] {
    int h = -1;
    const platform::Status s = platform::files().open(path("people.fdb"), platform::Access::read_write,
                                                      platform::Share::deny_none, platform::Create::open_existing, &h);
    refused_meanwhile = !s.ok();
    if (s.ok()) platform::files().close(h);
  });
  const int before = bells();
  // Names mode: Alt-N and Alt-O do nothing; F7 on the last field replaces its name.
  answers.answer({alt_code_for('N'), alt_code_for('O'), KB_CTRL_END, KB_F7});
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

TEST_F(NavigateTest, AltTOpensTheCalculatorOnTheRecordShown) {
  add("Anna", "Smith", 1);
  add("Bert", "Jones", 2);
  go(2);
  workspace.browse_mode = 2;
  answers.answer({alt_code_for('T')});
  type("UPPER(LAST)");
  answers.answer({KB_ENTER, KB_ESC, KB_F10});
  record_viewer();
  EXPECT_TRUE(answers.shown(" Expression Tutor and Calculator "));
  EXPECT_TRUE(answers.shown("Expression type is Character."));
  EXPECT_TRUE(answers.shown(" JONES "));
  EXPECT_EQ(recno(), 2);
}

TEST_F(NavigateTest, FindDupShowsItsSearchOnTheBottomLineAndKeepsItsResult) {
  add("Anna", "Smith", 1);
  add("Bert", "Jones", 2);
  add("Cleo", "Brown", 3);
  // No active index: the message, and the failure kept.
  find_dup_command();
  EXPECT_TRUE(answers.shown("Can't find duplicate keys when no index is active"));
  EXPECT_EQ(workspace.last_status, -1);
  // No two equal keys: the search was shown while it ran.
  use_index("bylast.ndx", "LAST");
  answers.screens.clear();
  find_dup_command();
  EXPECT_EQ(workspace.last_status, -1);
  const std::string line = " Searching for first duplicate ..." + std::string(46, ' ');
  bool searching = false;
  for (const std::string& s : answers.screens)
    if (s.find("Duplicate key not found") != std::string::npos && s.find("\n" + line) != std::string::npos)
      searching = true;
  EXPECT_TRUE(searching);
  // A pair found: the viewer in its duplicates mode, and 0 kept.
  add("Dora", "Jones", 4);
  answers.screens.clear();
  answers.answer({KB_F10});
  find_dup_command();
  EXPECT_EQ(workspace.last_status, 0);
  EXPECT_TRUE(answers.shown("Duplicate Search"));
  EXPECT_EQ(recno(), 4);
}

TEST_F(NavigateTest, FormSetupTakesANameFromTheFieldsOfADatabase) {
  // On the third field F2 lists the fields of a table as every list of a
  // table's fields shows them; Down, Enter takes the second one.
  answers.answer({KB_TAB, KB_TAB, KB_F2});
  type("people");
  answers.answer({KB_ENTER, KB_DOWN, KB_ENTER, KB_ESC, 'Y'});
  form_setup_command();
  EXPECT_TRUE(answers.shown("Select Database File"));
  bool listed = false;
  for (const std::string& s : answers.screens)
    if (s.find("  2 LAST       C     6.0") != std::string::npos && s.find("  #   Name    Type  Width") != std::string::npos &&
        s.find(" Database Field Names ") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed);
  // The name taken shows in the field before Esc gives the old names back.
  EXPECT_TRUE(answers.shown("Num LAST"));
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"FIRST", "LAST", "NUM"}));
}

}  // namespace
