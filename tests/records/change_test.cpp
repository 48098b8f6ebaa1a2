// The record viewer when the record or the database changes under it: what
// the screen shows once it is left, and what the fill-in screen remembers
// of a database that was closed.
#include <gtest/gtest.h>

#include <string>

#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "records/fill_in.h"
#include "records/viewer.h"
#include "tests/database/people_fixture.h"

using namespace platform;
using forms::workspace;
using forms_test::field;

namespace {

class ViewerChangeTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    // As at start-up: the fill-in's memory goes with its database.
    database::forget_with_database(records::fill_reset);
    add("Anna", "Smith", 1);
    add("Bert", "Jones", 2);
    add("Cid", "Brown", 3);
  }
  // A second database with a form of its own, made while the people are
  // closed; the people are open again afterwards.
  void make_stock() {
    database::close_all();
    const engine::FieldDescriptor f[] = {field("ITEM", 'C', 8)};
    ASSERT_GE(engine::table_create(path("stock.dbf"), f, 1), 0);
    engine::record_blank();
    engine::field_put_text(0, "Hammer");
    ASSERT_EQ(engine::table_write(0), 0);
    engine::table_close_all();
    set_form({"Item~        ~"}, 14);
    ASSERT_EQ(forms::form_save(path("stock"), true), 0);
    ASSERT_EQ(forms::fdb_write(path("stock"), {"ITEM"}), 0);
    forms::fdb_close();
    forms::form_file_close();
    ASSERT_EQ(database::open_database(path("people")), 0);
  }
};

TEST_F(ViewerChangeTest, LeftAfterAQueryTheFormShowsTheRecordTheViewerEndedOn) {
  // Record 2 shown (as after adding it), then Revise-Edit, a Query that
  // finds record 3, and Esc.
  go(2);
  database::show_record();
  ASSERT_NE(row_text(1).find("Bert"), std::string::npos);
  keys({KB_F4, KB_DOWN});
  type("NUM = 3");
  keys({KB_F10, KB_ESC});
  records::revise_edit_command();
  EXPECT_TRUE(answers.shown("First Cid  Last Brown"));
  EXPECT_EQ(recno(), 3);
  // The status line names record 3: the form below it shows record 3 too.
  EXPECT_NE(row_text(1).find("First Cid  Last Brown"), std::string::npos) << screen();
  EXPECT_EQ(row_text(1).find("Bert"), std::string::npos);
}

TEST_F(ViewerChangeTest, ADatabaseOpenedFromTheViewerLeavesNothingOfTheOldOne) {
  make_stock();
  // In the people's viewer: Alt-R keeps Bert as the record to recall, Alt-D
  // opens the people again and then the stock, Esc leaves.
  go(2);
  keys({alt_key('R'), alt_key('D')});
  type("people");
  keys({KB_ENTER, alt_key('D')});
  type("stock");
  keys({KB_ENTER, KB_ESC});
  records::revise_edit_command();
  ASSERT_EQ(workspace.db_path, path("stock"));
  EXPECT_TRUE(answers.shown("Item Hammer"));
  // The stock's form with its record, nothing of the people's form.
  EXPECT_EQ(row_text(1), "Item Hammer");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(row_text(row), "") << "row " << row;

  // The people opened once more: their previous record went when they were
  // closed, so Alt-R in a new record has nothing to recall (it beeps, and
  // does not ask whether to recall all fields).
  ASSERT_EQ(database::open_database(path("people")), 0);
  answers.screens.clear();
  const int bells_before = bells();
  keys({alt_key('R'), KB_ESC});
  records::revise_add();
  EXPECT_EQ(bells(), bells_before + 1);
  EXPECT_FALSE(answers.shown("This command recalls all fields."));
}

}  // namespace
