// Report files: the 614 bytes written for a report, each field read back
// and made current, the files refused (short, foreign, damaged, made for
// another database, naming an index that is not open) with nothing of them
// taken, and the descriptions the file selector shows.
#include <gtest/gtest.h>

#include <random>

#include "database/navigate.h"
#include "engine/index.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "print/alternate_form.h"
#include "print/report.h"
#include "print/report_file.h"
#include "tests/print/run_fixture.h"

namespace print_test {
namespace {

using forms::workspace;
using testing_support::file_bytes;
using testing_support::operator+;
using testing_support::text;
using testing_support::write_file;
using FileBytes = std::vector<uint8_t>;

// Text in a field of n bytes, the rest zeros.
FileBytes field(const std::string& s, size_t n) {
  FileBytes b = text(s);
  b.resize(n, 0);
  return b;
}

class ReportFileTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    // An index of the sample by name, open and active.
    const int i = engine::index_create(demo("byname.ndx"), "NAME", false);
    ASSERT_GE(i, 0);
    engine::index_select(i);
    workspace.active_index = i;
    workspace.active_index_name = "byname";
    workspace.alt_form_dir = dir + "/demo/";
  }
  // The report of the sample form with blank lines, criteria and an index
  // value, as the Report Definition and the query dialog leave it.
  void define_report() {
    workspace.alt_form_path = demo("members");
    print::report_blank_lines = 3;
    database::selection.criteria_text = "MEMBER .AND. SALARY > 40000";
    database::selection.query_value = "K";
  }
  // The image of that report, put together from the file's layout.
  static FileBytes expected_image() {
    return text("QRLM") + FileBytes{0x07, 0x01} + field("people", 9) + field("members", 9) + field("byname", 9) +
           field("Members earning well", 30) + FileBytes(37, 0) + FileBytes{3, 0} +
           field("MEMBER .AND. SALARY > 40000", 255) + field("K", 257);
  }
  // What a refused load must leave as it was.
  struct Current {
    std::string alt_form_path, criteria, query_value, index_name;
    int16_t blank_lines, alt_in_use, fields;
    int index;
    bool operator==(const Current&) const = default;
  };
  static Current current() {
    return {workspace.alt_form_path, database::selection.criteria_text, database::selection.query_value,
            workspace.active_index_name, print::report_blank_lines, workspace.alt_form_in_use,
            workspace.form_field_count, workspace.active_index};
  }
};

TEST_F(ReportFileTest, SavingWritesTheReportByteForByte) {
  define_report();
  ASSERT_EQ(print::save_report_file(demo("earners"), "Members earning well"), 0);
  const FileBytes written = file_bytes(demo("earners.rpt"));
  EXPECT_EQ(written.size(), print::REPORT_FILE_SIZE);
  EXPECT_EQ(written, expected_image());
  // Saved again over itself, and with record-number order, as the user
  // chose after being asked to overwrite.
  workspace.active_index = -1;
  ASSERT_EQ(print::save_report_file(demo("earners.rpt"), "Members earning well"), 0);
  FileBytes unordered = expected_image();
  std::fill(unordered.begin() + 24, unordered.begin() + 33, 0);
  EXPECT_EQ(file_bytes(demo("earners.rpt")), unordered);
}

TEST_F(ReportFileTest, LoadingMakesEveryStoredFieldCurrent) {
  write_file(demo("earners.rpt"), expected_image());
  workspace.active_index = -1;
  workspace.active_index_name.clear();
  print::report_blank_lines = 0;
  database::selection = {};
  print::ReportDefinition loaded;
  {
    print::AlternateForm alt;
    ASSERT_EQ(print::load_report_file(demo("earners"), alt, &loaded), 0);
    EXPECT_EQ(workspace.alt_form_path, dir + "/demo/members");
    EXPECT_EQ(workspace.alt_form_in_use, 1);
    EXPECT_EQ(workspace.form_field_count, 5);  // the report form's fields
    EXPECT_EQ(workspace.active_index, engine::index_find(demo("byname")));
    EXPECT_EQ(workspace.active_index_name, "byname");
    EXPECT_EQ(print::report_blank_lines, 3);
    EXPECT_EQ(database::selection.criteria_text, "MEMBER .AND. SALARY > 40000");
    EXPECT_EQ(database::selection.query_value, "K");
  }
  EXPECT_EQ(loaded.database, "people");
  EXPECT_EQ(loaded.form, "members");
  EXPECT_EQ(loaded.index, "byname");
  EXPECT_EQ(loaded.description, "Members earning well");
  EXPECT_EQ(loaded.blank_lines, 3);
  EXPECT_EQ(print::peek_report_description(demo("earners.rpt")), "Members earning well");
  EXPECT_TRUE(answers.screens.empty());
}

