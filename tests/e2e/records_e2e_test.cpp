// Journeys of record entry in the built program: adding, revising, finding
// and deleting records of the sample database, read back by another dBASE
// reader; two users revising one record at the same time; and a copy of
// the sample built with its memos, read by two other dBASE readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/tmux_harness.h"

using e2e::TmuxSession;

namespace {

// The journeys run terminals of their own, a and b for two users, in place
// of the fixture's one session.
class RecordsE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
  }
  void TearDown() override {
    if (HasFailure()) {
      if (a) std::cerr << "The first terminal:\n" << a->screen_text() << "\n";
      if (b) std::cerr << "The second terminal:\n" << b->screen_text() << "\n";
    }
    a.reset();
    b.reset();
    Journey::TearDown();
  }
  std::unique_ptr<TmuxSession> start() {
    auto s = std::make_unique<TmuxSession>(80, 25, dir);
    EXPECT_TRUE(s->started()) << "tmux did not start";
    s->type(e2e::program_in(QUORL_BINARY, dir));
    s->keys({"Enter"});
    EXPECT_TRUE(s->wait_for("Pendrix DataBase V2.63"));
    return s;
  }
  static void open_people(TmuxSession& s) {
    s.keys({"d"});
    ASSERT_TRUE(s.wait_for("Select an existing database"));
    s.keys({"o"});
    ASSERT_TRUE(s.wait_for("Select Database File"));
    s.type("people");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Name .........:"));
  }
  // python3-dbfread's view of the table: one line a record.
  std::string read_back() {
    const std::string script = dir + "/read.py";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='replace')\n"
        "print(len(t.records), len(t.deleted))\n"
        "for r in t.records: print('%s|%s|%s|%s|%s' % (r['NAME'], r['CITY'], r['BORN'], r['MEMBER'], r['SALARY']))\n"
        "for r in t.deleted: print('deleted %s|%s|%s|%s|%s' % (r['NAME'], r['CITY'], r['BORN'], r['MEMBER'], r['SALARY']))\n",
        f);
    std::fclose(f);
    int status = 0;
    const std::string out = e2e::run_command({"/usr/bin/python3", script, dir + "/people.dbf"}, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }

  std::unique_ptr<TmuxSession> a;
  std::unique_ptr<TmuxSession> b;
};

TEST_F(RecordsE2E, AddReviseSearchAndDeleteThroughTheForm) {
  a = start();
  open_people(*a);

  // Revise-Add: two records, the second revised from the Record Menu.
  a->keys({"r"});
  ASSERT_TRUE(a->wait_for("Undelete"));
  a->keys({"a"});
  ASSERT_TRUE(a->wait_for("Add Database Record"));
  ASSERT_TRUE(a->wait_for("Record: 37"));
  a->type("Grace Hopper");
  a->keys({"Tab"});
  a->type("Arlington");
  a->keys({"Tab"});
  // A field's last cell moves on to the next field; the two-digit year
  // 06 is 2006 (two-digit years lie in 1969-2068).
  a->type("12/09/06");
  a->type("y");
  a->type("5000");
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Enter selection (ARPLFE)?"));
  a->keys({"a"});
  ASSERT_TRUE(a->wait_for("Record: 38"));
  a->type("Linus");
  a->keys({"Tab"});
  a->type("Helsinki");
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Enter selection (ARPLFE)?"));
  a->keys({"r"});
  ASSERT_TRUE(a->wait_for("Edit Database Record"));
  a->keys({"M-c"});  // the current field (City) blanked
  a->type("Espoo");
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Enter selection (ARPLFE)?"));
  a->keys({"e"});
  ASSERT_TRUE(a->wait_gone("Record Menu"));

  // View-Search from the first record finds the added one, in any case.
  a->keys({"v"});
  ASSERT_TRUE(a->wait_for("Match"));
  a->keys({"s"});
  ASSERT_TRUE(a->wait_for("Enter search data:"));
  a->keys({"BSpace", "BSpace", "BSpace"});
  a->type("1");
  a->keys({"Enter"});
  a->type("HOPPER");
  a->keys({"Enter"});
  ASSERT_TRUE(a->wait_for("Search Records"));
  ASSERT_TRUE(a->wait_for("Grace Hopper"));
  EXPECT_NE(a->screen_text().find("Record: 37"), std::string::npos);

  // F8 deletes it after the question; the top line marks it.
  a->keys({"F8"});
  ASSERT_TRUE(a->wait_for("Delete record.  Are you sure"));
  a->keys({"y"});
  ASSERT_TRUE(a->wait_until([&] {
    const auto s = a->screen();
    return !s.empty() && s[0].size() >= 80 && s[0][79] == 'D';
  }));
  a->keys({"F10"});
  e2e::quit_from_database_menu(*a);

  const std::string out = read_back();
  EXPECT_NE(out.find("37 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Linus|Espoo|None|"), std::string::npos) << out;
  EXPECT_NE(out.find("deleted Grace Hopper|Arlington|2006-12-09|True|5000"), std::string::npos) << out;
}

