// The print setup screen: its keys and the status column they change, the
// ranges of its numbers, the keys of the LaserJet types, print To file with
// its question about an existing file, and the Critical Print Error dialog
// of a printer port whose destination cannot be opened, retried after it can.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/navigate.h"
#include "forms/form.h"
#include "platform/keycodes.h"
#include "platform/keys.h"
#include "print/print_commands.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/print_screen.h"
#include "print/print_run.h"
#include "print/print_setup.h"
#include "print/printer_defs.h"
#include "tests/print/run_fixture.h"

namespace print_test {
namespace {

using namespace platform;
using forms_test::file_exists;

void write_file(const std::string& path, const std::string& text) {
  forms_test::write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}
using print::print_options;

const char OPTION_KEYS[] = "PTDCM68LSVRAFUI";

class SetupScreenTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    database::show_current_record();
  }
  int bells() const { return display.bells(); }
  static void use_type(char type) { print::install_type_defaults(config::active_config, type); }
  // The status column of an option's line, as the screen shows it now.
  static std::string status_of(char key) {
    const int row = 3 + static_cast<int>(std::string(OPTION_KEYS).find(key));
    return text_at(row, 3, 3);
  }
  // The whole status column when key is read next.
  void watch_status(uint16_t key) {
    answers.on_key(key, [this] {
      shown.clear();
      for (const char k : std::string("DCM68LSVFU")) shown += std::string(1, k) + "=" + status_of(k) + " ";
    });
  }
  std::string shown;
};

TEST_F(SetupScreenTest, EveryOptionKeyChangesTheOptionsAndTheStatusColumn) {
  // The form's stored options: 6 lines per inch, one copy, 66 lines.
  watch_status('D');
  keys({'D', 'c', 'S', 'M'});
  type("3");
  keys({KB_ENTER, '8'});
  watch_status(KB_ESC);
  keys({KB_ESC});
  EXPECT_EQ(print::print_setup_dialog(), 0);
  EXPECT_EQ(shown, "D=  D C=  C M=  3 6=    8=  8 L= 88 S=  S V=    F=  P U=    ");
  EXPECT_TRUE(print_options.draft && print_options.clear_overlay && print_options.small_text && print_options.multiple);
  EXPECT_EQ(print_options.copies, 3);
  EXPECT_TRUE(print_options.eight_lpi && !print_options.six_lpi);
  EXPECT_EQ(print_options.lines_per_page, 88);
  EXPECT_TRUE(answers.shown("  Status  Select                      What it does."));
  EXPECT_TRUE(answers.shown(" Status:  Form size is 12 lines by 80 columns."));
  EXPECT_TRUE(answers.shown("          Printer: A. Generic (Plain ASCII), on LPT1."));
  EXPECT_TRUE(answers.shown(" NOTE:  Many printers don't support all options.  Use F1 for help!  Some"));

  // The next setup starts from the form again; R does the same at once.
  watch_status(KB_ESC);
  keys({'R', KB_ESC});
  EXPECT_EQ(print::print_setup_dialog(), 0);
  EXPECT_EQ(shown, "D=    C=    M=  1 6=  6 8=    L= 66 S=    V=    F=  P U=    ");
}

