// The companion file byte for byte: the empty file, calculations and the
// Index List, the old layout, a file cut short, rewrites and descriptions.
#include <gtest/gtest.h>

#include <cstring>

#include "database/companion.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "tests/forms/forms_fixture.h"

using namespace database;
using forms::workspace;
using forms_test::field;
using forms_test::file_bytes;
using forms_test::write_file;
using testing_support::Bytes;
using testing_support::operator+;
using testing_support::text0;

namespace {

// Pins down the companion file from both sides: the exact bytes write_companion and
// companion_image produce, and what read_companion and peek_description make of bytes the tests
// write themselves. SetUp creates a three-field table and keeps copies of its descriptors in
// fields, which the write calls take along with one calculation per field. The description is no
// argument of write_companion or read_companion; it travels through workspace.db_description, so
// tests set or clear that buffer before a call. Expected images start with head, followed by the
// two counted lists.
class CompanionTest : public forms_test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("PRICE", 'N', 8, 2), field("TAX", 'N', 8, 2)};
    ASSERT_GE(engine::table_create(path("shop.dbf"), f, 3), 0);
    for (int i = 0; i < 3; ++i) fields.push_back(*engine::field_descriptor(i));
  }
  // Yields 100 bytes: 5 of signature and version, 30 of description and 65 zeros. The description
  // may have at most 30 characters, because memcpy copies its whole length into a 30-byte buffer.
  Bytes head(const std::string& description) {
    Bytes b{'Q', 'V', 'A', 7, 1};
    Bytes d(30, 0);
    std::memcpy(d.data(), description.data(), description.size());
    b.insert(b.end(), d.begin(), d.end());
    b.insert(b.end(), 65, 0);
    return b;
  }
  std::vector<engine::FieldDescriptor> fields;
};

TEST_F(CompanionTest, EmptyCompanionFileIs104Bytes) {
  ASSERT_EQ(write_companion(3, {}, {"", "", ""}, fields, path("shop")), 0);
  const Bytes b = file_bytes(path("shop.dbr"));
  // The 100 bytes of head plus two 16-bit counts, calculations and then indexes, both zero here.
  EXPECT_EQ(b.size(), 104u);
  EXPECT_EQ(b, head("") + Bytes({0, 0, 0, 0}));
  EXPECT_GE(workspace.dbr_handle, 0);
}

TEST_F(CompanionTest, TheDescriptionIsItsTextFollowedByZeros) {
  // A shorter description after a longer one leaves nothing of the old.
  std::strcpy(workspace.db_description, "A much longer description");
  // This overwrites only six bytes, so " longer description" still stands in the buffer behind the
  // terminator and would show up in an image that copied the buffer whole.
  std::strcpy(workspace.db_description, "Short");
  ASSERT_EQ(write_companion(3, {}, {"", "", ""}, fields, path("shop")), 0);
  EXPECT_EQ(file_bytes(path("shop.dbr")), head("Short") + Bytes({0, 0, 0, 0}));
  // The image takes the text as far as it goes, never 30 bytes of it.
  EXPECT_EQ(companion_image("", 0, {}, {}, {}), head("") + Bytes({0, 0, 0, 0}));
  // The text is cut after 30 characters, at "too", which fills the description area with no zero
  // left to end it.
  EXPECT_EQ(companion_image("Thirty-one characters, one too many", 0, {}, {}, {}),
            head("Thirty-one characters, one too") + Bytes({0, 0, 0, 0}));
}

TEST_F(CompanionTest, CalculationsAndIndexesWrittenAndReadBack) {
  std::strcpy(workspace.db_description, "The shop");
  // An empty calculation is never written and not counted.
  ASSERT_EQ(write_companion(3, {"byname.ndx", "price.ndx"}, {"", "PRICE*1.2", "PRICE*0.2"}, fields, path("shop")), 0);
  // Each calculation is a pair of zero-terminated texts, field name and expression. NAME has none,
  // so the count is 2 for three fields; both counts are stored low byte first.
  const Bytes expected = head("The shop") + Bytes{2, 0} + text0("PRICE") + text0("PRICE*1.2") + text0("TAX") +
                         text0("PRICE*0.2") + Bytes{2, 0} + text0("byname.ndx") + text0("price.ndx");
  EXPECT_EQ(file_bytes(path("shop.dbr")), expected);

  // Cleared so that the description found below can only have come from the file.
  std::memset(workspace.db_description, 0, sizeof workspace.db_description);
  std::vector<std::string> calcs, indexes;
  int16_t count = -1;
  ASSERT_EQ(read_companion(3, &count, &indexes, &calcs, path("shop")), 0);
  EXPECT_STREQ(workspace.db_description, "The shop");
  // Reading gives one entry per table field, so NAME gets its empty text back and the others keep
  // their positions.
  EXPECT_EQ(calcs, (std::vector<std::string>{"", "PRICE*1.2", "PRICE*0.2"}));
  EXPECT_EQ(indexes, (std::vector<std::string>{"byname.ndx", "price.ndx"}));
  EXPECT_EQ(count, 2);

  // A shorter rewrite leaves nothing of the old file behind.
  ASSERT_EQ(write_companion(3, {"a.ndx"}, {"", "", ""}, fields, path("shop")), 0);
  EXPECT_EQ(file_bytes(path("shop.dbr")), head("The shop") + Bytes({0, 0, 1, 0}) + text0("a.ndx"));
}

