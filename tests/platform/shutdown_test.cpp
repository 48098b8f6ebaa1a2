// The shutdown registry and the signals that end the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/shutdown.h"

using namespace platform;

TEST(Shutdown, ActionsRunOnceNewestFirst) {
  shutdown_reset();
  std::vector<std::string> ran;
  shutdown_register([&] { ran.push_back("screen"); });
  const int gone = shutdown_register([&] { ran.push_back("unregistered"); });
  shutdown_register([&] { ran.push_back("tables"); });
  shutdown_unregister(gone);
  shutdown_run();
  shutdown_run();
  EXPECT_EQ(ran, (std::vector<std::string>{"tables", "screen"}));
  shutdown_reset();
}

TEST(Shutdown, InterruptKeysDoNothingAndTerminationRunsTheActions) {
  // In a child: Ctrl+C's signal is ignored; SIGTERM is held until the next
  // wait for a key checks for it, then the registered actions run and the
  // program ends with 128 + the signal.
  EXPECT_EXIT(
      {
        shutdown_reset();
        signals_install();
        shutdown_register([] { (void)!write(2, "closed tables\n", 14); });
        raise(SIGINT);
        raise(SIGTERM);
        (void)!write(2, "still running\n", 14);
        shutdown_check();
        _exit(0);
      },
      testing::ExitedWithCode(128 + SIGTERM), "still running\nclosed tables");
}

TEST(Shutdown, ResizeIsReportedOnce) {
  shutdown_reset();
  signals_install();
  raise(SIGWINCH);
  EXPECT_TRUE(take_resize());
  EXPECT_FALSE(take_resize());
  signal_drain();
}
