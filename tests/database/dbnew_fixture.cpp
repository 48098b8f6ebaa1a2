// The shared fixture of the database creation tests.
#include "tests/database/dbnew_fixture.h"

#include <cstdio>

#include "database/field_setup.h"
#include "forms/field_names.h"
#include "forms/form.h"

namespace dbnew_test {

void DbNewTest::SetUp() {
  FormsTest::SetUp();
  database::field_setup_reset();
  // A script that ran out must end the test, not type blanks for ever.
  answers.default_key = 27;
}

void DbNewTest::type(const std::string& text) {
  for (char c : text) answers.script.push_back(static_cast<uint8_t>(c));
}

void DbNewTest::load_form(const std::vector<std::string>& lines, int columns, const std::vector<std::string>& names) {
  set_form(lines, columns);
  ASSERT_EQ(prepare_and_find(), 0);
  forms::workspace.form_loaded = 1;
  forms::workspace.form_field_names = names;
  forms::workspace.names_ok = names.empty() ? 0 : 1;
  forms::form_without_database();
}

std::string DbNewTest::screen_with(const std::string& text) const {
  for (auto it = answers.screens.rbegin(); it != answers.screens.rend(); ++it)
    if (it->find(text) != std::string::npos) return *it;
  return std::string();
}

std::string DbNewTest::first_screen_with(const std::string& text) const {
  for (const std::string& s : answers.screens)
    if (s.find(text) != std::string::npos) return s;
  return std::string();
}

std::vector<std::string> DbNewTest::names() { return forms::workspace.form_field_names; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "<cannot run " + command + ">";
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

}  // namespace dbnew_test
