// Config-Retain's page and file, its failures, and Config-Install.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_save.h"
#include "platform/faulty_files.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "tests/config/config_screen_fixture.h"
#include "ui/colours.h"

using namespace config;
using namespace platform;
using testing_support::ConfigScreenTest;
using testing_support::KeyScript;
using testing_support::read_file;

namespace {

// Runs the save and install pages with scripted keys, then looks at the directory, the settings
// records and the screens kept at each key read. A test changes edit_config, and config_save asks
// for a path, writes the file and then makes the settings active; it gives 0 when saved, 27 on Esc
// and -1 when writing failed. In the last two cases active_config must stay as it was and the
// edits must stay pending. Install goes the other way, from a file to the active settings.
class ConfigSaveTest : public ConfigScreenTest {
 protected:
  // The names in the scratch directory.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting lets the result be compared with a written
    // list.
    std::sort(n.begin(), n.end());
    return n;
  }
};

}  // namespace

TEST_F(ConfigSaveTest, ThePageSavesTheEditedSettingsAndAppliesThem) {
  edit_config.main_bg = 4;
  edit_config.max_form_lines = 300;
  KeyScript s(&clock);
  // Enter alone takes the path the page offers.
  s.key(KB_ENTER);
  use(s);
  EXPECT_EQ(config_save(), 0);
  const platform::Video* page = shot_with(s.shots, "Config file? " + dir.file("quorl.cnf"));
  ASSERT_NE(page, nullptr);
  // The braces make a temporary list with a copy of this one page. The pointer that comes back
  // dies with it, so it may be compared with nullptr but not kept.
  EXPECT_NE(shot_with({*page}, "\x10 Save Configuration File \x11"), nullptr);
  EXPECT_NE(shot_with({*page}, "Configuration changes are not active until they are saved.  You can"), nullptr);
  EXPECT_NE(shot_with({*page}, "save them now, or use the Config-Retain option to save them later."), nullptr);
  EXPECT_NE(shot_with({*page}, "Press ESC to exit without saving your changes."), nullptr);

  const std::string bytes = read_file(dir.file("quorl.cnf"));
  ASSERT_EQ(bytes.size(), CONFIG_RECORD_SIZE);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[2768], 4);  // main_bg
  // 300 is stored low byte first as 44 and 1. The casts keep a byte of 128 or more from turning
  // negative before the two are joined.
  EXPECT_EQ(static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8, 300);
  EXPECT_EQ(bytes.substr(2784, CONFIG_DIR_SIZE), std::string(CONFIG_DIR_SIZE, '\0')) << "program directory";
  EXPECT_EQ(active_config.main_bg, 4);
  EXPECT_EQ(ui::colours().main_bg, 4);
  // The screen is cleared in the new main colours.
  EXPECT_EQ(attr_at(12, 40), ui::make_attr(4, active_config.main_fg));
  // Nothing but the settings file remains, so no temporary file was left beside it.
  EXPECT_EQ(names(), std::vector<std::string>{"quorl.cnf"});
}

TEST_F(ConfigSaveTest, EscKeepsTheChangesPendingAndWritesNothing) {
  edit_config.main_bg = 4;
  KeyScript s(&clock);
  s.text("other.cnf").key(KB_ESC);
  use(s);
  // 27 is the code of the Esc key, which differs from both the 0 of a save and the -1 of a
  // failure.
  EXPECT_EQ(config_save(), 27);
  EXPECT_EQ(edit_config.main_bg, 4);
  EXPECT_EQ(active_config.main_bg, 0);
  // The typed name was dropped with the page.
  EXPECT_EQ(paths.config_path, dir.file("quorl.cnf"));
  EXPECT_TRUE(names().empty());
}

