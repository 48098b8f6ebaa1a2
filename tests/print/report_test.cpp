// Reports: the sample report run from its report file over two pages with
// its date, time and page numbers, the layout check and the blank lines of
// the Report Definition, the markers, the questions of the run, and what
// each of Print-Report's choices does.
#include <gtest/gtest.h>

#include "database/navigate.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "print/alternate_form.h"
#include "print/report.h"
#include "print/report_file.h"
#include "tests/print/run_fixture.h"

namespace print_test {
namespace {

using forms::workspace;

// Walks the selected records as a report run does.
class SelectionWalk final : public print::RecordWalk {
 public:
  bool place() override {
    forms::fields_to_form();
    return true;
  }
  bool advance() override { return engine::table_skip_filtered(1) == engine::MOVE_OK; }
  int ask(const char* question) override {
    questions.push_back(question);
    return 'Y';
  }
  bool ask_yes_no(const char* question) override { return ask(question) == 'Y'; }
  std::vector<std::string> questions;
};

class ReportTest : public DemoTest {
 protected:
  // A line of the report form as the plain printer gets it.
  static Bytes printed(const std::string& text) { return "\r" + pad(text, 80) + "\r\n"; }
  // The detail line of a record: name, city, country, birth date, salary
  // at their columns.
  std::string detail(int32_t r) {
    std::string line(80, ' ');
    auto at = [&line](size_t column, const std::string& text) { line.replace(column, text.size(), text); };
    at(1, value(r, "NAME"));
    at(26, value(r, "CITY"));
    at(43, value(r, "COUNTRY"));
    at(60, shown_date(value(r, "BORN")));
    at(69, value(r, "SALARY"));
    return line;
  }
  // A page of the sample report holding the records given, two lines each
  // (the detail and a blank line), its number in the footer.
  Bytes page(int32_t first, int32_t last, int number) {
    const std::string rule = " " + std::string(78, '-') + " ";
    std::string title(80, ' '), clock_line(80, ' '), headings(80, ' '), footer(80, ' ');
    title.replace(1, 35, "Club members of the sample database");
    title.replace(66, 8, "12/20/26");  // the fake clock's day
    clock_line.replace(66, 8, "12:00:00");
    headings.replace(1, 4, "Name").replace(26, 4, "City").replace(43, 7, "Country").replace(60, 4, "Born");
    headings.replace(71, 6, "Salary");
    footer.replace(70, 8, "Page " + pad(std::to_string(number), 3));
    Bytes out = printed(title) + printed(clock_line) + printed("") + printed(headings) + printed(rule);
    int lines = 5;
    for (int32_t r = first; r <= last; ++r, lines += 2) out += printed(detail(r)) + printed("");
    for (; lines < 57; ++lines) out += printed("");
    return out + printed(rule) + printed(footer) + printed("");
  }
};

// The sample's members.rpt: every member, one blank line after each, so
// 26 on the first page and 10 on the second.
TEST_F(ReportTest, TheSampleReportPrintsTwoPagesWithHeaderDetailFooterAndPageNumbers) {
  print::ReportPage report;
  SelectionWalk walk;
  {
    print::AlternateForm alt(print::AlternateForm::Index::restore);
    workspace.alt_form_dir = dir + "/demo/";
    ASSERT_EQ(print::load_report_file(demo("members"), alt), 0);
    ASSERT_EQ(report.check_layout(print::report_blank_lines), 0);
    EXPECT_EQ(report.layout().detail_height, 2);
    ASSERT_EQ(print::select_stored_report(), 0);
    const Bytes run_bytes = run([&](print::PrintJob& job) { EXPECT_EQ(print::print_report(job, report, walk), 0); });
    // Each 60-line page is followed by the 6 line ends that end the sheet.
    const Bytes expected = page(1, 26, 1) + repeat("\r\n", 6) + page(27, 36, 2) + repeat("\r\n", 6);
    EXPECT_TRUE(same_bytes(run_bytes, expected));
  }
  EXPECT_EQ(walk.questions, (std::vector<std::string>{"Print this page", "Print this last page (Y/N)? "}));
  EXPECT_EQ(summary.records_printed, 36u);
  EXPECT_EQ(report.pages_printed() - 1, 2u);
  EXPECT_EQ(print::report_summary(summary.records_printed, report.pages_printed() - 1, summary.copies),
            "\n Records found: 36.\n Pages printed: 2.  Copies of each: 1.\n\n Printing Complete.  Press any key to "
            "continue ... ");
  EXPECT_EQ(workspace.alt_form_in_use, 0);
  EXPECT_EQ(workspace.form_field_count, 8);
}

TEST_F(ReportTest, ARunThatFillsExactlyOnePageAsksOnceAndHasNoLastPage) {
  print::AlternateForm alt;
  ASSERT_EQ(alt.open(demo("members")), 0);
  print::ReportPage report;
  ASSERT_EQ(report.check_layout(1), 0);
  NumberWalk walk = NumberWalk::first(26);
  run([&](print::PrintJob& job) { EXPECT_EQ(print::print_report(job, report, walk), 0); });
  EXPECT_EQ(walk.questions, std::vector<std::string>{"Print this page"});
  EXPECT_EQ(report.pages_printed(), 2u);

  // A page answered N is neither printed nor counted; A prints the rest
  // without asking, the last page too.
  print::ReportPage again;
  ASSERT_EQ(alt.open(demo("members")), 0);
  ASSERT_EQ(again.check_layout(1), 0);
  NumberWalk skip = NumberWalk::first(36);
  skip.answers = {'N'};
  const Bytes printed = run([&](print::PrintJob& job) { EXPECT_EQ(print::print_report(job, again, skip), 0); });
  EXPECT_EQ(skip.questions.size(), 2u);  // the first page, then the last page
  EXPECT_EQ(again.pages_printed(), 2u);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 66);
  EXPECT_NE(printed.find(value(27, "NAME")), std::string::npos);
  EXPECT_EQ(printed.find(value(1, "NAME")), std::string::npos);
}

// A form of a header, one field line and a footer, with room below the
// field line as given.
class LayoutTest : public ReportTest {
 protected:
  void report_form(int room) {
    std::vector<std::string> lines = {"~Title~~~~~", "          ~"};
    for (int i = 0; i < room; ++i) lines.push_back("~~~~~~~~~~~");
    lines.push_back("~Footer~~~~");
    set_form(lines, 11);
    ASSERT_EQ(prepare_and_find(), 0);
  }
  // A master form of these lines, "~" after each: only the blanks typed
  // are field cells.
  void master(std::vector<std::string> lines, int columns) {
    for (std::string& l : lines) l.resize(static_cast<size_t>(columns), '~');
    set_form(lines, columns);
  }
};

TEST_F(LayoutTest, AReportFormNeedsRoomForASecondDetailArea) {
  report_form(0);
  print::ReportPage page;
  EXPECT_EQ(page.check_layout(0), -1);
  EXPECT_TRUE(answers.shown("This Report Form only has enough room for one detail area.  Modify"));
  report_form(2);
  EXPECT_EQ(page.check_layout(2), -1);  // one field line and two blank lines need three
  answers.screens.clear();
  ASSERT_EQ(page.check_layout(0), 0);
  EXPECT_TRUE(answers.screens.empty());
  EXPECT_EQ(page.layout().detail_first, 1);
  EXPECT_EQ(page.layout().footer_first, 4);
  struct Case {
    int blank_lines;
    const char* problem;
  };
  const Case cases[] = {{-1, print::INVALID_BLANK_LINES},
                        {256, print::INVALID_BLANK_LINES},
                        {0, nullptr},
                        {1, nullptr},
                        {2, print::TOO_MANY_BLANK_LINES}};
  for (const Case& c : cases) EXPECT_EQ(page.blank_lines_problem(c.blank_lines), c.problem) << c.blank_lines;
  page.set_blank_lines(1);
  EXPECT_EQ(page.layout().detail_height, 2);
}

// The header holds an 8-letter time marker in lower case, a 10-letter date
// marker, a 4-cell page number and runs too short to count; the footer's
// first character is in the first column, which does not make it the footer.
TEST_F(LayoutTest, MarkersGetTheTimeTheDateAndThePageNumber) {
  master({"tttttttt~DDDDDDDDDD~PPPP~TTT~PP", "     ", "X", "", "~pppppppppppppppppppppppp~TTTTTTTT"}, 34);
  ASSERT_EQ(prepare_and_find(), 0);
  print::ReportPage page;
  ASSERT_EQ(page.check_layout(0), 0);
  EXPECT_EQ(page.layout().footer_first, 4);
  EXPECT_EQ(form_line(0), "12:00:00 12/20/26DD 1    TTT PP   ");
  EXPECT_EQ(form_line(4), " pppppppppppppppppppppppp 12:00:00");
  page.number_page();
  EXPECT_EQ(form_line(0).substr(20, 4), "2   ");

  // A run longer than 20 cells takes 20 of them.
  master({std::string(25, 'P'), "    ", "", "", "~End"}, 25);
  ASSERT_EQ(prepare_and_find(), 0);
  ASSERT_EQ(page.check_layout(0), 0);
  EXPECT_EQ(page.layout().page_width, 20);
  EXPECT_EQ(form_line(0), "1" + std::string(19, ' ') + "PPPPP");
}

TEST(ReportSteps, EachChoiceOfPrintReport) {
  const print::ReportSteps use = print::report_steps('U');
  EXPECT_TRUE(use.load_file && use.stored_selection);
  EXPECT_FALSE(use.choose_form || use.definition_dialog || use.choose_index || use.query_dialog || use.save_file);
  const print::ReportSteps edit = print::report_steps('e');
  EXPECT_TRUE(edit.load_file && edit.choose_form && edit.definition_dialog && edit.choose_index &&
              edit.query_dialog && edit.save_file);
  EXPECT_FALSE(edit.blank_lines_zero || edit.stored_selection);
  const print::ReportSteps create = print::report_steps('N');
  EXPECT_TRUE(create.blank_lines_zero && create.choose_form && create.save_file);
  EXPECT_FALSE(create.load_file || create.stored_selection);
  const print::ReportSteps other = print::report_steps('X');
  EXPECT_FALSE(other.load_file || other.choose_form || other.save_file);
}

}  // namespace
}  // namespace print_test
