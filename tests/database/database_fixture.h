// A database with a designed form, opened the way a user opens it, for the
// tests of navigation, calculations and the record screens.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"
#include "forms/form.h"
#include "tests/forms/forms_fixture.h"

namespace database_test {

class DatabaseTest : public forms_test::FormsTest {
 protected:
  void SetUp() override;
  // Creates base.dbf with fields, a master form of lines (each padded
  // with "~" to columns) with the field names, and opens it.
  void open_with_form(const std::string& base, const std::vector<engine::FieldDescriptor>& fields,
                      const std::vector<std::string>& lines, int columns, const std::vector<std::string>& names);
  // Appends a record of texts (one per field, numbers as text).
  void append(const std::vector<std::string>& values);
  // The stored text of field n of record recno, trailing blanks dropped.
  std::string stored(int32_t recno, int n);
  // The value text of form field i.
  static std::string value_of(int i);
  // Form line as text, trailing blanks and "~" kept.
  static std::string cells(int line, int column, int length);
  int bells() const { return display.bells(); }
  // Opens the standard test database "shop": NAME C20, QTY N8.2, WHEN D8,
  // OK L1, CODE N5, LONGTEXT C40 in a 30-cell field, NOTE M, SHORT C40.
  void open_shop();
};

// Field indexes of the shop form.
enum ShopField { S_NAME = 0, S_QTY, S_WHEN, S_OK, S_CODE, S_LONG, S_NOTE, S_SHORT };

}  // namespace database_test
