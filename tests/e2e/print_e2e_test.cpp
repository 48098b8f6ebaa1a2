// Journeys of printing in the built program on the sample database: a
// printer type chosen with Config-Printer and kept, and every record
// printed to a file through it; labels two across, and a report made, saved and run
// again from its report file, each compared with the bytes the layout
// rules give for the sample's records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/files.h"

namespace {

using namespace std::chrono_literals;

// The records of a .dbf as stored: one map of field name to text a record.
std::vector<std::map<std::string, std::string>> read_table(const std::string& path) {
  const std::string b = testing_support::read_file(path);
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  const size_t header = u16(8), length = u16(10);
  const uint32_t count = static_cast<uint8_t>(b[4]) | static_cast<uint8_t>(b[5]) << 8 |
                         static_cast<uint8_t>(b[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[7])) << 24;
  struct Field {
    std::string name;
    size_t length;
  };
  std::vector<Field> fields;
  for (size_t at = 32; at + 32 <= header && b[at] != '\x0d'; at += 32)
    fields.push_back({std::string(b.c_str() + at), static_cast<uint8_t>(b[at + 16])});
  std::vector<std::map<std::string, std::string>> records;
  for (uint32_t r = 0; r < count; ++r) {
    size_t at = header + r * length + 1;
    std::map<std::string, std::string> record;
    for (const Field& f : fields) {
      record[f.name] = b.substr(at, f.length);
      at += f.length;
    }
    records.push_back(record);
  }
  return records;
}

std::string pad(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A stored CCYYMMDD date as the date picture MM/DD/YY shows it.
std::string shown_date(const std::string& d) { return d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(2, 2); }

// A line of a form as the plain printer (type A) gets it.
std::string printed_line(const std::string& cells) { return "\r" + cells + "\r\n"; }

std::string line_ends(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

class PrintE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
    for (const char* file : {"labels.frm", "labels.fdb", "members.frm", "members.fdb"})
      std::filesystem::copy_file(std::string(QUORL_DEMO_DIR) + "/" + file, dir + "/" + file);
    people = read_table(dir + "/people.dbf");
    ASSERT_EQ(people.size(), 36u);
    start(80, 25);
    // The printer port goes nowhere a test does not look.
    run_program("QUORL_LPT1='" + dir + "/lpt1.out' ");
    ASSERT_TRUE(session->wait_for("Pendrix DataBase V2.63"));
  }
  // Keys one at a time, as a person types them: cursor keys that pile up
  // count once.
  void slowly(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      session->keys({n});
      std::this_thread::sleep_for(120ms);
    }
  }
  void open_people() {
    session->keys({"d"});
    ASSERT_TRUE(session->wait_for("Select an existing database"));
    session->keys({"o"});
    ASSERT_TRUE(session->wait_for("Select Database File"));
    session->type("people");
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_for("Name .........:"));
  }
  // The print setup answered with print To file into a new file.
  void print_to(const std::string& name) {
    ASSERT_TRUE(session->wait_for("Print using the selected options (or Enter)"));
    session->keys({"t"});
    ASSERT_TRUE(session->wait_for("Print To File"));
    session->type(name);
    session->keys({"Enter"});
  }
  void wait_complete() {
    ASSERT_TRUE(session->wait_for("Printing Complete.  Press any key to continue"));
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_gone("Printing Complete."));
  }

  std::vector<std::map<std::string, std::string>> people;
};

