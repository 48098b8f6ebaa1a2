// The workspace commands on the screen, chosen through the file selector:
// Database-Open of a table without form and of one whose companion file
// names a missing index, Form-Open, Form-View, and the two describe
// commands with the files they rewrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/config_record.h"
#include "database/commands.h"
#include "database/companion.h"
#include "database/workspace_ops.h"
#include "engine/index.h"
#include "engine/index_key.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "platform/keycodes.h"
#include "tests/forms/forms_fixture.h"
#include "ui/colours.h"
#include "ui/dialog_reporter.h"

using namespace database;
using namespace platform;
using forms::form;
using forms::workspace;
using forms_test::field;
using forms_test::file_bytes;
using forms_test::file_exists;
using forms_test::write_file;
using testing_support::Bytes;
using testing_support::operator+;
using testing_support::text;
using testing_support::text0;

namespace {


// Row r of a screen kept by the answering keys.
std::string row_of(const std::string& screen, int r) { return screen.substr(static_cast<size_t>(r) * 81, 80); }

// The index of the first screen holding text, or -1.
int screen_with(const forms_test::AnsweringKeys& a, const std::string& t) {
  for (size_t i = 0; i < a.screens.size(); ++i)
    if (a.screens[i].find(t) != std::string::npos) return static_cast<int>(i);
  return -1;
}

class CommandsTest : public forms_test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // Engine messages on the screen, as the program shows them.
    engine::set_reporter(&dialogs);
    expr_install_index_keys();
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2), field("SOLD", 'D', 8),
                                         field("NOTES", 'M', 10), field("STOCKED", 'L', 1)};
    ASSERT_GE(engine::table_create(path("shop.dbf"), f, 5), 0);
    const char* names[] = {"Lamp", "Chair"};
    for (const char* n : names) {
      engine::record_blank();
      engine::field_put_text(0, n);
      engine::field_put_number(1, 12.5);
      engine::field_put_text(2, "20240301");
      ASSERT_EQ(engine::table_write(0), 0);
    }
    engine::table_close_all();
    workspace.db_dir = workspace.form_dir = dir + "/";
  }
  void TearDown() override {
    platform::set_files(nullptr);
    FormsTest::TearDown();
    engine::set_key_evaluator(nullptr);
  }
  // Opens shop with its automatic form, then closes everything again.
  void make_shop_form() {
    answers.answer({' ', 'Y'});
    ASSERT_EQ(open_database(path("shop")), 0);
    close_all();
    answers.screens.clear();
  }
  // Keys that type text into the field being edited and end it with Enter.
  void type(const std::string& t) {
    for (char c : t) answers.script.push_back(static_cast<uint8_t>(c));
    answers.script.push_back(KB_ENTER);
  }
  // The bytes of a companion file with this description and Index List.
  static Bytes companion(const std::string& description, const std::vector<std::string>& indexes) {
    Bytes d(30, 0);
    std::memcpy(d.data(), description.data(), description.size());
    Bytes b = Bytes({'Q', 'V', 'A', 7, 1}) + d + Bytes(65, 0) + Bytes({0, 0});
    b = b + Bytes({static_cast<uint8_t>(indexes.size()), 0});
    for (const std::string& n : indexes) b = b + text0(n);
    return b;
  }

  ui::DialogReporter dialogs;
  platform::PosixFiles real;
  platform::FaultyFiles faulty{real};
};

