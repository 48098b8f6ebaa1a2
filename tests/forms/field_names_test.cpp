// Field names: the .fdb file, the name rules, binding to a table, tables
// made from forms, the automatic form and opening a form for a database.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/memory.h"
#include "tests/forms/forms_fixture.h"

using namespace forms;
using forms_test::field;
using forms_test::file_bytes;
using forms_test::FormsTest;
using forms_test::write_file;
using Bytes = std::vector<uint8_t>;

namespace {

using FieldNamesTest = FormsTest;

// Builds the expected bytes of a names file: a 16-byte header with the count in byte 14, then the
// names, each closed by a zero byte. The count is a separate argument so that a test can make it
// disagree with the names. It is stored in one byte, so it must stay below 256.
Bytes fdb(int count, const std::vector<std::string>& names) {
  Bytes b{'Q', 'R', 'L', 'M', 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(count), 0};
  for (const std::string& n : names) {
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(0);
  }
  return b;
}

std::string name_of(const engine::FieldDescriptor& d) { return std::string(d.name); }

// An array of form fields of the given widths, all on line 0.
std::vector<FormField> fields_of(const std::vector<int>& widths) {
  // The fields touch: widths 8 and 5 put them at columns 0 and 8. Their value pointers are null
  // and they are unbound until the code under test binds them. The columns are 16-bit, and the
  // widest use here, 127 fields of 254, ends at 32258, which still fits.
  std::vector<FormField> f;
  int16_t col = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const auto w = static_cast<int16_t>(widths[i]);
    f.push_back(FormField{0, col, w, static_cast<int16_t>(i), nullptr, w, w, 0, 0, 0, 0});
    col = static_cast<int16_t>(col + w);
  }
  return f;
}

TEST_F(FieldNamesTest, NamesFileImageReadBackAndCutOnRewrite) {
  ASSERT_EQ(fdb_write(path("f"), {"NAME", "Age", "ZIP_CODE10"}), 0);
  EXPECT_EQ(file_bytes(path("f.fdb")), fdb(3, {"NAME", "Age", "ZIP_CODE10"}));
  EXPECT_GE(workspace.fdb_handle, 0);
  std::vector<std::string> names;
  workspace.form_field_count = 3;
  ASSERT_EQ(fdb_read(path("f"), names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "Age", "ZIP_CODE10"}));
  // The second list is much shorter, so this shows that a rewrite cuts the file; otherwise the
  // tail of the old names would follow X.
  ASSERT_EQ(fdb_write(path("f"), {"X"}), 0);
  EXPECT_EQ(file_bytes(path("f.fdb")), fdb(1, {"X"}));
}

TEST_F(FieldNamesTest, ReadingNamesFiles) {
  struct Case {
    Bytes file;
    int result;
    size_t names;
    const char* message;
  };
  // The count in the header decides how many names are read: a count of 2 with three names stored
  // gives two, and a count of 3 with two stored gives -12. A name of 11 characters is still read,
  // one more than valid_field_name accepts, while 12 count as a read error.
  const Case cases[] = {
      {fdb(2, {"A", "B", "C"}), 0, 2, nullptr},  // more names than asked for: the first ones
      {fdb(3, {"A", "B"}), -12, 0, "Not enough form field names in .fdb file"},
      {fdb(1, {"ELEVENCHARS"}), 0, 1, nullptr},
      {fdb(1, {"TWELVE_CHARS"}), -8, 0, "Error reading from .fdb file"},
      {Bytes{'Q', 'R', 'L', 'X', 7, 1}, -11, 0, "Invalid .fdb file"},
  };
  for (const Case& c : cases) {
    write_file(path("n.fdb"), c.file);
    answers.screens.clear();
    // Starts with a stale entry, so the size check below also shows that reading replaces the
    // list, and that a failure leaves it empty.
    std::vector<std::string> names{"old"};
    EXPECT_EQ(fdb_read(path("n"), names), c.result);
    EXPECT_EQ(names.size(), c.names);
    if (c.message) {
      EXPECT_TRUE(answers.shown(c.message)) << c.message;
    } else {
      EXPECT_TRUE(answers.screens.empty());
    }
    // The file stays open after a successful read and is closed after a failed one.
    EXPECT_EQ(workspace.fdb_handle >= 0, c.result == 0);
  }
  answers.screens.clear();
  std::vector<std::string> names;
  // A missing file gives the same -11 as a file with a wrong signature, but no message, so the
  // caller decides whether its absence matters.
  EXPECT_EQ(fdb_read(path("absent"), names), -11);
  EXPECT_TRUE(answers.screens.empty());
}

