// The first message boxes: error boxes and yes/no questions.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/uistate.h"

using namespace ui;
using testing_support::ScreenTest;
using testing_support::SnapshotKeys;

namespace {

using DialogTest = ScreenTest;

// Checks the question and error boxes by the screen as it was when they waited for a key, and by
// what is left once they are answered. A test hands its keys to a SnapshotKeys, calls the dialog,
// gives the fixture's keys back and then reads the shots. The boxes appear in a window of their
// own, or inside work_window when that is open and the text fits; tests of the second kind create
// the window and free it themselves.
uint8_t cell_char(const platform::Video& v, int r, int c) { return platform::cell_char(v.at(r, c)); }
constexpr auto& text = SnapshotKeys::text;

}  // namespace

TEST_F(DialogTest, AskYesNoBoxAndAnswers) {
  struct Case { std::vector<uint16_t> keys; int result; };
  // Esc counts as No. In the last case three keys are passed over before Y, so four shots are
  // expected.
  const Case cases[] = {{{'y'}, 1}, {{'N'}, 0}, {{platform::KB_ESC}, 0}, {{'x', '5', platform::KB_F2, 'Y'}, 1}};
  for (const auto& c : cases) {
    SnapshotKeys k(c.keys);
    platform::set_keys(&k);
    fill_pattern();
    const auto before = platform::video();
    EXPECT_EQ(ask_yes_no("Exit Pendrix DataBase.  Are you sure"), c.result);
    platform::set_keys(&keys);
    // Ends the test here if the box read too few keys, since shots[0] below is not range-checked.
    ASSERT_EQ(k.shots.size(), c.keys.size());  // other keys are read and ignored
    const platform::Video& shot = k.shots[0];
    // 42 characters + 5 = 47 wide: columns 15..63, rows 9..13.
    EXPECT_EQ(cell_char(shot, 9, 15), 0xC9);
    EXPECT_EQ(cell_char(shot, 13, 63), 0xBC);
    EXPECT_EQ(text(shot, 9, 34, 12), "\x10 Question \x11");
    EXPECT_EQ(text(shot, 11, 16, 45), " Exit Pendrix DataBase.  Are you sure (Y/N)? ");
    EXPECT_EQ(platform::cell_attr(shot.at(11, 20)), make_attr(7, 15));
    EXPECT_EQ(platform::cell_attr(shot.at(9, 20)), make_attr(7, 11));
    EXPECT_TRUE(shot.cursor_visible());
    EXPECT_EQ(shot.cursor_row, 11);
    // The text starts in column 16 and is 45 cells long, so the cursor waits in column 61, right
    // after it.
    EXPECT_EQ(shot.cursor_col, 61);
    EXPECT_EQ(platform::video().cursor_visible(), before.cursor_visible());
    EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
              std::vector<uint16_t>(std::begin(platform::video().cells), std::end(platform::video().cells)));
    EXPECT_EQ(ui_depth(), 0);
  }
}

TEST_F(DialogTest, QuestionsDropTypeAhead) {
  // If the Y typed ahead were kept, the answer would be 1; the 0 shows that it was dropped and the
  // N typed afterwards was read.
  keys.type_ahead({'Y'});
  keys.type({'N'});
  EXPECT_EQ(ask_yes_no("Sure"), 0);
}

TEST_F(DialogTest, ErrorBoxRowsFollowTheText) {
  struct Case { std::string text; int width; int bottom; };
  // The width is the text plus 5, held between 40 and 78: 60 letters give 65, "Short" is raised to
  // 40, and 80 letters would need 85, so they are cut to 78 and take a second row. Further rows
  // push the bottom down from 13, to 15 for three lines.
  const Case cases[] = {
      {"Short", 40, 13},
      {std::string(80, 'x'), 78, 14},
      {"two\nnew\nlines", 40, 15},
      {std::string(60, 'y'), 65, 13},
  };
  for (const auto& c : cases) {
    SnapshotKeys k({' '});
    platform::set_keys(&k);
    error_box(c.text.c_str());
    platform::set_keys(&keys);
    ASSERT_EQ(k.shots.size(), 1u);
    const platform::Video& shot = k.shots[0];
    // Width 40 gives left 19 and a right border in column 60; width 78 gives 0 and 79, the full
    // screen.
    const int left = (78 - c.width) / 2;
    EXPECT_EQ(cell_char(shot, 8, left), 0xC9) << c.text;
    EXPECT_EQ(cell_char(shot, c.bottom, left + c.width + 1), 0xBC) << c.text;
    EXPECT_EQ(text(shot, 8, left + (c.width + 1 - 10 + 2) / 2, 10), "\x10 Error! \x11") << c.text;
    EXPECT_EQ(display.bells() > 0, true);
  }
}

TEST_F(DialogTest, ErrorGoesIntoTheWorkWindowWhenItFits) {
  ASSERT_EQ(window_create(OPEN_PLAIN, 5, 5, 0x7B, BORDER_DOUBLE, 0x7F, 74, 14, &work_window), 0);
  window_show(&work_window);
  // Counted inside the window: 3 comes out on screen row 10, with the prompt on the row below.
  message_row = 3;
  SnapshotKeys k({' '});
  platform::set_keys(&k);
  error_box("Matching record not found");
  platform::set_keys(&keys);
  const platform::Video& shot = k.shots[0];
  EXPECT_EQ(text(shot, 10, 7, 33), "ERROR: Matching record not found.");
  EXPECT_EQ(text(shot, 11, 6, 31), " Press any key to continue ... ");
  // row_text drops blanks at the end of the row, but the window's right border keeps it long
  // enough for substr.
  EXPECT_EQ(row_text(10).substr(6, 10), std::string(10, ' '));  // cleared after the key
  window_hide(&work_window);
  window_free(&work_window);
}

TEST_F(DialogTest, OutOfMemoryMessageKeepsTheHelpAndBalance) {
  // Set beforehand to show that the message, whatever help it uses itself, leaves the caller's in
  // place.
  help_set({201});
  SnapshotKeys k({' '});
  platform::set_keys(&k);
  msg_out_of_memory();
  platform::set_keys(&keys);
  const platform::Video& shot = k.shots[0];
  EXPECT_EQ(text(shot, 10, 13, 49), " Insufficient memory - this command can't finish.");
  EXPECT_EQ(text(shot, 11, 13, 31), " You may have to restart QUORL.");
  EXPECT_EQ(help_context.locations[0], 201);
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(DialogTest, AQuestionGoesIntoTheWorkWindowWhenItFits) {
  ASSERT_EQ(window_create(OPEN_PLAIN, 5, 5, 0x7B, BORDER_DOUBLE, 0x7F, 74, 14, &work_window), 0);
  window_show(&work_window);
  message_row = 2;
  // The q is passed over here too, so the question behaves as it does in its own box.
  SnapshotKeys k({'q', 'n'});
  platform::set_keys(&k);
  EXPECT_EQ(ask_yes_no("Overwrite it"), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(text(k.shots[0], 9, 7, 20), "Overwrite it (Y/N)? ");
  EXPECT_EQ(window_count(), 1);  // no box of its own
  window_hide(&work_window);
  window_free(&work_window);
}
