// The Create New Form and Resize Form dialogs: their screens, the size
// checks with the capacity, the protection answer, and a shrunk form saved.
#include <gtest/gtest.h>

#include <string>

#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "tests/forms/forms_fixture.h"
#include "ui/dialogs.h"

using namespace forms;
using namespace platform;
using forms_test::file_bytes;
using forms_test::FormsTest;

namespace {

using FormDialogTest = FormsTest;

// Keys that replace the text of the current field and go on with Enter.
std::vector<uint16_t> typed(const std::string& text) {
  std::vector<uint16_t> k(text.begin(), text.end());
  k.push_back(KB_ENTER);
  return k;
}

void answer(forms_test::AnsweringKeys& a, const std::vector<std::vector<uint16_t>>& groups) {
  for (const auto& g : groups) a.script.insert(a.script.end(), g.begin(), g.end());
}

TEST_F(FormDialogTest, CreateNewFormOffersTheUsualSizeAndProtectsEverything) {
  set_form({"old text"}, 8);
  answers.answer({KB_F10});
  ASSERT_EQ(form_new(), 0);
  const std::string& s = answers.screens.at(0);
  EXPECT_NE(s.find("\x10 Create New Form \x11"), std::string::npos);
  // The field being edited shows its free places.
  EXPECT_NE(s.find(" Number of lines: 64\x16\x16 "), std::string::npos);
  EXPECT_NE(s.find(" Number of columns: 80 "), std::string::npos);
  EXPECT_NE(s.find(" Initially protect all areas (Y/N): Y"), std::string::npos);
  EXPECT_NE(s.find(" A form can be as small as 2 lines by 8 columns, as long as 396 lines (6"), std::string::npos);
  EXPECT_NE(s.find(" will become data entry fields when the form is used with a database."), std::string::npos);
  EXPECT_EQ(form.line_count, 64);
  EXPECT_EQ(form.column_count, 80);
  EXPECT_EQ(form.kind, FORM_MASTER);
  // Every cell of the capacity is a field marker: no fields until blanks
  // are made.
  EXPECT_EQ(form_char(0, 0), '~');
  EXPECT_EQ(form_char(131, 131), '~');
  EXPECT_EQ(form.window_lines, 23);
  EXPECT_FALSE(ui::work_window_shown());
  form_prepare_for_data();
  EXPECT_EQ(form_find_fields(), -9);
}

TEST_F(FormDialogTest, SizesAreCheckedAgainstTheCapacityUntilTheyPass) {
  struct Case {
    int capacity_lines, capacity_columns;
    const char* lines;
    const char* columns;
    const char* message;  // first line of the message
  };
  const Case cases[] = {
      {132, 132, "200", "80", "Number of lines is too large for current configuration.  Use a"},
      {999, 132, "1000", "80", "Number of lines is too large.  Maximum is 396"},
      {132, 132, "0", "80", "Number of lines is too small.  Minimum is 1"},
      {132, 132, "64", "133", "Number of columns is too large for current configuration.  Use a"},
      {132, 254, "64", "255", "Number of columns is too large.  Maximum is 256"},
      {132, 132, "64", "7", "Number of columns is too small.  Minimum is 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + " by " + c.columns);
    use_capacity(c.capacity_lines, c.capacity_columns);
    answers.screens.clear();
    // The bad size, the message's key, then 1 line by 8 columns, which
    // passes, with N for a form of blanks.
    answer(answers, {typed(c.lines), typed(c.columns), {KB_F10}, {' '}, typed("1"), typed("8"), typed("N")});
    ASSERT_EQ(form_new(), 0);
    EXPECT_EQ(answers.times_shown(std::string("ERROR: ") + c.message), 1);
    EXPECT_EQ(form.line_count, 1);
    EXPECT_EQ(form.column_count, 8);
    EXPECT_TRUE(answers.script.empty());
  }
  // The configuration message names what to do, on its second line.
  EXPECT_FALSE(answers.shown("expand size"));

  // N: every cell a blank, so each line is one field as wide as the form.
  form_prepare_for_data();
  ASSERT_EQ(form_find_fields(), 0);
  EXPECT_EQ(workspace.form_field_count, 1);
  EXPECT_EQ(workspace.form_fields[0].width, 8);
}

TEST_F(FormDialogTest, EscapeAndABusyDialogWindow) {
  answers.answer({KB_ESC});
  EXPECT_EQ(form_new(), -10);
  EXPECT_FALSE(ui::work_window_shown());
  answers.answer({KB_ESC});
  EXPECT_EQ(form_resize(), -10);
  ui::work_open(3, 40, "Busy");
  EXPECT_EQ(form_new(), -1);
  EXPECT_EQ(form_resize(), -1);
  ui::work_close();
}

TEST_F(FormDialogTest, ResizeKeepsTheCellsOutsideAndSavesTheNewSize) {
  set_form({"0123456789ABCDEF"}, 16);
  answer(answers, {typed("1"), typed("8")});
  ASSERT_EQ(form_resize(), 0);
  const std::string& s = answers.screens.at(0);
  EXPECT_NE(s.find("\x10 Resize Form \x11"), std::string::npos);
  EXPECT_NE(s.find(" Number of lines: 1\x16\x16\x16 "), std::string::npos);
  EXPECT_NE(s.find(" Number of columns: 16 "), std::string::npos);
  EXPECT_NE(s.find(" This command allows you to change the size of the form by changing the"), std::string::npos);
  EXPECT_EQ(form.column_count, 8);
  ASSERT_EQ(form_save(path("cut"), true), 0);
  const auto image = file_bytes(path("cut.frm"));
  // Eight columns a line: the characters, then the attributes as one run.
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 7), (std::vector<uint8_t>{'V', 1, 1, 0, 8, 0, 'M'}));
  EXPECT_EQ(std::vector<uint8_t>(image.end() - 13, image.end()),
            (std::vector<uint8_t>{'B', '0', '1', '2', '3', '4', '5', '6', '7', 8, 0, 8, '*'}));

  // Growing again shows what the cells still hold.
  answer(answers, {typed("1"), typed("16")});
  ASSERT_EQ(form_resize(), 0);
  EXPECT_EQ(form_line(0), "0123456789ABCDEF");

  // Too many lines for the capacity: the Resize Form wording.
  answers.screens.clear();
  answer(answers, {typed("500"), {KB_F10}, {' '}, {KB_ESC}});
  EXPECT_EQ(form_resize(), -10);
  EXPECT_TRUE(answers.shown(" smaller number, or use the Config-Memory command to expand size."));
  EXPECT_EQ(form.line_count, 1);
}

}  // namespace
