// Line graphics: the four palette sets drawn cell by cell as lines, boxes
// and grids; line ends, borders, and inserting and deleting lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_record.h"
#include "editor/block.h"
#include "editor/graphics.h"
#include "editor/lines.h"
#include "editor/typing.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/cp437.h"
#include "tests/editor/editor_fixture.h"
#include "ui/colours.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

// The palette sets as the screen shows them, position 0 to 19.
const char* const SETS[4] = {
    "┌┐└┘─│├┤┬┴┼ ░▒▓█▌▐▀▄",
    "╒╕╘╛═│╞╡╤╧╪ αßΓπΣσµτ",
    "╓╖╙╜─║╟╢╥╨╫ ΦΘΩδ∞φε ",
    "╔╗╚╝═║╠╣╦╩╬         ",
};

// The glyphs of a UTF-8 text, one string each.
std::vector<std::string> glyphs(const std::string& text) {
  // Splits by code point, so that the string at index p is the character at palette position p
  // although each takes up to three bytes. The text must be valid UTF-8, since the loop advances
  // by the decoded length.
  std::vector<std::string> out;
  std::string_view rest(text);
  while (!rest.empty()) {
    char32_t cp = 0;
    const int n = platform::decode_utf8(rest, cp);
    out.emplace_back(rest.substr(0, static_cast<size_t>(n)));
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return out;
}

// Expected lines need the same trimming that line_text applies to the form: the third and fourth
// sets end in blanks.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

using GraphicsTest = EditorTest;

TEST_F(GraphicsTest, EachPaletteSetDrawsLinesBoxesAndGridsWithItsCharacters) {
  for (int set = 1; set <= 4; ++set) {
    start_blank(12, 20);
    st.message_level = 0;
    ui.palette_sets = {set};
    press(line_palette);
    // The rest of the round depends on the chosen set, so a wrong one ends the test here.
    ASSERT_EQ(palette_set_number(), set);
    const std::vector<std::string> g = glyphs(SETS[set - 1]);
    // Positions 0 to 10 are the line pieces: four corners, the horizontal and vertical strokes,
    // four tees and the crossing. The expected drawing is built from these names, so one layout
    // serves all four sets.
    const std::string TL = g[0], TR = g[1], BL = g[2], BR = g[3], H = g[4], V = g[5], LT = g[6], RT = g[7],
                      TT = g[8], BT = g[9], X = g[10];

    // The palette keys type every position.
    for (int p = 0; p < forms::LINE_PALETTE_SIZE; ++p) press(PALETTE_KEY_COMMANDS[p]);
    EXPECT_EQ(line_text(0), trimmed(SETS[set - 1])) << "set " << set;

    // A horizontal and a vertical line, a box round a block, a grid.
    forms::form_attr(2, 2) = forms::ATTR_BOLD;
    line_ends(draw_line, 2, 0, 2, 4);
    // This line runs upwards from 5 to 3, which must give the same cells as drawing it downwards.
    line_ends(draw_line, 5, 0, 3, 0);
    mark(2, 6, 5, 11);
    ui.yes_no = {true};
    press(xbox_draw);
    mark(7, 0, 11, 8);
    ui.grid_steps = {std::pair{2, 4}};
    press(grid_draw);

    const std::string B = " ";
    const std::vector<std::string> expected = {
        trimmed(SETS[set - 1]),
        "",
        H + H + H + H + H + B + TL + H + H + H + H + TR,
        V + B + B + B + B + B + V + B + B + B + B + V,
        V + B + B + B + B + B + V + B + B + B + B + V,
        V + B + B + B + B + B + BL + H + H + H + H + BR,
        "",
        TL + H + H + H + TT + H + H + H + TR,
        V + B + B + B + V + B + B + B + V,
        LT + H + H + H + X + H + H + H + RT,
        V + B + B + B + V + B + B + B + V,
        BL + H + H + H + BT + H + H + H + BR,
    };
    const std::vector<std::string> drawn = form_text();
    for (size_t l = 0; l < expected.size(); ++l) EXPECT_EQ(drawn[l], trimmed(expected[l])) << "set " << set << " line " << l;
    // The cell at (2, 2) was made bold before the horizontal line went over it.
    EXPECT_EQ(forms::form_attr(2, 2), 0) << "drawn cells take attribute 0";
  }
}

TEST_F(GraphicsTest, LineEndsMustShareALineOrAColumn) {
  start_blank(6, 10);
  // The ends (1, 1) and (2, 3) share neither line nor column, so the second press beeps, explains
  // and draws nothing.
  line_ends(draw_line, 1, 1, 2, 3);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(ui.logged("explain:Draw Line Error"));
  EXPECT_EQ(line_text(1), "");
  // The first end was forgotten: the next F5 starts a new line.
  line_ends(draw_line, 2, 3, 4, 3);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "", "   │", "   │", "   │", ""}));
  // Ends in either order, and a line of one cell.
  line_ends(draw_line, 4, 6, 1, 6);
  line_ends(draw_line, 0, 9, 0, 9);
  // The line from (4, 6) up to (1, 6) fills four cells. With both ends at (0, 9) a single vertical
  // piece is drawn, not a horizontal one.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"         │", "      │", "   │  │", "   │  │", "   │  │", ""}));
  // F6 after F5 takes the first end of an erase, and the other way round.
  go(3, 0);
  press(draw_line);
  line_ends(erase_line, 3, 0, 3, 9);
  EXPECT_EQ(line_text(3), "");
  go(0, 0);
  press(erase_line);
  line_ends(draw_line, 5, 2, 5, 4);
  // The end that F6 remembered at (0, 0) plays no part: only the three cells between the two F5
  // presses are drawn.
  EXPECT_EQ(line_text(5), "  ───");
  line_ends(erase_line, 1, 1, 2, 2);
  EXPECT_TRUE(ui.logged("explain:Erase Line Error"));
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(line_text(2), "   │  │");
}