TEST_F(ConfigSaveTest, TheTypedPathKeepsItsCaseAndReadsBackslashAsSlash) {
  // Has to exist beforehand: a save into a missing directory fails, as the failure cases below
  // show.
  std::filesystem::create_directory(dir.file("Sub"));
  KeyScript s(&clock);
  // Ctrl+Backspace empties the offered path first; otherwise the typed text would join it. The
  // blanks at both ends must not reach the file name.
  s.key(KB_CTRL_BACKSPACE).text("  " + dir.path() + "\\Sub\\My.Cnf  ").key(KB_ENTER);
  use(s);
  EXPECT_EQ(config_save(), 0);
  EXPECT_EQ(paths.config_path, dir.path() + "/Sub/My.Cnf");
  EXPECT_EQ(read_file(dir.path() + "/Sub/My.Cnf").size(), CONFIG_RECORD_SIZE);
}

TEST_F(ConfigSaveTest, AnExistingFileIsReplacedUnderItsOwnName) {
  // Same name in capitals, while the offered path is in small letters. Two names afterwards would
  // mean that the save had missed the old file.
  dir.write("QUORL.CNF", std::string(CONFIG_RECORD_SIZE, '\1'));
  edit_config.main_bg = 5;
  KeyScript s(&clock);
  s.key(KB_ENTER);
  use(s);
  EXPECT_EQ(config_save(), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"QUORL.CNF"});
  EXPECT_EQ(read_file(dir.file("QUORL.CNF"))[2768], 5);
}

// A save that fails shows the Bad Save page, applies nothing and leaves
// the old file whole, with nothing written beside it.
TEST_F(ConfigSaveTest, AFailedSaveLeavesTheOldFileWholeAndNoPartOfTheNewOne) {
  struct Case {
    const char* what;
    std::string path;
    // A plain function pointer, so the lambdas capture nothing; null where the path alone makes
    // the save fail.
    void (*plan)(FaultyFiles&);
  };
  // All bytes are 1, unlike the image being saved, so a partial or complete overwrite would show.
  const std::string old(CONFIG_RECORD_SIZE, '\1');
  const Case cases[] = {
      {"a directory that cannot be written (refused)", dir.file("quorl.cnf"),
       [](FaultyFiles& f) { f.fail(FileOp::open, 1, EACCES); }},
      {"a directory that cannot be written (/proc)", "/proc/quorl.cnf", nullptr},
      {"a directory that does not exist", dir.file("none/quorl.cnf"), nullptr},
      {"a full disk", dir.file("quorl.cnf"), [](FaultyFiles& f) { f.short_transfer(FileOp::write, 1, 1000); }},
      {"a failing sync", dir.file("quorl.cnf"), [](FaultyFiles& f) { f.fail(FileOp::sync, 1, EIO); }},
      {"a failing rename", dir.file("quorl.cnf"), [](FaultyFiles& f) { f.fail(FileOp::rename, 1, EXDEV); }},
      {"a directory in its place", dir.path() + "/", nullptr},
  };
  for (const Case& c : cases) {
    // Written again for each case, while the real file layer is still in place, so no planned
    // failure can hit it.
    dir.write("quorl.cnf", old);
    paths.config_path = c.path;
    edit_config.main_bg = 6;
    // New for each case, so a failure planned for one does not carry over to the next.
    FaultyFiles faulty(files());
    if (c.plan) c.plan(faulty);
    Files* before = set_files(&faulty);
    KeyScript s(&clock);
    // Enter takes the path, and the blank leaves the Bad Save page.
    s.key(KB_ENTER).key(' ');
    use(s);
    EXPECT_EQ(config_save(), -1) << c.what;
    // Back before the checks and before faulty goes out of scope.
    set_files(before);
    EXPECT_EQ(s.left(), 0u) << c.what;
    const platform::Video* bad = shot_with(s.shots, "Disk error or bad configuration file/path!  Couldn't write:");
    ASSERT_NE(bad, nullptr) << c.what;
    EXPECT_NE(shot_with({*bad}, "\x10 Bad Save \x11"), nullptr) << c.what;
    EXPECT_NE(shot_with({*bad}, " " + c.path), nullptr) << c.what;
    EXPECT_NE(shot_with({*bad}, "Are you out of disk space?  Do you have a write protect on"), nullptr) << c.what;
    EXPECT_NE(shot_with({*bad}, "the diskette?  Correct the problem and try to save again!"), nullptr) << c.what;
    EXPECT_EQ(read_file(dir.file("quorl.cnf")), old) << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"quorl.cnf"}) << c.what;
    EXPECT_EQ(active_config.main_bg, 0) << c.what;
    // The edits survive, so the user can correct the problem and save again.
    EXPECT_EQ(edit_config.main_bg, 6) << c.what;
  }
}

