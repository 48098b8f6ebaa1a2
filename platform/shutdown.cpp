// Shutdown registry and signal dispositions.
#include "platform/shutdown.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Entry {
  int id;
  ShutdownAction action;
};

std::vector<Entry> actions;
int next_id = 1;
bool ran = false;
bool running = false;

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t requested_signal = 0;
volatile sig_atomic_t resized = 0;

void poke() {
  if (pipe_fds[1] >= 0) {
    const int saved = errno;
    const char c = 1;
    (void)!write(pipe_fds[1], &c, 1);
    errno = saved;
  }
}

void on_resize(int) {
  resized = 1;
  poke();
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

int shutdown_register(ShutdownAction action) {
  actions.push_back({next_id, std::move(action)});
  return next_id++;
}

void shutdown_unregister(int id) {
  for (auto it = actions.begin(); it != actions.end(); ++it) {
    if (it->id == id) {
      actions.erase(it);
      return;
    }
  }
}

void shutdown_run() {
  if (ran) return;
  ran = true;
  running = true;
  // An action may register or unregister others; take them one at a time.
  while (!actions.empty()) {
    Entry e = std::move(actions.back());
    actions.pop_back();
    if (e.action) e.action();
  }
  running = false;
}

bool shutdown_running() { return running; }

void shutdown_exit(int status) {
  shutdown_run();
  std::exit(status);
}

void signals_install() {
  if (pipe_fds[0] < 0) {
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) pipe_fds[0] = pipe_fds[1] = -1;
  }
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // Ctrl+Z is a key here; a stop sent from outside would leave the shell a
  // terminal in the program's modes.
  signal(SIGTSTP, SIG_IGN);
  // shutdown_request only sets a flag and writes to a pipe: safe in a handler.
  set_handler(SIGHUP, shutdown_request);
  set_handler(SIGTERM, shutdown_request);
  set_handler(SIGWINCH, on_resize);
}

int signal_fd() { return pipe_fds[0]; }

void signal_drain() {
  if (pipe_fds[0] < 0) return;
  char buf[64];
  while (read(pipe_fds[0], buf, sizeof buf) > 0) {
  }
}

int shutdown_signal() { return requested_signal; }

bool take_resize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

void shutdown_check() {
  if (requested_signal == 0) return;
  // A second signal during the shutdown must not interrupt it.
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  shutdown_exit(128 + requested_signal);
}

void shutdown_request(int sig) {
  if (requested_signal == 0) requested_signal = sig;
  poke();
}

void shutdown_reset() {
  actions.clear();
  ran = false;
  running = false;
  requested_signal = 0;
  resized = 0;
}

}  // namespace platform
