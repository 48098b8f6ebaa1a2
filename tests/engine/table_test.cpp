// Tables: the header image, field rules, navigation, writes, field values,
// the repair at open, name handling and the header date.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/pool.h"
#include "engine_fixture.h"

using namespace engine;
using namespace engine_test;

namespace {

// Creates, opens and changes tables through the engine's calls, then compares both the return
// codes and the raw bytes of the files. The calls act on one current table, which the last create,
// open or select has set, so the order of statements matters. Several tests close the table, edit
// its file directly and open it again to see what the engine repairs, refuses or leaves alone.
// Messages collect in the fixture's reporter, and an empty error list shows that a step stayed
// silent.
class TableTest : public EngineTest {};

TEST_F(TableTest, CreateWritesTheHeaderImageAndAnEmptyMemoFile) {
  const FieldDescriptor f[] = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2), field("BORN", 'D', 0),
                               field("OK", 'L', 0), field("NOTES", 'M', 0)};
  const int t = table_create(path("cust"), f, 5);
  ASSERT_GE(t, 0) << rec.last_error();
  const std::vector<uint8_t> b = file_bytes(path("cust.dbf"));
  // The header takes 32 bytes, five descriptors of 32 each and one closing byte, 193 in all; the
  // end mark makes 194.
  ASSERT_EQ(b.size(), 194u);
  EXPECT_EQ(b[0], 0x83);
  EXPECT_EQ(b[1], 126);  // 2026 as years since 1900
  // Month and day follow the year, so the test depends on the engine being given a fixed date.
  EXPECT_EQ(b[2], 12);
  EXPECT_EQ(b[3], 20);
  EXPECT_EQ(le32(b, 4), 0u);
  EXPECT_EQ(le16(b, 8), 193);
  // One byte for the delete flag, then 20 + 8 + 8 + 1 + 10 makes 48.
  EXPECT_EQ(le16(b, 10), 48);
  for (size_t i = 12; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[32])), "NAME");
  EXPECT_EQ(b[32 + 11], 'C');
  // Descriptors start at byte 32 and are 32 bytes apart, with the type at 11 and the length at 16.
  // A character field uses two bytes for its length; for a numeric one the second byte holds the
  // decimals.
  EXPECT_EQ(le16(b, 32 + 16), 20);
  EXPECT_EQ(b[64 + 11], 'N');
  EXPECT_EQ(b[64 + 16], 8);
  EXPECT_EQ(b[64 + 17], 2);
  // Date, logical and memo fields were requested with length 0 and get their fixed lengths 8, 1
  // and 10.
  EXPECT_EQ(b[96 + 16], 8);
  EXPECT_EQ(b[128 + 16], 1);
  EXPECT_EQ(b[160 + 16], 10);
  EXPECT_EQ(b[192], 0x0D);
  EXPECT_EQ(b[193], 0x1A);

  const std::vector<uint8_t> m = file_bytes(path("cust.dbt"));
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ(le32(m, 0), 1u);
  // The memo file carries the table's name in upper case and without its extension.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[8]), 4), "CUST");
  EXPECT_EQ(m[18], 0x02);
  EXPECT_EQ(m[19], 0x01);
  EXPECT_EQ(le16(m, 20), 512);

  TableHandle* h = table_current();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->record_length, 48);
  // The memo field starts after the flag and the four fields before it: 1 + 20 + 8 + 8 + 1 = 38.
  EXPECT_EQ(h->fields[4].offset, 38);
  EXPECT_EQ(field_count(), 5);
  EXPECT_EQ(table_record_count(), 0);
  EXPECT_TRUE(rec.errors.empty());

  // Without memo fields the version is 0x03 and no memo file is made.
  const FieldDescriptor g[] = {field("A", 'C', 1)};
  ASSERT_GE(table_create(path("plain"), g, 1), 0);
  EXPECT_EQ(file_bytes(path("plain.dbf"))[0], 0x03);
  struct stat st{};
  EXPECT_NE(stat(path("plain.dbt").c_str(), &st), 0);
}

