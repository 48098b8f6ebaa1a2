// The expression tests' scratch tables, reporter, clock and rendering.
#include "tests/expr/expr_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/convert.h"
#include "expr/expr.h"
#include "tests/support/program_reset.h"

namespace expr_test {

void ExprFixture::SetUp() {
  // mkdtemp overwrites the six X characters with the name it chose, so the pattern has to be a
  // writable array and not a pointer to a literal.
  char pattern[] = "/tmp/quorl-expr-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder = pattern;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Kept before the chdir below, since afterwards getcwd would name the scratch folder and
  // TearDown could not find its way back.
  previous_dir_ = cwd;
  ASSERT_EQ(chdir(folder.c_str()), 0);
  previous_reporter_ = engine::set_reporter(&reporter);
  previous_clock_ = platform::set_clock(&clock);
  // Both this reset and the one in TearDown run while the fixture's reporter and clock are
  // installed; TearDown puts the old ones back after its reset.
  testing_support::program_reset();
}

void ExprFixture::TearDown() {
  testing_support::program_reset();
  engine::set_reporter(previous_reporter_);
  platform::set_clock(previous_clock_);
  // Still empty when SetUp stopped before getcwd succeeded, as googletest runs TearDown even then.
  // The process leaves the folder before it is deleted, so it does not stay in a directory that is
  // gone.
  if (!previous_dir_.empty()) (void)chdir(previous_dir_.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

int ExprFixture::make_table(const char* name, const std::vector<FieldSpec>& fields) {
  std::vector<engine::FieldDescriptor> specs;
  for (const FieldSpec& f : fields) {
    engine::FieldDescriptor d;
    std::snprintf(d.name, sizeof d.name, "%s", f.name);
    d.type = f.type;
    d.length = static_cast<int16_t>(f.length);
    d.decimals = static_cast<int16_t>(f.decimals);
    specs.push_back(d);
  }
  const int table = engine::table_create(folder + "/" + name, specs.data(), static_cast<int>(specs.size()));
  // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and this
  // method returns an int. A failed creation therefore hands its negative number to the caller.
  EXPECT_GE(table, 0) << reporter.last_error();
  return table;
}

// The order of creation matters: cust must become table 0 and stock table 1, which the last two
// checks hold, and stock is made last so that it ends up current.
void ExprFixture::make_sample_tables() {
  cust = make_table("cust", {{"CNAME", 'C', 20, 0}, {"CITY", 'C', 15, 0}});
  append({{"CNAME", "Smith"}, {"CITY", "Leeds"}});
  ASSERT_EQ(engine::table_go(1), 0);
  stock = make_table("stock", {{"NAME", 'C', 10, 0},
                               {"A", 'N', 8, 2},
                               {"B", 'N', 8, 2},
                               {"C", 'N', 8, 2},
                               {"PRICE", 'N', 8, 2},
                               {"QTY", 'N', 5, 0},
                               {"WHEN", 'D', 8, 0},
                               {"NODATE", 'D', 8, 0},
                               {"FLAG", 'L', 1, 0},
                               {"BIG", 'C', 1000, 0},
                               {"NOTES", 'M', 10, 0}});
  append({{"NAME", "JO"}, {"A", "10"}, {"B", "3"}, {"C", "2"}, {"PRICE", "2.5"}, {"QTY", "2"},
          {"WHEN", "19921225"}, {"FLAG", "Y"}});
  append({{"NAME", "second"}, {"A", "-1"}});
  // The appends above added two records, so the table is put back on the first one for the tests.
  ASSERT_EQ(engine::table_go(1), 0);
  ASSERT_EQ(cust, 0);
  ASSERT_EQ(stock, 1);
}

void ExprFixture::append(const std::vector<std::pair<const char*, std::string>>& values) {
  engine::record_blank();
  for (const auto& [name, value] : values) {
    const int n = engine::field_number(name);
    ASSERT_GE(n, 0) << name;
    const int type = engine::field_type(n);
    // An empty or all-blank value leaves the field as record_blank made it. Without this a blank
    // number would go through atof and be stored as 0.
    if (value.find_first_not_of(' ') == std::string::npos) continue;  // the buffer is blank
    int status;
    if (type == 'N' || type == 'F')
      status = engine::field_put_number(n, std::atof(value.c_str()));
    else if (type == 'L')
      status = engine::field_put_logical(n, value == "Y" ? 1 : 0);
    else
      status = engine::field_put_text(n, value.c_str());
    ASSERT_EQ(status, 0) << name << " " << value;
  }
  ASSERT_EQ(engine::table_write(0), 0) << reporter.last_error();
}

// Type, length and number come from the evaluator's last result, and the pointer is read for
// character results alone, so call this before anything else is evaluated.
std::string render_result(const char* result) {
  char text[64];
  switch (expr_result_type()) {
    case 'C':
      // The length comes from the evaluator and not from a terminating zero, so trailing blanks
      // stay in the text and tests can check them.
      return "C:" + std::string(result, static_cast<std::size_t>(expr_result_length()));
    case 'N':
      if (is_null_number(expr_result_double())) return "N:null";
      std::snprintf(text, sizeof text, "N:%.10g", expr_result_double());
      return text;
    case 'D':
      return std::string("D:") + engine::C3DT_DBF(expr_result_double());
    case 'L':
      return expr_result_logical() ? "L:.T." : "L:.F.";
    default:
      return "?";
  }
}

// Clearing the reporter first makes the counts below belong to this expression. A failure must
// show exactly one message and set the type to -1; a success must show none. A failed look-up
// comes back as "!Opening File 'nosuch'", for instance.
std::string ExprFixture::eval(const char* text) {
  reporter.clear();
  const char* result = expr_evaluate_text(text);
  if (result == nullptr) {
    EXPECT_EQ(expr_result_type(), -1);
    EXPECT_EQ(reporter.errors.size(), 1u) << "one message for " << text;
    return "!" + reporter.last_error();
  }
  EXPECT_TRUE(reporter.errors.empty()) << text << ": " << reporter.last_error();
  return render_result(result);
}

}  // namespace expr_test
