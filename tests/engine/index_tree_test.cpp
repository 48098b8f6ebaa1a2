// The tree of one index in use: the header checks at open, seeking, the
// table's movements in index order, upkeep on writes with splits and
// emptied blocks, unique refusals, and the shared block cache.
#include <algorithm>
#include <cstdio>

#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexTreeTest : public IndexTest {
 protected:
  std::vector<std::string> numbered(int n, int step = 1) {
    std::vector<std::string> v;
    char text[32];
    for (int i = 1; i <= n; ++i) {
      std::snprintf(text, sizeof text, "K%05d", i * step);
      v.push_back(text);
    }
    return v;
  }

  // Names of the records in the table's index order, top to bottom.
  std::vector<std::string> in_order() {
    std::vector<std::string> out;
    for (int r = table_top(); r == 0; r = table_skip(1)) out.push_back(name_of_current());
    return out;
  }

  // Patches bytes of a file.
  void patch(const std::string& file, size_t at, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> b = file_bytes(file);
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    write_file(file, b);
  }
};

TEST_F(IndexTreeTest, HeaderChecksAtOpen) {
  make_names("t", {"A", "B"});
  ASSERT_GE(index_create(path("t"), "NAME", false), 0);
  ASSERT_EQ(index_close(index_find(path("t"))), 0);
  const std::vector<uint8_t> good = file_bytes(path("t.ndx"));
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"key length 0", 12, {0, 0}},
      {"key length 101", 12, {101, 0}},
      {"3 keys per block", 14, {3, 0}},
      {"51 keys per block", 14, {51, 0}},
      {"entry length below key length + 8", 18, {17, 0}},
      // Keys that do not fit into a block would be read past its end.
      {"28 keys of 20 bytes a block", 18, {20, 0}},
      {"root beyond the file's blocks", 0, {9, 0, 0, 0}},
      {"no root", 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path("t.ndx"), good);
    patch(path("t.ndx"), c.at, c.bytes);
    rec.clear();
    EXPECT_EQ(index_open(path("t")), -1);
    EXPECT_EQ(rec.last_error(), "File is not an Index File '" + path("t.ndx") + "'");
  }
  write_file(path("t.ndx"), good);
  const int i = index_open(path("t"));
  ASSERT_GE(i, 0) << rec.last_error();
  EXPECT_EQ(index_open(path("T.NDX")), i);  // the same file, already open
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexTreeTest, KeysOfAnotherShapeAreRefusedAtOpen) {
  make_names("t", {"A", "B"});
  ASSERT_GE(index_create(path("chars"), "NAME", false), 0);
  ASSERT_GE(index_create(path("number"), "NUM", false), 0);
  engine_reset();
  ASSERT_GE(table_open(path("t")), 0);
  const std::vector<uint8_t> chars = file_bytes(path("chars.ndx"));
  const std::vector<uint8_t> number = file_bytes(path("number.ndx"));
  struct Case {
    const char* what;
    const std::vector<uint8_t>* file;
    const char* expression;
    const char* message;
  };
  const Case cases[] = {
      {"text of another length", &chars, "NAME+NAME", "Key Length or Type has Changed"},
      {"text where the file holds numbers", &number, "STR(NUM,8)", "Key Length or Type has Changed"},
      {"a number where the file holds text", &chars, "NUM+0", "Key Length or Type has Changed"},
      {"a logical key", &chars, "NUM>1", "Key Evaluates to Logical Result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = *c.file;
    std::memset(&b[24], 0, 256);
    std::memcpy(&b[24], c.expression, std::strlen(c.expression));
    write_file(path("x.ndx"), b);
    rec.clear();
    EXPECT_EQ(index_open(path("x")), -1);
    EXPECT_EQ(rec.last_error(), std::string(c.message) + " '" + path("x.ndx") + "'");
  }
}

TEST_F(IndexTreeTest, SeekResults) {
  make_names("t", {"SMITH", "JONES", "BROWN"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  struct Case {
    const char* key;
    int result;
    const char* name;  // of the record read
  };
  const Case cases[] = {
      {"SMITH     ", 0, "SMITH"}, {"SMI", 1, "SMITH"}, {"SMA", 2, "SMITH"},
      {"JONES", 1, "JONES"},      {"A", 2, "BROWN"},   {"", 1, "BROWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(d4seek(c.key), c.result);
    EXPECT_EQ(name_of_current(), c.name);
  }
  EXPECT_EQ(d4seek("SMZ"), 3);
  EXPECT_EQ(table_recno(), 0);
  EXPECT_EQ(std::string(record_buffer(), 11), std::string(11, ' '));
  // From a seek the table moves on in index order.
  ASSERT_EQ(d4seek("J"), 1);
  EXPECT_EQ(table_skip(1), 0);
  EXPECT_EQ(name_of_current(), "SMITH");
  EXPECT_EQ(table_skip(-2), 0);
  EXPECT_EQ(name_of_current(), "BROWN");
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexTreeTest, SeeksOnNumbersAndDates) {
  make_names("t", {"A", "B", "C"});
  ASSERT_GE(index_create(path("n"), "NUM", false), 0);
  double v = 2;
  EXPECT_EQ(d4seek(&v), 0);
  EXPECT_EQ(name_of_current(), "B");
  v = 2.5;
  EXPECT_EQ(d4seek(&v), 2);
  EXPECT_EQ(name_of_current(), "C");
  v = 9;
  EXPECT_EQ(d4seek(&v), 3);
  EXPECT_EQ(tested(index_find(path("n"))), 0);

  const char* dates[] = {"19920301", "19920229", "19911231"};
  for (int r = 1; r <= 3; ++r) {
    ASSERT_EQ(table_go(r), 0);
    field_put_text(2, dates[r - 1]);
    ASSERT_EQ(table_write(r), 0);
  }
  const int d = index_create(path("d"), "BORN", false);
  ASSERT_GE(d, 0);
  EXPECT_EQ(index_key_type(d), 'D');
  EXPECT_EQ(d4seek("19920229"), 0);
  EXPECT_EQ(name_of_current(), "B");
  EXPECT_EQ(d4seek("19920101"), 2);
  EXPECT_EQ(name_of_current(), "B");
  EXPECT_EQ(in_order(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(d4seek("19930229"), -1);
  EXPECT_EQ(rec.last_error(), "Illegal Date 'd4seek Date:' '19930229'");
  EXPECT_EQ(tested(d), 0);
}

TEST_F(IndexTreeTest, SeekWithoutAnIndex) {
  make_names("t", {"A"});
  EXPECT_EQ(d4seek("A"), -1);
  EXPECT_EQ(rec.last_error(), "Seek on Database with no Index File '" + path("t.dbf") + "'");
}

TEST_F(IndexTreeTest, TableMovesInIndexOrder) {
  make_names("t", {"D", "B", "E", "A", "C"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  EXPECT_EQ(in_order(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(table_recno(), 0);  // past the end
  EXPECT_EQ(table_skip(-1), 0);
  EXPECT_EQ(name_of_current(), "E");
  ASSERT_EQ(table_bottom(), 0);
  EXPECT_EQ(name_of_current(), "E");
  ASSERT_EQ(table_top(), 0);
  EXPECT_EQ(table_skip(-1), 1);  // stays on the first
  EXPECT_EQ(name_of_current(), "A");
  EXPECT_EQ(table_skip(3), 0);
  EXPECT_EQ(name_of_current(), "D");
  // Off: record number order again.
  index_unselect();
  EXPECT_EQ(in_order(), (std::vector<std::string>{"D", "B", "E", "A", "C"}));
  EXPECT_EQ(index_select(i), -1);
  EXPECT_EQ(index_selected_or_first(), i);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexTreeTest, UpkeepOnAppendsRewritesAndDeletions) {
  make_names("t", {"D", "B", "E"});
  const int name = index_create(path("name"), "NAME", false);
  const int num = index_create(path("num"), "NUM", false);
  const int del = index_create(path("del"), "DEL()+NAME", false);
  ASSERT_GE(name, 0);
  ASSERT_GE(num, 0);
  ASSERT_GE(del, 0);
  ASSERT_EQ(append("A", 10), 0);
  ASSERT_EQ(append("C", -1), 0);
  ASSERT_EQ(rename_record(1, "F"), 0);  // D becomes F
  ASSERT_EQ(table_delete(2), 0);        // B is deleted: only the DEL() key moves
  index_select(name);
  EXPECT_EQ(in_order(), (std::vector<std::string>{"A", "B", "C", "E", "F"}));
  index_select(num);
  EXPECT_EQ(in_order(), (std::vector<std::string>{"C", "F", "B", "E", "A"}));
  index_select(del);
  EXPECT_EQ(in_order(), (std::vector<std::string>{"A", "C", "E", "F", "B"}));
  for (int i : {name, num, del}) EXPECT_EQ(tested(i), 0);
  // An unchanged rewrite leaves the indexes alone.
  const uint16_t counter = ndx_counter(*index_handle(name));
  ASSERT_EQ(table_go(3), 0);
  ASSERT_EQ(table_write(3), 0);
  unlock(-1);
  EXPECT_EQ(ndx_counter(*index_handle(name)), counter);
}

TEST_F(IndexTreeTest, UpkeepReachesEveryOneOfManyIndexes) {
  // More indexes than the upkeep keeps the keys of at hand: every one of
  // them gets the appended and the rewritten keys all the same.
  make_names("t", {"D", "B"});
  std::vector<int> list;
  for (int k = 0; k < 14; ++k) {
    const std::string e = k % 2 ? "STR(NUM," + std::to_string(10 + k) + ",2)+NAME"
                                : "NAME+STR(NUM," + std::to_string(10 + k) + ",2)";
    list.push_back(index_create(path("i" + std::to_string(k)), e, false));
    ASSERT_GE(list.back(), 0) << rec.last_error();
  }
  ASSERT_EQ(append("A", 3), 0);
  ASSERT_EQ(rename_record(1, "F"), 0);
  unlock(-1);
  for (int i : list) {
    EXPECT_EQ(walk(i).size(), 3u);
    EXPECT_EQ(tested(i), 0);
  }
}

TEST_F(IndexTreeTest, SplittingALeafAndTheRoot) {
  // 28 keys fill the root leaf; the 29th splits it and a new root is made.
  make_names("t", numbered(28, 2));
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  ASSERT_EQ(append("K00031", 29), 0);  // between K00030 and K00032
  unlock(-1);
  NdxTree t = read_ndx(path("t.ndx"));
  ASSERT_EQ(t.problem, "");
  EXPECT_EQ(t.depth, 2);
  EXPECT_EQ(t.leaf_counts, (std::vector<int>{14, 15}));
  EXPECT_EQ(t.next_block, 4);
  EXPECT_EQ(t.root, 3);
  const std::vector<uint8_t> b = file_bytes(path("t.ndx"));
  EXPECT_EQ(le16(b, 3 * 512), 1);                 // one key
  EXPECT_EQ(le32(b, 3 * 512 + 4), 2u);            // the new lower block
  EXPECT_EQ(le32(b, 3 * 512 + 4 + 18), 1u);       // the old block keeps the upper half
  EXPECT_EQ(t.entries[15].first, padded("K00031", 10));  // the new key in its place
  // Filling the upper leaf again splits it under the same root: one more
  // block and one more root entry.
  for (int k = 0; k < 14; ++k) ASSERT_EQ(append("K1" + std::to_string(1000 + k), 30 + k), 0);
  unlock(-1);
  t = read_ndx(path("t.ndx"));
  ASSERT_EQ(t.problem, "");
  EXPECT_EQ(t.leaf_counts, (std::vector<int>{14, 14, 15}));
  EXPECT_EQ(t.next_block, 5);
  EXPECT_EQ(t.root, 3);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexTreeTest, RemovingKeysEmptiesBlocksAndTheRoot) {
  make_names("t", numbered(200));
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  const uint8_t* k = nullptr;
  // Take out the keys of the first two leaves and the last key of the
  // third: emptied leaves leave their parent, separators follow.
  char key[16];
  for (int n = 1; n <= 57; ++n) {
    std::snprintf(key, sizeof key, "K%05d    ", n);
    EXPECT_EQ(I3REMOVE(i, n, reinterpret_cast<const uint8_t*>(key)), 0) << n;
  }
  std::snprintf(key, sizeof key, "K%05d    ", 84);
  EXPECT_EQ(I3REMOVE(i, 84, reinterpret_cast<const uint8_t*>(key)), 0);
  EXPECT_EQ(I3REMOVE(i, 84, reinterpret_cast<const uint8_t*>(key)), 1);  // gone already
  EXPECT_EQ(I3REMOVE(i, 85, reinterpret_cast<const uint8_t*>(key)), 1);  // another record
  index_flush(i);
  NdxTree t = read_ndx(path("t.ndx"));
  ASSERT_EQ(t.problem, "");
  EXPECT_EQ(t.entries.size(), 200u - 58);
  EXPECT_EQ(t.leaf_counts.front(), 27 - 1);
  EXPECT_EQ(t.next_block, 10);  // emptied blocks stay in the file
  // Put them back: the index is whole again.
  for (int n = 1; n <= 57; ++n) {
    std::snprintf(key, sizeof key, "K%05d    ", n);
    EXPECT_EQ(index_add_key(i, n, reinterpret_cast<const uint8_t*>(key)), 0);
  }
  std::snprintf(key, sizeof key, "K%05d    ", 84);
  EXPECT_EQ(index_add_key(i, 84, reinterpret_cast<const uint8_t*>(key)), 0);
  EXPECT_EQ(index_add_key(i, 84, reinterpret_cast<const uint8_t*>(key)), 2);  // there already
  EXPECT_EQ(tested(i), 0);
  // Removing every key leaves an empty root leaf.
  for (int n = 1; n <= 200; ++n) {
    std::snprintf(key, sizeof key, "K%05d    ", n);
    ASSERT_EQ(I3REMOVE(i, n, reinterpret_cast<const uint8_t*>(key)), 0) << n;
  }
  EXPECT_EQ(index_top(i), SEEK_EOF);
  EXPECT_EQ(index_bottom(i), SEEK_EOF);
  EXPECT_EQ(i4skip(i, 1), 0);
  index_flush(i);
  t = read_ndx(path("t.ndx"));
  ASSERT_EQ(t.problem, "");
  EXPECT_TRUE(t.entries.empty());
  EXPECT_EQ(t.depth, 1);
  (void)k;
}

TEST_F(IndexTreeTest, UniqueIndexRefusesAnotherRecordsKey) {
  make_names("t", {"SMITH", "JONES"});
  const int u = index_create(path("u"), "NAME", true);
  const int n = index_create(path("n"), "NUM", false);
  ASSERT_GE(u, 0);
  ASSERT_GE(n, 0);
  const int32_t before = table_record_count();
  EXPECT_EQ(append("SMITH", 3), -2);
  EXPECT_EQ(rec.last_error(), "Key is not Unique '" + path("u.ndx") + "' 'Key:' 'SMITH     '");
  EXPECT_EQ(table_record_count(), before);  // nothing written
  EXPECT_EQ(rename_record(2, "SMITH"), -2);
  // The record's own key is no conflict.
  EXPECT_EQ(table_go(1), 0);
  field_put_number(1, 7);
  EXPECT_EQ(table_write(1), 0);
  // The index itself keeps one entry a key.
  EXPECT_EQ(index_add_key(u, 2, reinterpret_cast<const uint8_t*>("SMITH     ")), 1);
  EXPECT_EQ(walk(u).size(), 2u);
  EXPECT_EQ(tested(u), 0);
  EXPECT_EQ(tested(n), 0);
}

TEST_F(IndexTreeTest, AKeyMissingFromTheIndexIsReportedWhileMoving) {
  make_names("t", {"A", "B", "C"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  ASSERT_EQ(table_go(2), 0);
  EXPECT_EQ(I3REMOVE(i, 2, reinterpret_cast<const uint8_t*>("B         ")), 0);
  EXPECT_EQ(table_skip(1), -1);
  EXPECT_EQ(rec.last_error(), "Index File is Missing a Key '" + path("t.ndx") +
                                  "' 'Key:' 'B         ' 'Record Number:' '      2'");
}

TEST_F(IndexTreeTest, RecordNumbersBeyondTheTableAreReported) {
  make_names("t", {"B", "A"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  EXPECT_EQ(index_add_key(i, 9, reinterpret_cast<const uint8_t*>("0         ")), 0);
  EXPECT_EQ(table_top(), -1);
  EXPECT_EQ(rec.last_error(), "Index File Record does not Exist '" + path("t.ndx") + "'");
  EXPECT_EQ(d4seek("0"), -1);
  EXPECT_EQ(rec.last_error(), "Index File Record does not Exist '" + path("t.ndx") + "'");
  EXPECT_EQ(tested(i), CHECK_NO_SUCH_RECORD);
}

TEST_F(IndexTreeTest, KeysAsMessagesShowThem) {
  make_names("t", {"A"});
  const int n = index_create(path("n"), "NUM", false);
  const int d = index_create(path("d"), "BORN", false);
  const int c = index_create(path("c"), "NAME+NAME+NAME+NAME+NAME+NAME+NAME", false);
  ASSERT_GE(n, 0);
  ASSERT_GE(d, 0);
  ASSERT_GE(c, 0);
  double v = 12;
  EXPECT_EQ(index_key_text(n, reinterpret_cast<const uint8_t*>(&v)), "12.");
  v = -0.25;
  EXPECT_EQ(index_key_text(n, reinterpret_cast<const uint8_t*>(&v)), "-0.25");
  EXPECT_EQ(index_key_text(d, index_key(d)), "        ");  // a build leaves the buffer blank
  ASSERT_EQ(table_go(1), 0);
  EXPECT_EQ(index_key_text(d, index_key(d)), "19920229");
  EXPECT_EQ(index_key_text(c, index_key(c)).size(), 64u);
  for (int i : {n, d, c}) EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexTreeTest, ManyIndexesShareASmallCache) {
  // With a cache of twelve slots, six indexes three levels deep want more
  // slots on their paths than it has; it grows only then, evicts blocks of
  // one index for another before that, and every index stays whole.
  index_reset();
  index_limits().cache_slots = 12;
  std::vector<std::string> names;
  for (int k = 0; k < 3000; ++k) names.push_back("N" + std::to_string((k * 4241) % 3000));
  make_names("t", names);
  std::vector<int> list;
  const char* expressions[] = {"NAME", "NUM", "DTOS(BORN)+NAME", "STR(NUM,10)", "NAME+STR(NUM,5)",
                               "UPPER(NAME)"};
  for (const char* e : expressions) {
    list.push_back(index_create(path("i" + std::to_string(list.size())), e, false));
    ASSERT_GE(list.back(), 0) << rec.last_error();
  }
  for (int k = 0; k < 400; ++k) ASSERT_EQ(append("M" + std::to_string((k * 37) % 400), 5000 + k), 0);
  for (int k = 1; k <= 300; k += 3) ASSERT_EQ(rename_record(k, "R" + std::to_string(k)), 0);
  unlock(-1);
  // Upkeep goes through one index at a time: the first slots were enough.
  EXPECT_EQ(index_cache_slots(), 12);
  // Every index keeps its whole path while moving from key to key.
  for (int i : list) {
    index_select(i);
    ASSERT_EQ(table_top(), 0);
  }
  EXPECT_GT(index_cache_slots(), 12);
  EXPECT_EQ((index_cache_slots() - 12) % INDEX_CACHE_GROWTH, 0);
  unlock(-1);
  for (int i : list) EXPECT_EQ(tested(i), 0);
}

}  // namespace