TEST_F(SetupScreenTest, DraftAndVeryDarkExcludeEachOtherAndLinesMarkACustomPage) {
  struct Case {
    std::vector<uint16_t> keys;
    bool draft, very_dark, custom_lines;
    int lines, copies;
    bool multiple;
  };
  const Case cases[] = {
      {{'D', 'V'}, false, true, false, 66, 1, false},
      {{'V', 'D'}, true, false, false, 66, 1, false},
      // 70 lines at 6 lpi are set by hand; 6 puts 66 back.
      {{'L', KB_BACKSPACE, KB_BACKSPACE, '7', '0', KB_ENTER}, false, false, true, 70, 1, false},
      {{'L', '7', '0', KB_ENTER, '6'}, false, false, false, 66, 1, false},
      // Out of range: a beep, the old value kept.
      {{'L', '3', '0', '0', KB_ENTER}, false, false, false, 66, 1, false},
      {{'M', '5', KB_ENTER, 'M', '1', KB_ENTER}, false, false, false, 66, 1, false},
      {{'M', '0', KB_ENTER}, false, false, false, 66, 1, false},
  };
  for (const Case& c : cases) {
    answers.script.clear();
    for (uint16_t k : c.keys) keys({k});
    watch_status(KB_ESC);
    keys({KB_ESC});
    print::print_setup_dialog();
    SCOPED_TRACE(c.keys.size());
    EXPECT_EQ(print_options.draft, c.draft);
    EXPECT_EQ(print_options.very_dark, c.very_dark);
    EXPECT_EQ(print_options.custom_lines, c.custom_lines);
    EXPECT_EQ(print_options.lines_per_page, c.lines);
    EXPECT_EQ(print_options.multiple, c.multiple);
    EXPECT_EQ(print_options.multiple ? print_options.copies : 1, c.copies);
  }
  // M with 1 shows one copy in the status column.
  EXPECT_NE(shown.find("M=  1"), std::string::npos);
}

TEST_F(SetupScreenTest, OrientationAndFontKeysBelongToTheirPrinterTypes) {
  // Type A: F sets portrait and beeps, U sets no font and beeps; the menu
  // stays open for the next key.
  print_options.orientation = 'L';
  const int bells_before = bells();
  keys({'F', 'U', KB_ESC});
  EXPECT_EQ(print::print_setup_dialog(), 0);
  EXPECT_EQ(print_options.orientation, 'P');
  EXPECT_EQ(print_options.font_number, 0);
  EXPECT_EQ(bells() - bells_before, 2);

  // Type E asks the orientation, type H the font.
  use_type('E');
  keys({'F', 'l', KB_ENTER, KB_ESC});
  print::print_setup_dialog();
  EXPECT_TRUE(answers.shown("Orientation (P or L)? "));
  EXPECT_TRUE(answers.shown("Landscape orientations.  Please note that print macros (for type E)"));
  EXPECT_EQ(print_options.orientation, 'L');
  use_type('H');
  keys({'U', KB_BACKSPACE, '1', '2', KB_ENTER, KB_ESC});
  print::print_setup_dialog();
  EXPECT_TRUE(answers.shown("Select which optional font (0-255, 0 is none)? "));
  EXPECT_EQ(print_options.font_number, 12);
}

TEST_F(SetupScreenTest, APreloadedLaserJetForcesClearOverlayAndSaysSo) {
  use_type('E');
  print::print_state.printer_preloaded = true;
  keys({KB_ENTER});
  EXPECT_EQ(print::print_setup_dialog(), 1);
  EXPECT_TRUE(answers.shown("Status:  Form size is 12 lines by 80 columns.    Printer preloaded."));
  EXPECT_TRUE(print_options.clear_overlay);
  // A form longer than the page is not in the printer as an overlay.
  forms::form.line_count = 70;
  keys({KB_ENTER});
  print::print_setup_dialog();
  EXPECT_FALSE(print_options.clear_overlay);
  print::print_state.printer_preloaded = false;
}

