// The sample database opens at once: its form binds every field, its
// description is in the companion file, and a second run keeps it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "database/calc.h"
#include "database/companion.h"
#include "database/relate.h"
#include "database/workspace_ops.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "expr/relations.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "tests/forms/forms_fixture.h"

using forms::workspace;

namespace {

using DemoTest = forms_test::FormsTest;

TEST_F(DemoTest, TheSampleDatabaseOpensWithItsOwnForm) {
  const std::string cmd = std::string(QUORL_DEMO_GEN) + " '" + dir + "/demo' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string base = dir + "/demo/people";
  ASSERT_EQ(database::open_database(base + ".dbf"), 0);
  EXPECT_TRUE(answers.screens.empty());
  EXPECT_EQ(workspace.form_field_names,
            (std::vector<std::string>{"NAME", "CITY", "BORN", "MEMBER", "SALARY", "MONTHLY", "COUNTRY", "NOTES"}));
  ASSERT_EQ(workspace.form_field_count, 8);
  const int table_field[] = {0, 1, 2, 3, 4, 6, 7, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(workspace.form_fields[i].table_field, table_field[i]);
  EXPECT_EQ(engine::table_record_count(), 36);
  EXPECT_EQ(database::peek_description(base + ".dbf"), "Club members, a sample");
  EXPECT_EQ(forms::form_read_description(base + ".frm"), "People: the sample database");
  ASSERT_EQ(engine::table_go(3), 0);
  forms::fields_to_form();
  EXPECT_EQ(form_line(3).substr(19, 24), "Chiara Bellini          ");
  EXPECT_EQ(form_line(5).substr(19, 8), "01/07/88");
  EXPECT_EQ(form_line(9).substr(10, 20), "Speaks Italian and G");
  EXPECT_EQ(form_line(7).substr(44, 16), "Italy           ");

  // The calculations: a twelfth of the salary, and the country looked up
  // in cities.dbf by its index.
  ASSERT_EQ(workspace.field_calcs.size(), 8u);
  EXPECT_EQ(workspace.field_calcs[6], "SALARY / 12");
  expr_install_index_keys();
  set_relations(&database::database_relations());
  engine::field_put_text(1, "Porto");
  engine::field_put_text(7, "");
  engine::field_put_number(4, 1200);
  EXPECT_EQ(database::run_field_calculations(false, false), 0);
  EXPECT_EQ(std::string(engine::field_ptr(6), 9), "   100.00");
  EXPECT_EQ(std::string(engine::field_ptr(7), 16), "Portugal        ");
  set_relations(nullptr);
  database::close_all();

  // The memo file is a plain dBASE III one: a memo written later with the
  // dBASE IV setting still goes out in the dBASE III layout, which the
  // other dBASE tools read.
  const auto dbt = forms_test::file_bytes(base + ".dbt");
  ASSERT_GE(dbt.size(), 24u);
  EXPECT_FALSE(dbt[18] == 0x02 && dbt[19] == 0x01);
  engine::memo_set_type(engine::MEMO_TYPE_IV);
  const int people = engine::table_open(base + ".dbf");
  ASSERT_GE(people, 0);
  const char* text = "Written with the default memo type.";
  ASSERT_EQ(engine::memo_write(5, people, static_cast<int>(std::strlen(text)), text, 2),
            static_cast<int>(std::strlen(text)));
  engine::table_close_all();
  const auto after = forms_test::file_bytes(base + ".dbt");
  const std::string all(after.begin(), after.end());
  const size_t at = all.find(text);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at % 512, 0u);  // no 8-byte dBASE IV header before the text
  EXPECT_EQ(static_cast<unsigned char>(all[at + std::strlen(text)]), 0x1A);

  // A second build leaves the user's database alone.
  const auto before = forms_test::file_bytes(base + ".dbf");
  ASSERT_EQ(engine::table_open(base + ".dbf"), 0);
  engine::record_blank();
  engine::field_put_text(0, "Added by a user");
  ASSERT_EQ(engine::table_write(0), 0);
  engine::table_close_all();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_GT(forms_test::file_bytes(base + ".dbf").size(), before.size());
}

}  // namespace
