// Starting and waiting for child programs.
#include "platform/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace platform {

// Finds a program file along PATH, runs it in a forked child and waits for it to end, sorting any
// failure to start into a SpawnError. Parent and child are joined by a pipe: the child sends its
// errno there when exec fails, and an empty pipe is taken as a successful start. The same errno
// groups serve the failures met in the parent (pipe, fork) and the one sent back by the child.
SpawnError spawn_error_from_errno(int err) {
  switch (err) {
    case 0: return SpawnError::none;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return SpawnError::not_found;
    case EACCES:
    case EPERM: return SpawnError::not_executable;
    case ENOEXEC:
    case ELIBBAD: return SpawnError::bad_format;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return SpawnError::no_memory;
    default: return SpawnError::other;
  }
}

namespace {

bool is_regular(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program ignores Ctrl+C, Ctrl+\ and broken pipes and catches the end
// signals; a child must start with none of that.
void default_signals() {
  // Exec resets caught signals by itself but keeps ignored ones ignored, so these have to be
  // undone before it.
  const int signals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGWINCH, SIGCHLD};
  for (int sig : signals) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask survives exec too; a signal left blocked would not reach the new program.
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::string find_on_path(const std::string& name, bool executable) {
  if (name.empty()) return "";
  auto fits = [executable](const std::string& p) {
    if (!is_regular(p)) return false;
    return executable ? access(p.c_str(), X_OK) == 0 : access(p.c_str(), R_OK) == 0;
  };
  // A name with a slash is tested as it stands and PATH is not consulted.
  if (name.find('/') != std::string::npos) return fits(name) ? name : "";
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(':', start);
    const std::string_view piece =
        std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty piece means the current directory: "/bin::/usr/bin" tries /bin, then ".", then
    // /usr/bin.
    std::string candidate(piece.empty() ? std::string_view(".") : piece);
    candidate += '/';
    candidate += name;
    if (fits(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

SpawnResult spawn_and_wait(const std::string& path, const std::vector<std::string>& argv) {
  SpawnResult result;
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which must stay unchanged until the fork has copied
  // them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  if (args.empty()) args.push_back(const_cast<char*>(path.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unread.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.err_no = errno;
    result.error = spawn_error_from_errno(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    result.err_no = errno;
    result.error = spawn_error_from_errno(errno);
    close(report[0]);
    close(report[1]);
    return result;
  }
  if (pid == 0) {
    close(report[0]);
    default_signals();
    execv(path.c_str(), args.data());
    const int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    // _exit skips the exit handlers and the flushing of stdio buffers that the child copied from
    // the parent.
    _exit(127);
  }
  // The parent's write end must be closed before the read: while it stays open, the read would
  // never see end of file after a successful exec.
  close(report[1]);
  int err = 0;
  ssize_t got;
  do got = read(report[0], &err, sizeof err);
  while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  pid_t waited;
  // The wait comes before the report is looked at, so a child whose exec failed is reaped as well.
  do waited = waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);

  if (got == static_cast<ssize_t>(sizeof err)) {
    result.err_no = err;
    result.error = spawn_error_from_errno(err);
    return result;
  }
  if (waited == pid) {
    // A child ended by signal 9 gives 128 + 9 = 137, as shells report it.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace platform
