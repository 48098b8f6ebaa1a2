// Drives a program in a private tmux server, as a person at a terminal
// would: start at a size, type, wait for text on the screen, read it back.
// Every wait is bounded; nothing needs a terminal of the test's own.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Runs a program (no shell in between) and returns what it wrote on its
// standard output; status receives the exit status.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr);

// The command line that starts the built program with the macro file and
// the configuration file of directory dir, so that nothing beside the
// build's binary (a macro recorded there, a saved configuration) plays a
// part in a journey.
std::string program_in(const std::string& binary, const std::string& dir);

class TmuxSession {
 public:
  // A new server with one window of cols x rows running sh (prompt "$ ")
  // in directory dir; false from started() when tmux could not start it.
  TmuxSession(int cols, int rows, const std::string& dir);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // The server's socket name, for tmux commands of a test's own.
  const std::string& socket() const { return socket_; }

  // Keys by tmux's names ("Escape", "Enter", "F1", "C-c", "y").
  void keys(const std::vector<std::string>& names);
  // Text typed as it stands.
  void type(const std::string& text);
  // The screen as text lines (rows of the pane, trailing blanks removed).
  std::vector<std::string> screen();
  // The screen joined with new-lines.
  std::string screen_text();
  // A pane format such as #{alternate_on} or #{cursor_y}.
  std::string format(const std::string& fmt);
  void resize(int cols, int rows);
  // Copies everything the pane's program writes to the terminal, from now
  // on, into the file at path (the bytes as sent, before tmux reads them);
  // stop_recording ends the copy.
  void record(const std::string& path);
  void stop_recording();

  // Waits until text is on the screen; false after the time bound.
  bool wait_for(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10));
  bool wait_gone(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10));
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Waits until the shell is back: the normal screen, with the cursor on a
  // line that holds just the prompt.
  bool wait_for_prompt(std::chrono::milliseconds bound = std::chrono::seconds(10));

  // The pid of the newest child of the pane's shell (the program it runs),
  // or -1.
  int child_pid();

 private:
  std::vector<std::string> tmux(std::vector<std::string> args);
  std::string socket_;
  bool started_ = false;
};

}  // namespace e2e
