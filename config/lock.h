// The configuration lock: a password that keeps the commands that create
// and change databases and forms out of the menus. The lock holds while
// quorl.foo in the current directory is a regular file with no write
// permission for anyone; a quorl.foo with a write bit locks nothing.
#pragma once

#include <string>

namespace config {

// True while the design commands are locked: the Database, Form and
// Revise pull-downs offer 3, 4 and 9 items instead of 9, 8 and 10.
extern bool design_locked;

// Looks at quorl.foo in the current directory (its content is not read)
// and sets design_locked; true when locked.
bool lock_check();

// Config-Lock: asks for the password and locks, or unlocks when it matches
// the one the lock was made with (case counts).
void config_lock();

// The two halves of Config-Lock without the prompt, for the command and
// its tests: 0 done; otherwise the message that was shown.
int lock_with(const char* password, size_t length);
int unlock_with(const char* password, size_t length);

// The path of quorl.foo in the current directory (an existing file of
// that name in another case is the one).
std::string lock_file_path();

void lock_reset();

}  // namespace config
