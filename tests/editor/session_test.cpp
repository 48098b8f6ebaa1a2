// Leaving the editor: Abort and SaveExit with and without changes, SaveForm,
// Print Form, and what the commands that run the editor do to the form and
// its file before and after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/session.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "platform/files.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;
using forms::workspace;
using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::write_file;

// Whether another user could open the file to write it now.
bool others_may_write(const std::string& file) {
  platform::FileHandle h;
  return platform::FileHandle::open(platform::files(), file, platform::Access::read_write,
                                    platform::Share::deny_none, platform::Create::open_existing, &h)
      .ok();
}

class SessionTest : public EditorTest {
 protected:
  // The answers of one save: description and path (nullopt: Escape).
  void save_answers(std::optional<std::string> description, std::optional<std::string> path) {
    ui.descriptions.push_back(description);
    if (description) ui.paths.push_back(path);
  }
  // The form of a file, read back on its own.
  std::vector<std::string> form_on_file(const std::string& base) {
    EXPECT_EQ(forms::form_load(base), forms::LOAD_OK);
    forms::form_file_close();
    return form_text();
  }
};

TEST_F(SessionTest, AbortLeavesAtOnceUnlessSomethingChanged) {
  start({"form"}, 8);
  press(abort_edit);
  EXPECT_TRUE(st.done);
  EXPECT_TRUE(ui.log.empty());

  start({"form"}, 8);
  type_text("F");
  ui.yes_no = {false};
  press(abort_edit);
  EXPECT_TRUE(ui.logged("ask:Form has been changed.  Abort"));
  EXPECT_FALSE(st.done);
  ui.yes_no = {true};
  press(abort_edit);
  EXPECT_TRUE(st.done);
  EXPECT_EQ(line_text(0), "Form");  // the form in memory keeps the edit
}

TEST_F(SessionTest, SaveExitOnAnUnchangedFormAsksWhetherToSaveAnyway) {
  start({"form"}, 8);
  ui.yes_no = {false};
  press(save_exit);
  EXPECT_TRUE(ui.logged("ask:Form was not changed.  Save anyway"));
  EXPECT_TRUE(st.done);
  EXPECT_TRUE(ui.descriptions.empty());

  start({"form"}, 8);
  ui.yes_no = {true};
  save_answers("Same as ever", path("same"));
  press(save_exit);
  EXPECT_TRUE(st.done);
  EXPECT_TRUE(file_exists(path("same.frm")));
  EXPECT_EQ(forms::form_read_description(path("same.frm")), "Same as ever");
}

TEST_F(SessionTest, SaveFormWritesTheFormAndEditingGoesOn) {
  start({"Name:", "~~~~~"}, 8);
  std::strcpy(form.description, "Old");
  type_text("Your ");
  EXPECT_TRUE(st.modified);
  // Escape in either dialog saves nothing.
  save_answers(std::nullopt, std::nullopt);
  press(save_form);
  save_answers("Customers", std::nullopt);
  press(save_form);
  EXPECT_STREQ(form.description, "Old");
  EXPECT_TRUE(st.modified);

  save_answers("Customers", path("cust"));
  press(save_form);
  EXPECT_FALSE(st.done);
  EXPECT_FALSE(st.modified);
  EXPECT_TRUE(ui.logged("description:Old"));
  EXPECT_EQ(workspace.form_path, path("cust"));
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_TRUE(st.damage.status);
  // The file stays held while the editor runs.
  EXPECT_FALSE(others_may_write(path("cust.frm")));
  forms::form_file_close();
  EXPECT_EQ(form_on_file(path("cust")), (std::vector<std::string>{"Your", "~~~~~"}));
  EXPECT_STREQ(form.description, "Customers");
}

TEST_F(SessionTest, SavingOverAnotherFormAsksFirst) {
  start({"other"}, 8);
  ASSERT_EQ(forms::form_save(path("other"), true), 0);
  forms::form_file_close();
  start({"mine"}, 8);
  ASSERT_EQ(forms::form_save(path("mine"), true), 0);
  workspace.form_path = path("mine");
  type_text("M");
  // Another form's name: the question, answered No.
  type("N");
  save_answers("", path("other"));
  press(save_form);
  EXPECT_TRUE(answers.shown("This file already exists."));
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(workspace.form_path, path("mine"));
  // Its own name: saved without asking.
  answers.screens.clear();
  save_answers("", path("mine"));
  press(save_form);
  EXPECT_FALSE(answers.shown("This file already exists."));
  EXPECT_FALSE(st.modified);
  forms::form_file_close();
  EXPECT_EQ(form_on_file(path("other")), (std::vector<std::string>{"other"}));
  EXPECT_EQ(form_on_file(path("mine")), (std::vector<std::string>{"Mine"}));
}

TEST_F(SessionTest, AFailedSaveKeepsTheEditorRunning) {
  start({"form"}, 8);
  type_text("F");
  ui.yes_no = {true};
  save_answers("", dir + "/no such directory/form");
  press(save_exit);
  EXPECT_TRUE(answers.shown("Error writing to"));
  EXPECT_FALSE(st.done);
  EXPECT_TRUE(st.modified);
  ui.yes_no.clear();
}

