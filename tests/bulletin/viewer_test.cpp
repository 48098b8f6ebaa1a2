// Screen tests of the viewer: the page, the status line and every command,
// run with scripted keys on a screen of cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/bulletin/helpers.h"

namespace bulletin::test {
namespace {

// Runs small documents through the viewer and checks its position, the rows and their colours
// after each command. A Fixture builds the document and starts the viewer; press and run hand
// queued keys to viewer_command, and a prompt opened by a command takes its own keys from the same
// queue. The live screen therefore shows the state after a command, while keys.seen holds copies
// made at each key wait inside a prompt. The title is on row 0, the page on rows 1 to 23 and the
// status line on row 24. top_line and offset count from 0, the status line from 1.
const char* const STATUS_PREFIX =
    "Esc=Quit,T=Print,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,";

// Builds the complete status row for comparison with an untrimmed screen row: 63 columns of
// prefix, 16 of numbers and one closing blank make 80. The caller passes numbers counted from 1,
// so top_line 0 is row 1.
std::string status_for(int row, int col) {
  char tail[32];
  std::snprintf(tail, sizeof tail, "Row=%04d,Col=%03d", row, col);
  return std::string(STATUS_PREFIX) + tail + " ";
}

TEST(ViewerPage, StartShowsTitleLinesAndStatusInTheirAttributes) {
  Fixture f("@title Guide\n~1Eyellow~17 first\n" + numbered_lines(30));
  // "Guide" is centred: (80 - 5) / 2 gives 37 blanks on its left.
  EXPECT_EQ(trimmed_row(f.row(0)), std::string(37, ' ') + "Guide") << f.dump();
  for (int c = 0; c < 80; ++c) {
    ASSERT_EQ(f.screen.cells[0][c].attr, ATTR_BRIGHT) << "title column " << c;
    ASSERT_EQ(f.screen.cells[24][c].attr, ATTR_BRIGHT) << "status column " << c;
  }
  EXPECT_EQ(f.row(24), status_for(1, 1));
  // The starting colour comes from the leading code, then the line's own.
  EXPECT_EQ(trimmed_row(f.row(1)), "yellow first");
  // The codes take no columns, so "yellow " fills columns 0 to 6 and column 7 is the first one in
  // 0x17.
  EXPECT_EQ(f.screen.cells[1][0].attr, 0x1E);
  EXPECT_EQ(f.screen.cells[1][7].attr, 0x17);
  EXPECT_EQ(f.screen.cells[1][79].attr, 0x1E) << "rows are cleared before drawing";
  EXPECT_EQ(trimmed_row(f.row(2)), "line 1");
  EXPECT_EQ(trimmed_row(f.row(23)), "line 22");
  // The lines after the first have no code of their own, so 0x17 carries on down to the last page
  // row.
  EXPECT_EQ(f.screen.cells[23][0].attr, 0x17);
}

TEST(ViewerPage, ShortDocumentNeverScrolls) {
  // The page has 23 rows, so 23 is the longest document that fits without scrolling.
  for (int lines : {1, 5, 22, 23}) {
    Fixture f(numbered_lines(lines));
    f.press({KB_DOWN, KB_PGDN, KB_END, KB_DOWN});
    EXPECT_EQ(f.viewer.top_line, 0) << lines << " lines";
    EXPECT_EQ(trimmed_row(f.row(1)), "line 1") << lines << " lines";
    EXPECT_EQ(trimmed_row(f.row(lines)), "line " + std::to_string(lines));
    // With 23 lines the next row would be the status line, so there is no blank row to check.
    if (lines < 23) {
      EXPECT_EQ(trimmed_row(f.row(lines + 1)), "") << "no line past the end";
    }
    EXPECT_EQ(f.row(24), status_for(1, 1));
  }
}

TEST(ViewerPage, TwentyFourLinesScrollByOneOnly) {
  Fixture f(numbered_lines(24));
  f.press({KB_DOWN});
  EXPECT_EQ(f.viewer.top_line, 1);
  EXPECT_EQ(trimmed_row(f.row(23)), "line 24");
  f.press({KB_DOWN, KB_PGDN, KB_END});
  EXPECT_EQ(f.viewer.top_line, 1);
}

TEST(ViewerPage, UpAndDownScrollOneRowAndDrawTheNewLine) {
  Fixture f(numbered_lines(100));
  f.press({KB_DOWN, KB_DOWN});
  EXPECT_EQ(trimmed_row(f.row(1)), "line 3");
  EXPECT_EQ(trimmed_row(f.row(23)), "line 25");
  EXPECT_EQ(f.row(24), status_for(3, 1));
  f.press({KB_UP});
  EXPECT_EQ(trimmed_row(f.row(1)), "line 2");
  EXPECT_EQ(trimmed_row(f.row(23)), "line 24");
  // Only one of the three presses can move, since the top line is 1 here; the other two must stop
  // at 0.
  f.press({KB_UP, KB_UP, KB_UP});
  EXPECT_EQ(f.viewer.top_line, 0);
  EXPECT_EQ(trimmed_row(f.row(1)), "line 1");
}

TEST(ViewerPage, PageKeysHomeAndEndClampToTheLastFullPage) {
  // 100 lines: 101 table entries, the last full page starts at line 77.
  struct Step {
    int key;
    // A page key moves 22 lines, one less than the page shows, so one line stays in view. From 66
    // the next step would be 88, but 100 - 23 = 77 is the limit; Page Up then goes to 77 - 22 =
    // 55.
    int top;
  } steps[] = {{KB_PGDN, 22}, {KB_PGDN, 44}, {KB_PGDN, 66}, {KB_PGDN, 77},
               {KB_PGDN, 77}, {KB_DOWN, 77}, {KB_PGUP, 55}, {KB_HOME, 0},
               {KB_PGUP, 0},  {KB_END, 77},  {KB_UP, 76},   {KB_PGUP, 54}};
  Fixture f(numbered_lines(100));
  for (const Step& s : steps) {
    f.press({s.key});
    // The steps share one viewer and each starts where the last one ended, so the test stops at
    // the first wrong position.
    ASSERT_EQ(f.viewer.top_line, s.top) << "after key " << std::hex << s.key;
    ASSERT_EQ(trimmed_row(f.row(1)), "line " + std::to_string(s.top + 1));
    ASSERT_EQ(f.row(24), status_for(s.top + 1, 1));
  }
  f.press({KB_END});
  EXPECT_EQ(trimmed_row(f.row(23)), "line 100");
}

TEST(ViewerPage, RightStopsAt1020AndTheColumnShowsItsLowDigits) {
  Fixture f(numbered_lines(3));
  // Right moves 20 columns, so 51 presses reach 1020 and the 52nd must change nothing.
  for (int i = 0; i < 52; ++i) f.press({KB_RIGHT});
  EXPECT_EQ(f.viewer.offset, 1020);
  // The column is offset + 1 cut to three digits: 1021 shows as 021, and 1001 below as 001.
  EXPECT_EQ(f.row(24), status_for(1, 21));
  f.press({KB_LEFT});
  EXPECT_EQ(f.viewer.offset, 1000);
  EXPECT_EQ(f.row(24), status_for(1, 1));
  for (int i = 0; i < 60; ++i) f.press({KB_LEFT});
  EXPECT_EQ(f.viewer.offset, 0);
  // Home brings the offset back as well.
  f.press({KB_RIGHT, KB_HOME});
  EXPECT_EQ(f.row(24), status_for(1, 1));
}

TEST(ViewerPage, OffsetSkipsRawCharactersAndShortLinesStayEmpty) {
  std::string long_line = "~1E";  // the code counts among the skipped
  for (int i = 0; i < 12; ++i) long_line += "abcdefghij";
  Fixture f("short\n" + long_line + "\n" + std::string(20, 'x') + "\n");
  f.press({KB_RIGHT});
  EXPECT_EQ(trimmed_row(f.row(1)), "") << f.dump();
  // The offset of 20 uses up the three characters of ~1E and 17 letters. Letter 17, counted from
  // 0, is the h of the second "abcdefghij".
  EXPECT_EQ(f.row(2).substr(0, 10), "hijabcdefg");
  EXPECT_EQ(trimmed_row(f.row(3)), "") << "a line of exactly the offset shows nothing";
  f.press({KB_LEFT});
  EXPECT_EQ(trimmed_row(f.row(1)), "short");
  EXPECT_EQ(f.row(2).substr(0, 10), "abcdefghij") << "the code is not shown";
  EXPECT_EQ(f.screen.cells[2][0].attr, 0x1E);
}

TEST(ViewerPage, LinesAreCutAtEightyColumns) {
  Fixture f(std::string(79, 'a') + "bc\n");
  // The b lands in column 79, the last one; the c is dropped and does not wrap to the next row.
  EXPECT_EQ(f.row(1), std::string(79, 'a') + "b");
}

// Two tildes show one; a bookmark is invisible; a colour code changes the
// colour of what follows on this and the next lines until the next code or
// the next full redraw from the top.
TEST(ViewerTildes, CodesAreInterpretedAndHidden) {
  // Tildes are read from left to right in pairs. In "~~#5" the first two become one shown tilde,
  // which leaves "#5" as plain text and not as a bookmark.
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"a~~b", "a~b"},
      {"~~~~", "~~"},
      {"x~#5y", "xy"},
      {"x~1Ey", "xy"},
      {"x~1ey", "xy"},
      {"x~zy", "x~zy"},
      {"x~1zy", "xzy"},   // a tilde and one digit are dropped
      {"x~", "x~"},
      {"~~#5", "~#5"},    // a shown tilde, then plain text
  };
  for (const Case& c : cases) {
    // No keys are needed, because the Fixture's constructor already draws the page.
    Fixture f(raw_document(c.line));
    EXPECT_EQ(trimmed_row(f.row(1)), c.shown) << c.line;
  }
}

