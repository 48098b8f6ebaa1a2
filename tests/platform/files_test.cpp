// The files layer: data calls, locks between handles and processes, the
// emulated sharing modes, case-blind lookup, temporary names and faults.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/critical.h"
#include "platform/faulty_files.h"
#include "platform/files.h"

using namespace platform;

namespace {

// Runs the files layer against real files in a new temporary directory for each test, with one
// PosixFiles shared by the helpers. Two handles on one path stand for two users of a file. Where a
// separate process matters, the test forks and the child builds its own PosixFiles, then leaves by
// _exit or a signal so that it never returns into gtest. The fault tests put a FaultyFiles in
// front of the real object. The critical handler, critical_abort and the installed Files object
// are shared by the whole process, so they must be put back before the next test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quorl-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    set_critical_handler(nullptr);
    critical_abort = 0;
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // Returns the handle, so it checks with EXPECT: ASSERT works only in functions returning void.
  // The default mode empties an existing file; pass open_existing for a second handle.
  int open_rw(const std::string& p, Share share = Share::deny_none,
              Create create = Create::create_or_truncate) {
    int h = -1;
    EXPECT_TRUE(fs.open(p, Access::read_write, share, create, &h).ok());
    return h;
  }
  PosixFiles fs;
  std::string dir;
};