TEST_F(SessionTest, PrintFormPrintsTheFormAsForDataAndRestoresIt) {
  start({"a~b"}, 8);
  ui.print_choices = {false, true};
  press(print_form);
  EXPECT_TRUE(ui.printed.empty());
  EXPECT_TRUE(st.damage.view);
  form.print.copies = 1;
  press(print_form);
  ASSERT_EQ(ui.printed.size(), 1u);
  EXPECT_EQ(ui.printed[0].first, forms::FORM_FILLED);
  EXPECT_EQ(ui.printed[0].second.substr(0, 3), "a b");
  EXPECT_EQ(form.kind, forms::FORM_MASTER);
  EXPECT_EQ(line_text(0), "a~b");
  EXPECT_EQ(forms::form_attr(0, 1), 0);
  EXPECT_FALSE(st.modified);
}

// A form with an auto number whose file another user has counted on since
// it was loaded.
class SessionFileTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    base = path("acct");
    start({"Acct: 00007", "~~~~~~~~~~~", "", "Name:"}, 12);
    forms::AutoNumber& a = form.auto_number;
    a.present = 1;
    a.line = 1;
    a.column = 7;
    a.width = 5;
    std::strcpy(a.digits, "00007");
    int32_t digits = 0;
    forms::form_file_image(&digits);
    ASSERT_EQ(forms::form_save(base, true), 0);
    forms::form_file_close();
    // Another user took numbers up to 41.
    std::vector<uint8_t> bytes = file_bytes(base + ".frm");
    std::memcpy(bytes.data() + digits, "00042", 5);
    write_file(base + ".frm", bytes);
    std::strcpy(a.digits, "00007");
    forms::open_form_for_database(base);
    workspace.form_path = base;
    ASSERT_EQ(workspace.form_loaded, 1);
    ASSERT_EQ(form.kind, forms::FORM_FILLED);
  }
  std::string base;
};

TEST_F(SessionFileTest, TheEditorHoldsTheFileAndCountsFromItsNumber) {
  // A value typed into a field is not part of the master.
  forms::form_char(2, 0) = 'v';
  ASSERT_EQ(editor_session_begin(), 0);
  EXPECT_EQ(form.kind, forms::FORM_MASTER);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Acct: 00042", "~~~~~~~~~~~", "", "Name:"}));
  EXPECT_FALSE(others_may_write(base + ".frm"));

  editor_start(st);
  go(2, 0);
  type_text("Added");
  save_answers("Accounts", base);
  press(save_form);
  EXPECT_FALSE(st.modified);
  EXPECT_FALSE(others_may_write(base + ".frm"));  // still held after the save
  press(abort_edit);
  ASSERT_TRUE(st.done);

  editor_session_end();
  EXPECT_TRUE(others_may_write(base + ".frm"));
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(form.kind, forms::FORM_FILLED);
  EXPECT_EQ(form.auto_number.digits, std::string("00042"));
  EXPECT_EQ(line_text(2), "Added");
}

TEST_F(SessionFileTest, ASaveThatFailsLeavesTheOldFileWholeAndHeld) {
  ASSERT_EQ(editor_session_begin(), 0);
  const std::vector<uint8_t> before = file_bytes(base + ".frm");
  struct Case {
    const char* what;
    platform::FileOp op;
    int error;
    bool short_write;
  };
  const Case cases[] = {
      {"disk full", platform::FileOp::write, ENOSPC, true},
      {"no permission to make the new file", platform::FileOp::open, EACCES, false},
      {"the new file cannot take the name", platform::FileOp::rename, EACCES, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor_start(st);
    go(2, 0);
    type_text("Lost");
    platform::FaultyFiles faulty(platform::files());
    platform::Files* previous = platform::set_files(&faulty);
    if (c.short_write)
      faulty.short_transfer(c.op, 1, 10);
    else if (c.op == platform::FileOp::open)
      faulty.fail(c.op, 2, c.error);  // the first open takes the old file for the save
    else
      faulty.fail(c.op, 1, c.error);
    save_answers("Accounts", base);
    press(save_form);
    platform::set_files(previous);
    EXPECT_TRUE(answers.shown("Error writing to"));
    answers.screens.clear();
    EXPECT_TRUE(st.modified);
    EXPECT_EQ(file_bytes(base + ".frm"), before);
    EXPECT_FALSE(others_may_write(base + ".frm"));
    EXPECT_EQ(workspace.form_path, base);
  }
  // Nothing was left beside the form.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().filename() != "acct.frm";
  EXPECT_EQ(files, 0);
  // A failed save under another name leaves this form's file held too.
  editor_start(st);
  type_text("x");
  save_answers("", dir + "/no such directory/other");
  press(save_form);
  EXPECT_FALSE(others_may_write(base + ".frm"));
}

TEST_F(SessionFileTest, AbortedEditsAreGoneWhenTheFormIsOpenedAgain) {
  ASSERT_EQ(editor_session_begin(), 0);
  editor_start(st);
  go(3, 6);
  type_text("changed");
  ui.yes_no = {true};
  press(abort_edit);
  ASSERT_TRUE(st.done);
  EXPECT_EQ(line_text(3), "Name: changd");  // the last column takes each late key
  editor_session_end();
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(line_text(3), "Name:");
  EXPECT_TRUE(others_may_write(base + ".frm"));
}

TEST_F(SessionFileTest, ANewFormWithoutAFileNeedsNothingAndLoadsNothing) {
  forms::form_file_close();
  workspace.form_path.clear();
  start({"new"}, 8);
  EXPECT_EQ(editor_session_begin(), 0);
  press(abort_edit);
  EXPECT_EQ(editor_session_end(), -1);
  EXPECT_EQ(workspace.form_loaded, 0);
}

}  // namespace
}  // namespace editor_test
