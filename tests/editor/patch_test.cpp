// Patch joining hand-drawn line graphics at every kind of junction, and the
// graphic walk-around drawing, erasing and dragging along the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/graphics.h"
#include "editor/patch.h"
#include "editor/walk.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

// Four boxes with a divider each way, drawn with plain lines and a cross at
// every junction: single lines, double lines, and both mixtures.
const std::vector<std::string> DRAWN = {
    "",
    " ┼──┼──┼  ╬══╬══╬",
    " │  │  │  ║  ║  ║",
    " ┼──┼──┼  ╬══╬══╬",
    " │  │  │  ║  ║  ║",
    " ┼──┼──┼  ╬══╬══╬",
    "",
    " ┼══┼══┼  ┼──┼──┼",
    " │  │  │  ║  ║  ║",
    " ┼══┼══┼  ┼──┼──┼",
    " │  │  │  ║  ║  ║",
    " ┼══┼══┼  ┼──┼──┼",
    "",
    " x─y  ┼  ▓  A│B",
};

const std::vector<std::string> PATCHED = {
    "",
    " ┌──┬──┐  ╔══╦══╗",
    " │  │  │  ║  ║  ║",
    " ├──┼──┤  ╠══╬══╣",
    " │  │  │  ║  ║  ║",
    " └──┴──┘  ╚══╩══╝",
    "",
    " ╒══╤══╕  ╓──╥──╖",
    " │  │  │  ║  ║  ║",
    " ╞══╪══╡  ╟──╫──╢",
    " │  │  │  ║  ║  ║",
    " ╘══╧══╛  ╙──╨──╜",
    "",
    " x─y  ┼  ▓  A│B",
};

TEST_F(EditorTest, PatchJoinsEveryKindOfJunction) {
  start(DRAWN, 18);
  st.message_level = 3;
  ui.yes_no = {true};
  press(patch_form);
  EXPECT_TRUE(ui.logged("confirm:Patch Form"));
  EXPECT_TRUE(ui.logged("wait: Patching Form "));
  EXPECT_TRUE(ui.logged("wait end"));
  EXPECT_EQ(form_text(), PATCHED);
  EXPECT_TRUE(st.modified);
  // A patched form stays as it is.
  st.modified = false;
  st.message_level = 0;
  press(patch_form);
  EXPECT_EQ(form_text(), PATCHED);
  EXPECT_FALSE(st.modified);
}

TEST_F(EditorTest, PatchMakesTeesWhereLinesMeetTheBorder) {
  start_blank(5, 9);
  st.message_level = 0;
  ui.yes_no = {true};
  press(border_draw);
  line_ends(draw_line, 2, 1, 2, 7);
  line_ends(draw_line, 1, 4, 3, 4);
  EXPECT_EQ(line_text(2), "│───│───│");  // the crossing holds the line drawn last
  press(patch_form);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌───┬───┐", "│   │   │", "├───┼───┤", "│   │   │", "└───┴───┘"}));
}

TEST_F(EditorTest, PatchLeavesTextLoneLinesAndProtectedCells) {
  struct Case {
    const char *centre, *left, *up, *right, *down, *result;
  };
  const Case cases[] = {
      {"┼", " ", " ", " ", " ", "┼"},  // no neighbours: kept
      {"A", "─", "│", "─", "│", "A"},  // text
      {"▓", "─", "│", "─", "│", "▓"},  // 178, below the line characters
      {"█", "─", "│", "─", "│", "█"},  // 219, above them
      {"┼", " ", " ", "─", " ", "─"},  // a line's end
      {"│", "─", " ", "─", " ", "─"},
      {"─", " ", "║", " ", "║", "║"},
      {"┼", "─", "│", "─", "│", "┼"},
      {"═", " ", " ", "│", " ", "═"},  // 179 on the right gives no arm
      {"┼", "┘", " ", "─", " ", "─"},  // ┘ points no arm to the right
  };
  for (const Case& c : cases) {
    const auto b = [](const char* s) { return static_cast<uint8_t>(cp437(s)[0]); };
    EXPECT_EQ(utf8(std::string(1, static_cast<char>(patch_character(b(c.centre), b(c.left), b(c.up), b(c.right),
                                                                     b(c.down))))),
              c.result)
        << c.centre << " between " << c.left << c.up << c.right << c.down;
  }
  // A neighbour outside the form counts as a blank; a protected cell stays,
  // though its neighbours still join it.
  start({"┼─", "│┼", "│"}, 2);
  forms::form_attr(1, 1) = forms::ATTR_PROTECTED;
  st.message_level = 0;
  press(patch_form);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌┐", "├┼", "│"}));
}

TEST_F(EditorTest, WalkingInGraphicsModeDrawsAConnectedPath) {
  start_blank(10, 20);
  go(3, 3);
  press(walk_toggle);
  EXPECT_TRUE(st.walk_mode);
  EXPECT_EQ(form.insert_mode, 1);
  EXPECT_EQ(st.walk, WalkMode::neutral);
  press(walk_right);  // neutral: only moves
  EXPECT_EQ(line_text(3), "");
  go(3, 3);
  press(walk_graphics);
  press(walk_right);
  press(walk_right);
  press(walk_down);
  EXPECT_EQ(line_text(3), "   ──┐");
  EXPECT_EQ(line_text(4), "     │");
  // Round and up through the start: a tee where the path meets itself.
  press(walk_down);
  press(walk_left);
  press(walk_left);
  press(walk_up);
  press(walk_up);
  press(walk_up);
  EXPECT_EQ(form_text()[2], "   │");
  EXPECT_EQ(form_text()[3], "   ├─┐");
  EXPECT_EQ(form_text()[4], "   │ │");
  EXPECT_EQ(form_text()[5], "   └─┘");
  EXPECT_EQ(forms::form_attr(5, 3), 0);
  EXPECT_TRUE(st.modified);
}

TEST_F(EditorTest, WalkingErasesDragsAndPicks) {
  start({"", " x", "", "  abc"}, 10);
  go(1, 1);
  press(walk_toggle);
  press(walk_drag);
  EXPECT_EQ(st.walk, WalkMode::drag);
  press(walk_right);
  press(walk_right);
  EXPECT_EQ(line_text(1), " xxx");
  ui.characters = {'#', -1};
  press(walk_pick);
  EXPECT_EQ(line_text(1), " xx#");
  press(walk_down);
  EXPECT_EQ(line_text(2), "   #");
  press(walk_pick);  // the chart left without a character
  press(walk_erase);
  press(walk_down);
  EXPECT_EQ(line_text(3), "  a c");
  // The palette sets, and a step against the form's edge does nothing.
  press(walk_set4);
  EXPECT_EQ(palette_set_number(), 4);
  press(walk_set2);
  EXPECT_EQ(palette_set_number(), 2);
  go(0, 0);
  press(walk_graphics);
  press(walk_up);
  press(walk_left);
  EXPECT_EQ(line_text(0), "");
  // Leaving turns insert mode off again.
  press(walk_leave);
  EXPECT_FALSE(st.walk_mode);
  EXPECT_EQ(form.insert_mode, 0);
  EXPECT_TRUE(st.damage.status);
}

}  // namespace
}  // namespace editor_test
