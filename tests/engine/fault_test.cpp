// The engine's error paths through a files layer that fails chosen calls:
// each failure shows its exact message and leaves the table usable.
#include <cerrno>

#include "engine_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;
using platform::FileOp;

namespace {

class FaultTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::set_files(&faulty);
  }
  platform::FaultyFiles faulty{*platform::set_files(nullptr)};
};

platform::CriticalAction give_up(const platform::CriticalError&) { return platform::CriticalAction::fail; }

TEST_F(FaultTest, ShortHeaderReadsMeanNotATable) {
  make_people("f", 1);
  table_close_all();
  for (int nth : {1, 2}) {  // the first ten bytes, then the whole header
    SCOPED_TRACE(nth);
    faulty.short_transfer(FileOp::read, nth, 4);
    EXPECT_EQ(table_open(path("f")), -1);
    EXPECT_EQ(rec.last_error(), "File is not a Database: '" + path("f.dbf") + "'");
    EXPECT_TRUE(table_list().empty());
  }
  faulty.clear();
  EXPECT_GE(table_open(path("f")), 0);
}

TEST_F(FaultTest, ACreateThatCannotWriteItsHeaderSaysSo) {
  const FieldDescriptor f[] = {field("A", 'C', 4), field("M", 'M', 10)};
  faulty.fail(FileOp::write, 1, ENOSPC);
  EXPECT_EQ(table_create(path("c"), f, 2), -1);
  EXPECT_EQ(rec.last_error(), "Writing to File '" + path("c.dbf") + "'");
  faulty.short_transfer(FileOp::write, 2, 10);  // the memo header
  EXPECT_EQ(table_create(path("c"), f, 2), -1);
  EXPECT_EQ(rec.last_error(), "Writing to File '" + path("c.dbt") + "'");
  faulty.fail(FileOp::open, 1, EACCES);
  EXPECT_EQ(table_create(path("c"), f, 2), -1);
  EXPECT_EQ(rec.last_error(), "Unable to access file '" + path("c.dbf") + "'");
  faulty.fail(FileOp::remove, 1, EPERM);
  EXPECT_EQ(table_create(path("c"), f, 2), -1);
  EXPECT_EQ(rec.last_error(), "Unable to access file '" + path("c.dbf") + "'");
  EXPECT_TRUE(table_list().empty());
}

TEST_F(FaultTest, AFullDiskOnAppendKeepsTheCountAndTheTable) {
  make_people("f", 2);
  // The journal goes first; the record is the second write.
  faulty.short_transfer(FileOp::write, 2, 7);
  record_blank();
  field_put_text(0, "LOST");
  EXPECT_EQ(table_write(0), -1);
  EXPECT_EQ(rec.last_error(), "Writing to File '" + path("f.dbf") + "' 'Record Number:' '3'");
  EXPECT_EQ(le32(file_bytes(path("f.dbf")), 4), 2u);
  EXPECT_EQ(table_record_count(), 2);
  EXPECT_EQ(table_current()->lock_state, LOCK_NONE);  // the header lock is let go
  // The next append takes the same number and succeeds.
  field_put_text(0, "KEPT");
  ASSERT_EQ(table_write(0), 0);
  EXPECT_EQ(table_recno(), 3);
  EXPECT_EQ(table_record_count(), 3);
}

TEST_F(FaultTest, ACountThatCannotBeWrittenIsRepairedAtTheNextOpen) {
  make_people("f", 2);
  faulty.fail(FileOp::write, 3, EIO);  // after the journal and the record
  record_blank();
  EXPECT_EQ(table_write(0), -1);
  EXPECT_EQ(rec.last_error(), "Writing to File '" + path("f.dbf") + "' 'Record Count Bytes.'");
  EXPECT_EQ(platform::critical_abort, 1);
  table_close_all();
  ASSERT_GE(table_open(path("f")), 0);
  EXPECT_EQ(table_record_count(), 2);
}

TEST_F(FaultTest, ReadSizeResizeAndCloseFailuresHaveTheirCodes) {
  make_people("f", 3);
  platform::set_critical_handler(give_up);
  faulty.fail(FileOp::read, 1, EIO);
  EXPECT_EQ(table_go(2), -1);
  EXPECT_EQ(rec.last_error(), "Reading from File '" + path("f.dbf") + "' 'Record: 2'");
  EXPECT_EQ(platform::critical_abort, 1);
  platform::set_critical_handler(nullptr);
  EXPECT_EQ(table_go(2), 0);  // still usable

  faulty.fail(FileOp::size, 1, EBADF);
  EXPECT_EQ(table_record_count(), -1);
  EXPECT_EQ(rec.last_error(), "Overwritten Memory");

  faulty.fail(FileOp::close, 1, EIO);
  EXPECT_EQ(table_close(), -1);
  EXPECT_EQ(rec.last_error(), "Closing Database File '" + path("f.dbf") + "'");
  EXPECT_TRUE(table_list().empty());

  // A file longer than its count that cannot be cut back.
  std::vector<uint8_t> b = file_bytes(path("f.dbf"));
  b.insert(b.end() - 1, 19, ' ');
  write_file(path("f.dbf"), b);
  faulty.fail(FileOp::resize, 1, EPERM);
  EXPECT_EQ(table_open(path("f")), -1);
  EXPECT_EQ(rec.last_error(), "Changing Database Size '" + path("f.dbf") + "'");
  EXPECT_TRUE(table_list().empty());
}

