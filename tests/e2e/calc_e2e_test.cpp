// A journey in tmux through the sample database: a record whose monthly
// salary and country fill themselves, then a calculation changed in
// Revise-Fields to an UPDATE that writes a new city into cities.dbf.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/tmux_harness.h"

using e2e::TmuxSession;

namespace {

class CalcE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorl-calc-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
  }
  void TearDown() override {
    if (HasFailure() && s) std::cerr << "The terminal:\n" << s->screen_text() << "\n";
    s.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // One line a record of a table as python3-dbfread reads the fields asked.
  std::string read_back(const std::string& table, const std::string& fields) {
    int status = 0;
    const std::string out = e2e::run_command(
        {"/usr/bin/python3", "-c",
         "import sys, dbfread\n"
         "t = dbfread.DBF(sys.argv[1], load=True)\n"
         "for r in t.records: print('|'.join(str(r[f]).strip() for f in sys.argv[2].split(',')))\n",
         dir + "/" + table + ".dbf", fields},
        &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  // Adds a record: name, city, salary and (when given) the country typed.
  void add(const std::string& name, const std::string& city, const std::string& salary, const std::string& country) {
    s->keys({"r"});
    ASSERT_TRUE(s->wait_for("Undelete"));
    s->keys({"a"});
    ASSERT_TRUE(s->wait_for("Add Database Record"));
    s->type(name);
    s->keys({"Tab"});
    s->type(city);
    s->keys({"Tab", "Tab", "Tab"});
    s->type(salary);
    s->keys({"Tab"});
    if (!country.empty()) {
      s->keys({"Tab"});
      s->type(country);
    }
    s->keys({"F10"});
    ASSERT_TRUE(s->wait_for("Enter selection (ARPLFE)?"));
  }

  std::string dir;
  std::unique_ptr<TmuxSession> s;
};

TEST_F(CalcE2E, CalculatedAndLookedUpFieldsFillThemselvesAndAnUpdateWritesTheRelatedTable) {
  s = std::make_unique<TmuxSession>(80, 25, dir);
  ASSERT_TRUE(s->started()) << "tmux did not start";
  s->type(e2e::program_in(QUORL_BINARY, dir));
  s->keys({"Enter"});
  ASSERT_TRUE(s->wait_for("Pendrix DataBase V2.63"));
  s->keys({"d"});
  ASSERT_TRUE(s->wait_for("Select an existing database"));
  s->keys({"o"});
  ASSERT_TRUE(s->wait_for("Select Database File"));
  s->type("people");
  s->keys({"Enter"});
  ASSERT_TRUE(s->wait_for("Monthly ......:"));

  // The new member from Leeds: a twelfth of the salary, and England from
  // cities.dbf, shown in the form as soon as the record is stored.
  add("Ada Lovelace", "Leeds", "24000", "");
  s->keys({"e"});
  ASSERT_TRUE(s->wait_gone("Record Menu"));
  ASSERT_TRUE(s->wait_for("2000.00"));
  ASSERT_TRUE(s->wait_for("England"));

  // Revise-Fields: the country is now typed, and written into cities.dbf
  // (a city not there yet is added).
  s->keys({"r"});
  ASSERT_TRUE(s->wait_for("Undelete"));
  s->keys({"f"});
  ASSERT_TRUE(s->wait_for("Revise Field Definitions"));
  ASSERT_TRUE(s->wait_for("LOOKUP(\"CITY\", \"cities\", \"citi ..."));
  // The last field: End, since repeats of an arrow key that pile up count
  // once (a held key must not run away).
  s->keys({"End"});
  s->keys({"Enter"});
  ASSERT_TRUE(s->wait_for("Field: 8 of 8          Width: 16   (width cannot be changed here)"));
  s->keys({"Tab", "Tab", "Tab", "End"});
  for (int i = 0; i < 60; ++i) s->keys({"BSpace"});
  s->type("UPDATE(\"CITY\", \"cities\", \"cities\", \"COUNTRY\", COUNTRY, 1)");
  s->keys({"F10"});
  ASSERT_TRUE(s->wait_for("UPDATE(\"CITY\", \"cities\", \"citi ..."));
  s->keys({"F10"});
  ASSERT_TRUE(s->wait_gone("Revise Field Definitions"));

  add("Thomas More", "Amaurot", "18000", "Utopia");
  s->keys({"e"});
  ASSERT_TRUE(s->wait_gone("Record Menu"));
  ASSERT_TRUE(s->wait_for("1500.00"));
  s->keys({"d"});
  ASSERT_TRUE(s->wait_for("QuitPrgm"));
  s->keys({"q"});
  ASSERT_TRUE(s->wait_for("Are you sure"));
  s->keys({"y"});
  ASSERT_TRUE(s->wait_for_prompt());

  const std::string people = read_back("people", "NAME,CITY,SALARY,MONTHLY,COUNTRY");
  EXPECT_NE(people.find("Ada Lovelace|Leeds|24000.0|2000.0|England\n"), std::string::npos) << people;
  EXPECT_NE(people.find("Thomas More|Amaurot|18000.0|1500.0|Utopia\n"), std::string::npos) << people;
  const std::string cities = read_back("cities", "CITY,COUNTRY");
  EXPECT_NE(cities.find("Leeds|England\n"), std::string::npos) << cities;
  EXPECT_NE(cities.find("Amaurot|Utopia\n"), std::string::npos) << cities;
}

}  // namespace
