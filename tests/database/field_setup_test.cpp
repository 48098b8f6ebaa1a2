// The Field Setup list: type rules, the Modify Field window, saving and
// leaving, and the form editing keys with the search for room on the form.
#include <gtest/gtest.h>

#include <cstring>

#include "database/field_setup.h"
#include "forms/form.h"
#include "platform/keycodes.h"
#include "tests/database/dbnew_fixture.h"

using namespace database;
using namespace platform;
using forms::form;
using forms::workspace;
using forms_test::field;

namespace {

class FieldSetupTest : public dbnew_test::DbNewTest {
 protected:
  std::vector<engine::FieldDescriptor> fields = {field("F1", 'C', 20), field("F2", 'C', 20), field("F3", 'C', 20)};
  std::vector<std::string> field_names = {"F1", "F2", "F3"};

  // The form's fields as the lists of a form edit.
  void take_form_lists() {
    fields = workspace.table_fields;
    field_names = workspace.form_field_names;
  }
  std::string attrs_line(int line) {
    std::string s;
    for (int c = 0; c < form.column_count; ++c) s += forms::form_protected(line, c) ? 'p' : '.';
    return s;
  }
  static std::string shown(const engine::FieldDescriptor& d) {
    return std::string(d.name) + " " + d.type + std::to_string(d.length) + "." + std::to_string(d.decimals);
  }
};

TEST_F(FieldSetupTest, TypeRules) {
  struct Case {
    char type;
    int width, decimals;
    TypeRule rule;
    const char* message;  // nullptr: none
    char type_after;
    int width_after;
  };
  const Case cases[] = {
      {'N', 5, 3, TypeRule::ok, nullptr, 'N', 5},
      {'n', 5, 4, TypeRule::refused, "Decimals must be at least\n 2 less than field width", 'N', 5},
      {'N', 1, 0, TypeRule::ok, nullptr, 'N', 1},
      {'N', 19, 0, TypeRule::ok, nullptr, 'N', 19},
      {'N', 19, 15, TypeRule::ok, nullptr, 'N', 19},
      {'N', 19, 16, TypeRule::refused, "Decimals must be 0 - 15", 'N', 19},
      {'N', 20, 0, TypeRule::refused, "Width must be 1 - 19", 'N', 20},
      {'N', 0, 0, TypeRule::refused, "Width must be 1 - 19", 'N', 0},
      {'d', 10, 0, TypeRule::changed, "Date field width can only\n be 8 (changed)", 'D', 8},
      {'D', 8, 2, TypeRule::ok, nullptr, 'D', 8},
      {'l', 5, 0, TypeRule::changed, "Logical field width can\n only be 1 (changed)", 'L', 1},
      {'M', 3, 0, TypeRule::changed, "Memo field width can only\n be 10 (changed)", 'M', 10},
      {'C', 256, 0, TypeRule::ok, nullptr, 'C', 256},
      {'c', 257, 0, TypeRule::refused, "Width must be 1 - 256", 'C', 257},
      {'C', 0, 0, TypeRule::refused, "Width must be 1 - 256", 'C', 0},
      {'X', 12, 3, TypeRule::ok, nullptr, 'X', 12},  // any other letter follows the character rules
  };
  for (const Case& c : cases) {
    engine::FieldDescriptor d = field("A", c.type, c.width, c.decimals);
    const char* message = nullptr;
    EXPECT_EQ(apply_type_rules(d, &message), c.rule) << c.type << c.width << "." << c.decimals;
    EXPECT_STREQ(message, c.message) << c.type << c.width << "." << c.decimals;
    EXPECT_EQ(d.type, c.type_after);
    EXPECT_EQ(d.length, c.width_after);
    if (c.rule != TypeRule::refused && c.type_after != 'N') {
      EXPECT_EQ(d.decimals, 0);
    }
  }
}

TEST_F(FieldSetupTest, TheListAndADateFieldOfWidthTenThatBecomesEight) {
  keys({KB_DOWN, KB_ENTER, KB_TAB});
  type("d");
  keys({KB_TAB});
  type("10");
  keys({KB_F10, ' ', KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, false), 0);

  const std::string list = answers.screens.front();
  EXPECT_NE(list.find(" Field Setup "), std::string::npos);
  EXPECT_NE(list.find("  #   Name    Type  Width"), std::string::npos);
  EXPECT_NE(list.find("  2 F2         C    20.0"), std::string::npos);
  EXPECT_NE(list.find(" Select and revise "), std::string::npos);
  EXPECT_NE(list.find(" press F10 to save "), std::string::npos);
  EXPECT_EQ(list.find("INS: Insert field"), std::string::npos);  // no form editing here
  EXPECT_TRUE(answers.shown("Field: 2 of 3"));
  EXPECT_TRUE(answers.shown("ERROR: Date field width can only"));
  EXPECT_TRUE(answers.shown("be 8 (changed)."));
  // The list again, with the field as stored.
  EXPECT_NE(answers.screens.back().find("  2 F2         D     8.0"), std::string::npos);
  EXPECT_EQ(shown(fields[1]), "F2 D8.0");
  EXPECT_EQ(fields[2].offset, 1 + 20 + 8);
}

TEST_F(FieldSetupTest, NumericDecimalsNameAndMovingBetweenFields) {
  // F1: blank name refused; F1 becomes N 5.4, refused, then N 5.3 with a
  // lower-case name; PgDn stores it and shows F2; Ctrl-PgDn goes to the
  // last; Esc there leaves the window without storing.
  keys({KB_ENTER, KB_CTRL_BACKSPACE, KB_F10, ' '});
  type("amount");
  keys({KB_TAB});
  type("n");
  keys({KB_TAB});
  type("5");
  keys({KB_TAB});
  type("4");
  keys({KB_F10, ' '});
  keys({KB_BACKSPACE});
  type("3");
  keys({KB_PGDN, KB_CTRL_PGDN});
  type("lost");
  keys({KB_ESC, KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, false), 0);
  EXPECT_TRUE(answers.shown("ERROR: Field name cannot be blank."));
  EXPECT_TRUE(answers.shown("ERROR: Decimals must be at least"));
  EXPECT_TRUE(answers.shown("Field: 2 of 3"));
  EXPECT_TRUE(answers.shown("Field: 3 of 3"));
  EXPECT_EQ(shown(fields[0]), "AMOUNT N5.3");
  EXPECT_EQ(std::string(fields[0].name, 11), std::string("AMOUNT\0\0\0\0\0", 11));
  EXPECT_EQ(field_names[0], "AMOUNT");
  EXPECT_EQ(shown(fields[2]), "F3 C20.0");
}

TEST_F(FieldSetupTest, DuplicateNamesKeepTheListOpenOnTheField) {
  keys({KB_END, KB_ENTER});
  type("f1");
  keys({KB_F10, KB_F10, ' '});
  // The list stays on field 3: Enter opens it.
  keys({KB_ENTER});
  type("F9");
  keys({KB_F10, KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, false), 0);
  EXPECT_TRUE(answers.shown("This field name is used more than once."));
  // Three keys in field 3's window, twice: the list stayed on field 3.
  EXPECT_EQ(answers.times_shown("Field: 3 of 3"), 6);
  EXPECT_EQ(field_names, (std::vector<std::string>{"F1", "F2", "F9"}));
}

TEST_F(FieldSetupTest, EscapeAsksAboutChangesAndLeavesTheListsAsTheyWere) {
  const auto before = fields;
  keys({KB_ENTER});
  type("X");
  keys({KB_F10, KB_ESC, 'N', KB_ESC, 'Y'});
  EXPECT_EQ(field_setup(fields, field_names, false), -1);
  EXPECT_EQ(answers.times_shown("Fields were modified.  Escape anyway (Y/N)?"), 2);
  EXPECT_EQ(shown(fields[0]), shown(before[0]));
  EXPECT_EQ(field_names[0], "F1");

  // Without changes Escape leaves at once.
  answers.screens.clear();
  keys({KB_ESC});
  EXPECT_EQ(field_setup(fields, field_names, false), -1);
  EXPECT_FALSE(answers.shown("Fields were modified"));
  EXPECT_EQ(leave_field_editor(), 1);
}

// ---- form editing ----

// Two fields on line 0 and 3, protected blank room between them.
const std::vector<std::string> ROOMY = {
    "A:    ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~text~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "B:     ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
};

TEST_F(FieldSetupTest, InsertFindsRoomBetweenTheNeighboursAndDeleteGivesItBack) {
  load_form(ROOMY, 40, {"A", "B"});
  take_form_lists();
  ASSERT_EQ(workspace.form_field_count, 2);
  // Ins after A: the Modify Field window for a new character field.
  keys({KB_INS, 'A'});
  type("NEW");
  keys({KB_TAB, KB_TAB});
  type("5");
  keys({KB_F10});
  // The list now has three fields, the new one highlighted; Alt V shows
  // the form; Del on B is asked and done; F10 saves.
  keys({alt_code_for('V'), KB_ESC, KB_DOWN, KB_DEL, 'Y', KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, true), 0);

  EXPECT_NE(answers.screens.front().find(" INS: Insert field "), std::string::npos);
  EXPECT_NE(answers.screens.front().find(" Alt V: View form "), std::string::npos);
  EXPECT_TRUE(answers.shown("Insert new field B)efore or A)fter current field?"));
  EXPECT_TRUE(answers.shown("Field: 2 of 3"));
  EXPECT_TRUE(answers.shown("Use cursor keys to view other parts of form.  Esc to exit."));
  EXPECT_TRUE(answers.shown("Delete field (Y/N)?"));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(shown(fields[1]), "NEW C5.0");
  EXPECT_EQ(fields[1].offset, 5);
  EXPECT_EQ(field_names, (std::vector<std::string>{"A", "NEW"}));
  // From the bottom up and from the right: the last five cells of line 2,
  // the lowest line with room above B. B's cells are protected blanks
  // again.
  ASSERT_EQ(workspace.form_field_count, 2);
  EXPECT_EQ(workspace.form_fields[1].line, 2);
  EXPECT_EQ(workspace.form_fields[1].column, 35);
  EXPECT_EQ(workspace.form_fields[1].width, 5);
  EXPECT_EQ(attrs_line(2), std::string(35, 'p') + ".....");
  EXPECT_EQ(attrs_line(3), std::string(40, 'p'));
  EXPECT_EQ(form_line(3).substr(0, 8), "B:      ");
  // Found again from the cells, the form has the same fields.
  forms::form_restore_master();
  forms::form_prepare_for_data();
  ASSERT_EQ(forms::form_find_fields(), 0);
  EXPECT_EQ(workspace.form_field_count, 2);
}

TEST_F(FieldSetupTest, NoRoomBetweenNeighboursInsertsNothing) {
  // The only blanks between A and B touch one of them.
  load_form({"A:    ~B:   ", "xxxxxxxxxxxx"}, 12, {"A", "B"});
  take_form_lists();
  keys({KB_INS, 'A'});
  type("NEW");
  keys({KB_TAB, KB_TAB});
  type("1");
  keys({KB_F10, ' ', KB_ESC});
  EXPECT_EQ(field_setup(fields, field_names, true), -1);
  EXPECT_TRUE(answers.shown("There is no room in the form to insert a field here."));
  EXPECT_TRUE(answers.shown("manually insert a field at this position"));
  EXPECT_EQ(workspace.form_field_count, 2);
  EXPECT_EQ(attrs_line(0), "pp....ppp...");

  // The search itself: between the two, nothing; after B (to the end of
  // the form) nothing either, as line 1 is all text.
  int line = -1, column = -1;
  EXPECT_FALSE(find_field_place(1, 1, &line, &column));
  EXPECT_FALSE(find_field_place(2, 1, &line, &column));
  // With two protected blanks more there is room for two cells, a cell
  // away from A and from B's area, searched from the right.
  load_form({"A:    ~~~B:   "}, 14, {"A", "B"});
  EXPECT_TRUE(find_field_place(1, 1, &line, &column));
  EXPECT_EQ(column, 8);
  EXPECT_TRUE(find_field_place(1, 2, &line, &column));
  EXPECT_EQ(column, 7);
  EXPECT_FALSE(find_field_place(1, 3, &line, &column));
}

TEST_F(FieldSetupTest, OneFieldCannotBeDeletedAndAThousandTakeNoMore) {
  load_form({"A:    ~~~~~~~~~~"}, 16, {"A"});
  take_form_lists();
  keys({KB_DEL, ' ', alt_code_for('D'), ' ', KB_ESC});
  EXPECT_EQ(field_setup(fields, field_names, true), -1);
  EXPECT_TRUE(answers.shown("Cannot delete last remaining field."));
  EXPECT_TRUE(answers.shown("Cannot delete/cut last remaining field."));

  std::vector<engine::FieldDescriptor> many(1000, field("F", 'C', 1));
  std::vector<std::string> many_names(1000, "F");
  answers.screens.clear();
  keys({KB_INS, ' ', alt_code_for('C'), alt_code_for('P'), ' ', KB_ESC});
  EXPECT_EQ(field_setup(many, many_names, true), -1);
  EXPECT_EQ(answers.times_shown("Maximum number of fields already exist."), 2);
}

TEST_F(FieldSetupTest, CutAndPasteMoveAFieldWithItsEntry) {
  load_form(ROOMY, 40, {"A", "B"});
  take_form_lists();
  workspace.form_fields[0].table_field = 7;  // what binding gave it
  std::memcpy(workspace.form_fields[0].value, "abcd", 4);
  // Cut A; paste it after B; copying B asks before the buffer is replaced.
  keys({alt_code_for('D'), alt_code_for('P'), 'A', alt_code_for('C'), 'Y', KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, true), 0);
  EXPECT_TRUE(answers.shown(" Paste Field "));
  EXPECT_TRUE(answers.shown("Paste buffer already loaded.  Overwrite it (Y/N)?"));
  EXPECT_EQ(field_names, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(shown(fields[0]), "B C5.0");
  EXPECT_EQ(shown(fields[1]), "A C4.0");
  EXPECT_EQ(fields[1].offset, 6);
  ASSERT_EQ(workspace.form_field_count, 2);
  const forms::FormField& a = workspace.form_fields[1];
  EXPECT_EQ(a.table_field, 7);
  EXPECT_EQ(std::string(a.value, 4), "abcd");
  // After B, up to the end of the form: the room is on B's own line, a
  // cell past B, searched from the right edge.
  EXPECT_EQ(a.line, 3);
  EXPECT_EQ(a.column, 36);
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(attrs_line(0), std::string(40, 'p'));
}

TEST_F(FieldSetupTest, TheFormAreaFollowsAChangedWidth) {
  load_form({"A:    ~~~~~~~~~~~~~~", "B:  ~~~~ ~~~~~~~~~~~"}, 20, {"A", "B", "C"});
  take_form_lists();
  // A 4 -> 2 -> 30: gives back two cells, then takes the protected blanks
  // to the right edge. B 2 -> 9 stops a cell before the next field.
  keys({KB_ENTER, KB_TAB, KB_TAB, KB_CTRL_BACKSPACE});
  type("2");
  keys({KB_F10, KB_ENTER, KB_TAB, KB_TAB, KB_CTRL_BACKSPACE});
  type("30");
  keys({KB_F10, KB_DOWN, KB_ENTER, KB_TAB, KB_TAB, KB_CTRL_BACKSPACE});
  type("9");
  keys({KB_F10, KB_F10});
  ASSERT_EQ(field_setup(fields, field_names, true), 0);
  EXPECT_EQ(workspace.form_fields[0].width, 18);
  EXPECT_EQ(attrs_line(0), "pp..................");
  EXPECT_EQ(workspace.form_fields[1].width, 5);
  EXPECT_EQ(attrs_line(1), "pp.....p.ppppppppppp");
  EXPECT_EQ(shown(fields[0]), "A C30.0");
  EXPECT_EQ(shown(fields[1]), "B C9.0");

  // Narrower again through the routine itself: the cells are protected
  // blanks, "~" once the form is a master form again.
  EXPECT_EQ(form_field_resize(0, 3), 3);
  forms::form_restore_master();
  EXPECT_EQ(form_line(0), "A:   ~~~~~~~~~~~~~~~");
}

}  // namespace
