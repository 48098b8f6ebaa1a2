// The shared fixture of the form and database tests.
#include "tests/forms/forms_fixture.h"

#include <cstdlib>

#include "config/config_record.h"
#include "engine/lock.h"
#include "expr/dates.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "platform/display.h"
#include "platform/files.h"
#include "tests/support/program_reset.h"

namespace forms_test {

// Snapshots the whole screen at each key read, before the key is chosen, so that shown and
// times_shown search what the program displayed while it waited. Keys come from the script first
// and then from default_key. SetUp puts these keys and the recording reporter in place of the
// previous ones and gives the form its memory; TearDown puts the previous ones back after the
// reset. A test then lays out a form with set_form, which writes into the memory use_capacity
// allocated, and calls prepare_and_find on it.
uint16_t AnsweringKeys::read_key() {
  const platform::Video& v = platform::video();
  std::string s;
  for (int r = 0; r < platform::SCREEN_ROWS; ++r) {
    s += platform::screen_row(v, r);
    s += '\n';
  }
  screens.push_back(s);
  // Scripted and default keys count alike, so the 2001st read throws.
  if (screens.size() > 2000) throw platform::KeysExhausted();  // a loop that never ends
  if (script.empty()) return default_key;
  const uint16_t k = script.front();
  script.pop_front();
  for (auto it = watches.begin(); it != watches.end(); ++it)
    if (it->first == k) {
      // The watch is moved out and erased before it runs, as check may call on_key, and a growing
      // vector would leave the iterator invalid.
      const std::function<void()> check = std::move(it->second);
      watches.erase(it);
      check();
      break;
    }
  return k;
}

bool AnsweringKeys::shown(const std::string& text) const { return times_shown(text) > 0; }

// Counts screens, not occurrences: text standing twice on one screen adds 1, and a message that
// stays up over three reads adds 3.
int AnsweringKeys::times_shown(const std::string& text) const {
  int n = 0;
  for (const std::string& s : screens)
    if (s.find(text) != std::string::npos) ++n;
  return n;
}

void FormsTest::SetUp() {
  SettingsTest::SetUp();
  char tmpl[] = "/tmp/quorl-forms-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir = tmpl;
  previous_keys_ = platform::set_keys(&answers);
  previous_reporter_ = engine::set_reporter(&rec);
  set_user_date_format("");
  use_capacity(132, 132);
}

void FormsTest::TearDown() {
  // The workspace and the tables close while the test's reporter and keys
  // are still in place.
  testing_support::program_reset();
  engine::set_reporter(previous_reporter_);
  platform::set_keys(previous_keys_);
  const std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  SettingsTest::TearDown();
}

void FormsTest::use_capacity(int lines, int columns) {
  config::active_config.max_form_lines = static_cast<uint16_t>(lines);
  config::active_config.max_form_columns = static_cast<uint16_t>(columns);
  ASSERT_TRUE(forms::form_memory_allocate(lines, columns));
  forms::form_reset();
  forms::form_fill_blank();
}

void FormsTest::set_form(const std::vector<std::string>& lines, int columns) {
  forms::form_reset();
  forms::form_fill_blank();
  forms::form.line_count = static_cast<int16_t>(lines.size());
  forms::form.column_count = static_cast<int16_t>(columns);
  // Characters past columns are dropped, and short lines keep the blanks from form_fill_blank.
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t c = 0; c < lines[l].size() && c < static_cast<size_t>(columns); ++c)
      forms::form_char(static_cast<int>(l), static_cast<int>(c)) = static_cast<uint8_t>(lines[l][c]);
  forms::fit_window();
}

std::string FormsTest::form_line(int line) {
  std::string s;
  for (int c = 0; c < forms::form.column_count; ++c) s += static_cast<char>(forms::form_char(line, c));
  return s;
}

int FormsTest::prepare_and_find() {
  forms::form_prepare_for_data();
  return forms::form_find_fields();
}

}  // namespace forms_test
