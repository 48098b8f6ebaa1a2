// Config-Printer: the printer type chosen from PRINTERS.QRF (the LaserJet
// methods, PostScript, the rows that do nothing), the byte editor of a
// command sequence, the names, the port and the list of sequences, and the
// settings made active when the menu is left.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "platform/keycodes.h"
#include "print/config_printer.h"
#include "print/printer_defs.h"
#include "tests/print/print_fixture.h"
#include "tests/forms/forms_fixture.h"

namespace print_test {
namespace {

using namespace platform;

class ConfigPrinterTest : public forms_test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // As start-up leaves it without a settings file, which is saved here.
    config::edit_config = config::active_config;
    config::paths.config_path = dir + "/quorl.cnf";
    config::paths.user_dir = dir + "/user/";
    here = std::make_unique<InDirectory>(dir);
    write_printers({"QRF", "A  Generic", "D  LaserJet cartridge", "LJ LaserJet family", "XX Something else",
                    "PS PostScript printer"});
  }
  void TearDown() override {
    here.reset();
    FormsTest::TearDown();
  }
  void write_printers(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    forms_test::write_file(dir + "/printers.qrf", std::vector<uint8_t>(text.begin(), text.end()));
  }
  static std::string name() { return config::edit_config.printer_name; }
  static std::string bytes_of(int n) { return std::string(print::sequence_bytes(print::sequence(config::edit_config, n))); }
  void down(int n) {
    for (int i = 0; i < n; ++i) keys({KB_DOWN});
  }
  std::unique_ptr<InDirectory> here;
};

TEST_F(ConfigPrinterTest, SelectPrinterInstallsTheTypeOfTheEntryChosen) {
  config::ConfigRecord expected_d{};
  print::install_type_defaults(expected_d, 'D');

  // A one-letter code: its name, its defaults, no notice.
  down(1);
  keys({KB_ENTER});
  EXPECT_EQ(print::select_printer_type(config::edit_config), 'D');
  EXPECT_TRUE(answers.shown("Select Printer"));
  EXPECT_TRUE(answers.shown("Current: A. Generic (Plain ASCII)"));
  EXPECT_TRUE(answers.shown("Type          Name"));
  EXPECT_TRUE(answers.shown("  D   LaserJet cartridge"));
  EXPECT_FALSE(answers.shown("Press any key to continue"));
  EXPECT_EQ(name(), "LaserJet cartridge");
  EXPECT_EQ(std::memcmp(config::edit_config.command_sequences, expected_d.command_sequences,
                        sizeof expected_d.command_sequences),
            0);

  // The LaserJet methods: an N/A row does nothing, H is chosen with its
  // notice, and the name is the entry's, not the row's.
  answers.screens.clear();
  down(2);
  keys({KB_ENTER, KB_DOWN, KB_ENTER, KB_DOWN, KB_ENTER, ' '});
  EXPECT_EQ(print::select_printer_type(config::edit_config), 'H');
  EXPECT_TRUE(answers.shown("Choose one of the following print methods."));
  EXPECT_TRUE(answers.shown(" .   N/A"));
  EXPECT_TRUE(answers.shown("your font programs Font1, Font2, ..."));
  EXPECT_EQ(name(), "LaserJet family");
  EXPECT_EQ(config::edit_config.printer_type, 'H');

  // PostScript is type 1 with a notice of its own.
  answers.screens.clear();
  down(4);
  keys({KB_ENTER, ' '});
  EXPECT_EQ(print::select_printer_type(config::edit_config), '1');
  EXPECT_TRUE(answers.shown("This PostScript driver needs a program"));
  EXPECT_EQ(name(), "PostScript printer");

  // An unknown code and Esc change nothing.
  down(3);
  keys({KB_ENTER, KB_ESC});
  EXPECT_EQ(print::select_printer_type(config::edit_config), 0);
  EXPECT_EQ(config::edit_config.printer_type, '1');
}

TEST_F(ConfigPrinterTest, AMissingOrInvalidPrinterFileChangesNothing) {
  const struct {
    std::vector<std::string> lines;  // empty: no file
    const char* message;
  } cases[] = {
      {{}, "Unable to open printer definition file PRINTERS.QRF"},
      {{"PRINTERS", "A  Generic"}, "Invalid printer definition file PRINTERS.QRF"},
      {{"qrf"}, "Error reading printer definition file PRINTERS.QRF"},
  };
  for (const auto& c : cases) {
    std::remove((dir + "/printers.qrf").c_str());
    if (!c.lines.empty()) write_printers(c.lines);
    answers.screens.clear();
    keys({' '});
    EXPECT_EQ(print::select_printer_type(config::edit_config), 0);
    EXPECT_TRUE(answers.shown(c.message)) << c.message;
    EXPECT_EQ(config::edit_config.printer_type, 'A');
  }
}

