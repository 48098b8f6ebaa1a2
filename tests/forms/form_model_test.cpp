// The form in memory: protection, field finding, values into cells and
// back, colours, font numbers and the viewer.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "tests/forms/forms_fixture.h"
#include "ui/colours.h"

using namespace forms;
using forms_test::FormsTest;

namespace {

using FormModelTest = FormsTest;

// Lines and columns count from 0. The defaulted comparison lets a test check the whole list of
// fields, its order included, with one EXPECT_EQ.
struct FieldRun {
  int line, column, width;
  bool operator==(const FieldRun&) const = default;
};

std::vector<FieldRun> runs() {
  std::vector<FieldRun> r;
  for (int i = 0; i < workspace.form_field_count; ++i)
    r.push_back({workspace.form_fields[i].line, workspace.form_fields[i].column, workspace.form_fields[i].width});
  return r;
}

TEST_F(FormModelTest, FieldsAreRunsOfBlankCellsOnOneLine) {
  struct Case {
    std::vector<std::string> lines;
    int columns;
    std::vector<FieldRun> fields;
  };
  const Case cases[] = {
      // A blank line is one field as wide as the form; a run ending a line
      // and one starting the next are two fields.
      {{"Name:", "", "Age: ~~~  x"}, 12, {{0, 5, 7}, {1, 0, 12}, {2, 4, 1}, {2, 8, 2}, {2, 11, 1}}},
      // Tildes protect blanks; text ends a run.
      {{"ab~~  cd  ~"}, 11, {{0, 4, 2}, {0, 8, 2}}},
  };
  // In the third line of the first case, "Age: ~~~  x" has a blank at 4, tildes at 5 to 7, blanks
  // at 8 and 9 and "x" at 10. The line is padded to 12 columns, so cell 11 is a field of its own.
  for (const Case& c : cases) {
    set_form(c.lines, c.columns);
    ASSERT_EQ(prepare_and_find(), 0);
    EXPECT_EQ(runs(), c.fields);
    for (int i = 0; i < workspace.form_field_count; ++i) {
      const FormField& f = workspace.form_fields[i];
      // Until names are bound, form field n stands for table field n, its value is as wide as its
      // cells, and it counts as bound.
      EXPECT_EQ(f.table_field, i);
      EXPECT_EQ(f.value_size, f.width);
      EXPECT_EQ(f.bound, 1);
    }
  }
}

TEST_F(FormModelTest, NoBlankCellMeansNoFieldAndTheFieldsStay) {
  set_form({"", "   "}, 8);
  ASSERT_EQ(prepare_and_find(), 0);
  ASSERT_EQ(workspace.form_field_count, 2);
  set_form({"xxxxxxxx", "~~~~~~~~"}, 8);
  // The search fails with -9 before it touches the list, so the two fields of the earlier form are
  // still there afterwards.
  EXPECT_EQ(prepare_and_find(), -9);
  EXPECT_TRUE(answers.shown("This form contains no non-protected areas that can be converted to fields"));
  EXPECT_EQ(workspace.form_field_count, 2);
}

TEST_F(FormModelTest, AThousandAndOneRunsGiveAThousandFields) {
  // Lines of "x x x ...": 40 blank cells a line of 80, 26 lines = 1040 runs.
  std::vector<std::string> lines(26, std::string());
  // Each "x " pair adds one blank cell between texts, so no two blanks join into a longer run and
  // each line gives exactly 40 fields.
  for (auto& l : lines)
    for (int i = 0; i < 40; ++i) l += "x ";
  set_form(lines, 80);
  ASSERT_EQ(prepare_and_find(), 0);
  EXPECT_EQ(workspace.form_field_count, FORM_MAX_FIELDS);
  EXPECT_TRUE(answers.shown("This form contains more than 1000 fields.  Excess ignored"));
  EXPECT_EQ(runs().back(), (FieldRun{24, 79, 1}));
}

TEST_F(FormModelTest, PrepareAndRestoreGiveBackTheMasterForm) {
  set_form({"Name: ~~~   |", "~~~~~~~~~~~~~"}, 13);
  const std::string line0 = form_line(0), line1 = form_line(1);
  form_prepare_for_data();
  EXPECT_EQ(form.kind, FORM_FILLED);
  // Tildes are blanks on the screen and still protected.
  EXPECT_EQ(form_line(0), "Name:       |");
  // Cell 6 was a tilde and cell 9 a blank. Both now hold a blank, so the protected attribute is
  // all that separates text from field, and the search for fields relies on it.
  EXPECT_TRUE(form_protected(0, 6));
  EXPECT_FALSE(form_protected(0, 9));
  EXPECT_TRUE(form_protected(0, 0));
  EXPECT_EQ(form_colour(0, 6), ui::make_attr(config::active_config.form_protected_bg, config::active_config.form_fg));
  EXPECT_EQ(form_colour(0, 9), ui::make_attr(config::active_config.main_bg, config::active_config.form_fg));
  // Going back turns protected blanks into tildes again and then drops the protection. Without the
  // attribute the tildes of the master form could not be told from its fields.
  form_restore_master();
  EXPECT_EQ(form.kind, FORM_MASTER);
  EXPECT_EQ(form_line(0), line0);
  EXPECT_EQ(form_line(1), line1);
  for (int c = 0; c < 13; ++c) EXPECT_EQ(form_attr(0, c), 0);
}

TEST_F(FormModelTest, AutoNumberCellsBecomeAFieldOfTheirOwn) {
  set_form({"No:~~~~~~~"}, 10);
  form.auto_number.present = 1;
  // Line and column count from 1, so column 8 is cell 7. Of the five digits "00042" only "000"
  // fits in cells 7 to 9, and these become a field although they hold text, which would otherwise
  // end a run.
  form.auto_number.line = 1;
  form.auto_number.column = 8;
  form.auto_number.width = 5;
  std::strcpy(form.auto_number.digits, "00042");
  ASSERT_EQ(prepare_and_find(), 0);
  // Only the digits that fall inside the form are placed.
  EXPECT_EQ(form_line(0), "No:    000");
  EXPECT_EQ(runs(), (std::vector<FieldRun>{{0, 7, 3}}));
}

TEST_F(FormModelTest, CellColoursFollowBoldUnderlineProtectionAndBlock) {
  const config::ConfigRecord& c = config::active_config;
  set_form({"abcd"}, 8);
  // Bold and underline choose the foreground, with a colour of its own for the two together, and
  // protection chooses the background. The third cell has all three attributes to show that the
  // two choices are independent.
  form_attr(0, 0) = ATTR_BOLD;
  form_attr(0, 1) = ATTR_UNDERLINE;
  form_attr(0, 2) = ATTR_BOLD | ATTR_UNDERLINE | ATTR_PROTECTED;
  for (int i = 0; i < 4; ++i) form_cell_colour(0, i);
  EXPECT_EQ(form_colour(0, 0), ui::make_attr(c.main_bg, c.form_bold_fg));
  EXPECT_EQ(form_colour(0, 1), ui::make_attr(c.main_bg, c.form_underline_fg));
  EXPECT_EQ(form_colour(0, 2), ui::make_attr(c.form_protected_bg, c.form_underline_bold_fg));
  EXPECT_EQ(form_colour(0, 3), ui::make_attr(c.main_bg, c.form_fg));
  // The block takes over the background, even of the protected cell 2, and leaves the foreground
  // alone. Both its end columns belong to it.
  form.block_visible = 1;
  form.block_start_column = 2;
  form.block_end_column = 3;
  // Colours are stored for each cell, so they have to be worked out again after the block changes.
  for (int i = 0; i < 4; ++i) form_cell_colour(0, i);
  EXPECT_EQ(form_colour(0, 1), ui::make_attr(c.main_bg, c.form_underline_fg));
  EXPECT_EQ(form_colour(0, 2), ui::make_attr(c.form_block_bg, c.form_underline_bold_fg));
  EXPECT_EQ(form_colour(0, 3), ui::make_attr(c.form_block_bg, c.form_fg));
}

TEST_F(FormModelTest, FontNumbersAndTheAttributePicture) {
  // The font bits are those in 0x87; the bold, underline and protected bits lie outside it. The
  // numbers follow no numeric order of the bits, for example 8 is 0x85 and 10 is 0x06, so both
  // directions are checked for all 16.
  const CellAttr bits[16] = {0x00, 0x04, 0x02, 0x01, 0x80, 0x84, 0x82, 0x81,
                             0x85, 0x83, 0x06, 0x05, 0x03, 0x07, 0x86, 0x87};
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(user_attribute_number(bits[n] | ATTR_BOLD | ATTR_PROTECTED), n);
    EXPECT_EQ(user_attribute_bits(n), bits[n]);
  }
  // A new font replaces all the font bits instead of adding to them: 0x87 becomes 0x02, while bold
  // stays.
  EXPECT_EQ(apply_font(0x87 | ATTR_BOLD, 2), 0x02 | ATTR_BOLD);
  // Six characters and the closing zero. Small letters and dots mean off, capitals and digits mean
  // on, and protection is not shown.
  char pic[7];
  attribute_picture(0, pic);
  EXPECT_STREQ(pic, "ub....");
  attribute_picture(ATTR_UNDERLINE | ATTR_BOLD | 0x87 | ATTR_PROTECTED, pic);
  EXPECT_STREQ(pic, "UB1234");
}

