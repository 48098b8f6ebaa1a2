// The configuration lock in the running program: the pull-downs it
// shortens at start-up and after Config-Lock, with their codes unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/lock.h"
#include "platform/keycodes.h"
#include "shell/menu.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot_keys.h"

using namespace platform;
using testing_support::run_program;
using testing_support::SnapshotKeys;
using testing_support::TempDir;

namespace {

const char PASSWORD[] = "Sesame-42x";

class ConfigLockMenuTest : public testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(locked.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    SettingsTest::TearDown();
  }
  // Runs the program in the current directory with the keys.
  std::vector<Video> run(std::initializer_list<uint16_t> k) {
    SnapshotKeys s(k);
    platform::set_keys(&s);
    EXPECT_EQ(run_program({"/C=" + settings.file("none.cnf"), "/M=" + settings.file("none.mac")}), 0);
    platform::set_keys(&keys);
    EXPECT_EQ(s.left(), 0u);
    return s.shots;
  }
  static std::vector<int> counts() {
    return {shell::main_menu.item_count[2], shell::main_menu.item_count[3], shell::main_menu.item_count[4]};
  }
  TempDir locked, other, settings;

 private:
  std::filesystem::path old_dir_;
};

const std::vector<int> LOCKED = {3, 4, 9};
const std::vector<int> FULL = {9, 8, 10};

}  // namespace

TEST_F(ConfigLockMenuTest, StartedWhereTheLockIsTheDesignCommandsAreGone) {
  ASSERT_EQ(config::lock_with(PASSWORD, sizeof PASSWORD - 1), 0);
  // Enter opens the Database pull-down; in the Form pull-down E (Edit) is
  // no longer there and beeps, and Q is still code 304, which asks before
  // the program ends.
  const auto shots = run({KB_ENTER, KB_ESC, 'F', 'E', 'Q', 'Y'});
  EXPECT_EQ(counts(), LOCKED);
  const Video& database = shots[1];
  EXPECT_EQ(SnapshotKeys::text(database, 3, 14, 8), "Open    ");
  EXPECT_EQ(SnapshotKeys::text(database, 4, 14, 8), "Close   ");
  EXPECT_EQ(SnapshotKeys::text(database, 5, 14, 8), "QuitPrgm");
  EXPECT_EQ(SnapshotKeys::text(database, 6, 12, 12), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  const Video& form = shots[4];
  EXPECT_EQ(SnapshotKeys::text(form, 6, 23, 8), "QuitPrgm");
  EXPECT_EQ(SnapshotKeys::text(form, 7, 21, 1), "\xC8");
  EXPECT_GE(display.bells(), 1);
  EXPECT_NE(screen_text(shots[5]).find("Exit"), std::string::npos) << screen_text(shots[5]);

  // Started in another directory, the lock is not there.
  std::filesystem::current_path(other.path());
  run({KB_ESC, 'Y'});
  EXPECT_EQ(counts(), FULL);
}

TEST_F(ConfigLockMenuTest, ConfigLockShortensTheMenusAtOnceAndUnlockingGivesThemBack) {
  std::vector<uint16_t> keys_typed = {'C', 'L'};
  for (const char* p = PASSWORD; *p; ++p) keys_typed.push_back(static_cast<uint8_t>(*p));
  keys_typed.insert(keys_typed.end(), {KB_ENTER, KB_RIGHT, KB_RIGHT, KB_ENTER, KB_ESC, 'C', 'L'});
  for (const char* p = PASSWORD; *p; ++p) keys_typed.push_back(static_cast<uint8_t>(*p));
  keys_typed.insert(keys_typed.end(), {KB_ENTER, KB_RIGHT, KB_RIGHT, KB_ENTER, KB_ESC, KB_ESC, 'Y'});
  SnapshotKeys s(keys_typed);
  platform::set_keys(&s);
  EXPECT_EQ(run_program({"/C=" + settings.file("none.cnf"), "/M=" + settings.file("none.mac")}), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(s.left(), 0u);
  // After locking: the Database pull-down ends after QuitPrgm.
  const Video& locked_menu = s.shots[16];
  EXPECT_EQ(SnapshotKeys::text(locked_menu, 5, 14, 8), "QuitPrgm");
  EXPECT_EQ(SnapshotKeys::text(locked_menu, 6, 12, 1), "\xC8");
  // After unlocking: all nine items again.
  const Video& full_menu = s.shots[33];
  EXPECT_EQ(SnapshotKeys::text(full_menu, 11, 14, 8), "Describe");
  EXPECT_EQ(counts(), FULL);
  EXPECT_FALSE(std::filesystem::exists(locked.file("quorl.foo")));
}
