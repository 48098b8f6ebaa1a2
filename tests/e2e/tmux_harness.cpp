// Drives a program in a private tmux server.
#include "tests/e2e/tmux_harness.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

// Forks and execs argv with its standard output on a pipe, and reads that pipe to its end before
// reaping the child, so output larger than the pipe holds cannot leave both sides waiting.
// Standard error is not captured. status becomes 127 when the program cannot be executed and -1
// when a signal ended it.
std::string run_command(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // A tmux inside another one would refuse to start its own server.
    unsetenv("TMUX");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached just when execvp fails; _exit keeps the forked copy from running the test process's
    // exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  // The parent's write end has to go first: while it is open, read never reports the end of the
  // output.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

std::string program_in(const std::string& binary, const std::string& dir) {
  return binary + " /M=" + dir + "/quorl.mac /C=" + dir + "/quorl.cnf";
}

namespace {

// Empty rows stay as empty strings, so an index here is a screen row. The prompt "$ " comes out as
// "$", the form wait_for_prompt compares with.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int counter = 0;

}  // namespace

TmuxSession::TmuxSession(int cols, int rows, const std::string& dir) {
  // The pid keeps test processes apart and the counter keeps sessions within one process apart, so
  // two terminals open at once have a server each.
  socket_ = "quorl-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  int status = -1;
  // Each ";" is an argument of its own that tmux reads as a command separator, as no shell is
  // involved here. The empty configuration file keeps a user's tmux settings out.
  run_command({"tmux", "-L", socket_, "-f", "/dev/null", "start-server", ";",
               "set-option", "-g", "default-terminal", "tmux-256color", ";",
               "set-option", "-s", "escape-time", "10", ";",
               "new-session", "-d", "-s", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows),
               "-c", dir, "PS1='$ ' ENV= LANG=C.UTF-8 exec sh"},
              &status);
  started_ = status == 0;
  if (started_) wait_for("$");
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::vector<std::string> TmuxSession::tmux(std::vector<std::string> args) {
  std::vector<std::string> argv = {"tmux", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return lines_of(run_command(argv));
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

// With -l tmux sends the characters literally: "Enter" is typed as five letters, not pressed as a
// key.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }

std::vector<std::string> TmuxSession::screen() { return tmux({"capture-pane", "-p", "-t", "e2e"}); }

std::string TmuxSession::screen_text() {
  std::string all;
  for (const auto& l : screen()) all += l + "\n";
  return all;
}

std::string TmuxSession::format(const std::string& fmt) {
  const auto out = tmux({"display-message", "-p", "-t", "e2e", fmt});
  return out.empty() ? std::string() : out[0];
}

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::record(const std::string& path) {
  tmux({"pipe-pane", "-O", "-t", "e2e", "cat > '" + path + "'"});
}

// A pipe-pane without a command closes the pipe that record opened.
void TmuxSession::stop_recording() { tmux({"pipe-pane", "-t", "e2e"}); }

bool TmuxSession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return done();
}

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds bound) {
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, bound);
}

bool TmuxSession::wait_gone(const std::string& text, std::chrono::milliseconds bound) {
  return wait_until([&] { return screen_text().find(text) == std::string::npos; }, bound);
}

bool TmuxSession::wait_for_prompt(std::chrono::milliseconds bound) {
  return wait_until(
      [&] {
        if (format("#{alternate_on}") != "0") return false;
        const auto lines = screen();
        const int y = std::atoi(format("#{cursor_y}").c_str());
        // A row such as "$ stty" does not match, so a command line still being shown is not taken
        // for the returned prompt.
        return y >= 0 && y < static_cast<int>(lines.size()) && lines[y] == "$";
      },
      bound);
}

int TmuxSession::child_pid() {
  const int shell = std::atoi(format("#{pane_pid}").c_str());
  int newest = -1;
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  while (dirent* e = readdir(proc)) {
    const int pid = std::atoi(e->d_name);
    // Entries that are not processes, such as "self", convert to 0.
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The parent pid is the second field after the command in parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // Skips the parenthesis and the blank after it: from "812 (sh) S 790 ..." the stream starts at
    // "S 790", giving state S and parent 790.
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == shell && pid > newest) newest = pid;
  }
  closedir(proc);
  return newest;
}

}  // namespace e2e
