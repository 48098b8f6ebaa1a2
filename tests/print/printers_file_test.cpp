// PRINTERS.QRF: reading it, where it is found, what choosing an entry
// does, and the file that is shipped with the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "config/config_record.h"
#include "print/printer_defs.h"
#include "print/printers_file.h"
#include "tests/support/files.h"

namespace print_test {
namespace {

using print::PrintersFileStatus;
using print::read_printers_file;

// Checks the way from the printer list file to an installed printer type: finding the file,
// reading its entries, and turning a chosen entry into a type or a further LaserJet menu. The
// fixture makes an empty temporary directory current, so a search there meets just the files a
// test wrote, and goes back afterwards. The choice tests work on entries built in the code. The
// last test joins the steps by running the installed list through the reader, the choice and the
// type defaults.
class PrintersFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  }
  // The directory is left here, before tmp is destroyed along with the fixture.
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }
  testing_support::TempDir tmp;

 private:
  char old_dir_[4096] = {};
};

TEST_F(PrintersFileTest, ReadsEntriesAfterTheQrfLine) {
  const std::string long_name(60, 'n');
  // One input mixes a lower-case first line, both kinds of line end, an empty line, a 60-character
  // name and a three-letter code.
  tmp.write("p.qrf", "qrf\r\n1  Dot matrix\r\nPS PostScript   printer\r\n\r\nLJ " + long_name + "\nXYZ too long a code\n");
  const print::PrintersFile f = read_printers_file(tmp.file("p.qrf"));
  ASSERT_EQ(f.status, PrintersFileStatus::ok);
  // Of the five lines after the first, the empty one and the one with code XYZ are dropped without
  // making the file invalid.
  ASSERT_EQ(f.entries.size(), 3u);
  EXPECT_EQ(f.entries[0].code, "1");
  EXPECT_EQ(f.entries[0].name, "Dot matrix");
  // Blanks between code and name are skipped, but those inside the name stay.
  EXPECT_EQ(f.entries[1].name, "PostScript   printer");
  EXPECT_EQ(f.entries[2].name, std::string(45, 'n'));
  // The code is padded to two characters, so names line up at column 5 in both rows.
  EXPECT_EQ(print::printer_entry_row(f.entries[0]), " 1   Dot matrix");
  EXPECT_EQ(print::printer_entry_row(f.entries[1]), " PS  PostScript   printer");
}

TEST_F(PrintersFileTest, RefusesFilesThatAreNotPrinterDefinitions) {
  struct Case {
    const char* content;
    PrintersFileStatus status;
    const char* message;
  };
  // A wrong or absent first line is invalid; a good first line with no entry after it counts as a
  // read error.
  const Case cases[] = {
      {"QRX\nA  Generic\n", PrintersFileStatus::invalid, "Invalid printer definition file PRINTERS.QRF"},
      {"", PrintersFileStatus::invalid, "Invalid printer definition file PRINTERS.QRF"},
      {"QRF\n", PrintersFileStatus::read_error, "Error reading printer definition file PRINTERS.QRF"},
      {"QRF\n\n   \n", PrintersFileStatus::read_error, "Error reading printer definition file PRINTERS.QRF"},
  };
  for (const Case& c : cases) {
    tmp.write("p.qrf", c.content);
    const print::PrintersFile f = read_printers_file(tmp.file("p.qrf"));
    EXPECT_EQ(f.status, c.status) << c.content;
    EXPECT_TRUE(f.entries.empty());
    EXPECT_STREQ(print::printers_file_message(f.status), c.message);
  }
  EXPECT_EQ(read_printers_file(tmp.file("none.qrf")).status, PrintersFileStatus::cannot_open);
  EXPECT_STREQ(print::printers_file_message(PrintersFileStatus::cannot_open),
               "Unable to open printer definition file PRINTERS.QRF");
}

TEST_F(PrintersFileTest, IsFoundInTheCurrentDirectoryBeforeTheProgramDirectory) {
  testing_support::TempDir program;
  EXPECT_EQ(print::find_printers_file(program.path()), "");
  program.write("PRINTERS.QRF", "QRF\nA  Program's\n");
  EXPECT_EQ(print::find_printers_file(program.path()), program.file("PRINTERS.QRF"));
  // The name is in mixed case, so the search has to ignore case even on a file system that does
  // not.
  tmp.write("Printers.Qrf", "QRF\nA  Here\n");
  const std::string found = print::find_printers_file(program.path());
  // The entry's name tells which of the two files was found, however the path is written; at()
  // throws on an empty list instead of reading past it.
  EXPECT_EQ(read_printers_file(found).entries.at(0).name, "Here");
}

