// Loading quorl.cnf at start-up and by Config-Install, applying it, and
// the command-line switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "config/config_file.h"
#include "config/config_record.h"
#include "engine/memo.h"
#include "platform/faulty_files.h"
#include "platform/keycodes.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/files.h"
#include "tests/support/snapshot_keys.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/manual.h"
#include "ui/screen.h"

using namespace config;
using testing_support::SettingsTest;
using testing_support::SnapshotKeys;
using testing_support::TempDir;

namespace {

// Writes settings files into a scratch directory, loads them through config_load or read_switches,
// and checks what became active. A file usually starts as the image of the active settings with a
// few fields changed, and paths.config_path names it. A load gives 0 for an applied file, 1 for a
// missing one and -1 for a refused one; argument 0 reports a refusal as plain output, 1 in a box
// on the screen. An applied file also reaches state outside the record, such as the beep flags and
// the memo type, so tear-down puts globals back before the base class does its own.
class ConfigFileTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    config_file_reset();
  }
  void TearDown() override {
    config_file_reset();
    // The memo type outlives a test, and two tests here leave or set another one, so it goes back
    // to the III layout.
    engine::memo_set_type(engine::MEMO_TYPE_III);
    // Set by the /M= switch test.
    ui::keyboard.macro_file_path.clear();
    SettingsTest::TearDown();
  }
  // The image of the defaults, changed by f, as a file.
  template <typename F>
  std::string image_with(F f) {
    // f works on a copy, so the active settings stay as they were, and a field f does not touch
    // carries its active value into the file.
    ConfigRecord r = active_config;
    f(r);
    // Full size from the start, because config_to_image writes through a bare pointer and cannot
    // grow the string.
    std::string bytes(CONFIG_RECORD_SIZE, '\0');
    config_to_image(r, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
  }
  TempDir dir;
};

const std::string INVALID = "\nINVALID CONFIG FILE: ";

}  // namespace

TEST_F(ConfigFileTest, StartUpRefusesFilesThatAreNotAnImage) {
  struct Case { const char* what; std::string bytes; };
  // Right size and wrong mark; the two cases of wrong size start with a good 1. Each of these
  // three therefore breaks one rule alone.
  std::string zero_first(CONFIG_RECORD_SIZE, '\1');
  zero_first[0] = 0;
  const Case cases[] = {
      {"one byte short", std::string(CONFIG_RECORD_SIZE - 1, '\1')},
      {"one byte long", std::string(CONFIG_RECORD_SIZE + 1, '\1')},
      {"first byte not 1", zero_first},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    dir.write("quorl.cnf", c.bytes);
    paths.config_path = dir.file("quorl.cnf");
    const ConfigRecord before = active_config;
    display.clear_plain_output();
    // One key for the "Press any key" wait; none left afterwards shows that the load did wait.
    keys.type({' '});
    EXPECT_EQ(config_load(0), -1) << c.what;
    EXPECT_EQ(display.plain_output(), INVALID + paths.config_path + "\nPress any key to continue ...\n") << c.what;
    EXPECT_EQ(keys.left(), 0u) << c.what;
    EXPECT_EQ(std::memcmp(&active_config, &before, sizeof before), 0) << c.what;
    EXPECT_EQ(std::memcmp(&edit_config, &before, sizeof before), 0) << c.what;
  }
}

TEST_F(ConfigFileTest, AMissingFileIsSilent) {
  paths.config_path = dir.file("quorl.cnf");
  // 1 sets a missing file apart from a bad one: no message, no key awaited, and the default of 132
  // lines stays.
  EXPECT_EQ(config_load(0), 1);
  EXPECT_EQ(display.plain_output(), "");
  EXPECT_EQ(active_config.max_form_lines, 132);
}

