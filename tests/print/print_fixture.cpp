// The shared fixture of the printing tests.
#include "tests/print/print_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <unistd.h>

#include "engine/table.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "print/printer_defs.h"
#include "tests/support/program_reset.h"

namespace print_test {

// Lets a printing test run a real job and look at the bytes it produced. The fixture's SetUp
// allocates and blanks form memory, a test then fills it, and print_run sends it through a
// PrintJob into a file that is read back. The job's questions go to the scripted monitor, which
// also records them. The two guard objects restore the environment variable or directory they
// changed when they are destroyed.
print::NotReadyChoice RecordingMonitor::printer_not_ready(const std::string& destination, const std::string& reason) {
  not_ready.push_back(destination + " | " + reason);
  // Runs before the script is looked at, so the callback can still queue an answer for this very
  // question.
  if (before_answer) before_answer();
  if (answers.empty()) return print::NotReadyChoice::abandon;
  const print::NotReadyChoice c = answers.front();
  answers.pop_front();
  return c;
}

bool RecordingMonitor::abandon_requested() {
  ++abandon_questions;
  if (abandon_if) return abandon_if();
  // With abandon_at 3, questions 1 and 2 get false, the third and later ones true.
  return abandon_at > 0 && abandon_questions >= abandon_at;
}

EnvSetting::EnvSetting(const char* name, const char* value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer from getenv; had_ keeps
  // "unset" apart from "set but empty".
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

EnvSetting::~EnvSetting() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

InDirectory::InDirectory(const std::string& dir) {
  char here[4096];
  if (getcwd(here, sizeof here)) previous_ = here;
  EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
}

InDirectory::~InDirectory() {
  if (!previous_.empty()) {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
}

::testing::AssertionResult same_bytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // When one string is the start of the other, at ends at the shorter length: "AB" against "ABC"
  // gives 2.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto hex = [at](const Bytes& b) {
    std::ostringstream s;
    const size_t from = at >= 16 ? at - 16 : 0;
    for (size_t i = from; i < b.size() && i < at + 24; ++i) {
      char h[4];
      // Without the cast a negative char would widen to FFFFFFE9 and fill h with "FFF".
      std::snprintf(h, sizeof h, "%02X", static_cast<unsigned char>(b[i]));
      s << (i == at ? "[" : " ") << h << (i == at ? "]" : "");
    }
    return s.str();
  };
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << "\n  actual:  " << hex(actual)
                                       << "\n  expected:" << hex(expected);
}

void PrintTest::SetUp() {
  SettingsTest::SetUp();
  previous_reporter_ = engine::set_reporter(&reporter);
  ASSERT_TRUE(forms::form_memory_allocate(132, 132));
  forms::form_reset();
  forms::form_fill_blank();
  options = print::PrintOptions{};
}

void PrintTest::TearDown() {
  // Everything closes while the test's reporter is still in place.
  testing_support::program_reset();
  // The reporter is a member of this fixture, so the engine must let go of it before the fixture
  // is destroyed.
  engine::set_reporter(previous_reporter_);
  SettingsTest::TearDown();
}

void PrintTest::use_type(char type) { print::install_type_defaults(config::active_config, type); }

void PrintTest::set_form(const std::vector<std::string>& lines, int columns) {
  forms::form_fill_blank();
  forms::form.line_count = static_cast<int16_t>(lines.size());
  forms::form.column_count = static_cast<int16_t>(columns);
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t c = 0; c < lines[l].size() && c < static_cast<size_t>(columns); ++c)
      forms::form_char(static_cast<int>(l), static_cast<int>(c)) = static_cast<uint8_t>(lines[l][c]);
  forms::form.kind = forms::FORM_FILLED;
}

void PrintTest::cell(int line, int column, uint8_t ch, forms::CellAttr a) {
  forms::form_char(line, column) = ch;
  forms::form_attr(line, column) = a;
}

void PrintTest::attr(int line, int column, forms::CellAttr a) { forms::form_attr(line, column) = a; }

Bytes PrintTest::print_run(int records, const std::function<void(print::PrintJob&, int)>& between) {
  const std::string path = tmp.file("run.prn");
  print::FileOutput out;
  EXPECT_TRUE(out.open_file(path, false));
  print::PrintJob job(config::active_config, options, out, monitor);
  EXPECT_EQ(job.begin(), 0);
  for (int i = 0; i < records; ++i) {
    // With three records, between is called with 1 and 2.
    if (i > 0 && between) between(job, i);
    // A failed record is not counted as printed, but end() still runs and fills summary.
    if (job.print_record() != 0) break;
    job.record_printed();
  }
  summary = job.end();
  return testing_support::read_file(path);
}

}  // namespace print_test