// A table of a character, date and memo field with one record, and a form
// bound to it.
class BoundFormTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    const engine::FieldDescriptor f[] = {forms_test::field("NAME", 'C', 12), forms_test::field("BORN", 'D', 8),
                                         forms_test::field("NOTES", 'M', 10)};
    table = engine::table_create(path("people.dbf"), f, 3);
    ASSERT_GE(table, 0) << rec.last_error();
    engine::record_blank();
    // The text has 13 characters for a field of 12, so the record holds it without the last "e".
    // The tests below rely on the stored value ending in "Le".
    engine::field_put_text(0, "Ann\x01Marie Lee");
    engine::field_put_text(1, "19870214");
    ASSERT_EQ(engine::table_write(0), 0);
    // The record must be written before its memo. The length 11 counts the ten visible characters
    // and the control character at the end.
    ASSERT_EQ(engine::memo_write(2, table, 11, "Likes tea.\x02", 1), 11) << rec.last_error();
    ASSERT_EQ(engine::table_go(1), 0);
    // Binding looks fields up in the workspace, so the open table's handle and field descriptors
    // have to be placed there by hand.
    workspace.db_handle = table;
    for (int i = 0; i < 3; ++i) workspace.table_fields.push_back(*engine::field_descriptor(i));
    workspace.table_field_count = 3;
  }
  int table = -1;
};