TEST(PrinterChoice, LettersTypesLaserJetMethodsAndPostScript) {
  using print::PrinterChoiceKind;
  struct Case {
    const char* code;
    PrinterChoiceKind kind;
    char type;
    bool postscript;
  };
  // PS shares type '1' with an ordinary printer and differs by the flag. LJ and L2 carry type 0,
  // because the letter depends on the LaserJet row picked afterwards.
  const Case cases[] = {{"D", PrinterChoiceKind::type, 'D', false},
                        {"3", PrinterChoiceKind::type, '3', false},
                        {"PS", PrinterChoiceKind::type, '1', true},
                        {"LJ", PrinterChoiceKind::laserjet, 0, false},
                        {"L2", PrinterChoiceKind::laserjet, 0, false},
                        {"XY", PrinterChoiceKind::nothing, 0, false}};
  for (const Case& c : cases) {
    const print::PrinterChoice choice = print::printer_choice({c.code, "x"});
    EXPECT_EQ(choice.kind, c.kind) << c.code;
    EXPECT_EQ(choice.type, c.type) << c.code;
    EXPECT_EQ(choice.postscript, c.postscript) << c.code;
  }
  // A 0 marks a row that stands for no type, here rows 1 and 3.
  const char rows[print::LASERJET_ROWS] = {'I', 0, 'H', 0, 'E', 'F', 'D'};
  for (int i = 0; i < print::LASERJET_ROWS; ++i) EXPECT_EQ(print::laserjet_row_type(i), rows[i]) << i;
  EXPECT_STREQ(print::LASERJET_ROW_TEXTS[0], " I   LaserJet/DeskJet with PC-8 Symbol Set");
  EXPECT_STREQ(print::LASERJET_ROW_TEXTS[6], " D   Font Cartridge Y");
  EXPECT_EQ(print::printer_notice('D', false),
            "This LaserJet driver requires the Y font cartridge\n to be inserted into the printer. \n ");
  for (char t : std::string("EFHKIJ")) EXPECT_NE(print::printer_notice(t, false), "") << t;
  EXPECT_NE(print::printer_notice('1', true), "");
  EXPECT_EQ(print::printer_notice('A', false), "");
}

TEST(PrinterChoice, ChoosingSetsTheNameCutAndTheTypeDefaults) {
  config::ConfigRecord r{};
  ASSERT_TRUE(print::choose_printer(r, {"1", std::string(50, 'x')}, '1'));
  // The 50 characters are cut to 45, the same limit the file reader applies.
  EXPECT_EQ(std::string(r.printer_name), std::string(45, 'x'));
  EXPECT_EQ(r.printer_type, '1');
  // The record began zeroed, so a length of 1 shows that the type's sequences were installed too.
  EXPECT_EQ(print::sequence(r, 5).length, 1);
}

// The file installed beside the program offers every type there is.
TEST(ShippedPrintersFile, HasOneEntryForEverySupportedType) {
  const print::PrintersFile f = read_printers_file(QUORL_PRINTERS_FILE);
  ASSERT_EQ(f.status, PrintersFileStatus::ok);
  std::set<char> letters;
  bool laserjet = false, postscript = false;
  for (const print::PrinterEntry& e : f.entries) {
    const print::PrinterChoice c = print::printer_choice(e);
    EXPECT_NE(c.kind, print::PrinterChoiceKind::nothing) << e.code;
    EXPECT_LE(e.name.size(), 45u);
    if (c.kind == print::PrinterChoiceKind::laserjet) laserjet = true;
    if (c.postscript) postscript = true;
    // The PostScript entry also yields type '1' and would look like a duplicate of the plain one,
    // so it is tracked by its flag alone.
    if (c.kind == print::PrinterChoiceKind::type && !c.postscript) {
      // insert reports false in second when the letter was already there, which catches two
      // entries for one type.
      EXPECT_TRUE(letters.insert(c.type).second) << "twice: " << e.code;
      config::ConfigRecord r{};
      EXPECT_TRUE(print::install_type_defaults(r, c.type)) << e.code;
    }
  }
  // Comparing whole sets fails for a missing letter as well as for an extra one. Types that can
  // also be reached through the LaserJet rows, such as 'D', still need an entry of their own.
  EXPECT_EQ(letters, (std::set<char>{'1', '2', '3', '4', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'}));
  EXPECT_TRUE(laserjet);
  EXPECT_TRUE(postscript);
}

}  // namespace
}  // namespace print_test
