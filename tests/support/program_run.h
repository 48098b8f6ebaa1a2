// Runs the whole program in a test on the headless display: start-up, the
// loop and the exit, with its own configuration file path.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace testing_support {

// Runs quorl_main with the arguments (the program name is added) and
// returns its status; the shutdown registry is cleared first, and the
// shell's state and commands unless keep_commands is set (for tests that
// installed commands).
int run_program(std::vector<std::string> args, bool keep_commands = false);

}  // namespace testing_support
