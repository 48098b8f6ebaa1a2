// The bytes of a whole print run for every printer type, compared with
// bytes put together here from the printer tables and the printing rules:
// a small form with bold, underline, user attributes, line graphics and
// print-macro marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/form.h"
#include "print/print_job.h"
#include "print/printer_defs.h"
#include "tests/print/print_fixture.h"
#include "tests/print/type_tables.h"

namespace print_test {
namespace {

using forms::ATTR_BOLD;
using forms::ATTR_UNDERLINE;
using forms::ATTR_USER1;
using forms::ATTR_USER2;
using forms::ATTR_USER4;

const Bytes CRLF = "\r\n";
const Bytes ESC = "\x1B";
constexpr uint8_t HLINE = 196, VLINE = 179, ALPHA = 224;

class GoldenTest : public PrintTest {
 protected:
  // Line 0: "NO" bold (the O underlined too), x in user attribute 1, y in
  // user attributes 1 and 2, a horizontal and a vertical line, z between
  // two alpha marks. Line 1: a field marker and q in user attribute 4.
  void sample_form() {
    set_form({"NO xy    z  ", "~q"}, 12);
    attr(0, 0, ATTR_BOLD);
    attr(0, 1, ATTR_BOLD | ATTR_UNDERLINE);
    attr(0, 3, ATTR_USER1);
    attr(0, 4, ATTR_USER1 | ATTR_USER2);
    cell(0, 6, HLINE);
    cell(0, 7, VLINE);
    cell(0, 8, ALPHA);
    cell(0, 10, ALPHA);
    attr(1, 1, ATTR_USER4);
  }
  static Bytes s(char type, int n) { return type_sequence(type, n); }
  // What every line and every page end starts with: 6 lpi, 10 cpi, high
  // quality.
  static Bytes line_prefix(char type) { return s(type, 7) + s(type, 5) + s(type, 19); }
  // The end of a one-copy record of 2 lines and the end of the job: the
  // page filled with line ends, Form Exit, Printer Exit.
  static Bytes job_end(char type, int lines_on_page) {
    return s(type, 7) + s(type, 5) + s(type, 4) + s(type, 7) + s(type, 5) + repeat(CRLF, 66 - lines_on_page) +
           s(type, 4) + s(type, 2);
  }
};

Bytes generic_run(char type) {
  auto S = [type](int n) { return type_sequence(type, n); };
  auto graphic = [&](uint8_t c) { return S(21 + c - 176); };
  const Bytes prefix = S(7) + S(5) + S(19);
  Bytes macro_first = S(69), macro_second = S(70);
  if (type == 'J') {
    macro_first = ESC + "&a0r8C" + S(69);
    macro_second = ESC + "&a0r10C" + S(69);
  }
  const Bytes line0 = prefix + "\rNO" + Bytes(10, ' ') + "\r _" + Bytes(10, ' ') + "\r _" + Bytes(10, ' ') +
                      "\rNO " + S(9) + "x" + S(11) + "y" + S(10) + S(12) + " " + graphic(HLINE) + graphic(VLINE) +
                      macro_first + "z" + macro_second + " " + CRLF;
  const Bytes line1 = prefix + "\r " + S(15) + "q" + S(16) + Bytes(10, ' ') + CRLF;
  const Bytes start = S(1) + (type == 'I' || type == 'J' ? ESC + "&l0O" : "") + S(3);
  return start + line0 + line1 + S(7) + S(5) + S(4) + S(7) + S(5) + repeat(CRLF, 64) + S(4) + S(2);
}

TEST_F(GoldenTest, GenericTypes) {
  for (char type : std::string("ABCDFGHIJ")) {
    SCOPED_TRACE(std::string("type ") + type);
    use_type(type);
    print::print_state_reset();
    sample_form();
    EXPECT_TRUE(same_bytes(print_run(), generic_run(type)));
    EXPECT_FALSE(summary.failed);
  }
}

// The bit images of the line graphics at columns 6 and 7 of the sample
// form: blank cells before them draw nothing.
Bytes graphics_bands(char type) {
  const bool eight = type == '2';
  const int w = eight ? 8 : 6;
  Bytes top(static_cast<size_t>(6 * w), '\0'), bottom = top;
  top += repeat(bytes({0x10}), w);  // the horizontal line on dot row 3
  bottom += Bytes(static_cast<size_t>(w), '\0');
  // The vertical line down the centre column, its bottom band cut to what
  // a 6-lpi line leaves of it on the 24-pin types.
  Bytes vtop(static_cast<size_t>(w), '\0'), vbottom = vtop;
  vtop[static_cast<size_t>(w / 2 - 1)] = '\xFF';
  vbottom[static_cast<size_t>(w / 2 - 1)] = type == '3' || type == '4' ? '\x70' : '\xF0';
  top += vtop;
  bottom += vbottom;
  const Bytes header = ESC + "K" + bytes({8 * w, 0});
  auto advance = [type](int n) {
    if (type == '1') return ESC + "A" + bytes({n}) + ESC + "2" + ESC + "A" + bytes({n});
    if (type == '2') return ESC + "A" + bytes({n});
    return ESC + "3" + bytes({n * 5 / 2});
  };
  if (eight) return advance(8) + header + top + advance(8) + CRLF + header + bottom + advance(8) + CRLF + advance(16);
  return advance(8) + header + top + advance(8) + CRLF + header + bottom + advance(4) + CRLF + advance(12);
}

TEST_F(GoldenTest, DotMatrixTypes) {
  for (char type : std::string("1234")) {
    SCOPED_TRACE(std::string("type ") + type);
    use_type(type);
    print::print_state_reset();
    sample_form();
    auto S = [type](int n) { return type_sequence(type, n); };
    const Bytes prefix = S(7) + S(5) + S(19);
    const Bytes line0 = prefix + ESC + "EN" + ESC + "-" + bytes({1}) + "O" + ESC + "-" + bytes({0}) + ESC + "F" + " " +
                        S(9) + "x" + S(11) + "y" + S(10) + S(12) + " " + "  " + S(69) + "z" + S(70) + " " + "\r" +
                        graphics_bands(type);
    const Bytes line1 = prefix + " " + S(15) + "q" + S(16) + Bytes(10, ' ') + CRLF;
    const Bytes expected = S(1) + S(3) + line0 + line1 + S(7) + S(5) + S(4) + S(7) + S(5) + repeat(CRLF, 64) + S(4) + S(2);
    EXPECT_TRUE(same_bytes(print_run(), expected));
  }
}

// The LaserJet page method: the job's orientation and copies, then the
// form in four passes placed by cursor moves.
Bytes laserjet_run(char type) {
  auto S = [type](int n) { return type_sequence(type, n); };
  const Bytes font0 = type == 'K' ? ESC + "(10U" + ESC + "&l6D" + ESC + "(s10H" : ESC + "(00X";
  auto at = [](int row, int col) { return ESC + "&a" + std::to_string(row) + "r" + std::to_string(col) + "C"; };
  const Bytes begin = S(1) + ESC + "&l0O" + ESC + "&l0O" + ESC + "&l01X";
  const Bytes pass1 = S(3) + font0 + at(0, 0) + "N" + ESC + "&dD" + "O" + ESC + "&d@" + "   " + " " + "\xC4\xB3" +
                      " z  " + CRLF + Bytes(12, ' ');
  const Bytes pass2 = font0 + at(0, 0) + "   " + font0 + at(0, 3) + "x" + font0 + at(0, 4) + " " + font0 + at(0, 5) +
                      Bytes(7, ' ') + CRLF + font0 + at(1, 0) + " " + font0 + at(1, 1) + "q" + font0 + at(1, 2) +
                      Bytes(10, ' ');
  const Bytes pass3 = font0 + at(0, 0) + "\xB0\xB0" + Bytes(10, ' ') + CRLF + Bytes(12, ' ');
  const Bytes pass4 = at(0, 0) + at(0, 8) + S(69) + at(0, 10) + S(69) + CRLF;
  Bytes page_end = S(4);
  if (type == 'K') page_end = S(7) + S(5) + repeat(CRLF, 64) + S(4);
  return begin + pass1 + pass2 + pass3 + pass4 + page_end + S(2);
}

TEST_F(GoldenTest, LaserJetSoftFontTypes) {
  // No font or macro file in the current directory: nothing is downloaded.
  InDirectory empty(tmp.path());
  for (char type : std::string("EK")) {
    SCOPED_TRACE(std::string("type ") + type);
    use_type(type);
    print::print_state_reset();
    sample_form();
    monitor = RecordingMonitor{};
    EXPECT_TRUE(same_bytes(print_run(), laserjet_run(type)));
    EXPECT_EQ(monitor.passes.size(), 5u);
    // The status window says that the macro and the fonts were not found.
    EXPECT_EQ(monitor.missing.size(), 2u);
  }
}

// ---- single behaviours, on the plain printer or type 1 ----

TEST_F(GoldenTest, BoldUnderlinedWordIsPrintedInFourPasses) {
  use_type('A');
  set_form({"AB"}, 2);
  attr(0, 0, ATTR_BOLD | ATTR_UNDERLINE);
  attr(0, 1, ATTR_BOLD | ATTR_UNDERLINE);
  const Bytes run = print_run();
  EXPECT_EQ(run.substr(0, 14), "\rAB\r__\r__\rAB\r\n");
}

TEST_F(GoldenTest, ClearOverlayPrintsOnlyTheDataAreas) {
  use_type('A');
  set_form({"LABEL data"}, 10);
  for (int c = 0; c < 6; ++c) attr(0, c, ATTR_BOLD | forms::ATTR_PROTECTED);
  options.clear_overlay = true;
  EXPECT_EQ(print_run().substr(0, 13), "\r      data\r\n");
  // Without it the label is struck twice.
  options.clear_overlay = false;
  EXPECT_EQ(print_run().substr(0, 24), "\rLABEL     \rLABEL data\r\n");
}

TEST_F(GoldenTest, HorizontalLineOnTypeOneInBothModes) {
  use_type('1');
  set_form({""}, 1);
  cell(0, 0, HLINE);
  const Bytes prefix = line_prefix('1');
  const Bytes line = print_run().substr(s('1', 1).size() + s('1', 3).size());
  const Bytes adv8 = ESC + "A\x08" + ESC + "2" + ESC + "A\x08";
  EXPECT_TRUE(same_bytes(line.substr(0, prefix.size() + 2 + adv8.size() + 4 + 6),
                         prefix + " \r" + adv8 + ESC + "K" + bytes({6, 0}) + repeat(bytes({0x10}), 6)));
  options.draft = true;
  const Bytes draft = print_run().substr(s('1', 1).size() + s('1', 3).size());
  EXPECT_TRUE(same_bytes(draft.substr(0, 3 + s('1', 7).size() + s('1', 5).size()), s('1', 7) + s('1', 5) + "-\r\n"));
}

TEST_F(GoldenTest, PlainPrinterPrintsLineGraphicsAsPlainCharacters) {
  use_type('A');
  set_form({""}, 3);
  cell(0, 0, HLINE);
  cell(0, 1, 197);  // ┼
  cell(0, 2, 186);  // ║
  EXPECT_EQ(print_run().substr(0, 6), "\r-+|\r\n");
}

TEST_F(GoldenTest, MacroMarksToggleAndTypeJCallsTheMacroWhereEachStands) {
  use_type('B');
  config::PrinterSequence& on = print::sequence(config::active_config, 69);
  config::PrinterSequence& off = print::sequence(config::active_config, 70);
  on.length = 1;
  on.data[0] = '[';
  off.length = 1;
  off.data[0] = ']';
  set_form({"", "", ""}, 4);
  cell(2, 0, ALPHA);
  cell(2, 3, ALPHA);
  const Bytes run = print_run();
  EXPECT_NE(run.find("\r[  ]\r\n"), std::string::npos);

  use_type('J');
  const Bytes j = print_run();
  const Bytes call = ESC + "&f0s07y3x1S";
  EXPECT_NE(j.find("\r" + ESC + "&a2r0C" + call + "  " + ESC + "&a2r3C" + call + "\r\n"), std::string::npos);
}

TEST_F(GoldenTest, DensityAndTextSizeOfTheBitImages) {
  use_type('1');
  set_form({"A"}, 2);
  attr(0, 0, ATTR_BOLD);
  cell(0, 1, VLINE);
  struct Case {
    bool very_dark, small;
    Bytes top_band;  // header and the bytes of the two cells
  };
  const Bytes bar = bytes({0, 0, 0xFF, 0, 0, 0});
  const Case cases[] = {
      {false, false, ESC + "K" + bytes({12, 0}) + Bytes(6, '\0') + bar},
      {true, false, ESC + "L" + bytes({24, 0}) + Bytes(12, '\0') + bytes({0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
      {false, true, ESC + "L" + bytes({14, 0}) + Bytes(7, '\0') + bar + bytes({0})},
      {true, true, ESC + "L" + bytes({14, 0}) + Bytes(7, '\0') + bar + bytes({0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.very_dark) + std::to_string(c.small));
    options.very_dark = c.very_dark;
    options.small_text = c.small;
    const Bytes run = print_run();
    EXPECT_NE(run.find(c.top_band), std::string::npos);
    // Emphasised print is left off in compressed print.
    EXPECT_EQ(run.find(ESC + "E") != std::string::npos, !c.small);
  }
}

TEST_F(GoldenTest, EightLinesPerInchMasksTheBottomBand) {
  struct Case {
    char type;
    Bytes top, bottom;  // of the vertical line
  };
  const Case cases[] = {{'1', bytes({0, 0, 0xFF, 0, 0, 0}), bytes({0, 0, 0x80, 0, 0, 0})},
                        {'3', bytes({0, 0, 0x7E, 0, 0, 0}), bytes({0, 0, 0xC0, 0, 0, 0})},
                        {'4', bytes({0, 0, 0x7E, 0, 0, 0}), bytes({0, 0, 0x80, 0, 0, 0})},
                        {'2', bytes({0, 0, 0, 0xFF, 0, 0, 0, 0}), bytes({0, 0, 0, 0xF0, 0, 0, 0, 0})}};
  options.six_lpi = false;
  options.eight_lpi = true;
  options.lines_per_page = 88;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type);
    use_type(c.type);
    set_form({""}, 1);
    cell(0, 0, VLINE);
    const Bytes run = print_run();
    const Bytes header = ESC + "K" + bytes({static_cast<int>(c.top.size()), 0});
    EXPECT_NE(run.find(header + c.top), std::string::npos);
    EXPECT_NE(run.find(header + c.bottom), std::string::npos);
  }
}

// Types 3 and 4 space in whole 1/216-inch units and carry the half units
// of 1/72 and 9/72 inch until they add up.
TEST_F(GoldenTest, TwentyFourPinLineSpacingCarriesTheFraction) {
  use_type('3');
  options.six_lpi = false;
  options.eight_lpi = true;
  options.lines_per_page = 88;
  set_form({"", "", "", "", "", "", "", ""}, 1);
  for (int l = 0; l < 8; ++l) cell(l, 0, VLINE);
  const Bytes run = print_run();
  std::vector<int> units;
  for (size_t at = run.find(ESC + "3"); at != std::string::npos; at = run.find(ESC + "3", at + 3))
    units.push_back(static_cast<unsigned char>(run[at + 2]));
  ASSERT_EQ(units.size(), 32u);
  // Each line: 8/72, 8/72, 1/72 and 9/72 inch.
  const std::vector<int> first(units.begin(), units.begin() + 4);
  EXPECT_EQ(first, (std::vector<int>{20, 20, 2, 23}));
  // 0.5 carried each line after the first, one unit given back when the
  // carry reaches 0.92: at the 1/72 advance of the seventh line.
  EXPECT_EQ(units[26], 3);
  EXPECT_EQ(units[27], 22);
  // The units add up to the spacing asked for: 26/72 inch a line.
  int total = 0;
  for (int u : units) total += u;
  EXPECT_EQ(total, 8 * 65);
}

// ---- pages and copies ----

class PagesTest : public GoldenTest {
 protected:
  // A 20-line form whose first line names the record.
  void twenty_lines() {
    std::vector<std::string> lines(20, "");
    set_form(lines, 4);
  }
  static void name_record(int i) {
    const std::string name = "R" + std::to_string(i + 1);
    for (size_t c = 0; c < name.size(); ++c) forms::form_char(0, static_cast<int>(c)) = static_cast<uint8_t>(name[c]);
  }
  // The page line (from 0) on which each record's name stands.
  static std::vector<int> name_lines(const Bytes& run, int records) {
    std::vector<int> lines;
    for (int i = 0; i < records; ++i) {
      const size_t at = run.find("\rR" + std::to_string(i + 1));
      int n = 0;
      for (size_t p = run.find(CRLF); p < at; p = run.find(CRLF, p + 2)) ++n;
      lines.push_back(n);
    }
    return lines;
  }
};

TEST_F(PagesTest, ShortFormsShareAPageUnlessKeptWhole) {
  use_type('A');
  twenty_lines();
  name_record(0);
  const Bytes flowing = print_run(4, [](print::PrintJob&, int i) { name_record(i); });
  EXPECT_EQ(name_lines(flowing, 4), (std::vector<int>{0, 20, 40, 60}));
  EXPECT_EQ(std::count(flowing.begin(), flowing.end(), '\n'), 132);

  twenty_lines();
  name_record(0);
  const Bytes whole = print_run(4, [](print::PrintJob& job, int i) {
    job.keep_form_on_page();
    name_record(i);
  });
  EXPECT_EQ(name_lines(whole, 4), (std::vector<int>{0, 20, 40, 66}));
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 132);
}

TEST_F(PagesTest, EachCopyIsPaddedToAFullPage) {
  use_type('1');
  twenty_lines();
  options.copies = 2;
  options.multiple = true;
  const Bytes run = print_run(1);
  const Bytes copy = s('1', 3) + repeat(line_prefix('1') + Bytes(4, ' ') + CRLF, 20) + s('1', 7) + s('1', 5) +
                     repeat(CRLF, 46) + s('1', 4);
  EXPECT_TRUE(same_bytes(run, s('1', 1) + copy + copy + s('1', 2)));
  EXPECT_EQ(monitor.copy_lines, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 2}}));
}

