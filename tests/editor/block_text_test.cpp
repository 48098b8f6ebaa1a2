// The text of the marked block: justifying it, the notepad, and adding and
// erasing attributes and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/block_text.h"
#include "platform/keycodes.h"
#include "platform/memory.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;
using forms::form_attr;
using forms::form_char;

// These tests run commands that open a window and read their answers from it. A test puts the
// keys, typed lines, characters or yes and no answers into the queues of ui, presses the command,
// and then checks the cells of the form, the text the window showed and the number of beeps. The
// helpers below add to the queues before they press, because a command reads its answers while it
// runs. Window text builds up from one command to the next, so a test that compares the whole of
// it clears it first.
class BlockTextTest : public EditorTest {
 protected:
  void TearDown() override {
    // The failure setting is global. A test that ends early on a failed ASSERT could leave it on,
    // so it is reset before the rest of the teardown and before the next test.
    platform::mem_fail_from(0);
    EditorTest::TearDown();
  }
  void justify_with(std::initializer_list<uint16_t> keys) {
    // The first key chooses the side. A second one, B or L, is read only when the block has more
    // than one line, so tests on a single line pass just one.
    ui.window_keys.insert(ui.window_keys.end(), keys);
    press(justify);
  }
  void notepad_key(uint16_t key) {
    ui.window_keys.push_back(key);
    press(notepad);
  }
  void attributes(EditorCommand command, const std::string& letters) {
    // The letters are the answer to the command's input line, each one naming an attribute or an
    // action, and they are carried out in the order typed.
    ui.window_lines.push_back(letters);
    press(command);
  }
};

TEST_F(BlockTextTest, JustifyMovesTheTextBetweenTheBlocksColumns) {
  struct Case {
    uint16_t key;
    const char* line;  // the block covers columns 2 to 11
    const char* result;
  };
  // The xx on both sides lie outside the block and must stay. The text runs from its first to its
  // last character that is neither blank nor a marker; it moves as one piece over whatever is in
  // the way. In the fifth case ab lands on the two leading markers, while the four behind it
  // remain.
  const Case cases[] = {
      {'L', "xx   abc    xx", "xxabc       xx"},
      {'R', "xx  abc     xx", "xx       abcxx"},
      {'C', "xxabc       xx", "xx   abc    xx"},  // (10 - 3) / 2 columns in
      {'C', "xx a  b     xx", "xx   a  b   xx"},  // blanks inside the text move with it
      {'L', "xx~~ ab ~~~~xx", "xxab    ~~~~xx"},  // "~" is not text
      {'R', "xx          xx", "xx          xx"},  // nothing to move
  };
  for (const Case& c : cases) {
    start({c.line}, 14);
    mark(0, 2, 0, 11);
    justify_with({c.key});
    EXPECT_EQ(line_text(0), c.result) << c.line << " " << char(c.key);
  }
  EXPECT_NE(ui.window_text.find("[ Justify Text -- Left, Right, or Center ]\n L  Left - Justify text flush with "
                                "left margin of marked block."),
            std::string::npos);
  EXPECT_EQ(ui.window_text.find("Justify entire block"), std::string::npos);  // one line: nothing to ask
}

TEST_F(BlockTextTest, JustifyCarriesTheAttributesAndBlanksWhatItLeaves) {
  start({"ab"}, 10);
  form_attr(0, 0) = forms::ATTR_BOLD;
  form_attr(0, 1) = forms::ATTR_UNDERLINE;
  mark(0, 0, 0, 9);
  // The block is ten columns wide and the text two, so the text starts at column 8. Each attribute
  // moves with its character, and the cells left behind end up blank with no attribute.
  justify_with({'R'});
  EXPECT_EQ(line_text(0), "        ab");
  EXPECT_EQ(form_attr(0, 8), forms::ATTR_BOLD);
  EXPECT_EQ(form_attr(0, 9), forms::ATTR_UNDERLINE);
  EXPECT_EQ(form_attr(0, 0), 0);
  EXPECT_EQ(form_attr(0, 1), 0);
  EXPECT_TRUE(st.modified);
}

