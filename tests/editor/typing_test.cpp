// Typing, deleting, the attribute keys, cursor movement and what each
// records for the screen to redraw.
#include <gtest/gtest.h>

#include "config/config_record.h"
#include "editor/cursor.h"
#include "editor/typing.h"
#include "tests/editor/editor_fixture.h"
#include "ui/colours.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

TEST_F(EditorTest, TypingOverwritesAndInsertsUpToTheEndOfTheLine) {
  start({"abcdef"}, 10);
  go(0, 1);
  type_text("X");
  EXPECT_EQ(line_text(0), "aXcdef");
  EXPECT_EQ(cursor_column(), 2);
  EXPECT_TRUE(st.modified);

  press(toggle_insert);
  EXPECT_EQ(form.insert_mode, 1);
  EXPECT_TRUE(st.damage.status);
  type_text("YZ");
  EXPECT_EQ(line_text(0), "aXYZcdef");
  // The line is full: the last character of the run is lost.
  type_text("123");
  // Eight characters and three more make 11 in a line of 10, so the f is pushed out, without a
  // beep.
  EXPECT_EQ(line_text(0), "aXYZ123cde");
  // At the last column the character is placed and the cursor stays.
  go(0, 9);
  type_text("!");
  EXPECT_EQ(line_text(0), "aXYZ123cd!");
  EXPECT_EQ(cursor_column(), 9);
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(EditorTest, ABorderedFormNeverMovesTextIntoItsLastColumn) {
  start({"┌────────┐", "│abc     │", "│defghij │", "└────────┘"}, 10);
  EXPECT_EQ(cursor_line(), 1);  // the editor starts inside the border
  EXPECT_EQ(cursor_column(), 1);
  press(toggle_insert);
  type_text("XYZ");
  EXPECT_EQ(line_text(1), "│XYZabc  │");
  type_text("12345");
  // Eight columns lie inside the border. With eight characters inserted from the first of them,
  // abc is pushed out and the border in column 9 stays put.
  EXPECT_EQ(line_text(1), "│XYZ12345│");
  EXPECT_EQ(cursor_column(), 8);  // kept off the border
  go(2, 1);
  press(delete_character);
  // Only columns 1 to 8 close up: the freed blank appears in column 8, before the border, not in
  // column 9.
  EXPECT_EQ(line_text(2), "│efghij  │");
  go(2, 1);
  press(backspace);  // would land on the border
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(line_text(2), "│efghij  │");
}

TEST_F(EditorTest, DeleteAndBackspaceCloseTheRun) {
  start({"abcdef", "ghijkl"}, 8);
  go(0, 2);
  press(delete_character);
  EXPECT_EQ(line_text(0), "abdef");
  press(backspace);
  EXPECT_EQ(line_text(0), "adef");
  EXPECT_EQ(cursor_column(), 1);
  // At the first column Backspace deletes without moving.
  go(1, 0);
  press(backspace);
  EXPECT_EQ(line_text(1), "hijkl");
  EXPECT_EQ(cursor_column(), 0);
  // The freed last cell is a blank with attribute 0.
  forms::form_attr(1, 7) = forms::ATTR_BOLD;
  press(delete_character);
  EXPECT_EQ(forms::form_char(1, 7), ' ');
  EXPECT_EQ(forms::form_attr(1, 7), 0);
}

TEST_F(EditorTest, ProtectedCellsRefuseTypingAndDeleting) {
  start({"ab"}, 8);
  forms::form_attr(0, 0) = forms::ATTR_PROTECTED;
  go(0, 0);
  type_text("X");
  press(delete_character);
  press(attribute_bold);
  EXPECT_EQ(ui.beeps, 3);
  EXPECT_EQ(line_text(0), "ab");
  EXPECT_FALSE(st.modified);
  // Insert mode stops at a protected cell: it is never pushed along.
  forms::form_attr(0, 0) = 0;
  forms::form_attr(0, 4) = forms::ATTR_PROTECTED;
  forms::form_char(0, 4) = 'P';
  press(toggle_insert);
  type_text("XYZ");
  // Insert mode may shift columns 0 to 3 here, "ab" and two blanks. X and Y use up the blanks, Z
  // pushes out the b, and P keeps column 4.
  EXPECT_EQ(line_text(0), "XYZaP");
}

TEST_F(EditorTest, TypedLineGraphicsClearTheCellsAttributesAndLettersKeepThem) {
  struct Case {
    const char* typed;
    forms::CellAttr before, after;
  };
  // The ~ is character 126, right at the limit, so it must keep both its bits; the line graphic
  // and character 128 clear the cell to 0.
  const Case cases[] = {
      {"x", forms::ATTR_UNDERLINE, forms::ATTR_UNDERLINE},
      {"~", forms::ATTR_BOLD | forms::ATTR_USER2, forms::ATTR_BOLD | forms::ATTR_USER2},
      {"─", forms::ATTR_UNDERLINE, 0},
      {"Ç", forms::ATTR_BOLD, 0},  // 128: above 126
  };
  for (const Case& c : cases) {
    start({""}, 8);
    forms::form_attr(0, 0) = c.before;
    type_text(c.typed);
    EXPECT_EQ(forms::form_attr(0, 0), c.after) << c.typed;
    EXPECT_EQ(line_text(0), c.typed);
  }
}

TEST_F(EditorTest, AttributeKeysToggleOneBitAndStepRight) {
  struct Case {
    EditorCommand key;
    forms::CellAttr bit;
  };
  const Case cases[] = {{attribute_bold, forms::ATTR_BOLD},   {attribute_underline, forms::ATTR_UNDERLINE},
                        {attribute_user1, forms::ATTR_USER1}, {attribute_user2, forms::ATTR_USER2},
                        {attribute_user3, forms::ATTR_USER3}, {attribute_user4, forms::ATTR_USER4}};
  for (const Case& c : cases) {
    start({"abc"}, 8);
    // The bit under test begins clear. For the other five keys ATTR_USER1 begins set, which shows
    // that a key leaves the other bits alone.
    forms::form_attr(0, 0) = forms::ATTR_USER1 & ~c.bit;
    const forms::CellAttr before = forms::form_attr(0, 0);
    press(c.key);
    EXPECT_EQ(forms::form_attr(0, 0), before ^ c.bit);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_TRUE(st.modified);
    // The first press moved the cursor to column 1, so it has to go back for the second to reach
    // the same cell.
    go(0, 0);
    press(c.key);
    EXPECT_EQ(forms::form_attr(0, 0), before);
  }
  // The cell is drawn in its new colour.
  start({"abc"}, 8);
  press(attribute_bold);
  const auto& cfg = config::active_config;
  EXPECT_EQ(forms::form_colour(0, 0), ui::make_attr(cfg.main_bg, cfg.form_bold_fg));
  EXPECT_EQ(cursor_attribute(), 0);  // the cursor is on the next cell
}

TEST_F(EditorTest, PaletteKeysTypeEachPositionOfTheSet) {
  start({""}, 40);
  for (int position = 0; position < forms::LINE_PALETTE_SIZE; ++position) press(PALETTE_KEY_COMMANDS[position]);
  EXPECT_EQ(line_text(0), "┌┐└┘─│├┤┬┴┼ ░▒▓█▌▐▀▄");
}

// The cursor keys on a form of 100 lines by 120 columns, in a window of 23
// by 80: the position reached and the view's origin.
TEST_F(EditorTest, CursorJumpsKeepInTheFormAndOffItsBorder) {
  // The fields line and column say where the cursor is put, to_line and to_column where it must
  // end, all as form positions from 0; first_line and first_column are the form cell at the
  // window's top left.
  struct Case {
    const char* name;
    bool bordered;
    int line, column;
    EditorCommand key;
    int presses;
    int to_line, to_column, first_line, first_column;
  };
  const Case cases[] = {
      {"Home", false, 10, 100, cursor_home, 1, 10, 0, 0, 0},
      {"End", false, 10, 5, cursor_end, 1, 10, 119, 0, 40},
      {"Ctrl-Home", false, 50, 50, form_top, 1, 0, 0, 0, 0},
      {"Ctrl-End", false, 5, 5, form_bottom, 1, 99, 0, 77, 0},
      {"PgDn", false, 5, 5, page_down, 1, 28, 5, 23, 0},
      {"PgUp", false, 28, 5, page_up, 1, 22, 5, 0, 0},
      {"Ctrl-PgUp", false, 30, 9, window_top, 1, 8, 0, 8, 0},
      {"Ctrl-PgUp twice", false, 30, 9, window_top, 2, 0, 0, 0, 0},
      {"Ctrl-PgDn", false, 3, 9, window_bottom, 1, 22, 0, 0, 0},
      {"Ctrl-PgDn twice", false, 3, 9, window_bottom, 2, 99, 0, 77, 0},
      {"Enter", false, 10, 100, next_line, 1, 11, 0, 0, 0},
      {"Tab", false, 4, 3, tab_forward, 1, 4, 7, 0, 0},
      {"Tab beyond the window", false, 4, 79, tab_forward, 1, 4, 87, 0, 11},
      {"Shift-Tab", false, 4, 87, tab_back, 1, 4, 79, 0, 11},
      {"Shift-Tab before the first stop", false, 4, 5, tab_back, 1, 4, 0, 0, 0},
      {"Home bordered", true, 10, 100, cursor_home, 1, 10, 1, 0, 0},
      {"End bordered", true, 10, 5, cursor_end, 1, 10, 118, 0, 40},
      {"Ctrl-Home bordered", true, 50, 50, form_top, 1, 1, 1, 0, 0},
      {"Ctrl-End bordered", true, 5, 5, form_bottom, 1, 98, 1, 77, 0},
      {"Enter bordered", true, 10, 50, next_line, 1, 11, 1, 0, 0},
      {"Ctrl-PgUp bordered", true, 30, 9, window_top, 2, 1, 1, 0, 0},
      {"Ctrl-PgDn bordered", true, 3, 9, window_bottom, 2, 98, 1, 77, 0},
      {"Up at the border", true, 1, 5, cursor_up, 1, 1, 5, 0, 0},
      {"Left at the border", true, 5, 1, cursor_left, 1, 5, 1, 0, 0},
      {"Right at the border", true, 5, 118, cursor_right, 1, 5, 118, 0, 40},
      {"Down at the border", true, 98, 5, cursor_down, 1, 98, 5, 76, 0},
      {"Tab to the last column", true, 5, 115, tab_forward, 1, 5, 118, 0, 39},
  };
  for (const Case& c : cases) {
    start_blank(100, 120);
    // Line graphics in the four corners are enough for the form to count as bordered; its sides
    // stay blank.
    if (c.bordered)
      forms::form_char(0, 0) = forms::form_char(0, 119) = forms::form_char(99, 0) = forms::form_char(99, 119) = 0xC5;
    // Runs after the corners are in place, so that the editor starts on the finished form.
    editor_start(st);
    go(c.line, c.column);
    press(c.key, c.presses);
    EXPECT_EQ(cursor_line(), c.to_line) << c.name;
    EXPECT_EQ(cursor_column(), c.to_column) << c.name;
    EXPECT_EQ(form.first_line, c.first_line) << c.name;
    EXPECT_EQ(form.first_column, c.first_column) << c.name;
  }
}

// The arrows one after the other on a form of 100 lines by 120 columns:
// the cursor's place in the window and the view's origin after each run.
TEST_F(EditorTest, ArrowsScrollWithinTheMargins) {
  // The cursor fields are window positions here: the form's line is first_line + cursor_line, and
  // its column first_column + cursor_column.
  struct Step {
    const char* what;
    EditorCommand key;
    int presses;
    int cursor_line, cursor_column, first_line, first_column;
  };
  // Each step goes on from the last, so their order is fixed. Going right, the cursor holds at
  // window column 76 while the view scrolls; once the view is at its limit of 40, it runs on to
  // 79, form column 40 + 79 = 119. From there 77 presses left lead to 2, and 40 more scroll the
  // view back to 0.
  const Step steps[] = {
      {"Right up to the margin", cursor_right, 76, 0, 76, 0, 0},
      {"Right at the margin scrolls", cursor_right, 1, 0, 76, 0, 1},
      {"Right at the form's right edge", cursor_right, 200, 0, 79, 0, 40},
      {"Left down to window column 2", cursor_left, 77, 0, 2, 0, 40},
      {"Left at column 2 scrolls", cursor_left, 40, 0, 2, 0, 0},
      {"Left at the form's left edge", cursor_left, 5, 0, 0, 0, 0},
      {"Down up to the margin", cursor_down, 21, 21, 0, 0, 0},
      {"Down at the margin scrolls", cursor_down, 3, 21, 0, 3, 0},
      {"Up down to the margin", cursor_up, 20, 1, 0, 3, 0},
      {"Up at the margin scrolls", cursor_up, 1, 1, 0, 2, 0},
      {"Up at the form's top", cursor_up, 10, 0, 0, 0, 0},
  };
  start_blank(100, 120);
  for (const Step& s : steps) {
    press(s.key, s.presses);
    EXPECT_EQ(form.cursor_line, s.cursor_line) << s.what;
    EXPECT_EQ(form.cursor_column, s.cursor_column) << s.what;
    EXPECT_EQ(form.first_line, s.first_line) << s.what;
    EXPECT_EQ(form.first_column, s.first_column) << s.what;
  }
}

TEST_F(EditorTest, ANarrowFormNeverScrollsAndTabStopsAtItsLastColumn) {
  start({"x"}, 36);
  press(cursor_right, 50);
  EXPECT_EQ(cursor_column(), 35);
  EXPECT_EQ(form.first_column, 0);
  go(0, 0);
  // The four stops are 7, 15, 23 and 31. The next would be 39, beyond the form's last column, so
  // the fifth Tab ends at 35.
  press(tab_forward, 4);
  EXPECT_EQ(cursor_column(), 31);
  press(tab_forward);
  EXPECT_EQ(cursor_column(), 35);
  EXPECT_FALSE(st.damage.view);
}

TEST_F(EditorTest, CommandsRecordOnlyWhatTheyChanged) {
  start_blank(60, 120);
  type_text("abcdef");
  go(0, 0);
  // Drops what typing the text recorded, so that the checks below see only what follows.
  st.damage = Damage{};
  press(cursor_right);
  EXPECT_FALSE(st.damage.any());  // the cursor's values are always redrawn
  type_text("X");
  ASSERT_EQ(st.damage.rect_count, 1);
  EXPECT_EQ(st.damage.rects[0].top, 0);
  EXPECT_EQ(st.damage.rects[0].left, 1);
  EXPECT_EQ(st.damage.rects[0].right, 1);
  st.damage = Damage{};
  press(toggle_insert);
  type_text("Y");
  // Insert mode moved the rest of the line.
  ASSERT_EQ(st.damage.rect_count, 1);
  // The cursor stood at column 2 after the X. The area reaches the form's last column, 119,
  // although the window ends at 79.
  EXPECT_EQ(st.damage.rects[0].left, 2);
  EXPECT_EQ(st.damage.rects[0].right, 119);
  WindowRect on_screen[Damage::MAX_RECTS];
  ASSERT_EQ(damage_in_window(st.damage, on_screen), 1);
  EXPECT_EQ(on_screen[0].column, 2);
  EXPECT_EQ(on_screen[0].columns, 78);  // cut at the window's edge
  st.damage = Damage{};
  // End goes to column 119, outside the window, so the view scrolls and the whole window is
  // reported as a single area.
  press(cursor_end);
  EXPECT_TRUE(st.damage.view);
  ASSERT_EQ(damage_in_window(st.damage, on_screen), 1);
  EXPECT_EQ(on_screen[0].rows, 23);
  EXPECT_EQ(on_screen[0].columns, 80);
  // A change outside the window draws nothing.
  Damage far;
  far.add(40, 0, 40, 5);
  form.first_column = 0;
  EXPECT_EQ(damage_in_window(far, on_screen), 0);
}

TEST(Damage, KeepsFourAreasApartThenJoinsTheNearest) {
  Damage d;
  d.add(0, 0, 0, 0);
  d.add(0, 0, 0, 0);  // already there
  d.add(10, 10, 10, 10);
  d.add(20, 20, 20, 20);
  d.add(30, 30, 30, 30);
  EXPECT_EQ(d.rect_count, 4);
  // Joining the first makes an area of 2 cells; joining the second would make one of 11 lines by
  // 10 columns. The others keep their places in the array.
  d.add(0, 1, 0, 1);  // joins the first, the one that grows least
  ASSERT_EQ(d.rect_count, 4);
  EXPECT_EQ(d.rects[0].right, 1);
  EXPECT_EQ(d.rects[1].left, 10);
  // The new area takes in all four, so they must merge into one, not just the nearest with it.
  d.add(0, 0, 40, 40);  // covers them all
  ASSERT_EQ(d.rect_count, 1);
  EXPECT_EQ(d.rects[0].bottom, 40);
}

}  // namespace
}  // namespace editor_test
