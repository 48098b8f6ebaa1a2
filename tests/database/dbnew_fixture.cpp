// The shared fixture of the database creation tests.
#include "tests/database/dbnew_fixture.h"

#include "database/field_setup.h"
#include "forms/field_names.h"
#include "forms/form.h"

namespace dbnew_test {

void DbNewTest::SetUp() {
  FormsTest::SetUp();
  // A script that ran out must end the test, not type blanks for ever.
  answers.default_key = 27;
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

}  // namespace dbnew_test
