// Find and replace, large characters and vertical text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/large_text.h"
#include "editor/search.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

class TextCommandsTest : public EditorTest {
 protected:
  void find(const std::string& text) {
    ui.field_answers.push_back(std::vector<std::string>{text});
    press(search_find);
  }
  void replace(const std::string& text, const std::string& by) {
    ui.field_answers.push_back(std::vector<std::string>{text, by});
    press(text_replace);
  }
  // The characters of a rectangle of the form, one string a line.
  static std::vector<std::string> cells(int top, int left, int lines, int columns) {
    std::vector<std::string> out;
    for (int l = top; l < top + lines; ++l) {
      std::string s;
      for (int c = left; c < left + columns; ++c) s += static_cast<char>(forms::form_char(l, c));
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(TextCommandsTest, FindStepsFromMatchToMatchAndSaysWhenThereIsNoneLeft) {
  start({"abc abc", "x ab", "c abc"}, 8);
  // The cursor on a match's first character finds that match.
  find("abc");
  EXPECT_EQ(ui.field_offers.back(), "Find Text:");
  EXPECT_TRUE(ui.logged("wait end"));
  EXPECT_EQ(cursor_line(), 0);
  EXPECT_EQ(cursor_column(), 3);
  find("abc");
  EXPECT_EQ(ui.field_offers.back(), "Find Text:abc");  // the text is kept
  EXPECT_EQ(cursor_column(), 7);
  // A match does not run on into the next line; later lines are searched
  // from their first column.
  find("abc");
  EXPECT_EQ(cursor_line(), 2);
  EXPECT_EQ(cursor_column(), 5);
  find("abc");
  EXPECT_TRUE(ui.logged("error:Find string not found"));
  EXPECT_EQ(cursor_line(), 2);
  EXPECT_EQ(cursor_column(), 5);
  // Case counts.
  go(0, 0);
  find("ABC");
  EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "error:Find string not found"), 2);
  EXPECT_FALSE(st.modified);
}

TEST_F(TextCommandsTest, FindAtTheEndOfALineStopsAtTheLastColumn) {
  start({"", "   abcd"}, 7);
  find("abcd");
  EXPECT_EQ(cursor_line(), 1);
  EXPECT_EQ(cursor_column(), 6);
}

TEST_F(TextCommandsTest, FindCentresAMatchOutsideTheWindow) {
  std::vector<std::string> lines(100);
  lines[80] = "needle";
  lines[10] = "pin";
  start(lines, 80);
  find("needle");
  EXPECT_EQ(cursor_line(), 80);
  EXPECT_EQ(cursor_column(), 6);
  EXPECT_EQ(form.first_line, 80 - 23 / 2);
  EXPECT_TRUE(st.damage.view);
  // A match inside the window leaves the view where it is.
  go(70, 0);
  const int first = form.first_line;
  find("needle");
  EXPECT_EQ(form.first_line, first);
  EXPECT_EQ(cursor_line(), 80);
}

TEST_F(TextCommandsTest, EscapeOrAnEmptyTextFindsNothing) {
  start({"abc"}, 8);
  go(0, 1);
  ui.field_answers.push_back(std::nullopt);
  press(search_find);
  find("");
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_FALSE(ui.logged("wait end"));
  ui.field_answers.push_back(std::nullopt);
  press(text_replace);
  replace("", "x");
  EXPECT_EQ(line_text(0), "abc");
}

TEST_F(TextCommandsTest, ReplaceWritesOverTheMatchAndLeavesTheRestOfALongerWord) {
  start({"a word here", "word"}, 12);
  forms::form_attr(0, 2) = forms::ATTR_UNDERLINE;
  replace("word", "up");
  EXPECT_EQ(form_text()[0], "a uprd here");
  EXPECT_EQ(forms::form_attr(0, 2), 0);  // written cells are plain
  EXPECT_EQ(cursor_column(), 4);
  EXPECT_TRUE(st.modified);
  // One command, one occurrence; Find and Replace share the text found.
  EXPECT_EQ(line_text(1), "word");
  find("word");
  EXPECT_EQ(ui.field_offers.back(), "Find Text:word");
  EXPECT_EQ(cursor_line(), 1);
  go(0, 0);
  replace("word", "up");
  EXPECT_EQ(ui.field_offers.back(), "Find and Replace Text:word|up");
  EXPECT_EQ(line_text(1), "uprd");
}

TEST_F(TextCommandsTest, AReplacementLongerThanTheRestOfTheLineStopsAtTheLastColumn) {
  start({"0123456abc", "next"}, 10);
  replace("abc", "ABCDEFG");
  EXPECT_EQ(form_text(), (std::vector<std::string>{"0123456ABC", "next"}));
  EXPECT_EQ(cursor_line(), 0);
  EXPECT_EQ(cursor_column(), 9);
}

TEST_F(TextCommandsTest, AnEmptyReplacementWritesNothingAndPassesTheMatch) {
  start({"ab ab"}, 8);
  replace("ab", "");
  EXPECT_EQ(line_text(0), "ab ab");
  EXPECT_EQ(cursor_column(), 2);
  replace("ab", "");
  EXPECT_EQ(cursor_column(), 5);
  replace("zz", "x");
  EXPECT_TRUE(ui.logged("error:Find string not found"));
  EXPECT_FALSE(st.modified);
}

TEST_F(TextCommandsTest, LargeCharactersComeFromThePcFont) {
  // A few glyphs by their rows, so that the table is known to run in
  // code-page order.
  struct Glyph {
    int ch;
    uint8_t rows[8];
  };
  const Glyph glyphs[] = {
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},
      {' ', {0, 0, 0, 0, 0, 0, 0, 0}},
      {197, {0x18, 0x18, 0x18, 0x18, 0xFF, 0x18, 0x18, 0x18}},  // ┼
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // █
      {224, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // α
  };
  for (const Glyph& g : glyphs)
    for (int r = 0; r < 8; ++r) EXPECT_EQ(LARGE_FONT[g.ch][r], g.rows[r]) << g.ch << " row " << r;
}

TEST_F(TextCommandsTest, HugeCharDrawsEachCharacterEightByEight) {
  start(std::vector<std::string>(10, "xxxxxxxxxxxxxxxxxxxx"), 20);
  go(1, 2);
  ui.window_lines.push_back("A");
  ui.characters.push_back('#');
  press(huge_char);
  EXPECT_EQ(ui.line_offers.back(), "/3/");  // (20 - 2 + 7) / 8 characters
  EXPECT_EQ(ui.chart_titles.back(), " Draw outline using what character? ");
  // Clear bits become blanks over what was there.
  EXPECT_EQ(cells(1, 2, 8, 8), (std::vector<std::string>{"  ##    ", " ####   ", "##  ##  ", "##  ##  ",
                                                          "######  ", "##  ##  ", "##  ##  ", "        "}));
  EXPECT_EQ(line_text(0), "xxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(line_text(9), "xxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(forms::form_char(1, 10), 'x');
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(ui.windows_open, 0);
}

TEST_F(TextCommandsTest, HugeCharAtTheFormsEdgeDrawsWhatFits) {
  start_blank(10, 12);
  go(5, 6);
  ui.window_lines.push_back("AB");
  ui.characters.push_back(219);
  press(huge_char);
  // The rows and columns beyond the form are passed over; B lies wholly
  // outside it.
  EXPECT_EQ(cells(5, 6, 5, 6), (std::vector<std::string>{"  \xDB\xDB  ", " \xDB\xDB\xDB\xDB ", "\xDB\xDB  \xDB\xDB",
                                                          "\xDB\xDB  \xDB\xDB", "\xDB\xDB\xDB\xDB\xDB\xDB"}));
  for (int l = 0; l < 5; ++l) EXPECT_EQ(line_text(l), "");
}

TEST_F(TextCommandsTest, HugeCharTakesAtLeastTwoCharactersAndAsManyAsBeginInTheForm) {
  start_blank(4, 80);
  struct Case {
    int column, room;
  };
  for (const Case c : {Case{0, 10}, Case{71, 2}, Case{72, 2}, Case{79, 2}, Case{63, 3}, Case{64, 2}})
    EXPECT_EQ(large_text_room(c.column), c.room) << c.column;
  // Escape in the text or in the chart draws nothing.
  ui.window_lines.push_back(std::nullopt);
  press(huge_char);
  ui.window_lines.push_back("A");
  ui.characters.push_back(-1);
  press(huge_char);
  EXPECT_FALSE(st.modified);
}

TEST_F(TextCommandsTest, VerticalTextRunsDownTheCursorsColumnToTheLastLine) {
  start_blank(4, 8);
  go(1, 2);
  ui.field_answers.push_back(std::vector<std::string>{"abcdef"});
  press(vertical_text);
  // The field takes only as many characters as there are lines left.
  EXPECT_EQ(ui.field_sizes, (std::vector<int>{3}));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "  a", "  b", "  c"}));
  EXPECT_EQ(cursor_line(), 1);

  start_blank(100, 8);
  ui.field_answers.push_back(std::nullopt);
  press(vertical_text);
  EXPECT_EQ(ui.field_sizes, (std::vector<int>{45}));
  EXPECT_FALSE(st.modified);
}

}  // namespace
}  // namespace editor_test
