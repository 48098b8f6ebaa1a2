// Opening a database: the automatic form of a table without one, names
// made from the table, a companion file naming a missing index, the
// workspace checks and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "database/commands.h"
#include "database/companion.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/shutdown.h"
#include "tests/forms/forms_fixture.h"

using namespace database;
using forms::form;
using forms::workspace;
using forms_test::field;
using forms_test::file_bytes;
using forms_test::file_exists;

namespace {

// Each test starts from shop.dbf with one record in four fields, closed again, and no form, names
// or companion file beside it. The tests queue the keys for the coming dialogs in answers first,
// then call open_database and compare three things: the workspace, the screens the dialogs showed
// and the files left beside the table.
class OpenDatabaseTest : public forms_test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2), field("SOLD", 'D', 8),
                                         field("NOTES", 'M', 10)};
    ASSERT_GE(engine::table_create(path("shop.dbf"), f, 4), 0) << rec.last_error();
    engine::record_blank();
    engine::field_put_text(0, "Lamp");
    engine::field_put_number(1, 12.5);
    // A date goes in as year, month and day digits; the form shows this one as 03/01/24.
    engine::field_put_text(2, "20240301");
    ASSERT_EQ(engine::table_write(0), 0);
    // Closed so that open_database has to open the table from disk itself.
    engine::table_close_all();
  }
};

TEST_F(OpenDatabaseTest, ATableWithoutFormGetsTheAutomaticForm) {
  // Keys are used up in the order the dialogs come: the space leaves the read error, the Y accepts
  // the automatic form.
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop.dbf")), 0);
  EXPECT_TRUE(answers.shown("Error reading form!  Couldn't find that file."));
  EXPECT_TRUE(answers.shown("No valid form exists for this database.  Do you"));
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.db_path, path("shop"));
  EXPECT_EQ(workspace.form_path, path("shop"));
  EXPECT_EQ(workspace.db_dir, dir + "/");
  EXPECT_EQ(workspace.form_field_count, 4);
  EXPECT_EQ(workspace.table_field_count, 4);
  EXPECT_EQ(workspace.match_mask, " " + std::string(46, '*'));
  // The form on the screen: its box and the first field's label.
  EXPECT_EQ(row_text(1).substr(0, 2), "\xda\xc4");
  EXPECT_EQ(row_text(2).substr(0, 12), "\xb3NAME      :");
  // Its files beside the table: a master form with the description, the
  // table's names.
  EXPECT_EQ(forms::form_read_description(path("shop.frm")), "DB Form, by Pendrix DataBase");
  const auto frm = file_bytes(path("shop.frm"));
  // Must stop the test here on a short file, since byte 6 is read next.
  ASSERT_GT(frm.size(), 7u);
  EXPECT_EQ(frm[6], 'M');
  const auto fdb = file_bytes(path("shop.fdb"));
  const std::string names(fdb.begin() + 16, fdb.end());
  // The length is given because the text holds NUL bytes: 5 + 6 + 5 + 6 = 22. Without it the
  // string would end after NAME.
  EXPECT_EQ(names, std::string("NAME\0PRICE\0SOLD\0NOTES\0", 22));
  // Opening alone writes no companion file; the tests that need one call write_companion.
  EXPECT_FALSE(file_exists(path("shop.dbr")));
  // The fields are bound and show the record.
  ASSERT_EQ(engine::table_go(1), 0);
  forms::fields_to_form();
  // The box edge, the ten-wide label and its colon fill columns 0 to 11, so the value starts at
  // 13.
  EXPECT_EQ(form_line(1).substr(13, 4), "Lamp");
  EXPECT_EQ(form_line(3).substr(13, 8), "03/01/24");

  // Opened again, the form is read from its files.
  answers.screens.clear();
  ASSERT_EQ(open_database(path("shop")), 0);
  EXPECT_TRUE(answers.screens.empty());
  EXPECT_EQ(workspace.form_field_count, 4);
}

TEST_F(OpenDatabaseTest, NoAutomaticFormLeavesTheTableOpenWithoutForm) {
  answers.answer({' ', 'N'});
  // A negative result does not mean that nothing is open: declining the form fails the command,
  // yet the table keeps its handle.
  EXPECT_LT(open_database(path("shop")), 0);
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_loaded, 0);
  EXPECT_FALSE(file_exists(path("shop.frm")));
  answers.screens.clear();
  EXPECT_EQ(require_database(), 1);
  EXPECT_EQ(require_db_form(), 0);
  EXPECT_TRUE(answers.shown("A form is required before this command can be executed.  Use"));
  close_all();
  // Without this the form message from the check above would still be found. With neither database
  // nor form, only the missing database may be reported.
  answers.screens.clear();
  EXPECT_EQ(require_db_form(), 0);
  EXPECT_TRUE(answers.shown("A database is required before this command can be executed.  Use"));
  EXPECT_FALSE(answers.shown("A form is required"));
}

TEST_F(OpenDatabaseTest, AFormWithoutNamesGetsTheTableNames) {
  // A form of five fields, no names file: the first four are named after
  // the table, the fifth F5.
  set_form({"     ~", "     ~", "     ~", "     ~", "     ~"}, 6);
  ASSERT_EQ(forms::form_save(path("shop"), true), 0);
  forms::form_file_close();
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  EXPECT_TRUE(answers.shown("Can't use this form since there is a form field name problem.  Load"));
  EXPECT_TRUE(answers.shown("No form field names exist for this form.  Do you want"));
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"NAME", "PRICE", "SOLD", "NOTES", "F5"}));
  const auto fdb = file_bytes(path("shop.fdb"));
  EXPECT_EQ(fdb[14], 5);
  EXPECT_EQ(workspace.names_ok, 1);
  // F5 matches no field of the table, so it stays unbound while the form is still usable.
  EXPECT_EQ(workspace.form_fields[4].bound, 0);
}