TEST_F(BlockTextTest, JustifyOfABlockAsksForEveryLineOrTheCursorsLine) {
  const std::vector<std::string> lines = {"ab", "cd", "ef", "gh"};
  start(lines, 6);
  mark(0, 0, 2, 5);
  go(1, 3);
  // Upper-case letters only; anything else beeps.
  justify_with({'r', 'x', 'R', 'b', 'L'});
  EXPECT_EQ(ui.beeps, 3);
  EXPECT_NE(ui.window_text.find("(L, R, or C)? \n\n Justify entire block or just line cursor is on (B or L)? "),
            std::string::npos);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"ab", "    cd", "ef", "gh"}));
  justify_with({'C', 'B'});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"  ab", "  cd", "  ef", "gh"}));
  // The cursor's line outside the block: nothing to justify.
  go(3, 0);
  justify_with({'L', 'L'});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"  ab", "  cd", "  ef", "gh"}));
  // Escape is tried at the first question and then at the second; neither may change a line, and
  // the count of open windows below shows that each window was closed again.
  justify_with({platform::KB_ESC});
  justify_with({'L', platform::KB_ESC});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"  ab", "  cd", "  ef", "gh"}));
  EXPECT_EQ(ui.windows_open, 0);
}

TEST_F(BlockTextTest, JustifyLeavesALineWithAProtectedCellInTheBlockAlone) {
  start({"  ab  ", "  cd  ", "  ef  "}, 6);
  form_attr(1, 5) = forms::ATTR_PROTECTED;  // inside the block's columns
  form_attr(2, 0) = forms::ATTR_PROTECTED;  // left of them
  mark(0, 1, 2, 5);
  justify_with({'R', 'B'});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"    ab", "  cd", "    ef"}));
}

TEST_F(BlockTextTest, JustifyWithoutABlockSaysThatOneIsNeeded) {
  start({"  ab"}, 6);
  // The message waits for a key; x is only there to close it and chooses nothing.
  justify_with({'x'});
  EXPECT_EQ(ui.window_text,
            "[]\n\n A block must be enabled before you can justify text.\n\n Press any key to return. ");
  EXPECT_EQ(line_text(0), "  ab");
}

TEST_F(BlockTextTest, TheNotepadKeepsABlockForAnyForm) {
  start({"abc", "def", "ghi"}, 6);
  form_attr(0, 0) = forms::ATTR_BOLD;
  mark(0, 0, 1, 1);
  // The notepad takes small letters as well, unlike the justify window. The counts in its text
  // describe the notepad before the copy is made, hence the zeros.
  notepad_key('c');
  EXPECT_NE(ui.window_text.find("Notepad is empty\n              Number of lines is 0   "
                                "\n              Number of columns is 0   \n\n Your selection (C,F,or D)? "),
            std::string::npos);
  // Cleared so that the next search cannot match text left from the first window.
  ui.window_text.clear();
  // Another form: the notepad stays, and lays its cells at the cursor.
  start_blank(4, 6);
  go(2, 4);
  notepad_key('F');
  EXPECT_NE(ui.window_text.find("Notepad contains text\n              Number of lines is 2   "
                                "\n              Number of columns is 2   "),
            std::string::npos);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "", "    ab", "    de"}));
  EXPECT_EQ(form_attr(2, 4), forms::ATTR_BOLD);
  EXPECT_TRUE(st.modified);
  // Past the edges only what fits arrives.
  go(3, 5);
  notepad_key('f');
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "", "    ab", "    da"}));
  notepad_key('D');
  // After D has emptied the notepad there is nothing to lay down, so F beeps. It is the only beep
  // of the test.
  notepad_key('F');
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ui.windows_open, 0);
}

TEST_F(BlockTextTest, NotepadCellsThatCannotTakeAValuePassItOver) {
  start({"abc", "def"}, 6);
  mark(0, 0, 1, 2);
  // Protection matters differently at each end: a protected source cell is copied, but the flag
  // stays behind, while a protected target keeps its own content.
  form_attr(1, 1) = forms::ATTR_PROTECTED;  // copied, without its protection
  notepad_key('C');
  start_blank(3, 6);
  form_attr(0, 2) = forms::ATTR_PROTECTED;
  notepad_key('F');
  // The protected cell keeps its blank; c is skipped, not shifted into the next cell.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"ab", "def", ""}));
  EXPECT_EQ(form_attr(1, 1), 0);
}

