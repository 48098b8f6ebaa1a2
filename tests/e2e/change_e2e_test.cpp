// A user goes from one database to the next in the built program: a new
// database of two fields made while the sample's larger form is shown, then
// the other sample table queried from Revise-Edit. Nothing of the first
// database (its form on the screen, its criteria, its descriptions) shows
// in the next, and the form left behind the viewer is the record it ended on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

class ChangeE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
  }
  // The screen's line that holds text ("" when none does).
  std::string line_with(const std::string& text) {
    for (const std::string& l : session->screen())
      if (l.find(text) != std::string::npos) return l;
    return "";
  }
  void open_database(const std::string& name) {
    session->keys({"d"});
    ASSERT_TRUE(session->wait_for("Select an existing database"));
    session->keys({"o"});
    ASSERT_TRUE(session->wait_for("Select Database File"));
    session->type(name);
    ASSERT_TRUE(session->wait_for("Filename: " + name));
    session->keys({"Enter"});
  }
};

TEST_F(ChangeE2E, ANewSmallFormAndAnotherDatabaseShowNothingOfTheFirst) {
  start(80, 25);
  run_program();
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));
  open_database("people");
  ASSERT_TRUE(session->wait_for("Salary .......:"));

  // View-Query on the sample, left again.
  session->keys({"v"});
  ASSERT_TRUE(session->wait_for("Match"));
  session->keys({"q"});
  ASSERT_TRUE(session->wait_for("Enter selection criteria expression (found after index value):"));
  session->keys({"Down"});
  session->type("SALARY > 40000");
  ASSERT_TRUE(session->wait_for("SALARY > 40000"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Query Database"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_gone("Query Database"));

  // Database-New: the sample closed, the automatic setup with two fields.
  // Its descriptions start empty, not as the sample's.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("closed before creating a new database."));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Do you want to use the CURRENT form for the new database (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Do you want to use an EXISTING form for the new database (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Automatic Database and Form Setup"));
  EXPECT_EQ(line_with("Form Description:").find("People"), std::string::npos) << line_with("Form Description:");
  EXPECT_EQ(line_with("D/B  Description:").find("Club"), std::string::npos) << line_with("D/B  Description:");
  session->type("2");
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Enter New Database Name"));
  session->type("tiny");
  ASSERT_TRUE(session->wait_for("Filename: tiny"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("2 F2         C    20.0"));
  session->keys({"F10"});

  // The new form of four lines alone on the screen: none of the sample's
  // labels or field boxes below it, at the question and after it.
  ASSERT_TRUE(session->wait_for("Create new form and database (Y/N)?"));
  ASSERT_TRUE(session->wait_for("F2        :"));
  for (const char* old : {"Salary", "Monthly", "Country:", "Notes:", "F10 saves a record"})
    EXPECT_EQ(session->screen_text().find(old), std::string::npos) << old;
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("Create new form and database"));
  for (const char* old : {"Salary", "Monthly", "Country:", "Notes:", "F10 saves a record"})
    EXPECT_EQ(session->screen_text().find(old), std::string::npos) << old;

  // The other sample table, with the automatic form it is offered.
  open_database("cities");
  ASSERT_TRUE(session->wait_for("Error reading form!"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("No valid form exists for this database."));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("COUNTRY   :"));

  // Revise-Edit on its last record, then a Query: the sample's criteria are
  // not offered (they would fail here with "Unrecognized Value in
  // Expression"); the criteria typed find the first Danish city.
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Undelete"));
  session->keys({"e"});
  ASSERT_TRUE(session->wait_for("Edit Records"));
  session->keys({"l"});
  ASSERT_TRUE(session->wait_for("Record: 35"));
  session->keys({"F4"});
  ASSERT_TRUE(session->wait_for("Enter selection criteria expression (found after index value):"));
  EXPECT_EQ(session->screen_text().find("SALARY"), std::string::npos);
  session->keys({"Down"});
  session->type("COUNTRY = 'Denmark'");
  ASSERT_TRUE(session->wait_for("COUNTRY = 'Denmark'"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("CITY      : Aarhus"));
  ASSERT_TRUE(session->wait_until([&] { return session->screen()[0].ends_with("Record: 1"); }));
  EXPECT_FALSE(session->wait_for("Unrecognized Value", std::chrono::milliseconds(200)));

  // Esc leaves the viewer; behind the exit question the status line and
  // the form name the same record.
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_gone("Edit Records"));
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Exit Pendrix DataBase.  Are you sure (Y/N)?"));
  const std::vector<std::string> behind = session->screen();
  ASSERT_GE(behind.size(), 4u);
  EXPECT_TRUE(behind[0].ends_with("Record: 1")) << behind[0];
  EXPECT_NE(behind[2].find("CITY      : Aarhus"), std::string::npos) << behind[2];
  EXPECT_NE(behind[3].find("COUNTRY   : Denmark"), std::string::npos) << behind[3];
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for_prompt());
}

}  // namespace
