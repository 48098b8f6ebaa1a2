// A journey in tmux through the sample database: a record whose monthly
// salary and country fill themselves, then a calculation changed in
// Revise-Fields to an UPDATE that writes a new city into cities.dbf.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

class CalcE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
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
    session->keys({"r"});
    ASSERT_TRUE(session->wait_for("Undelete"));
    session->keys({"a"});
    ASSERT_TRUE(session->wait_for("Add Database Record"));
    session->type(name);
    session->keys({"Tab"});
    session->type(city);
    session->keys({"Tab", "Tab", "Tab"});
    session->type(salary);
    session->keys({"Tab"});
    if (!country.empty()) {
      session->keys({"Tab"});
      session->type(country);
    }
    session->keys({"F10"});
    ASSERT_TRUE(session->wait_for("Enter selection (ARPLFE)?"));
  }
};

TEST_F(CalcE2E, CalculatedAndLookedUpFieldsFillThemselvesAndAnUpdateWritesTheRelatedTable) {
  ASSERT_NO_FATAL_FAILURE(start(80, 25));
  run_program();
  ASSERT_TRUE(session->wait_for("Pendrix DataBase V2.63"));
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Database File"));
  session->type("people");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Monthly ......:"));

  // The new member from Leeds: a twelfth of the salary, and England from
  // cities.dbf, shown in the form as soon as the record is stored.
  add("Ada Lovelace", "Leeds", "24000", "");
  session->keys({"e"});
  ASSERT_TRUE(session->wait_gone("Record Menu"));
  ASSERT_TRUE(session->wait_for("2000.00"));
  ASSERT_TRUE(session->wait_for("England"));

  // Revise-Fields: the country is now typed, and written into cities.dbf
  // (a city not there yet is added).
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Undelete"));
  session->keys({"f"});
  ASSERT_TRUE(session->wait_for("Revise Field Definitions"));
  ASSERT_TRUE(session->wait_for("LOOKUP(\"CITY\", \"cities\", \"citi ..."));
  // The last field: End, since repeats of an arrow key that pile up count
  // once (a held key must not run away).
  session->keys({"End"});
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Field: 8 of 8          Width: 16   (width cannot be changed here)"));
  session->keys({"Tab", "Tab", "Tab", "End"});
  for (int i = 0; i < 60; ++i) session->keys({"BSpace"});
  session->type("UPDATE(\"CITY\", \"cities\", \"cities\", \"COUNTRY\", COUNTRY, 1)");
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("UPDATE(\"CITY\", \"cities\", \"citi ..."));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_gone("Revise Field Definitions"));

  add("Thomas More", "Amaurot", "18000", "Utopia");
  session->keys({"e"});
  ASSERT_TRUE(session->wait_gone("Record Menu"));
  ASSERT_TRUE(session->wait_for("1500.00"));
  ASSERT_NO_FATAL_FAILURE(e2e::quit_from_database_menu(*session));

  const std::string people = read_back("people", "NAME,CITY,SALARY,MONTHLY,COUNTRY");
  EXPECT_NE(people.find("Ada Lovelace|Leeds|24000.0|2000.0|England\n"), std::string::npos) << people;
  EXPECT_NE(people.find("Thomas More|Amaurot|18000.0|1500.0|Utopia\n"), std::string::npos) << people;
  const std::string cities = read_back("cities", "CITY,COUNTRY");
  EXPECT_NE(cities.find("Leeds|England\n"), std::string::npos) << cities;
  EXPECT_NE(cities.find("Amaurot|Utopia\n"), std::string::npos) << cities;
}

}  // namespace