TEST_F(FieldNamesTest, NameRules) {
  struct Case {
    std::vector<std::string> names;
    int result;
    const char* message;
  };
  // Letters of either case, digits and underscores pass. Duplicates are found without regard to
  // case and need not be neighbours: "city" clashes with "CITY" two places on. The codes tell the
  // two kinds apart: -12 for a bad name, -13 for a repeated one.
  const Case cases[] = {
      {{"Name", "AGE_2", "_x"}, 0, nullptr},
      {{"A", ""}, -12, "Form field name in field 1 is empty"},
      {{"A-1", "B"}, -12, "This form field name contains invalid characters"},
      {{"city", "Zip", "CITY"}, -13, "This form field name is used more than once"},
  };
  for (const Case& c : cases) {
    // The validator receives just the list, so the workspace's field count is set to match it.
    workspace.form_field_count = static_cast<int16_t>(c.names.size());
    answers.screens.clear();
    EXPECT_EQ(validate_field_names(c.names), c.result);
    if (c.message) {
      EXPECT_TRUE(answers.shown(c.message)) << c.message;
    }
  }
  // The limit is ten characters: these ten pass and the eleven below do not.
  EXPECT_TRUE(valid_field_name("ABCDEFGHIJ"));
  EXPECT_FALSE(valid_field_name("ABCDEFGHIJK"));
  EXPECT_TRUE(same_field_name("Zip_Code", "ZIP_code"));
}

TEST_F(FieldNamesTest, BindingByNameWithoutRegardToCase) {
  const std::vector<engine::FieldDescriptor> table = {field("NAME", 'C', 20), field("AGE", 'N', 3),
                                                      field("NOTES", 'm', 10)};
  std::vector<engine::FieldDescriptor> t = table;
  // Offsets start at 1, as byte 0 of a dBASE record is the deletion mark. NAME takes 20 bytes and
  // AGE 3, so the next offsets are 21 and 24.
  t[0].offset = 1;
  t[1].offset = 21;
  t[2].offset = 24;
  char record[40] = {};
  std::vector<FormField> f = fields_of({8, 5, 30, 4});
  // The fourth name matches nothing; the second names NAME again.
  const std::vector<std::string> names = {"name", "Name", "Notes", "nobody", "extra"};
  // Four form fields are bound, so the fifth name plays no part. One match is enough for success,
  // even though "nobody" finds no table field.
  ASSERT_EQ(bind_form_fields(3, 4, record, f.data(), names, t), 0);
  EXPECT_EQ(f[0].bound, 1);
  // A bound field points straight into the record buffer and holds no copy, so the buffer must
  // outlive the form fields, and two fields naming NAME share the same bytes.
  EXPECT_EQ(f[0].value, record + 1);
  EXPECT_EQ(f[0].overflow, 1);  // 8 cells for 20 characters
  EXPECT_EQ(f[0].shown_length, 8);
  EXPECT_EQ(f[1].value, record + 1);  // two form fields, one table field
  // A memo's text is not in the record, so its field gets a blank-filled buffer of its own. The
  // lower-case type 'm' is recognised too.
  EXPECT_EQ(f[2].value_size, MEMO_VALUE_SIZE);
  EXPECT_EQ(f[2].overflow, 1);
  EXPECT_EQ(f[2].owns_value, 1);
  EXPECT_EQ(f[2].value[MEMO_VALUE_SIZE - 1], ' ');
  EXPECT_EQ(f[3].bound, 0);
  // An unmatched field also gets a buffer, as wide as the field and filled with blanks, so it can
  // be shown and edited like the others.
  EXPECT_EQ(f[3].value_size, 4);
  EXPECT_STREQ(f[3].value, "    ");
  // Ownership must be checked before freeing: the other values point into the record array on the
  // stack, which mem_free must not be given.
  for (FormField& x : f)
    if (x.owns_value) platform::mem_free(x.value);

  // Not one name matches: the page and -1.
  std::vector<FormField> g = fields_of({5});
  EXPECT_EQ(bind_form_fields(3, 1, record, g.data(), {"other"}, t), -1);
  EXPECT_TRUE(answers.shown("This form's field names don't match any of the database field names,"));
  EXPECT_TRUE(answers.shown("Form-Setup command."));
  // The field still received its own buffer although the binding failed, so it has to be freed
  // here as well.
  platform::mem_free(g[0].value);
}

