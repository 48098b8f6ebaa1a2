// get_key: the queue and its repeats, macro playback around type-ahead,
// Ctrl+O, Ctrl+Q, Ctrl+X, the alternate prefix, the mouse and the blanker.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/keys.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::ScreenTest;

namespace {

class KeysTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    keyboard.macro_file_path = dir.file("quorl.mac");
    ui::settings.blank_minutes = 0;
  }
  std::vector<uint16_t> take(int n) {
    std::vector<uint16_t> got;
    for (int i = 0; i < n; ++i) got.push_back(get_key());
    return got;
  }
  testing_support::TempDir dir;
};

constexpr uint16_t shift_f(int n) { return static_cast<uint16_t>(KB_SHIFT_F1 + (n - 1) * 0x100); }
using testing_support::text_keys;

int shells = 0;
void count_shell() { ++shells; }

}  // namespace

TEST_F(KeysTest, PiledUpRepeatsOfCursorKeysCountOnceButLettersNever) {
  keys.type_ahead({KB_DOWN, KB_DOWN, KB_DOWN, 'h', 'e', 'l', 'l', 'o', KB_F2, KB_F2, KB_UP});
  EXPECT_EQ(take(8), (std::vector<uint16_t>{KB_DOWN, 'h', 'e', 'l', 'l', 'o', KB_F2, KB_UP}));
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(KeysTest, MacroKeysPlayBetweenTheKeysAroundThem) {
  testing_support::write_macro_file(keyboard.macro_file_path,
                                    {{shift_f(2), "other", {'q'}},
                                     {KB_SHIFT_F1, "abc", {'a', 'b', 'b', KB_DOWN, KB_DOWN}},
                                     {'B', "ctrl-o b", {'1', '2'}}});
  keys.type_ahead({'x', KB_SHIFT_F1, 'y'});
  EXPECT_EQ(take(7), (std::vector<uint16_t>{'x', 'a', 'b', 'b', KB_DOWN, KB_DOWN, 'y'}));
  EXPECT_FALSE(keyboard.playing);

  // Ctrl+O with the second key typed ahead (lower case counts as upper),
  // and Ctrl+O then Esc, which does nothing.
  keys.type_ahead({KB_CTRL_O, 'b', KB_CTRL_O, KB_ESC, 'z'});
  EXPECT_EQ(take(3), (std::vector<uint16_t>{'1', '2', 'z'}));

  // A macro key without a macro does nothing.
  keys.type_ahead({shift_f(9), 'w'});
  EXPECT_EQ(get_key(), 'w');
}

TEST_F(KeysTest, CtrlOAsksForTheSecondKeyWhenNoneIsQueued) {
  testing_support::write_macro_file(keyboard.macro_file_path, {{'7', "seven", {'s'}}});
  KeyScript script;
  script.keys({KB_CTRL_O, '7', 'e'});
  set_keys(&script);
  EXPECT_EQ(get_key(), 's');
  EXPECT_EQ(get_key(), 'e');
  set_keys(&keys);
  ASSERT_GE(script.shots.size(), 2u);
  const Video& asked = script.shots[1];  // the screen when the second key was read
  EXPECT_EQ(testing_support::shot_text(asked, 10, 25, 30), " Macro prefix: enter 2nd macro");
  EXPECT_EQ(testing_support::shot_text(asked, 11, 25, 28), " key, or ESCape to abort ...");
  EXPECT_EQ(platform::cell_char(asked.at(9, 24)), 0xC9);
  EXPECT_EQ(platform::cell_char(asked.at(12, 56)), 0xBC);
  EXPECT_EQ(row_text(10), "");  // the box is gone again
}

TEST_F(KeysTest, CtrlQStopsPlaybackAndNeverArrives) {
  testing_support::write_macro_file(keyboard.macro_file_path, {{shift_f(3), "long", text_keys("abcdef")}});
  keys.type_ahead({shift_f(3)});
  EXPECT_EQ(get_key(), 'a');
  EXPECT_TRUE(keyboard.playing);
  EXPECT_FALSE(key_available());  // macro keys do not count as waiting keys
  keys.type_ahead({KB_CTRL_Q});
  keys.type({'z'});
  EXPECT_EQ(get_key(), 'z');
  EXPECT_FALSE(keyboard.playing);
}

TEST_F(KeysTest, CtrlXRunsTheShellCommandAndIsNotReturned) {
  shells = 0;
  set_shell_command(count_shell);
  keys.type({KB_CTRL_X, 'a'});
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(shells, 1);
}

TEST_F(KeysTest, TheAlternatePrefixGivesTheKeysTerminalsCannotSend) {
  struct Case {
    uint16_t second;
    uint16_t expected;
  };
  const Case cases[] = {
      {KB_F1, KB_CTRL_F1},        {KB_F10, KB_CTRL_F10},          {shift_f(3), 0x6A00},
      {KB_LEFT, KB_CTRL_LEFT},    {KB_PGUP, KB_CTRL_PGUP},        {KB_END, KB_CTRL_END},
      {KB_TAB, KB_SHIFT_TAB},     {KB_ENTER, KB_CTRL_ENTER},      {KB_BACKSPACE, KB_CTRL_BACKSPACE},
      {'a', 0x1E00},              {'-', KB_ALT_MINUS},           {'0', KB_ALT_0},
      {KB_ALTERNATE_PREFIX, KB_ALTERNATE_PREFIX},
  };
  for (const Case& c : cases) {
    keys.type({KB_ALTERNATE_PREFIX, c.second});
    EXPECT_EQ(get_key(), c.expected) << c.second;
  }
  keys.type({KB_ALTERNATE_PREFIX, KB_ESC, 'k'});  // Esc drops the prefix
  EXPECT_EQ(get_key(), 'k');
}

TEST_F(KeysTest, MouseButtonsWheelAndStepsBecomeKeys) {
  KeyScript script;
  set_keys(&script);
  mouse_detect();
  mouse_set_steps(1, 5);
  auto report = [](int button, int row, int col, bool press = true) { return MouseReport{button, row, col, press}; };
  script.mouse(report(35, 6, 50))    // the first position: nothing yet
      .mouse(report(35, 6, 52))      // two columns: less than a step
      .mouse(report(35, 7, 52))      // a row down
      .mouse(report(35, 7, 57))      // five columns right
      .mouse(report(35, 5, 57))      // two rows up: one Up
      .mouse(report(0, 5, 57))       // left press
      .mouse(report(0, 5, 57, false))  // its release: nothing
      .mouse(report(2, 5, 57))       // right press
      .mouse(report(64, 5, 57))      // wheel
      .mouse(report(65, 5, 57))
      .mouse(report(32, 5, 52))      // a drag five columns left
      .key('k');
  const std::vector<uint16_t> expected = {KB_DOWN, KB_RIGHT, KB_UP, KB_ENTER, KB_ESC, KB_UP, KB_DOWN, KB_LEFT, 'k'};
  std::vector<uint16_t> got;
  for (size_t i = 0; i < expected.size(); ++i) got.push_back(get_key());
  set_keys(&keys);
  EXPECT_EQ(got, expected);
}

TEST_F(KeysTest, TheBlankerBlanksAfterTheIdleTimeAndEatsTheWakingKey) {
  ui::settings.blank_minutes = 1;
  fill_pattern();
  const Video before = video();
  {
    KeyScript script(&clock);
    script.idle(1090).key('k');  // one tick short: no blanking
    set_keys(&script);
    EXPECT_EQ(get_key(), 'k');
    set_keys(&keys);
  }
  KeyScript script(&clock);
  script.idle(1091 + 200).key('w').key('m');
  set_keys(&script);
  const uint32_t start = clock.ticks();
  EXPECT_EQ(get_key(), 'm');  // the waking key does not reach the program
  set_keys(&keys);
  EXPECT_GE(clock.ticks() - start, 1091u);
  int blank_shots = 0;
  for (const Video& v : script.waits) {
    std::string all;
    for (int r = 0; r < SCREEN_ROWS; ++r) all += testing_support::shot_row(v, r) + "\n";
    if (all.find(" screen protector.") != std::string::npos) {
      ++blank_shots;
      EXPECT_EQ(all.find("abc"), std::string::npos);  // nothing of the screen shows
    }
  }
  EXPECT_GE(blank_shots, 2);  // moved at least once after 181 ticks
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(video().cells), std::end(video().cells)));
  EXPECT_EQ(ui_depth(), 0);
}
