// The block cache across lock cycles: blocks read once serve later seeks
// while the change counter stands and are read again when it moves, and the
// bytes of an index do not depend on when its changed blocks are written.
#include <cerrno>

#include "index_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexCacheTest : public IndexTest {
 protected:
  // N1000 ... N3999 in a tree three levels deep (28 keys a leaf).
  void make_names_3000(const std::string& name) {
    std::vector<std::string> names;
    for (int k = 0; k < 3000; ++k) names.push_back("N" + std::to_string(1000 + k));
    make_names(name, names);
  }

  // The reads one seek of a whole key makes, with its locks let go
  // afterwards as navigation does.
  int reads_of_seek(platform::FaultyFiles& faulty, const std::string& key, int expected) {
    faulty.clear();
    EXPECT_EQ(d4seek(padded(key, 10).c_str()), expected) << key;
    unlock_record_and_flush();
    return faulty.calls(platform::FileOp::read);
  }

  // Overwrites bytes of a file through a handle of its own, as another
  // program on the network would.
  void poke(const std::string& file, uint64_t at, const void* bytes, size_t n) {
    platform::PosixFiles own;
    int h = -1;
    ASSERT_TRUE(own.open(file, platform::Access::read_write, platform::Share::deny_none,
                         platform::Create::open_existing, &h)
                    .ok());
    size_t put = 0;
    EXPECT_TRUE(own.write(h, at, bytes, n, &put).ok());
    own.close(h);
  }

  // Copies a file byte for byte.
  void copy(const std::string& from, const std::string& to) { write_file(to, file_bytes(from)); }
};

TEST_F(IndexCacheTest, BlocksServeLaterSeeksUntilTheCounterMoves) {
  make_names_3000("t");
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0) << rec.last_error();
  unlock(-1);
  const std::string ndx = path("t.ndx");
  const NdxTree tree = read_ndx(ndx);
  ASSERT_EQ(tree.depth, 3);

  platform::FaultyFiles faulty(platform::files());
  platform::set_files(&faulty);
  // The first seek reads the header, the three blocks of its path and the
  // record; every seek is a lock cycle of its own.
  EXPECT_EQ(reads_of_seek(faulty, "N1500", 0), 1 + 3 + 1);
  // Keys all over the tree: afterwards every block they need is cached.
  for (int k = 1000; k < 4000; k += 7) reads_of_seek(faulty, "N" + std::to_string(k), 0);
  for (int k = 1000; k < 4000; k += 7)
    ASSERT_EQ(reads_of_seek(faulty, "N" + std::to_string(k), 0), 2) << k;

  // Another user renames N1500 to N1500A in its leaf (the order stays) but
  // leaves the counter: the cached leaf still answers.
  const auto b = file_bytes(ndx);
  size_t at = 0;
  for (size_t p = 512; p + 10 <= b.size(); ++p)
    if (std::memcmp(&b[p], "N1500     ", 10) == 0) at = p;
  ASSERT_NE(at, 0u);
  poke(ndx, at, "N1500A", 6);
  EXPECT_EQ(reads_of_seek(faulty, "N1500A", 2), 2);
  EXPECT_EQ(name_of_current(), "N1501");

  // Now the counter moves, as every change by another user moves it: what
  // was cached is dropped, and the blocks are read again once (after a
  // look at the table's journal, which tells whether that user finished).
  const uint16_t counter = static_cast<uint16_t>(read_ndx(ndx).counter + 1);
  const uint8_t bytes[2] = {static_cast<uint8_t>(counter), static_cast<uint8_t>(counter >> 8)};
  poke(ndx, 20, bytes, 2);
  EXPECT_EQ(reads_of_seek(faulty, "N1500A", 0), 1 + 1 + 3 + 1);
  EXPECT_EQ(name_of_current(), "N1500");  // the record itself is unchanged
  EXPECT_EQ(index_handle(i)->counter_seen, counter);
  EXPECT_EQ(reads_of_seek(faulty, "N1500A", 0), 2);
  platform::set_files(nullptr);
}

