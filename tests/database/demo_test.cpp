// The sample database opens at once: its form binds every field, its
// description is in the companion file, and a second run keeps it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "database/companion.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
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
            (std::vector<std::string>{"NAME", "CITY", "BORN", "MEMBER", "SALARY", "NOTES"}));
  ASSERT_EQ(workspace.form_field_count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(workspace.form_fields[i].table_field, i);
  EXPECT_EQ(engine::table_record_count(), 36);
  EXPECT_EQ(database::peek_description(base + ".dbf"), "Club members, a sample");
  EXPECT_EQ(forms::form_read_description(base + ".frm"), "People: the sample database");
  ASSERT_EQ(engine::table_go(3), 0);
  forms::fields_to_form();
  EXPECT_EQ(form_line(3).substr(19, 24), "Chiara Bellini          ");
  EXPECT_EQ(form_line(5).substr(19, 8), "01/07/88");
  EXPECT_EQ(form_line(8).substr(10, 20), "Speaks Italian and G");
  database::close_all();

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
