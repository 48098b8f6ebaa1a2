// Child programs: started with the signals a shell gives its commands,
// waited for, and a failure to start told apart by its cause.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class SpawnError {
  none,            // the child ran (whatever its exit status)
  not_found,       // no such file
  not_executable,  // no permission to run it
  bad_format,      // not a program the system can run
  no_memory,       // no memory or process slot for it
  other,
};

struct SpawnResult {
  SpawnError error = SpawnError::none;
  int exit_status = 0;  // the child's exit status, 128 + signal when killed
  int err_no = 0;       // the system's error when it did not start
};

// Runs the program file at path with argv (argv[0] included) and waits for
// it to end. The child gets the default signal dispositions back.
SpawnResult spawn_and_wait(const std::string& path, const std::vector<std::string>& argv);

// The file that running name finds: name itself when it holds a "/",
// else the first file of that name in a directory of PATH that is
// executable (executable true) or only a readable regular file
// (executable false); "" when there is none.
std::string find_on_path(const std::string& name, bool executable);

// The error of a failed start, from the system's errno.
SpawnError spawn_error_from_errno(int err);

}  // namespace platform
