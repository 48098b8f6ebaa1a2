// View-Info: the status window with nothing open, and with a database, its
// form and an active index, the memory figures from the system's facts.
#include <gtest/gtest.h>

#include <string>

#include "database/status.h"
#include "database/workspace_ops.h"
#include "forms/workspace.h"
#include "platform/os.h"
#include "platform/video.h"
#include "tests/database/people_fixture.h"

using namespace database;
using forms::workspace;

namespace {

// The memory figures come from facts filled in by hand, so the expected rows do not depend on the
// machine. SetUp passes the address of a member, so TearDown must put nullptr back before the
// fixture and its facts are gone.
class StatusTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    facts.dos_major = 3;
    facts.dos_minor = 10;
    facts.free_kb = 512345;
    facts.total_kb = 2048000;
    platform::set_os_facts(&facts);
  }
  void TearDown() override {
    platform::set_os_facts(nullptr);
    NavigateTest::TearDown();
  }
  // The window's rows as the first key read saw them.
  std::string row(int r) const {
    // A screen is one string with 81 characters to a row: 80 columns and one separator, so row 2
    // starts at offset 162. If no key was read there is no screen, and at(0) throws.
    std::string s = answers.screens.at(0);
    return s.substr(static_cast<size_t>(r) * 81, 80);
  }
  platform::OsFacts facts;
};

TEST_F(StatusTest, WithNothingOpenOnlyTheDirectoryTheHeadingsAndTheMemoryShow) {
  close_all();
  workspace.db_dir = "/data/shop/";
  // One key is enough for the prompt in row 20; the single recorded screen shows that the command
  // read no second one.
  answers.answer({' '});
  status_command();
  ASSERT_EQ(answers.screens.size(), 1u);
  EXPECT_NE(row(0).find(" Pendrix DataBase System Status "), std::string::npos);
  // The full width is checked: 21 characters with the left border, 58 blanks and the right border
  // make 80.
  EXPECT_EQ(row(2), "\xba Database Directory:" + std::string(58, ' ') + "\xba");
  EXPECT_EQ(row(3).substr(0, 16), "\xba  /data/shop/  ");
  // Starting at column 1 skips the border. 10 blanks, 8 letters, 38 blanks and 4 letters make the
  // 60 characters compared, and the underlines in the next row must stand in the same columns.
  EXPECT_EQ(row(5).substr(1, 60), "          Database                                      Form");
  EXPECT_EQ(row(6).substr(1, 60), "          \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4" + std::string(38, ' ') + "\xc4\xc4\xc4\xc4");
  EXPECT_EQ(row(13).substr(1, 59), "          Indexes                                       DOS");
  EXPECT_EQ(row(15).substr(1, 71), std::string(50, ' ') + "Memory size: 2048000K");
  EXPECT_EQ(row(16).substr(1, 70), std::string(50, ' ') + "Memory free: 512345K");
  EXPECT_EQ(answers.screens[0].find("Name:"), std::string::npos);
  EXPECT_EQ(answers.screens[0].find("Default:"), std::string::npos);
  EXPECT_NE(row(20).find("Press any key to continue ... "), std::string::npos);
}

TEST_F(StatusTest, ADatabaseItsFormAndAnIndex) {
  add("Ann", "Smith", 1);
  add("Bob", "Jones", 2);
  // A key expression is shown with its first 50 characters.
  use_index("people.ndx", "UPPER(LAST)+UPPER(FIRST)+STR(NUM,4)+UPPER(LAST)+UPPER(FIRST)+STR(NUM,4)");
  workspace.default_index_name = "people";
  workspace.active_index_name = "people";
  workspace.index_count = 1;
  go(2);
  const std::vector<std::string> lines = status_lines();
  auto left_right = [&](size_t i) { return lines.at(i); };
  EXPECT_EQ(left_right(6), " Name: people.dbf                                 Name: people.frm");
  EXPECT_EQ(left_right(7), " Total recs: 2 (includes deletes)                 Size: 1x40");
  EXPECT_EQ(left_right(8), " Current rec#: 2                                  Total fields: 3");
  EXPECT_EQ(left_right(9), " Fields/rec: 3                                    Database fields: 3");
  EXPECT_EQ(left_right(10), " Bytes/rec: 15                                    Max Size: 132x132");
  EXPECT_EQ(left_right(14), " Default: people                                  Memory size: 2048000K");
  EXPECT_EQ(left_right(15), " Current: people                                  Memory free: 512345K");
  // The cut falls inside a function name: the first three terms with their plus signs take 35
  // characters, and "+UPPER(LAST)+UP" adds 15 to make 50.
  EXPECT_EQ(left_right(16), " Expression: UPPER(LAST)+UPPER(FIRST)+STR(NUM,4)+UPPER(LAST)+UP");
  EXPECT_EQ(left_right(17), " Total: 1");
}

}  // namespace