TEST_F(RecordsE2E, ABuiltCopyHasMemosTheOtherDbaseReadersRead) {
  // Database-Build of every record into a new copy of the form, with the
  // settings a new installation has (no quorl.cnf).
  a = start();
  open_people(*a);
  a->keys({"d"});
  ASSERT_TRUE(a->wait_for("Build"));
  a->keys({"b"});
  ASSERT_TRUE(a->wait_for("A)lternate or N)ew form"));
  a->keys({"n"});
  ASSERT_TRUE(a->wait_for("Filename:"));
  a->keys({"C-BSpace"});
  a->type("pcopy");
  a->keys({"Enter"});
  ASSERT_TRUE(a->wait_for("Field Setup"));
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Enter selection criteria expression:"));
  a->type("SALARY > 0");
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Build new database (Y/N)?"));
  a->keys({"y"});
  ASSERT_TRUE(a->wait_for("A)ll found"));
  a->keys({"a"});
  ASSERT_TRUE(a->wait_for("36 records found, 36 of them were written"));
  // The last record shows whole above the message, the part the notice
  // of the build covered as well.
  EXPECT_TRUE(a->wait_for("Born .........:  07/22/90"));
  EXPECT_TRUE(a->wait_for("Salary .......:   36900.00"));
  a->keys({"Enter"});
  ASSERT_TRUE(a->wait_gone("records found"));
  e2e::quit_from_database_menu(*a);

  // Both readers find every memo of the sample in the copy.
  const std::string script = dir + "/memos.py";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fputs(
      "import sys, dbf, dbfread\n"
      "def via_dbfread(path):\n"
      "    return [(r['NAME'].strip(), (r['NOTES'] or '').rstrip()) for r in dbfread.DBF(path, load=True)]\n"
      "def via_dbf(path):\n"
      "    t = dbf.Table(path)\n"
      "    t.open(dbf.READ_ONLY)\n"
      "    try:\n"
      "        return [(r.name.strip(), (r.notes or '').rstrip()) for r in t]\n"
      "    finally:\n"
      "        t.close()\n"
      "source = via_dbfread(sys.argv[1])\n"
      "for name, read in (('dbfread', via_dbfread), ('dbf', via_dbf)):\n"
      "    copy = read(sys.argv[2])\n"
      "    print(name, len(copy), sum(1 for _, m in copy if m), 'same' if copy == source else repr(copy[:2]))\n",
      f);
  std::fclose(f);
  int status = 0;
  const std::string out =
      e2e::run_command({"/usr/bin/python3", script, dir + "/people.dbf", dir + "/pcopy.dbf"}, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "dbfread 36 36 same\ndbf 36 36 same\n");
}

TEST_F(RecordsE2E, TwoUsersRevisingOneRecordLoseNothing) {
  a = start();
  b = start();
  open_people(*a);
  open_people(*b);

  // The first user edits record 1 and holds it.
  a->keys({"r"});
  ASSERT_TRUE(a->wait_for("Undelete"));
  a->keys({"e"});
  ASSERT_TRUE(a->wait_for("Edit Records"));
  a->keys({"F9"});
  ASSERT_TRUE(a->wait_for("Edit Database Record"));

  // The second user's viewer waits on the lock with the network notice.
  b->keys({"r"});
  ASSERT_TRUE(b->wait_for("Undelete"));
  b->keys({"e"});
  ASSERT_TRUE(b->wait_for("in use", std::chrono::seconds(15)));

  // The first user changes the name and saves: the second user gets the
  // record with that change.
  a->keys({"C-Home", "M-c"});
  a->type("Changed by A");
  a->keys({"F10"});
  ASSERT_TRUE(a->wait_for("Edit Records"));
  ASSERT_TRUE(b->wait_for("Changed by A", std::chrono::seconds(15)));

  // Now the second user revises the city of the same record.
  b->keys({"F9"});
  ASSERT_TRUE(b->wait_for("Edit Database Record"));
  b->keys({"C-Home", "Tab", "M-c"});
  b->type("Changed by B");
  b->keys({"F10"});
  ASSERT_TRUE(b->wait_for("Edit Records"));
  b->keys({"F10"});
  a->keys({"F10"});
  e2e::quit_from_database_menu(*b);
  e2e::quit_from_database_menu(*a);

  const std::string out = read_back();
  EXPECT_NE(out.find("Changed by A|Changed by B|"), std::string::npos) << out;
}

}  // namespace