TEST_F(CommandsTest, DatabaseOpenOfATableWithoutFormMakesTheAutomaticForm) {
  // An empty file name lists the tables; Enter takes the first, the form
  // reader's message wants a key, and Y answers the question.
  answers.answer({KB_ENTER, KB_ENTER, ' ', 'Y'});
  database_open_command();
  ASSERT_GE(answers.screens.size(), 4u);
  EXPECT_NE(answers.screens[0].find("\x10 Select Database File \x11"), std::string::npos);
  const std::string& list = answers.screens[1];
  EXPECT_NE(list.find(" shop.dbf  "), std::string::npos);
  EXPECT_NE(list.find("Unable to get description"), std::string::npos);  // no companion file yet
  EXPECT_NE(answers.screens[2].find("Error reading form!  Couldn't find that file."), std::string::npos);
  const std::string& question = answers.screens[3];
  const size_t at = question.find(" No valid form exists for this database.  Do you");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(question.substr(at + 81, 40).find(" want QUORL to create a new form (Y/N)? "), 0u) << question;

  // The automatic form on the screen: its box, labels and data areas, one
  // field a line, the labels in the protected colour.
  ASSERT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(row_text(1), "\xda" + std::string(78, '\xc4') + "\xbf");
  EXPECT_EQ(text_at(2, 0, 13), "\xb3NAME      : ");
  EXPECT_EQ(text_at(6, 0, 13), "\xb3STOCKED   : ");
  EXPECT_EQ(row_text(7), "\xc0" + std::string(78, '\xc4') + "\xd9");
  EXPECT_EQ(row_text(8), "");
  const auto& c = config::active_config;
  EXPECT_EQ(attr_at(2, 1), ui::make_attr(c.form_protected_bg, c.form_fg));
  EXPECT_EQ(attr_at(2, 13), ui::make_attr(c.main_bg, c.form_fg));
  EXPECT_EQ(attr_at(2, 33), ui::make_attr(c.form_protected_bg, c.form_fg));  // past the 20 characters

  // The files written beside the table: a master form of 7 lines by 80
  // columns with its description, and the table's names.
  const Bytes frm = file_bytes(path("shop.frm"));
  const Bytes head = Bytes({'V', 1, 7, 0, 80, 0, 'M', 'I', 28}) + text("DB Form, by Pendrix DataBase") + text("F");
  ASSERT_GT(frm.size(), head.size());
  EXPECT_EQ(Bytes(frm.begin(), frm.begin() + static_cast<long>(head.size())), head);
  const Bytes names = text("QRLM") + Bytes({7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0}) + text0("NAME") + text0("PRICE") +
                      text0("SOLD") + text0("NOTES") + text0("STOCKED");
  EXPECT_EQ(file_bytes(path("shop.fdb")), names);
  EXPECT_FALSE(file_exists(path("shop.dbr")));
  EXPECT_GE(workspace.frm_handle, 0);
  EXPECT_GE(workspace.fdb_handle, 0);
}

TEST_F(CommandsTest, DatabaseOpenWithoutAnAnswerOrWithoutAChoice) {
  // Escape in the file selector ends the command before anything closes.
  make_shop_form();
  ASSERT_EQ(open_database(path("shop")), 0);
  answers.answer({KB_ESC});
  database_open_command();
  EXPECT_EQ(workspace.last_status, -10);
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_loaded, 1);

  // A table typed by name whose form is missing: N leaves the table open
  // without form, and nothing is written.
  std::remove(path("shop.frm").c_str());
  answers.screens.clear();
  type("shop");
  answers.answer({' ', 'N'});
  database_open_command();
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_loaded, 0);
  EXPECT_FALSE(file_exists(path("shop.frm")));
}