TEST_F(GraphicsTest, BorderDrawAndUndoBorderAskAndSkipProtectedCells) {
  start({"", " text", "", ""}, 8);
  ui.yes_no = {false};
  press(border_draw);
  EXPECT_TRUE(ui.logged("confirm:Add Border To Form"));
  // A refused confirmation must leave the form as it was.
  EXPECT_EQ(line_text(0), "");
  forms::form_attr(3, 3) = forms::ATTR_PROTECTED;
  ui.yes_no = {true};
  press(border_draw);
  // The protected cell at (3, 3) stays blank and leaves a gap in the bottom edge. The border takes
  // over the outermost cells, so the blank before the text becomes the left edge.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌──────┐", "│text  │", "│      │", "└── ───┘"}));
  ui.yes_no = {true};
  press(border_undo);
  EXPECT_TRUE(ui.logged("confirm:Erase Border"));
  // Undoing blanks the cells along the edge and leaves the text inside alone.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", " text", "", ""}));
  EXPECT_EQ(palette_set_number(), 1);  // the palette stays
}

TEST_F(GraphicsTest, XBoxAndGridNeedAVisibleBlock) {
  start_blank(8, 12);
  press(xbox_draw);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(ui.logged("explain:Draw Box Using Marked Block"));
  press(grid_draw);
  // Without a block the grid command reports an error and never opens the steps dialog; with no
  // steps scripted, opening it would fail the test.
  EXPECT_TRUE(ui.logged("error:You must first mark the outline of the box using\n block commands before you can draw a grid"));
  mark(1, 1, 3, 4);
  ui.yes_no = {false};
  press(xbox_draw);
  EXPECT_TRUE(ui.logged("confirm:Draw Box Using Marked Block"));
  // Marking a block and refusing the box do not count as changes to the form.
  EXPECT_FALSE(st.modified);
}