TEST_F(OpenDatabaseTest, AnIndexThatCannotBeOpenedIsLeftOutAndRemovedOnRequest) {
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  // The description is not an argument of write_companion; it is taken from the workspace, and the
  // reopening below expects it back from the file.
  std::strcpy(workspace.db_description, "Shop");
  // gone.ndx is never created, so the companion file names an index that cannot be opened.
  ASSERT_EQ(write_companion(4, {"gone.ndx"}, {"", "", "", ""}, workspace.table_fields, path("shop")), 0);
  close_all();

  answers.screens.clear();
  answers.answer({'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  EXPECT_EQ(answers.times_shown("Remove invalid index(es) from Index List"), 1);
  EXPECT_STREQ(workspace.db_description, "Shop");
  EXPECT_TRUE(workspace.index_list.empty());
  EXPECT_EQ(workspace.active_index, -1);
  EXPECT_EQ(file_bytes(path("shop.dbr")).size(), 104u);
  EXPECT_GE(workspace.dbr_handle, 0);
}

TEST_F(OpenDatabaseTest, ClosingTheDatabaseKeepsTheFormAsATableOfItsOwn) {
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  // Unlike close_all further down, this lets go of the table only and keeps the form, its names
  // and a copy of the field descriptions.
  close_database();
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.names_ok, 1);
  ASSERT_EQ(workspace.table_fields.size(), 4u);
  EXPECT_EQ(workspace.table_fields[1].type, 'N');
  EXPECT_EQ(workspace.table_fields[1].decimals, 2);
  EXPECT_STREQ(workspace.table_fields[3].name, "NOTES");
  // The fields no longer point into the closed table's record.
  for (int i = 0; i < workspace.form_field_count; ++i) EXPECT_EQ(workspace.form_fields[i].owns_value, 1);
  // Has no expectation of its own: it has to run with the table closed, which works only if the
  // fields hold their own values.
  forms::fields_to_form();
  close_all();
  EXPECT_EQ(workspace.form_loaded, 0);
  EXPECT_EQ(workspace.frm_handle, -1);
  EXPECT_EQ(workspace.fdb_handle, -1);
  EXPECT_EQ(workspace.dbr_handle, -1);
  EXPECT_EQ(workspace.form_field_count, 0);
}

TEST_F(OpenDatabaseTest, ATableThatDoesNotOpenEndsTheCommand) {
  EXPECT_EQ(open_database(path("absent")), -1);
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_FALSE(rec.errors.empty());
}

}  // namespace

namespace {

TEST_F(OpenDatabaseTest, FormViewShowsTheFormWithoutDataAndThenTheRecordAgain) {
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  ASSERT_EQ(engine::table_go(1), 0);
  forms::fields_to_form();
  answers.screens.clear();
  answers.answer({platform::KB_ESC});
  database::form_view_command();
  ASSERT_EQ(answers.screens.size(), 1u);
  const std::string& s = answers.screens[0];
  EXPECT_EQ(s.substr(0, 9), "Form View");
  // A captured row takes 81 characters, 80 columns and a separator, so 2 * 81 is the start of row
  // 2. The eight blanks after the colon cover the columns where Lamp would stand.
  EXPECT_EQ(s.substr(2 * 81, 20), "\xb3NAME      :        ");
  EXPECT_NE(s.find(" Use cursor keys to view other parts of form.  Esc to exit."), std::string::npos);
  // The record comes back into its cells.
  EXPECT_EQ(form_line(1).substr(13, 4), "Lamp");
}

}  // namespace

namespace {

// The files the workspace keeps open are closed on the way out that a
// hang-up or termination takes, as at a confirmed exit.
TEST_F(OpenDatabaseTest, TheShutdownPathClosesTheDatabaseAndItsSideFiles) {
  // The shutdown state belongs to the whole process, so it is reset before database_init and again
  // at the end, to keep this test apart from the others.
  platform::shutdown_reset();
  database::database_init();
  answers.answer({' ', 'Y'});
  ASSERT_EQ(open_database(path("shop")), 0);
  // Needed to have a fourth file open, as opening the database creates no companion file by
  // itself.
  ASSERT_EQ(write_companion(4, {}, {"", "", "", ""}, workspace.table_fields, path("shop")), 0);
  ASSERT_GE(workspace.frm_handle, 0);
  ASSERT_GE(workspace.fdb_handle, 0);
  ASSERT_GE(workspace.dbr_handle, 0);
  // The files of the database this process has open.
  auto open_files = [this] {
    std::vector<std::string> names;
    // On Linux each entry here links to a file the process holds open. This catches a descriptor
    // left open even when the workspace handle already says -1.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // With the error code a link that cannot be read gives an empty path, which the prefix test
      // drops, instead of throwing.
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      // The slash keeps out a neighbouring directory whose name merely begins the same; size() + 1
      // cuts it off together with the directory.
      if (target.rfind(dir + "/", 0) == 0) names.push_back(target.substr(dir.size() + 1));
    }
    // Directory order is not fixed, and the comparison below depends on order.
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(open_files(), (std::vector<std::string>{"shop.dbf", "shop.dbr", "shop.fdb", "shop.frm"}));
  platform::shutdown_run();
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(workspace.frm_handle, -1);
  EXPECT_EQ(workspace.fdb_handle, -1);
  EXPECT_EQ(workspace.dbr_handle, -1);
  EXPECT_EQ(workspace.form_loaded, 0);
  EXPECT_EQ(engine::table_current_number(), -1);
  EXPECT_TRUE(open_files().empty());
  platform::shutdown_reset();
}

}  // namespace