TEST_F(CommandsTest, ACompanionFileNamingAMissingIndex) {
  make_shop_form();
  // An index on NAME, and a companion file that also names one that is gone.
  ASSERT_EQ(open_database(path("shop")), 0);
  ASSERT_GE(engine::index_create(path("byname.ndx"), "NAME", false), 0);
  std::strcpy(workspace.db_description, "Shop");
  ASSERT_EQ(write_companion(5, {"byname.ndx", "gone.ndx"}, std::vector<std::string>(5), workspace.table_fields,
                            path("shop")),
            0);
  close_all();
  const Bytes before = file_bytes(path("shop.dbr"));
  EXPECT_EQ(before, companion("Shop", {"byname.ndx", "gone.ndx"}));

  // The list shows the description; the missing index is reported, the
  // question asked once, and N keeps the file as it is.
  answers.screens.clear();
  answers.answer({KB_ENTER, KB_ENTER, ' ', 'N'});
  database_open_command();
  EXPECT_NE(answers.screens.at(1).find("  Shop"), std::string::npos);
  const int error = screen_with(answers, "gone.ndx");
  ASSERT_GE(error, 0);
  EXPECT_NE(answers.screens[static_cast<size_t>(error)].find("Error! "), std::string::npos);
  EXPECT_EQ(answers.times_shown("Remove invalid index(es) from Index List (Y/N)?"), 1);
  EXPECT_EQ(workspace.index_list, (std::vector<std::string>{"byname.ndx"}));
  EXPECT_EQ(workspace.index_count, 1);
  EXPECT_EQ(workspace.active_index_name, "byname.ndx");
  EXPECT_EQ(workspace.default_index_name, "byname.ndx");
  ASSERT_GE(workspace.active_index, 0);
  EXPECT_EQ(engine::index_selected_or_first(), workspace.active_index);
  EXPECT_STREQ(workspace.db_description, "Shop");
  EXPECT_EQ(file_bytes(path("shop.dbr")), before);
  // The records come in the order of the index: Chair before Lamp.
  ASSERT_EQ(engine::table_top(), 0);
  EXPECT_EQ(engine::table_recno(), 2);

  // Y rewrites the companion file with the indexes that opened.
  close_all();
  answers.screens.clear();
  answers.answer({KB_ENTER, KB_ENTER, ' ', 'Y'});
  database_open_command();
  EXPECT_EQ(answers.times_shown("Remove invalid index(es) from Index List (Y/N)?"), 1);
  EXPECT_EQ(file_bytes(path("shop.dbr")), companion("Shop", {"byname.ndx"}));
  EXPECT_GE(workspace.dbr_handle, 0);

  // Opened again, nothing is asked.
  close_all();
  answers.screens.clear();
  answers.answer({KB_ENTER, KB_ENTER});
  database_open_command();
  EXPECT_EQ(answers.times_shown("Remove invalid index(es)"), 0);
  EXPECT_EQ(workspace.active_index_name, "byname.ndx");
}

TEST_F(CommandsTest, FormOpenAsksWhetherToCloseTheDatabase) {
  make_shop_form();
  // An alternate form for the shop: two of its names match.
  set_form({"~~~~          ~~", "~~~~          ~~"}, 16);
  std::strcpy(form.description, "Price card");
  ASSERT_EQ(forms::form_save(path("card"), true), 0);
  ASSERT_EQ(forms::fdb_write(path("card"), {"name", "Price"}), 0);
  forms::workspace_reset();
  workspace.db_dir = workspace.form_dir = dir + "/";
  ASSERT_EQ(open_database(path("shop")), 0);

  // N keeps the database: the card is an alternate form bound to it.
  answers.screens.clear();
  type("card");
  answers.answer({'N'});
  form_open_command();
  EXPECT_NE(answers.screens.at(0).find("\x10 Select Form File \x11"), std::string::npos);
  EXPECT_TRUE(answers.shown("Close active database before loading form (Y/N)?"));
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_EQ(workspace.form_path, path("card"));
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.form_field_count, 2);
  ASSERT_EQ(engine::table_go(1), 0);
  forms::fields_to_form();
  EXPECT_EQ(form_line(0).substr(4, 10), "Lamp      ");
  EXPECT_EQ(form_line(1).substr(4, 10), "   12.50  ");

  // A form whose names match nothing: the box, and the database's own form
  // comes back.
  set_form({"~~~~      ~~~~~~"}, 16);
  ASSERT_EQ(forms::form_save(path("odd"), true), 0);
  ASSERT_EQ(forms::fdb_write(path("odd"), {"WHO"}), 0);
  answers.screens.clear();
  workspace.form_path = path("shop");
  ASSERT_EQ(forms::open_form_for_database(path("shop")), 0);
  type("odd");
  answers.answer({'N', ' '});
  EXPECT_LT(load_form_command(false, "Select Form File"), 0);
  EXPECT_TRUE(answers.shown("This form's field names don't match any of the database field names,"));
  EXPECT_EQ(workspace.form_path, path("shop"));
  EXPECT_EQ(workspace.form_field_count, 5);
  EXPECT_EQ(workspace.names_ok, 1);

  // Y closes everything first: the card stands for a table of its own.
  answers.screens.clear();
  answers.answer({KB_ENTER, KB_DOWN, KB_ENTER, 'Y'});  // the list: card.frm, odd.frm, shop.frm
  form_open_command();
  EXPECT_NE(answers.screens.at(1).find("Price card"), std::string::npos);
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(workspace.form_path, path("odd"));
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.table_field_count, 1);
  EXPECT_STREQ(workspace.table_fields[0].name, "WHO");
}