TEST_F(ConfigPrinterTest, TheByteEditorChangesBytesAndTheLengthOfASequence) {
  // Sequence 7 of type A is empty; its bytes are typed in.
  keys({KB_RIGHT, KB_RIGHT, KB_ENTER, KB_BACKSPACE, KB_BACKSPACE, '1', 'b', KB_ENTER});
  keys({KB_LEFT, KB_ENTER, KB_BACKSPACE, KB_BACKSPACE, '4', '1', KB_ENTER});
  keys({KB_DOWN, KB_ENTER, '0', '3', KB_ENTER, KB_ESC});
  print::edit_sequence(config::edit_config, 7);
  EXPECT_TRUE(answers.shown("Command sequence 7: 6 lpi"));
  EXPECT_TRUE(answers.shown("Move arrows over character to be modified using cursor keys and press"));
  EXPECT_TRUE(answers.shown("Press Escape when you are done modifying this command sequence."));
  EXPECT_EQ(bytes_of(7), std::string("\x00\x41\x1b", 3));

  // A length of 0 sends nothing and keeps the bytes; more than 24 beeps;
  // an empty input or Esc keeps the value.
  const int bells = display.bells();
  keys({KB_DOWN, KB_ENTER, '1', '9', KB_ENTER});
  keys({KB_ENTER, KB_CTRL_BACKSPACE, KB_ENTER, KB_ENTER, KB_ESC, KB_ESC});
  print::edit_sequence(config::edit_config, 7);
  EXPECT_EQ(display.bells() - bells, 1);
  EXPECT_EQ(print::sequence(config::edit_config, 7).length, 3);
  keys({KB_DOWN, KB_ENTER, '0', KB_ENTER, KB_ESC});
  print::edit_sequence(config::edit_config, 7);
  EXPECT_EQ(print::sequence(config::edit_config, 7).length, 0);
  EXPECT_EQ(bytes_of(7), "");
  EXPECT_EQ(print::sequence(config::edit_config, 7).data[2], 0x1b);
}

TEST_F(ConfigPrinterTest, TheMenuEditsNamesPortAndSequencesAndMakesThemActive) {
  keys({'c', 'P'});
  type("Office laser");
  keys({KB_ENTER, '2'});
  type("Bold");
  keys({KB_ENTER, 'X', 'e'});
  keys({'L', KB_BACKSPACE, '5', KB_ENTER, KB_BACKSPACE, '3', KB_ENTER});
  keys({'S', ' ', KB_ESC});
  keys({'M', '0', KB_ENTER, '1', '0', '1', KB_ENTER, '6', '9', KB_ENTER, KB_ENTER, KB_BACKSPACE, '4', '1', KB_ENTER,
        KB_ESC, KB_ESC});
  // Leaving the menu offers the settings' save: Enter keeps them.
  keys({'Z', 'E', KB_ENTER});
  const int bells = display.bells();
  print::configure_printer();
  // X in the names window, 5 as the port, 0 and 101 as sequences, Z in
  // the menu.
  EXPECT_EQ(display.bells() - bells, 5);
  EXPECT_TRUE(answers.shown("Press your selection (U, M, C, S, L, or E)? "));
  EXPECT_TRUE(answers.shown("  Press (P, 1-4, or E)? "));
  EXPECT_TRUE(answers.shown("Current selected port is LPT1"));
  EXPECT_TRUE(answers.shown("Use which parallel port (1-4)? "));
  EXPECT_TRUE(answers.shown("  1 00 00 00"));
  // Type A prints the shading character 176 as "*".
  EXPECT_TRUE(answers.shown(" 21 01 2A 00"));
  EXPECT_TRUE(answers.shown("  Press any key to continue.  Press Esc to exit... "));
  EXPECT_FALSE(answers.shown(" 41 01 C4 00"));
  EXPECT_TRUE(answers.shown("  7 6 lpi"));
  EXPECT_TRUE(answers.shown(" 69 \xe0 on"));
  EXPECT_TRUE(answers.shown("100 Reserved"));

  EXPECT_EQ(name(), "Office laser");
  EXPECT_STREQ(config::edit_config.user_function_names[1], "Bold");
  EXPECT_EQ(config::edit_config.printer_port, 2);
  EXPECT_EQ(bytes_of(69), "A");
  // Saved, the settings are the ones the program uses, and in the file.
  EXPECT_TRUE(answers.shown("Save Configuration File"));
  EXPECT_EQ(config::active_config.printer_port, 2);
  EXPECT_STREQ(config::active_config.printer_name, "Office laser");
  const std::string saved = testing_support::read_file(dir + "/quorl.cnf");
  ASSERT_EQ(saved.size(), config::CONFIG_RECORD_SIZE);
  EXPECT_EQ(saved.substr(2517, 12), "Office laser");
  EXPECT_EQ(saved[2783], 2);

  // Esc at the save keeps the changes for a later save, not in use yet.
  keys({'L', '1', KB_ENTER, 'E', KB_ESC});
  print::configure_printer();
  EXPECT_EQ(config::edit_config.printer_port, 0);
  EXPECT_EQ(config::active_config.printer_port, 2);
}

}  // namespace
}  // namespace print_test
