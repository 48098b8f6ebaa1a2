// Several processes on one table: readers of one record, appenders at
// once, locks of killed holders, files taken for update, and writers
// killed in the middle of a stream of appends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "child_processes.h"
#include "engine_fixture.h"
#include "platform/faulty_files.h"

using namespace engine;
using namespace engine_test;

namespace {

// Runs table operations in forked child processes against files the parent also opens, then checks
// from the parent what the children left behind. A child reports through its exit code, where 0 is
// success and each other number names the step that failed. Signals carry one character from child
// to parent, so the parent acts only once the child has reached a known state. Tests that need the
// children to open the table afresh close it in the parent before spawning.
class ProcessTest : public ChildProcesses<EngineTest> {};

TEST_F(ProcessTest, ASecondReaderWaitsUntilTheFirstMovesOn) {
  make_people("r", 3);
  ASSERT_EQ(table_go(2), 0);
  Signal waiting;
  // The child asks for record 2 while the parent stands on it, so its table_go can return 0 only
  // after the parent has moved away.
  const pid_t child = spawn([&](RecordingReporter& r) {
    r.retries_before_giving_up = 20;
    r.on_wait = [&](const RecordingReporter::Wait& w) {
      // Sends on the first wait only, because the parent reads a single character. Any other wait
      // text arrives as 'x' and fails the parent's check.
      if (r.waits.size() == 1) waiting.send(w.text == "Current record is already in use" ? 'w' : 'x');
    };
    if (table_open(path("r")) < 0) return 1;
    if (table_go(2) != 0) return 2;
    // The field is padded with blanks, so only its start is compared. One close means the wait
    // notice was taken down again after the lock was won.
    return std::string(field_string(0)).rfind("NAME2", 0) == 0 && r.closes == 1 ? 0 : 3;
  });
  waiting.parent_side();
  ASSERT_EQ(waiting.receive(), 'w');
  ASSERT_EQ(table_go(3), 0);  // the first reader moves on
  EXPECT_EQ(wait_exit(child), 0);
}

// Both writers append 150 records to a table of 5, so 305 must remain. Two writers taking the same
// record number would show up as a missing name or a low count.
TEST_F(ProcessTest, TwoAppendersGetDistinctNumbersAndLoseNothing) {
  make_people("a", 5);
  table_close_all();
  constexpr int EACH = 150;
  std::vector<pid_t> writers;
  for (char who : {'A', 'B'}) {
    writers.push_back(spawn([&, who](RecordingReporter& r) {
      // The two writers block each other again and again, so each gets many retries; giving up
      // would end the child with 2.
      r.retries_before_giving_up = 1000;
      if (table_open(path("a")) < 0) return 1;
      for (int i = 1; i <= EACH; ++i) {
        record_blank();
        field_put_text(0, (std::string(1, who) + std::to_string(i)).c_str());
        field_put_number(1, i);
        if (table_write(0) != 0) return 2;
      }
      return table_close() == 0 ? 0 : 3;
    }));
  }
  for (pid_t w : writers) EXPECT_EQ(wait_exit(w), 0);
  ASSERT_GE(table_open(path("a")), 0);
  EXPECT_EQ(table_record_count(), 5 + 2 * EACH);
  std::vector<uint8_t> b = file_bytes(path("a.dbf"));
  EXPECT_EQ(le32(b, 4), static_cast<uint32_t>(5 + 2 * EACH));
  // Header, 305 records and one byte for the end mark: a gap or a leftover mark between records
  // would change this size.
  EXPECT_EQ(b.size(), le16(b, 8) + (5 + 2 * EACH) * le16(b, 10) + 1u);
  std::set<std::string> seen;
  // Records 1 to 5 come from make_people, so the writers' own start at 6. The insert reports false
  // for a name already seen, which catches duplicates.
  for (int32_t n = 6; n <= 5 + 2 * EACH; ++n) {
    ASSERT_EQ(table_go(n), 0);
    EXPECT_TRUE(seen.insert(name_of_current()).second) << name_of_current();
  }
  // Looks for every name from A1 to B150, so a lost append is reported by its own name.
  for (char who : {'A', 'B'})
    for (int i = 1; i <= EACH; ++i) EXPECT_EQ(seen.count(std::string(1, who) + std::to_string(i)), 1u);
}

TEST_F(ProcessTest, ALockDiesWithTheProcessThatHeldIt) {
  make_people("k", 6);
  Signal locked;
  // Going to record 5 is what takes the lock here. The child then sleeps in pause and never
  // releases it, so only its death can.
  const pid_t holder = spawn([&](RecordingReporter&) {
    if (table_open(path("k")) < 0 || table_go(5) != 0) return 1;
    locked.send('l');
    pause();
    return 0;
  });
  locked.parent_side();
  ASSERT_EQ(locked.receive(), 'l');
  // The parent stands on record 6, the last one appended, so the refusal comes from the child's
  // lock on 5 and not from its own.
  EXPECT_EQ(lock_record(5, false), -2);
  kill_child(holder);
  EXPECT_EQ(lock_record(5, false), 0);
}

TEST_F(ProcessTest, AFileTakenForUpdateRefusesASecondOpener) {
  make_people("u", 2);
  // The parent must let go of the table first, or its own open file would stand in the way of the
  // child's exclusive use.
  table_close_all();
  Signal taken;
  const pid_t owner = spawn([&](RecordingReporter&) {
    if (table_open(path("u")) < 0 || table_take_for_update() != 0) return 1;
    taken.send('t');
    pause();
    return 0;
  });
  taken.parent_side();
  ASSERT_EQ(taken.receive(), 't');
  // The owner does not let go while it is alive, so a single retry is enough to see the wait text
  // before the open fails with -1.
  rec.retries_before_giving_up = 1;
  EXPECT_EQ(table_open(path("u")), -1);
  ASSERT_FALSE(rec.waits.empty());
  EXPECT_EQ(rec.waits[0].text, "This file is now in exclusive use by someone else on the network");
  EXPECT_EQ(rec.last_error(), "Unable to access file '" + path("u.dbf") + "'");
  // Someone who only reads is let in.
  int h = -1;
  EXPECT_TRUE(platform::files().open(path("u.dbf"), platform::Access::read, platform::Share::deny_none,
                                     platform::Create::open_existing, &h).ok());
  platform::files().close(h);
  kill_child(owner);
  EXPECT_GE(table_open(path("u")), 0);
}

// Kills its own process at a chosen write, after letting part of it through.
class DyingFiles final : public platform::Files {
 public:
  // die_at counts write calls from 1, and bytes is how much of that fatal write still reaches the
  // file. The inner object is held by reference and must outlive this one.
  DyingFiles(platform::Files& inner, int die_at, size_t bytes) : inner_(inner), die_at_(die_at), bytes_(bytes) {}
  platform::Status write(int h, uint64_t off, const void* buf, size_t n, size_t* put) override {
    if (++writes_ == die_at_) {
      // With bytes 0 nothing of the chosen write arrives; a value above n lets all of it through.
      inner_.write(h, off, buf, std::min(n, bytes_), put);
      // SIGKILL cannot be caught, so no destructor or close runs in the child and the files stay
      // as the last write left them.
      raise(SIGKILL);
    }
    return inner_.write(h, off, buf, n, put);
  }
  // The remaining calls pass straight through and are not counted, so die_at refers to writes
  // alone and not to locks, resizes or syncs.
  platform::Status open(const std::string& p, platform::Access a, platform::Share s, platform::Create c, int* h) override { return inner_.open(p, a, s, c, h); }
  platform::Status close(int h) override { return inner_.close(h); }
  platform::Status read(int h, uint64_t o, void* b, size_t n, size_t* g) override { return inner_.read(h, o, b, n, g); }
  platform::Status size(int h, uint64_t* b) override { return inner_.size(h, b); }
  platform::Status resize(int h, uint64_t b) override { return inner_.resize(h, b); }
  platform::Status sync(int h) override { return inner_.sync(h); }
  platform::Status lock(int h, uint64_t o, uint64_t l) override { return inner_.lock(h, o, l); }
  platform::Status unlock(int h, uint64_t o, uint64_t l) override { return inner_.unlock(h, o, l); }
  platform::Status identity(int h, platform::FileId* id) override { return inner_.identity(h, id); }
  platform::Status identity_of(const std::string& p, platform::FileId* id) override { return inner_.identity_of(p, id); }
  platform::Status remove(const std::string& p) override { return inner_.remove(p); }
  platform::Status rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
  platform::Status list(const std::string& d, std::vector<platform::DirEntry>* e) override { return inner_.list(d, e); }
  platform::Status find_existing(const std::string& p, std::string* f) override { return inner_.find_existing(p, f); }

