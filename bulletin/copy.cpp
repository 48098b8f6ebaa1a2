// Writing the document to a file, a port destination or a print command.
#include "bulletin/copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "bulletin/cp437.h"

namespace bulletin {
namespace {

std::string trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

bool same_letters(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; b[i] != 0; ++i) {
    if (i >= a.size()) return false;
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != b[i]) return false;
  }
  return i == a.size();
}

bool executable_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string full = dir + "/" + name;
      struct stat st;
      if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(full.c_str(), X_OK) == 0) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

CopyTarget port_target(const char* variable, bool default_spooler) {
  const char* setting = std::getenv(variable);
  CopyTarget t;
  if (setting != nullptr && setting[0] != 0) {
    if (setting[0] == '|') {
      t.kind = CopyKind::command;
      t.path = setting + 1;
    } else {
      t.kind = CopyKind::device;
      t.path = setting;
    }
  } else if (default_spooler && executable_on_path("lp")) {
    t.kind = CopyKind::spooler;
    t.path = "lp";
  }
  return t;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool close_checked(int fd) {
  // After close() fails with EINTR the descriptor is gone; do not retry.
  return close(fd) == 0 || errno == EINTR;
}

bool copy_to_file(const std::string& path, const std::uint8_t* text,
                  std::size_t length) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool reopened = false;
  if (fd < 0) {
    // As a last try the file is opened for update as it stands.
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    reopened = true;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, text, length);
  // Opened for update, a longer old file would keep its tail after the
  // copy; cut it so the file holds the document and nothing else.
  struct stat st;
  if (ok && reopened && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ok = ftruncate(fd, static_cast<off_t>(length)) == 0;
  }
  return close_checked(fd) && ok;
}

bool copy_to_device(const std::string& path, const std::uint8_t* text,
                    std::size_t length) {
  // A printer destination collects jobs one after another, as paper does.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, text, length);
  return close_checked(fd) && ok;
}

// Runs the command with the text on its standard input. Its own output
// goes to /dev/null so that nothing writes over the viewer's screen.
bool copy_to_command(const CopyTarget& target, const std::uint8_t* text,
                     std::size_t length) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

  // A command that stops reading must not end the viewer with SIGPIPE.
  struct sigaction ignore{}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);

  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(pipe_fds[0], 0);
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      dup2(null_fd, 2);
    }
    if (target.kind == CopyKind::spooler) {
      execlp("lp", "lp", "-o", "raw", static_cast<char*>(nullptr));
    } else {
      execl("/bin/sh", "sh", "-c", target.path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(pipe_fds[0]);
  bool ok = pid > 0 && write_all(pipe_fds[1], text, length);
  close(pipe_fds[1]);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return ok;
}

}  // namespace

CopyTarget resolve_copy_target(const std::string& cp437_name) {
  std::string name;
  for (unsigned char c : trimmed(cp437_name)) {
    append_utf8(name, c == '\\' ? U'/' : cp437_to_unicode(c));
  }
  if (same_letters(name, "LPT1")) return port_target("QUORL_LPT1", true);
  if (same_letters(name, "LPT2")) return port_target("QUORL_LPT2", false);
  CopyTarget t;
  if (!name.empty()) {
    t.kind = CopyKind::file;
    t.path = name;
  }
  return t;
}

bool copy_to_target(const CopyTarget& target, const std::uint8_t* text,
                    std::size_t length) {
  switch (target.kind) {
    case CopyKind::file:
      return copy_to_file(target.path, text, length);
    case CopyKind::device:
      return copy_to_device(target.path, text, length);
    case CopyKind::command:
    case CopyKind::spooler:
      return copy_to_command(target, text, length);
    case CopyKind::none:
      break;
  }
  return false;
}

bool copy_document(const std::string& cp437_name, const std::uint8_t* text,
                   std::size_t length) {
  return copy_to_target(resolve_copy_target(cp437_name), text, length);
}

}  // namespace bulletin