// Requests that break the field rules are adjusted, not refused. Numeric lengths are held between
// 1 and 19, and decimals to at most the length less 2, so 5 with 4 becomes 5 with 3. An unknown
// type becomes 'C'. Names are put in upper case, end before a character such as '-', and are cut
// to 10 characters.
TEST_F(TableTest, CreateCorrectsFieldRequests) {
  struct Case {
    FieldDescriptor in;
    const char* name;
    char type;
    int length, decimals;
  } cases[] = {
      {field("N1", 'N', 25, 0), "N1", 'N', 19, 0},   {field("N2", 'n', 2, 1), "N2", 'N', 2, 0},
      {field("N3", 'N', 5, 4), "N3", 'N', 5, 3},     {field("N4", 'F', 0, 0), "N4", 'F', 1, 0},
      {field("X", 'X', 7, 3), "X", 'C', 7, 0},       {field("cost-1", 'C', 5), "COST", 'C', 5, 0},
      {field("PART_NO_12345", 'C', 3), "PART_NO_12", 'C', 3, 0},
      {field("D", 'D', 3, 2), "D", 'D', 8, 0},       {field("L", 'L', 9), "L", 'L', 1, 0},
      {field("C0", 'C', 0), "C0", 'C', 1, 0},        {field("WIDE", 'C', 300), "WIDE", 'C', 300, 0},
  };
  std::vector<FieldDescriptor> in;
  for (const Case& c : cases) in.push_back(c.in);
  ASSERT_GE(table_create(path("rules"), in.data(), static_cast<int>(in.size())), 0) << rec.last_error();
  // Starts at 1 for the delete flag; the corrected lengths add up to 352, so the record is 353
  // bytes long.
  int expected_length = 1;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const FieldDescriptor* f = field_descriptor(static_cast<int>(i));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, cases[i].name);
    EXPECT_EQ(f->type, cases[i].type);
    EXPECT_EQ(f->length, cases[i].length);
    EXPECT_EQ(f->decimals, cases[i].decimals);
    expected_length += cases[i].length;
  }
  EXPECT_EQ(record_length(), expected_length);
  // The C 300 field keeps its full 16-bit length on disk.
  const std::vector<uint8_t> b = file_bytes(path("rules.dbf"));
  // WIDE is the eleventh descriptor, at 32 + 32 * 10, and its length sits 16 bytes further on. One
  // byte could not hold 300.
  EXPECT_EQ(le16(b, 32 + 32 * 10 + 16), 300);
  EXPECT_EQ(le16(b, 10), expected_length);
}

TEST_F(TableTest, FieldAndRecordLimitsAreRefused) {
  // 1022 fields is the most accepted. They give a header of 32 + 1022 * 32 + 1 = 32737 bytes,
  // while 1023 would give 32769, past the largest signed 16-bit number.
  std::vector<FieldDescriptor> many(1023, field("F", 'C', 1));
  EXPECT_EQ(table_create(path("many"), many.data(), 1023), -1);
  EXPECT_EQ(rec.last_error(), "Creating File 'Too Many Fields' '" + path("many") + "'");
  many.resize(1022);
  EXPECT_GE(table_create(path("most"), many.data(), 1022), 0) << rec.last_error();

  // Each field is accepted by itself; it is the record of 1 + 32000 + 800 = 32801 bytes that is
  // refused.
  const FieldDescriptor big[] = {field("A", 'C', 32000), field("B", 'C', 800)};
  EXPECT_EQ(table_create(path("big"), big, 2), -1);
  EXPECT_EQ(rec.last_error(), "Record Length is Too Large '" + path("big.dbf") + "'");
  EXPECT_EQ(table_list().size(), 1u);  // only "most" is open
}

