// Form files byte for byte: the tagged layout written and read, the old
// layouts read, the messages of a bad file, descriptions and the auto number.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "engine/lock.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "tests/forms/forms_fixture.h"

using namespace forms;
using forms_test::file_bytes;
using forms_test::FormsTest;
using forms_test::write_file;
using testing_support::Bytes;
using testing_support::operator+;
using testing_support::text;

namespace {

using FormFileTest = FormsTest;

// The "I" and "F" records of a new form with this description.
Bytes header_records(const std::string& description) {
  // With an empty description the two records take 23 bytes: "I" and its length byte, then "F"
  // with ten option characters and ten bytes, the first two being 1 copy and 66 lines per page.
  // Tests that step over the header count on these lengths.
  return Bytes{'I', static_cast<uint8_t>(description.size())} + text(description) + text("F...6......") +
         Bytes{1, 66, 0, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(FormFileTest, SavedFormImageAndItsReadingBack) {
  set_form({"Hi~~~~~~", ""}, 8);
  form_attr(0, 0) = ATTR_BOLD | ATTR_MARK;
  std::strcpy(form.description, "Test");
  ASSERT_EQ(form_save(path("t"), true), 0);
  const Bytes expected = Bytes{'V', 1, 2, 0, 8, 0, 'M'} + header_records("Test") +
                         Bytes{'B', 'H', 'i', 8, '~', 6, 0x10, 8, 0, 7, 8, ' ', 8, 8, 0, 8, '*'};
  EXPECT_EQ(file_bytes(path("t.frm")), expected);
  EXPECT_GE(workspace.frm_handle, 0);

  form_fill_tilde();
  ASSERT_EQ(form_load(path("t")), LOAD_OK);
  EXPECT_EQ(form.source_format, SOURCE_TAGGED_VERSION);
  EXPECT_EQ(form.line_count, 2);
  EXPECT_EQ(form.column_count, 8);
  EXPECT_EQ(form.kind, FORM_MASTER);
  EXPECT_STREQ(form.description, "Test");
  EXPECT_EQ(form_line(0), "Hi~~~~~~");
  EXPECT_EQ(form_line(1), "        ");
  // The cell also had ATTR_MARK when it was saved. The file holds 0x10 alone, so the mark does not
  // come back.
  EXPECT_EQ(form_attr(0, 0), ATTR_BOLD);
}

// Pins down the limits of the run coding. A count is one byte, so 256 equal bytes become a run of
// 255 and a single byte. Three equal bytes are still written plainly, as "aaa" shows, while a
// character 8 is written as a run of one because a bare 8 would start a run.
TEST_F(FormFileTest, RunsOf255And256AndALoneEight) {
  struct Case {
    std::string line0;
    int columns;
    Bytes body;
  };
  // Blanks with the underline attribute (0x20) are one run of blanks
  // through the characters and the attributes.
  const Case cases[] = {
      {"x", 128, Bytes{'x', 8, ' ', 255}},
      {"", 128, Bytes{8, ' ', 255, ' '}},
      {"\x08", 8, Bytes{8, 8, 1, 8, ' ', 15}},
      {"aaab", 8, Bytes{'a', 'a', 'a', 'b', 8, ' ', 12}},
  };
  // The counts follow from characters plus attributes. "x" in 128 columns leaves 127 blanks and
  // 128 attributes of 0x20, which makes 255; an empty line makes 256; "aaab" in 8 columns leaves 4
  // blanks and 8 attributes, which makes 12.
  for (const Case& c : cases) {
    set_form({c.line0}, c.columns);
    for (int col = 0; col < c.columns; ++col) form_attr(0, col) = ATTR_UNDERLINE;
    ASSERT_EQ(form_save(path("r"), true), 0);
    const Bytes image = file_bytes(path("r.frm"));
    const Bytes head = Bytes{'V', 1, 1, 0, static_cast<uint8_t>(c.columns), 0, 'M'} + header_records("") + Bytes{'B'};
    EXPECT_EQ(image, head + c.body + Bytes{'*'}) << c.line0;
    const std::string saved = form_line(0);
    form_fill_blank();
    ASSERT_EQ(form_load(path("r")), LOAD_OK);
    EXPECT_EQ(form_line(0), saved);
    // The last column's attribute is the last byte of the decoded body, so a run that is cut short
    // or counted wrongly shows up here.
    EXPECT_EQ(form_attr(0, c.columns - 1), ATTR_UNDERLINE);
  }
}

TEST_F(FormFileTest, OldSeriesMasterAndFilledOutForms) {
  // The old header is 127 bytes with the number of lines in byte 0, the columns in byte 1 and the
  // kind spelled out from byte 6. A master form follows it with bare characters, one for each
  // cell.
  Bytes header(127, 0);
  header[0] = 2;
  header[1] = 10;
  header[6] = 'F';
  header[7] = 'R';
  header[8] = 'M';
  write_file(path("old.frm"), header + text("Name:~~   ") + text("\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"));
  ASSERT_EQ(form_load(path("old")), LOAD_OK);
  EXPECT_EQ(form.source_format, SOURCE_OLD_MASTER);
  EXPECT_EQ(form.kind, FORM_MASTER);
  EXPECT_EQ(form_line(0), "Name:~~   ");
  EXPECT_EQ(form_line(1), std::string(10, '\xc4'));

  header[7] = 'O';
  header[8] = 'F';
  Bytes pairs;
  const std::string chars = "Ab        Cd        ";
  for (size_t i = 0; i < chars.size(); ++i) {
    pairs.push_back(static_cast<uint8_t>(chars[i]));
    pairs.push_back(i == 2 || i == 11 ? 14 : 3);
  }
  write_file(path("oldc.frm"), header + pairs);
  ASSERT_EQ(form_load(path("oldc")), LOAD_OK);
  EXPECT_EQ(form.source_format, SOURCE_OLD_FILLED);
  EXPECT_EQ(form.kind, FORM_FILLED);
  EXPECT_EQ(form_line(0), "Ab        ");
  EXPECT_EQ(form_attr(0, 2), ATTR_PROTECTED);
  EXPECT_EQ(form_attr(0, 3), 0);
  EXPECT_EQ(form_attr(1, 1), ATTR_PROTECTED);
}

TEST_F(FormFileTest, ByteWideTaggedFilesAndTheRecordsThatAreOnlyPassedOver) {
  // "S" with byte numbers, a "D" and "T" record, an "M" record through the
  // body decoder, then the body.
  const Bytes file = Bytes{'S', 1, 8, 'C', 'D', 1, 2, 3, 'T', 4, 5, 6, 'M', 9, 2, 'z', 'z'} +
                     Bytes{'I', 35} + text(std::string(35, 'd')) + Bytes{'B', 'o', 'k', 8, ' ', 6, 8, 0x40, 8, '*'};
  // The body has to fill 16 bytes for the one line of 8 columns: "ok" and six blanks for the
  // characters, then eight times 0x40 for the attributes.
  write_file(path("s.frm"), file);
  ASSERT_EQ(form_load(path("s")), LOAD_OK);
  EXPECT_EQ(form.source_format, SOURCE_TAGGED);
  EXPECT_EQ(form.wide_numbers, 0);
  EXPECT_EQ(form.kind, FORM_FILLED);
  EXPECT_EQ(form_line(0), "ok      ");
  EXPECT_EQ(form_attr(0, 7), ATTR_PROTECTED);
  // Of the 35 characters stored, the first 30 are kept. The other five must still be read past, or
  // the loader would take a "d" for the next record's tag.
  EXPECT_EQ(std::string(form.description), std::string(30, 'd'));
}

TEST_F(FormFileTest, BadFilesAndTheirMessages) {
  struct Case {
    Bytes file;
    int result;
    const char* message;
  };
  // The cases are plain text, an unknown record tag, a body that ends too early, an encrypted
  // form, and an auto number record with a width of 40. The encrypted form shares its result code
  // with a form that is too big, so the message is what tells the two apart.
  const Case cases[] = {
      {text("hello world"), LOAD_NOT_A_FORM, "Error reading form!  This is not a valid form file."},
      {Bytes{'S', 1, 8, 'M', 'Q'}, LOAD_NOT_A_FORM, "Error reading form!  This is not a valid form file."},
      {Bytes{'S', 1, 8, 'M', 'B', 'a'}, LOAD_DISK_ERROR, "Disk error occurred while reading form file."},
      {Bytes{'S', 1, 8, 'M', 'E', 2, 0, 0, 'B', 8, ' ', 16, '*'}, LOAD_TOO_BIG,
       "Cannot use encrypted form.  Use KELM to decrypt."},
      {Bytes{'S', 1, 8, 'M', 'N', 1, 1, 40}, LOAD_NOT_A_FORM, "This is not a valid form file."},
  };
  for (const Case& c : cases) {
    write_file(path("bad.frm"), c.file);
    // Several cases expect the same text, so a message left from the case before could hide one
    // that was not shown.
    answers.screens.clear();
    EXPECT_EQ(form_load(path("bad")), c.result);
    EXPECT_TRUE(answers.shown(c.message)) << c.message;
    EXPECT_TRUE(answers.shown("Press any key to continue ..."));
  }
  answers.screens.clear();
  EXPECT_EQ(form_load(path("missing")), LOAD_DISK_ERROR);
  EXPECT_TRUE(answers.shown("Error reading form!  Couldn't find that file."));
}

TEST_F(FormFileTest, AFormTooBigForFormMemory) {
  use_capacity(256, 200);
  // The line count 0x2C, 1 is 0x012C, or 300, which is over the capacity of 256. The 200 columns
  // just fit, so the lines alone make the form too big.
  write_file(path("big.frm"), Bytes{'V', 1, 0x2C, 1, 200, 0, 'M', 'B', '*'});
  EXPECT_EQ(form_load(path("big")), LOAD_TOO_BIG);
  EXPECT_TRUE(answers.shown("ERROR: This 300L by 200C form is too big to fit in memory (256L by 200C)."));
  EXPECT_TRUE(answers.shown("Select larger size with Config-Memory.  Press any key to continue ..."));
}

TEST_F(FormFileTest, FilledOutFormsAndShrunkFormsAreSavedAsTheyAre) {
  set_form({"ab  ", "    "}, 40);
  form_prepare_for_data();
  ASSERT_EQ(form_save(path("c"), true), 0);
  // form_prepare_for_data turned the form into a filled out one, and the save picks the extension
  // from the kind: "fof" here, "frm" for a master form.
  EXPECT_FALSE(forms_test::file_exists(path("c.frm")));
  const Bytes fof = file_bytes(path("c.fof"));
  ASSERT_GT(fof.size(), 7u);
  EXPECT_EQ(fof[6], 'C');
  // Protection bits are stored: "a", "b" protected.
  const Bytes body(fof.begin() + 7 + 2 + 21 + 1, fof.end());
  // After "ab" come the 38 blanks of a 40 column line. Their attributes are 0 and not 0x20, so the
  // run stops there; the two protected cells follow, and the last 8 begins the run of zeros.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), (Bytes{'a', 'b', 8, ' ', 38, 0x40, 0x40, 8}));

  set_form({std::string(80, 'x')}, 80);
  // Only the column count changes; the cells beyond column 39 still hold "x". The save must go by
  // the count, and the file must not contain them.
  form.column_count = 40;
  ASSERT_EQ(form_save(path("narrow"), true), 0);
  EXPECT_EQ(file_bytes(path("narrow.frm"))[4], 40);
  // Setting the count back to 80 means that the 40 expected after loading can only have come from
  // the file.
  form.column_count = 80;
  ASSERT_EQ(form_load(path("narrow")), LOAD_OK);
  EXPECT_EQ(form.column_count, 40);
  EXPECT_EQ(form_line(0), std::string(40, 'x'));
}

TEST_F(FormFileTest, OverwritingAsksFirst) {
  set_form({"one"}, 8);
  ASSERT_EQ(form_save(path("o"), true), 0);
  const Bytes first = file_bytes(path("o.frm"));
  set_form({"two"}, 8);
  // With false as the second argument a save over an existing file asks first. A refusal returns
  // -1 and leaves the old bytes as they were; with true, as in the first save, there is no
  // question.
  answers.answer({'N'});
  EXPECT_EQ(form_save(path("o"), false), -1);
  EXPECT_TRUE(answers.shown("Do you want to overwrite it"));
  EXPECT_EQ(file_bytes(path("o.frm")), first);
  answers.answer({'Y'});
  EXPECT_EQ(form_save(path("o"), false), 0);
  EXPECT_NE(file_bytes(path("o.frm")), first);
}

TEST_F(FormFileTest, AFormAnotherUserHoldsIsNotReplaced) {
  set_form({"one"}, 8);
  ASSERT_EQ(form_save(path("held"), true), 0);
  const Bytes first = file_bytes(path("held.frm"));
  // Another user has the form open, as every user of its database does for
  // the auto number; replacing the file would leave them counting in a file
  // without a name.
  const int other = engine::side_open_shared(path("held"), "frm");
  ASSERT_GE(other, 0);
  set_form({"two"}, 8);
  rec.retries_before_giving_up = 1;
  // The result 1 for a file in use differs from the -1 of a refused overwrite. One retry is
  // allowed, so the save waits twice before it reports the error.
  EXPECT_EQ(form_save(path("held"), true), 1);
  ASSERT_EQ(rec.waits.size(), 2u);  // waited, and tried once more
  EXPECT_EQ(rec.waits[0].text, "This file is in use by someone else on the network");
  EXPECT_NE(rec.last_error().find("Unable to access file"), std::string::npos);
  EXPECT_EQ(file_bytes(path("held.frm")), first);
  engine::share_close(other);

  rec.clear();
  EXPECT_EQ(form_save(path("held"), true), 0);
  EXPECT_NE(file_bytes(path("held.frm")), first);
  EXPECT_TRUE(rec.waits.empty());
}

TEST_F(FormFileTest, ASavedFormKeepsThePermissionsOfTheFileItReplaces) {
  // The other users of a shared directory may write the form; a save by a
  // user whose umask would not let them must not shut them out.
  const mode_t previous_umask = ::umask(022);
  set_form({"one"}, 8);
  ASSERT_EQ(form_save(path("shared"), true), 0);
  // Under a umask of 022 a new file cannot give the group write access, so 0664 shows that the old
  // mode is put back. 0600 shows the opposite: the save must not open a private file to others.
  for (mode_t mode : {0664, 0600}) {
    ASSERT_EQ(::chmod(path("shared.frm").c_str(), mode), 0);
    set_form({"two"}, 8);
    ASSERT_EQ(form_save(path("shared"), true), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("shared.frm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  ::umask(previous_umask);
}

TEST_F(FormFileTest, AutoNumberDigitsInTheFileAndWhereTheyDoNotFit) {
  set_form({"No.     ~~", ""}, 10);
  form.auto_number = AutoNumber{1, 1, 5, 5, "", 0};
  const char* digits = "00099";
  // AutoNumber counts lines and columns from 1, so column 5 is cell 4. The digits member is left
  // empty on purpose: the "00099" expected in the file is taken from the cells.
  for (int i = 0; i < 5; ++i) form_char(0, 4 + i) = static_cast<uint8_t>(digits[i]);
  ASSERT_EQ(form_save(path("auto"), true), 0);
  Bytes image = file_bytes(path("auto.frm"));
  ASSERT_EQ(Bytes(image.begin() + 7, image.begin() + 18), (Bytes{'N', 1, 0, 5, 0, 5, '0', '0', '0', '9', '9'}));

  ASSERT_EQ(form_load(path("auto")), LOAD_OK);
  // The digits start after the 7 byte file header and the six bytes of "N", line, column and
  // width, at 7 + 6 = 13. Later updates write in place at this offset, so it must match the layout
  // exactly.
  EXPECT_EQ(form.auto_number.file_position, 13);
  EXPECT_STREQ(form.auto_number.digits, "00099");
  form_prepare_for_data();
  ASSERT_EQ(auto_number_reload(path("auto")), 0);
  ASSERT_EQ(auto_number_next(true), 0);
  image = file_bytes(path("auto.frm"));
  EXPECT_EQ(std::string(image.begin() + 13, image.begin() + 18), "00100");
  // Another user moves the counter on: the next reload shows it.
  image[13] = image[14] = image[15] = image[16] = image[17] = '9';
  write_file(path("auto.frm"), image);
  ASSERT_EQ(auto_number_reload(path("auto")), 0);
  EXPECT_EQ(form_line(0).substr(4, 5), "99999");
  // The counter keeps its width: one past 99999 wraps round to 00000, with no sixth digit that
  // would run into the record after it.
  ASSERT_EQ(auto_number_next(true), 0);
  image = file_bytes(path("auto.frm"));
  EXPECT_EQ(std::string(image.begin() + 13, image.begin() + 18), "00000");
  ASSERT_EQ(auto_number_reload(path("auto")), 0);
  EXPECT_EQ(form_line(0).substr(4, 5), "00000");
  ASSERT_EQ(auto_number_next(false), 0);

  // A number that runs past the last column: only what fits is placed, and
  // a save writes zeros for the rest.
  set_form({"No.     ", ""}, 8);
  // Column 6 is cell 5, so an 8 column form has room for three of the five digits in cells 5 to 7.
  // The "45" has no cell to be read back from, and the save stores 12300.
  form.auto_number = AutoNumber{1, 1, 6, 5, "12345", 0};
  form_prepare_for_data();
  EXPECT_EQ(form_line(0), "No.  123");
  // The form must be a master again before saving, because a filled out form would go to "cut.fof"
  // and the file read below would not exist.
  form_restore_master();
  ASSERT_EQ(form_save(path("cut"), true), 0);
  image = file_bytes(path("cut.frm"));
  EXPECT_EQ(std::string(image.begin() + 13, image.begin() + 18), "12300");

  form_file_close();
  EXPECT_EQ(auto_number_next(true), -1);
}

TEST_F(FormFileTest, TheAutoNumberLockKeepsOtherUsersWaiting) {
  set_form({"No.     "}, 8);
  form.auto_number = AutoNumber{1, 1, 4, 5, "", 0};
  ASSERT_EQ(form_save(path("lk"), true), 0);
  ASSERT_EQ(form_load(path("lk")), LOAD_OK);
  ASSERT_EQ(auto_number_reload(path("lk")), 0);
  // A second handle on the file (another user) cannot lock the digits.
  int other = -1;
  ASSERT_TRUE(platform::files()
                  .open(path("lk.frm"), platform::Access::read_write, platform::Share::deny_none,
                        platform::Create::open_existing, &other)
                  .ok());
  // auto_number_reload left the five digits locked, and auto_number_next releases them once the
  // new number is written. Holding the lock across both calls keeps two users from taking the same
  // number.
  EXPECT_TRUE(platform::files().lock(other, static_cast<uint64_t>(form.auto_number.file_position), 5).is(platform::Err::locked));
  ASSERT_EQ(auto_number_next(true), 0);
  EXPECT_TRUE(platform::files().lock(other, static_cast<uint64_t>(form.auto_number.file_position), 5).ok());
  platform::files().close(other);
}

TEST_F(FormFileTest, DescriptionsForFileLists) {
  set_form({"x"}, 8);
  std::strcpy(form.description, "Customers of the shop");
  ASSERT_EQ(form_save(path("d1"), true), 0);
  // The scan has to step over an auto number record, whose length depends on its width of 2, to
  // reach the description. An unknown tag such as "Z" in d3 stops it with a different text from
  // the one for a file without a description.
  write_file(path("d2.frm"), Bytes{'S', 1, 8, 'M', 'N', 1, 1, 2, '0', '1', 'I', 3, 'a', 'b', 'c', '*'});
  write_file(path("d3.frm"), Bytes{'S', 1, 8, 'M', 'Z', 'I', 1, 'a'});
  write_file(path("d4.frm"), text("not a form"));
  write_file(path("d5.frm"), Bytes{'S', 1, 8, 'M', 'B', '*'});
  EXPECT_EQ(form_read_description(path("d1.frm")), "Customers of the shop");
  EXPECT_EQ(form_read_description(path("d2.frm")), "abc");
  EXPECT_EQ(form_read_description(path("d3.frm")), "Error reading form file");
  EXPECT_EQ(form_read_description(path("d4.frm")), "Unable to get description");
  EXPECT_EQ(form_read_description(path("d5.frm")), "Unable to get description");
  EXPECT_EQ(form_read_description(path("none.frm")), "Unable to get description");
}

TEST_F(FormFileTest, PlainTextExport) {
  set_form({"ab", "c"}, 3);
  ASSERT_EQ(form_write_ascii(path("f.txt")), 0);
  EXPECT_EQ(file_bytes(path("f.txt")), text("ab \r\nc  \r\n"));
  set_form({"zz"}, 2);
  answers.answer({'N'});
  // Refusing to overwrite counts as success here and returns 0, unlike form_save, which returns
  // -1. The file keeps its earlier text.
  EXPECT_EQ(form_write_ascii(path("f.txt")), 0);
  EXPECT_EQ(file_bytes(path("f.txt")), text("ab \r\nc  \r\n"));
}

TEST_F(FormFileTest, ResetGivesTheDefaults) {
  int applied = 0;
  static int* counter = nullptr;
  counter = &applied;
  form_file_hooks.print_settings_applied = [] { ++*counter; };
  form.line_count = 3;
  form.block_visible = 1;
  std::strcpy(form.description, "old");
  // This cell lies outside the default 64 by 80 but inside the capacity. It shows that a reset
  // clears all of the form memory, so that old attributes do not reappear when the form is
  // enlarged.
  form_attr(100, 100) = ATTR_BOLD;
  form_reset();
  EXPECT_EQ(form.line_count, 64);
  EXPECT_EQ(form.column_count, 80);
  EXPECT_EQ(form.block_visible, 0);
  EXPECT_STREQ(form.description, "");
  EXPECT_EQ(form_attr(100, 100), 0);
  EXPECT_EQ(std::memcmp(form.line_palette, DEFAULT_LINE_PALETTE, 20), 0);
  EXPECT_EQ(std::string(form.print.print_options, 10), "...6......");
  EXPECT_EQ(form.print.copies, 1);
  EXPECT_EQ(form.print.lines_per_page, 66);
  EXPECT_EQ(applied, 1);
}

}  // namespace
