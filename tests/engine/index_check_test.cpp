// The index test of one index: each fault it looks for, made in a file on
// purpose, gives its own result.
#include <sys/stat.h>

#include <cstdio>

#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexCheckTest : public IndexTest {
 protected:
  // A table of 100 records K00001.. and its index, closed again.
  void make_hundred() {
    std::vector<std::string> names;
    char text[16];
    for (int i = 1; i <= 100; ++i) {
      std::snprintf(text, sizeof text, "K%05d", i);
      names.push_back(text);
    }
    make_names("t", names);
    ASSERT_GE(index_create(path("t"), "NAME", false), 0);
    engine_reset();
  }

  // Opens the table and its index again after the file was changed.
  int reopen() {
    EXPECT_GE(table_open(path("t")), 0);
    const int i = index_open(path("t"));
    EXPECT_GE(i, 0) << rec.last_error();
    return i;
  }

  // Entry e of block b of t.ndx (entry length 18).
  static size_t entry_at(int block, int e) { return static_cast<size_t>(block) * 512 + 4 + 18 * e; }
};

TEST_F(IndexCheckTest, FaultsMadeInTheFileAreFound) {
  make_hundred();
  const std::vector<uint8_t> good = file_bytes(path("t.ndx"));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int result;
  };
  const Case cases[] = {
      {"accurate", [](std::vector<uint8_t>&) {}, CHECK_ACCURATE},
      {"two entries swapped",
       [](std::vector<uint8_t>& b) {
         std::swap_ranges(b.begin() + static_cast<long>(entry_at(1, 0)),
                          b.begin() + static_cast<long>(entry_at(1, 1)),
                          b.begin() + static_cast<long>(entry_at(1, 1)));
       },
       CHECK_OUT_OF_ORDER},
      {"one record twice",
       [](std::vector<uint8_t>& b) {
         std::copy(b.begin() + static_cast<long>(entry_at(1, 0)),
                   b.begin() + static_cast<long>(entry_at(1, 1)),
                   b.begin() + static_cast<long>(entry_at(1, 1)));
       },
       CHECK_TWO_ENTRIES},
      {"a key that is not its record's",
       [](std::vector<uint8_t>& b) { b[entry_at(1, 3) + 8 + 5] = '9'; },
       CHECK_KEY_OUT_OF_DATE},
      {"a record beyond the table", [](std::vector<uint8_t>& b) { b[entry_at(4, 15) + 4] = 101; },
       CHECK_NO_SUCH_RECORD},
      {"a record without a key",  // the last leaf loses its last entry
       [](std::vector<uint8_t>& b) { b[4 * 512] = 15; }, 100},
      {"a branch key that is not the highest below it",
       [](std::vector<uint8_t>& b) { b[entry_at(5, 1) + 8 + 5] = '7'; },  // K00056 -> K00057
       CHECK_BRANCH_KEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_reset();
    index_reset();
    std::vector<uint8_t> b = good;
    c.damage(b);
    write_file(path("t.ndx"), b);
    const int i = reopen();
    EXPECT_EQ(tested(i), c.result) << rec.last_error();
  }
}

TEST_F(IndexCheckTest, ARecordAppendedWithoutTheIndexIsNamed) {
  make_hundred();
  ASSERT_GE(table_open(path("t")), 0);
  ASSERT_EQ(append("LATE", 1), 0);
  const int i = index_open(path("t"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(tested(i), 101);
}

TEST_F(IndexCheckTest, AnIndexOfAnotherTableIsOutOfDate) {
  make_names("other", {"X", "Y"});
  ASSERT_GE(index_create(path("other"), "NAME", false), 0);
  engine_reset();
  make_names("t", {"A", "B"});
  const int i = index_open(path("other"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(tested(i), CHECK_KEY_OUT_OF_DATE);
}

TEST_F(IndexCheckTest, EmptyTableAndIndex) {
  make_names("t", {"A"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  engine_reset();
  // The table emptied behind the index's back: its key names no record.
  std::vector<uint8_t> t = file_bytes(path("t.dbf"));
  const uint16_t header = le16(t, 8);
  t.resize(header + 1u);
  t[header] = 0x1A;
  t[4] = t[5] = t[6] = t[7] = 0;
  write_file(path("t.dbf"), t);
  ASSERT_GE(table_open(path("t")), 0);
  const int j = index_open(path("t"));
  ASSERT_GE(j, 0);
  EXPECT_EQ(tested(j), CHECK_NO_SUCH_RECORD);
  ASSERT_EQ(index_build(j), 0);
  unlock(-1);
  EXPECT_EQ(tested(j), CHECK_ACCURATE);
}

TEST_F(IndexCheckTest, EscapeAbortsTheTest) {
  make_hundred();
  const int i = reopen();
  rec.clear();
  rec.escapes = {0, 0, 0, 1};
  EXPECT_EQ(tested(i), CHECK_ABORTED);
  EXPECT_EQ(rec.progress.size(), 4u);
  EXPECT_EQ(rec.progress.back(), (std::pair<uint32_t, uint32_t>{4, 100}));
}

TEST_F(IndexCheckTest, TablesBeyondTheBitmapAreNotTested) {
  make_hundred();
  // The table grows to one record more than the test takes (its records
  // are never read: the count alone decides).
  const int32_t n = CHECK_MAX_RECORDS + 1;
  std::vector<uint8_t> t = file_bytes(path("t.dbf"));
  const uint32_t header = le16(t, 8);
  const uint32_t length = le16(t, 10);
  t[4] = static_cast<uint8_t>(n);
  t[5] = static_cast<uint8_t>(n >> 8);
  t[6] = static_cast<uint8_t>(n >> 16);
  t[7] = 0;
  write_file(path("t.dbf"), std::vector<uint8_t>(t.begin(), t.begin() + header));
  ASSERT_EQ(truncate(path("t.dbf").c_str(), header + static_cast<off_t>(n) * length + 1), 0);
  const int i = reopen();
  EXPECT_EQ(tested(i), CHECK_TOO_MANY_RECORDS);
}

}  // namespace
