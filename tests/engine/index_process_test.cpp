// Two processes on one index: a key one adds is found by the other's next
// seek through the change counter, and an index held by one keeps the
// other waiting with its notice until it is let go.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

// A pipe between parent and child, one byte a message.
struct Channel {
  int fds[2] = {-1, -1};
  Channel() { EXPECT_EQ(pipe(fds), 0); }
  ~Channel() {
    close(fds[0]);
    close(fds[1]);
  }
  void send(char c) {
    if (write(fds[1], &c, 1) != 1) _exit(90);
  }
  char receive() {
    char c = 0;
    return read(fds[0], &c, 1) == 1 ? c : '\0';
  }
};

class IndexProcessTest : public IndexTest {
 protected:
  void TearDown() override {
    for (pid_t p : children) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    IndexTest::TearDown();
  }
  // Runs body in a child that has forgotten the parent's files and opens
  // its own; its exit status is body's result.
  pid_t spawn(const std::function<int(RecordingReporter&)>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      index_forget();
      engine_forget();
      platform::set_clock(nullptr);
      RecordingReporter child_rec;
      set_reporter(&child_rec);
      _exit(body(child_rec));
    }
    children.push_back(pid);
    return pid;
  }
  int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    children.erase(std::find(children.begin(), children.end(), pid));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
  std::vector<pid_t> children;
};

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
  Channel to_child, to_parent;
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

}  // namespace