TEST(ViewerTildes, ColourLastsAcrossLinesUntilTheNextCodeOrHome) {
  Fixture f("plain\nbefore ~1Eyellow\nstill\nthen ~07grey\n" + numbered_lines(40));
  EXPECT_EQ(f.screen.cells[1][0].attr, ATTR_NORMAL);
  EXPECT_EQ(f.screen.cells[2][0].attr, ATTR_NORMAL);
  EXPECT_EQ(f.screen.cells[2][7].attr, 0x1E);
  EXPECT_EQ(f.screen.cells[3][0].attr, 0x1E);
  EXPECT_EQ(f.screen.cells[4][0].attr, 0x1E);
  EXPECT_EQ(f.screen.cells[4][5].attr, ATTR_NORMAL);

  // Scrolling draws with the colour the last drawn line left behind.
  Fixture g("plain\n~1Ecoloured\n" + numbered_lines(40));
  // Down scrolls "plain" off the page and Up draws it again. It has no code of its own, so it
  // comes back in the yellow still in force and not in its first colour.
  g.press({KB_DOWN, KB_UP});
  EXPECT_EQ(g.screen.cells[1][0].attr, 0x1E) << "the current colour stays yellow";
  g.press({KB_HOME});
  EXPECT_EQ(g.screen.cells[1][0].attr, ATTR_NORMAL) << "Home starts over";
  EXPECT_EQ(g.screen.cells[2][0].attr, 0x1E);
}

