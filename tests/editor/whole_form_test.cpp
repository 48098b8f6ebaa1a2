// Commands over the whole form: field markers, Clear Form, the Clear Forms
// Overlay grid and ResizeForm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/whole_form.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;
using forms::form_attr;
using forms::form_char;

using WholeFormTest = EditorTest;

TEST_F(WholeFormTest, FieldMarkersFillTheBlanksAndGoAgain) {
  start({"Name:", "a ~ b"}, 6);
  form_attr(0, 5) = forms::ATTR_UNDERLINE;
  form_attr(1, 1) = forms::ATTR_PROTECTED;  // a protected blank stays
  ui.yes_no = {false};
  press(add_markers);
  EXPECT_TRUE(ui.logged("confirm:Insert Field Markers"));
  EXPECT_FALSE(st.modified);
  ui.yes_no = {true};
  press(add_markers);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Name:~", "a ~~b~"}));
  EXPECT_EQ(form_attr(0, 5), 0);
  EXPECT_TRUE(st.modified);

  form_attr(1, 2) = forms::ATTR_PROTECTED;  // and so does a protected "~"
  ui.yes_no = {true};
  press(delete_markers);
  EXPECT_TRUE(ui.logged("confirm:Delete Field Markers"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Name:", "a ~ b"}));
}

TEST_F(WholeFormTest, ClearFormBlanksAllOfTheFormMemory) {
  start({"text", "more"}, 6);
  form_attr(0, 0) = forms::ATTR_BOLD;
  form_char(10, 10) = 'x';  // beyond the form, in its memory
  mark(0, 0, 1, 1);
  // The block goes first, whatever the answer.
  ui.yes_no = {false};
  press(clear_form);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_EQ(line_text(0), "text");
  EXPECT_FALSE(st.modified);
  ui.yes_no = {true};
  press(clear_form);
  EXPECT_TRUE(ui.logged("confirm:Clear Form"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(form_attr(0, 0), 0);
  EXPECT_EQ(form_char(10, 10), ' ');
  EXPECT_TRUE(st.modified);
}

TEST_F(WholeFormTest, TheOverlayGridMarksEveryTenthLineAndColumn) {
  struct Case {
    int line, column;
    char ch;
  };
  const Case cases[] = {
      {0, 0, '.'},   {0, 8, '.'},   {0, 9, '1'},   {0, 19, '2'},  {0, 99, '0'},  {0, 109, '1'}, {9, 0, '1'},
      {19, 0, '2'},  {99, 0, '0'},  {9, 9, '+'},   {19, 29, '+'}, {9, 10, '.'},  {10, 9, '.'},  {5, 5, '.'},
  };
  for (const Case& c : cases) EXPECT_EQ(cfo_grid_character(c.line, c.column), c.ch) << c.line << "," << c.column;

  start_blank(12, 22);
  form_attr(5, 5) = forms::ATTR_PROTECTED;
  form_attr(1, 1) = forms::ATTR_BOLD;
  mark(0, 0, 2, 2);
  ui.yes_no = {false};
  press(cfo_grid);
  EXPECT_TRUE(ui.logged("confirm:Add CFO Grid"));
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_EQ(line_text(0), "");
  ui.yes_no = {true};
  press(cfo_grid);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_EQ(line_text(0), ".........1.........2..");
  EXPECT_EQ(line_text(9), "1........+.........+..");
  EXPECT_EQ(line_text(5), std::string(5, '.') + " " + std::string(16, '.'));  // the protected blank is passed over
  EXPECT_EQ(form_attr(1, 1), 0);
}

TEST_F(WholeFormTest, ResizeFormTakesTheNewSizeAndStartsAtTheTopLeft) {
  std::vector<std::string> lines(40);
  lines[0] = "╔══════╗";
  lines[39] = "╚══════╝";
  start(lines, 8);
  mark(0, 0, 1, 1);
  go(30, 3);
  form.insert_mode = 1;
  ui.sizes = {std::nullopt};
  press(resize_form);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_EQ(form.line_count, 40);
  EXPECT_EQ(form.insert_mode, 1);
  EXPECT_FALSE(st.modified);
  EXPECT_EQ(cursor_line(), 30);
  // Cut to 8 lines the corners are no longer all lines, and the cursor
  // starts at the form's first cell.
  ui.sizes = {std::pair{8, 10}};
  press(resize_form);
  EXPECT_EQ(form.line_count, 8);
  EXPECT_EQ(form.column_count, 10);
  EXPECT_EQ(form.window_lines, 8);
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(form.insert_mode, 0);
  EXPECT_EQ(cursor_line(), 0);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_TRUE(st.damage.view);
  // A bordered form starts inside its border.
  start(lines, 8);
  go(30, 3);
  ui.sizes = {std::pair{40, 8}};
  press(resize_form);
  EXPECT_EQ(cursor_line(), 1);
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_EQ(form.first_line, 0);
}

}  // namespace
}  // namespace editor_test
