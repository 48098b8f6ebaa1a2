// The marked block: marking, hiding, deleting, copying and moving, the
// Ctrl+K menu, and the message levels at which commands ask first.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "config/config_record.h"
#include "editor/block.h"
#include "editor/lines.h"
#include "editor/patch.h"
#include "editor/session.h"
#include "platform/memory.h"
#include "tests/editor/editor_fixture.h"
#include "ui/colours.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

const std::vector<std::string> LETTERS = {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "", "", ""};

// Each test builds a form with start, marks cells, moves the cursor with go and runs one editor
// command through press. The block itself is kept in the global form, while st holds the editor's
// state and ui stands in for the user: it gives queued answers and keeps a log and a count of
// beeps. Answers must be queued before press, as the command asks for them while it runs.
class BlockTest : public EditorTest {
 protected:
  // The order is top, left, bottom, right, and both ends belong to the block, so a single cell has
  // the same line and column twice.
  static std::array<int, 4> block() {
    return {form.block_start_line, form.block_start_column, form.block_end_line, form.block_end_column};
  }
  // The form's characters and attributes, to compare against.
  struct Snapshot {
    std::vector<std::vector<uint8_t>> chars, attrs;
  };
  // The values are copied out cell by cell, so a snapshot stays as it was while later commands
  // change the form.
  static Snapshot snapshot() {
    Snapshot s;
    for (int l = 0; l < form.line_count; ++l) {
      s.chars.emplace_back();
      s.attrs.emplace_back();
      for (int c = 0; c < form.column_count; ++c) {
        s.chars.back().push_back(forms::form_char(l, c));
        s.attrs.back().push_back(forms::form_attr(l, c));
      }
    }
    return s;
  }
  // The block (top, left, bottom, right) of before laid at line, column:
  // what a copy must give.
  static Snapshot copied(const Snapshot& before, std::array<int, 4> b, int line, int column, bool move) {
    // The expected form is worked out apart from the editor. The source is blanked first and the
    // target written afterwards, always reading from before, so cells where the two overlap end
    // with the copied value. Protected cells are not considered here; a test that has them must
    // adjust the result itself or check the lines directly.
    Snapshot s = before;
    if (move)
      for (int l = b[0]; l <= b[2]; ++l)
        for (int c = b[1]; c <= b[3]; ++c) {
          s.chars[l][c] = ' ';
          s.attrs[l][c] = 0;
        }
    for (int l = b[0]; l <= b[2]; ++l)
      for (int c = b[1]; c <= b[3]; ++c) {
        const int tl = line + l - b[0], tc = column + c - b[1];
        // Cells past the last line or column are dropped, not wrapped. In a form of 8 columns, a
        // block three wide laid at column 6 fills columns 6 and 7 and loses its third.
        if (tl >= form.line_count || tc >= form.column_count) continue;
        s.chars[tl][tc] = before.chars[l][c];
        s.attrs[tl][tc] = before.attrs[l][c];
      }
    return s;
  }
  static void expect_form(const Snapshot& expected, const char* what) {
    const Snapshot now = snapshot();
    for (int l = 0; l < form.line_count; ++l)
      for (int c = 0; c < form.column_count; ++c) {
        EXPECT_EQ(now.chars[l][c], expected.chars[l][c]) << what << " character at " << l << "," << c;
        EXPECT_EQ(now.attrs[l][c], expected.attrs[l][c]) << what << " attribute at " << l << "," << c;
      }
  }
  // Holds for a plain cell only; an underlined one takes another foreground, as the copy test
  // shows.
  static uint8_t block_colour() {
    const auto& c = config::active_config;
    return ui::make_attr(c.form_block_bg, c.form_fg);
  }
};

TEST_F(BlockTest, StartAndEndCollapseABlockTheyWouldTurnInsideOut) {
  start(LETTERS, 8);
  mark(0, 1, 2, 5);
  EXPECT_EQ(block(), (std::array<int, 4>{0, 1, 2, 5}));
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_EQ(forms::form_colour(1, 3), block_colour());
  // A start below and right of the end: the block is that one cell.
  go(3, 6);
  press(block_start);
  EXPECT_EQ(block(), (std::array<int, 4>{3, 6, 3, 6}));
  // The old block's cells are drawn without the block colour again.
  EXPECT_NE(forms::form_colour(1, 3), block_colour());
  // An end above the start collapses it to the end.
  go(1, 7);
  press(block_end);
  EXPECT_EQ(block(), (std::array<int, 4>{1, 7, 1, 7}));
  // An end left of the start too.
  mark(0, 4, 2, 6);
  go(2, 2);
  // The line is in order here, 2 after 0, but column 2 lies left of the start's column 4. One
  // coordinate out of order is enough to collapse the block.
  press(block_end);
  EXPECT_EQ(block(), (std::array<int, 4>{2, 2, 2, 2}));
  EXPECT_FALSE(st.modified);  // marking changes no cell
}