TEST_F(PagesTest, FormLongerThanAPageIsPaddedToTheEndOfItsLastPage) {
  use_type('A');
  std::vector<std::string> lines(70, "");
  set_form(lines, 1);
  options.copies = 2;
  options.multiple = true;
  const Bytes run = print_run(1);
  EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 4 * 66);
}

TEST_F(PagesTest, AbandonStopsTheRecordAndFinishesThePage) {
  use_type('A');
  twenty_lines();
  monitor.abandon_at = 5;  // asked once after each line
  const Bytes run = print_run(3);
  EXPECT_TRUE(summary.abandoned);
  EXPECT_EQ(summary.records_printed, 0u);
  EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 66);
  EXPECT_EQ(print::print_state.line_on_page, 0);
}

TEST_F(PagesTest, LaserJetSplitsAFormAtThePageEnd) {
  use_type('E');
  twenty_lines();
  options.lines_per_page = 50;
  name_record(0);
  const Bytes run = print_run(3, [](print::PrintJob&, int i) { name_record(i); });
  // The third record starts at page line 40: ten lines there, the rest on
  // a new page from its top.
  EXPECT_NE(run.find(ESC + "&a40r0C"), std::string::npos);
  const size_t split = run.find("\f" + ESC + "(00X" + ESC + "&a0r0C");
  ASSERT_NE(split, std::string::npos);
  EXPECT_LT(run.find("R3"), split);
  EXPECT_EQ(print::print_state.line_on_page, 0);
}

TEST_F(PagesTest, LaserJetLeavesOutAPassThatMetNothing) {
  use_type('E');
  set_form({"text"}, 4);
  print_run(2);
  // No bold, no other font, no marks: passes 2 to 4 ran for the first
  // record only.
  std::vector<std::string> passes = monitor.passes;
  passes.erase(std::remove(passes.begin(), passes.end(), ""), passes.end());
  ASSERT_EQ(passes.size(), 5u);
  EXPECT_EQ(passes[4].substr(0, 8), "\r Pass 1");
}

}  // namespace
}  // namespace print_test
