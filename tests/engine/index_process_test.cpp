// Two processes on one index: a key one adds is found by the other's next
// seek through the change counter, and an index held by one keeps the
// other waiting with its notice until it is let go.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_processes.h"
#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexProcessTest : public ChildProcesses<IndexTest> {};

TEST_F(IndexProcessTest, AKeyAddedElsewhereIsFoundByTheNextSeek) {
  std::vector<std::string> names;
  for (int k = 0; k < 400; ++k) names.push_back("N" + std::to_string(1000 + k));
  make_names("t", names);
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  // The leaf where the new key belongs is cached here.
  ASSERT_EQ(d4seek("N1200X"), 2);
  unlock(-1);
  const uint16_t seen = index_handle(i)->counter_seen;
  const pid_t child = spawn([&](RecordingReporter&) {
    if (table_open(path("t")) < 0) return 1;
    if (index_open(path("t")) < 0) return 2;
    if (append("N1200X", 1) != 0) return 3;
    return table_close() == 0 ? 0 : 4;
  });
  ASSERT_EQ(wait_exit(child), 0);
  EXPECT_EQ(d4seek("N1200X"), 1);
  EXPECT_EQ(table_recno(), 401);
  EXPECT_NE(index_handle(i)->counter_seen, seen);
  unlock(-1);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexProcessTest, AnIndexInUseElsewhereIsWaitedFor) {
  make_names("t", {"A", "B", "C"});
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  unlock(-1);
  Signal to_child, to_parent;
  const pid_t child = spawn([&](RecordingReporter&) {
    if (table_open(path("t")) < 0) return 1;
    const int j = index_open(path("t"));
    if (j < 0 || lock_index(j, true) != 0) return 2;
    to_parent.send('l');
    if (to_child.receive() != 'g') return 3;
    // Adding a key while the other waits; it sees it after the wait.
    if (append("AA", 4) != 0) return 4;
    return index_flush(j) == 0 ? 0 : 5;
  });
  ASSERT_EQ(to_parent.receive(), 'l');
  rec.retries_before_giving_up = 5000;
  bool told = false;
  rec.on_wait = [&](const RecordingReporter::Wait&) {
    if (!told) to_child.send('g');
    told = true;
    usleep(1000);  // the fake clock makes waits instant; give the child time
  };
  EXPECT_EQ(d4seek("AA"), 1);
  EXPECT_EQ(name_of_current(), "AA");
  ASSERT_FALSE(rec.waits.empty());
  EXPECT_EQ(rec.waits.front().file, path("t.ndx"));
  EXPECT_EQ(rec.waits.front().text, "This index is already in use");
  EXPECT_GE(rec.closes, 1);
  EXPECT_EQ(wait_exit(child), 0);
  unlock(-1);
  EXPECT_EQ(tested(i), 0);
}

TEST_F(IndexProcessTest, TwoAppendersKeepingTwoIndexesBothFinish) {
  // Each holds its index locks from one append to the next, and checks the
  // unique index (not the selected one) while it holds the table's header.
  // Waiting for the header, each lets go of all its index locks, so that
  // neither waits for ever on the other.
  make_names("t", {"M"});
  ASSERT_GE(index_create(path("a"), "NAME", true), 0);
  ASSERT_GE(index_create(path("b"), "NUM", false), 0);
  table_close_all();
  constexpr int EACH = 60;
  std::vector<pid_t> writers;
  for (char who : {'A', 'B'}) {
    writers.push_back(spawn([&, who](RecordingReporter& r) {
      r.retries_before_giving_up = 4;
      if (table_open(path("t")) < 0 || index_open(path("a")) < 0 || index_open(path("b")) < 0)
        return 1;
      for (int k = 1; k <= EACH; ++k) {
        if (append(std::string(1, who) + std::to_string(k), k) != 0) return 2;
        usleep(3000);  // both keep writing for a while
      }
      return table_close() == 0 ? 0 : 3;
    }));
  }
  for (pid_t w : writers) EXPECT_EQ(wait_exit(w), 0);
  ASSERT_GE(table_open(path("t")), 0);
  const int a = index_open(path("a"));
  const int b = index_open(path("b"));
  EXPECT_EQ(table_record_count(), 1 + 2 * EACH);
  EXPECT_EQ(tested(a), 0);
  EXPECT_EQ(tested(b), 0);
}

}  // namespace