TEST_F(TableTest, NavigationKeepsItsPositionRules) {
  make_people("p", 3);
  EXPECT_EQ(table_go(2), 0);
  EXPECT_EQ(name_of_current(), "NAME2");
  // Out of range: blank buffer, recno unchanged.
  for (int32_t bad : {0, 4, -5}) {
    // Records 0, 4 and -5 do not exist in a table of 3. The result is 1 and not an error, and the
    // blank buffer keeps callers from taking the old record for the new one.
    EXPECT_EQ(table_go(bad), 1);
    EXPECT_EQ(std::string(record_buffer()), std::string(19, ' '));
    EXPECT_EQ(table_recno(), 2);
  }
  EXPECT_EQ(table_bottom(), 0);
  EXPECT_EQ(table_skip(1), MOVE_AT_END);
  // Past the end the handle holds -1, which table_recno reports as 0.
  EXPECT_EQ(table_current()->recno, -1);
  EXPECT_EQ(table_recno(), 0);
  EXPECT_EQ(table_skip(-1), 0);  // back from the end lands on the last record
  EXPECT_EQ(table_recno(), 3);
  EXPECT_EQ(table_top(), 0);
  // Moving up from the first record stays on it, and so does a longer jump such as -5, so the skip
  // of 2 that follows ends on record 3.
  EXPECT_EQ(table_skip(-1), MOVE_AT_TOP);
  EXPECT_EQ(table_recno(), 1);
  EXPECT_EQ(table_skip(-5), MOVE_AT_TOP);
  EXPECT_EQ(table_skip(2), 0);
  EXPECT_EQ(table_recno(), 3);
  EXPECT_EQ(table_skip(0), 0);
  // A table not yet positioned goes to the top first and moves from there.
  table_current()->recno = 0;
  EXPECT_EQ(table_skip(1), 0);
  EXPECT_EQ(table_recno(), 2);

  make_people("empty", 0);
  // With no records even the top is the end, so moves in either direction give the same result.
  EXPECT_EQ(table_top(), MOVE_AT_END);
  EXPECT_EQ(table_current()->recno, -1);
  EXPECT_EQ(table_bottom(), MOVE_AT_END);
  EXPECT_EQ(table_skip(1), MOVE_AT_END);
}

TEST_F(TableTest, WritesAppendAndRewriteInPlace) {
  make_people("w", 2);
  std::vector<uint8_t> b = file_bytes(path("w.dbf"));
  const size_t hl = le16(b, 8), rl = le16(b, 10);
  EXPECT_EQ(le32(b, 4), 2u);
  ASSERT_EQ(b.size(), hl + 2 * rl + 1);
  EXPECT_EQ(b.back(), 0x1A);
  // Ten characters of name and eight of number follow the flag, 19 bytes together. Record 2 starts
  // one record length after the header.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[hl + rl]), rl), " NAME2         3.00");
  EXPECT_EQ(table_recno(), 2);  // the appended record is current

  ASSERT_EQ(table_go(1), 0);
  field_put_text(0, "CHANGED");
  // An argument of 0 appends, while a record number rewrites that record. The file size must stay
  // the same, and the number field, which was not touched, keeps its 1.50.
  ASSERT_EQ(table_write(1), 0);
  b = file_bytes(path("w.dbf"));
  EXPECT_EQ(b.size(), hl + 2 * rl + 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[hl]), rl), " CHANGED       1.50");

  // Delete and recall change only the flag.
  EXPECT_EQ(table_delete(2), 0);
  EXPECT_EQ(table_is_deleted(), 1);
  // The first byte of a record is its flag: '*' for deleted, a blank for live.
  EXPECT_EQ(file_bytes(path("w.dbf"))[hl + rl], '*');
  EXPECT_EQ(table_recall(2), 0);
  EXPECT_EQ(table_is_deleted(), 0);
  EXPECT_EQ(file_bytes(path("w.dbf"))[hl + rl], ' ');
  // A record that does not exist gives 1 and must not be created, which the unchanged count
  // confirms.
  EXPECT_EQ(table_delete(9), 1);
  EXPECT_EQ(table_record_count(), 2);
}