TEST_F(GraphicsTest, GridStepsAreCheckedAndOfferedAgain) {
  start({"", " text text", " text text", "", "", ""}, 12);
  mark(0, 0, 4, 10);
  // Out of range: the message, then the dialog again; Escape ends.
  ui.grid_steps = {std::pair{0, 3}, std::pair{2, 256}, std::nullopt};
  // One press uses up all three answers: a vertical step of 0 and a horizontal step of 256 are
  // refused and the dialog returns, then Escape ends the command with the form unchanged.
  press(grid_draw);
  EXPECT_TRUE(ui.logged("error:Invalid vertical step"));
  EXPECT_TRUE(ui.logged("error:Invalid horizontal step"));
  EXPECT_EQ(line_text(1), " text text");
  EXPECT_FALSE(st.modified);
  // Steps larger than the block: only the outline, and the text inside is gone.
  ui.grid_steps = {std::pair{9, 20}};
  // The block has five lines and eleven columns, so steps of 9 and 20 reach past its far edges
  // before any inner line is due.
  press(grid_draw);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌─────────┐", "│         │", "│         │", "│         │",
                                                   "└─────────┘", ""}));
  // The steps used last are offered next time.
  ui.grid_steps = {std::nullopt};
  press(grid_draw);
  // The first dialog offered 2 and 8, before any steps had been accepted. Accepted steps are
  // remembered even when they were too large for the block they were used on.
  EXPECT_EQ(ui.grid_offers.front(), (std::pair{2, 8}));
  EXPECT_EQ(ui.grid_offers.back(), (std::pair{9, 20}));
}

// A form of text and field areas: insert a line above the fields, then
// make fields of it.
TEST_F(GraphicsTest, InsertLineMovesTheFieldsBelowDown) {
  start({"Title~~~~~~~~~~", "Name:     ~~~~~", "City:     ~~~~~", "Zip:  ~~~~~~~~~", "~~~~~~~~~~~~~~~"}, 15);
  st.message_level = 0;
  go(1, 3);
  press(insert_line);
  // The form keeps its five lines: a blank one appears at the cursor and the last line of tildes
  // falls off the end.
  EXPECT_EQ(form_text(),
            (std::vector<std::string>{"Title~~~~~~~~~~", "", "Name:     ~~~~~", "City:     ~~~~~", "Zip:  ~~~~~~~~~"}));
  EXPECT_TRUE(st.modified);
  ASSERT_EQ(prepare_and_find(), 0);
  const forms::Workspace& w = forms::workspace;
  // Fields are the runs of blank cells; the tildes are not part of them. The title line therefore
  // has none, the inserted line is one field of 15, and the line with Zip: has just the two blanks
  // at columns 4 and 5.
  ASSERT_EQ(w.form_field_count, 4);
  // Each row gives line, column and width, all counted from 0 where they are positions.
  const int expected[4][3] = {{1, 0, 15}, {2, 5, 5}, {3, 5, 5}, {4, 4, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w.form_fields[i].line, expected[i][0]) << i;
    EXPECT_EQ(w.form_fields[i].column, expected[i][1]) << i;
    EXPECT_EQ(w.form_fields[i].width, expected[i][2]) << i;
  }
}

TEST_F(GraphicsTest, DeleteLineMovesTheFieldsBelowUp) {
  start({"Title~~~~~~~~~~", "Remove~~~~~~~~~", "Name:     ~~~~~", "City:  ~~~~~~~~"}, 15);
  st.message_level = 0;
  go(1, 0);
  press(delete_line);
  // The lines below move up by one and a blank line fills the end, so the form keeps its height.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Title~~~~~~~~~~", "Name:     ~~~~~", "City:  ~~~~~~~~", ""}));
  ASSERT_EQ(prepare_and_find(), 0);
  const forms::Workspace& w = forms::workspace;
  // The blanks after Name: and City: make two fields, and the blank line that came in at the
  // bottom makes the third.
  ASSERT_EQ(w.form_field_count, 3);
  EXPECT_EQ(w.form_fields[0].line, 1);
  EXPECT_EQ(w.form_fields[0].column, 5);
  EXPECT_EQ(w.form_fields[1].line, 2);
  EXPECT_EQ(w.form_fields[1].column, 5);
  EXPECT_EQ(w.form_fields[1].width, 2);
  EXPECT_EQ(w.form_fields[2].line, 3);  // the blank last line
  EXPECT_EQ(w.form_fields[2].width, 15);
}

