// Runs the whole program in a test.
#include "tests/support/program_run.h"

#include "platform/shutdown.h"
#include "shell/shell.h"

namespace testing_support {

// Builds the argument list that main would get and runs quorl_main on it, with the shutdown
// registry cleared on both sides.
int run_program(std::vector<std::string> args, const shell::Program& program) {
  platform::shutdown_reset();
  shell::shell_reset();
  static char name[] = "quorl";
  std::vector<char*> argv{name};
  // The pointers lead into args, which lives until the run is over.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = shell::quorl_main(static_cast<int>(argv.size() - 1), argv.data(), program);
  platform::shutdown_reset();
  return status;
}

}  // namespace testing_support
