// Memo files: block use and reuse in both layouts, reading limits, the
// header name check, memo files of other programs, the layout a file keeps
// whatever the setting, and memo locks.
#include <cstring>

#include "engine_fixture.h"

using namespace engine;
using namespace engine_test;

namespace {

class MemoTest : public EngineTest {
 protected:
  // A table NAME C 8, NOTES M with n blank records; the memo field is 1.
  int make_memo_table(const std::string& name, int n) {
    const FieldDescriptor f[] = {field("NAME", 'C', 8), field("NOTES", 'M', 10)};
    const int t = table_create(path(name), f, 2);
    EXPECT_GE(t, 0) << rec.last_error();
    for (int i = 0; i < n; ++i) {
      record_blank();
      EXPECT_EQ(table_write(0), 0);
    }
    return t;
  }
  std::string read_memo(int t, int32_t recno, int max = MEMO_TEXT_MAX) {
    std::vector<char> buffer(static_cast<size_t>(max), '?');
    buffer[0] = '\0';
    const int n = memo_read(1, t, max, buffer.data(), recno);
    EXPECT_GE(n, 0) << rec.last_error();
    return n < 0 ? "<failed>" : std::string(buffer.data(), static_cast<size_t>(n));
  }
  int write_memo(int t, int32_t recno, const std::string& text) {
    return memo_write(1, t, static_cast<int>(text.size()), text.data(), recno);
  }
  std::string stored_field(int t, int32_t recno) {
    const int previous = table_select(t);
    table_go(recno);
    std::string s = field_string(1);
    table_select(previous);
    return s;
  }
  uint32_t next_free() { return le32(file_bytes(path("m.dbt")), 0); }
};

TEST_F(MemoTest, DbaseIIIBlocksAreAppendedAndReusedWhileTheyFit) {
  memo_set_type(MEMO_TYPE_III);
  const int t = make_memo_table("m", 4);
  ASSERT_EQ(write_memo(t, 1, "short note"), 10);
  EXPECT_EQ(stored_field(t, 1), "         1");
  EXPECT_EQ(next_free(), 2u);
  std::vector<uint8_t> m = file_bytes(path("m.dbt"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&m[512]), 10), "short note");
  EXPECT_EQ(m[522], 0x1A);  // two end marks, as dBASE writes them
  EXPECT_EQ(m[523], 0x1A);
  EXPECT_EQ(read_memo(t, 1), "short note");

  // 512 characters need a second block for the end mark.
  ASSERT_EQ(write_memo(t, 2, std::string(512, 'a')), 512);
  EXPECT_EQ(stored_field(t, 2), "         2");
  EXPECT_EQ(next_free(), 4u);

