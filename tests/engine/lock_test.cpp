// Locks and sharing within one process: a second handle on the file plays
// the other user. Lock states, waits and their texts, shared and exclusive
// opens, side files.
#include <cerrno>

#include "engine_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;
using platform::Access;
using platform::Create;
using platform::Share;

namespace {

class LockTest : public EngineTest {
 protected:
  // Another user's handle on a file.
  int other(const std::string& p, Share share = Share::deny_none) {
    int h = -1;
    EXPECT_TRUE(platform::files().open(p, Access::read_write, share, Create::open_existing, &h).ok());
    return h;
  }
  bool free_for_other(int h, uint64_t offset, uint64_t length = 1) {
    platform::Files& fs = platform::files();
    if (!fs.lock(h, offset, length).ok()) return false;
    fs.unlock(h, offset, length);
    return true;
  }
};

TEST_F(LockTest, RecordHeaderAndFileLocksMoveAsTheStatesSay) {
  make_people("l", 8);
  const int h = other(path("l.dbf"));
  ASSERT_EQ(lock_record(5, true), 0);
  ASSERT_EQ(lock_record(7, true), 0);  // only one record lock at a time
  EXPECT_TRUE(free_for_other(h, LOCK_BASE + 5));
  EXPECT_FALSE(free_for_other(h, LOCK_BASE + 7));
  EXPECT_EQ(table_current()->lock_recno, 7);

  ASSERT_EQ(lock_record(0, true), 0);
  EXPECT_EQ(table_current()->lock_state, LOCK_HEADER);
  EXPECT_FALSE(free_for_other(h, LOCK_BASE));
  ASSERT_EQ(unlock(0), 0);  // the header goes, the record stays
  EXPECT_TRUE(free_for_other(h, LOCK_BASE));
  EXPECT_FALSE(free_for_other(h, LOCK_BASE + 7));

  ASSERT_EQ(lock_record(-1, true), 0);
  EXPECT_EQ(table_current()->lock_state, LOCK_FILE);
  EXPECT_EQ(table_current()->lock_recno, 0);
  EXPECT_FALSE(free_for_other(h, LOCK_BASE + 999));
  EXPECT_EQ(lock_record(3, true), 0);  // inside the whole-file lock
  EXPECT_EQ(unlock(3), 0);
  EXPECT_FALSE(free_for_other(h, LOCK_BASE + 3));
  ASSERT_EQ(unlock(-1), 0);
  EXPECT_TRUE(free_for_other(h, LOCK_BASE, LOCK_WHOLE_LENGTH));
  EXPECT_EQ(table_current()->lock_state, LOCK_NONE);

  // Reading a record locks it and lets go of the one before.
  ASSERT_EQ(table_go(2), 0);
  ASSERT_EQ(table_go(4), 0);
  EXPECT_TRUE(free_for_other(h, LOCK_BASE + 2));
  EXPECT_FALSE(free_for_other(h, LOCK_BASE + 4));
  ASSERT_EQ(unlock_record_and_flush(), 0);
  EXPECT_TRUE(free_for_other(h, LOCK_BASE + 4));
  platform::files().close(h);
}

TEST_F(LockTest, ARecordHeldElsewhereIsWaitedForUntilItIsFree) {
  make_people("l", 3);
  const int h = other(path("l.dbf"));
  ASSERT_TRUE(platform::files().lock(h, LOCK_BASE + 2, 1).ok());
  rec.retries_before_giving_up = 1;
  EXPECT_EQ(table_go(2), -1);
  ASSERT_EQ(rec.waits.size(), 2u);
  EXPECT_EQ(rec.waits[0].text, "Current record is already in use");
  EXPECT_EQ(rec.waits[0].file, path("l.dbf"));
  EXPECT_TRUE(rec.errors.empty());  // giving up is no error of its own

  // The other user moves on during the wait: the read goes through.
  rec.clear();
  rec.retries_before_giving_up = 5;
  rec.on_wait = [&](const RecordingReporter::Wait&) { platform::files().unlock(h, LOCK_BASE + 2, 1); };
  EXPECT_EQ(table_go(2), 0);
  EXPECT_EQ(rec.waits.size(), 1u);
  EXPECT_EQ(rec.closes, 1);  // the notice came down
  EXPECT_EQ(name_of_current(), "NAME2");
  platform::files().close(h);
}

TEST_F(LockTest, AppendsWaitForTheHeaderAndUseTheCountFoundAfterIt) {
  make_people("l", 2);
  const int h = other(path("l.dbf"));
  ASSERT_TRUE(platform::files().lock(h, LOCK_BASE, 1).ok());
  rec.retries_before_giving_up = 3;
  // While we wait, the other user finishes an append of its own.
  rec.on_wait = [&](const RecordingReporter::Wait& w) {
    EXPECT_EQ(w.text, "File header is already in use");
    std::vector<uint8_t> b = file_bytes(path("l.dbf"));
    const size_t hl = le16(b, 8), rl = le16(b, 10);
    std::vector<uint8_t> rec3(b.begin() + static_cast<long>(hl), b.begin() + static_cast<long>(hl + rl));
    rec3.push_back(0x1A);
    size_t put = 0;
    platform::files().write(h, hl + 2 * rl, rec3.data(), rec3.size(), &put);
    uint8_t count[4] = {3, 0, 0, 0};
    platform::files().write(h, 4, count, 4, &put);
    platform::files().unlock(h, LOCK_BASE, 1);
  };
  record_blank();
  field_put_text(0, "MINE");
  ASSERT_EQ(table_write(0), 0);
  EXPECT_EQ(table_recno(), 4);
  EXPECT_EQ(table_record_count(), 4);
  EXPECT_EQ(le32(file_bytes(path("l.dbf")), 4), 4u);
  EXPECT_EQ(table_current()->lock_state, LOCK_NONE);
  platform::files().close(h);
}

TEST_F(LockTest, OpenWaitsWhileTheFileIsLockedWhole) {
  make_people("l", 1);
  table_close_all();
  int h = -1;
  ASSERT_TRUE(platform::files().open(path("l.dbf"), Access::read_write, Share::deny_none,
                                     Create::open_existing, &h).ok());
  ASSERT_TRUE(platform::files().lock(h, LOCK_BASE, LOCK_WHOLE_LENGTH).ok());
  EXPECT_EQ(table_open(path("l")), -1);
  ASSERT_FALSE(rec.waits.empty());
  EXPECT_EQ(rec.waits[0].text, "This file is now in exclusive use by someone else on the network");
  EXPECT_EQ(rec.last_error(), "File header already in use, file '" + path("l.dbf") + "'");
  EXPECT_TRUE(table_list().empty());
  platform::files().close(h);
}

TEST_F(LockTest, WithLockingOffOrUnsupportedEveryLockSucceeds) {
  make_people("l", 3);
  const int h = other(path("l.dbf"));
  lock_set_enabled(0);
  ASSERT_EQ(table_go(2), 0);
  EXPECT_TRUE(free_for_other(h, LOCK_BASE + 2));
  EXPECT_EQ(table_current()->lock_recno, 0);
  lock_set_enabled(1);

  platform::FaultyFiles faulty(platform::files());
  platform::set_files(&faulty);
  faulty.fail(platform::FileOp::lock, 1, ENOLCK, true);
  faulty.fail(platform::FileOp::unlock, 1, ENOLCK, true);
  ASSERT_EQ(table_go(3), 0);
  EXPECT_EQ(unlock(-1), 0);
  record_blank();
  EXPECT_EQ(table_write(0), 0);
  EXPECT_TRUE(rec.errors.empty());
  EXPECT_TRUE(rec.waits.empty());
  platform::set_files(nullptr);
  platform::files().close(h);
}

TEST_F(LockTest, TakenForUpdateKeepsOtherWritersOut) {
  make_people("l", 1);
  ASSERT_EQ(table_take_for_update(), 0);
  int h = -1;
  EXPECT_TRUE(platform::files().open(path("l.dbf"), Access::read_write, Share::deny_none,
                                     Create::open_existing, &h).is(platform::Err::in_use));
  EXPECT_TRUE(platform::files().open(path("l.dbf"), Access::read, Share::deny_none,
                                     Create::open_existing, &h).ok());
  platform::files().close(h);
  // The table still works through its new handle.
  ASSERT_EQ(table_go(1), 0);
  EXPECT_EQ(name_of_current(), "NAME1");
  ASSERT_EQ(table_return_shared(), 0);
  EXPECT_TRUE(platform::files().open(path("l.dbf"), Access::read_write, Share::deny_none,
                                     Create::open_existing, &h).ok());
  // Now another user holds it open for writing: taking it waits and gives up.
  rec.retries_before_giving_up = 2;
  EXPECT_EQ(table_take_for_update(), -1);
  EXPECT_EQ(rec.waits.size(), 3u);
  EXPECT_EQ(rec.waits[0].text, "This file is in use by someone else on the network");
  ASSERT_EQ(table_go(1), 0);  // still open, shared
  platform::files().close(h);
}

TEST_F(LockTest, SharedOpensWaitForAnExclusiveHolder) {
  make_people("l", 1);
  table_close_all();
  int h = -1;
  ASSERT_TRUE(platform::files().open(path("l.dbf"), Access::read_write, Share::exclusive,
                                     Create::open_existing, &h).ok());
  rec.retries_before_giving_up = 1;
  EXPECT_EQ(table_open(path("l")), -1);
  EXPECT_EQ(rec.waits.size(), 2u);
  EXPECT_EQ(rec.waits[0].text, "This file is now in exclusive use by someone else on the network");
  EXPECT_EQ(rec.last_error(), "Unable to access file '" + path("l.dbf") + "'");
  // Released during the wait: the open goes through.
  rec.clear();
  rec.retries_before_giving_up = 3;
  rec.on_wait = [&](const RecordingReporter::Wait&) {
    if (h >= 0) platform::files().close(h);
    h = -1;
  };
  EXPECT_GE(table_open(path("l")), 0);
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(LockTest, SideFilesForUpdateAndSharedUse) {
  write_file(path("form.frm"), std::vector<uint8_t>{'Q', 'R', 'L', 'M', 0, 'a', 'b', 0, 'x', 'y', 'z'});
  const int a = side_open_update(path("form"), "frm");
  ASSERT_GE(a, 0) << rec.last_error();
  rec.retries_before_giving_up = 1;
  EXPECT_EQ(side_open_update(path("form"), "frm"), -1);
  EXPECT_EQ(rec.waits[0].text, "This file is in use by someone else on the network");
  EXPECT_EQ(side_open_shared(path("form"), "FRM"), -1);  // it wants to write
  rec.clear();

  SideReader r;
  side_read_begin(&r, a);
  char text[8];
  EXPECT_EQ(side_read_string(&r, text, sizeof text), 0);
  EXPECT_STREQ(text, "QRLM");
  EXPECT_EQ(side_read_string(&r, text, 3), 0);
  EXPECT_STREQ(text, "ab");
  char bytes[3];
  EXPECT_EQ(side_read_bytes(&r, bytes, 3), 0);
  EXPECT_EQ(std::string(bytes, 3), "xyz");
  EXPECT_EQ(side_read_bytes(&r, bytes, 1), SIDE_END);
  side_read_begin(&r, a);
  EXPECT_EQ(side_read_string(&r, text, 3), SIDE_ERROR);  // longer than the room

  int handle = a;
  ASSERT_EQ(side_return_shared(path("form"), "frm", &handle), 0);
  const int b = side_open_shared(path("form"), "frm");
  ASSERT_GE(b, 0);
  // The part lock of one handle keeps the other waiting, then failing.
  ASSERT_EQ(side_lock_part(handle, 100, 4, path("form"), "frm"), 0);
  rec.retries_before_giving_up = 0;
  EXPECT_EQ(side_lock_part(b, 102, 1, path("form"), "frm"), -1);
  EXPECT_EQ(rec.waits.back().text, "Part of this file is locked by another user");
  EXPECT_EQ(rec.last_error(), path("form.frm") + "\n Unable to lock part of this file");
  EXPECT_EQ(side_unlock_part(), 0);
  EXPECT_EQ(side_lock_part(b, 102, 1, path("form"), "frm"), 0);
  EXPECT_EQ(side_unlock_part(), 0);
  // Taking it for update while the other handle is open waits and gives up,
  // leaving the file open for shared use.
  EXPECT_EQ(side_take_for_update(path("form"), "frm", &handle), -1);
  EXPECT_GE(handle, 0);
  platform::files().close(b);
  EXPECT_EQ(side_take_for_update(path("form"), "frm", &handle), 0);
  platform::files().close(handle);

  // A created side file held for update is not emptied by a second creator.
  const int c = side_create_update(path("new"), "fdb");
  ASSERT_GE(c, 0);
  size_t put = 0;
  platform::files().write(c, 0, "keep", 4, &put);
  EXPECT_EQ(side_create_shared(path("new"), "fdb"), -1);
  EXPECT_EQ(file_bytes(path("new.fdb")).size(), 4u);
  platform::files().close(c);
}

}  // namespace
