// A new user makes a database from nothing: Database-New with the
// automatic setup, three character fields, from the menus of the built
// program; then the files it wrote are read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

using DbNewE2E = e2e::Journey;

TEST_F(DbNewE2E, TheAutomaticSetupMakesADatabaseOfThreeFields) {
  start(80, 25);
  run_program();
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));

  // Database, New; no form is loaded, so the question is about an
  // existing form: no, the automatic setup.
  session->keys({"D"});
  ASSERT_TRUE(session->wait_for("Select an existing database (uses same name for form)."));
  session->keys({"N"});
  ASSERT_TRUE(session->wait_for("Do you want to use an EXISTING form for the new database (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Automatic Database and Form Setup"));
  session->type("3");
  session->keys({"Tab", "Tab", "Tab"});
  session->type("Contacts form");
  session->keys({"Tab"});
  session->type("Contacts");
  ASSERT_TRUE(session->wait_for("D/B  Description: Contacts"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Enter New Database Name"));
  session->type("contacts");
  ASSERT_TRUE(session->wait_for("Filename: contacts"));
  session->keys({"Enter"});

  // The field list, with its help pages on F1; the first field becomes
  // NAME, 30 wide.
  ASSERT_TRUE(session->wait_for("3 F3         C    20.0"));
  session->keys({"F1"});
  ASSERT_TRUE(session->wait_for("FIELD SETUP"));
  session->keys({"PageDown"});
  ASSERT_TRUE(session->wait_for("FIELDS AND THEIR PLACE ON THE FORM"));
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_gone("FIELDS AND THEIR PLACE"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Field: 1 of 3"));
  session->type("name");
  session->keys({"Tab", "Tab"});
  session->type("30");
  ASSERT_TRUE(session->wait_for("Width: 30"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("1 NAME       C    30.0"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Create new form and database (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("Create new form and database"));
  // The new form behind the menu: its last field and its bottom line.
  ASSERT_TRUE(session->wait_for("F3        :"));

  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Exit Pendrix DataBase.  Are you sure (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for_prompt());

  // The table, as python3-dbfread reads it, and the side files.
  int status = -1;
  const std::string fields = e2e::run_command(
      {"/usr/bin/python3", "-c",
       "import sys, dbfread; t = dbfread.DBF(sys.argv[1], load=True); "
       "[print(f.name, f.type, f.length) for f in t.fields]; print(len(t.records))",
       dir + "/contacts.dbf"},
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fields, "NAME C 30\nF2 C 20\nF3 C 20\n0\n");
  EXPECT_EQ(read_file("contacts.fdb"), std::string("QRLM\x07\x01\0\0\0\0\0\0\0\0\x03\0NAME\0F2\0F3\0", 27));
  const std::string dbr = read_file("contacts.dbr");
  ASSERT_EQ(dbr.size(), 104u);
  EXPECT_EQ(dbr.substr(0, 13), std::string("QVA\x07\x01", 5) + "Contacts");
  const std::string frm = read_file("contacts.frm");
  ASSERT_GT(frm.size(), 6u);
  EXPECT_EQ(frm.substr(0, 7), std::string("V\x01\x05\0P\0M", 7));  // 5 lines, 80 columns, a master form
  EXPECT_NE(frm.find("\x0d" "Contacts form"), std::string::npos);
}

}  // namespace
