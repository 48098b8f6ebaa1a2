// The pull-down menu driven by keys: what it shows and the codes it returns.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "platform/memory.h"
#include "shell/menu.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace platform;
using testing_support::SettingsTest;
using testing_support::SnapshotKeys;

namespace {

// An attribute byte holds the background in its high four bits and the foreground in its low four:
// 1 and 15 give 0x1F.
constexpr uint8_t NORMAL = 0x1F;     // alt_bg 1, main_fg 15
constexpr uint8_t HIGHLIGHT = 0x7F;  // second_bg 7, main_fg 15
constexpr uint8_t BORDER = 0x1B;     // alt_bg 1, border_fg 11

class MenuTest : public SettingsTest {
 protected:
  // The base fixture is set up first, then the bar is filled, because each test here runs
  // shell::main_menu.
  void SetUp() override {
    SettingsTest::SetUp();
    shell::fill_menu_bar();
  }
  // Runs the menu from a start code and returns the code chosen, 0 when Esc leaves it. The
  // fixture's own key source is put back before returning, and a key left unread fails the test,
  // so a case must list exactly the keys the menu takes.
  int run(int start, std::initializer_list<uint16_t> k) {
    snaps = SnapshotKeys(k);
    platform::set_keys(&snaps);
    const int code = shell::run_menu(shell::main_menu, start);
    platform::set_keys(&keys);
    EXPECT_EQ(snaps.left(), 0u) << "the menu ended before its keys ran out";
    return code;
  }
  // A member, not a local of run(), so that a test can look at the screens afterwards. before(n)
  // is the screen as key n found it, counted from 0; the next run() replaces them all.
  SnapshotKeys snaps;
};

using V = SnapshotKeys;

}  // namespace

TEST_F(MenuTest, TheBarWithDatabaseHighlighted) {
  EXPECT_EQ(run(200, {KB_ESC}), 0);
  const Video& s = snaps.before(0);
  EXPECT_EQ(V::text(s, 0, 0, 1), "\xC9");
  // Centred: 26 characters on an 80-column row leave 54, so 27 on each side.
  EXPECT_EQ(V::text(s, 0, 27, 26), "\x10 Pendrix DataBase V2.63 \x11");
  // Eight titles of nine columns each from column 5 make 72. Title n starts at 5 + 9 * (n - 1), so
  // Database, the second, is at 14.
  EXPECT_EQ(V::text(s, 1, 5, 72),
            "Manual   Database Form     Revise   View     Index    Print    Config   ");
  EXPECT_EQ(V::attr(s, 1, 5), NORMAL);
  for (int c = 14; c < 22; ++c) EXPECT_EQ(V::attr(s, 1, c), HIGHLIGHT) << c;
  EXPECT_EQ(V::attr(s, 1, 22), NORMAL);  // the title's trailing blank
  EXPECT_EQ(V::attr(s, 0, 0), BORDER);
  EXPECT_EQ(V::attr(s, 0, 30), BORDER);
  EXPECT_EQ(V::text(s, 22, 25, 31), "\x10 Help for selected menu item \x11");
  EXPECT_EQ(V::text(s, 23, 0, 48), "\xBA Create, modify or select an existing database.");
  EXPECT_EQ(V::attr(s, 23, 5), NORMAL);
  EXPECT_EQ(V::text(s, 3, 0, 80), std::string(80, ' '));  // nothing else drawn
}