TEST_F(BoundFormTest, ValuesIntoCellsAndBack) {
  // NAME has 6 cells for 12 characters, BORN 10 cells, NOTES 8.
  set_form({"Name:      ~~~~~", "Born:          ~", "Notes:        ~~"}, 16);
  ASSERT_EQ(prepare_and_find(), 0);
  ASSERT_EQ(workspace.form_field_count, 3);
  // Names are matched without regard to case: "name" finds NAME and "Born" finds BORN.
  workspace.form_field_names = {"name", "Born", "NOTES"};
  ASSERT_EQ(bind_form_fields(3, 3, engine::record_buffer(), workspace.form_fields, workspace.form_field_names,
                             workspace.table_fields),
            0);
  const FormField& name = workspace.form_fields[0];
  // NAME has 12 characters and 6 cells, so it overflows and shows 6. The date needs 8 of its 10
  // cells and does not. A memo gets a buffer of a fixed size whatever its width on the form.
  EXPECT_EQ(name.overflow, 1);
  EXPECT_EQ(name.shown_length, 6);
  EXPECT_EQ(workspace.form_fields[1].overflow, 0);
  EXPECT_EQ(workspace.form_fields[2].value_size, MEMO_VALUE_SIZE);
  fields_to_form();
  // A control character shows as a blank and stays in the value.
  EXPECT_EQ(form_line(0), "Name:Ann Ma     ");
  EXPECT_EQ(engine::field_ptr(0)[3], '\x01');
  EXPECT_EQ(form_line(1), "Born:02/14/87   ");
  EXPECT_EQ(form_line(2), "Notes:Likes te  ");
  EXPECT_EQ(std::string(workspace.form_fields[2].value, 12), std::string("Likes tea.\x02 "));

  // Typed into the cells and taken back: the date returns as CCYYMMDD, the
  // memo is never taken from the cells.
  const char* typed[] = {"Bob   ", "12/25/99  ", "XXXXXXXX"};
  for (int i = 0; i < 3; ++i) {
    const FormField& f = workspace.form_fields[i];
    for (int k = 0; k < f.width; ++k) form_char(f.line, f.column + k) = static_cast<uint8_t>(typed[i][k]);
  }
  form_to_fields();
  // Only the six characters that were on the screen are replaced. "Bob   " goes over the first
  // half, and "rie Le", which the user could not see, is kept from the old value.
  EXPECT_EQ(std::string(engine::field_ptr(0), 12), "Bob   rie Le");
  EXPECT_EQ(std::string(engine::field_ptr(1), 8), "19991225");
  EXPECT_EQ(std::string(workspace.form_fields[2].value, 5), "Likes");
}