TEST_F(BlockTextTest, NotepadCopyNeedsABlockAndMemory) {
  start({"abc"}, 6);
  notepad_key('C');  // no block
  EXPECT_EQ(ui.beeps, 1);
  mark(0, 0, 0, 2);
  // A copy needs two buffers. With 1 neither is granted, with 2 only the first, and in both cases
  // the notepad must be left empty and not half filled, which the beep from F shows. The log and
  // the beeps carry over between the rounds, and one beep came before the loop, hence failing and
  // failing + 1.
  for (long failing : {1L, 2L}) {
    platform::mem_fail_from(failing);  // the first or the second buffer
    notepad_key('C');
    platform::mem_fail_from(0);
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "out of memory"), failing);
    notepad_key('F');
    EXPECT_EQ(ui.beeps, failing + 1);
  }
  // A notepad of a form memory of another size counts as empty.
  notepad_key('C');
  // The copy just made succeeded, so the beep that follows comes from the changed size of the form
  // memory alone.
  use_capacity(64, 64);
  start_blank(3, 6);
  notepad_key('F');
  EXPECT_EQ(ui.beeps, 4);
  EXPECT_EQ(line_text(0), "");
  notepad_key(platform::KB_ESC);
  // A key the window does not know beeps and the window goes on waiting, so Escape must follow to
  // end it.
  ui.window_keys = {'x', platform::KB_ESC};
  press(notepad);
  EXPECT_EQ(ui.beeps, 5);
}

TEST_F(BlockTextTest, AddAttributesMarksTextAndNotLineGraphics) {
  start({"a─b", " ┼c"}, 4);
  mark(0, 0, 1, 2);
  attributes(add_attributes, "U1");
  EXPECT_EQ(ui.line_offers.back(), "/8/uUbB1234pPfF~");
  // Letters add to what a cell already has. Characters from 128 up, such as the line graphics, are
  // passed over; blanks and text below that take the attributes.
  const forms::CellAttr u1 = forms::ATTR_UNDERLINE | forms::ATTR_USER1;
  EXPECT_EQ(form_attr(0, 0), u1);
  EXPECT_EQ(form_attr(0, 1), 0);  // ─
  EXPECT_EQ(form_attr(0, 2), u1);
  EXPECT_EQ(form_attr(1, 0), u1);  // a blank is below 128 too
  EXPECT_EQ(form_attr(1, 1), 0);   // ┼
  EXPECT_EQ(form_attr(0, 3), 0);   // outside the block
  EXPECT_TRUE(st.modified);
  // Small letters work too, and the bits set in the first round stay in place, so c ends with all
  // six.
  attributes(add_attributes, "b234");
  EXPECT_EQ(form_attr(1, 2), u1 | forms::ATTR_BOLD | forms::ATTR_USER2 | forms::ATTR_USER3 | forms::ATTR_USER4);
}

TEST_F(BlockTextTest, AddAttributesPutsACharacterOrMarkersIntoBlanksInTheOrderTyped) {
  struct Case {
    const char* letters;
    int chosen;
    std::vector<std::string> result;
    forms::CellAttr blank_attr;  // the attribute a blank ended with
  };
  const Case cases[] = {
      {"~", -1, {"a~", "~b"}, 0},
      {"P", '*', {"a*", "*b"}, forms::ATTR_BOLD},  // a character below 128 keeps the attribute
      {"P", 0xB0, {"a░", "░b"}, 0},               // one above it clears it
      {"P~", '*', {"a*", "*b"}, forms::ATTR_BOLD},
      {"~P", '*', {"a~", "~b"}, 0},
      {"U~", -1, {"a~", "~b"}, 0},
  };
  for (const Case& c : cases) {
    start({"a", " b"}, 2);
    form_attr(0, 1) = forms::ATTR_BOLD;
    form_attr(1, 0) = forms::ATTR_BOLD;
    mark(0, 0, 1, 1);
    // A character is queued only for cases with a P, as only that letter opens the chart. The
    // value -1 in the table means that no choice is needed.
    if (c.chosen >= 0) ui.characters.push_back(c.chosen);
    attributes(add_attributes, c.letters);
    EXPECT_EQ(form_text(), c.result) << c.letters;
    EXPECT_EQ(form_attr(0, 1), c.blank_attr) << c.letters;
    if (c.chosen >= 0) {
      EXPECT_EQ(ui.chart_titles.back(), " Add which character to the marked block? ");
    }
  }
}