TEST_F(CompanionTest, OldLayoutCutFilesUnknownFieldsAndBadSignatures) {
  // Version 208: no description, the calculations from offset 20; a
  // calculation for a field the table lacks is dropped.
  write_file(path("shop.dbr"), Bytes{'Q', 'V', 'A', 208, 0} + Bytes(15, 'x') + Bytes{2, 0} + text0("GONE") +
                                   text0("1") + text0("TAX") + text0("PRICE/10") + Bytes{1, 0} + text0("x.ndx"));
  // The old layout carries no description, so reading it has to empty this text rather than leave
  // it.
  std::strcpy(workspace.db_description, "stale");
  std::vector<std::string> calcs, indexes;
  int16_t count = 0;
  ASSERT_EQ(read_companion(3, &count, &indexes, &calcs, path("shop")), 0);
  EXPECT_STREQ(workspace.db_description, "");
  // GONE counts as one of the two stored pairs but gets no entry; TAX is the third field, so its
  // expression lands at index 2.
  EXPECT_EQ(calcs, (std::vector<std::string>{"", "", "PRICE/10"}));
  EXPECT_EQ(indexes, (std::vector<std::string>{"x.ndx"}));

  // Cut inside the calculation list: what was read stays, no indexes.
  write_file(path("shop.dbr"), head("d") + Bytes{3, 0} + text0("PRICE") + text0("2") + text0("TA"));
  // The count promises three pairs, but only PRICE is complete and "TA" lacks its terminator. The
  // call still returns 0.
  ASSERT_EQ(read_companion(3, &count, &indexes, &calcs, path("shop")), 0);
  EXPECT_EQ(calcs, (std::vector<std::string>{"", "2", ""}));
  // The vector held "x.ndx" from the read before, so this also shows that old results are dropped.
  EXPECT_TRUE(indexes.empty());
  EXPECT_EQ(count, 0);

  // Too long an index name is a read error.
  write_file(path("shop.dbr"), head("") + Bytes{0, 0, 1, 0} + text0("elevenchars"));
  // Earlier screens are removed so that the message must come from this call. The name has 11
  // characters, while "byname.ndx" with 10 is read back above.
  answers.screens.clear();
  EXPECT_EQ(read_companion(3, &count, &indexes, &calcs, path("shop")), -8);
  EXPECT_TRUE(answers.shown("Error reading from .dbr file"));

  write_file(path("shop.dbr"), Bytes{'Q', 'V', 'B', 7, 1});
  answers.screens.clear();
  EXPECT_EQ(read_companion(3, &count, &indexes, &calcs, path("shop")), -11);
  EXPECT_TRUE(answers.shown("Invalid .dbr file"));
  EXPECT_EQ(workspace.dbr_handle, -1);

  answers.screens.clear();
  // A missing file returns the same -11 as a bad signature; only the absence of a message tells
  // the two apart.
  EXPECT_EQ(read_companion(3, &count, &indexes, &calcs, path("none")), -11);
  EXPECT_TRUE(answers.screens.empty());
}

TEST_F(CompanionTest, DescriptionsForTheDatabaseList) {
  write_file(path("a.dbr"), head("Customers"));
  Bytes blanks = head("");
  // Offset 5 is where the description starts. Filling all 30 bytes with blanks first leaves 25
  // after "Parts", and the reader is expected to keep them.
  std::memset(blanks.data() + 5, ' ', 30);
  std::memcpy(blanks.data() + 5, "Parts", 5);
  write_file(path("b.dbr"), blanks);
  write_file(path("c.dbr"), Bytes{'Q', 'V', 'A', 208, 0});
  write_file(path("d.dbr"), Bytes{'X', 'Y', 'Z'});
  write_file(path("e.DBR"), head("Upper case"));
  // The argument is the table's path; the description comes from the .dbr file of the same base
  // name, also when its extension is in capitals, as for e.
  EXPECT_EQ(peek_description(path("a.dbf")), "Customers");
  EXPECT_EQ(peek_description(path("b.dbf")), "Parts" + std::string(25, ' '));
  EXPECT_EQ(peek_description(path("c.dbf")), "");
  EXPECT_EQ(peek_description(path("d.dbf")), "-- Invalid .dbr file --");
  EXPECT_EQ(peek_description(path("e.dbf")), "Upper case");
  EXPECT_EQ(peek_description(path("f.dbf")), "Unable to get description");
}

}  // namespace