TEST(ViewerBookmarks, FunctionKeysJumpToTheirMarkWithItsTildeAtTheLeft) {
  std::string source = numbered_lines(30, "text ");
  source += "~#1Chapter one\n";
  source += numbered_lines(30, "more ");
  source += "  indented ~#5five\n";
  source += "~~#0 is not a mark\n";
  source += numbered_lines(30, "end ");
  source += "~#0ten\n";
  Fixture f(source);
  f.press({kb_function(1)});
  EXPECT_EQ(f.viewer.top_line, 30);
  EXPECT_EQ(trimmed_row(f.row(1)), "Chapter one");
  f.press({kb_function(5)});
  EXPECT_EQ(f.viewer.top_line, 61);
  // "  indented " is 11 characters long, so the mark's tilde stands at offset 11 and the status
  // line shows column 12.
  EXPECT_EQ(f.viewer.offset, 11);
  EXPECT_EQ(trimmed_row(f.row(1)), "five") << "the mark itself is invisible";
  EXPECT_EQ(f.row(24), status_for(62, 12));
  f.press({KB_F10});
  EXPECT_EQ(f.viewer.top_line, 93) << "the shown tilde before #0 is not a mark";
  // A mark that does not exist leaves the view alone.
  f.press({kb_function(7)});
  EXPECT_EQ(f.viewer.top_line, 93);
  // From below, the wrap-around finds the first chapter again.
  f.press({kb_function(1)});
  EXPECT_EQ(f.viewer.top_line, 30);
}

