// Runs the whole program in a test on the headless display: start-up, the
// loop and the exit, with its own configuration file path.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Runs quorl_main with the arguments (the program name is added) and
// returns its status; the shutdown registry is cleared first, and the
// shell's state and commands unless keep_commands is set (for tests that
// installed commands).
int run_program(std::vector<std::string> args, bool keep_commands = false);

// A fresh temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace testing_support
