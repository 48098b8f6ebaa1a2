// The shared fixture of the label and report tests.
#include "tests/print/run_fixture.h"

#include <cstdlib>

#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "forms/form.h"
#include "print/output.h"
#include "print/print_options.h"
#include "print/printer_defs.h"
#include "print/report.h"

namespace print_test {

NumberWalk NumberWalk::first(int n) {
  std::vector<int32_t> records;
  for (int32_t r = 1; r <= n; ++r) records.push_back(r);
  return NumberWalk(records);
}

// The bounds check comes first because advance() can leave at_ equal to the number of records; on
// false the form is left untouched.
bool NumberWalk::place() {
  if (at_ >= records_.size() || engine::table_go(records_[at_]) != 0) return false;
  forms::fields_to_form();
  return true;
}

int NumberWalk::ask(const char* question) {
  questions.push_back(question);
  // Once the script runs out the answer is 'Y', so answers = {'N'} refuses the first question and
  // accepts the rest.
  if (answers.empty()) return 'Y';
  const int a = answers.front();
  answers.pop_front();
  return a;
}

bool NumberWalk::ask_yes_no(const char* question) { return ask(question) == 'Y'; }

void DemoTest::SetUp() {
  FormsTest::SetUp();
  // This count is a global that outlives a test, so it is reset here.
  print::report_blank_lines = 0;
  expr_install_index_keys();
  const std::string cmd = std::string(QUORL_DEMO_GEN) + " '" + dir + "/demo' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(database::open_database(demo("people.dbf")), 0);
  print::install_type_defaults(config::active_config, 'A');
  // Drops screens recorded during setup, so a test sees only its own.
  answers.screens.clear();
}

void DemoTest::TearDown() {
  database::close_all();
  FormsTest::TearDown();
}

Bytes DemoTest::run(const std::function<void(print::PrintJob&)>& body) {
  const std::string path = dir + "/run.prn";
  print::FileOutput out;
  EXPECT_TRUE(out.open_file(path, false));
  print::PrintJob job(config::active_config, options, out, monitor);
  EXPECT_EQ(job.begin(), 0);
  body(job);
  // The job is ended before the file is read, so the bytes include what ending it writes.
  summary = job.end();
  return testing_support::read_file(path);
}

// Leaves the table on recno, so a call during a walk moves the current record. Trailing blanks of
// the field are kept.
std::string DemoTest::value(int32_t recno, const char* field) {
  EXPECT_EQ(engine::table_go(recno), 0);
  const int n = engine::field_number(field);
  EXPECT_GE(n, 0) << field;
  return std::string(engine::field_ptr(n), static_cast<size_t>(engine::field_length(n)));
}

// "19520317" gives "03/17/52"; text shorter than six characters makes substr throw.
std::string DemoTest::shown_date(const std::string& s) { return s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(2, 2); }

std::string DemoTest::pad(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

}  // namespace print_test
