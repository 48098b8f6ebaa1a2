// The print commands as a user runs them on the sample database: records
// printed through the form and through another one, the refusals of the
// label and report dialogs, the field definitions on the printer port,
// Form-Print without data, and the LaserJet commands on other printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "print/label_commands.h"
#include "print/labels.h"
#include "print/print_commands.h"
#include "print/print_options.h"
#include "print/printer_defs.h"
#include "print/report.h"
#include "print/report_commands.h"
#include "tests/print/run_fixture.h"

namespace print_test {
namespace {

using namespace platform;
using forms::workspace;

int occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class CommandsTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    here = std::make_unique<InDirectory>(dir);
    database::show_current_record();
  }
  void TearDown() override {
    here.reset();
    DemoTest::TearDown();
  }
  // The print setup answered with print To file, into a new file.
  void to_file(const std::string& name) {
    keys({'T'});
    type(name);
    keys({KB_ENTER});
  }
  std::unique_ptr<InDirectory> here;
};

TEST_F(CommandsTest, PrintMultipleSendsEverySelectedRecordAndSaysHowMany) {
  // Every record, page ends kept between forms, all after the first.
  keys({KB_F10});
  to_file("all.prn");
  keys({'N', 'Y', 'A', ' '});
  print::print_multiple_command();
  // The start record is current again, the selection dropped.
  engine::table_select(workspace.db_handle);
  EXPECT_EQ(engine::table_recno(), 1);
  EXPECT_FALSE(database::selection.active);
  const std::string printed = testing_support::read_file(dir + "/all.prn");
  EXPECT_EQ(occurrences(printed, "Name .........:"), 36);
  for (int32_t r : {1, 2, 36}) EXPECT_NE(printed.find(value(r, "NAME")), std::string::npos) << r;
  EXPECT_TRUE(answers.shown("Break form across page boundaries (Y/N)?"));
  EXPECT_EQ(answers.times_shown("Print this record?  Y)es, N)o, A)ll found:"), 2);
  EXPECT_TRUE(answers.shown("Records printed: 36.  Copies of each: 1."));
  EXPECT_TRUE(answers.shown("Printing Complete.  Press any key to continue ... "));
  // The print status window stood below the record asked about.
  EXPECT_TRUE(answers.shown(" Printer: A. Generic (Plain ASCII)"));
  EXPECT_TRUE(answers.shown(" Printer file: " + dir + "/all.prn"));
  EXPECT_TRUE(answers.shown(" Form size: 12 lines by 80 columns"));
  EXPECT_TRUE(answers.shown(" Printing copy 1 of 1.  Records printed: 0."));
  // Forms are kept whole: five 12-line forms on a 66-line page, the page
  // ended after them; the last record on a page of its own.
  EXPECT_EQ(occurrences(printed, "\n"), 8 * 66);
}

TEST_F(CommandsTest, PrintAlternateUsesAnotherFormAndLoadsTheOwnOneAgain) {
  const std::string own = workspace.form_path;
  type("labels");
  keys({KB_ENTER});
  // Only members: the criteria select them.
  keys({KB_DOWN});
  type("MEMBER");
  keys({KB_F10});
  to_file("alt.prn");
  keys({'Y', 'A', ' '});
  print::print_alternate_command();
  const std::string printed = testing_support::read_file(dir + "/alt.prn");
  EXPECT_TRUE(answers.shown("Select Alternate Form File for Printing"));
  EXPECT_TRUE(answers.shown("Print Alternate"));
  // The label form has no "Name" text: the records were printed through it.
  EXPECT_EQ(occurrences(printed, "Name .........:"), 0);
  EXPECT_EQ(occurrences(printed, "Born "), 24);
  EXPECT_EQ(workspace.form_path, own);
  EXPECT_EQ(workspace.alt_form_in_use, 0);
  EXPECT_EQ(forms::form.column_count, 80);
}

TEST_F(CommandsTest, TheLabelDialogsRefuseWhatFormMemoryCannotHold) {
  // 132 columns hold three labels of 34: four are refused, two taken.
  type("labels");
  keys({KB_ENTER, '4', KB_ENTER, KB_ENTER, KB_ENTER, ' '});
  keys({KB_BACKSPACE, '2', KB_F10, KB_ESC});
  print::print_labels_command();
  EXPECT_TRUE(answers.shown("Number of labels accross cannot be greater than the maximum form width"));
  EXPECT_TRUE(answers.shown("Print Labels"));
  EXPECT_EQ(print::label_settings.labels_across, 2);
  EXPECT_EQ(workspace.alt_form_in_use, 0);
  EXPECT_EQ(forms::form.column_count, 80);

  // 0 across is no number of labels.
  answers.screens.clear();
  type("labels");
  keys({KB_ENTER, '0', KB_F10, ' ', KB_ESC});
  print::print_labels_command();
  EXPECT_TRUE(answers.shown("Invalid number of labels accross"));

  // A label form of 60 lines is more than half of a form memory of 100.
  database::close_all();
  use_capacity(100, 132);
  ASSERT_EQ(database::open_database(demo("people.dbf")), 0);
  answers.screens.clear();
  type("members");
  keys({KB_ENTER, ' '});
  print::print_labels_command();
  EXPECT_TRUE(answers.shown("Label form is larger than half of maximum form size."));
  EXPECT_FALSE(answers.shown("How many labels accross"));
  EXPECT_EQ(workspace.alt_form_in_use, 0);
}