TEST(ViewerFind, PassesAndWrapAround) {
  struct Case {
    const char* name;
    int top;          // top line when Find starts
    int right;        // Right presses before Find
    int expect_top;   // -1: not found, view unchanged
  };
  // Line 0 holds NEEDLE, line 5 holds it at column 30, line 40 at the start.
  std::string source = "NEEDLE in the first line\n";
  source += numbered_lines(4, "filler ");
  source += std::string(30, '.') + "needle here\n";
  source += numbered_lines(34, "filler ");
  source += "Needle again\n";
  source += numbered_lines(40, "filler ");
  const Case cases[] = {
      {"from the top, the first line is the top: its offset+1 is searched", 0, 0, 5},
      {"match in the top line right of the offset", 5, 1, 5},
      {"match left of offset+1 in the top line is skipped", 5, 2, 40},
      {"below the top", 6, 0, 40},
      {"wrap-around from line 1", 41, 0, 5},
      {"only line 0 would match: never searched when wrapping", 3, 0, 5},
  };
  for (const Case& c : cases) {
    Fixture f(source);
    // Sets the starting position directly. Find works from the viewer's fields, so the page need
    // not be redrawn first.
    f.viewer.top_line = c.top;
    for (int i = 0; i < c.right; ++i) f.press({KB_RIGHT});
    // run passes only the f to viewer_command; the prompt reads the word and Enter itself before
    // that call returns.
    f.keys.add({'f'});
    f.keys.type("NEEDLE");
    f.keys.add({KB_ENTER});
    f.run();
    int want = c.expect_top < 0 ? c.top : c.expect_top;
    EXPECT_EQ(f.viewer.top_line, want) << c.name;
    // A found line is shown from its first column, even when the match is at column 30 and the
    // search began at offset 20 or 40. A bookmark jump, in contrast, moves the offset to the mark.
    EXPECT_EQ(f.viewer.offset, 0) << c.name;
  }
}

TEST(ViewerFind, OnlyTheFirstLineMatchesSoNothingIsFound) {
  Fixture f("title WORD\n" + numbered_lines(40));
  f.press({KB_DOWN, KB_DOWN, KB_DOWN, KB_RIGHT});
  f.keys.add({'F'});
  f.keys.type("word");
  f.keys.add({KB_ENTER});
  f.run();
  EXPECT_EQ(f.viewer.top_line, 3);
  EXPECT_EQ(f.viewer.offset, 20) << "a failed find changes nothing";
}

TEST(ViewerFind, CaseIsIgnoredMatchesStayInOneLineAndContinueGoesOn) {
  std::string source = "top\nab\ncd\nxx Alpha\n" + numbered_lines(30) +
                       "second aLPHA\n" + numbered_lines(30);
  Fixture f(source);
  f.keys.add({'F'});
  f.keys.type("bC");  // "ab" CR LF "cd" must not match
  f.keys.add({KB_ENTER});
  f.run();
  // In the text b and c are separated only by CR LF, and a match may not reach across it.
  EXPECT_EQ(f.viewer.top_line, 0);

  // The field opens with the previous entry still in it. Without Home, "alpha" would be typed over
  // "BC"; that gives the same text here, but a shorter word would leave a remainder.
  f.keys.add({'F', KB_HOME});  // Home clears the old entry
  f.keys.type("alpha");
  f.keys.add({KB_ENTER});
  f.run();
  EXPECT_EQ(f.viewer.top_line, 3);
  EXPECT_EQ(field_text(f.viewer.find_entry), "ALPHA") << "kept upper-cased";
  f.press({'c'});
  EXPECT_EQ(f.viewer.top_line, 34);
  f.press({'C'});
  EXPECT_EQ(f.viewer.top_line, 3) << "continue wraps round";
  // Continue skips the top line itself until it comes round again.
  f.press({'C', 'C'});
  EXPECT_EQ(f.viewer.top_line, 3);
}

