// Database-Rename and Database-Erase on the screen: the group of files in
// any case, renamed to lower-case names with the memo header naming the
// new table, the refusals, the open database closed after the question,
// the indexes left alone, and a table another process has open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/rename_erase.h"
#include "database/workspace_ops.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/database/people_fixture.h"
#include "tests/database/transfer_fixture.h"
#include "tests/engine/child_processes.h"

using namespace database;
using namespace platform;
using forms::workspace;
using forms_test::field;
using testing_support::read_file;

namespace {

class RenameEraseTest : public engine_test::ChildProcesses<database_test::NavigateTest> {
 protected:
  // A table with a memo field and its companion file, no form, its files
  // named in upper case as a DOS program left them.
  void make_plain(const std::string& base) {
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("NOTE", 'M', 10)};
    const int t = engine::table_create(path(base + ".dbf"), f, 2);
    ASSERT_GE(t, 0);
    engine::record_blank();
    engine::field_put_text(0, "Ada");
    ASSERT_EQ(engine::table_write(0), 0);
    ASSERT_GE(engine::memo_write(1, t, 5, "hello", 1), 0);
    engine::table_close();
    transfer_test::put_file(path(base + ".dbr"), "QVA");
    std::string upper = base;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::rename(path(base + ".dbf"), path(upper + ".DBF"));
    std::filesystem::rename(path(base + ".dbt"), path(upper + ".DBT"));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  // The database typed in the file selector, then the keys given.
  void choose(const std::string& base) {
    type(base);
    keys({KB_ENTER});
  }
  // The name in the rename dialog replaced by name.
  void new_name(const std::string& name) {
    keys({KB_END});
    for (int i = 0; i < 8; ++i) keys({KB_BACKSPACE});
    type(name);
    keys({KB_ENTER});
  }
};

TEST_F(RenameEraseTest, RenameMovesTheFilesThereAreToLowerCaseNamesAndNamesTheMemoHeader) {
  make_plain("plain");
  choose("plain");
  new_name("Fresh");
  rename_database_command();
  EXPECT_TRUE(answers.shown("Select Database to Rename"));
  EXPECT_TRUE(answers.shown("Rename Database"));
  EXPECT_TRUE(answers.shown("Enter a new filename for the database."));
  EXPECT_TRUE(answers.shown("Filename: plain"));
  for (const char* gone : {"PLAIN.DBF", "PLAIN.DBT", "plain.dbr"}) EXPECT_FALSE(exists(gone)) << gone;
  for (const char* made : {"fresh.dbf", "fresh.dbt", "fresh.dbr"}) EXPECT_TRUE(exists(made)) << made;
  EXPECT_FALSE(exists("fresh.frm"));
  EXPECT_FALSE(exists("fresh.fdb"));
  EXPECT_EQ(read_file(path("fresh.dbt")).substr(8, 8), std::string("FRESH\0\0\0", 8));
  // The renamed table opens with its memo (whose header must name it).
  const int t = engine::table_open(path("fresh"));
  ASSERT_GE(t, 0);
  ASSERT_EQ(engine::memo_open_checked(t), 0) << rec.last_error();
  char text[16] = {};
  EXPECT_EQ(engine::memo_read(1, t, sizeof text, text, 1), 5);
  EXPECT_STREQ(text, "hello");
}

TEST_F(RenameEraseTest, RenameRefusesANameInUseAndTheSameName) {
  make_plain("plain");
  transfer_test::put_file(path("TAKEN.FRM"), "x");
  choose("plain");
  new_name("taken");
  keys({' '});
  new_name("PLAIN");
  keys({' ', KB_ESC});
  rename_database_command();
  EXPECT_TRUE(answers.shown("A file with one of the new names already exists"));
  EXPECT_TRUE(answers.shown("Old name and new name are the same"));
  for (const char* kept : {"PLAIN.DBF", "PLAIN.DBT", "plain.dbr", "TAKEN.FRM"}) EXPECT_TRUE(exists(kept)) << kept;
  EXPECT_FALSE(exists("taken.dbf"));
}

TEST_F(RenameEraseTest, TheOpenDatabaseIsClosedFirstAfterTheQuestion) {
  add("Ann", "Smith", 1);
  use_index("people.ndx", "LAST");
  // No keeps everything open and in place.
  choose("people");
  keys({'N'});
  rename_database_command();
  EXPECT_TRUE(answers.shown("Open files must be closed before renaming. Close (Y/N)?"));
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_TRUE(exists("people.dbf"));

  choose("people");
  keys({'Y'});
  new_name("staff");
  rename_database_command();
  EXPECT_LT(workspace.db_handle, 0);
  EXPECT_FALSE(workspace.form_loaded);
  for (const char* made : {"staff.dbf", "staff.frm", "staff.fdb"}) EXPECT_TRUE(exists(made)) << made;
  EXPECT_FALSE(exists("people.dbf"));
  // The index keeps its name.
  EXPECT_TRUE(exists("people.ndx"));
  EXPECT_FALSE(exists("staff.ndx"));

  // Erase: the same question, then whether to erase; the index stays.
  ASSERT_EQ(open_database(path("staff")), 0);
  answers.screens.clear();
  choose("staff");
  keys({'Y', 'Y'});
  erase_database_command();
  EXPECT_TRUE(answers.shown("Select Database to Erase"));
  EXPECT_TRUE(answers.shown("Open files must be closed before erasing. Close (Y/N)?"));
  EXPECT_TRUE(answers.shown("Erase database.  Are you sure (Y/N)?"));
  EXPECT_LT(workspace.db_handle, 0);
  for (const char* gone : {"staff.dbf", "staff.frm", "staff.fdb", "staff.dbr"}) EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_TRUE(exists("people.ndx"));
}

TEST_F(RenameEraseTest, EraseAsksAndTakesTheGroupInAnyCase) {
  make_plain("plain");
  transfer_test::put_file(path("plain.ndx"), "index");
  choose("PLAIN");
  keys({'N'});
  erase_database_command();
  EXPECT_TRUE(exists("PLAIN.DBF"));
  choose("plain");
  keys({'Y'});
  erase_database_command();
  for (const char* gone : {"PLAIN.DBF", "PLAIN.DBT", "plain.dbr"}) EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_TRUE(exists("plain.ndx"));
}

// Keys whose Esc is waiting once the network notice is on the screen (it
// empties the keyboard before it comes up, then waits for a key).
class EscAtNotice final : public KeySource {
 public:
  explicit EscAtNotice(forms_test::AnsweringKeys& keys) : keys_(keys) {}
  bool key_waiting() override {
    if (keys_.script.empty() || keys_.script.front() != KB_ESC) return false;
    for (int r = 0; r < SCREEN_ROWS; ++r)
      if (screen_row(video(), r).find("Waiting for other user") != std::string::npos) return true;
    return false;
  }
  uint16_t read_key() override { return keys_.read_key(); }

