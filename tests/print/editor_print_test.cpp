// Print Form of the form editor: the question before the job, and the form
// printed once to the configured printer as the print engine prints it.
#include <gtest/gtest.h>

#include "config/config_record.h"
#include "print/editor_print.h"
#include "print/print_options.h"
#include "tests/print/print_fixture.h"

namespace print_test {
namespace {

using EditorPrintTest = PrintTest;

TEST_F(EditorPrintTest, TheFormIsPrintedOnceToTheConfiguredPrinter) {
  use_type('A');
  set_form({"one", "two"}, 3);
  const Bytes expected = print_run(1);
  const std::string printer = tmp.file("printer");
  EnvSetting lpt2("QUORL_LPT2", printer.c_str());
  config::active_config.printer_port = 1;
  keys.type({'n', 'y'});
  EXPECT_FALSE(print::editor_print_setup());
  EXPECT_TRUE(print::editor_print_setup());
  print::editor_print_form();
  EXPECT_TRUE(same_bytes(testing_support::read_file(printer), expected));
}

TEST_F(EditorPrintTest, APrinterThatIsNotThereIsAskedAboutAndCanBeAbandoned) {
  use_type('A');
  set_form({"one"}, 3);
  EnvSetting lpt3("QUORL_LPT3", tmp.file("no such directory/printer").c_str());
  config::active_config.printer_port = 2;
  keys.type({'a'});
  print::editor_print_form();
  EXPECT_FALSE(testing_support::file_exists(tmp.file("no such directory/printer")));
}

}  // namespace
}  // namespace print_test
