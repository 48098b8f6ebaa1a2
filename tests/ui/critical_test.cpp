// The Critical Error box, alone and under a failing file call.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/faulty_files.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/critical_box.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace platform;
using testing_support::ScreenTest;
using testing_support::SnapshotKeys;
using V = SnapshotKeys;

namespace {

// Checks the box that asks whether a failed device operation is aborted or retried, first by
// raising errors directly and then through file calls that are made to fail. The handler is
// installed after the screen is ready and removed before the screen goes. raise_critical returns
// the user's choice and also leaves it in the global critical_abort, 1 for abort and 0 for retry,
// which TearDown clears so that it does not reach the next test.
class CriticalTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ui::critical_install(1);
  }
  void TearDown() override {
    ui::critical_install(0);
    critical_abort = 0;
    ScreenTest::TearDown();
  }
};

}  // namespace

TEST_F(CriticalTest, NamesOfTheDeviceErrors) {
  EXPECT_STREQ(ui::device_error_name(0), "Write protect");
  EXPECT_STREQ(ui::device_error_name(2), "Not ready");
  EXPECT_STREQ(ui::device_error_name(9), "Printer out of paper");
  // A code without a name of its own gives "Unknown", and so does one as far out as 40.
  EXPECT_STREQ(ui::device_error_name(14), "Unknown");
  EXPECT_STREQ(ui::device_error_name(40), "Unknown");
}

TEST_F(CriticalTest, TheBoxAsksAbortOrRetry) {
  fill_pattern();
  const Video before = platform::video();
  // The x is no answer: it costs a bell and the box keeps waiting. The small r is taken like a
  // capital.
  SnapshotKeys k({'x', 'r'});
  platform::set_keys(&k);
  CriticalError e;
  e.code = DEV_NOT_READY;
  e.path = "/media/floppy/cust.dbf";
  // Set beforehand so that the 0 checked below must come from the retry and not from the start
  // value.
  critical_abort = 1;
  EXPECT_EQ(raise_critical(e), CriticalAction::retry);
  EXPECT_EQ(critical_abort, 0);
  ASSERT_EQ(k.shots.size(), 2u);
  const Video& s = k.shots[0];
  EXPECT_EQ(V::text(s, 7, 16, 1), "\xC9");
  EXPECT_EQ(V::text(s, 13, 64, 1), "\xBC");
  EXPECT_EQ(V::text(s, 7, 32, 18), "\x10 Critical Error \x11");
  EXPECT_EQ(V::text(s, 9, 17, 24), " Not ready error reading");
  EXPECT_EQ(V::text(s, 10, 17, 24), " /media/floppy/cust.dbf.");
  EXPECT_EQ(V::text(s, 12, 17, 26), " Select A)bort or R)etry: ");
  EXPECT_EQ(V::attr(s, 9, 20), 0x7F);
  EXPECT_EQ(V::attr(s, 7, 20), 0x7B);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(display.bells(), 2);  // the box, then the wrong key
  // The cells are compared one by one with the pattern drawn before, so the box must put back what
  // it covered.
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(platform::video().cells), std::end(platform::video().cells)));
  EXPECT_EQ(ui::ui_depth(), 0);
}

TEST_F(CriticalTest, DiskAreasAndDeviceErrors) {
  SnapshotKeys k({'A', 'a'});
  platform::set_keys(&k);
  CriticalError disk;
  disk.code = DEV_WRITE_FAULT;
  // Changes the wording from "error reading" to "error writing"; the check below reads 25 cells
  // and so stops one letter short.
  disk.writing = true;
  disk.path = "/mnt/x.dbf";
  EXPECT_EQ(raise_critical(disk), CriticalAction::fail);
  EXPECT_EQ(critical_abort, 1);
  CriticalError printer;
  // An error that is not a disk's has no path and no area to show, so the question moves up from
  // row 12 to row 10.
  printer.disk = false;
  printer.code = DEV_OUT_OF_PAPER;
  EXPECT_EQ(raise_critical(printer), CriticalAction::fail);
  EXPECT_EQ(V::text(k.shots[0], 9, 17, 25), " Write fault error writin");
  EXPECT_EQ(V::text(k.shots[0], 11, 17, 31), " Problem occurred in Files Area");
  EXPECT_EQ(V::text(k.shots[1], 9, 17, 38), " Printer out of paper error occurred  ");
  EXPECT_EQ(V::text(k.shots[1], 10, 17, 26), " Select A)bort or R)etry: ");
}

TEST_F(CriticalTest, AbortMakesTheFileCallFailAsAnOrdinaryErrorAndRetryTriesAgain) {
  testing_support::TempDir dir;
  dir.write("cust.dbf", "0123456789");
  FaultyFiles faulty(files());
  Files* old = set_files(&faulty);
  int h = -1;
  // Opened through the wrapper, because the reads below go through it too and use its handle.
  ASSERT_TRUE(faulty.open(dir.file("cust.dbf"), Access::read, Share::deny_none, Create::open_existing, &h).ok());

  SnapshotKeys k({'R', 'A'});
  platform::set_keys(&k);
  char buf[10];
  size_t got = 0;
  // The failure is set for one read, so the attempt made after R succeeds and the caller sees no
  // error at all.
  faulty.fail(FileOp::read, 1, EIO);
  EXPECT_TRUE(faulty.read(h, 0, buf, 10, &got).ok());  // Retry: the read is made again and works
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(critical_abort, 0);
  faulty.fail(FileOp::read, 1, ENOMEDIUM, true);
  const Status s = faulty.read(h, 0, buf, 10, &got);  // Abort: an ordinary failure
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(critical_abort, 1);
  // The system's error number picks the device error shown: EIO gives "Read fault", ENOMEDIUM
  // gives "Not ready".
  EXPECT_EQ(V::text(k.shots[0], 9, 17, 11), " Read fault");
  EXPECT_EQ(V::text(k.shots[1], 9, 17, 10), " Not ready");
  faulty.clear();
  faulty.close(h);
  // The wrapper is a local, so the old file layer must be back before the test returns.
  set_files(old);
  platform::set_keys(&keys);
}

TEST_F(CriticalTest, NobodyIsAskedWhileTheProgramShutsDown) {
  platform::shutdown_reset();
  // Starts as retry, so that fail can only have come from the call made during the shutdown.
  CriticalAction answer = CriticalAction::retry;
  platform::shutdown_register([&] { answer = raise_critical(CriticalError{}); });
  platform::shutdown_run();
  EXPECT_EQ(answer, CriticalAction::fail);
  EXPECT_EQ(critical_abort, 1);
  platform::shutdown_reset();
}
