// Macros written by a user who may not write the program directory: the
// user's own directory is offered and made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/keycodes.h"
#include "tests/support/files.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "ui/keys.h"
#include "ui/macros.h"
#include "ui/settings.h"

using namespace platform;
using namespace ui;
using testing_support::KeyScript;
using testing_support::shot_row;

namespace {

// The program directory is named under a fresh temporary directory but not created, so writing a
// macro there fails and macro_write falls back to its question. The tests script the answer with a
// KeyScript, call macro_write, and then check the saved screens, the path in keyboard and what is
// on disk.
class MacroUserDirTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    settings.blank_minutes = 0;
    // A program directory that is not there cannot be written.
    settings.program_dir = dir.path() + "/program/";
    settings.user_dir = dir.path() + "/home/.config/quorl/";
    keyboard.macro_file_path = settings.program_dir + "quorl.mac";
    keyboard.recording_buffer[0] = 'h';
    keyboard.recording_buffer[1] = 0;
  }
  void TearDown() override {
    // The scripts are locals of the test bodies and are gone by now, so the fixture's own keys go
    // back in before the base class cleans up.
    set_keys(&keys);
    ScreenTest::TearDown();
  }
  static bool shown(const std::vector<Video>& shots, const std::string& text) {
    for (const Video& v : shots)
      for (int r = 0; r < SCREEN_ROWS; ++r)
        if (shot_row(v, r).find(text) != std::string::npos) return true;
    return false;
  }
  testing_support::TempDir dir;
};

}  // namespace

TEST_F(MacroUserDirTest, TheMacroGoesToTheUsersOwnDirectoryWhenTheUserAgrees) {
  KeyScript s(&clock);
  s.key('y');
  set_keys(&s);
  EXPECT_TRUE(macro_write(KB_SHIFT_F1, "hello"));
  EXPECT_TRUE(shown(s.shots, "The program directory cannot be written:"));
  EXPECT_TRUE(shown(s.shots, settings.user_dir + "quorl.mac (Y/N)?"));
  EXPECT_EQ(keyboard.macro_file_path, settings.user_dir + "quorl.mac");
  // A record has a fixed size however few keys it holds: 60 bytes before the keys and 1000 keys of
  // two bytes, 60 + 2000 = 2060.
  EXPECT_EQ(testing_support::read_file(settings.user_dir + "quorl.mac").size(), 2060u);
  struct stat st;
  ASSERT_EQ(stat(settings.user_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The next write goes there without asking.
  KeyScript t(&clock);
  // This script holds no answer, so the write has to succeed without a question.
  set_keys(&t);
  // Adding 0x100 gives Shift+F2, a key without a record yet, so the file grows by a second record.
  EXPECT_TRUE(macro_write(KB_SHIFT_F1 + 0x100, "two"));
  EXPECT_EQ(testing_support::read_file(settings.user_dir + "quorl.mac").size(), 2 * 2060u);
}

TEST_F(MacroUserDirTest, NoKeepsThePathAndTheWriteFails) {
  KeyScript s(&clock);
  // The 'n' answers the question and the space ends the error page that follows.
  s.key('n').key(' ');
  set_keys(&s);
  EXPECT_FALSE(macro_write(KB_SHIFT_F1, "hello"));
  EXPECT_TRUE(shown(s.shots, "File error while trying to save to macro file.  Operation unsuccessful!"));
  EXPECT_EQ(keyboard.macro_file_path, settings.program_dir + "quorl.mac");
  EXPECT_FALSE(testing_support::file_exists(settings.user_dir));
}
