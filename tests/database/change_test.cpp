// Changing the database or the form: what the screen keeps of the form shown
// before, and what a closed database leaves for the next one (its criteria,
// its descriptions) and what it keeps between its own commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/commands.h"
#include "database/companion.h"
#include "database/db_build.h"
#include "database/db_new.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "tests/database/database_fixture.h"

using namespace database;
using namespace platform;
using forms::workspace;
using forms_test::field;
using forms_test::file_bytes;

namespace {

class ChangeTest : public database_test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    workspace.db_dir = workspace.form_dir = dir + "/";
  }
  // The club: a form of twenty labelled lines, three members, a
  // description in its companion file and one on its form.
  void open_club() {
    std::vector<std::string> lines;
    lines.push_back("Name .....:~" + std::string(20, ' ') + "~Age:~   ~");
    for (int i = 2; i <= 20; ++i) lines.push_back("Label " + std::to_string(i) + " of the club form");
    open_with_form("club", {field("NAME", 'C', 20), field("AGE", 'N', 3)}, lines, 78, {"NAME", "AGE"});
    append({"Ann", "34"});
    append({"Bob", "51"});
    append({"Cy", "27"});
    std::snprintf(workspace.db_description, sizeof workspace.db_description, "%s", "Club members");
    ASSERT_EQ(write_companion(workspace.table_field_count, workspace.index_list, workspace.field_calcs,
                              workspace.table_fields, workspace.db_path),
              0);
    std::snprintf(forms::form.description, sizeof forms::form.description, "%s", "Club form");
  }
  // A database without a companion file.
  void open_plain() {
    engine::table_close_all();
    open_with_form("plain", {field("ITEM", 'C', 10), field("QTY", 'N', 4)}, {"Item~          ~Qty~    ~"}, 40,
                   {"ITEM", "QTY"});
    append({"Bolts", "3"});
  }
  // What a dialog shows in an input: the rest of the row that holds label
  // (below: the row under it), without the box's edges, the blanks and the
  // marks of an empty current input.
  static std::string input_text(const std::string& screen, const std::string& label, bool below = false) {
    size_t at = screen.find(label);
    if (at == std::string::npos) return "<no " + label + ">";
    at += label.size();
    if (below) at = screen.find('\n', at) + 1;
    std::string s = screen.substr(at, screen.find('\n', at) - at);
    auto noise = [](char c) { return c == ' ' || c == '\xba' || c == '\x16'; };
    while (!s.empty() && noise(s.back())) s.pop_back();
    while (!s.empty() && noise(s.front())) s.erase(0, 1);
    return s;
  }
  std::string last_screen_with(const std::string& text) const {
    for (auto it = answers.screens.rbegin(); it != answers.screens.rend(); ++it)
      if (it->find(text) != std::string::npos) return *it;
    return std::string();
  }
  // The criteria input of the Query dialog as it opens, left with Esc.
  std::string criteria_offered_by_query() {
    answers.screens.clear();
    keys({KB_ESC});
    EXPECT_EQ(query_dialog("Query", "Search for records."), 27);
    const std::string label = "Enter selection criteria expression (found after index value):";
    return input_text(last_screen_with(label), label, true);
  }
};

TEST_F(ChangeTest, ASmallerFormLeavesNothingOfTheOneShownBefore) {
  open_club();
  ASSERT_NE(screen().find("Label 20 of the club form"), std::string::npos);
  // Database-New's automatic setup with two fields while the club's form
  // is shown: close it, neither the current nor an existing form.
  keys({'Y', 'N', 'N'});
  type("2");
  keys({KB_F10});
  type("tiny");
  keys({KB_ENTER, KB_F10, 'Y'});
  database_new_command();
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.db_path, path("tiny"));

  // Asked whether to create it, the new form of four lines stands alone;
  // nothing of the club's labels or field areas is left beside or below it.
  const std::string asked = last_screen_with("Create new form and database (Y/N)?");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.find("Label"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("Name ....."), std::string::npos) << asked;
  EXPECT_EQ(row_text(2).substr(0, 12), "\xb3" "F1        :");
  EXPECT_EQ(row_text(4).substr(0, 2), "\xc0\xc4");
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(row_text(row), "") << "row " << row;
}

TEST_F(ChangeTest, TheCriteriaStayWithTheirDatabaseAndGoWhenItCloses) {
  open_club();
  // A query on the club, then another: the criteria are offered again, as
  // between any two commands of one database.
  keys({KB_DOWN});
  type("AGE > 30");
  keys({KB_F10});
  ASSERT_EQ(query_dialog("Query", "Search for records."), 0);
  drop_selection();
  EXPECT_EQ(criteria_offered_by_query(), "AGE > 30");

  // The next database is offered nothing: its Query starts empty, and a
  // Database-Build copies all of its records (the club's criteria would
  // fail there with "Unrecognized Value in Expression").
  open_plain();
  EXPECT_EQ(criteria_offered_by_query(), "");
  answers.screens.clear();
  keys({'N', KB_CTRL_BACKSPACE});
  type("copy");
  keys({KB_ENTER, KB_F10, KB_F10, 'Y', 'A', ' '});
  database_build_command();
  EXPECT_EQ(input_text(last_screen_with(" Build Database "), "Enter selection criteria expression:", true), "");
  EXPECT_FALSE(answers.shown("Unrecognized Value in Expression"));
  EXPECT_TRUE(answers.shown("1 records found, 1 of them were written"));
}

TEST_F(ChangeTest, NoDescriptionOfAClosedDatabaseReachesANewOne) {
  open_club();
  // The automatic setup, with the club open: the two descriptions start
  // empty, not as the club's.
  keys({'Y', 'N', 'N', KB_ESC});
  database_new_command();
  const std::string dialog = last_screen_with(" Automatic Database and Form Setup ");
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(input_text(dialog, "Form Description:"), "");
  EXPECT_EQ(input_text(dialog, "D/B  Description:"), "");

  // A database made earlier with a description, then one without a
  // companion file: what Database-Build makes of it has no description.
  keys({'N'});
  type("2");
  keys({KB_TAB, KB_TAB, KB_TAB, KB_TAB});
  type("Made earlier");
  keys({KB_F10});
  type("made");
  keys({KB_ENTER, KB_F10, 'Y'});
  database_new_command();
  ASSERT_EQ(file_bytes(path("made.dbr")).size(), 104u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_bytes(path("made.dbr")).data()) + 5, 12), "Made earlier");

  open_plain();
  EXPECT_EQ(std::string(workspace.db_description), "");
  keys({'N', KB_CTRL_BACKSPACE});
  type("copy");
  keys({KB_ENTER, KB_F10, KB_F10, 'Y', 'A', ' '});
  database_build_command();
  const std::vector<uint8_t> dbr = file_bytes(path("copy.dbr"));
  ASSERT_EQ(dbr.size(), 104u);
  EXPECT_EQ(std::vector<uint8_t>(dbr.begin() + 5, dbr.begin() + 35), std::vector<uint8_t>(30, 0));
}

}  // namespace