TEST_F(BoundFormTest, AllFieldsShowTheirTextWithoutConversion) {
  set_form({"          ", "          "}, 10);
  ASSERT_EQ(prepare_and_find(), 0);
  workspace.form_field_names = {"BORN", "NOPE"};
  ASSERT_EQ(bind_form_fields(3, 2, engine::record_buffer(), workspace.form_fields, workspace.form_field_names,
                             workspace.table_fields),
            0);
  // The unbound field has a blank buffer of its width.
  EXPECT_EQ(workspace.form_fields[1].bound, 0);
  std::memcpy(workspace.form_fields[1].value, "NOPE", 4);
  fields_to_form_all();
  EXPECT_EQ(form_line(0), "19870214  ");
  EXPECT_EQ(form_line(1), "NOPE      ");
  // This call shows the difference from fields_to_form_all: the date is converted for display, and
  // the unbound field is blanked even though its buffer still holds "NOPE".
  fields_to_form();
  EXPECT_EQ(form_line(0), "02/14/87  ");
  EXPECT_EQ(form_line(1), "          ");
}

TEST_F(FormModelTest, ViewerScrollsWithinTheFormAndEndsOnAnswers) {
  use_capacity(132, 132);
  std::vector<std::string> lines(60);
  for (int i = 0; i < 60; ++i) lines[static_cast<size_t>(i)] = "line " + std::to_string(i + 1);
  set_form(lines, 100);
  using namespace platform;
  answers.answer({KB_DOWN, KB_DOWN, KB_RIGHT, KB_RIGHT, KB_RIGHT, KB_CTRL_END, KB_F3, 'x', 'n'});
  const uint16_t k = form_view("Form View", "Use cursor keys", "YN");
  EXPECT_EQ(k, 'N');
  ASSERT_EQ(answers.screens.size(), 9u);
  // A row of the picture is 80 characters and a separator, which gives the step of 81. Row 0 is
  // the title, rows 1 to 23 the form and row 24 the status line.
  auto row = [this](int shot, int r) { return answers.screens[static_cast<size_t>(shot)].substr(static_cast<size_t>(r) * 81, 80); };
  EXPECT_EQ(row(0, 0).substr(0, 9), "Form View");
  EXPECT_EQ(row(0, 1).substr(0, 6), "line 1");
  EXPECT_EQ(row(0, 24).substr(66, 9), "L001 C001");
  EXPECT_EQ(row(0, 24).substr(76, 4), "\x1b\x18\x19\x1a");
  EXPECT_EQ(row(2, 1).substr(0, 7), "line 21");
  // Right stops at the right edge: 100 - 80 = 20 columns.
  EXPECT_EQ(row(5, 24).substr(66, 9), "L021 C021");
  EXPECT_EQ(row(6, 1).substr(0, 7), "line 38");
  EXPECT_EQ(row(6, 24).substr(66, 9), "L038 C001");
  EXPECT_EQ(display.bells(), 2);  // F3 and x
}