TEST_F(FieldNamesTest, TablesMadeOfCharacterFields) {
  struct Case {
    std::vector<int> widths;
    std::vector<std::string> names;
    int result;
    std::vector<std::string> made;
    const char* message;
  };
  // Names are put in upper case and mended even when the result is an error: CUSTOMER_NO is cut to
  // ten characters, "b-c" stops at the hyphen and becomes B, and an empty third name becomes F3
  // after its position. Duplicates are reported but left as they are.
  const Case cases[] = {
      {{10, 5}, {"Customer", "zip"}, 0, {"CUSTOMER", "ZIP"}, nullptr},
      {{10}, {"CUSTOMER_NO"}, -12, {"CUSTOMER_N"}, "One or more form field names are invalid."},
      {{1, 1, 1}, {"A", "b-c", ""}, -12, {"A", "B", "F3"}, "Use Form-Setup command to correct"},
      {{4, 4}, {"Code", "CODE"}, -13, {"CODE", "CODE"}, "A duplicate form field name exists."},
  };
  for (const Case& c : cases) {
    std::vector<FormField> f = fields_of(c.widths);
    // A copy, because the function rewrites the list it is given.
    std::vector<std::string> names = c.names;
    std::vector<engine::FieldDescriptor> out;
    answers.screens.clear();
    EXPECT_EQ(table_fields_from_form(static_cast<int>(f.size()), f.data(), names, {}, &out,
                                     TableFieldsVariant::all_character),
              c.result);
    ASSERT_EQ(out.size(), c.made.size());
    // The first field follows the deletion mark, so widths 10 and 5 must give offsets 1 and 11.
    int offset = 1;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(name_of(out[i]), c.made[i]);
      EXPECT_EQ(out[i].type, 'C');
      EXPECT_EQ(out[i].length, c.widths[i]);
      EXPECT_EQ(out[i].offset, offset);
      EXPECT_EQ(f[i].bound, 1);
      offset += c.widths[i];
    }
    if (c.message) {
      EXPECT_TRUE(answers.shown(c.message)) << c.message;
    }
  }
  // The names list is mended too: a cut name, a made-up one.
  std::vector<FormField> f = fields_of({1, 1, 1, 1, 1, 1, 1});
  std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "", "HIJKLMNOPQRS"};
  // With a null output pointer the names are still mended, though no descriptors are delivered.
  // The list has eight names for seven fields.
  table_fields_from_form(7, f.data(), names, {}, nullptr, TableFieldsVariant::all_character);
  EXPECT_EQ(names[6], "F7");

  // 127 fields of 254 characters come to 32258 bytes, just past the limit of 32000.
  std::vector<FormField> wide = fields_of(std::vector<int>(127, 254));
  std::vector<std::string> many;
  for (int i = 0; i < 127; ++i) many.push_back("F" + std::to_string(i + 1));
  answers.screens.clear();
  EXPECT_EQ(table_fields_from_form(127, wide.data(), many, {}, nullptr, TableFieldsVariant::all_character), -14);
  EXPECT_TRUE(answers.shown("This form yields a record length greater than 32000"));
}

