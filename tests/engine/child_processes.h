// Tests with real child processes: a pipe between parent and child, and
// children that start from a forgotten engine and are killed if left over.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/recording_reporter.h"
#include "engine/table.h"
#include "platform/clock.h"

namespace engine_test {

// A pipe for one child to tell the parent how far it got (or back).
struct Signal {
  int fds[2] = {-1, -1};
  Signal() { EXPECT_EQ(pipe(fds), 0); }
  ~Signal() {
    close(fds[0]);
    close(fds[1]);
  }
  // The parent keeps only the reading end, so that a child that dies
  // before it sends gives an end of file instead of a hang.
  void parent_side() {
    close(fds[1]);
    fds[1] = -1;
  }
  void send(char c) {
    if (write(fds[1], &c, 1) != 1) _exit(90);
  }
  char receive() {
    char c = 0;
    return read(fds[0], &c, 1) == 1 ? c : '\0';
  }
};

template <class Fixture>
class ChildProcesses : public Fixture {
 protected:
  void TearDown() override {
    for (pid_t p : children) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    Fixture::TearDown();
  }
  // Runs body in a child with a fresh engine, the real clock and its own
  // recording reporter; the child's exit status is body's result.
  pid_t spawn(const std::function<int(engine::RecordingReporter&)>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      engine::engine_forget();
      platform::set_clock(nullptr);
      engine::RecordingReporter child_rec;
      engine::set_reporter(&child_rec);
      const int r = body(child_rec);
      _exit(r);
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
  void kill_child(pid_t pid) {
    kill(pid, SIGKILL);
    wait_exit(pid);
  }
  std::vector<pid_t> children;
};

}  // namespace engine_test
