// A user moves the sample database through a text file: Database-Xport in
// the MailMerge layout, a new database made with a copy of the form, and
// Revise-Import of the file into it; then the new table is read back by
// python3-dbfread and compared with the sample, value by value. On the way
// View-Browse, View-Report and View-Info show the new table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

class TransferE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
  }
};

TEST_F(TransferE2E, TheSampleExportedInLayoutTwoImportsIntoANewDatabase) {
  start(80, 25);
  run_program();
  ASSERT_TRUE(session->wait_for("Pendrix DataBase V2.63"));
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Database File"));
  session->type("people");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Name .........:"));

  // Database-Xport: MailMerge, every form field, every record.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"x"});
  ASSERT_TRUE(session->wait_for("Export File Formats"));
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->wait_for("Enter export fields by name"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Export records that match the index value"));
  session->keys({"Enter", "Enter"});
  ASSERT_TRUE(session->wait_for("Select Export File"));
  session->type("people.csv");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Export this record?  Y)es, N)o, A)ll found:"));
  session->keys({"a"});
  ASSERT_TRUE(session->wait_for("of them were exported..."));
  const std::string exported = session->screen_text();
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("of them were exported..."));
  const size_t at = exported.find(" records found, ");
  ASSERT_NE(at, std::string::npos);
  size_t from = exported.rfind(' ', at - 1) + 1;
  const std::string count = exported.substr(from, at - from);
  EXPECT_NE(exported.find(count + " records found, " + count + " of them were exported..."), std::string::npos);

  // A new database with the same form and fields: a copy of the form
  // opened beside the sample, then Database-New with it (the sample is
  // closed first; the form keeps the fields it was bound to).
  std::filesystem::copy_file(dir + "/people.frm", dir + "/copy.frm");
  std::filesystem::copy_file(dir + "/people.fdb", dir + "/copy.fdb");
  session->keys({"f"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Form File"));
  session->type("copy");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Close active database before loading form (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Name .........:"));
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Close all open database files (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Do you want to use the CURRENT form for the new database (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("NAME"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_gone("Field Setup"));

  // Revise-Import of the file, all records.
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Undelete"));
  session->keys({"i"});
  ASSERT_TRUE(session->wait_for("Import File Formats"));
  session->keys({"Down", "Enter"});
  ASSERT_TRUE(session->wait_for("Select Import File"));
  session->type("people.csv");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Import this record?  Y)es, N)o, A)ll found:"));
  EXPECT_TRUE(session->wait_for("Agnes Whitfield"));
  session->keys({"a"});
  ASSERT_TRUE(session->wait_for(count + " records found, " + count + " of them were imported..."));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("of them were imported..."));

  // View-Browse starts on the current record, the last one imported; Home
  // shows the first on the top row. View-Info counts them.
  session->keys({"v"});
  ASSERT_TRUE(session->wait_for("Look through the database record by record."));
  session->keys({"b"});
  ASSERT_TRUE(session->wait_for("Enter field names seperated by '/' characters."));
  session->keys({"Enter", "Enter"});
  ASSERT_TRUE(session->wait_for("View - Browse"));
  EXPECT_TRUE(session->wait_for("Record: " + count));
  session->keys({"Home"});
  EXPECT_TRUE(session->wait_for("Agnes Whitfield"));
  EXPECT_NE(session->screen_text().find("Agnes Whitfield         \xe2\x94\x82Leeds"), std::string::npos)
      << session->screen_text();
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_gone("View - Browse"));
  session->keys({"v"});
  ASSERT_TRUE(session->wait_for("Look through the database record by record."));
  session->keys({"i"});
  ASSERT_TRUE(session->wait_for("Pendrix DataBase System Status"));
  EXPECT_TRUE(session->wait_for("Total recs: " + count + " (includes deletes)"));
  EXPECT_TRUE(session->wait_for("Name: copy.dbf"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("System Status"));
  quit_program();

  // Every value of the new table is the sample's (the memo, which an
  // import leaves out, aside), record for record.
  const std::string script = dir + "/compare.py";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fputs(
      "import sys, dbfread\n"
      "a = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='replace')\n"
      "b = dbfread.DBF(sys.argv[2], load=True, char_decode_errors='replace')\n"
      "names = [n for n in a.field_names if n != 'NOTES']\n"
      "assert len(a.records) == len(b.records), (len(a.records), len(b.records))\n"
      "for x, y in zip(a.records, b.records):\n"
      "    for n in names:\n"
      "        assert x[n] == y[n], (n, x[n], y[n])\n"
      "print(len(b.records), 'same')\n",
      f);
  std::fclose(f);
  int status = -1;
  const std::string out = e2e::run_command({"/usr/bin/python3", script, dir + "/people.dbf", dir + "/copy.dbf"}, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, count + " same\n");
}

}  // namespace
