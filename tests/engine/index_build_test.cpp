// Index files as built from their tables: the header of each key shape,
// the block layout of a build, the order of equal keys, runs through the
// work file, the size refusals, Esc, and what a failed build leaves.
#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include "index_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexBuildTest : public IndexTest {
 protected:
  // Files whose names start with D3 in the test directory (work files).
  int work_files() {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "D3", 2) == 0) ++n;
    closedir(d);
    return n;
  }

  std::vector<std::string> numbered(int n, const char* prefix = "K") {
    std::vector<std::string> v;
    char text[32];
    for (int i = 1; i <= n; ++i) {
      std::snprintf(text, sizeof text, "%s%05d", prefix, i);
      v.push_back(text);
    }
    return v;
  }
};

TEST_F(IndexBuildTest, HeaderOfEveryKeyShape) {
  struct Case {
    const char* expression;
    int field_length;
    int key_length, entry_length, keys_per_block;
    bool numeric;
  };
  const Case cases[] = {
      {"NAME", 10, 10, 18, 28, false},
      {"NAME", 9, 9, 18, 28, false},
      {"NAME", 100, 100, 108, 4, false},
      {"NAME", 1, 1, 10, 50, false},
      {"NUM", 10, 8, 16, 31, true},
      {"BORN", 10, 8, 16, 31, true},
      {"SUBSTR(NAME,1,3)+DTOS(BORN)", 10, 11, 20, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on NAME C " + std::to_string(c.field_length));
    engine_reset();
    index_reset();
    make_names("t", {"B", "A"}, c.field_length);
    const int i = index_create(path("t"), c.expression, false);
    ASSERT_GE(i, 0) << rec.last_error();
    EXPECT_EQ(tested(i), 0);
    ASSERT_EQ(index_close(i), 0);
    const std::vector<uint8_t> b = file_bytes(path("t.ndx"));
    ASSERT_EQ(b.size(), 1024u);  // the header and one leaf as root
    EXPECT_EQ(le32(b, 0), 1u);
    EXPECT_EQ(le32(b, 4), 2u);
    EXPECT_EQ(le32(b, 8), 0u);
    EXPECT_EQ(le16(b, 12), c.key_length);
    EXPECT_EQ(le16(b, 14), c.keys_per_block);
    EXPECT_EQ(le16(b, 16), c.numeric ? 1 : 0);
    EXPECT_EQ(le16(b, 18), c.entry_length);
    EXPECT_EQ(le16(b, 22), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[24]), c.expression);
    EXPECT_TRUE(std::all_of(b.begin() + 280, b.begin() + 512, [](uint8_t v) { return v == 0; }));
    // The leaf: two entries in key order, A (record 2) before B.
    EXPECT_EQ(le16(b, 512), 2);
    EXPECT_EQ(le32(b, 516), 0u);
    EXPECT_EQ(le32(b, 520), c.numeric ? 1u : 2u);
  }
}

TEST_F(IndexBuildTest, UniqueFlagIsTheWord256) {
  make_names("t", {"A", "B"});
  const int i = index_create(path("t"), "NAME", true);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(tested(i), 0);
  engine_reset();
  const std::vector<uint8_t> b = file_bytes(path("t.ndx"));
  EXPECT_EQ(b[22], 0);
  EXPECT_EQ(b[23], 1);
}

TEST_F(IndexBuildTest, EmptyTableGivesTwoBlocks) {
  make_names("t", {});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(index_top(i), SEEK_EOF);
  EXPECT_EQ(tested(i), 0);
  engine_reset();
  const std::vector<uint8_t> b = file_bytes(path("t.ndx"));
  ASSERT_EQ(b.size(), 1024u);
  EXPECT_EQ(le32(b, 0), 1u);
  EXPECT_EQ(le32(b, 4), 2u);
  EXPECT_TRUE(std::all_of(b.begin() + 512, b.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(IndexBuildTest, HundredRecordsLayout) {
  make_names("t", numbered(100));
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(tested(i), 0);
  engine_reset();
  const NdxTree t = read_ndx(path("t.ndx"));
  ASSERT_EQ(t.problem, "");
  EXPECT_EQ(t.root, 5);
  EXPECT_EQ(t.next_block, 6);
  EXPECT_EQ(t.file_blocks, 6u);
  EXPECT_EQ(t.leaf_counts, (std::vector<int>{28, 28, 28, 16}));
  const std::vector<uint8_t> b = file_bytes(path("t.ndx"));
  // Leaves at blocks 1 to 4, the root at 5 with three keys and a fourth
  // child; every branch entry carries the highest key of its leaf.
  const size_t root = 5 * 512;
  EXPECT_EQ(le16(b, root), 3);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(le32(b, root + 4 + 18 * e), static_cast<uint32_t>(e + 1));
    EXPECT_EQ(le32(b, root + 8 + 18 * e), 0u);
    const int last = e < 3 ? 28 * (e + 1) : 100;
    char key[16];
    std::snprintf(key, sizeof key, "K%05d    ", last);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[root + 12 + 18 * e]), 10), key);
  }
  ASSERT_EQ(t.entries.size(), 100u);
  for (int r = 1; r <= 100; ++r) EXPECT_EQ(t.entries[static_cast<size_t>(r - 1)].second, r);
}

