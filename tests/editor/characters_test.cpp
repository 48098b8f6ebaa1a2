// Characters by choice: the character chart and its keys, Alt-A, the
// printer command markers, and the date and time feed with its patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/character_chart.h"
#include "editor/characters.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;
using platform::DateTime;

using CharactersTest = EditorTest;

// Character 33 sits at row 0, column 0, so a place is the distance from 33 split by eleven: 65 is
// 32 further on, which gives row 2, column 10. Each case is checked in both directions, so
// chart_place and chart_character must stay inverses of each other.
TEST(CharacterChart, LaysTheCharactersOutInRowsOfEleven) {
  struct Case {
    int ch, row, column;
  };
  for (const Case c : {Case{33, 0, 0}, Case{43, 0, 10}, Case{44, 1, 0}, Case{65, 2, 10}, Case{255, 20, 2}}) {
    EXPECT_EQ(chart_place(c.ch).row, c.row) << c.ch;
    EXPECT_EQ(chart_place(c.ch).column, c.column) << c.ch;
    EXPECT_EQ(chart_character(c.row, c.column), c.ch);
  }
  // The 223 characters from 33 to 255 fill 20 whole rows and three cells of a last one.
  EXPECT_EQ(CHART_ROWS, 21);
  EXPECT_EQ(chart_character(20, 3), -1);  // the last row ends after 255
  EXPECT_EQ(chart_character(21, 0), -1);
}

TEST(CharacterChart, KeysMoveTheBoxAndWrapAtTheEnds) {
  struct Case {
    int from;
    uint16_t key;
    int to;
    ChartAnswer answer;
  };
  // Left and Right run through 33 to 255 as a ring, while Up and Down move by eleven and wrap
  // within their column. From 250 (row 19, column 8) Down would land at 261, which the short last
  // row lacks, so it goes to 41 at the top of column 8.
  const Case cases[] = {
      {65, platform::KB_RIGHT, 66, ChartAnswer::moved},   {255, platform::KB_RIGHT, 33, ChartAnswer::moved},
      {33, platform::KB_LEFT, 255, ChartAnswer::moved},   {65, platform::KB_DOWN, 76, ChartAnswer::moved},
      {242, platform::KB_DOWN, 253, ChartAnswer::moved},  {250, platform::KB_DOWN, 41, ChartAnswer::moved},
      {255, platform::KB_DOWN, 35, ChartAnswer::moved},   {76, platform::KB_UP, 65, ChartAnswer::moved},
      {33, platform::KB_UP, 253, ChartAnswer::moved},     {41, platform::KB_UP, 250, ChartAnswer::moved},
      {100, platform::KB_HOME, 33, ChartAnswer::moved},   {100, platform::KB_END, 255, ChartAnswer::moved},
      {100, 'A', 65, ChartAnswer::moved},                 {100, 0xE0, 0xE0, ChartAnswer::moved},
      {100, ' ', 100, ChartAnswer::refused},              {100, platform::KB_F1, 100, ChartAnswer::refused},
      {100, platform::KB_ENTER, 100, ChartAnswer::chosen}, {100, platform::KB_ESC, 100, ChartAnswer::cancelled},
  };
  for (const Case& c : cases) {
    CharacterChart chart;
    chart.selected = c.from;
    EXPECT_EQ(chart.key(c.key), c.answer) << c.from << " key " << c.key;
    // Refused, chosen and cancelled keys must leave the selection where it was, so Enter on 100
    // still reports 100.
    EXPECT_EQ(chart.selected, c.to) << c.from << " key " << c.key;
  }
  CharacterChart chart;
  EXPECT_EQ(chart.selected, 33);
  chart.selected = 65;
  // The decimal number is padded on the right to eight columns, so the hex part starts at the same
  // place for 65 and for 254.
  EXPECT_EQ(chart.value_line(), " Selected ASCII character's decimal value: 65      hex value: 41");
  chart.selected = 254;
  EXPECT_EQ(chart.value_line(), " Selected ASCII character's decimal value: 254     hex value: FE");
}

TEST_F(CharactersTest, AltATypesTheCharacterChosen) {
  start({"abc"}, 6);
  // In insert mode the character pushes abc to the right instead of replacing the a.
  form.insert_mode = 1;
  // The first press is answered with 0xDB, the full block, and the second with -1, which types
  // nothing.
  ui.characters = {0xDB, -1};
  press(alternate_character);
  EXPECT_EQ(ui.chart_titles.back(), " Alternate Character Lookup ");
  EXPECT_EQ(line_text(0), "█abc");
  EXPECT_EQ(cursor_column(), 1);
  press(alternate_character);
  EXPECT_EQ(line_text(0), "█abc");
  // The view has to be marked for redrawing even though the last press typed nothing.
  EXPECT_TRUE(st.damage.view);
}