 private:
  platform::Files& inner_;
  int die_at_;
  size_t bytes_;
  int writes_ = 0;
};

TEST_F(ProcessTest, AWriterKilledDuringAppendsLeavesEveryCountedRecord) {
  make_people("c", 0);
  table_close_all();
  // Each append is four writes: the journal, the record with its end mark,
  // the count, and the journal marked finished. Dying inside the journal,
  // inside the record, between record and count, inside the count, and
  // inside the finishing mark.
  struct Death {
    // Seven appends take 28 writes, so 29 to 32 are the four writes of the eighth. {30, 5}, for
    // example, dies five bytes into the eighth record.
    int write;
    size_t bytes;
  } deaths[] = {{4 * 7 + 1, 9}, {4 * 7 + 2, 5}, {4 * 7 + 2, 20}, {4 * 7 + 3, 0}, {4 * 7 + 3, 2}, {4 * 7 + 4, 3}};
  int32_t expected = 0;
  for (const Death& d : deaths) {
    // Joins both numbers into one for the failure message: write 29 with 9 bytes shows as 2909.
    SCOPED_TRACE(d.write * 100 + static_cast<int>(d.bytes));
    const pid_t writer = spawn([&](RecordingReporter&) {
      // The wrapper takes the current files object before it is installed itself, and it is
      // installed before the table is opened. The change stays in the child process.
      DyingFiles dying(platform::files(), d.write, d.bytes);
      platform::set_files(&dying);
      if (table_open(path("c")) < 0) return 1;
      // The loop has no end of its own: it stops at the kill, or with code 2 if a write fails
      // first.
      for (int i = 1;; ++i) {
        record_blank();
        // The name comes from the record count, so record n holds "R" and n even across rounds.
        // The final loop relies on this.
        field_put_text(0, ("R" + std::to_string(table_record_count() + 1)).c_str());
        if (table_write(0) != 0) return 2;
      }
    });
    // Death by a signal is reported as 100 plus its number. This proves the kill took place and
    // the child did not leave early with 1 or 2.
    EXPECT_EQ(wait_exit(writer), 100 + SIGKILL);
    ASSERT_GE(table_open(path("c")), 0) << rec.last_error();
    const int32_t count = table_record_count();
    // Seven whole appends each time; an eighth when enough of its count
    // reached the file before the end.
    EXPECT_GE(count, expected + 7);
    // At most 8 records are added in each of 6 rounds, so the count never passes 48 and fits in
    // its lowest byte.
    EXPECT_LE(count, expected + 8);
    expected = count;
    const std::vector<uint8_t> b = file_bytes(path("c.dbf"));
    EXPECT_EQ(le32(b, 4), static_cast<uint32_t>(count));
    EXPECT_EQ(b.size(), le16(b, 8) + static_cast<size_t>(count) * le16(b, 10) + 1);
    EXPECT_EQ(b.back(), 0x1A);
    for (int32_t n = 1; n <= count; ++n) {
      ASSERT_EQ(table_go(n), 0);
      EXPECT_EQ(name_of_current(), "R" + std::to_string(n));
    }
    table_close_all();
  }
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(ProcessTest, AWriterKilledAtRandomLeavesATableThatOpens) {
  make_people("z", 0);
  table_close_all();
  for (int round = 0; round < 4; ++round) {
    Signal started;
    const pid_t writer = spawn([&](RecordingReporter&) {
      if (table_open(path("z")) < 0) return 1;
      // Sent after the open, so the delay below is measured from a writer about to append and not
      // from process start.
      started.send('s');
      for (;;) {
        record_blank();
        field_put_text(0, ("R" + std::to_string(table_record_count() + 1)).c_str());
        if (table_write(0) != 0) return 2;
      }
    });
    started.parent_side();
    ASSERT_EQ(started.receive(), 's');
    // Sleeps 3, 5, 7 and 9 milliseconds in turn, so the kill lands at different points. The number
    // of records is therefore unknown, and the checks only compare count, file size and names with
    // each other.
    usleep(static_cast<useconds_t>(3000 + 2000 * round));
    kill_child(writer);
    ASSERT_GE(table_open(path("z")), 0) << rec.last_error();
    const int32_t count = table_record_count();
    const std::vector<uint8_t> b = file_bytes(path("z.dbf"));
    EXPECT_EQ(le32(b, 4), static_cast<uint32_t>(count));
    EXPECT_EQ(b.size(), le16(b, 8) + static_cast<size_t>(count) * le16(b, 10) + 1);
    for (int32_t n = 1; n <= count; ++n) {
      ASSERT_EQ(table_go(n), 0);
      ASSERT_EQ(name_of_current(), "R" + std::to_string(n));
    }
    table_close_all();
  }
}

}  // namespace