TEST_F(CommandsTest, FormViewOfAFormChosenWhenNoneIsLoaded) {
  set_form({"\xc9\xcd\xcd\xbb  Card", "\xba  \xba"}, 40);
  ASSERT_EQ(forms::form_save(path("card"), true), 0);
  forms::workspace_reset();
  workspace.form_dir = dir + "/";
  type("card");
  answers.answer({KB_ESC});
  form_view_command();
  EXPECT_NE(answers.screens.at(0).find("\x10 Select Form to View \x11"), std::string::npos);
  const std::string& v = answers.screens.back();
  EXPECT_EQ(row_of(v, 0), "Form View" + std::string(71, ' '));
  EXPECT_EQ(row_of(v, 1).substr(0, 10), "\xc9\xcd\xcd\xbb  Card");
  std::string bottom = " Use cursor keys to view other parts of form.  Esc to exit.";
  bottom.resize(66, ' ');
  EXPECT_EQ(row_of(v, 24), bottom + "L001 C001 \x1b\x18\x19\x1a");
  // The form stays loaded, standing for a table of its fields.
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.form_path, path("card"));
  EXPECT_EQ(workspace.names_ok, 1);

  // Escape in the selector views nothing.
  forms::workspace_reset();
  workspace.form_dir = dir + "/";
  answers.screens.clear();
  answers.answer({KB_ESC});
  form_view_command();
  EXPECT_EQ(answers.screens.size(), 1u);
  EXPECT_EQ(workspace.form_loaded, 0);
}

TEST_F(CommandsTest, DatabaseDescribeOpensADatabaseFirstAndRewritesTheCompanionFile) {
  make_shop_form();
  // No database open: Database-Open runs first.
  type("shop");
  answers.answer({KB_ENTER});  // the description prompt: the old text (none) as it is
  database_describe_command();
  EXPECT_NE(answers.screens.at(0).find("\x10 Select Database File \x11"), std::string::npos);
  const int prompt = screen_with(answers, "\x10 Database Describe \x11");
  ASSERT_GE(prompt, 0);
  EXPECT_NE(answers.screens[static_cast<size_t>(prompt)].find(" Enter database description:"), std::string::npos);
  EXPECT_EQ(file_bytes(path("shop.dbr")), companion("", {}));

  type("Garden shop");
  database_describe_command();
  EXPECT_STREQ(workspace.db_description, "Garden shop");
  EXPECT_EQ(file_bytes(path("shop.dbr")), companion("Garden shop", {}));
  EXPECT_EQ(peek_description(path("shop.dbf")), "Garden shop");

  // Escape changes nothing; a failed write puts the old description back.
  answers.answer({'X', KB_ESC});
  database_describe_command();
  EXPECT_STREQ(workspace.db_description, "Garden shop");
  platform::set_files(&faulty);
  faulty.fail(platform::FileOp::write, 1, ENOSPC);
  answers.screens.clear();
  type("Lost");
  answers.answer({' '});
  database_describe_command();
  EXPECT_TRUE(answers.shown("Insufficient disk space for .dbr file"));
  EXPECT_STREQ(workspace.db_description, "Garden shop");

  // Without a form the command stops at its check.
  platform::set_files(nullptr);
  close_all();
  std::remove(path("shop.frm").c_str());
  answers.screens.clear();
  type("shop");
  answers.answer({' ', 'N', ' '});
  database_describe_command();
  EXPECT_TRUE(answers.shown("A form is required before this command can be executed.  Use"));
  EXPECT_EQ(screen_with(answers, "Database Describe"), -1);
}