  // 700 characters take blocks 4-5; 900 still fit there, 1100 do not.
  ASSERT_EQ(write_memo(t, 3, std::string(700, 'b')), 700);
  EXPECT_EQ(stored_field(t, 3), "         4");
  EXPECT_EQ(next_free(), 6u);
  ASSERT_EQ(write_memo(t, 3, std::string(900, 'c')), 900);
  EXPECT_EQ(stored_field(t, 3), "         4");
  EXPECT_EQ(next_free(), 6u);
  EXPECT_EQ(read_memo(t, 3), std::string(900, 'c'));
  ASSERT_EQ(write_memo(t, 3, std::string(1100, 'd')), 1100);
  EXPECT_EQ(stored_field(t, 3), "         6");
  EXPECT_EQ(next_free(), 9u);
  EXPECT_EQ(read_memo(t, 3), std::string(1100, 'd'));
  // A short text rewrites its own first block.
  ASSERT_EQ(write_memo(t, 1, "shorter"), 7);
  EXPECT_EQ(stored_field(t, 1), "         1");
  EXPECT_EQ(read_memo(t, 1), "shorter");
  // Both end marks must fit: 510 characters take one block, 511 two.
  ASSERT_EQ(write_memo(t, 4, std::string(510, 'e')), 510);
  EXPECT_EQ(next_free(), 10u);
  ASSERT_EQ(write_memo(t, 4, std::string(511, 'f')), 511);
  EXPECT_EQ(stored_field(t, 4), "        10");
  EXPECT_EQ(next_free(), 12u);
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(MemoTest, ReadingStopsAtTheCallersRoomAndAtBlankFields) {
  const int t = make_memo_table("m", 3);
  const std::string long_text(6000, 'x');
  ASSERT_EQ(write_memo(t, 1, long_text), 6000);
  EXPECT_EQ(read_memo(t, 1, 5120).size(), 5119u);
  memo_close(t);
  memo_set_type(MEMO_TYPE_III);
  ASSERT_EQ(write_memo(t, 2, long_text), 6000);
  EXPECT_EQ(read_memo(t, 2, 5120).size(), 5119u);
  EXPECT_EQ(read_memo(t, 1, 100), std::string(99, 'x'));  // a dBASE IV memo read under the III setting

  char buffer[8] = "keep";
  EXPECT_EQ(memo_read(1, t, 8, buffer, 3), 0);  // blank block number
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(memo_read(1, t, 8, buffer, 9), 0);  // no such record
  EXPECT_STREQ(buffer, "");
}

TEST_F(MemoTest, DbaseIVSpaceGoesBackToTheFreeListAndIsReused) {
  memo_set_type(MEMO_TYPE_IV);
  const int t = make_memo_table("m", 3);
  ASSERT_EQ(write_memo(t, 1, std::string(600, 'a')), 600);  // 608 bytes: blocks 1-2
  EXPECT_EQ(stored_field(t, 1), "0000000001");
  std::vector<uint8_t> m = file_bytes(path("m.dbt"));
  EXPECT_EQ(m[512], 0xFF);
  EXPECT_EQ(m[513], 0xFF);
  EXPECT_EQ(le16(m, 514), 8);
  EXPECT_EQ(le32(m, 516), 608u);
  EXPECT_EQ(next_free(), 3u);
  ASSERT_EQ(write_memo(t, 2, "second"), 6);
  EXPECT_EQ(stored_field(t, 2), "0000000003");
  EXPECT_EQ(next_free(), 4u);

  // An empty text frees blocks 1-2 and blanks the field.
  ASSERT_EQ(write_memo(t, 1, ""), 0);
  EXPECT_EQ(stored_field(t, 1), "          ");
  m = file_bytes(path("m.dbt"));
  EXPECT_EQ(le32(m, 0), 1u);         // the list starts at the freed run
  EXPECT_EQ(le32(m, 512), 4u);       // which leads to the end of the file
  EXPECT_EQ(le32(m, 516), 2u);       // and is two blocks long
  // A memo of the same size takes them again.
  ASSERT_EQ(write_memo(t, 3, std::string(600, 'c')), 600);
  EXPECT_EQ(stored_field(t, 3), "0000000001");
  EXPECT_EQ(next_free(), 4u);
  // A smaller memo takes the front of a run and leaves the rest listed.
  ASSERT_EQ(write_memo(t, 3, ""), 0);
  ASSERT_EQ(write_memo(t, 1, "tiny"), 4);
  EXPECT_EQ(stored_field(t, 1), "0000000001");
  m = file_bytes(path("m.dbt"));
  EXPECT_EQ(le32(m, 0), 2u);
  EXPECT_EQ(le32(m, 2 * 512), 4u);
  EXPECT_EQ(le32(m, 2 * 512 + 4), 1u);
  // A rewrite takes the first run that fits, here the one before its own
  // blocks, and its old block joins the list in block order.
  ASSERT_EQ(write_memo(t, 2, "second, longer"), 14);
  EXPECT_EQ(stored_field(t, 2), "0000000002");
  m = file_bytes(path("m.dbt"));
  EXPECT_EQ(le32(m, 0), 3u);
  EXPECT_EQ(le32(m, 3 * 512), 4u);
  EXPECT_EQ(le32(m, 3 * 512 + 4), 1u);
  EXPECT_EQ(read_memo(t, 1), "tiny");
  EXPECT_EQ(read_memo(t, 2), "second, longer");
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(MemoTest, TheHeaderNameMustMatchUnderTheDbaseIVType) {
  memo_set_type(MEMO_TYPE_IV);
  make_memo_table("m", 1);
  table_close_all();
  std::vector<uint8_t> m = file_bytes(path("m.dbt"));
  std::memcpy(&m[8], "OTHER\0\0\0", 8);
  write_file(path("m.dbt"), m);
  const int t = table_open(path("m"));
  ASSERT_GE(t, 0);
  EXPECT_EQ(write_memo(t, 1, "x"), -1);
  EXPECT_EQ(rec.last_error(), "Memo File Name Inconsistency 'File Name: ' '" + path("m.dbt") + "'");
  EXPECT_EQ(table_current()->memo_fd, -1);
  memo_set_type(MEMO_TYPE_III);
  EXPECT_EQ(write_memo(t, 1, "x"), 1);  // opened plainly, no check
  // memo_set_name puts the table's name back.
  memo_close(t);
  ASSERT_EQ(memo_set_name(path("m.dbf")), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file_bytes(path("m.dbt"))[8])), "M");
  memo_set_type(MEMO_TYPE_IV);
  EXPECT_EQ(read_memo(t, 1), "x");
}