TEST_F(GraphicsTest, InsertAndDeleteLineLeaveProtectedCellsInPlace) {
  struct Case {
    EditorCommand key;
    int line;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {insert_line, 1, {"AAAA", "", "BBBB", "CPCC", "D DD"}},
      {delete_line, 1, {"AAAA", "CCCC", "D DD", "EPEE", ""}},
      {insert_line, 4, {"AAAA", "BBBB", "CCCC", "DPDD", ""}},
      {delete_line, 4, {"AAAA", "BBBB", "CCCC", "DPDD", ""}},
  };
  for (const Case& c : cases) {
    start({"AAAA", "BBBB", "CCCC", "DPDD", "EEEE"}, 4);
    st.message_level = 0;
    // The attributes are set after start because each case begins with a newly laid out form.
    forms::form_attr(3, 1) = forms::ATTR_PROTECTED;
    forms::form_attr(2, 0) = forms::ATTR_BOLD;
    go(c.line, 0);
    press(c.key);
    EXPECT_EQ(form_text(), c.expected) << (c.key == insert_line ? "insert at " : "delete at ") << c.line;
    EXPECT_EQ(forms::form_attr(3, 1), forms::ATTR_PROTECTED);
  }
  // Attributes move with their characters, and a blanked line has none.
  start({"AAAA", "BBBB", "CCCC"}, 4);
  st.message_level = 0;
  forms::form_attr(0, 2) = forms::ATTR_UNDERLINE;
  go(0, 0);
  press(insert_line);
  EXPECT_EQ(forms::form_attr(1, 2), forms::ATTR_UNDERLINE);
  // The inserted line must not keep the underline that belonged to the text now one line lower.
  EXPECT_EQ(forms::form_attr(0, 2), 0);
}

TEST_F(GraphicsTest, LinesMovedIntoOrOutOfTheBlockTakeTheirNewColours) {
  start({"AAAA", "BBBB", "CCCC", "DDDD"}, 4);
  st.message_level = 0;
  mark(1, 0, 1, 3);
  forms::form_attr(0, 1) = forms::ATTR_BOLD;
  const auto& cfg = config::active_config;
  go(0, 0);
  press(insert_line);
  for (int c = 0; c < 4; ++c) {
    // The background follows the place, inside the block or not, while the foreground follows the
    // attribute, so column 1 alone takes the bold colour.
    EXPECT_EQ(forms::form_colour(1, c), ui::make_attr(cfg.form_block_bg, c == 1 ? cfg.form_bold_fg : cfg.form_fg)) << c;
    EXPECT_EQ(forms::form_colour(2, c), ui::make_attr(cfg.main_bg, cfg.form_fg)) << c;
  }
  go(0, 0);
  press(delete_line);
  // Deleting the inserted line takes the A line out of the block again and brings the B line back,
  // and both have to be recoloured.
  EXPECT_EQ(forms::form_colour(0, 1), ui::make_attr(cfg.main_bg, cfg.form_bold_fg));
  EXPECT_EQ(forms::form_colour(1, 0), ui::make_attr(cfg.form_block_bg, cfg.form_fg));
}

TEST_F(GraphicsTest, TheAutoNumberFollowsItsLine) {
  start({"No:", "~~~~", "Id: 00042", "~~~~"}, 10);
  st.message_level = 0;
  forms::AutoNumber& a = form.auto_number;
  a.present = 1;
  a.line = 3;
  a.column = 5;
  a.width = 5;
  go(1, 0);
  press(insert_line);
  // Only the stored line changes: it goes from 3 to 4 with the insertion above it, then to 2 after
  // the two deletions.
  EXPECT_EQ(a.line, 4);
  EXPECT_EQ(line_text(3), "Id: 00042");
  go(0, 0);
  press(delete_line);
  press(delete_line);
  EXPECT_EQ(a.line, 2);
  EXPECT_EQ(line_text(1), "Id: 00042");
  // The digits saved are the ones at the number's position.
  const std::vector<uint8_t> image = forms::form_file_image();
  const std::string bytes(image.begin(), image.end());
  EXPECT_NE(bytes.find(std::string("N\x02\x00\x05\x00\x05", 6) + "00042"), std::string::npos);
}

}  // namespace
}  // namespace editor_test