TEST_F(FilesTest, WritesReadsAndResizes) {
  const int h = open_rw(path("a.dat"));
  size_t n = 0;
  // Five bytes at offset 10 of an empty file end at 15, so the size counts the unwritten gap too.
  ASSERT_TRUE(fs.write(h, 10, "hello", 5, &n).ok());
  EXPECT_EQ(n, 5u);
  uint64_t size = 0;
  ASSERT_TRUE(fs.size(h, &size).ok());
  EXPECT_EQ(size, 15u);
  char buf[32] = {};
  ASSERT_TRUE(fs.read(h, 10, buf, sizeof buf, &n).ok());
  EXPECT_EQ(n, 5u);  // short only at the end of the file
  EXPECT_EQ(std::string(buf, 5), "hello");
  // Cutting at 12 leaves only bytes 10 and 11 for the same read.
  ASSERT_TRUE(fs.resize(h, 12).ok());
  ASSERT_TRUE(fs.read(h, 10, buf, sizeof buf, &n).ok());
  EXPECT_EQ(n, 2u);
  // Every descriptor is closed on exec, so a child never keeps locks alive.
  EXPECT_NE(fcntl(h, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_TRUE(fs.close(h).ok());
  // Nothing was opened in between, so the number cannot have been given to another file.
  EXPECT_TRUE(fs.close(h).is(Err::bad_handle));
}

TEST_F(FilesTest, ErrorsMapToCodes) {
  int h = -1;
  EXPECT_TRUE(fs.open(path("missing"), Access::read_write, Share::deny_none,
                      Create::open_existing, &h).is(Err::not_found));
  EXPECT_EQ(h, -1);
  const int a = open_rw(path("x"));
  fs.close(a);
  EXPECT_TRUE(fs.open(path("x"), Access::read_write, Share::deny_none, Create::create_new, &h)
                  .is(Err::exists));
  // POSIX open accepts a directory for reading, so this error depends on a check of its own in the
  // layer.
  EXPECT_TRUE(fs.open(dir, Access::read, Share::deny_none, Create::open_existing, &h)
                  .is(Err::is_directory));
  EXPECT_TRUE(fs.remove(path("missing")).is(Err::not_found));
}

TEST_F(FilesTest, CreatedFilesAreReadWriteAsTheUmaskAllows) {
  // The umask belongs to the process: it is fixed here so the caller's setting has no effect, and
  // restored right after the open. 0666 without 022 gives 0644.
  const mode_t old = umask(022);
  const int h = open_rw(path("perm"));
  umask(old);
  struct stat st{};
  ASSERT_EQ(fstat(h, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  fs.close(h);
}

TEST_F(FilesTest, LocksExcludeOtherHandlesOfTheSameProcess) {
  const int a = open_rw(path("t.dbf"));
  const int b = open_rw(path("t.dbf"), Share::deny_none, Create::open_existing);
  // The file is empty, so the locked byte lies far past its end; locks need no data beneath them.
  ASSERT_TRUE(fs.lock(a, 1000000000, 1).ok());
  EXPECT_TRUE(fs.lock(a, 1000000000, 1).ok());  // the holder may take it again
  EXPECT_TRUE(fs.lock(b, 1000000000, 1).is(Err::locked));
  EXPECT_TRUE(fs.lock(b, 1000000001, 1).ok());  // the next byte is free
  // The range runs to 1999999999 and takes in b's byte at 1000000001, so it is refused although a
  // holds its first byte.
  EXPECT_TRUE(fs.lock(a, 1000000000, 1000000000).is(Err::locked));

  // Closing a third handle of the same file leaves a's lock in place, which
  // process-owned locks would have dropped.
  const int c = open_rw(path("t.dbf"), Share::deny_none, Create::open_existing);
  fs.close(c);
  EXPECT_TRUE(fs.lock(b, 1000000000, 1).is(Err::locked));

  ASSERT_TRUE(fs.unlock(a, 1000000000, 1).ok());
  EXPECT_TRUE(fs.lock(b, 1000000000, 1).ok());
  fs.close(a);
  fs.close(b);
}

TEST_F(FilesTest, ALockDiesWithItsProcess) {
  const int a = open_rw(path("t.dbf"));
  // The child writes to the pipe only after trying its lock, so the parent cannot test the byte
  // too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    PosixFiles cfs;
    int h = -1;
    cfs.open(path("t.dbf"), Access::read_write, Share::deny_none, Create::open_existing, &h);
    const bool ok = cfs.lock(h, 1000000005, 1).ok();
    const char c = ok ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    // Keeps the child alive, holding the lock, until the parent kills it.
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(fs.lock(a, 1000000005, 1).is(Err::locked));
  // SIGKILL cannot be caught, so no cleanup code of the child runs and the kernel alone releases
  // the lock.
  kill(child, SIGKILL);
  // kill may return before the child is gone; waiting for its end keeps the next lock from racing
  // with it.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(fs.lock(a, 1000000005, 1).ok());
  close(ready[0]);
  close(ready[1]);
  fs.close(a);
}

// One pair of openers: access is what each wants to do, share is what it denies the other.
struct ShareCase {
  Access first_access;
  Share first_share;
  Access second_access;
  Share second_share;
  bool second_opens;
};

TEST_F(FilesTest, SharingModesRefuseConflictingOpeners) {
  // Conflicts count both ways. Row two fails because the first opener denies writing, row four
  // because the second would deny a writer already there; row five opens because the first only
  // reads.
  const ShareCase cases[] = {
      {Access::read_write, Share::deny_none, Access::read_write, Share::deny_none, true},
      {Access::read_write, Share::deny_write, Access::read_write, Share::deny_none, false},
      {Access::read_write, Share::deny_write, Access::read, Share::deny_none, true},
      {Access::read_write, Share::deny_none, Access::read_write, Share::deny_write, false},
      {Access::read, Share::deny_none, Access::read_write, Share::deny_write, true},
      {Access::read_write, Share::exclusive, Access::read, Share::deny_none, false},
      {Access::read, Share::deny_none, Access::read_write, Share::exclusive, false},
      {Access::read_write, Share::deny_write, Access::read_write, Share::deny_write, false},
  };
  int i = 0;
  for (const ShareCase& sc : cases) {
    SCOPED_TRACE(i++);
    // i has already moved on, so the first case uses s1. Each case gets its own file.
    const std::string p = path("s" + std::to_string(i));
    int a = -1, b = -1;
    // The openers under test use open_existing, so the file is made beforehand, with write access
    // even where the first opener only reads.
    ASSERT_TRUE(fs.open(p, sc.first_access == Access::read ? Access::read_write : sc.first_access,
                        Share::deny_none, Create::create_or_truncate, &a).ok());
    fs.close(a);
    ASSERT_TRUE(fs.open(p, sc.first_access, sc.first_share, Create::open_existing, &a).ok());
    const Status s = fs.open(p, sc.second_access, sc.second_share, Create::open_existing, &b);
    EXPECT_EQ(s.ok(), sc.second_opens) << describe(s);
    if (!s.ok()) {
      EXPECT_TRUE(s.is(Err::in_use));
      EXPECT_EQ(b, -1);
    }
    if (b >= 0) fs.close(b);
    fs.close(a);
    // Once the first handle is gone the file is free again.
    ASSERT_TRUE(fs.open(p, sc.second_access, sc.second_share, Create::open_existing, &b).ok());
    fs.close(b);
  }
}

TEST_F(FilesTest, ARefusedTruncatingOpenLeavesTheFileWhole) {
  const int a = open_rw(path("keep"), Share::exclusive);
  size_t n = 0;
  fs.write(a, 0, "data", 4, &n);
  int b = -1;
  // The sharing check must come before any truncation; emptying the file as part of the open would
  // lose the four bytes even though the open is refused.
  EXPECT_TRUE(fs.open(path("keep"), Access::read_write, Share::deny_none,
                      Create::create_or_truncate, &b).is(Err::in_use));
  uint64_t size = 0;
  fs.size(a, &size);
  EXPECT_EQ(size, 4u);
  fs.close(a);
}

TEST_F(FilesTest, AnUpdaterInAnotherProcessKeepsWritersOut) {
  const int a = open_rw(path("t.dbf"), Share::deny_write);
  const pid_t child = fork();
  if (child == 0) {
    PosixFiles cfs;
    int h = -1;
    const Status rw = cfs.open(path("t.dbf"), Access::read_write, Share::deny_none,
                               Create::open_existing, &h);
    const Status ro = cfs.open(path("t.dbf"), Access::read, Share::deny_none,
                               Create::open_existing, &h);
    // A failed EXPECT in the child would not reach the parent's results, so the outcome travels as
    // the exit status.
    _exit(rw.is(Err::in_use) && ro.ok() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs.close(a);
}

TEST_F(FilesTest, ExistingNamesAreFoundWithoutRegardToCase) {
  ASSERT_EQ(mkdir(path("Data").c_str(), 0755), 0);
  fs.close(open_rw(path("Data/CUST.DBF")));
  std::string found;
  // Directory and file name both differ in case; the answer is the spelling on disk.
  ASSERT_TRUE(fs.find_existing(path("data/cust.dbf"), &found).ok());
  EXPECT_EQ(found, path("Data/CUST.DBF"));
  ASSERT_TRUE(fs.find_existing(path("Data/CUST.DBF"), &found).ok());
  EXPECT_EQ(found, path("Data/CUST.DBF"));
  EXPECT_TRUE(fs.find_existing(path("data/cust.ndx"), &found).is(Err::not_found));
  EXPECT_TRUE(fs.find_existing(path("nodir/cust.dbf"), &found).is(Err::not_found));

  FileId one, two;
  ASSERT_TRUE(fs.identity_of(path("Data/CUST.DBF"), &one).ok());
  // A different spelling of the path must give the same identity, so it cannot rest on the path's
  // text.
  const int h = open_rw(path("Data/../Data/CUST.DBF"), Share::deny_none, Create::open_existing);
  ASSERT_TRUE(fs.identity(h, &two).ok());
  EXPECT_EQ(one, two);
  fs.close(h);
}

TEST_F(FilesTest, TemporaryNamesAreNewFiles) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string p;
    int h = -1;
    ASSERT_TRUE(create_temp(fs, dir, "D3", 6, &p, &h).ok());
    // The name is 8 characters, the prefix "D3" and 6 more, after the directory and a slash.
    EXPECT_EQ(p.size(), dir.size() + 1 + 8);
    // insert reports false for a name seen before. Closing leaves the files on disk, so earlier
    // names stay taken.
    EXPECT_TRUE(names.insert(p).second);
    fs.close(h);
  }
}

TEST_F(FilesTest, FileHandleClosesItself) {
  int raw = -1;
  {
    FileHandle fh;
    ASSERT_TRUE(FileHandle::open(fs, path("r"), Access::read_write, Share::exclusive,
                                 Create::create_or_truncate, &fh).ok());
    // Kept as a plain number because fh is gone when the descriptor is checked after the block.
    raw = fh.get();
    int other = -1;
    EXPECT_TRUE(fs.open(path("r"), Access::read, Share::deny_none, Create::open_existing, &other)
                    .is(Err::in_use));
  }
  EXPECT_EQ(fcntl(raw, F_GETFD), -1);
}

CriticalAction answer_retry(const CriticalError&) { return CriticalAction::retry; }
CriticalAction answer_fail(const CriticalError&) { return CriticalAction::fail; }

TEST_F(FilesTest, FaultsFailTheChosenCall) {
  FaultyFiles faulty(fs);
  int h = -1;
  ASSERT_TRUE(faulty.open(path("f"), Access::read_write, Share::deny_none,
                          Create::create_or_truncate, &h).ok());
  size_t n = 0;
  // The count starts when the fault is set: the first write passes, the second fails, and the
  // third passes because the fault is spent.
  faulty.fail(FileOp::write, 2, ENOSPC);
  EXPECT_TRUE(faulty.write(h, 0, "ab", 2, &n).ok());
  EXPECT_TRUE(faulty.write(h, 2, "cd", 2, &n).is(Err::no_space));
  EXPECT_TRUE(faulty.write(h, 2, "cd", 2, &n).ok());  // once only

  faulty.fail(FileOp::read, 1, EBADF, true);
  char buf[8];
  EXPECT_TRUE(faulty.read(h, 0, buf, 4, &n).is(Err::bad_handle));
  EXPECT_TRUE(faulty.read(h, 0, buf, 4, &n).is(Err::bad_handle));  // from then on
  faulty.clear();
  EXPECT_TRUE(faulty.read(h, 0, buf, 4, &n).ok());
  EXPECT_EQ(n, 4u);

  // A shortened read is still a success with n at 3, whereas the shortened write below reports
  // no_space, with n telling how much was written.
  faulty.short_transfer(FileOp::read, 1, 3);
  EXPECT_TRUE(faulty.read(h, 0, buf, 4, &n).ok());
  EXPECT_EQ(n, 3u);
  faulty.short_transfer(FileOp::write, 1, 1);
  EXPECT_TRUE(faulty.write(h, 10, "xyz", 3, &n).is(Err::no_space));
  EXPECT_EQ(n, 1u);
  uint64_t size = 0;
  faulty.size(h, &size);
  // One byte reached the file at offset 10, hence 11.
  EXPECT_EQ(size, 11u);
  // Four writes were made in this test, so the count is not a lifetime total; it has been
  // restarted since the early ones.
  EXPECT_EQ(faulty.calls(FileOp::write), 1);
  faulty.close(h);
}

TEST_F(FilesTest, DeviceFaultsAskTheCriticalHandler) {
  FaultyFiles faulty(fs);
  int h = -1;
  ASSERT_TRUE(faulty.open(path("d"), Access::read_write, Share::deny_none,
                          Create::create_or_truncate, &h).ok());
  size_t n = 0;
  set_critical_handler(answer_retry);
  // The fault strikes once, so the retry the handler asks for succeeds and the caller sees no
  // error.
  faulty.fail(FileOp::write, 1, EIO);
  EXPECT_TRUE(faulty.write(h, 0, "ab", 2, &n).ok());
  EXPECT_EQ(critical_abort, 0);

  set_critical_handler(answer_fail);
  // With the answer fail, the caller gets the device error and critical_abort is set, which
  // TearDown clears.
  faulty.fail(FileOp::write, 1, EIO);
  EXPECT_TRUE(faulty.write(h, 0, "ab", 2, &n).is(Err::device));
  EXPECT_EQ(critical_abort, 1);
  faulty.close(h);
}

TEST_F(FilesTest, InstalledFilesReplaceTheMachines) {
  FaultyFiles faulty(files());
  Files* previous = set_files(&faulty);
  EXPECT_EQ(&files(), &faulty);
  // faulty is a local object, so it must be uninstalled before it goes out of scope, or files()
  // would refer to a dead object.
  set_files(previous);
  // Null is accepted too, and files() still returns an object afterwards.
  set_files(nullptr);
  EXPECT_NE(&files(), &faulty);
}

}  // namespace
