// The window library's rules: saved areas, the cursor, writing, scrolling,
// titles and the shared buffers of windows short of memory.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "tests/support/screen_fixture.h"
#include "ui/dialogs.h"
#include "ui/window.h"

using namespace ui;
using testing_support::ScreenTest;

namespace {

class WindowTest : public ScreenTest {
 protected:
  // A window from row 5, column 10 to row 14, column 49.
  void make(Window& w, int opening = OPEN_PLAIN) {
    ASSERT_EQ(window_create(opening, 5, 10, 0x1B, BORDER_DOUBLE, 0x1F, 49, 14, &w), 0);
  }
  std::vector<uint16_t> cells() {
    const auto& v = platform::video();
    return {std::begin(v.cells), std::end(v.cells)};
  }
};

}  // namespace

TEST_F(WindowTest, ShowSavesTheAreaAndHideRestoresItOnce) {
  fill_pattern();
  const auto before = cells();
  Window w;
  make(w);
  window_show(&w);
  EXPECT_EQ(char_at(5, 10), 0xC9);
  EXPECT_EQ(char_at(14, 49), 0xBC);
  EXPECT_EQ(char_at(9, 10), 0xBA);
  EXPECT_EQ(attr_at(5, 30), 0x1B);
  EXPECT_EQ(platform::cell_attr(platform::video().at(8, 20)), 0x1F);
  EXPECT_EQ(current_window(), &w);
  window_show(&w);  // already shown: nothing happens, the first save stays
  window_hide(&w);
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(current_window(), nullptr);
  platform::video().at(7, 20) = platform::make_cell('X', 7);
  window_hide(&w);  // hidden already
  EXPECT_EQ(char_at(7, 20), 'X');
  window_free(&w);
  EXPECT_EQ(window_count(), 0);
}

