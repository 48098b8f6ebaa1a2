// ui_push and ui_pop: the current window, cursors, shape and help context.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "tests/support/screen_fixture.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace ui;
using testing_support::ScreenTest;

using UiStateTest = ScreenTest;

TEST_F(UiStateTest, PopGivesBackTheHelpContextExactly) {
  help_set({200, 201});
  // The argument decides what the new level starts with: 1 keeps the help context, 0 empties it.
  // Either way the old one is saved.
  ui_push(1);
  EXPECT_EQ(help_context.count, 2);  // kept
  ui_push(0);                        // a dialog that empties it
  EXPECT_EQ(help_context.count, 0);
  help_set({910});
  ui_pop();
  EXPECT_EQ(help_context.count, 2);
  EXPECT_EQ(help_context.locations[0], 200);
  EXPECT_EQ(help_context.locations[1], 201);
  ui_pop();
  EXPECT_EQ(ui_depth(), 0);
  ui_pop();  // nothing saved: nothing happens
  EXPECT_EQ(help_context.count, 2);
}

TEST_F(UiStateTest, PopRestoresWindowCursorShapeAndVisibility) {
  Window w;
  ASSERT_EQ(window_create(OPEN_PLAIN, 5, 10, 0x1B, BORDER_DOUBLE, 0x1F, 49, 14, &w), 0);
  window_show(&w);
  // Row 2, column 3 inside the window. Its corner is at 5, 10 and the border takes one cell, so on
  // the screen this is 5 + 1 + 2 = 8 and 10 + 1 + 3 = 14.
  window_goto(2, 3, &w);
  cursor_block();
  cursor_show();
  ui_push(1);

  // From here on the current window, the cursor's place, its shape and its visibility are changed,
  // so that the pop has to restore each of them.
  Window inner;
  ASSERT_EQ(window_create(OPEN_PLAIN, 0, 0, 0x1B, BORDER_DOUBLE, 0x1F, 20, 3, &inner), 0);
  window_show(&inner);
  window_select(&w);
  window_goto(6, 6, &w);
  cursor_normal();
  cursor_hide();
  window_select(&inner);
  window_hide(&inner);

  ui_pop();
  EXPECT_EQ(current_window(), &w);
  // Row and column come packed in one number, the row times 256 plus the column.
  EXPECT_EQ(window_cursor(&w), 2 * 256 + 3);
  EXPECT_EQ(platform::video().cursor_row, 8);
  EXPECT_EQ(platform::video().cursor_col, 14);
  EXPECT_TRUE(cursor_state.visible);
  EXPECT_TRUE(platform::video().cursor_visible());
  EXPECT_EQ(cursor_state.start, 0);  // the block again
  window_hide(&w);
}

TEST_F(UiStateTest, AWindowReleasedMeanwhileIsNotMadeCurrent) {
  ui_push(1);
  {
    Window w;
    ASSERT_EQ(window_create(OPEN_PLAIN, 5, 10, 0x1B, BORDER_DOUBLE, 0x1F, 49, 14, &w), 0);
    window_show(&w);
    // The saved state now refers to a window that ends with this block. The pop must notice that
    // and leave no window current.
    ui_push(1);  // saves w as current
    window_hide(&w);
  }  // w is gone
  ui_pop();
  EXPECT_EQ(current_window(), nullptr);
  ui_pop();
}

TEST_F(UiStateTest, MoreThanTenPushesAreIgnored) {
  // Pushes 0 to 9 are saved and the last two are dropped, so the deepest entry holds help location
  // 0 and ten pops reach it.
  for (int i = 0; i < 12; ++i) {
    help_set({i});
    ui_push(1);
  }
  EXPECT_EQ(ui_depth(), UI_STACK_MAX);
  // The pops beyond the tenth give back older states.
  for (int i = 0; i < 10; ++i) ui_pop();
  EXPECT_EQ(help_context.locations[0], 0);
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(UiStateTest, APushWithoutMemoryShowsTheMessageAndSavesNothing) {
  keys.type({' '});
  // Allocations fail from the first one on; the call with 0 ends that before the checks.
  platform::mem_fail_from(1);
  ui_push(1);
  platform::mem_fail_from(0);
  EXPECT_EQ(ui_depth(), 0);
  EXPECT_EQ(keys.left(), 0u);  // the message waited for its key
  // The message's own window has to be gone as well.
  EXPECT_EQ(window_count(), 0);
}