TEST_F(PrintE2E, APrinterTypeChosenWithConfigPrinterPrintsEveryRecordToAFile) {
  session->keys({"c"});
  ASSERT_TRUE(session->wait_for("Retain"));
  session->keys({"p"});
  ASSERT_TRUE(session->wait_for("Press your selection (U, M, C, S, L, or E)?"));
  session->keys({"u"});
  ASSERT_TRUE(session->wait_for("Select Printer"));
  // The ninth type of the shipped PRINTERS.QRF is D.
  for (int i = 0; i < 8; ++i) slowly({"Down"});
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Printer: D. HP LaserJet with the Y font cartridge, on LPT1."));
  // Leaving Config-Printer saves the settings and makes them active.
  session->keys({"e"});
  ASSERT_TRUE(session->wait_for("Save Configuration File"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("Save Configuration File"));
  const std::string settings = read_file("quorl.cnf");
  ASSERT_EQ(settings.size(), 3336u);
  EXPECT_EQ(settings[16], 'D');

  open_people();
  session->keys({"p"});
  ASSERT_TRUE(session->wait_for("Multiple"));
  session->keys({"m"});
  ASSERT_TRUE(session->wait_for("Print Multiple"));
  session->keys({"F10"});
  print_to("multi.prn");
  ASSERT_TRUE(session->wait_for("Break form across page boundaries (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Print this record?  Y)es, N)o, A)ll found:"));
  session->keys({"a"});
  wait_complete();
  e2e::quit_from_database_menu(*session);

  const std::string printed = read_file("multi.prn");
  // Type D's Printer Init: reset, then 7.27 lines of spacing and 66 lines
  // a page.
  const std::string init = "\x1b" "E" "\x1b&l7.27c66F";
  ASSERT_GE(printed.size(), init.size());
  EXPECT_EQ(printed.substr(0, init.size()), init);
  // Printer Exit resets the printer at the end.
  EXPECT_EQ(printed.substr(printed.size() - 2), "\x1b" "E");
  size_t at = 0;
  for (const auto& r : people) {
    for (const char* field : {"NAME", "CITY", "COUNTRY"}) {
      const size_t found = printed.find(rtrim(r.at(field)), field[0] == 'N' ? at : 0);
      EXPECT_NE(found, std::string::npos) << r.at("NAME") << " " << field;
      if (field[0] == 'N' && found != std::string::npos) at = found;
    }
    EXPECT_NE(printed.find(shown_date(r.at("BORN"))), std::string::npos) << r.at("NAME");
  }
}

TEST_F(PrintE2E, LabelsTwoAcrossAndAReportSavedAndRunAgainMatchTheLayoutRules) {
  open_people();

  // Print-Labels: two across, fields pulled together, every record.
  session->keys({"p"});
  ASSERT_TRUE(session->wait_for("Labels"));
  session->keys({"l"});
  ASSERT_TRUE(session->wait_for("Select Label Form File for Printing"));
  session->type("labels");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("How many labels accross"));
  slowly({"2", "Enter", "y", "Enter", "n", "Enter"});
  ASSERT_TRUE(session->wait_for("Print records that match the index value, then the selection criteria."));
  session->keys({"F10"});
  print_to("labels.prn");
  ASSERT_TRUE(session->wait_for("Print this label record?  Y)es, N)o, A)ll found:"));
  session->keys({"a"});
  wait_complete();

  // Each label: the name; the city, one blank, the country; "Born" and
  // the date; three empty lines. Two labels of 34 columns a row.
  std::string labels;
  for (size_t r = 0; r < people.size(); r += 2) {
    std::vector<std::string> rows[2];
    for (size_t k = 0; k < 2; ++k) {
      const auto& p = people[r + k];
      rows[k] = {pad(p.at("NAME"), 34), pad(rtrim(p.at("CITY")) + " " + p.at("COUNTRY"), 34),
                 pad("Born " + shown_date(p.at("BORN")), 34), pad("", 34), pad("", 34), pad("", 34)};
    }
    for (int line = 0; line < 6; ++line) labels += printed_line(rows[0][line] + rows[1][line]);
  }
  // 18 rows of 6 lines: a full page of 66 and the rest of the second.
  labels += line_ends(2 * 66 - 18 * 6);
  EXPECT_TRUE(read_file("labels.prn") == labels) << read_file("labels.prn").substr(0, 400);

  // Print-Report, a new report: the members only, no blank lines.
  session->keys({"p"});
  ASSERT_TRUE(session->wait_for("Report"));
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("N - Create a new report"));
  slowly({"Down", "Down", "Enter"});
  ASSERT_TRUE(session->wait_for("Select Report Form"));
  session->type("members");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Blank lines after each detail area:"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Enter selection criteria expression"));
  session->keys({"Down"});
  session->type("MEMBER");
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Enter report description:"));
  session->type("Members, single spaced");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Select Report Name to Save"));
  session->type("clubmem");
  session->keys({"Enter"});
  print_to("report1.prn");
  ASSERT_TRUE(session->wait_for("Print this last page (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Records found: 24."));
  ASSERT_TRUE(session->wait_for("Pages printed: 1.  Copies of each: 1."));
  wait_complete();

  // The same report from its file: U, no questions before the setup.
  session->keys({"p"});
  ASSERT_TRUE(session->wait_for("Report"));
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("U - Use an existing report"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Select Report"));
  session->type("clubmem");
  session->keys({"Enter"});
  print_to("report2.prn");
  ASSERT_TRUE(session->wait_for("Print this last page (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Records found: 24."));
  wait_complete();
  e2e::quit_from_database_menu(*session);

  // The report file: its signature and version, the database and form,
  // no index, the description, no blank lines and the criteria.
  const std::string rpt = read_file("clubmem.rpt");
  ASSERT_EQ(rpt.size(), 614u);
  std::string expected_rpt(614, '\0');
  auto put = [&](size_t at, const std::string& text) { expected_rpt.replace(at, text.size(), text); };
  put(0, "QRLM");
  put(4, std::string("\x07\x01", 2));
  put(6, "people");
  put(15, "members");
  put(33, "Members, single spaced");
  put(102, "MEMBER");
  EXPECT_TRUE(rpt == expected_rpt);

  // The page: title with the date, the time, the headings and the rule,
  // a line a member from line 5, blanks to the footer's rule and page 1,
  // then the rest of the printer's page. The date and time are those the
  // run printed (checked for their shape).
  for (const char* name : {"report1.prn", "report2.prn"}) {
    SCOPED_TRACE(name);
    const std::string printed = read_file(name);
    // Each line is a carriage return, 80 cells and the line end.
    ASSERT_GT(printed.size(), 3 * 83u);
    const std::string date = printed.substr(1 + 66, 8), time = printed.substr(83 + 1 + 66, 8);
    EXPECT_TRUE(date.size() == 8 && date[2] == '/' && date[5] == '/') << date;
    EXPECT_TRUE(time.size() == 8 && time[2] == ':' && time[5] == ':') << time;
    const std::string blank(80, ' ');
    auto over = [](std::string line, size_t at, const std::string& text) { return line.replace(at, text.size(), text); };
    const std::string rule = " " + std::string(78, '-') + " ";
    std::string page;
    page += printed_line(over(over(blank, 1, "Club members of the sample database"), 66, date));
    page += printed_line(over(blank, 66, time));
    page += printed_line(blank);
    page += printed_line(over(over(over(over(over(blank, 1, "Name"), 26, "City"), 43, "Country"), 60, "Born"), 71, "Salary"));
    page += printed_line(rule);
    int lines = 5;
    for (const auto& p : people) {
      if (p.at("MEMBER") != "Y" && p.at("MEMBER") != "T") continue;
      std::string detail = over(blank, 1, p.at("NAME"));
      detail = over(over(over(detail, 26, p.at("CITY")), 43, p.at("COUNTRY")), 60, shown_date(p.at("BORN")));
      page += printed_line(over(detail, 69, p.at("SALARY")));
      ++lines;
    }
    EXPECT_EQ(lines, 5 + 24);
    for (; lines < 57; ++lines) page += printed_line(blank);
    page += printed_line(rule);
    page += printed_line(over(blank, 70, "Page 1  "));
    page += printed_line(blank);
    page += line_ends(66 - 60);
    EXPECT_TRUE(printed == page) << printed.substr(0, 600);
  }
}

}  // namespace