TEST_F(FaultTest, LockAndUnlockFailures) {
  make_people("f", 2);
  faulty.fail(FileOp::lock, 1, EBADF);
  EXPECT_EQ(table_go(1), -1);
  EXPECT_EQ(rec.last_error(), "Locking a File");
  ASSERT_EQ(table_go(1), 0);
  faulty.fail(FileOp::unlock, 1, EBADF);
  EXPECT_EQ(unlock(-1), -1);
  EXPECT_EQ(rec.last_error(), "Unlocking a File '" + path("f.dbf") + "'");
}

TEST_F(FaultTest, AFailedMemoWriteLeavesTheRecordAsItWas) {
  memo_set_type(MEMO_TYPE_IV);
  const FieldDescriptor f[] = {field("A", 'C', 4), field("M", 'M', 10)};
  const int t = table_create(path("m"), f, 2);
  ASSERT_GE(t, 0);
  record_blank();
  ASSERT_EQ(table_write(0), 0);
  ASSERT_EQ(memo_write(1, t, 3, "old", 1), 3);
  const std::vector<uint8_t> before = file_bytes(path("m.dbf"));
  faulty.short_transfer(FileOp::write, 1, 2);  // the memo text
  EXPECT_EQ(memo_write(1, t, 600, std::string(600, 'n').c_str(), 1), -1);
  EXPECT_EQ(rec.last_error(), "Writing to File 'Memo File:' '" + path("m.dbt") + "'");
  EXPECT_EQ(file_bytes(path("m.dbf")), before);
  char buffer[16];
  EXPECT_EQ(memo_read(1, t, 16, buffer, 1), 3);
  EXPECT_STREQ(buffer, "old");
  // The memo lock was let go: the next write goes through.
  EXPECT_EQ(memo_write(1, t, 3, "new", 1), 3);

  memo_close(t);
  faulty.short_transfer(FileOp::read, 1, 10);  // the memo header, read at open
  EXPECT_EQ(memo_write(1, t, 1, "x", 1), -1);
  EXPECT_EQ(rec.last_error(), "Reading from File 'MEMO File: ' '" + path("m.dbt") + "'");
  // Opened plainly, the file is read as well, for the layout it is in.
  memo_set_type(MEMO_TYPE_III);
  rec.errors.clear();
  faulty.fail(FileOp::read, 1, EIO);
  EXPECT_EQ(memo_write(1, t, 1, "x", 1), -1);
  EXPECT_EQ(rec.last_error(), "Reading from File 'MEMO File: ' '" + path("m.dbt") + "'");
  EXPECT_EQ(table_current()->memo_fd, -1);
}

}  // namespace

namespace {

TEST_F(FaultTest, AFileThatMayOnlyBeReadOpensForReadingAndRefusesWrites) {
  make_people("ro", 3);
  // A longer file than its count: a repair would write to it.
  const uint8_t two[4] = {2, 0, 0, 0};
  table_close_all();
  {
    std::vector<uint8_t> b = file_bytes(path("ro.dbf"));
    std::copy(two, two + 4, b.begin() + 4);
    write_file(path("ro.dbf"), b);
  }
  const std::vector<uint8_t> before = file_bytes(path("ro.dbf"));
  faulty.fail(FileOp::open, 1, EACCES);  // the open for writing is refused
  ASSERT_GE(table_open(path("ro")), 0) << rec.last_error();
  EXPECT_TRUE(table_current()->read_only);
  EXPECT_EQ(table_record_count(), 3);
  ASSERT_EQ(table_go(3), 0);  // its record lock is a shared one
  field_put_text(0, "CHANGED");
  EXPECT_EQ(table_write(3), -1);
  EXPECT_EQ(rec.last_error(),
            "Unable to access file '" + path("ro.dbf") + "' 'The file is read-only: nothing can be written to it'");
  record_blank();
  EXPECT_EQ(table_write(0), -1);
  EXPECT_EQ(table_delete(1), -1);
  EXPECT_EQ(table_close_all(), 0);
  EXPECT_EQ(file_bytes(path("ro.dbf")), before);
}

}  // namespace
