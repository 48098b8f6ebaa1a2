// The fake clock, injected system facts and allocation failures.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/os.h"

using namespace platform;

// Replaces the clock, the system facts and the outcome of allocations with chosen ones and checks
// what callers then see; one test covers directory paths instead. A replacement holds for the
// whole process, so the test that makes it undoes it before it ends.
TEST(Clock, WaitTicksOnAFakeClockTakesNoTime) {
  FakeClock fake;
  Clock* previous = set_clock(&fake);
  wait_ticks(1091);
  EXPECT_EQ(fake.ticks(), 1091u);
  FakeClock fresh;
  fresh.advance(183);  // ten seconds
  EXPECT_EQ(fresh.now().second, 10);
  set_clock(previous);
}

TEST(OsFacts, InjectedFactsReplaceTheSystemsUntilRemoved) {
  const OsFacts real = os_facts();
  EXPECT_GE(real.dos_major * 100 + real.dos_minor, 310);
  EXPECT_GT(real.free_kb, 105);
  // Version 3.9 counts as 309 and free memory is 104, just under the limits checked above, so the
  // real facts cannot be mistaken for these.
  const OsFacts old{3, 9, 104, 640};
  set_os_facts(&old);
  EXPECT_EQ(os_facts().dos_minor, 9);
  EXPECT_EQ(os_facts().free_kb, 104);
  set_os_facts(nullptr);
  EXPECT_EQ(os_facts().dos_major, real.dos_major);
}

TEST(OsFacts, ProgramAndCurrentDirectoriesEndInASlash) {
  const std::string prog = program_dir();
  ASSERT_FALSE(prog.empty());
  EXPECT_EQ(prog.front(), '/');
  EXPECT_EQ(prog.back(), '/');
  EXPECT_EQ(current_dir().back(), '/');
  EXPECT_EQ(with_slash("/tmp"), "/tmp/");
  EXPECT_EQ(with_slash("/tmp/"), "/tmp/");
  EXPECT_EQ(with_slash(""), "");
}

TEST(Memory, FailuresStartAtTheChosenAllocation) {
  // The first allocation from here succeeds, the second and later ones fail, until 0 turns
  // failures off.
  mem_fail_from(2);
  void* first = mem_alloc(10);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(mem_alloc(10), nullptr);
  EXPECT_EQ(mem_alloc(10), nullptr);
  mem_fail_from(0);
  void* again = mem_alloc(10);
  EXPECT_NE(again, nullptr);
  mem_free(first);
  mem_free(again);
}