TEST_F(ConfigSaveTest, AProgramDirectoryThatCannotBeWrittenOffersTheUsersOwn) {
  // The program directory of this test does not exist, so it cannot be
  // written; the user's directory is made by the save.
  paths.config_path = paths.program_dir + "quorl.cnf";
  // Asking for the offer changes nothing by itself; paths.config_path moves to the user's
  // directory with the save below.
  EXPECT_EQ(config_save_offer(), paths.user_dir + "quorl.cnf");
  KeyScript s(&clock);
  s.key(KB_ENTER);
  use(s);
  EXPECT_EQ(config_save(), 0);
  EXPECT_NE(shot_with(s.shots, "Config file? " + paths.user_dir + "quorl.cnf"), nullptr);
  EXPECT_EQ(read_file(paths.user_dir + "quorl.cnf").size(), CONFIG_RECORD_SIZE);
  struct stat st;
  ASSERT_EQ(stat(paths.user_dir.c_str(), &st), 0);
  // The mask drops the file type bits. The directory the save made is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(paths.config_path, paths.user_dir + "quorl.cnf");

  // A program directory that can be written is offered as it is, and so
  // is a file elsewhere.
  std::filesystem::create_directory(paths.program_dir);
  paths.config_path = paths.program_dir + "quorl.cnf";
  EXPECT_EQ(config_save_offer(), paths.config_path);
  // Its directory is missing too, yet the path is offered unchanged: the user's directory stands
  // in for the program directory alone.
  paths.config_path = dir.file("none/q.cnf");
  EXPECT_EQ(config_save_offer(), paths.config_path);
}

TEST_F(ConfigSaveTest, InstallAppliesAGoodFileAndRefusesOneByteShort) {
  ConfigRecord good = active_config;
  good.main_bg = 3;
  dir.write("good.cnf", image_of(good));
  // The same good image less its last byte, so its length is the one thing wrong with it.
  dir.write("short.cnf", image_of(good).substr(0, CONFIG_RECORD_SIZE - 1));

  KeyScript s(&clock);
  // The blank at the end answers the refusal message; the good file below needs no such key.
  s.key(KB_CTRL_BACKSPACE).text("short.cnf").key(KB_ENTER).key(' ');
  use(s);
  config_install();
  EXPECT_EQ(s.left(), 0u);
  ASSERT_NE(shot_with(s.shots, "\x10 Install Configuration File \x11"), nullptr);
  const platform::Video* refused = shot_with(s.shots, "Disk error or bad configuration file/path");
  ASSERT_NE(refused, nullptr);
  EXPECT_NE(shot_with({*refused}, dir.file("short.cnf")), nullptr);
  EXPECT_EQ(active_config.main_bg, 0);
  // A refused file must not reach the edited settings either, or a later save would write its
  // values.
  EXPECT_EQ(edit_config.main_bg, 0);

  KeyScript t(&clock);
  t.key(KB_CTRL_BACKSPACE).text("good.cnf").key(KB_ENTER);
  use(t);
  config_install();
  EXPECT_EQ(paths.config_path, dir.file("good.cnf"));
  EXPECT_EQ(active_config.main_bg, 3);
  EXPECT_EQ(attr_at(12, 40), ui::make_attr(3, active_config.main_fg));

  // Esc in the file selector changes nothing.
  KeyScript u(&clock);
  u.key(KB_ESC);
  use(u);
  config_install();
  EXPECT_EQ(paths.config_path, dir.file("good.cnf"));
}
