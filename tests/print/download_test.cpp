// The LaserJet downloads: print macros and soft fonts found in the current
// directory in any case and sent before the first record, what is said
// about missing ones, the stand-in font names, Print-Preload and
// Print-Unload.
#include <gtest/gtest.h>

#include "forms/form.h"
#include "print/downloads.h"
#include "print/print_job.h"
#include "tests/print/print_fixture.h"
#include "tests/print/type_tables.h"

namespace print_test {
namespace {

const Bytes ESC = "\x1B";
const char* const MACROS_MISSING_P = "\n Couldn't find referenced portrait print macros!  Names are Macro??P.HPM!";
const char* const MACROS_MISSING_L = "\n Couldn't find referenced landscape print macros!  Names are Macro??L.HPM!";
const char* const FONTS_MISSING = "\n Couldn't find referenced fonts!  Names are Fnt?????.SFP or Fnt?????.SFL!";

Bytes at(int row, int column) { return ESC + "&a" + std::to_string(row) + "r" + std::to_string(column) + "C"; }

class DownloadTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    here_ = std::make_unique<InDirectory>(tmp.path());
  }
  void TearDown() override {
    here_.reset();
    PrintTest::TearDown();
  }
  static Bytes S(char type, int n) { return type_sequence(type, n); }
  std::unique_ptr<InDirectory> here_;
};

