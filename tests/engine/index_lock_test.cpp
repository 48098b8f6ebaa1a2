// Index files among the table's locks: header locks held and let go with
// the table's, files taken for update and returned, and failing reads and
// writes of blocks and headers, each with its message.
#include <cerrno>

#include "index_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexLockTest : public IndexTest {
 protected:
  // A table of 300 names with an index on them.
  int make_indexed() {
    std::vector<std::string> names;
    for (int k = 0; k < 300; ++k) names.push_back("N" + std::to_string(1000 + k));
    make_names("t", names);
    const int i = index_create(path("t"), "NAME", false);
    EXPECT_GE(i, 0) << rec.last_error();
    unlock(-1);
    return i;
  }
};

TEST_F(IndexLockTest, HeaderLocksComeAndGoWithTheTables) {
  const int i = make_indexed();
  const int j = index_create(path("u"), "UPPER(NAME)", false);
  ASSERT_GE(j, 0);
  unlock(-1);
  EXPECT_EQ(index_handle(i)->header_lock_held, 0);
  // A seek takes the index's lock; letting go of the record releases it.
  ASSERT_EQ(d4seek("N1100"), 1);
  EXPECT_EQ(index_handle(j)->header_lock_held, 1);  // the selected one
  EXPECT_EQ(unlock_record_and_flush(), 0);
  EXPECT_EQ(index_handle(j)->header_lock_held, 0);
  // The bulk commands take the table and every index.
  ASSERT_EQ(lock_table_and_indexes(), 0);
  EXPECT_EQ(index_handle(i)->header_lock_held, 1);
  EXPECT_EQ(index_handle(j)->header_lock_held, 1);
  EXPECT_EQ(unlock(-1), 0);
  EXPECT_EQ(index_handle(i)->header_lock_held, 0);
  EXPECT_EQ(index_handle(j)->header_lock_held, 0);
  EXPECT_EQ(tested(i), 0);
  EXPECT_EQ(tested(j), 0);
}

TEST_F(IndexLockTest, TakenForUpdateAndReturned) {
  const int i = make_indexed();
  ASSERT_EQ(table_take_for_update(), 0);
  // Another opener may read the index but not write it now.
  int h = -1;
  EXPECT_TRUE(platform::files()
                  .open(path("t.ndx"), platform::Access::read_write, platform::Share::deny_none,
                        platform::Create::open_existing, &h)
                  .is(platform::Err::in_use));
  // The index works on through its new handle.
  ASSERT_EQ(append("N0999", 1), 0);
  ASSERT_EQ(d4seek("N0999"), 1);
  ASSERT_EQ(table_return_shared(), 0);
  ASSERT_TRUE(platform::files()
                  .open(path("t.ndx"), platform::Access::read_write, platform::Share::deny_none,
                        platform::Create::open_existing, &h)
                  .ok());
  platform::files().close(h);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexLockTest, FailingReadsAndWritesAreReported) {
  int i = make_indexed();
  platform::FaultyFiles faulty(platform::files());
  platform::set_files(&faulty);
  const std::string ndx = path("t.ndx");
  struct Case {
    const char* what;
    std::function<void()> plan;
    std::function<int()> operation;
  };
  const Case cases[] = {
      {"the header, read on locking", [&] { faulty.short_transfer(platform::FileOp::read, 1, 100); },
       [&] { return index_top(i); }},
      {"a block", [&] { faulty.short_transfer(platform::FileOp::read, 2, 100); },
       [&] { return index_top(i); }},
      {"a changed block, written when the whole-file lock goes",
       [&] {
         ASSERT_EQ(lock_table_and_indexes(), 0);
         ASSERT_EQ(append("N0000", 1), 0);
         faulty.fail(platform::FileOp::write, 1, ENOSPC);
       },
       [&] { return index_flush(i); }},
  };
  const char* const messages[] = {"Reading from File", "Reading from File", "Writing to File"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing cached and no lock held: the next step goes to the file.
    engine_reset();
    index_reset();
    ASSERT_GE(table_open(path("t")), 0);
    i = index_open(path("t"));
    ASSERT_GE(i, 0);
    c.plan();
    rec.clear();
    EXPECT_EQ(c.operation(), -1);
    EXPECT_EQ(rec.last_error(), std::string(messages[n++]) + " '" + ndx + "'");
    faulty.clear();
  }
  // A write that failed once is made again when the blocks are let go.
  EXPECT_EQ(tested(i), 0);
  platform::set_files(nullptr);
}

}  // namespace