TEST_F(ConfigFileTest, AllZerosAfterTheMarkIsAcceptedWithTheFormSizeRepaired) {
  std::string bytes(CONFIG_RECORD_SIZE, '\0');
  bytes[0] = 1;
  dir.write("QUORL.CNF", bytes);  // found whatever the case of its name
  paths.config_path = dir.file("quorl.cnf");
  // Starts from the other layout, so the III expected below has to come from the zero in the file.
  engine::memo_set_type(engine::MEMO_TYPE_IV);
  EXPECT_EQ(config_load(0), 0);
  // A form of 0 lines or columns becomes 132, while zeros in colours and beep flags are taken as
  // real values.
  EXPECT_EQ(active_config.max_form_lines, 132);
  EXPECT_EQ(active_config.max_form_columns, 132);
  EXPECT_EQ(active_config.main_bg, 0);
  EXPECT_EQ(active_config.border_fg, 0);
  EXPECT_EQ(active_config.second_bg, 0);
  EXPECT_FALSE(ui::beep_on_error);
  EXPECT_FALSE(ui::beep_on_save);
  EXPECT_EQ(engine::memo_type(), engine::MEMO_TYPE_III);
}

TEST_F(ConfigFileTest, ApplyMakesTheFileActiveAndTellsTheWorkingCopies) {
  // The directory the program runs from; the image below stores another one, to show which of the
  // two wins.
  set_text_field(active_config.program_dir, CONFIG_DIR_SIZE, "/opt/quorl/lib/quorl/");
  dir.write("q.cnf", image_with([](ConfigRecord& r) {
    r.max_form_lines = 200;
    r.max_form_columns = 80;
    r.printer_port = 2;
    r.beep_on_error = 0;
    r.main_fg = 14;
    r.dbase4_memo = 1;
    std::strcpy(r.program_dir, "/stored/elsewhere/");
  }));
  // Static, because the callback is a lambda without captures; cleared, because a static keeps its
  // content when the test is repeated.
  static std::vector<int> seen;
  seen.clear();
  config_on_apply([](const ConfigRecord& r) { seen.push_back(r.max_form_lines); });
  paths.config_path = dir.file("q.cnf");
  EXPECT_EQ(config_load(0), 0);
  EXPECT_EQ(active_config.max_form_lines, 200);
  EXPECT_EQ(active_config.max_form_columns, 80);
  EXPECT_EQ(active_config.main_fg, 14);
  EXPECT_EQ(printer_port_in_use, 2);
  EXPECT_FALSE(ui::beep_on_error);
  EXPECT_TRUE(ui::beep_on_save);
  EXPECT_EQ(engine::memo_type(), engine::MEMO_TYPE_IV);
  // One entry means one call, and 200 means the callback got the new record rather than the old
  // one.
  EXPECT_EQ(seen, std::vector<int>{200});
  // The program directory is never kept for a save, and the one in a file
  // never replaces the directory the program runs from.
  EXPECT_EQ(edit_config.program_dir[0], 0);
  EXPECT_EQ(edit_config.max_form_lines, 200);
  EXPECT_STREQ(active_config.program_dir, "/opt/quorl/lib/quorl/");
  EXPECT_EQ(ui::manual_dir(), "/opt/quorl/lib/quorl/");
}

TEST_F(ConfigFileTest, AFileSavedByTheProgramKeepsTheManualInTheProgramDirectory) {
  // What a save writes: the program directory emptied.
  set_text_field(active_config.program_dir, CONFIG_DIR_SIZE, "/opt/quorl/lib/quorl/");
  dir.write("quorl.cnf", image_with([](ConfigRecord& r) { std::memset(r.program_dir, 0, CONFIG_DIR_SIZE); }));
  paths.config_path = dir.file("quorl.cnf");
  EXPECT_EQ(config_load(0), 0);
  EXPECT_EQ(ui::manual_dir(), "/opt/quorl/lib/quorl/");
  // A second apply (a later save) keeps it too.
  config_apply();
  EXPECT_EQ(ui::manual_dir(), "/opt/quorl/lib/quorl/");
  EXPECT_EQ(edit_config.program_dir[0], 0);
}