TEST_F(CommandsTest, FormDescribeRewritesTheMasterWithoutTheRecord) {
  // A form with an auto number at line 1, column 5, used with the shop.
  set_form({"No.~1234" + std::string(20, '~'), "Name:~~~" + std::string(20, ' ')}, 28);
  form.auto_number = forms::AutoNumber{1, 1, 5, 4, "", 0};
  ASSERT_EQ(forms::form_save(path("shop"), true), 0);
  ASSERT_EQ(forms::fdb_write(path("shop"), {"NUMBER", "NAME"}), 0);
  const Bytes master = file_bytes(path("shop.frm"));
  forms::workspace_reset();
  workspace.db_dir = workspace.form_dir = dir + "/";
  ASSERT_EQ(open_database(path("shop")), 0);
  ASSERT_EQ(engine::table_go(2), 0);
  forms::fields_to_form();
  ASSERT_EQ(form_line(1).substr(8, 6), "Chair ");
  // Another user took numbers meanwhile: the file holds 5678.
  const auto digits = static_cast<size_t>(form.auto_number.file_position);
  Bytes moved = master;
  std::memcpy(moved.data() + digits, "5678", 4);
  write_file(path("shop.frm"), moved);

  type("Stock card");
  form_describe_command();
  EXPECT_NE(answers.screens.at(0).find("\x10 Form Describe \x11"), std::string::npos);
  EXPECT_NE(answers.screens.at(0).find(" Enter form description:"), std::string::npos);
  EXPECT_EQ(forms::form_read_description(path("shop.frm")), "Stock card");
  // In memory the form is as it was, the record in its cells.
  EXPECT_EQ(form.kind, forms::FORM_FILLED);
  EXPECT_EQ(form_line(1).substr(8, 6), "Chair ");
  EXPECT_STREQ(form.description, "Stock card");

  // On file: the master as it was, with the new description and the
  // number as the other user left it, in its record and in the cells.
  Bytes expected = moved;
  const auto i_record = static_cast<long>(std::find(expected.begin() + 7, expected.end(), 'I') - expected.begin());
  ASSERT_EQ(expected[static_cast<size_t>(i_record) + 1], 0);
  expected[static_cast<size_t>(i_record) + 1] = 10;
  const Bytes description = text("Stock card");
  expected.insert(expected.begin() + i_record + 2, description.begin(), description.end());
  const Bytes old_digits = text("~1234");
  const auto body = std::search(expected.begin() + i_record, expected.end(), old_digits.begin(), old_digits.end());
  ASSERT_NE(body, expected.end());
  std::memcpy(&*body, "~5678", 5);
  EXPECT_EQ(file_bytes(path("shop.frm")), expected);
  EXPECT_GE(workspace.frm_handle, 0);

  // A write that fails keeps the old description, in memory and on file.
  platform::set_files(&faulty);
  faulty.fail(platform::FileOp::write, 1, ENOSPC);
  answers.screens.clear();
  type("Lost");
  answers.answer({' '});
  form_describe_command();
  EXPECT_TRUE(answers.shown("Error writing to " + path("shop.frm") + "."));
  EXPECT_STREQ(form.description, "Stock card");
  platform::set_files(nullptr);
  EXPECT_EQ(file_bytes(path("shop.frm")), expected);
  // The form file is open again, and the numbers go on in it.
  ASSERT_GE(workspace.frm_handle, 0);
  ASSERT_EQ(forms::auto_number_reload(path("shop")), 0);
  ASSERT_EQ(forms::auto_number_next(true), 0);
  const Bytes after = file_bytes(path("shop.frm"));
  EXPECT_EQ(std::string(after.begin() + static_cast<long>(digits), after.begin() + static_cast<long>(digits) + 4),
            "5679");
}

TEST_F(CommandsTest, DatabaseCloseAsksAndClearsTheScreen) {
  make_shop_form();
  ASSERT_EQ(open_database(path("shop")), 0);
  answers.answer({'N'});
  database_close_command();
  EXPECT_GE(workspace.db_handle, 0);
  EXPECT_EQ(text_at(2, 0, 5), "\xb3NAME");
  answers.answer({'Y'});
  database_close_command();
  EXPECT_TRUE(answers.shown("Close all files (Y/N)?"));
  EXPECT_EQ(workspace.db_handle, -1);
  EXPECT_EQ(workspace.form_loaded, 0);
  EXPECT_EQ(workspace.frm_handle, -1);
  const auto& c = config::active_config;
  for (int r : {0, 2, 12, 24}) {
    EXPECT_EQ(row_text(r), "");
    EXPECT_TRUE(attr_span(r, 0, 80, ui::make_attr(c.main_bg, c.main_fg)));
  }
}

}  // namespace
