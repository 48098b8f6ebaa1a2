// What the tests of database creation and field definitions share: the
// forms fixture with typing helpers, a form with fields, and the screens
// the user saw.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"
#include "forms/workspace.h"
#include "tests/forms/forms_fixture.h"

namespace dbnew_test {

class DbNewTest : public forms_test::FormsTest {
 protected:
  void SetUp() override;
  // Loads lines as a form without database (fields found and standing for
  // character fields), named by names (none: F1, F2, ...).
  void load_form(const std::vector<std::string>& lines, int columns, const std::vector<std::string>& names = {});
  // The last screen (at the last key read) that held text, or "".
  std::string screen_with(const std::string& text) const;
  std::string first_screen_with(const std::string& text) const;
  // The names of the form fields.
  static std::vector<std::string> names();
};

}  // namespace dbnew_test