TEST_F(ConfigFileTest, ConfigInstallReportsARefusalInABoxAndClearsTheScreenOnSuccess) {
  paths.config_path = dir.file("bad.cnf");
  dir.write("bad.cnf", "short");
  // Keeps a copy of the screen at each key read, so the box can be examined after it has closed.
  SnapshotKeys k({' '});
  platform::set_keys(&k);
  EXPECT_EQ(config_load(1), -1);
  ASSERT_EQ(k.shots.size(), 1u);
  const std::string detail = "Disk error or bad configuration file/path";
  // The detail has 41 characters, so the width is at least 46, and then the column is (78 - 46) /
  // 2 + 1 = 17. A longer path widens the box and moves it left.
  const int width = std::max<int>(40, static_cast<int>(std::max(paths.config_path.size(), detail.size())) + 5);
  const int col = (78 - width) / 2 + 1;
  const std::string line1 = " " + paths.config_path;
  EXPECT_EQ(SnapshotKeys::text(k.shots[0], 10, col, static_cast<int>(line1.size())), line1);
  EXPECT_EQ(SnapshotKeys::text(k.shots[0], 11, col, 43), " " + detail + ".");
  EXPECT_EQ(display.plain_output(), "");

  // Gives the successful load something to clear, so that the empty row below proves it.
  fill_pattern();
  dir.write("good.cnf", image_with([](ConfigRecord& r) { r.main_bg = 1; r.main_fg = 14; }));
  paths.config_path = dir.file("good.cnf");
  EXPECT_EQ(config_load(1), 0);
  EXPECT_EQ(row_text(10), "");
  // Background 1 in the high four bits and foreground 14 in the low four, as the new file sets
  // them.
  EXPECT_EQ(attr_at(10, 10), 0x1E);
  // k is a local, so the fixture's keys must be back in place before it goes.
  platform::set_keys(&keys);
}

TEST_F(ConfigFileTest, AReadFailureCountsAsABadFile) {
  dir.write("quorl.cnf", image_with([](ConfigRecord&) {}));
  paths.config_path = dir.file("quorl.cnf");
  platform::FaultyFiles faulty(platform::files());
  platform::Files* old = platform::set_files(&faulty);
  // The file on disk is whole; the first read is cut short at 100 bytes, and that alone makes the
  // load refuse it.
  faulty.short_transfer(platform::FileOp::read, 1, 100);
  keys.type({' '});
  EXPECT_EQ(config_load(0), -1);
  platform::set_files(old);
  // rfind from position 0 tests that the output starts with the message.
  EXPECT_EQ(display.plain_output().rfind(INVALID, 0), 0u);
}

TEST_F(ConfigFileTest, SwitchesNameTheFilesAndBadOnesAreReportedOneByOne) {
  dir.write("my.cnf", image_with([](ConfigRecord& r) { r.blank_minutes = 9; }));
  const std::string cfg = "/c=" + dir.file("MY.CNF");
  const std::string mac = "/M=" + dir.path() + "\\keys.mac";
  // /X=1 is an unknown switch, /C lacks its value and C=x lacks its slash. The two good ones show
  // that the letter may be in either case.
  std::vector<std::string> args = {"quorl", "/X=1", cfg, "/C", mac, "C=x"};
  std::vector<char*> argv;
  // The pointers reach into the strings of args, so args must not grow or shrink after this.
  for (auto& a : args) argv.push_back(a.data());
  // One key for each of the three refusals.
  keys.type({' ', ' ', ' '});
  read_switches(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(display.plain_output(),
            "\nINVALID COMMAND SWITCH: /X=1\nPress any key to continue ...\n"
            "\nINVALID COMMAND SWITCH: /C\nPress any key to continue ...\n"
            "\nINVALID COMMAND SWITCH: C=x\nPress any key to continue ...\n");
  // The path stays as typed although the file is my.cnf, and the 9 below shows that it was found.
  EXPECT_EQ(paths.config_path, dir.file("MY.CNF"));
  EXPECT_EQ(active_config.blank_minutes, 9);
  EXPECT_EQ(ui::keyboard.macro_file_path, dir.path() + "/keys.mac");
}