// A form that calls macros 1, 2 and 3 and uses fonts 0 and 2; macros 1 and
// 2 and font 0 are there (in the cases they were written in), the others
// are not.
TEST_F(DownloadTest, TypeESendsTheMacrosAndFontsTheFormUsesAndSaysWhichAreMissing) {
  use_type('E');
  set_form({"A   C"}, 5);
  cell(0, 1, 224);
  cell(0, 2, 225);
  cell(0, 3, 226);
  attr(0, 4, forms::ATTR_USER2);  // font 2
  const Bytes macro1 = ESC + "&f1y0X" + bytes({0, 0x1A, 0xFF}) + "one" + ESC + "&f1X";
  const Bytes macro2 = "two";
  const Bytes font0 = ESC + ")s64W" + bytes({0, 1, 2, 0x0D, 0x0A}) + "glyphs";
  tmp.write("Macro01P.HPM", macro1);
  tmp.write("macro02p.hpm", macro2);
  tmp.write("fnt00n6n.sfp", font0);
  tmp.write("FNT00N6N.HMP", "  12.5 \r\nnot this line");

  const Bytes run = print_run();

  const Bytes font0_selected = ESC + "(00X" + ESC + "&k12.5H";
  const Bytes begin = S('E', 1) + macro1 + macro2 + ESC + "*c00D" + font0 + ESC + "*c4F" + ESC + "&l0O" + ESC +
                      "&l0O" + ESC + "&l01X";
  const Bytes pass1 = S('E', 3) + font0_selected + at(0, 0) + "A    ";
  // Font 2 is not in the printer: its text prints in the font selected.
  const Bytes pass2 = font0_selected + at(0, 0) + "    " + font0_selected + at(0, 4) + "C";
  const Bytes pass3 = font0_selected + at(0, 0) + "     ";
  const Bytes pass4 = at(0, 0) + at(0, 1) + S('E', 69) + at(0, 2) + S('E', 71) + at(0, 3) + S('E', 73);
  EXPECT_TRUE(same_bytes(run, begin + pass1 + pass2 + pass3 + pass4 + S('E', 4) + S('E', 2)));

  EXPECT_EQ(monitor.windows,
            (std::vector<std::string>{" Trying to locate print macro: |\n Downloading macros to printer. ",
                                      " Trying to locate font (with it's .HMP and .VMP):  |\n Sending referenced "
                                      "fonts to printer. "}));
  EXPECT_EQ(monitor.windows_closed, 2);
  EXPECT_EQ(monitor.sent, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(monitor.missing, (std::vector<std::string>{MACROS_MISSING_P, FONTS_MISSING}));
  // Every macro and font name is shown while it is looked for.
  ASSERT_EQ(monitor.looked_for.size(), 25u);
  EXPECT_EQ(monitor.looked_for[2], "Macro03P.HPM");
  EXPECT_EQ(monitor.looked_for[17], "Fnt02N6N.SFP");
  EXPECT_NE(monitor.texts.find("\n\n Searching form for print macros and downloading those referenced ..."),
            std::string::npos);
  EXPECT_TRUE(print::print_state.font_loaded[0]);
  EXPECT_FALSE(print::print_state.font_loaded[2]);
  EXPECT_EQ(print::print_state.font_vmi[0], "");
  // About five seconds for each of the two notes, and a moment for each
  // file that was not sent.
  EXPECT_GE(clock.ticks(), 2u * 91u + 14u);
}

TEST_F(DownloadTest, FontsStandInForEachOtherFromTheMostSpecialToThePlainOne) {
  struct Case {
    bool small_text, six_lpi, very_dark;
    char orientation;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {true, false, false, 'P', {"Fnt01S8N.SFP", "Fnt01N8N.SFP", "Fnt01N6N.SFP"}},
      {false, false, true, 'L', {"Fnt01N8V.SFL", "Fnt01N8N.SFL", "Fnt01N6N.SFL"}},
      {true, true, false, 'P', {"Fnt01S6N.SFP", "Fnt01N6N.SFP"}},
      {false, false, false, 'P', {"Fnt01N8N.SFP", "Fnt01N6N.SFP"}},
      {false, true, false, 'L', {"Fnt01N6N.SFL"}},
  };
  for (const Case& c : cases) {
    print::PrintOptions o;
    o.small_text = c.small_text;
    o.six_lpi = c.six_lpi;
    o.eight_lpi = !c.six_lpi;
    o.very_dark = c.very_dark;
    EXPECT_EQ(print::font_file_names(1, o, c.orientation), c.names);
  }

  // 8 lpi and small text, with only the plain 6-lpi font there: that one
  // is sent, with the pitch and line spacing of its own companion files.
  use_type('E');
  set_form({"x"}, 1);
  attr(0, 0, forms::ATTR_USER1);  // font 1 only
  tmp.write("FNT01N6N.SFP", "F1");
  tmp.write("Fnt01N6N.HMP", "8");
  tmp.write("Fnt01N6N.VMP", "7.27\n");
  options.small_text = true;
  options.six_lpi = false;
  options.eight_lpi = true;
  options.lines_per_page = 88;
  const Bytes run = print_run();
  EXPECT_EQ(monitor.sent, (std::vector<int>{1}));
  EXPECT_TRUE(monitor.missing.empty());
  EXPECT_NE(run.find(ESC + "*c01DF1" + ESC + "*c4F"), std::string::npos);
  EXPECT_EQ(std::vector<std::string>(monitor.looked_for.begin() + 16, monitor.looked_for.begin() + 19),
            (std::vector<std::string>{"Fnt01S8N.SFP", "Fnt01N8N.SFP", "Fnt01N6N.SFP"}));
  // Pass 2 selects the font with its pitch and spacing.
  EXPECT_NE(run.find(ESC + "(01X" + ESC + "&k8H" + ESC + "&l7.27C" + "x"), std::string::npos);
}

TEST_F(DownloadTest, TypeKPrintsFontZeroInThePrintersOwnFont) {
  use_type('K');
  set_form({"plain"}, 5);
  tmp.write("Fnt00N6N.SFP", "SHOULD NOT BE SENT");
  const Bytes run = print_run();
  EXPECT_EQ(run.find("SHOULD NOT"), std::string::npos);
  EXPECT_TRUE(monitor.sent.empty());
  EXPECT_TRUE(monitor.missing.empty());
}

// With every macro file there, a form calling macro 1 gets that one only,
// in its orientation; missing, the note names the orientation.
TEST_F(DownloadTest, OnlyTheMacrosOfTheFormInItsOrientationAreSent) {
  use_type('E');
  set_form({"  "}, 2);
  cell(0, 0, 224);
  for (int m = 1; m <= 15; ++m) {
    tmp.write(print::macro_file_name(m, 'P'), "<P" + std::to_string(m) + ">");
    tmp.write(print::macro_file_name(m, 'L'), "<L" + std::to_string(m) + ">");
  }
  for (char orientation : {'P', 'L'}) {
    SCOPED_TRACE(orientation);
    options.orientation = orientation;
    monitor = RecordingMonitor{};
    const Bytes run = print_run();
    const Bytes own = "<" + Bytes(1, orientation) + "1>";
    EXPECT_EQ(run.find('<'), run.find(own));
    EXPECT_EQ(run.find('<', run.find(own) + 1), std::string::npos);
    EXPECT_EQ(monitor.sent.front(), 1);
  }
  std::remove(tmp.file("Macro01L.HPM").c_str());
  monitor = RecordingMonitor{};
  print_run();
  EXPECT_EQ(monitor.missing.front(), MACROS_MISSING_L);
}

TEST_F(DownloadTest, TypeJSendsItsMacrosBeforeThePrinterInit) {
  use_type('J');
  set_form({" "}, 1);
  cell(0, 0, 230);  // macro 7
  tmp.write("Macro07P.HPM", "<seven>");
  const Bytes run = print_run();
  EXPECT_EQ(run.substr(0, 7 + S('J', 1).size()), "<seven>" + S('J', 1));
  EXPECT_EQ(monitor.windows.size(), 1u);  // no fonts on type J
}

TEST_F(DownloadTest, PreloadKeepsTheMasterFormInThePrinterForTheJobsAfterIt) {
  use_type('E');
  set_form({"Name:", "  "}, 9);
  cell(1, 0, 224);
  forms::form.kind = forms::FORM_MASTER;
  forms::form_prepare_for_data();
  for (int c = 6; c < 9; ++c) cell(0, c, static_cast<uint8_t>("Ann"[c - 6]));
  tmp.write("Macro01P.HPM", "<M1>");
  tmp.write("Fnt00N6N.SFP", "<F0>");
  {
    print::Preload preload;
    // The overlay holds the form alone: the value in its field is gone.
    EXPECT_EQ(forms::form_char(0, 6), ' ');
    EXPECT_TRUE(print::print_state.preloading);
    print::FileOutput out;
    ASSERT_TRUE(out.open_file(tmp.file("preload.prn"), false));
    EXPECT_EQ(preload.print(config::active_config, options, out, monitor), 0);
  }
  EXPECT_FALSE(print::print_state.preloading);
  EXPECT_TRUE(print::print_state.printer_preloaded);
  const Bytes preload = testing_support::read_file(tmp.file("preload.prn"));
  const Bytes start = S('E', 1) + "<M1>" + ESC + "*c00D<F0>" + ESC + "*c4F" + ESC + "&l0O" + ESC + "&f32759y0X";
  EXPECT_TRUE(same_bytes(preload.substr(0, start.size()), start));
  // The definition ends, is made permanent and becomes the automatic
  // overlay; the printer is not reset.
  const Bytes end = ESC + "&f1x32759y10x4X";
  EXPECT_TRUE(same_bytes(preload.substr(preload.size() - end.size()), end));
  EXPECT_NE(preload.find(at(1, 0) + S('E', 69)), std::string::npos);

  // A job on the preloaded printer sends no downloads, no macro calls and
  // no reset at its end.
  monitor = RecordingMonitor{};
  const Bytes job = print_run();
  EXPECT_TRUE(monitor.windows.empty());
  EXPECT_EQ(job.find("<M1>"), std::string::npos);
  EXPECT_EQ(job.find(at(1, 0) + S('E', 69)), std::string::npos);
  EXPECT_NE(job.find(at(1, 0)), std::string::npos);
  EXPECT_EQ(job.substr(job.size() - S('E', 4).size()), S('E', 4));
}

TEST_F(DownloadTest, PreloadOfAFormLongerThanAPageSendsOnlyFontsAndMacros) {
  use_type('K');
  set_form({"a", "b", "c"}, 1);
  cell(2, 0, 224);
  forms::form.kind = forms::FORM_MASTER;
  forms::form_prepare_for_data();
  tmp.write("Macro01P.HPM", "<M1>");
  options.lines_per_page = 2;
  print::Preload preload;
  print::FileOutput out;
  ASSERT_TRUE(out.open_file(tmp.file("long.prn"), false));
  EXPECT_EQ(preload.print(config::active_config, options, out, monitor), 0);
  const Bytes run = testing_support::read_file(tmp.file("long.prn"));
  EXPECT_NE(run.find("<M1>"), std::string::npos);
  EXPECT_EQ(run.find("&f32759y"), std::string::npos);
  EXPECT_EQ(run.find("&f1x32759"), std::string::npos);
  EXPECT_EQ(run.find("\ra"), std::string::npos);  // no record printed
}

TEST_F(DownloadTest, UnloadResetsAPreloadedPrinterAndTheQuestionIsAskedOnlyThen) {
  use_type('E');
  EXPECT_EQ(print::unload_question('E', print::UnloadMoment::program_exit), nullptr);
  print::print_state.printer_preloaded = true;
  EXPECT_STREQ(print::unload_question('E', print::UnloadMoment::program_exit),
               "Printer has been preloaded with\n the Print-Preload command.\n Unload");
  EXPECT_STREQ(print::unload_question('K', print::UnloadMoment::form_read),
               "Printer has been preloaded with the Print-Preload command.  \n If the form now being read is "
               "different from the preloaded\n one, you should first unload (reset) the printer to prevent\n the "
               "old form from overlaying this new one.  Unload");
  EXPECT_EQ(print::unload_question('A', print::UnloadMoment::form_read), nullptr);

  print::FileOutput out;
  ASSERT_TRUE(out.open_file(tmp.file("unload.prn"), false));
  EXPECT_EQ(print::unload_printer(config::active_config, out, monitor), 0);
  EXPECT_EQ(testing_support::read_file(tmp.file("unload.prn")), S('E', 2));
  EXPECT_FALSE(print::print_state.printer_preloaded);

  // Other types hold nothing to unload; the flag goes all the same.
  use_type('A');
  print::print_state.printer_preloaded = true;
  print::FileOutput other;
  ASSERT_TRUE(other.open_file(tmp.file("other.prn"), false));
  EXPECT_EQ(print::unload_printer(config::active_config, other, monitor), -1);
  EXPECT_FALSE(print::print_state.printer_preloaded);
  EXPECT_FALSE(print::can_preload('A'));
}

}  // namespace
}  // namespace print_test