TEST_F(MenuTest, AStartCodeWithAnItemOpensItsPullDown) {
  // A code is title * 100 + item: 305 is the fifth item of Form. Items start on row 3, so the
  // fifth is on row 7.
  EXPECT_EQ(run(305, {KB_ESC, KB_ESC}), 0);
  const Video& s = snaps.before(0);
  // The Form pull-down: columns 21..32, rows 2..11, T-pieces on the bar.
  EXPECT_EQ(V::text(s, 2, 21, 12), "\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB");
  EXPECT_EQ(V::text(s, 3, 21, 12), "\xBA Open     \xBA");
  EXPECT_EQ(V::text(s, 11, 21, 12), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(V::text(s, 7, 23, 8), "New     ");
  for (int c = 23; c < 31; ++c) EXPECT_EQ(V::attr(s, 7, c), HIGHLIGHT);
  EXPECT_EQ(V::attr(s, 7, 22), NORMAL);
  EXPECT_EQ(V::attr(s, 6, 23), NORMAL);
  EXPECT_EQ(V::text(s, 23, 1, 26), " Create a new master form.");
  for (int c = 23; c < 31; ++c) EXPECT_EQ(V::attr(s, 1, c), HIGHLIGHT);  // Form on the bar
  // The first Esc closed the pull-down: the bar describes the title again.
  EXPECT_EQ(V::text(snaps.before(1), 3, 21, 12), std::string(12, ' '));
  EXPECT_EQ(V::text(snaps.before(1), 23, 1, 43), " Create, modify or select an existing form.");
}

TEST_F(MenuTest, KeysAndTheCodesTheyChoose) {
  struct Case {
    const char* what;
    int start;
    // The list does not own its keys. They live as long as the array below because each row is
    // written in place as a braced list; rows returned from a helper function would be left
    // dangling.
    std::initializer_list<uint16_t> keys;
    int code;
  };
  // A start code ending in 00 begins on the bar alone, and Down or Enter then opens the pull-down
  // on its first item. In the digits row 2, 2 reaches 202, 8 goes back to 201, 6 to 301, 4 to 201
  // and the last 2 to 202.
  const Case cases[] = {
      {"hot letters: F opens Form, E chooses Edit", 200, {'F', 'E'}, 307},
      {"lower-case hot letters", 200, {'f', 'e'}, 307},
      {"Left on the first title goes to the last", 100, {KB_LEFT, KB_ENTER, KB_ENTER}, 801},
      {"Right on the last title goes to the first", 800, {KB_RIGHT, KB_DOWN, KB_ENTER}, 101},
      {"Up on the first item goes to the last", 200, {KB_DOWN, KB_UP, KB_ENTER}, 209},
      {"Down after the last item goes to the first", 209, {KB_DOWN, KB_ENTER}, 201},
      {"Right with a pull-down open opens the next on its first item", 200,
       {KB_DOWN, KB_DOWN, KB_DOWN, KB_RIGHT, KB_ENTER}, 301},
      {"Left with a pull-down open", 305, {KB_LEFT, KB_ENTER}, 201},
      {"digits move like the arrows", 200, {'2', '2', '8', '6', '4', '2', KB_ENTER}, 202},
      {"Esc closes the pull-down, a second Esc leaves", 200, {KB_DOWN, KB_ESC, KB_ESC}, 0},
      {"Home on the bar", 500, {KB_HOME, KB_ENTER, KB_ENTER}, 101},
      {"Home closes the pull-down", 503, {KB_HOME, KB_DOWN, KB_ENTER}, 101},
      {"End on the bar and in a pull-down", 200, {KB_END, KB_ENTER, KB_END, KB_ENTER}, 808},
      {"Space is Right on the bar and Down in a pull-down", 200, {' ', KB_DOWN, ' ', KB_ENTER}, 302},
      {"titles are not searched while a pull-down is open", 200, {KB_DOWN, 'V', KB_ENTER}, 201},
      {"keys that mean nothing change nothing", 200, {KB_UP, KB_F5, '1', KB_ENTER, KB_ENTER}, 201},
      {"with the bar alone a letter opens a title", 500, {'I', KB_ENTER}, 601},
      {"with a pull-down open a letter picks an item", 501, {'I'}, 508},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.start, c.keys), c.code) << c.what;
}

TEST_F(MenuTest, KeysThatMeanNothingBeepOnlyWhenBeepOnErrorIsOn) {
  run(200, {KB_F5, KB_ESC});
  // The bell count runs on through both runs: F5 rings once here, and the count must still be 1
  // after the Z below.
  EXPECT_EQ(display.bells(), 1);
  ui::beep_on_error = false;
  run(200, {KB_DOWN, 'Z', KB_ESC, KB_ESC});
  EXPECT_EQ(display.bells(), 1);
}

TEST_F(MenuTest, TheMenuLeavesTheScreenAndStateAsItFoundThem) {
  fill_pattern();
  // A copy, since video() is the live screen that the menu draws on.
  const Video before = platform::video();
  ui::help_set({401});
  snaps = SnapshotKeys({KB_DOWN, KB_RIGHT, KB_ENTER});
  platform::set_keys(&snaps);
  // Reads the interface state at the moment the menu asks for a key, which can't be seen once
  // run_menu has returned. Each key overwrites the values, so the checks see those at the final
  // Enter, with the Form pull-down open.
  struct Probe : platform::KeySource {
    SnapshotKeys* inner;
    int rows = 0, cols = 0, help0 = 0;
    bool key_waiting() override { return false; }
    uint16_t read_key() override {
      rows = ui::keyboard.mouse_step_rows;
      cols = ui::keyboard.mouse_step_cols;
      help0 = ui::help_context.locations[0];
      return inner->read_key();
    }
  } probe;
  probe.inner = &snaps;
  platform::set_keys(&probe);
  // Down opens Database, Right moves to Form and Enter picks its first item. Leaving by a choice
  // means the menu must also clear away a pull-down that is still open.
  EXPECT_EQ(shell::run_menu(shell::main_menu, 200), 301);
  platform::set_keys(&keys);
  EXPECT_EQ(probe.rows, 1);
  // One mouse step across is the nine columns of a title; it must be 1 again after the menu.
  EXPECT_EQ(probe.cols, 9);
  EXPECT_EQ(probe.help0, 20);
  EXPECT_EQ(ui::help_context.count, 1);
  EXPECT_EQ(ui::help_context.locations[0], 401);
  EXPECT_EQ(ui::keyboard.mouse_step_cols, 1);
  EXPECT_EQ(ui::ui_depth(), 0);
  EXPECT_EQ(ui::window_count(), 0);
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(platform::video().cells), std::end(platform::video().cells)));
}

TEST_F(MenuTest, TheMenuIsShownEvenWhenMemoryIsShort) {
  platform::mem_fail_from(2);  // the saved state is had, no window gets memory
  EXPECT_EQ(run(200, {KB_ESC}), 0);
  platform::mem_fail_from(0);
  // The title and the description line are both checked, as they stand at opposite ends of the
  // screen.
  EXPECT_EQ(V::text(snaps.before(0), 1, 14, 8), "Database");
  EXPECT_EQ(V::text(snaps.before(0), 23, 2, 6), "Create");
}