 private:
  forms_test::AnsweringKeys& keys_;
};

TEST_F(RenameEraseTest, BothAreRefusedWhileAnotherProcessHasTheTableOpen) {
  make_plain("plain");
  engine_test::Signal opened;
  const pid_t child = spawn([&](engine::RecordingReporter&) {
    if (engine::table_open(path("plain")) < 0) return 1;
    opened.send('o');
    pause();
    return 0;
  });
  opened.parent_side();
  ASSERT_EQ(opened.receive(), 'o');
  EscAtNotice esc(answers);
  KeySource* previous = set_keys(&esc);
  for (void (*command)() : {rename_database_command, erase_database_command}) {
    answers.screens.clear();
    choose("plain");
    keys({KB_ESC});
    command();
    EXPECT_TRUE(answers.shown("This file is in use by someone else on the network"));
    EXPECT_FALSE(answers.shown("Rename Database"));
    EXPECT_FALSE(answers.shown("Erase database."));
    for (const char* kept : {"PLAIN.DBF", "PLAIN.DBT", "plain.dbr"}) EXPECT_TRUE(exists(kept)) << kept;
  }
  set_keys(previous);
  kill_child(child);
  // Once it is gone the erase goes through.
  choose("plain");
  keys({'Y'});
  erase_database_command();
  EXPECT_FALSE(exists("PLAIN.DBF"));
}

}  // namespace
