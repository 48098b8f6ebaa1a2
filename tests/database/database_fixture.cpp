// The shared fixture of the tests over an open database.
#include "tests/database/database_fixture.h"

#include <algorithm>
#include <cstring>

#include "config/config_record.h"
#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "expr/index_keys.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "ui/screen.h"

namespace database_test {

// Gives tests a database opened through open_database instead of a workspace filled in by hand.
// open_with_form writes the table, form and names files, closes them and opens the result;
// open_shop does this with a fixed layout. After that, append and stored select the workspace's
// table and work on its records, while value_of and cells read the form side. An open database is
// therefore needed before append or stored.
void DatabaseTest::SetUp() {
  FormsTest::SetUp();
  ui::beep_on_error = true;
  ui::beep_on_save = false;
  answers.default_key = 27;
  expr_install_index_keys();
}

void DatabaseTest::open_with_form(const std::string& base, const std::vector<engine::FieldDescriptor>& fields,
                                 const std::vector<std::string>& lines, int columns,
                                 const std::vector<std::string>& names) {
  // A failed ASSERT leaves only this function, not the calling test, which then runs on without an
  // open database.
  ASSERT_GE(engine::table_create(path(base + ".dbf"), fields.data(), static_cast<int>(fields.size())), 0)
      << rec.last_error();
  // Closed so that open_database has to open the table from disk itself.
  engine::table_close_all();
  std::vector<std::string> padded;
  for (std::string l : lines) {
    // Besides padding short lines, this cuts any line longer than columns.
    l.resize(static_cast<size_t>(columns), '~');
    padded.push_back(l);
  }
  set_form(padded, columns);
  ASSERT_EQ(forms::form_save(path(base), true), 0);
  ASSERT_EQ(forms::fdb_write(path(base), names), 0);
  // Both files are closed after writing, so the opening below starts from what was saved.
  forms::fdb_close();
  forms::form_file_close();
  ASSERT_EQ(database::open_database(path(base)), 0) << rec.last_error();
  // Drops the screens of the setup, so a test sees only those it causes itself.
  answers.screens.clear();
}

void DatabaseTest::append(const std::vector<std::string>& values) {
  engine::table_select(forms::workspace.db_handle);
  // Blanking first means that fields beyond the end of values, and memo fields, are stored empty.
  engine::record_blank();
  for (size_t i = 0; i < values.size(); ++i) {
    const int type = engine::field_type(static_cast<int>(i));
    // An empty text counts as 0 here, since std::stod throws on text without a number.
    if (type == 'N' || type == 'F')
      engine::field_put_number(static_cast<int>(i), std::stod(values[i].empty() ? "0" : values[i]));
    else if (type == 'M')
      continue;
    else
      engine::field_put_text(static_cast<int>(i), values[i].c_str());
  }
  ASSERT_EQ(engine::table_write(0), 0) << rec.last_error();
  engine::unlock(-1);
}

std::string DatabaseTest::stored(int32_t recno, int n) {
  engine::table_select(forms::workspace.db_handle);
  // This moves the table to recno and does not go back, so a test that relies on the current
  // record must position it again.
  engine::table_go(recno);
  engine::unlock(1);
  // The field is taken by its length, as neighbouring fields follow it directly in the record. A
  // blank field ends up as an empty string.
  std::string s(engine::field_ptr(n), static_cast<size_t>(engine::field_length(n)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string DatabaseTest::value_of(int i) {
  const forms::FormField& f = forms::workspace.form_fields[i];
  // Exactly value_size characters are copied, so trailing blanks remain and comparisons must
  // include them.
  return std::string(f.value, static_cast<size_t>(f.value_size));
}

std::string DatabaseTest::cells(int line, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s += static_cast<char>(forms::form_char(line, c));
  return s;
}

void DatabaseTest::open_shop() {
  using forms_test::field;
  // Runs of blanks in the lines become the form's fields, and the names must follow their order,
  // left to right and then down, as ShopField does. LONGTEXT has 40 characters but 30 cells, so
  // its value does not fit its area.
  open_with_form("shop",
                 {field("NAME", 'C', 20), field("QTY", 'N', 8, 2), field("WHEN", 'D', 8), field("OK", 'L', 1),
                  field("CODE", 'N', 5), field("LONGTEXT", 'C', 40), field("NOTE", 'M', 10),
                  field("SHORT", 'C', 40)},
                 {
                     "Name~                    ~Qty~        ~",           // line 0: NAME 5-24, QTY 30-37
                     "When~        ~OK~ ~Code~     ~",                    // line 1: WHEN 5-12, OK 16, CODE 22-26
                     "Long~                              ~",              // line 2: LONGTEXT 5-34 (30 cells)
                     "Note~                    ~Short~          ~",       // line 3: NOTE 5-24, SHORT 31-40
                 },
                 60, {"NAME", "QTY", "WHEN", "OK", "CODE", "LONGTEXT", "NOTE", "SHORT"});
}

}  // namespace database_test