TEST_F(TableTest, FieldPutStoresAndReportsAsTheTypeSays) {
  const FieldDescriptor f[] = {field("C", 'C', 5), field("N72", 'N', 7, 2), field("N52", 'N', 5, 2),
                               field("N40", 'N', 4, 0), field("D", 'D', 8), field("L", 'L', 1),
                               field("M", 'M', 10)};
  ASSERT_GE(table_create(path("put"), f, 7), 0);
  record_blank();
  struct Case {
    int field;
    double value;
    int result;
    const char* stored;
  } numbers[] = {
      {1, 12345.678, -3, "*******"}, {2, 0.5, 0, " 0.50"}, {3, -3, 0, "  -3"}, {1, 12.345, 0, "  12.35"},
  };
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(field_put_number(c.field, c.value), c.result);
    EXPECT_STREQ(field_string(c.field), c.stored);
  }
  EXPECT_EQ(field_put_text(0, "abcdefgh"), 0);
  // Text that is too long is cut to the field without an error, and shorter text is filled up with
  // blanks.
  EXPECT_STREQ(field_string(0), "abcde");
  EXPECT_EQ(field_put_text(0, "ab"), 0);
  EXPECT_STREQ(field_string(0), "ab   ");
  EXPECT_EQ(field_put_text(4, "19920229"), 0);
  EXPECT_STREQ(field_string(4), "19920229");
  // 1993 is no leap year, so 29 February is refused with -2. The field is blanked, so the valid
  // date from before is not kept.
  EXPECT_EQ(field_put_text(4, "19930229"), -2);
  EXPECT_STREQ(field_string(4), "        ");
  // Anything but zero counts as true and is stored as Y.
  EXPECT_EQ(field_put_logical(5, 7), 0);
  EXPECT_STREQ(field_string(5), "Y");
  EXPECT_EQ(field_put_logical(5, 0), 0);
  EXPECT_STREQ(field_string(5), "N");
  EXPECT_EQ(field_put(0, nullptr), -4);
  EXPECT_EQ(field_put_text(6, "7"), -5);
  // Fields are numbered from 0, so 7 is one past the last of the seven.
  EXPECT_EQ(field_put_text(7, "x"), -1);
  // A value of the wrong kind for the field is refused and stores nothing.
  field_put_number(1, 1.5);
  field_put_logical(5, 1);
  field_put_text(0, "kept");
  EXPECT_EQ(field_put_logical(1, 1), -5);
  // Even an empty text is refused by a numeric field; it does not serve as a way to blank it.
  EXPECT_EQ(field_put_text(1, ""), -5);
  EXPECT_EQ(field_put_number(0, 2.0), -5);
  EXPECT_EQ(field_put_number(4, 2.0), -5);
  EXPECT_EQ(field_put_text(5, ""), -5);
  EXPECT_EQ(field_put_number(5, 0.0), -5);
  EXPECT_STREQ(field_string(1), "   1.50");
  EXPECT_STREQ(field_string(0), "kept ");
  EXPECT_STREQ(field_string(4), "        ");
  EXPECT_STREQ(field_string(5), "Y");
  EXPECT_EQ(field_ptr(7), nullptr);
  EXPECT_EQ(field_type(-1), -1);

  // Reading values back.
  field_put_number(1, -12.5);
  EXPECT_DOUBLE_EQ(field_double(1), -12.5);
  // A numeric field of blanks reads as zero, so a blank record needs no special care from the
  // reader.
  std::memset(field_ptr(2), ' ', 5);
  EXPECT_EQ(field_double(2), 0.0);
  for (char c : std::string("YyTt1")) {
    *field_ptr(5) = c;
    EXPECT_EQ(field_logical(5), 1) << c;
  }
  for (char c : std::string("NnFf0 ?")) {
    *field_ptr(5) = c;
    EXPECT_EQ(field_logical(5), 0) << c;
  }
  // Fields that are not logical can be asked too: a number is true unless it is zero, a text goes
  // by its numeric value, and a date gives -1.
  EXPECT_EQ(field_logical(1), 1);
  field_put_text(0, " 0.0");
  EXPECT_EQ(field_logical(0), 0);
  EXPECT_EQ(field_logical(4), -1);

  EXPECT_EQ(field_number("n72"), 1);
  // The name is compared up to the first blank and without regard to case. It must match in full,
  // so N7 does not find N72.
  EXPECT_EQ(field_number("N72 trailing"), 1);
  EXPECT_EQ(field_number("N7"), -1);
  // Turns a field number counted from 1 into one counted from 0, so 1 to 7 are valid here and 8 is
  // not.
  EXPECT_EQ(field_index(1), 0);
  EXPECT_EQ(field_index(8), -1);
}