TEST_F(CommandsTest, TheReportDialogsRefuseAFormWithoutRoomForTwoDetailAreas) {
  // The database's own form holds one detail area only.
  keys({KB_DOWN, KB_DOWN, KB_ENTER});
  type("people");
  keys({KB_ENTER, ' '});
  print::print_report_command();
  EXPECT_TRUE(answers.shown("This Report Form only has enough room for one detail area.  Modify"));
  EXPECT_FALSE(answers.shown("Report Definition"));
  EXPECT_EQ(forms::form.column_count, 80);

  // The sample report form: 300 is no number of blank lines, 60 leaves no
  // room for a second area, 2 is taken.
  answers.screens.clear();
  keys({KB_DOWN, KB_DOWN, KB_ENTER});
  type("members");
  keys({KB_ENTER, '3', '0', '0', KB_ENTER, ' ', '6', '0', KB_ENTER, ' ', '2', KB_ENTER, KB_ESC});
  print::print_report_command();
  EXPECT_TRUE(answers.shown("The detail area size and length are defined by the"));
  EXPECT_TRUE(answers.shown("Invalid blank lines"));
  EXPECT_TRUE(answers.shown("Too many blank lines for this report.  Use a lower number"));
  EXPECT_EQ(print::report_blank_lines, 2);
  // Esc at the selection ended it; the own form is back.
  EXPECT_TRUE(answers.shown("Print records that match the index value, then the selection criteria."));
  EXPECT_EQ(forms::form.column_count, 80);
  EXPECT_EQ(workspace.alt_form_in_use, 0);
}

TEST_F(CommandsTest, PrintFieldsSendsTheDefinitionsToThePrinterPort) {
  const std::string port = dir + "/lpt1.out";
  EnvSetting lpt1("QUORL_LPT1", port.c_str());
  for (std::string& calc : workspace.field_calcs) calc.clear();
  workspace.field_calcs[6] = "SALARY / 12";
  keys({'Y', 'Y', ' '});
  print::print_fields_command();
  EXPECT_TRUE(answers.shown("Printing field definitions .."));
  EXPECT_TRUE(answers.shown("Done."));
  const std::string expected = "\r\nField Definitions of " + workspace.db_path +
                               ".dbf:\r\n"
                               "\r\nField Number    Name    Type  Width"
                               "\r\n-----------------------------------"
                               "\r\n        1    NAME        C     24.0"
                               "\r\n        2    CITY        C     16.0"
                               "\r\n        3    BORN        D      8.0"
                               "\r\n        4    MEMBER      L      1.0"
                               "\r\n        5    SALARY      N      9.2"
                               "\r\n        6    NOTES       M     10.0"
                               "\r\n        7    MONTHLY     N      9.2"
                               "\r\nSALARY / 12"
                               "\r\n        8    COUNTRY     C     16.0"
                               "\r\n\r\nRecord length is 94.\x0c";
  EXPECT_TRUE(same_bytes(testing_support::read_file(port), expected));

  // No at "Ready to print" prints nothing.
  std::remove(port.c_str());
  keys({'N', 'N'});
  print::print_fields_command();
  EXPECT_FALSE(forms_test::file_exists(port));
}

TEST_F(CommandsTest, FormPrintPrintsTheFormWithoutDataAndShowsTheRecordAgain) {
  keys({KB_ENTER});
  const std::string port = dir + "/lpt1.out";
  EnvSetting lpt1("QUORL_LPT1", port.c_str());
  print::form_print_command();
  const std::string printed = testing_support::read_file(port);
  EXPECT_NE(printed.find("Name .........:"), std::string::npos);
  EXPECT_EQ(printed.find(value(1, "NAME")), std::string::npos);
  bool shown_again = false;
  for (int l = 0; l < forms::form.line_count; ++l)
    shown_again = shown_again || form_line(l).find(value(1, "NAME")) != std::string::npos;
  EXPECT_TRUE(shown_again);
}

TEST_F(CommandsTest, APreloadedPrinterIsOfferedItsResetBeforeAFormIsReadAndAtTheEnd) {
  const std::string port = dir + "/lpt1.out";
  EnvSetting lpt1("QUORL_LPT1", port.c_str());
  print::install_type_defaults(config::active_config, 'E');
  print::print_start();
  print::print_state.printer_preloaded = true;
  // No keeps the printer as it is; the form is read all the same.
  keys({'N'});
  ASSERT_EQ(forms::form_load(demo("labels")), 0);
  EXPECT_TRUE(answers.shown("If the form now being read is different from the preloaded"));
  EXPECT_TRUE(print::print_state.printer_preloaded);
  EXPECT_FALSE(forms_test::file_exists(port));
  // Yes at the end of the program sends Printer Exit (a reset on type E).
  answers.screens.clear();
  keys({'Y'});
  print::ask_unload(print::UnloadMoment::program_exit);
  EXPECT_TRUE(answers.shown("Printer has been preloaded with"));
  EXPECT_FALSE(print::print_state.printer_preloaded);
  EXPECT_EQ(testing_support::read_file(port), "\x1b" "E");
  // Nothing is asked of a printer that holds nothing.
  answers.screens.clear();
  print::ask_unload(print::UnloadMoment::program_exit);
  EXPECT_TRUE(answers.screens.empty());
}

TEST_F(CommandsTest, PreloadAndUnloadAreForTheLaserJetTypes) {
  keys({' ', ' '});
  print::preload_command();
  print::unload_command();
  EXPECT_TRUE(answers.shown("Printer preloading is only available for HP LaserJet"));
  EXPECT_TRUE(answers.shown("Printer unloading is only available for HP LaserJet"));
  EXPECT_FALSE(print::print_state.printer_preloaded);
}

}  // namespace
}  // namespace print_test