TEST_F(IndexBuildTest, EqualKeysAreInRecordNumberOrder) {
  // Record 256 after 255, not before record 1: the build files equal keys
  // the way upkeep does.
  make_names("t", std::vector<std::string>(300, "SAME"));
  for (const char* expression : {"NAME", "NUM*0"}) {
    SCOPED_TRACE(expression);
    const int i = index_create(path("t"), expression, false);
    ASSERT_GE(i, 0) << rec.last_error();
    const auto keys = walk(i);
    ASSERT_EQ(keys.size(), 300u);
    for (int r = 1; r <= 300; ++r) EXPECT_EQ(keys[static_cast<size_t>(r - 1)].second, r);
    EXPECT_EQ(tested(i), 0);
    index_close(i);
  }
}

TEST_F(IndexBuildTest, NoBranchIsLeftWithASingleChild) {
  // With 28 keys a leaf, these sizes fill the last block of some level with
  // one entry: the level of one block becomes the root, and a last branch
  // takes one entry from the one before it.
  for (int n : {28, 29, 28 * 29, 28 * 29 + 1, 28 * 30, 28 * 29 * 29 + 28}) {
    SCOPED_TRACE(n);
    engine_reset();
    index_reset();
    make_names("t", numbered(n));
    const int i = index_create(path("t"), "NAME", false);
    ASSERT_GE(i, 0) << rec.last_error();
    EXPECT_EQ(tested(i), 0);
    table_close();
    const NdxTree t = read_ndx(path("t.ndx"));
    ASSERT_EQ(t.problem, "");
    EXPECT_EQ(t.branches_of_one, 0);
    EXPECT_EQ(t.entries.size(), static_cast<size_t>(n));
    EXPECT_EQ(static_cast<size_t>(t.next_block), t.file_blocks);
    EXPECT_EQ(t.root, t.next_block - 1);
  }
}