TEST_F(SetupScreenTest, PrintToFileAsksAboutAFileThatExists) {
  // The file selector starts in the current directory.
  InDirectory here(dir);
  const std::string file = dir + "/out.prn";
  struct Case {
    uint16_t answer;
    bool printed;
    std::string left;  // what the file holds before the job's bytes
  };
  const Case cases[] = {{'O', true, ""}, {'A', true, "old text"}, {KB_ESC, false, "old text"}};
  for (const Case& c : cases) {
    write_file(file, "old text");
    answers.script.clear();
    keys({'T'});
    type("out.prn");
    keys({KB_ENTER, c.answer});
    const int r = print::print_setup_dialog();
    EXPECT_EQ(r, c.printed ? 1 : 0);
    EXPECT_TRUE(answers.shown("This print file already exists."));
    EXPECT_TRUE(answers.shown(" O)verwrite, A)ppend or N)ew file?"));
    if (r == 1) {
      EXPECT_TRUE(print::printer_output().is_file());
      EXPECT_EQ(print::print_form_once(), 0);
    }
    const std::string bytes = testing_support::read_file(file);
    EXPECT_EQ(bytes.substr(0, c.left.size()), c.left);
    EXPECT_EQ(bytes.find("Agnes Whitfield") != std::string::npos, c.printed) << static_cast<char>(c.answer);
    // Every way out leaves the printer port as the next output.
    EXPECT_FALSE(print::printer_output().is_file());
  }
  // N asks for another name; a file that cannot be opened keeps the menu.
  write_file(file, "old text");
  answers.script.clear();
  ::mkdir((dir + "/sub.prn").c_str(), 0755);
  keys({'T'});
  type("out.prn");
  keys({KB_ENTER, 'N'});
  type("sub.prn");
  keys({KB_ENTER, 'O', ' ', KB_ESC});
  EXPECT_EQ(print::print_setup_dialog(), 0);
  EXPECT_TRUE(answers.shown("This print file already exists."));
  EXPECT_TRUE(answers.shown("Unable to open print file"));
  EXPECT_EQ(testing_support::read_file(file), "old text");
}

TEST_F(SetupScreenTest, APortThatCannotBeOpenedIsACriticalPrintErrorUntilItCan) {
  const std::string missing = dir + "/spool";
  const std::string target = missing + "/lpt2.out";
  EnvSetting lpt2("QUORL_LPT2", target.c_str());
  config::active_config.printer_port = 1;
  forms::workspace.records_printed = 0;

  // Abandon: nothing is sent anywhere.
  keys({KB_ENTER, 'A'});
  print::print_single_command();
  EXPECT_TRUE(answers.shown("Critical Print Error"));
  EXPECT_TRUE(answers.shown("Printer port is LPT2 (" + target + ")."));
  EXPECT_TRUE(answers.shown("Retry, Ignore, or Abandon printing (R, I, or A)?"));
  EXPECT_FALSE(file_exists(target));

  // Retry while the directory is still missing asks again; once it is
  // there the job arrives whole.
  answers.screens.clear();
  keys({KB_ENTER, 'R', 'R'});
  int asked = 0;
  answers.on_key('R', [&] { ++asked; });
  answers.on_key('R', [&] {
    ++asked;
    ::mkdir(missing.c_str(), 0755);
  });
  print::print_single_command();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(answers.times_shown("Critical Print Error"), 2);
  const std::string printed = testing_support::read_file(target);
  EXPECT_NE(printed.find("Agnes Whitfield"), std::string::npos);

  // Ignore goes on without the printer and says so at the end.
  ::unlink(target.c_str());
  ::rmdir(missing.c_str());
  answers.screens.clear();
  keys({KB_ENTER, 'I', ' '});
  print::print_single_command();
  EXPECT_TRUE(answers.shown("The printer did not take the whole job:"));
  EXPECT_FALSE(file_exists(target));
}

TEST_F(SetupScreenTest, AKeyTypedWhilePrintingAsksWhetherToAbandon) {
  // Nothing typed: nothing is asked.
  EXPECT_FALSE(print::abandon_printing_asked());
  EXPECT_TRUE(answers.screens.empty());
  // A key waiting is dropped with what came with it, then the question.
  for (const uint16_t answer : {uint16_t('y'), uint16_t('n'), uint16_t(KB_ESC)}) {
    ScriptedKeys typed;
    typed.type_ahead({'x', 'z'});
    typed.type(answer);
    KeySource* before = platform::set_keys(&typed);
    const bool abandoned = print::abandon_printing_asked();
    platform::set_keys(before);
    EXPECT_EQ(abandoned, answer == 'y');
    // The answer was read after the two keys typed ahead were dropped.
    EXPECT_EQ(typed.left(), 0u);
  }
}

}  // namespace
}  // namespace print_test
