// The people database of the navigation and viewer tests: FIRST C4 and
// LAST C6 side by side in the record, NUM N4, with a form of one line.
#pragma once

#include <string>

#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "tests/database/database_fixture.h"

namespace database_test {

class NavigateTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    using forms_test::field;
    open_with_form("people", {field("FIRST", 'C', 4), field("LAST", 'C', 6), field("NUM", 'N', 4)},
                   {"First~    ~Last~      ~Num~    ~"}, 40, {"FIRST", "LAST", "NUM"});
  }
  void add(const char* first, const char* last, int num, bool deleted = false) {
    append({first, last, std::to_string(num)});
    if (deleted) engine::table_delete(engine::table_recno());
    engine::unlock(-1);
  }
  int32_t recno() {
    engine::table_select(forms::workspace.db_handle);
    return engine::table_recno();
  }
  void go(int32_t n) {
    engine::table_select(forms::workspace.db_handle);
    engine::table_go(n);
    engine::unlock(1);
  }
  // Opens an index on the table and makes it the active one.
  void use_index(const char* file, const char* expression) {
    engine::table_select(forms::workspace.db_handle);
    const int i = engine::index_create(path(file), expression, false);
    ASSERT_GE(i, 0) << rec.last_error();
    ASSERT_EQ(engine::index_select(i), 0);
    forms::workspace.active_index = i;
    forms::workspace.active_index_name = file;
  }
};

}  // namespace database_test