TEST_F(FieldNamesTest, TablesKeepingTheTypesOfBoundFields) {
  const std::vector<engine::FieldDescriptor> types = {
      field("D", 'd', 10), field("L", 'L', 3),       field("M", 'M', 4),     field("N1", 'N', 25, 18),
      field("N2", 'N', 6, 5), field("C", 'C', 300), field("N3", 'N', 8, 0)};
  struct Expect {
    char type;
    int length, decimals;
  };
  // Bound fields take the table's type with lengths brought into range: dates 8, logicals 1, memos
  // 10, numbers at most 19 and characters at most 256. Decimals stop at 15 and at two less than
  // the length, so N 25,18 becomes 19,15 and N 6,5 becomes 6,4. The last field is unbound and
  // becomes character data of its form width, 3.
  const Expect expected[] = {{'D', 8, 0}, {'L', 1, 0}, {'M', 10, 0}, {'N', 19, 15},
                             {'N', 6, 4}, {'C', 256, 0}, {'N', 8, 0}, {'C', 3, 0}};
  std::vector<FormField> f = fields_of({5, 5, 5, 5, 5, 5, 5, 3});
  for (int i = 0; i < 7; ++i) {
    f[static_cast<size_t>(i)].bound = 1;
    f[static_cast<size_t>(i)].table_field = static_cast<int16_t>(i);
  }
  std::vector<std::string> names = {"D", "L", "M", "N1", "N2", "C", "N3", "FREE"};
  std::vector<engine::FieldDescriptor> out;
  ASSERT_EQ(table_fields_from_form(8, f.data(), names, types, &out, TableFieldsVariant::keep_bound_types), 0);
  ASSERT_EQ(out.size(), 8u);
  // The offsets follow the corrected lengths, not those of the source table: 1, 9, 10, 20, 39 and
  // so on.
  int offset = 1;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, expected[i].type) << i;
    EXPECT_EQ(out[i].length, expected[i].length) << i;
    EXPECT_EQ(out[i].decimals, expected[i].decimals) << i;
    EXPECT_EQ(out[i].offset, offset);
    offset += out[i].length;
  }
}

// With room for 64 lines, 30 fields go one to a line, and the two border lines make 32. Seventy
// would need 72 lines, so they go two to a line: 35 plus 2 is 37. For 130 even two to a line needs
// 67, and the form is refused.
TEST_F(FieldNamesTest, AutomaticFormsOfThirtySeventyAndAHundredThirtyFields) {
  use_capacity(64, 80);
  auto table_of = [](int n) {
    std::vector<engine::FieldDescriptor> t;
    // The first field is longer than a line can show, so its width on the form has to be cut.
    for (int i = 0; i < n; ++i) t.push_back(field(("FIELD" + std::to_string(i + 1)).c_str(), 'C', i == 0 ? 70 : 10));
    return t;
  };
  std::vector<std::string> names;
  ASSERT_EQ(form_from_table_fields(30, names, table_of(30)), 0);
  EXPECT_EQ(form.line_count, 32);
  EXPECT_EQ(form.column_count, 80);
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(names[29], "FIELD30");
  EXPECT_EQ(form_line(0), "\xda" + std::string(78, '\xc4') + "\xbf");
  // Blanks are the field's cells and tildes are filler. The border takes 1 column, the name padded
  // to ten plus ":~" takes 12, and the right border 1, which leaves 66 of the 80 for a field of 70
  // characters.
  EXPECT_EQ(form_line(1), "\xb3" "FIELD1~~~~:~" + std::string(66, ' ') + "\xb3");
  EXPECT_EQ(form_line(2), "\xb3" "FIELD2~~~~:~" + std::string(10, ' ') + std::string(56, '~') + "\xb3");
  EXPECT_EQ(form_line(31), "\xc0" + std::string(78, '\xc4') + "\xd9");
  ASSERT_EQ(prepare_and_find(), 0);
  ASSERT_EQ(workspace.form_field_count, 30);
  EXPECT_EQ(workspace.form_fields[0].width, 66);
  EXPECT_EQ(workspace.form_fields[1].column, 13);

  ASSERT_EQ(form_from_table_fields(70, names, table_of(70)), 0);
  EXPECT_EQ(form.line_count, 37);
  EXPECT_EQ(form_line(1).substr(40, 13), "FIELD2~~~~:~ ");
  EXPECT_EQ(form_line(35).substr(1, 12), "FIELD69~~~:~");
  ASSERT_EQ(prepare_and_find(), 0);
  ASSERT_EQ(workspace.form_field_count, 70);
  // In the two-column layout the second label starts at column 40 and its field at 52, so the
  // first field shrinks to 26 cells.
  EXPECT_EQ(workspace.form_fields[0].width, 26);
  EXPECT_EQ(workspace.form_fields[1].column, 52);
  EXPECT_EQ(workspace.form_fields[69].line, 35);

  EXPECT_EQ(form_from_table_fields(130, names, table_of(130)), -1);
  EXPECT_TRUE(answers.shown("Too many fields to create a form.  Try enlarging"));
}