TEST_F(BlockTextTest, FontsGoOnTextCharactersAndTheChoiceIsRemembered) {
  start({"ab═"}, 4);
  form_attr(0, 0) = forms::ATTR_USER4 | forms::ATTR_BOLD;
  mark(0, 0, 0, 2);
  // There is no font 0, so that key beeps and the menu keeps waiting; 5 is then taken.
  ui.window_keys = {'0', '5'};
  attributes(add_attributes, "f");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_NE(ui.window_text.find("\n1  Font 1   Size is 6 point.    Selected with Alt1."), std::string::npos);
  EXPECT_NE(ui.window_text.find("\n9  Font 9   Size is 30 point.   Selected with Alt2+3+4."), std::string::npos);
  // The cell had a user attribute from before. The new font replaces those bits instead of joining
  // them, while bold stays.
  EXPECT_EQ(form_attr(0, 0), forms::apply_font(forms::ATTR_BOLD, 5));
  EXPECT_EQ(form_attr(0, 1), forms::user_attribute_bits(5));
  EXPECT_EQ(form_attr(0, 2), 0);
  // Enter takes the font chosen last.
  form_attr(0, 1) = 0;
  ui.window_keys = {platform::KB_ENTER};
  attributes(add_attributes, "F");
  EXPECT_EQ(form_attr(0, 1), forms::apply_font(0, 5));
  // Escape in the font menu or in the chart changes nothing.
  form_attr(0, 1) = 0;
  ui.window_keys = {platform::KB_ESC};
  // U comes first in the line, yet Escape in the font menu must leave the cell without the
  // underline too. Nothing may be written until every choice has been made.
  attributes(add_attributes, "UF");
  ui.characters.push_back(-1);
  attributes(add_attributes, "UP");
  // An empty answer here stands for leaving the line of letters itself with Escape.
  ui.window_lines.push_back(std::nullopt);
  press(add_attributes);
  EXPECT_EQ(form_attr(0, 1), 0);
}

TEST_F(BlockTextTest, EraseAttributesClearsBitsCharactersFontsAndMarkers) {
  const forms::CellAttr all = forms::ATTR_UNDERLINE | forms::ATTR_BOLD | forms::ATTR_USER_BITS;
  start({"a*~", "~*b"}, 3);
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 3; ++c) form_attr(l, c) = all;
  mark(0, 0, 1, 2);
  attributes(remove_attributes, "u3");
  EXPECT_EQ(form_attr(0, 0), all & ~(forms::ATTR_UNDERLINE | forms::ATTR_USER3));
  // The fonts go only when the box is answered Y.
  ui.yes_no = {false};
  attributes(remove_attributes, "F");
  EXPECT_TRUE(ui.logged("confirm:Erase ALL HP Fonts From Text?"));
  EXPECT_EQ(form_attr(0, 0), all & ~(forms::ATTR_UNDERLINE | forms::ATTR_USER3));
  ui.yes_no = {true};
  // Underline and one user bit are already gone. F, once confirmed, clears the remaining user bits
  // and B clears bold, which leaves exactly 0.
  attributes(remove_attributes, "FB");
  EXPECT_EQ(form_attr(0, 0), 0);
  ui.characters.push_back('*');
  // P asks for one character and blanks each cell that holds it, and ~ does the same for the
  // markers. The other characters keep their columns, so b stays in column 2.
  attributes(remove_attributes, "P~");
  EXPECT_EQ(ui.chart_titles.back(), " Erase which character from marked block? ");
  EXPECT_EQ(form_text(), (std::vector<std::string>{"a", "  b"}));
}

TEST_F(BlockTextTest, AttributeCommandsWithoutABlockSaySoInTheirOwnWords) {
  start({"ab"}, 4);
  // One key closes the message. The texts are compared whole, including the blank at the end,
  // which only the erase message has.
  ui.window_keys = {' '};
  press(add_attributes);
  EXPECT_EQ(ui.window_text,
            "[ Add Attributes to Marked Block ] You must first mark the dimensions of the box using block"
            "\n operations before you can add attributes!\n\n Press any key to continue.");
  ui.window_text.clear();
  ui.window_keys = {' '};
  press(remove_attributes);
  EXPECT_EQ(ui.window_text,
            "[ Erase Attributes from Marked Block ] You must first mark the dimensions of the box using block"
            "\n operations before you can erase attributes!\n\n Press any key to continue. ");
  EXPECT_FALSE(st.modified);
}

TEST_F(BlockTextTest, AttributeCommandsPassProtectedCellsOver) {
  start({"ab"}, 4);
  form_attr(0, 1) = forms::ATTR_PROTECTED;
  mark(0, 0, 0, 3);
  attributes(add_attributes, "B~");
  EXPECT_EQ(form_attr(0, 0), forms::ATTR_BOLD);
  EXPECT_EQ(form_attr(0, 1), forms::ATTR_PROTECTED);
  // The protected b keeps its character and its attribute, and the command carries on to the two
  // blanks behind it.
  EXPECT_EQ(line_text(0), "ab~~");
}

}  // namespace
}  // namespace editor_test
