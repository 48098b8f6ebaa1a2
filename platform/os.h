// Facts about the system the start-up checks and the status screen need,
// the program's own location and the current directory.
#pragma once

#include <string>

namespace platform {

struct OsFacts {
  int dos_major = 0;  // the DOS level the system offers
  int dos_minor = 0;
  long free_kb = 0;   // memory free for the program
  long total_kb = 0;  // memory in all
};

// The facts of this system, or those a test injected.
OsFacts os_facts();
// Injects facts (nullptr: back to the real ones).
void set_os_facts(const OsFacts* facts);

// The directory of the running executable with a trailing "/"; the
// configuration, macro and manual files live there.
std::string program_dir();
// The current directory with a trailing "/", or "" when it is unknown.
std::string current_dir();

// Appends "/" unless the text is empty or ends in one.
std::string with_slash(std::string dir);

}  // namespace platform