TEST_F(IndexCacheTest, TheBytesDoNotDependOnWhenBlocksAreWritten) {
  // One sequence of appends, renames and deletions on three copies of one
  // table and index: flushed after every record, kept in the cache under
  // the table lock until the end, and through a cache of twelve slots that
  // writes blocks as it evicts them. The three indexes come out the same
  // but for the change counter, which moves once a lock cycle.
  make_names_3000("base");
  ASSERT_GE(index_create(path("base"), "NAME", false), 0);
  table_close_all();
  struct Run {
    const char* name;
    bool table_lock;
    int cache_slots;
  };
  const Run runs[] = {{"each", false, INDEX_CACHE_SLOTS},
                      {"held", true, INDEX_CACHE_SLOTS},
                      {"small", true, 12}};
  platform::FaultyFiles faulty(platform::files());
  std::vector<std::vector<uint8_t>> results;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    copy(path("base.dbf"), path(std::string(run.name) + ".dbf"));
    copy(path("base.ndx"), path(std::string(run.name) + ".ndx"));
    index_reset();
    index_limits().cache_slots = run.cache_slots;
    ASSERT_GE(table_open(path(run.name)), 0);
    const int i = index_open(path(run.name));
    ASSERT_GE(i, 0);
    if (run.table_lock) {
      ASSERT_EQ(lock_table_and_indexes(), 0);
    }
    auto done = [&] {
      if (!run.table_lock) unlock(-1);
    };
    for (int k = 0; k < 700; ++k) {
      ASSERT_EQ(append("N" + std::to_string(1000 + (k * 1237) % 3000) + "B", k), 0);
      done();
    }
    for (int r = 1; r <= 3000; r += 11) {
      ASSERT_EQ(rename_record(r, "M" + std::to_string(r)), 0);
      done();
      ASSERT_EQ(table_delete(r + 5), 0);
      done();
    }
    platform::set_files(&faulty);
    faulty.clear();
    ASSERT_EQ(unlock(-1), 0);
    platform::set_files(nullptr);
    const int writes = faulty.calls(platform::FileOp::write);
    if (run.table_lock && run.cache_slots > 12) {
      // Some hundreds of changed leaves and the blocks split off at the end of
      // the file, most of them neighbours: far fewer writes than blocks.
      const auto before = file_bytes(path("base.ndx"));
      const auto after = file_bytes(path(std::string(run.name) + ".ndx"));
      int changed = 0;
      for (size_t at = 512; at < after.size(); at += 512)
        if (at >= before.size() || std::memcmp(&before[at], &after[at], 512) != 0) ++changed;
      EXPECT_GT(changed, 200);
      EXPECT_LT(writes, changed / 4);
    }
    EXPECT_EQ(tested(i), 0);
    ASSERT_EQ(table_close(), 0);
    std::vector<uint8_t> bytes = file_bytes(path(std::string(run.name) + ".ndx"));
    ASSERT_GT(bytes.size(), 512u);
    bytes[20] = bytes[21] = 0;
    results.push_back(bytes);
  }
  EXPECT_TRUE(read_ndx(path("each.ndx")).problem.empty());
  EXPECT_EQ(read_ndx(path("each.ndx")).entries.size(), 3700u);
  EXPECT_TRUE(results[0] == results[1]);
  EXPECT_TRUE(results[0] == results[2]);
}

TEST_F(IndexCacheTest, AFailedWriteOfNeighbouringBlocksIsMadeAgain) {
  make_names_3000("t");
  int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  table_close_all();
  copy(path("t.dbf"), path("u.dbf"));
  copy(path("t.ndx"), path("u.ndx"));
  // The same appends on t with a disk that refuses the first block write
  // of the flush once, and on u without a fault.
  for (const char* name : {"t", "u"}) {
    SCOPED_TRACE(name);
    index_reset();
    ASSERT_GE(table_open(path(name)), 0);
    i = index_open(path(name));
    ASSERT_GE(i, 0);
    ASSERT_EQ(lock_table_and_indexes(), 0);
    for (int k = 0; k < 400; ++k) ASSERT_EQ(append("N" + std::to_string(1000 + k * 7) + "C", k), 0);
    platform::FaultyFiles faulty(platform::files());
    platform::set_files(&faulty);
    const bool failing = std::string(name) == "t";
    // The journal of the saved blocks is written first, then the header,
    // then the blocks.
    if (failing) faulty.fail(platform::FileOp::write, 3, ENOSPC);
    rec.clear();
    EXPECT_EQ(unlock(-1), failing ? -1 : 0);
    EXPECT_EQ(rec.last_error(), failing ? "Writing to File '" + path("t.ndx") + "'" : "");
    platform::set_files(nullptr);
    EXPECT_EQ(tested(i), 0);
    ASSERT_EQ(table_close(), 0);
  }
  std::vector<uint8_t> t = file_bytes(path("t.ndx"));
  std::vector<uint8_t> u = file_bytes(path("u.ndx"));
  ASSERT_EQ(t.size(), u.size());
  t[20] = t[21] = u[20] = u[21] = 0;
  EXPECT_TRUE(t == u);
}

}  // namespace