// A stored report starts at its index value, or at the next record by the
// index that its criteria take; without a value, at the first one taken.
TEST_F(ReportFileTest, AStoredReportStartsAtItsIndexValueAmongTheRecordsItsCriteriaTake) {
  database::selection.criteria_text = "MEMBER .AND. SALARY > 40000";
  struct Case {
    const char* value;
    const char* first;
  };
  const Case cases[] = {{"K", "Katarina Novak"}, {"L", "Nils Andersen"}, {"", "Agnes Whitfield"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    database::drop_selection();
    database::selection.query_value = c.value;
    if (!*c.value) {
      engine::index_select(-1);
      workspace.active_index = -1;
    }
    ASSERT_EQ(print::select_stored_report(), 0);
    EXPECT_EQ(pad(c.first, 24), std::string(engine::field_ptr(0), 24));
  }
  database::drop_selection();
  database::selection.criteria_text = "SALARY > 99999";
  EXPECT_EQ(print::select_stored_report(), 1);
}

TEST_F(ReportFileTest, RefusedFilesLeaveEverythingAsItWas) {
  auto with = [](size_t at, const FileBytes& bytes) {
    FileBytes b = expected_image();
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  FileBytes short_file = expected_image();
  short_file.pop_back();
  FileBytes unterminated = expected_image();
  std::fill(unterminated.begin() + 357, unterminated.end(), 'x');
  struct Case {
    const char* what;
    FileBytes file;  // empty: no file
    int result;
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"one byte short", short_file, -8, "Error reading from .rpt file", nullptr},
      {"another signature", with(0, text("QRLX")), -11, "Invalid .rpt file", nullptr},
      {"a form name with a directory", with(15, field("../x", 9)), -11, "Invalid .rpt file", nullptr},
      {"an index value without its end", unterminated, -11, "Invalid .rpt file", nullptr},
      {"blank lines out of range", with(100, {0xFF, 0xFF}), -11, "Invalid .rpt file", nullptr},
      {"another database", with(6, field("CITIES", 9)), -1, "This report was designed for a different database:",
       "CITIES"},
      {"an index not open", with(24, field("bycity", 9)), -1, "Index unavailable", "bycity"},
      {"a form that is not there", with(15, field("nosuch", 9)), -1, "Unable to open this form file", nullptr},
      {"no file", {}, -11, "Error opening this .rpt file", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(demo("bad.rpt").c_str());
    if (!c.file.empty()) write_file(demo("bad.rpt"), c.file);
    answers.screens.clear();
    const Current before = current();
    {
      print::AlternateForm alt(print::AlternateForm::Index::restore);
      EXPECT_EQ(print::load_report_file(demo("bad"), alt), c.result);
      EXPECT_TRUE(current() == before || alt.in_use());
    }
    EXPECT_TRUE(answers.shown(c.message)) << c.message;
    if (c.detail) {
      EXPECT_TRUE(answers.shown(c.detail)) << c.detail;
    }
    EXPECT_TRUE(current() == before);
  }
  // A file the same by name in other letters is the same database.
  write_file(demo("same.rpt"), with(6, field("PEOPLE", 9)));
  print::AlternateForm alt;
  EXPECT_EQ(print::load_report_file(demo("same"), alt), 0);
}

TEST_F(ReportFileTest, NamesTheFileCannotHoldAreRefusedBeforeAnythingIsWritten) {
  define_report();
  workspace.alt_form_path = demo("a_long_form_name");
  EXPECT_EQ(print::save_report_file(demo("long"), "x"), -1);
  EXPECT_TRUE(answers.shown("Name too long for a .rpt file (at most 9 characters):"));
  EXPECT_TRUE(answers.shown("a_long_form_name"));
  EXPECT_FALSE(testing_support::file_exists(demo("long.rpt")));
}

TEST_F(ReportFileTest, DescriptionsForTheFileSelector) {
  write_file(demo("good.rpt"), expected_image());
  write_file(demo("foreign.rpt"), text("XXXX") + FileBytes(610, 'a'));
  write_file(demo("stub.rpt"), text("QRLM") + FileBytes(20, 0));
  EXPECT_EQ(print::peek_report_description(demo("good.rpt")), "Members earning well");
  EXPECT_EQ(print::peek_report_description(demo("foreign.rpt")), "-- Invalid .rpt file --");
  EXPECT_EQ(print::peek_report_description(demo("stub.rpt")), "Unable to get description");
  EXPECT_EQ(print::peek_report_description(demo("none.rpt")), "Unable to get description");
  EXPECT_EQ(print::peek_report_description(demo("members.rpt")), "Every member, double spaced");
}

// The parser takes any bytes: every cut of a sound image and random
// changes to it give a verdict and never a report that does not fit.
TEST(ReportFileParse, AnyBytesGiveAVerdict) {
  print::ReportDefinition r;
  r.database = "people";
  r.form = "members";
  r.description = "d";
  std::vector<uint8_t> image;
  ASSERT_TRUE(print::report_file_image(r, &image));
  for (size_t n = 0; n <= image.size(); ++n) {
    print::ReportDefinition out;
    const print::ReportFileFault f = print::parse_report_file(image.data(), n, &out);
    EXPECT_EQ(f, n < 4 ? print::ReportFileFault::bad_signature
                 : n < image.size() ? print::ReportFileFault::short_file
                                    : print::ReportFileFault::none);
  }
  std::mt19937 random(25);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> b = image;
    for (int k = 0; k < 8; ++k) b[4 + random() % (b.size() - 4)] = static_cast<uint8_t>(random());
    print::ReportDefinition out;
    if (print::parse_report_file(b.data(), b.size(), &out) != print::ReportFileFault::none) continue;
    std::vector<uint8_t> again;
    EXPECT_TRUE(print::report_file_image(out, &again));
  }
}

}  // namespace
}  // namespace print_test