TEST_F(WindowTest, EveryOpeningEndsWithTheSameWindowOnScreen) {
  std::vector<std::vector<uint16_t>> results;
  for (int opening : {OPEN_PLAIN, OPEN_ROLL_DOWN, OPEN_ZOOM}) {
    fill_pattern();
    Window w;
    make(w, opening);
    window_set_title(TITLE_TOP_CENTRE, " T ", &w);
    window_buffer_printf(&w, "line one\nline two");
    window_show(&w);
    results.push_back(cells());
    EXPECT_EQ(text_at(6, 11, 8), "line one");
    EXPECT_EQ(text_at(7, 11, 8), "line two");
    window_hide(&w);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

TEST_F(WindowTest, GotoClampsToTheBorderAndMovesTheHardwareCursor) {
  Window w;
  make(w);
  window_show(&w);
  window_goto(30, 100, &w);
  EXPECT_EQ(w.cursor_row, 8);
  EXPECT_EQ(w.cursor_col, 38);
  EXPECT_EQ(window_cursor(&w), 8 * 256 + 38);
  EXPECT_EQ(platform::video().cursor_row, 14);
  EXPECT_EQ(platform::video().cursor_col, 49);
  window_goto(-3, -1, &w);
  EXPECT_EQ(window_cursor(&w), 0);
  EXPECT_EQ(platform::video().cursor_row, 6);
  EXPECT_EQ(platform::video().cursor_col, 11);
}

TEST_F(WindowTest, ControlCharactersAndWrapping) {
  Window w;
  make(w);  // inside: 8 rows of 38 columns
  window_show(&w);
  window_putc(8);  // backspace at the very start stays
  EXPECT_EQ(window_cursor(&w), 0);
  window_printf("ab\tc");
  EXPECT_EQ(text_at(6, 11, 11), "ab        c");
  window_putc(13);
  EXPECT_EQ(w.cursor_col, 0);
  window_putc(10);
  window_putc(8);  // back from column 0 goes to the end of the line above
  EXPECT_EQ(window_cursor(&w), 0 * 256 + 37);
  window_goto(7, 37, &w);
  window_printf_attr(0x4E, "Z");  // last column of the last line: scrolls up
  EXPECT_EQ(window_cursor(&w), 7 * 256 + 0);
  EXPECT_EQ(char_at(12, 48), 'Z');
  EXPECT_EQ(attr_at(12, 48), 0x4E);
  EXPECT_EQ(text_at(13, 11, 38), std::string(38, ' '));
  EXPECT_EQ(attr_at(13, 11), 0x1F);
  EXPECT_EQ(text_at(5, 10, 1), "\xC9");  // the border did not move
}

TEST_F(WindowTest, ANewLineInAOneLineWindowScrollsItsLineAway) {
  Window w;
  ASSERT_EQ(window_create(OPEN_PLAIN, 22, 0, 0x1B, BORDER_DOUBLE, 0x1F, 79, 24, &w), 0);
  window_show(&w);
  window_printf(" first description");
  window_printf("\n second");
  EXPECT_EQ(text_at(23, 1, 9), " second  ");
  EXPECT_EQ(w.cursor_row, 0);
}

TEST_F(WindowTest, ScreenWritesLeaveTheContentsAndBufferWritesShowWhenShown) {
  Window w;
  make(w);
  window_buffer_printf(&w, "kept");
  window_buffer_printf_attr(&w, 0x4F, "!");
  window_show(&w);
  EXPECT_EQ(text_at(6, 11, 5), "kept!");
  EXPECT_EQ(attr_at(6, 15), 0x4F);
  window_goto(2, 0, &w);
  window_printf("screen only");
  window_hide(&w);
  window_show(&w);
  EXPECT_EQ(text_at(8, 11, 11), std::string(11, ' '));
  // Saving the interior takes what is on the screen into the contents.
  window_goto(2, 0, &w);
  window_printf("saved");
  EXPECT_EQ(window_save_interior(), 0);
  window_hide(&w);
  window_show(&w);
  EXPECT_EQ(text_at(8, 11, 5), "saved");
  window_hide(&w);
  EXPECT_EQ(window_save_interior(), 0xFFFF);  // no current window
  EXPECT_EQ(window_restore_interior(), 0xFFFF);
  EXPECT_EQ(window_printf("x"), -1);
  EXPECT_EQ(window_putc('x'), -1);
}

TEST_F(WindowTest, ScrollingInEveryDirection) {
  Window w;
  ASSERT_EQ(window_create(OPEN_PLAIN, 0, 0, 0x1B, BORDER_DOUBLE, 0x1F, 5, 4, &w), 0);  // 3 x 4 inside
  window_show(&w);
  window_printf("abc\nefgh");  // a full line goes on to the next one
  window_printf("ijk");
  window_scroll(SCROLL_UP);
  EXPECT_EQ(text_at(1, 1, 4), "efgh");
  EXPECT_EQ(text_at(3, 1, 4), "    ");
  window_scroll(SCROLL_DOWN);
  EXPECT_EQ(text_at(1, 1, 4), "    ");
  EXPECT_EQ(text_at(2, 1, 4), "efgh");
  window_scroll(SCROLL_LEFT);
  EXPECT_EQ(text_at(2, 1, 4), "fgh ");
  window_scroll(SCROLL_RIGHT);
  EXPECT_EQ(text_at(2, 1, 4), " fgh");
  EXPECT_EQ(char_at(2, 0), 0xBA);
  EXPECT_EQ(char_at(2, 5), 0xBA);
}

TEST_F(WindowTest, TitlesOnEveryPositionAndOnlyWhenShown) {
  struct Case { int position; int row; int col; };
  // Window columns 10..49, rows 5..14; the title " Ab " is 4 long.
  const Case cases[] = {{1, 5, 12}, {2, 5, 28}, {3, 5, 44}, {4, 14, 12}, {5, 14, 28}, {6, 14, 44}, {9, 5, 12}};
  for (const auto& c : cases) {
    fill_pattern();
    Window w;
    make(w);
    window_set_title(c.position, " Ab ", &w);
    EXPECT_NE(text_at(c.row, c.col, 4), " Ab ");  // hidden: nothing drawn
    window_show(&w);
    EXPECT_EQ(text_at(c.row, c.col, 4), " Ab ") << "position " << c.position;
    EXPECT_EQ(attr_at(c.row, c.col + 1), 0x1B);
    window_hide(&w);
  }
  // On the current window a new title is drawn at once over the old one.
  Window w;
  make(w);
  window_set_title(TITLE_TOP_LEFT, " Long title ", &w);
  window_show(&w);
  EXPECT_EQ(window_set_title(TITLE_TOP_LEFT, " X ", &w), 0);
  EXPECT_EQ(text_at(5, 12, 12), " X \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
  window_hide(&w);
  window_free(&w);
  EXPECT_EQ(window_set_title(TITLE_TOP_LEFT, "x", &w), TITLE_BAD_WINDOW);
  window_free(&w);  // freeing twice does nothing
}

TEST_F(WindowTest, SelectOnlyMakesShownWindowsCurrent) {
  Window a, b;
  make(a);
  ASSERT_EQ(window_create(OPEN_PLAIN, 0, 0, 0x1B, BORDER_DOUBLE, 0x1F, 20, 3, &b), 0);
  window_show(&a);
  EXPECT_EQ(window_select(&b), &a);  // b is not shown
  window_show(&b);
  EXPECT_EQ(window_select(&a), &a);
  EXPECT_EQ(window_select(nullptr), &a);
  window_hide(&b);
  window_hide(&a);
}

TEST_F(WindowTest, WindowsShortOfMemoryShareTheSpareBuffers) {
  fill_pattern();
  const auto before = cells();
  platform::mem_fail_from(1);
  Window a, b;
  EXPECT_EQ(window_create(OPEN_PLAIN, 2, 2, 0x1B, BORDER_DOUBLE, 0x1F, 30, 8, &a), WINDOW_SHORT_OF_MEMORY);
  EXPECT_EQ(window_create(OPEN_PLAIN, 2, 2, 0x1B, BORDER_DOUBLE, 0x1F, 30, 8, &b), WINDOW_SHORT_OF_MEMORY);
  platform::mem_fail_from(0);
  EXPECT_EQ(a.contents, b.contents);
  EXPECT_EQ(a.saved_under, spare_screen_buffers().saved);
  window_show(&a);
  window_buffer_printf(&a, "A");  // lands in the shared contents
  window_show(&b);
  EXPECT_EQ(char_at(3, 3), 'A');  // b shows what a wrote
  // b's save (taken over a) replaced a's: hiding b brings back a's window,
  // and hiding a then puts back that same save.
  window_hide(&b);
  window_hide(&a);
  EXPECT_NE(cells(), before);
  EXPECT_EQ(char_at(2, 2), 0xC9);
  window_free(&a);
  window_free(&b);
  EXPECT_EQ(window_count(), 0);
}

TEST_F(WindowTest, OnTheMonochromeAdapterAWindowShortOfMemoryCannotRestore) {
  use_monochrome(true);
  fill_pattern();
  platform::mem_fail_from(1);
  Window w;
  EXPECT_EQ(window_create(OPEN_PLAIN, 2, 2, 0x70, BORDER_DOUBLE, 0x07, 30, 8, &w), WINDOW_SHORT_OF_MEMORY);
  platform::mem_fail_from(0);
  EXPECT_EQ(w.saved_under, nullptr);
  window_show(&w);
  window_hide(&w);
  EXPECT_EQ(char_at(2, 2), 0xC9);
  EXPECT_EQ(w.state, WINDOW_SHOWN);
}

TEST_F(WindowTest, OpenCheckedReportsAShortageAndLeavesNoWindow) {
  keys.type({' '});
  platform::mem_fail_from(1);
  Window w;
  EXPECT_NE(window_open_checked(5, 10, 14, 0x1B, 0x1F, 49, &w), 0);
  platform::mem_fail_from(0);
  EXPECT_EQ(w.magic, 0);
  EXPECT_EQ(window_count(), 0);
  EXPECT_EQ(keys.left(), 0u);  // the message waited for its key
}

TEST_F(WindowTest, TheFullScreenWindowKeepsTheWholeScreen) {
  fill_pattern();
  const auto before = cells();
  full_screen_window_open();
  EXPECT_EQ(row_text(0), "");
  EXPECT_EQ(attr_at(12, 40), 0);
  Window w;
  make(w);
  window_show(&w);
  window_hide(&w);
  full_screen_window_close();
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(window_count(), 1);  // w still exists until it goes out of scope
}

TEST_F(WindowTest, WhatIsDrawnBeneathShowsWhenTheWindowsOverItAreHidden) {
  // Two windows overlap over the full-screen window; cells drawn beneath
  // them leave both on the screen and come back as last drawn, in and
  // out of the overlap; a cell beside them goes straight to the screen.
  fill_pattern();
  full_screen_window_open();
  Window low, high;
  make(low);
  ASSERT_EQ(window_create(OPEN_PLAIN, 10, 30, 0x1B, BORDER_DOUBLE, 0x1F, 69, 20, &high), 0);
  window_show(&low);
  window_show(&high);
  const auto shown = cells();
  const int places[][2] = {{7, 15}, {12, 40}, {18, 60}};
  for (const auto& p : places) window_put_beneath(p[0], p[1], platform::make_cell('B', 7));
  EXPECT_EQ(cells(), shown);
  window_put_beneath(2, 2, platform::make_cell('S', 7));
  EXPECT_EQ(char_at(2, 2), 'S');
  window_hide(&high);
  EXPECT_EQ(char_at(18, 60), 'B');
  EXPECT_EQ(platform::video().at(12, 40), platform::make_cell(' ', 0x1F));  // the low window, still over it
  window_hide(&low);
  for (const auto& p : places) EXPECT_EQ(char_at(p[0], p[1]), 'B') << p[0] << "," << p[1];
  full_screen_window_close();
}