TEST_F(BlockTest, HideAndShowRedrawTheBlock) {
  start(LETTERS, 8);
  mark(0, 0, 1, 1);
  // Marking has already left damage behind; it is cleared so that the one rectangle counted below
  // is the one from hiding.
  st.damage = Damage{};
  press(block_hide);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_NE(forms::form_colour(0, 0), block_colour());
  ASSERT_EQ(st.damage.rect_count, 1);
  EXPECT_EQ(st.damage.rects[0].bottom, 1);
  press(block_show);
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_EQ(forms::form_colour(1, 1), block_colour());
  // A block that is not valid cannot be shown.
  press(block_hide);
  form.block_end_line = -1;
  press(block_show);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(BlockTest, DeleteAsksFromMessageLevelOne) {
  struct Case {
    int level;
    std::vector<bool> answers;
    bool asked, deleted;
  };
  // The question comes from level 1 upwards, so level 4 asks too. Deleting blanks the cells and
  // does not close the gap: without columns 1 and 2, ABCDEFGH becomes A, two blanks, DEFGH.
  // Answering No leaves the block visible and the form unmodified.
  const Case cases[] = {{0, {}, false, true}, {1, {false}, true, false}, {1, {true}, true, true}, {4, {true}, true, true}};
  for (const Case& c : cases) {
    start(LETTERS, 8);
    st.message_level = static_cast<int16_t>(c.level);
    mark(0, 1, 1, 2);
    ui.log.clear();
    ui.yes_no.assign(c.answers.begin(), c.answers.end());
    press(block_delete);
    EXPECT_EQ(ui.logged("confirm:Delete Marked Block"), c.asked) << c.level;
    EXPECT_EQ(line_text(0), c.deleted ? "A  DEFGH" : "ABCDEFGH") << c.level;
    EXPECT_EQ(line_text(1), c.deleted ? "I  LMNOP" : "IJKLMNOP") << c.level;
    EXPECT_EQ(form.block_visible, c.deleted ? 0 : 1) << c.level;
    EXPECT_EQ(st.modified, c.deleted) << c.level;
  }
  // Without a visible block it beeps.
  press(block_delete);
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(BlockTest, CommandsAskFromTheirMessageLevel) {
  struct Case {
    EditorCommand command;
    const char* title;
    int level;
  };
  const Case cases[] = {
      {block_delete, "Delete Marked Block", 1}, {block_copy, "Copy Marked Block", 2},
      {block_move, "Move Marked Block", 2},     {insert_line, "Insert Line", 2},
      {delete_line, "Delete Line", 2},          {patch_form, "Patch Form", 3},
  };
  for (const Case& c : cases)
    for (int level = 0; level <= MESSAGE_LEVEL_MAX; ++level) {
      start({"ABCDEFGH", "IJKLMNOP", "", "", "", "┼─"}, 8);  // something for Patch to join
      mark(0, 0, 0, 1);
      // The cursor stands away from the block, so that a copy or a move that is not stopped really
      // changes cells and sets the modified flag.
      go(3, 0);
      st.message_level = static_cast<int16_t>(level);
      ui.log.clear();
      // The level in the table is the lowest one that asks. Copy, with level 2, runs at once at
      // levels 0 and 1 and asks from 2 up to the maximum.
      const bool asks = level >= c.level;
      if (asks) ui.yes_no.push_back(false);  // No: nothing happens
      press(c.command);
      EXPECT_EQ(ui.logged(std::string("confirm:") + c.title), asks) << c.title << " at level " << level;
      EXPECT_EQ(st.modified, !asks) << c.title << " at level " << level;
    }
}

TEST_F(BlockTest, CopyWritesCharactersAndAttributesAtTheCursor) {
  start(LETTERS, 8);
  st.message_level = 0;
  forms::form_attr(0, 1) = forms::ATTR_BOLD | forms::ATTR_PROTECTED;
  forms::form_attr(1, 2) = forms::ATTR_UNDERLINE;
  mark(0, 1, 1, 2);
  // Taken after the attributes are set, because they have to travel with the characters.
  const Snapshot before = snapshot();
  go(3, 4);
  press(block_copy);
  Snapshot expected = copied(before, {0, 1, 1, 2}, 3, 4, false);
  expected.attrs[3][4] = forms::ATTR_BOLD;  // a copy is never protected
  expect_form(expected, "copy");
  EXPECT_EQ(line_text(3), "    BC");
  EXPECT_EQ(line_text(4), "    JK");
  // The block is now the copy, shown in the block colour.
  EXPECT_EQ(block(), (std::array<int, 4>{3, 4, 4, 5}));
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_EQ(forms::form_colour(4, 5), ui::make_attr(config::active_config.form_block_bg,
                                                     config::active_config.form_underline_fg));
  EXPECT_TRUE(st.modified);
}

TEST_F(BlockTest, CopyAndMoveOntoThemselvesActAsFromAnUntouchedCopy) {
  struct Case {
    bool move;
    int line, column;
  };
  const Case cases[] = {{false, 1, 2}, {false, 0, 0}, {true, 1, 2}, {true, 0, 1}, {false, 2, 0}, {true, 1, 0}};
  for (const Case& c : cases) {
    start(LETTERS, 8);
    st.message_level = 0;
    forms::form_attr(1, 1) = forms::ATTR_USER2;
    mark(0, 0, 2, 3);
    const Snapshot before = snapshot();
    go(c.line, c.column);
    press(c.move ? block_move : block_copy);
    expect_form(copied(before, {0, 0, 2, 3}, c.line, c.column, c.move), c.move ? "move" : "copy");
  }
}

TEST_F(BlockTest, ACopyAtTheEdgeIsCutAndSoIsTheNewBlock) {
  start(LETTERS, 8);
  st.message_level = 0;
  mark(0, 0, 2, 2);
  go(4, 6);
  press(block_copy);
  EXPECT_EQ(line_text(4), "      AB");
  EXPECT_EQ(line_text(5), "      IJ");
  EXPECT_EQ(block(), (std::array<int, 4>{4, 6, 5, 7}));
}

TEST_F(BlockTest, MoveBlanksTheSourceAndPassesOverProtectedCells) {
  start(LETTERS, 8);
  st.message_level = 0;
  forms::form_attr(0, 0) = forms::ATTR_PROTECTED;  // a source cell that stays
  forms::form_attr(4, 2) = forms::ATTR_PROTECTED;  // a target cell that stays
  forms::form_char(4, 2) = '#';
  mark(0, 0, 1, 1);
  go(3, 1);
  press(block_move);
  EXPECT_EQ(line_text(0), "A CDEFGH");
  EXPECT_EQ(line_text(1), "  KLMNOP");
  EXPECT_EQ(line_text(3), " AB");
  EXPECT_EQ(line_text(4), " I#");
  EXPECT_EQ(forms::form_attr(0, 0), forms::ATTR_PROTECTED);
}

TEST_F(BlockTest, CopyWithoutMemoryChangesNothing) {
  start(LETTERS, 8);
  st.message_level = 0;
  mark(0, 0, 1, 1);
  const Snapshot before = snapshot();
  go(3, 3);
  // With 1, allocations fail from the very first one on; 0 ends that. Move is used because it
  // would do the most harm: had it blanked the source before getting its memory, the text would be
  // gone.
  platform::mem_fail_from(1);
  press(block_move);
  platform::mem_fail_from(0);
  expect_form(before, "move without memory");
  EXPECT_TRUE(ui.logged("out of memory"));
  EXPECT_EQ(block(), (std::array<int, 4>{0, 0, 1, 1}));
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_FALSE(st.modified);
  // Without a visible block copy and move beep.
  press(block_hide);
  press(block_copy);
  press(block_move);
  EXPECT_EQ(ui.beeps, 2);
}

TEST_F(BlockTest, CtrlKRunsTheCommandOfItsLetter) {
  struct Case {
    uint16_t key;
    char letter;  // 0: no row
  };
  // A row answers to its letter in either case and to the control code, which is the letter's
  // place in the alphabet: 2 is Ctrl+B, 11 Ctrl+K, 21 Ctrl+U. The last three keys belong to no row
  // and must give a null pointer.
  const Case cases[] = {{'b', 'B'}, {2, 'B'},   {'K', 'K'}, {11, 'K'}, {'h', 'H'}, {'u', 'U'}, {21, 'U'},
                        {'c', 'C'}, {'V', 'V'}, {22, 'V'},  {'y', 'Y'}, {'w', 'W'}, {'R', 'R'}, {'p', 'P'},
                        {16, 'P'},  {'s', 'S'}, {19, 'S'},  {'x', 0},   {'1', 0},   {0x3B00, 0}};
  for (const Case& c : cases) {
    const EditorKey* row = block_menu_binding(c.key);
    EXPECT_EQ(row ? row->name[0] : 0, c.letter) << c.key;
  }
  // The rows run their commands; a key of no row beeps.
  start(LETTERS, 8);
  go(1, 1);
  // Every press of block_menu takes one key from this queue, so the four presses that follow
  // depend on its order: mark the start, leave with Escape, write, and an unknown key.
  ui.block_menu_keys = {'b', 27, 'W', 'x'};
  press(block_menu);
  EXPECT_EQ(form.block_visible, 1);
  EXPECT_EQ(block(), (std::array<int, 4>{1, 1, 1, 1}));
  press(block_menu);  // Escape
  EXPECT_EQ(ui.beeps, 0);
  // An empty answer stands for a file prompt that was given up, so the test sees that the command
  // was reached without any file being written.
  ui.files = {std::nullopt};
  press(block_menu);
  EXPECT_TRUE(ui.logged("file:Write ASCII Form"));
  press(block_menu);
  EXPECT_EQ(ui.beeps, 1);
  go(2, 2);
  // The start is still at 1,1 from the first key, so marking the end at 2,2 now gives a block of
  // two lines by two columns.
  ui.block_menu_keys = {'k', 8};  // Ctrl-H is H
  press(block_menu);
  EXPECT_EQ(block(), (std::array<int, 4>{1, 1, 2, 2}));
  press(block_menu);
  EXPECT_EQ(form.block_visible, 0);
}

}  // namespace
}  // namespace editor_test
