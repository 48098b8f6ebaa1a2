// Runs the whole program in a test on the headless display: start-up, the
// loop and the exit, with its own configuration file path.
#pragma once

#include <string>
#include <vector>

#include "shell/commands.h"
#include "tests/support/files.h"

namespace testing_support {

// Runs quorl_main with the arguments (the program name is added) and the
// commands of program, and returns its status; the shutdown registry and
// the shell's state are cleared first.
int run_program(std::vector<std::string> args, const shell::Program& program = shell::quorl_program());

}  // namespace testing_support
