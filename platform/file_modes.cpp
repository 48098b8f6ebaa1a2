// Permission bits and the user's own directory.
#include "platform/file_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os.h"

namespace platform {

// Works out where the user's own settings directory lies, tests and changes permissions, and
// creates directories. System call failures come back as a Status made from errno, except that the
// two writable tests answer with a plain bool.
std::string user_config_dir() {
  // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return with_slash(xdg) + "quorl/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return with_slash(home) + ".config/quorl/";
  return "";
}

bool dir_writable(const std::string& dir) {
  // Creating a file in a directory needs search permission as well as write permission.
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

bool file_writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

Status make_dirs(const std::string& dir, mode_t mode) {
  std::string path;
  size_t from = 0;
  // Each pass makes one longer prefix: "/a/b" gives an empty one, skipped, then "/a", then "/a/b".
  while (from <= dir.size()) {
    size_t slash = dir.find('/', from);
    if (slash == std::string::npos) slash = dir.size();
    path = dir.substr(0, slash);
    from = slash + 1;
    if (path.empty()) continue;
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return status_from_errno(errno);
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return status_from_errno(errno);
  // EEXIST was let pass above even for a plain file, so the last name is checked here.
  if (!S_ISDIR(st.st_mode)) return {Err::exists, EEXIST};
  return ok_status();
}

Status path_mode(const std::string& path, PathMode* out) {
  *out = PathMode{};
  struct stat st;
  // lstat does not follow a symbolic link, so a link is reported as other. A missing path is no
  // error and leaves the defaults in out.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ok_status();
    return status_from_errno(errno);
  }
  out->kind = S_ISREG(st.st_mode) ? PathKind::regular : PathKind::other;
  out->any_write = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return ok_status();
}

Status set_mode(const std::string& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) return status_from_errno(errno);
  return ok_status();
}

}  // namespace platform