TEST_F(CharactersTest, AltZTypesAPrinterCommandMarker) {
  start_blank(2, 6);
  // Queues exactly one line for each press. A command that asked again after a wrong answer would
  // find the queue empty and fail the test.
  const auto answer = [this](const std::optional<std::string>& text) {
    ui.window_lines.push_back(text);
    press(printer_marker);
  };
  answer("3");
  EXPECT_EQ(ui.line_offers.back(), "1/2/0123456789");  // the first time 1 is offered
  // The markers run on from 0xE0 for number 1, so 3 is 0xE2 (Γ) and 15 is 0xEE (ε).
  EXPECT_EQ(line_text(0), "Γ");
  answer("15");
  EXPECT_EQ(ui.line_offers.back(), "3/2/0123456789");  // then the number last typed
  EXPECT_EQ(line_text(0), "Γε");
  // A number above 15, a zero and an empty line each beep once and type nothing. They also leave
  // the remembered number alone, as the offer of 15 below shows.
  for (const char* wrong : {"16", "0", ""}) answer(wrong);
  EXPECT_EQ(ui.beeps, 3);
  // Escape is no error, so the beep count stays at three.
  answer(std::nullopt);
  EXPECT_EQ(ui.beeps, 3);
  EXPECT_EQ(line_text(0), "Γε");
  EXPECT_EQ(ui.line_offers.back(), "15/2/0123456789");

  // The help text holds CP437 bytes, not UTF-8, which is why the markers are searched for as \xE0
  // and \xEE.
  const std::string text = printer_marker_text();
  EXPECT_NE(text.find("\n #    Character    Most Prntrs  HP LaserJet         Notes"), std::string::npos);
  EXPECT_NE(text.find("\n 1        \xE0             "), std::string::npos);
  EXPECT_NE(text.find("\n15        \xEE             15      Macro15x.hpm"), std::string::npos);
  EXPECT_NE(ui.window_text.find("[Add Greek Character] This command will add a Greek character"), std::string::npos);
}

TEST(DateTimeFeed, DatesAndTimesFollowTheirPatterns) {
  // Year, month and day all differ when written with two digits, so a pattern that swaps two of
  // them cannot pass.
  const DateTime t{1992, 2, 1, 13, 5, 9, 0};
  struct Case {
    char key;
    const char* date;
  };
  // Key 6 gives the last digit of the year followed by the day of the year: 1 February 1992 is day
  // 32, hence 2032. D stands for no pattern and gives an empty text.
  const Case dates[] = {{'0', "02/01/92"}, {'1', "02-01-92"}, {'2', "92-02-01"}, {'3', "020192"},
                        {'4', "920201"},   {'5', "01 Feb 92"}, {'6', "2032"},     {'7', "01/02/92"},
                        {'8', "01:02:92"}, {'9', "010292"},   {'A', "92/02/01"}, {'B', "92:02:01"},
                        {'C', "02:01:92"}, {'D', ""}};
  for (const Case& c : dates) EXPECT_EQ(format_date(c.key, t), c.date) << c.key;
  // The Julian date counts the leap day.
  EXPECT_EQ(format_date('6', DateTime{1992, 12, 31, 0, 0, 0, 0}), "2366");
  // Without a leap day 1 March is day 31 + 28 + 1 = 60. In 2000 it is day 61 and the year digit is
  // 0; the leading zeros are dropped, which leaves just 61.
  EXPECT_EQ(format_date('6', DateTime{1993, 3, 1, 0, 0, 0, 0}), "3060");
  EXPECT_EQ(format_date('6', DateTime{2000, 3, 1, 0, 0, 0, 0}), "61");

  struct TimeCase {
    int hour;
    char key;
    const char* time;
  };
  // The twelve-hour patterns turn hour 0 into 12 AM, keep 12 as 12 PM and take twelve off the
  // later hours, so 23 becomes 11 PM.
  const TimeCase times[] = {{13, '0', "13:05:09"},   {13, '1', "13:05"},     {13, '2', "01:05:09 PM"},
                            {13, '3', "01:05 PM"},   {0, '2', "12:05:09 AM"}, {12, '3', "12:05 PM"},
                            {11, '3', "11:05 AM"},   {23, '2', "11:05:09 PM"}, {0, '0', "00:05:09"},
                            {13, '4', ""}};
  for (const TimeCase& c : times) {
    const DateTime at{1992, 2, 1, c.hour, 5, 9, 0};
    EXPECT_EQ(format_time(c.key, at), c.time) << c.hour << " " << c.key;
  }
}

TEST_F(CharactersTest, TheDateOrTimeIsWrittenAtTheCursorInThePatternLastChosen) {
  platform::FakeClock fake(DateTime{1992, 2, 1, 13, 5, 9, 0});
  // The fake clock is a local object, so the previous clock must be put back before the test
  // returns. The checks in between are all EXPECT, which do not leave the function early when they
  // fail.
  platform::Clock* previous = platform::set_clock(&fake);
  start({"", "", "xxxxxxxxxx"}, 10);
  go(0, 1);
  ui.window_keys = {'x', 'd', 'E', '5'};  // other keys beep
  press(feed_date_time);
  // The two beeps are for x, which picks neither date nor time, and for E, which is no date
  // pattern.
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(line_text(0), " 01 Feb 92");
  // Feeding the text leaves the cursor where the text begins.
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_TRUE(st.modified);
  EXPECT_NE(ui.window_text.find("[Select Date Format]\n 0  mm/dd/yy"), std::string::npos);
  // Enter takes the pattern chosen last; the text stops at the form's edge.
  go(1, 4);
  ui.window_keys = {'D', platform::KB_ENTER};
  press(feed_date_time);
  // Pattern 5 gives nine characters, but from column 4 only six cells are left in a form of ten
  // columns.
  EXPECT_EQ(line_text(1), "    01 Feb");
  go(2, 0);
  ui.window_keys = {'t', '2'};
  press(feed_date_time);
  // The eleven characters of 01:05:09 PM overwrite all ten x cells and lose the final M.
  EXPECT_EQ(line_text(2), "01:05:09 P");
  EXPECT_NE(ui.window_text.find("[Select Time Format]\n 0  hh:mm:ss  24hr format"), std::string::npos);
  // Escape in either menu feeds nothing.
  ui.window_keys = {platform::KB_ESC, 'T', platform::KB_ESC};
  // The first press takes the single Escape in the first menu; the second takes T and then Escape
  // in the time menu.
  press(feed_date_time);
  press(feed_date_time);
  EXPECT_EQ(line_text(2), "01:05:09 P");
  platform::set_clock(previous);
}

}  // namespace
}  // namespace editor_test
