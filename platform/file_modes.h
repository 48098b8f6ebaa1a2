// Permission bits of files and directories, and the user's own directory
// for the program's settings and macros.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/status.h"

namespace platform {

// The user's own directory for the settings and macros, with a trailing
// "/": $XDG_CONFIG_HOME/quorl/ when that is an absolute path, else
// $HOME/.config/quorl/; "" when neither names a directory.
std::string user_config_dir();

// True when this process may make and remove files in the directory.
bool dir_writable(const std::string& dir);
// True when the file exists and this process may write it.
bool file_writable(const std::string& path);

// Makes the directory and every missing one above it with mode (the
// umask applies); ok when it exists already.
Status make_dirs(const std::string& dir, mode_t mode);

// What a path names, without following a symbolic link in its last name,
// and whether any of its write bits (owner, group, others) is set.
enum class PathKind { missing, regular, other };
struct PathMode {
  PathKind kind = PathKind::missing;
  bool any_write = false;
};
Status path_mode(const std::string& path, PathMode* out);

// Sets the permission bits of a file (0444: read-only for everyone).
Status set_mode(const std::string& path, mode_t mode);

}  // namespace platform