TEST_F(TableTest, OpenRepairsTheRecordCountAfterACrash) {
  make_people("crash", 3);
  table_close_all();
  std::vector<uint8_t> b = file_bytes(path("crash.dbf"));
  const size_t hl = le16(b, 8), rl = le16(b, 10);
  // A record written past the count: the count wins, the record is cut off.
  std::vector<uint8_t> longer(b.begin(), b.end() - 1);
  longer.insert(longer.end(), b.begin() + static_cast<long>(hl), b.begin() + static_cast<long>(hl + rl));
  longer.push_back(0x1A);
  write_file(path("crash.dbf"), longer);
  ASSERT_GE(table_open(path("crash")), 0) << rec.last_error();
  EXPECT_EQ(table_record_count(), 3);
  b = file_bytes(path("crash.dbf"));
  EXPECT_EQ(b.size(), hl + 3 * rl + 1);
  EXPECT_EQ(b.back(), 0x1A);
  table_close_all();

  // A torn append that covered the end mark: cut back, mark put back.
  std::vector<uint8_t> torn(b.begin(), b.end() - 1);
  torn.insert(torn.end(), {' ', 'X', 'Y'});
  write_file(path("crash.dbf"), torn);
  ASSERT_GE(table_open(path("crash")), 0) << rec.last_error();
  EXPECT_EQ(file_bytes(path("crash.dbf")), b);
  table_close_all();

  // A file cut short of its count keeps the records it has.
  b.resize(hl + 2 * rl + 5);
  write_file(path("crash.dbf"), b);
  ASSERT_GE(table_open(path("crash")), 0) << rec.last_error();
  EXPECT_EQ(table_record_count(), 2);
  EXPECT_EQ(le32(file_bytes(path("crash.dbf")), 4), 2u);
  EXPECT_EQ(table_bottom(), 0);
  EXPECT_EQ(name_of_current(), "NAME2");
  // All three repairs happen without a message to the user.
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(TableTest, FilesThatAreNotTablesAreRefusedAndLeaveNoSlot) {
  // Three bytes are fewer than the 32 of a header, so there is nothing to read field descriptions
  // from.
  write_file(path("short.dbf"), {0x03, 1, 2});
  EXPECT_EQ(table_open(path("short")), -1);
  EXPECT_EQ(rec.last_error(), "File is not a Database: '" + path("short.dbf") + "'");
  std::vector<uint8_t> truncated(64, 0);
  truncated[8] = 0x00;
  truncated[9] = 0x02;  // header length 512, file of 64 bytes
  write_file(path("trunc.dbf"), truncated);
  EXPECT_EQ(table_open(path("trunc.dbf")), -1);
  // Each refusal reports exactly one error.
  EXPECT_EQ(rec.errors.size(), 2u);
  std::vector<uint8_t> negative(64, 0);
  // Makes the header length 0x8000, which turns negative when read as a signed 16-bit number.
  negative[9] = 0x80;
  write_file(path("neg.dbf"), negative);
  EXPECT_EQ(table_open(path("neg.dbf")), -1);
  EXPECT_EQ(table_open(path("missing")), -1);
  EXPECT_EQ(rec.last_error(), "Opening File '" + path("missing.dbf") + "'");
  EXPECT_TRUE(table_list().empty());
  EXPECT_EQ(table_current(), nullptr);
  // The refused files left no current table behind, so a move has nothing to act on and fails with
  // -1 and a message.
  EXPECT_EQ(table_go(1), -1);
  EXPECT_EQ(rec.last_error(), "No Open Database");
}

// A header of two fields (NAME C 5, QTY N 4) and `records` records of
// `count` counted, laid out as a dBASE table of the given version byte.
std::vector<uint8_t> foreign_table(uint8_t version, uint32_t count, int records) {
  // 32 bytes of header, two descriptors of 32 and the closing byte make 97, the same value that
  // goes into byte 8. The count and the number of records are separate arguments, so a header can
  // claim more than the file holds.
  std::vector<uint8_t> b(97, 0);
  b[0] = version;
  b[1] = 124;
  b[2] = 1;
  b[3] = 2;
  // Stores the count in four bytes, lowest first.
  for (int k = 0; k < 4; ++k) b[static_cast<size_t>(4 + k)] = static_cast<uint8_t>(count >> (8 * k));
  b[8] = 97;
  b[10] = 10;  // 1 + 5 + 4
  std::memcpy(&b[32], "NAME", 4);
  b[43] = 'C';
  b[48] = 5;
  std::memcpy(&b[64], "QTY", 3);
  b[75] = 'N';
  b[80] = 4;
  b[96] = 0x0D;
  for (int r = 0; r < records; ++r)
    for (char c : std::string(" ABCDE   7")) b.push_back(static_cast<uint8_t>(c));
  b.push_back(0x1A);
  return b;
}

TEST_F(TableTest, TablesOfOtherProgramsAreRefusedAndLeftAsTheyAre) {
  // Each is counted 10 and holds 3 records, which the repair of a torn
  // append would otherwise cut or count down.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> make;
    const char* format;
  } cases[] = {
      {"Visual FoxPro", [](std::vector<uint8_t>& b) { b[0] = 0x30; }, "Visual FoxPro"},
      {"FoxPro 2 with memo", [](std::vector<uint8_t>& b) { b[0] = 0xF5; }, "FoxPro 2 with memo"},
      {"dBASE 7", [](std::vector<uint8_t>& b) { b[0] = 0x04; }, "dBASE 7"},
      {"dBASE II", [](std::vector<uint8_t>& b) { b[0] = 0x02; }, "dBASE II"},
      {"an unknown version", [](std::vector<uint8_t>& b) { b[0] = 0x45; }, "unknown version"},
      {"a record length not the sum of the fields", [](std::vector<uint8_t>& b) { b[10] = 12; }, "record length"},
      {"descriptors running past the header", [](std::vector<uint8_t>& b) { b[96] = 'X'; }, "field list not ended"},
      {"an unknown field type", [](std::vector<uint8_t>& b) { b[75] = 'Y'; }, "unknown field type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a fresh valid table each time, so every case differs from it in one byte only.
    std::vector<uint8_t> b = foreign_table(0x03, 10, 3);
    c.make(b);
    write_file(path("other.dbf"), b);
    rec.clear();
    EXPECT_EQ(table_open(path("other")), -1);
    EXPECT_EQ(rec.last_error(), "File is not a Database: '" + path("other.dbf") + "' '" + c.format + "'");
    // A refusal must come before any repair: the file keeps its wrong count of 10 and every other
    // byte.
    EXPECT_EQ(file_bytes(path("other.dbf")), b);
    EXPECT_TRUE(table_list().empty());
  }
  // The same table as a dBASE III or IV one opens, and its count is repaired.
  for (uint8_t version : {0x03, 0x83, 0x8B}) {
    SCOPED_TRACE(version);
    write_file(path("ours.dbf"), foreign_table(version, 10, 3));
    ASSERT_GE(table_open(path("ours")), 0) << rec.last_error();
    // The file length decides: 97 + 3 * 10 + 1 = 128 bytes hold three records, whatever the header
    // claims.
    EXPECT_EQ(table_record_count(), 3);
    EXPECT_EQ(le32(file_bytes(path("ours.dbf")), 4), 3u);
    table_close_all();
  }
}

TEST_F(TableTest, NamesAreFoundWithoutCaseAndTablesByTheirFile) {
  const FieldDescriptor f[] = {field("A", 'C', 2)};
  ASSERT_GE(table_create(path("Upper"), f, 1), 0);
  table_close_all();
  // Gives the file an upper-case name on disk, which the lower-case open below must still find.
  // The handle then keeps the spelling found on disk.
  ASSERT_EQ(std::rename(path("Upper.dbf").c_str(), path("CUST.DBF").c_str()), 0);
  const int t = table_open(path("cust"));
  ASSERT_GE(t, 0) << rec.last_error();
  EXPECT_EQ(table_current()->path, path("CUST.DBF"));
  // The same file by another name is the same open table.
  EXPECT_EQ(table_open(dir + "/./Cust.Dbf"), t);
  EXPECT_EQ(table_find(path("CUST")), t);
  EXPECT_EQ(table_find(path("other")), -1);
  EXPECT_EQ(table_list().size(), 1u);
  // A backslash is a separator; the new file gets a lower-case extension.
  ASSERT_GE(table_create(dir + "\\made", f, 1), 0);
  struct stat st{};
  EXPECT_EQ(stat(path("made.dbf").c_str(), &st), 0);

  // With the extension the file name alone has 147 characters. Opening and creating both refuse
  // it, and the message gives the full name.
  const std::string long_name = dir + "/" + std::string(143, 'x');
  EXPECT_EQ(table_open(long_name), -1);
  EXPECT_EQ(rec.last_error(), engine_message(ERR_OPEN, {long_name + ".dbf"}));
  EXPECT_EQ(table_create(long_name, f, 1), -1);
  EXPECT_EQ(rec.last_error(), engine_message(ERR_CREATE, {long_name + ".dbf"}));
}

TEST_F(TableTest, TablesFormAListAndCloseToTheFirst) {
  const int a = make_people("a", 1);
  const int b = make_people("b", 1);
  const int c = make_people("c", 1);
  EXPECT_EQ(table_list(), (std::vector<int>{a, b, c}));
  // Selecting returns the table that was current before. An invalid number such as 99 also returns
  // the current one but leaves the selection alone.
  EXPECT_EQ(table_select(b), c);
  EXPECT_EQ(table_select(99), b);
  EXPECT_EQ(table_current_number(), b);
  ASSERT_EQ(table_close(), 0);
  // Closing b makes the first table of the list current, not its neighbour c.
  EXPECT_EQ(table_current_number(), a);
  EXPECT_EQ(table_list(), (std::vector<int>{a, c}));
  // Slots are reused; numbers of open tables never move.
  const int d = make_people("d", 1);
  EXPECT_EQ(d, b);
  EXPECT_EQ(table_close_all(), 0);
  EXPECT_EQ(table_current_number(), -1);
  EXPECT_EQ(table_close(), -1);
  EXPECT_EQ(rec.last_error(), "No Open Database");
}

TEST_F(TableTest, ThePoolGrowsAndRefusesBadReleases) {
  // The work area does not exist until engine_init has run. Writing to its last byte then checks
  // that it has its full size.
  EXPECT_EQ(expression_work_area(), nullptr);
  ASSERT_EQ(engine_init(), 0);
  ASSERT_NE(expression_work_area(), nullptr);
  expression_work_area()[EXPRESSION_WORK_SIZE - 1] = 'x';
  std::vector<int> numbers;
  for (int i = 0; i < 16; ++i) numbers.push_back(make_people("t" + std::to_string(i), 0));
  // Slots are handed out in order from 0, and the open tables keep their numbers while the pool
  // grows.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(numbers[static_cast<size_t>(i)], i);
  Pool<int> pool(2, 1);
  // Slot 5 was never handed out, so freeing it is reported and returns -1.
  EXPECT_EQ(pool.H4FREE(5), -1);
  EXPECT_EQ(rec.last_error(), "Overwritten Memory 'H4FREE'");
  // Two items of 30000 bytes can be had from the pool. A third would bring it to 90000 bytes and
  // is refused with -1 and a message.
  struct Big {
    char bytes[30000];
  };
  Pool<Big> big(2, 1);
  EXPECT_GE(big.h4create(), 0);
  EXPECT_GE(big.h4create(), 0);
  EXPECT_EQ(big.h4create(), -1);
  EXPECT_EQ(rec.last_error(), "Memory Allocation Error 'h4create()'");
}

TEST_F(TableTest, CloseMovesTheHeaderDateOnlyForward) {
  make_people("dated", 0);
  table_close_all();
  std::vector<uint8_t> b = file_bytes(path("dated.dbf"));
  b[1] = 99;  // 1999 on disk
  write_file(path("dated.dbf"), b);
  ASSERT_GE(table_open(path("dated")), 0);
  table_close();
  // Opening and closing alone is not a change, so the old date remains.
  EXPECT_EQ(file_bytes(path("dated.dbf"))[1], 99);  // nothing written, nothing changed
  ASSERT_GE(table_open(path("dated")), 0);
  record_blank();
  // One append is enough for the close to bring the date up to the current one.
  ASSERT_EQ(table_write(0), 0);
  table_close();
  b = file_bytes(path("dated.dbf"));
  EXPECT_EQ(b[1], 126);
  EXPECT_EQ(b[2], 12);
  EXPECT_EQ(b[3], 20);
  // A date on disk later than ours stays.
  b[1] = 127;
  write_file(path("dated.dbf"), b);
  ASSERT_GE(table_open(path("dated")), 0);
  record_blank();
  ASSERT_EQ(table_write(0), 0);
  table_close();
  EXPECT_EQ(file_bytes(path("dated.dbf"))[1], 127);
}

TEST_F(TableTest, RecordCountFollowsTheFileLength) {
  make_people("grow", 2);
  std::vector<uint8_t> b = file_bytes(path("grow.dbf"));
  const size_t hl = le16(b, 8), rl = le16(b, 10);
  // Another program appends a record behind our back.
  b.pop_back();
  b.insert(b.end(), b.begin() + static_cast<long>(hl), b.begin() + static_cast<long>(hl + rl));
  b.push_back(0x1A);
  write_file(path("grow.dbf"), b);
  // The header still counts 2 and the table was open all along, so the third record can only have
  // been found from the file's length.
  EXPECT_EQ(table_record_count(), 3);
  EXPECT_EQ(table_go(3), 0);
  EXPECT_EQ(name_of_current(), "NAME1");
  // And cuts it back again: the record is gone, not an error.
  b.resize(hl + 2 * rl + 1);
  write_file(path("grow.dbf"), b);
  EXPECT_EQ(table_go(3), 1);
  EXPECT_TRUE(rec.errors.empty());
  EXPECT_EQ(table_go(2), 0);
}

}  // namespace