TEST_F(FormModelTest, ViewerOfASmallFormAndEscape) {
  set_form({"tiny"}, 8);
  using namespace platform;
  answers.answer({KB_DOWN, KB_RIGHT, KB_PGDN, 'q', KB_ESC});
  // Escape ends the viewer even with an empty list of answers, while "q" rings the bell. Movement
  // keys that have nowhere to go are silent, so one bell is expected.
  EXPECT_EQ(form_view(nullptr, "", ""), KB_ESC);
  EXPECT_EQ(answers.screens.back().substr(81, 8), "tiny    ");
  EXPECT_EQ(display.bells(), 1);
  answers.answer({'q'});
  // Without a list of answers the first key that is not handled by the viewer ends it, and is
  // returned as typed and not as a capital.
  EXPECT_EQ(form_view(nullptr, "", nullptr), 'q');
}

TEST_F(FormModelTest, FormMemoryAndTheSizeChecks) {
  use_capacity(132, 132);
  struct Case {
    int lines, columns;
    const char* problem;
  };
  const Case small_memory[] = {
      {200, 80, "Number of lines is too large for current configuration.  Use a\n smaller number, or use the Config-Memory command to expand form memory"},
      {0, 80, "Number of lines is too small.  Minimum is 1"},
      {64, 133, "Number of columns is too large for current configuration.  Use a\n smaller number, or use the Config-Memory command to expand form memory"},
      {64, 7, "Number of columns is too small.  Minimum is 8"},
      {1, 8, nullptr},
  };
  for (const Case& c : small_memory) {
    const char* p = form_size_problem(c.lines, c.columns, false);
    // A null pointer means that the size is accepted. It is turned into an empty string on both
    // sides so that the comparison also covers the passing case.
    EXPECT_STREQ(p ? p : "", c.problem ? c.problem : "") << c.lines << "x" << c.columns;
  }
  EXPECT_STREQ(form_size_problem(200, 80, true),
               "Number of lines is too large for current configuration.  Use a\n smaller number, or use the "
               "Config-Memory command to expand size");
  // The capacity is above the fixed limit here, so 1000 lines must name the limit of 396 and not
  // send the user to the configuration.
  use_capacity(999, 60);
  EXPECT_STREQ(form_size_problem(1000, 60, false), "Number of lines is too large.  Maximum is 396");
  use_capacity(64, 254);
  EXPECT_STREQ(form_size_problem(64, 255, false), "Number of columns is too large.  Maximum is 256");
  EXPECT_TRUE(form_memory_ok());

  // Below 64 by 60 there is no form memory to speak of.
  ASSERT_TRUE(form_memory_allocate(63, 80));
  // The allocation itself succeeds with 63 lines, one short of the minimum. Commands learn from
  // form_memory_ok that they cannot go on, and it shows the message itself.
  EXPECT_FALSE(form_memory_ok());
  EXPECT_TRUE(answers.shown("Insufficient memory - this command can't finish."));
}

TEST_F(FormModelTest, ResizeReallocatesOnlyWhenTheConfigurationChanged) {
  config::active_config.max_form_lines = 100;
  config::active_config.max_form_columns = 90;
  workspace.form_loaded = 1;
  // A loaded form would be lost, so the change is asked about first. After N the old size stays
  // and the configuration still differs, which is why the next call asks again.
  answers.answer({'N'});
  form_memory_resize();
  EXPECT_EQ(form.max_form_lines, 132);
  EXPECT_TRUE(answers.shown("Max form size won't take effect until next time you run QUORL"));
  answers.answer({'Y'});
  form_memory_resize();
  EXPECT_EQ(form.max_form_lines, 100);
  EXPECT_EQ(form.max_form_columns, 90);
  // Reallocating discards the cells, so the form no longer counts as loaded.
  EXPECT_EQ(workspace.form_loaded, 0);
  // Memory and configuration now agree, so a further call must return without a question and add
  // no screen.
  const size_t screens = answers.screens.size();
  form_memory_resize();
  EXPECT_EQ(answers.screens.size(), screens);
}

}  // namespace