TEST(ViewerFind, PromptFieldAndCancel) {
  Fixture f(numbered_lines(40));
  f.press({KB_DOWN});
  f.keys.add({'F'});
  f.keys.type("xyz");
  f.keys.add({KB_ESC});
  f.run();
  // A reference into seen, which grows at every key wait. Use it only before the next press, since
  // growing may move the copies.
  const Screen& asking = f.keys.seen.back();  // before the Esc
  EXPECT_EQ(trimmed_row(row_text(asking, 24)), "Enter string:  xyz");
  // The prompt takes 15 columns and the field 63, columns 15 to 77. After three letters the cursor
  // is at 15 + 3 = 18.
  for (int c = 15; c < 78; ++c) ASSERT_EQ(asking.cells[24][c].attr, ATTR_FIELD) << c;
  EXPECT_EQ(asking.cells[24][14].attr, ATTR_BRIGHT);
  EXPECT_EQ(asking.cells[24][78].attr, ATTR_BRIGHT);
  EXPECT_EQ(asking.cursor_row, 24);
  EXPECT_EQ(asking.cursor_col, 18);
  EXPECT_NE(asking.cursor, CursorShape::hidden);
  // Esc cancels: the view and the status line are as before.
  EXPECT_EQ(f.viewer.top_line, 1);
  EXPECT_EQ(f.row(24), status_for(2, 1));
  EXPECT_EQ(f.screen.cursor, CursorShape::hidden);
  // ...and the entry was cleared, so an empty Enter finds nothing.
  f.press({'F', KB_ENTER});
  EXPECT_EQ(f.viewer.top_line, 1);
  EXPECT_EQ(f.viewer.search_length, 0);
}

TEST(ViewerGoToLine, EntriesAndLimits) {
  // 30 lines: 31 table entries.
  struct Case {
    const char* entry;
    // Entry n goes to top line n - 1, and 0 counts as 1. Blanks before the number and anything
    // after a blank are accepted, but "7x" is refused. 31 reaches the table's end entry, while 32
    // is past it.
    int top;  // expected top line; the start is line 4
  } cases[] = {
      {"1", 0},    {"0", 0},     {"12", 11},  {"  7", 6},  {"7 x", 6},
      {"30", 29},  {"31", 30},   {"32", 4},   {"7x", 4},   {"x7", 4},
      {"", 4},     {"    ", 4},  {"0031", 30},
  };
  for (const Case& c : cases) {
    Fixture f(numbered_lines(30));
    // No accepted entry in the table leads to 4, so a result of 4 means that the entry was
    // refused.
    f.viewer.top_line = 4;
    f.keys.add({'n'});
    f.keys.type(c.entry);
    f.keys.add({KB_ENTER});
    f.run();
    EXPECT_EQ(f.viewer.top_line, c.top) << "entry \"" << c.entry << "\"";
  }
}

TEST(ViewerGoToLine, PromptAndTheEmptyPageAfterTheEnd) {
  Fixture f(numbered_lines(30));
  f.keys.add({'N'});
  f.keys.type("31");
  f.keys.add({KB_ENTER});
  f.run();
  const Screen& asking = f.keys.seen.back();
  EXPECT_EQ(trimmed_row(row_text(asking, 24)), "Enter line number: 31");
  // The prompt is 19 columns wide and the field four, columns 19 to 22.
  EXPECT_EQ(asking.cells[24][19].attr, ATTR_FIELD);
  EXPECT_EQ(asking.cells[24][22].attr, ATTR_FIELD);
  EXPECT_EQ(asking.cells[24][23].attr, ATTR_BRIGHT);
  // Line 31 is the table's end entry: nothing is drawn.
  for (int r = 1; r <= 23; ++r) ASSERT_EQ(trimmed_row(f.row(r)), "") << f.dump();
  EXPECT_EQ(f.row(24), status_for(31, 1));
  f.press({KB_HOME});
  EXPECT_EQ(trimmed_row(f.row(1)), "line 1");
  EXPECT_EQ(f.row(24), status_for(1, 1));
}

class ViewerCopy : public ::testing::Test {
 protected:
  TempDir temp;
  // Initialised from temp, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const std::string dir = temp.path();
};

TEST_F(ViewerCopy, WritesTheTextBlockAndRedrawsThePage) {
  Fixture f("~1Ecolour~07\n" + numbered_lines(40));
  const std::string path = dir + "/guide.txt";
  { std::ofstream old(path); old << std::string(5000, 'z'); }
  f.press({KB_DOWN});
  f.keys.add({'t'});
  // The field takes 64 characters, columns 9 to 72. A longer path would lose its end, so names in
  // these tests have to stay short.
  f.keys.type(path);
  f.keys.add({KB_ENTER});
  f.run();
  const Screen& asking = f.keys.seen.back();
  EXPECT_EQ(row_text(asking, 2).substr(0, 53),
            "  If you want to write to a file enter the file name.");
  EXPECT_EQ(row_text(asking, 3).substr(0, 50),
            "  If you want to print the file enter LPT1 or LPT2");
  EXPECT_EQ(row_text(asking, 5).substr(0, 9), "  ENTER: ");
  EXPECT_EQ(asking.cells[5][9].attr, ATTR_FIELD);
  EXPECT_EQ(asking.cells[5][72].attr, ATTR_FIELD);
  EXPECT_NE(asking.cells[5][73].attr, ATTR_FIELD);

  // The file is compared with the document's whole text block, not with what the screen shows, so
  // the page position plays no part in the copy.
  std::string want(reinterpret_cast<const char*>(f.doc.text), f.doc.text_length);
  EXPECT_EQ(read_file(path), want) << "the old, longer file is replaced";
  EXPECT_EQ(trimmed_row(f.row(2)), "line 2") << "the page comes back";
  EXPECT_EQ(f.viewer.top_line, 1);
}