TEST_F(MemoTest, OtherProgramsDbaseIIIMemoFilesKeepTheirLayout) {
  // What python3-dbf and Perl XBase write: next free block, no name, no mark.
  const FieldDescriptor f[] = {field("NAME", 'C', 8), field("NOTES", 'M', 10)};
  const int t = table_create(path("m"), f, 2);
  ASSERT_GE(t, 0);
  std::vector<uint8_t> m(1024, 0);
  m[0] = 2;
  std::memcpy(&m[512], "from elsewhere\x1a\x1a", 16);
  write_file(path("m.dbt"), m);
  record_blank();
  field_put_text(0, "X");
  std::memcpy(field_ptr(1), "         1", 10);
  ASSERT_EQ(table_write(0), 0);
  memo_close(t);
  memo_set_type(MEMO_TYPE_IV);
  EXPECT_EQ(read_memo(t, 1), "from elsewhere");
  EXPECT_EQ(table_current()->memo_layout, MEMO_TYPE_III);
  ASSERT_EQ(write_memo(t, 1, std::string(600, 'n')), 600);
  EXPECT_EQ(stored_field(t, 1), "         2");  // blanks, dBASE III style
  m = file_bytes(path("m.dbt"));
  EXPECT_EQ(le32(m, 0), 4u);
  EXPECT_EQ(m[1024], 'n');  // no length header
  EXPECT_EQ(m[1024 + 600], 0x1A);
  EXPECT_EQ(m[18], 0);  // the file is not marked as ours
  EXPECT_EQ(read_memo(t, 1), std::string(600, 'n'));
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(MemoTest, AMemoFileKeepsTheLayoutOfItsMemosWhateverTheSetting) {
  // dBASE IV with block 1 freed and block 2 in use: written under the
  // dBASE III setting, a long memo must not run from block 1 into block 2.
  memo_set_type(MEMO_TYPE_IV);
  int t = make_memo_table("m", 3);
  ASSERT_EQ(write_memo(t, 1, "first"), 5);
  ASSERT_EQ(write_memo(t, 2, "second"), 6);
  ASSERT_EQ(write_memo(t, 1, ""), 0);
  memo_close(t);
  memo_set_type(MEMO_TYPE_III);
  ASSERT_EQ(write_memo(t, 3, std::string(600, 'c')), 600);
  EXPECT_EQ(table_current()->memo_layout, MEMO_TYPE_IV);
  EXPECT_EQ(stored_field(t, 3), "0000000003");
  EXPECT_EQ(read_memo(t, 2), "second");
  EXPECT_EQ(read_memo(t, 3), std::string(600, 'c'));
  ASSERT_EQ(write_memo(t, 1, "short"), 5);  // the freed block, taken again
  EXPECT_EQ(stored_field(t, 1), "0000000001");
  memo_close(t);
  ASSERT_EQ(write_memo(t, 2, "second, again"), 13);  // block 1 holds a memo now
  EXPECT_EQ(table_current()->memo_layout, MEMO_TYPE_IV);

  // dBASE III with a short first memo, written under the dBASE IV setting:
  // appended with its end marks, the block number in blanks.
  t = make_memo_table("n", 3);
  ASSERT_EQ(write_memo(t, 1, "ab"), 2);
  ASSERT_EQ(write_memo(t, 2, "xyz"), 3);
  EXPECT_EQ(table_current()->memo_layout, MEMO_TYPE_III);
  memo_close(t);
  memo_set_type(MEMO_TYPE_IV);
  ASSERT_EQ(write_memo(t, 3, "four"), 4);
  EXPECT_EQ(table_current()->memo_layout, MEMO_TYPE_III);
  EXPECT_EQ(stored_field(t, 3), "         3");
  const std::vector<uint8_t> m = file_bytes(path("n.dbt"));
  ASSERT_GE(m.size(), 3u * 512 + 6);
  EXPECT_EQ(std::string(m.begin() + 3 * 512, m.begin() + 3 * 512 + 6), "four\x1a\x1a");
  EXPECT_EQ(read_memo(t, 1), "ab");
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(MemoTest, OversizedEntriesAndMemoLocksAreReported) {
  memo_set_type(MEMO_TYPE_IV);
  const int t = make_memo_table("m", 2);
  ASSERT_EQ(write_memo(t, 1, "abc"), 3);
  std::vector<uint8_t> m = file_bytes(path("m.dbt"));
  m[516] = 0x00;
  m[517] = 0x80;  // a total length of 32768
  write_file(path("m.dbt"), m);
  char buffer[64];
  EXPECT_EQ(memo_read(1, t, 64, buffer, 1), -1);
  EXPECT_EQ(rec.last_error(), "Memo File Entry is over 32767 Bytes '" + path("m.dbt") + "'");

  int h = -1;
  ASSERT_TRUE(platform::files().open(path("m.dbt"), platform::Access::read_write, platform::Share::deny_none,
                                     platform::Create::open_existing, &h).ok());
  ASSERT_TRUE(platform::files().lock(h, 512, 10).ok());
  EXPECT_EQ(memo_read(1, t, 64, buffer, 1), -1);
  EXPECT_EQ(rec.last_error(), "Record already in use, file '" + path("m.dbt") + "'");
  EXPECT_EQ(write_memo(t, 2, "new"), -1);
  EXPECT_EQ(rec.last_error(), "File already in use: '" + path("m.dbt") + "'");
  EXPECT_EQ(stored_field(t, 2), "          ");  // the record was not touched
  platform::files().close(h);
  EXPECT_EQ(write_memo(t, 2, "new"), 3);
}

}  // namespace