TEST_F(IndexBuildTest, ManyRunsMergeThroughAWorkFileThatIsRemoved) {
  std::vector<std::string> names;
  for (int k = 0; k < 5000; ++k) names.push_back("N" + std::to_string((k * 7919) % 5000));
  make_names("t", names);
  // Runs of 80 records: 63 of them.
  index_limits().sort_buffer_max = 80 * (10 + 4);
  platform::FaultyFiles counting(platform::files());
  platform::set_files(&counting);
  const int opens_before = counting.calls(platform::FileOp::open);
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(counting.calls(platform::FileOp::open) - opens_before, 2);  // the index and the work file
  EXPECT_EQ(counting.calls(platform::FileOp::remove), 2);  // the old index, the work file
  EXPECT_EQ(work_files(), 0);
  EXPECT_EQ(tested(i), 0);
  const auto keys = walk(i);
  ASSERT_EQ(keys.size(), 5000u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  platform::set_files(nullptr);
}

TEST_F(IndexBuildTest, OneRunNeedsNoWorkFile) {
  make_names("t", numbered(2000));
  platform::FaultyFiles counting(platform::files());
  platform::set_files(&counting);
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(counting.calls(platform::FileOp::open), 1);  // the index only
  EXPECT_EQ(tested(i), 0);
  platform::set_files(nullptr);
}

TEST_F(IndexBuildTest, TablesBeyondTheSortBufferAreRefused) {
  make_names("t", numbered(100));
  // Ten records a run and at most three runs hold fewer than 30 records.
  index_limits().sort_buffer_max = 10 * 14;
  index_limits().max_runs = 3;
  EXPECT_LT(index_create(path("t"), "NAME", false), 0);
  EXPECT_EQ(rec.last_error(),
            "Building Index File '" + path("t.ndx") + "' 'Too Many Records to Index.'");
  // With 600 runs allowed, eleven records a run hold it.
  index_limits().sort_buffer_max = 11 * 14;
  index_limits().max_runs = 600;
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexBuildTest, DefaultBoundIndexesTenMillionRecordsOfTwentyByteKeys) {
  const IndexLimits lim;
  const size_t records_a_run = lim.sort_buffer_max / (20 + 4);
  EXPECT_GT(std::min<size_t>(records_a_run, static_cast<size_t>(lim.max_runs)) * records_a_run,
            10000000u);
}

TEST_F(IndexBuildTest, UniqueBuildOverEqualKeysFails) {
  make_names("t", {"A", "B", "A"});
  EXPECT_LT(index_create(path("t"), "NAME", true), 0);
  EXPECT_EQ(rec.last_error(), "Key is not Unique '" + path("t.ndx") + "'");
  EXPECT_EQ(index_find(path("t")), -1);
}

TEST_F(IndexBuildTest, KeyShapeRefusals) {
  const FieldDescriptor f[] = {field("NAME", 'C', 101), field("OK", 'L', 1)};
  ASSERT_GE(table_create(path("w"), f, 2), 0);
  EXPECT_LT(index_create(path("w"), "NAME", false), 0);
  EXPECT_EQ(rec.last_error(), "Key Length over 100 Characters '" + path("w.ndx") +
                                  "' 'Expression:' 'NAME'");
  EXPECT_LT(index_create(path("w"), "OK", false), 0);
  EXPECT_EQ(rec.last_error(), "Key Evaluates to Logical Result '" + path("w.ndx") + "'");
  EXPECT_LT(index_create(path("w"), "RTRIM(", false), 0);
  EXPECT_EQ(rec.last_error(), "Right Bracket Missing in Expression 'RTRIM('");
}

TEST_F(IndexBuildTest, EscapeDuringTheBuildEndsIt) {
  make_names("t", numbered(500));
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  // Esc while the table is read: the old tree is still whole and usable.
  rec.escapes = std::deque<int>(100, 0);
  rec.escapes.push_back(1);
  EXPECT_EQ(index_build(i), -10);
  unlock(-1);
  EXPECT_EQ(tested(i), 0);
  EXPECT_EQ(work_files(), 0);
  // Esc while the tree is written: the file has no root until built again.
  rec.escapes = std::deque<int>(700, 0);
  rec.escapes.push_back(1);
  EXPECT_EQ(index_build(i), -10);
  unlock(-1);
  rec.clear();
  EXPECT_EQ(index_top(i), -1);
  EXPECT_EQ(rec.last_error(), "File is not an Index File '" + path("t.ndx") + "'");
  table_close();
  ASSERT_GE(table_open(path("t")), 0);
  EXPECT_LT(index_open(path("t")), 0);
  EXPECT_EQ(rec.last_error(), "File is not an Index File '" + path("t.ndx") + "'");
  // Building again makes it whole.
  const int j = index_create(path("t"), "NAME", false);
  ASSERT_GE(j, 0);
  EXPECT_EQ(tested(j), 0);
}

TEST_F(IndexBuildTest, AnIndexOfAResizedFieldIsRefusedUntilBuiltAgain) {
  make_names("t", {"B", "A", "C"});
  ASSERT_GE(index_create(path("t"), "NAME", false), 0);
  engine_reset();
  // The table made again with NAME C 12: the old index no longer fits it.
  make_names("t", {"C", "B", "A"}, 12);
  EXPECT_LT(index_open(path("t")), 0);
  EXPECT_EQ(rec.last_error(), "Key Length or Type has Changed '" + path("t.ndx") + "'");
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  EXPECT_EQ(ndx_key_length(*index_handle(i)), 12);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexBuildTest, RebuildingAllIndexesOfTheTable) {
  make_names("t", numbered(50));
  const int a = index_create(path("a"), "NAME", false);
  const int b = index_create(path("b"), "NUM", false);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  rec.clear();
  EXPECT_EQ(index_build(-1), 0) << rec.last_error();
  unlock(-1);
  // The record buffer is blank afterwards.
  EXPECT_EQ(std::string(record_buffer(), 3), "   ");
  EXPECT_EQ(rec.work_messages,
            (std::vector<std::string>{"Sorting index 1 of 2.  ", "Sorting index 2 of 2.  "}));
  EXPECT_EQ(tested(a), 0);
  EXPECT_EQ(tested(b), 0);
}

TEST_F(IndexBuildTest, WriteFailuresAreReported) {
  make_names("t", numbered(300));
  platform::FaultyFiles faulty(platform::files());
  platform::set_files(&faulty);
  faulty.short_transfer(platform::FileOp::write, 1, 100);
  EXPECT_LT(index_create(path("t"), "NAME", false), 0);
  EXPECT_EQ(rec.last_error(), "Writing to File '" + path("t.ndx") + "'");
  platform::set_files(nullptr);
}

}  // namespace