class OpenFormTest : public FormsTest {
 protected:
  // Leaves the form on disk with both files closed, so that the test's own open call has to read
  // everything back. An empty names list means no names file is written.
  void make_form(const std::string& base, const std::vector<std::string>& lines,
                 const std::vector<std::string>& names) {
    set_form(lines, 20);
    ASSERT_EQ(form_save(path(base), true), 0);
    if (!names.empty()) {
      ASSERT_EQ(fdb_write(path(base), names), 0);
    }
    form_file_close();
    fdb_close();
  }
};

// With neither a database nor a names file, the names are made up as F1 and F2 and the table
// fields are derived from the form: 8 blanks give length 8 at offset 1, so the second starts at 9
// with length 3.
TEST_F(OpenFormTest, AFormWithoutDatabaseStandsForATable) {
  make_form("solo", {"Name:        ~~~~~~~", "Zip:~~~~~~~~~~~~~   "}, {});
  ASSERT_EQ(open_form_for_database(path("solo")), 0);
  EXPECT_EQ(workspace.form_loaded, 1);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"F1", "F2"}));
  ASSERT_EQ(workspace.table_fields.size(), 2u);
  EXPECT_EQ(name_of(workspace.table_fields[1]), "F2");
  EXPECT_EQ(workspace.table_fields[0].length, 8);
  EXPECT_EQ(workspace.table_fields[1].offset, 9);
  EXPECT_EQ(workspace.table_fields[1].length, 3);
  EXPECT_GE(workspace.frm_handle, 0);
}

TEST_F(OpenFormTest, MissingFilesAndTheDatabaseBinding) {
  answers.screens.clear();
  EXPECT_EQ(open_form_for_database(path("nothing")), -1);
  EXPECT_TRUE(answers.shown("Unable to open this form file"));

  const engine::FieldDescriptor f[] = {field("NAME", 'C', 12), field("CITY", 'C', 10)};
  workspace.db_handle = engine::table_create(path("db.dbf"), f, 2);
  ASSERT_GE(workspace.db_handle, 0);
  // The workspace's field list and count are filled by hand to match the table just created, since
  // the binding reads them from there.
  for (int i = 0; i < 2; ++i) workspace.table_fields.push_back(*engine::field_descriptor(i));
  workspace.table_field_count = 2;

  make_form("alt", {"City:      ~~~~~~~~~"}, {});
  // Once a database is open a names file is required, unlike the solo form above, which got
  // made-up names.
  EXPECT_EQ(open_form_for_database(path("alt")), -1);
  EXPECT_TRUE(answers.shown("Missing field names (.fdb file) for this form"));

  make_form("alt", {"City:      ~~~~~~~~~"}, {"city"});
  ASSERT_EQ(open_form_for_database(path("alt")), 0);
  EXPECT_EQ(workspace.names_ok, 1);
  EXPECT_EQ(workspace.form_fields[0].table_field, 1);
  // CITY follows the deletion mark and the 12 bytes of NAME, so its value sits 13 bytes into the
  // engine's record buffer.
  EXPECT_EQ(workspace.form_fields[0].value, engine::record_buffer() + 13);

  make_form("bad", {"City:      ~~~~~~~~~"}, {"street"});
  EXPECT_EQ(open_form_for_database(path("bad")), -1);
  EXPECT_EQ(workspace.names_ok, 0);
  // When no name matches, the call fails and names_ok is cleared, yet the form itself stays
  // loaded.
  EXPECT_EQ(workspace.form_loaded, 1);
}

}  // namespace