TEST_F(ViewerCopy, ThePromptStandsOnClearedRowsOverAFullPage) {
  // Long lines fill the page, so any character left under the prompt would show up in the trimmed
  // rows 2 to 5.
  Fixture f(numbered_lines(40, std::string(70, 'x') + " "));
  f.keys.add({'t', KB_ESC});
  f.run();
  const Screen& asking = f.keys.seen.front();
  EXPECT_EQ(trimmed_row(row_text(asking, 2)), "  If you want to write to a file enter the file name.");
  EXPECT_EQ(trimmed_row(row_text(asking, 3)), "  If you want to print the file enter LPT1 or LPT2");
  EXPECT_EQ(trimmed_row(row_text(asking, 4)), "");
  EXPECT_EQ(trimmed_row(row_text(asking, 5)), "  ENTER:");
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(asking.cells[row][0].attr, ATTR_NORMAL) << row;
  EXPECT_EQ(row_text(asking, 1).substr(0, 10), "xxxxxxxxxx") << "the page around the prompt stays";
  EXPECT_EQ(row_text(asking, 6).substr(0, 10), "xxxxxxxxxx");
  EXPECT_EQ(trimmed_row(f.row(2)), std::string(70, 'x') + " 2") << "the page comes back";
}

TEST_F(ViewerCopy, CancelledOrFailingCopiesLeaveTheViewAlone) {
  Fixture f(numbered_lines(40));
  f.keys.add({'T'});
  f.keys.type(dir + "/never.txt");
  f.keys.add({KB_ESC});
  f.keys.add({'T'});
  f.keys.type(dir + "/no/such/folder/x.txt");
  f.keys.add({KB_ENTER});
  f.run();
  // Esc comes after the full name has been typed, so the file must not be created before Enter.
  EXPECT_FALSE(std::ifstream(dir + "/never.txt").good());
  EXPECT_EQ(trimmed_row(f.row(2)), "line 2");
  EXPECT_EQ(f.row(24), status_for(1, 1));
}

TEST(ViewerExit, EscClearsTheStatusRowAndEnds) {
  Fixture f(numbered_lines(40));
  // The return value tells the caller whether to go on: true after an ignored key, false after
  // Esc.
  EXPECT_TRUE(viewer_command(f.viewer, 'x')) << "other keys are ignored";
  EXPECT_FALSE(viewer_command(f.viewer, KB_ESC));
  EXPECT_EQ(trimmed_row(f.row(24)), "");
  EXPECT_EQ(f.screen.cells[24][0].attr, ATTR_NORMAL);
  EXPECT_EQ(f.screen.cursor_row, 23);
  EXPECT_EQ(f.screen.cursor_col, 0);
  EXPECT_EQ(trimmed_row(f.row(1)), "line 1") << "the last page stays";
}

TEST(ViewerExit, RunViewerEndsAtEsc) {
  Fixture f(numbered_lines(40));
  f.viewer.top_line = 5;
  f.keys.add({KB_PGDN, 'q', KB_ESC});
  run_viewer(f.viewer);
  EXPECT_TRUE(f.keys.keys.empty());
  // Page Down asks for 22, but with 40 lines the last full page starts at 40 - 23 = 17.
  EXPECT_EQ(f.viewer.top_line, 17) << "run_viewer starts from the top";
  // run_viewer reads its commands through next_key, so each of the three keys leaves a screen
  // copy. Fixture::run takes commands straight from the queue and leaves none.
  EXPECT_EQ(f.keys.seen.size(), 3u);
}

}  // namespace
}  // namespace bulletin::test
