// Printer ports over files, devices, commands and the spooler.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/child.h"

// Carries a print job to a file, a device or a child process's standard input, and runs other
// programs to collect their output. PrinterStream::open() and restart() both go through start(),
// which fills fd_ and, for a process, child_ and out_fd_. write() first copies the bytes to the
// spool file when there is one, then send() pushes them out in non-blocking steps; finish() closes
// the input and, for a process, waits in wait_child(). After a failure restart() resends unsent_
// for a path, or the spool from its start for a process. run_for_output() stands apart from the
// class but shares its spawning, reading, stopping and give-up helpers.
extern char** environ;

namespace platform {

namespace {

// Serves both as the longest single poll and as the least time between two questions to give_up.
constexpr int WAIT_SLICE_MS = 100;
// Used when no pipe is left to poll: the poll is then a plain sleep between two waitpid calls,
// kept short so that the child's end is noticed soon.
constexpr int EXIT_SLICE_MS = 5;
constexpr size_t OUTPUT_KEPT = 4096;

using Clock = std::chrono::steady_clock;

std::string errno_text(int err) { return std::strerror(err); }

// Asks give_up at most once a slice, however the waits in between went.
class GiveUpTimer {
 public:
  // The first question comes no sooner than one slice after construction, so a quick transfer
  // finishes without asking. The callback is held by reference and must outlive the timer.
  explicit GiveUpTimer(const GiveUp& give_up) : give_up_(give_up), last_(Clock::now()) {}
  bool due_and_given_up() {
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(WAIT_SLICE_MS)) return false;
    last_ = now;
    // An empty std::function means no giving up; calling it would throw.
    return give_up_ && give_up_();
  }

 private:
  const GiveUp& give_up_;
  Clock::time_point last_;
};

// Writes to a pipe whose reader is gone raise SIGPIPE; while this lives the
// signal is held back, and one raised meanwhile is taken away before the
// mask is put back, so only the write's EPIPE tells of it.
class SigpipeHeld {
 public:
  // The mask belongs to the calling thread, which is also the one that a failing write sends
  // SIGPIPE to.
  SigpipeHeld() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous_);
  }
  ~SigpipeHeld() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    const timespec none{0, 0};
    // A zero timeout makes this a poll: it takes a pending SIGPIPE or fails at once. It has to run
    // before the old mask returns, or the pending signal would be delivered at that moment.
    while (sigtimedwait(&pipe_only, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t previous_;
};

// Drops bytes from the front once the limit is passed: 4000 kept plus 200 new make 4200, so the
// first 104 go and 4096 stay.
void keep_tail(std::string& kept, const char* data, size_t n) {
  kept.append(data, n);
  if (kept.size() > OUTPUT_KEPT) kept.erase(0, kept.size() - OUTPUT_KEPT);
}

// Reads the flags first so that the others survive. The two ends of a pipe have separate flags, so
// the child's end stays blocking as ordinary programs expect.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Starts argv[0] at path with the given standard descriptors, in a process
// group of its own (so that stopping it stops what it started), with the
// signal dispositions and mask a shell gives its commands.
int spawn_with(const std::string& path, const std::vector<std::string>& argv, int in_fd, int out_fd, int err_fd,
               pid_t* pid) {
  // The copies made by dup2 stay open across the exec, while the callers' originals are
  // close-on-exec and vanish there. out_fd and err_fd may be the same descriptor.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across an exec, so they are put back to their defaults
  // explicitly.
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGWINCH, SIGCHLD})
    sigaddset(&defaults, sig);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // Group 0 means a new group whose number is the child's own pid; stop_group depends on that when
  // it signals -pid.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // The pointers refer into argv's strings, which outlive the call; the list must end in a null
  // pointer.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn returns the error number itself, so callers pass this result to errno_text and not
  // errno.
  const int err = posix_spawn(pid, path.c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

// Stops a process group and reaps its leader, SIGKILL after a second.
void stop_group(pid_t pid) {
  // Without this guard a pid of -1 would make kill(pid) signal every process it may, and 0 the
  // program's own group. It also lets stop_child() be called when there is no child.
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  // 100 rounds of 10 ms give the second of grace.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    // Ends when the leader is reaped or there is no such child to wait for; a result of 0 means it
    // is still running.
    if (got == pid || (got < 0 && errno != EINTR)) return;
    usleep(10000);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string exit_text(int status) {
  if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended abnormally";
}

// The last non-empty line of what a program said, for a message.
std::string last_line(const std::string& said) {
  // For "busy\noffline \n" end is 11, the final e; the newline before it is at 4, so start is 5
  // and the result is "offline".
  size_t end = said.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  size_t start = said.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return said.substr(start, end - start + 1);
}

// Reads what is there without waiting; false at the end of the pipe.
bool read_available(int fd, std::string& kept, const std::function<bool(const uint8_t*, size_t)>* sink,
                    bool* sink_refused) {
  char buffer[4096];
  // Reads until the pipe is empty, so fd must be non-blocking or this would hang. With a sink the
  // data goes there and kept is left alone; without one its tail goes to kept.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      if (sink) {
        if (!(*sink)(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(got))) {
          *sink_refused = true;
          // A refusal returns true because the pipe has not ended; the caller learns of it from
          // sink_refused.
          return true;
        }
      } else {
        keep_tail(kept, buffer, static_cast<size_t>(got));
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    // End of file and any other read error count alike as the end, and the callers then close the
    // descriptor.
    return false;
  }
}

}  // namespace

std::string PrinterDestination::describe() const {
  std::string text = "LPT" + std::to_string(port + 1);
  switch (kind) {
    case Kind::none: return text;
    case Kind::path: return text + " (" + target + ")";
    case Kind::command: return text + " (|" + target + ")";
    case Kind::spooler: return text + " (lp -o raw)";
  }
  return text;
}

PrinterDestination printer_destination(int port) {
  PrinterDestination d;
  // A port outside 0 to 3 is treated as 0, that is LPT1.
  d.port = port < 0 || port >= PRINTER_PORTS ? 0 : port;
  const std::string variable = "QUORL_LPT" + std::to_string(d.port + 1);
  const char* setting = std::getenv(variable.c_str());
  // A variable set to an empty text counts as not set.
  if (setting && *setting) {
    if (setting[0] == '|') {
      d.kind = PrinterDestination::Kind::command;
      d.target = setting + 1;
      if (d.target.find_first_not_of(" \t") == std::string::npos) {
        d.kind = PrinterDestination::Kind::none;
        d.reason = variable + " names no command after the |";
      }
    } else {
      d.kind = PrinterDestination::Kind::path;
      d.target = setting;
    }
    return d;
  }
  if (d.port == 0) {
    // Only the first port falls back to the spooler; the others need a setting.
    d.target = find_on_path("lp", true);
    if (!d.target.empty()) {
      d.kind = PrinterDestination::Kind::spooler;
      return d;
    }
    d.reason = variable + " is not set and there is no lp command";
    return d;
  }
  d.reason = variable + " is not set";
  return d;
}

// A command still running is stopped here, so a job that should complete needs finish() first.
PrinterStream::~PrinterStream() { abort(); }

bool PrinterStream::is_process() const {
  return destination_.kind == PrinterDestination::Kind::command ||
         destination_.kind == PrinterDestination::Kind::spooler;
}

void PrinterStream::close_fds() {
  // Both are set to -1 afterwards, which makes repeated calls harmless.
  if (fd_ >= 0) ::close(fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
  fd_ = out_fd_ = -1;
}

void PrinterStream::stop_child() {
  stop_group(child_);
  child_ = -1;
}

// Discards the spool and unsent_, so the job cannot be resent afterwards; error_ and output_ stay
// readable.
void PrinterStream::abort() {
  close_fds();
  stop_child();
  if (spool_fd_ >= 0) ::close(spool_fd_);
  spool_fd_ = -1;
  spooled_ = 0;
  unsent_.clear();
}

PortResult PrinterStream::open(const PrinterDestination& destination) {
  abort();
  destination_ = destination;
  error_.clear();
  output_.clear();
  if (is_process()) {
    // The job is kept in an unnamed file beside the run, for a retry.
    const char* tmp = std::getenv("TMPDIR");
    // mkostemp writes the chosen name over the X's in place. The name is removed right after, so
    // the space is freed when spool_fd_ closes.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorl-job-XXXXXX";
    spool_fd_ = mkostemp(tmpl.data(), O_CLOEXEC);
    if (spool_fd_ < 0) {
      error_ = "cannot keep the print job in " + tmpl.substr(0, tmpl.rfind('/')) + ": " + errno_text(errno);
      return PortResult::failed;
    }
    ::unlink(tmpl.c_str());
  }
  return start();
}

// Expects descriptors closed and no child, which open() and restart() see to first. On failure it
// leaves none of its own descriptors open.
PortResult PrinterStream::start() {
  const PrinterDestination& d = destination_;
  switch (d.kind) {
    case PrinterDestination::Kind::none:
      error_ = d.reason;
      return PortResult::failed;
    // Appending means that a restart continues after the bytes that already arrived. O_NOCTTY
    // keeps a terminal device from becoming the controlling terminal.
    case PrinterDestination::Kind::path: {
      // Non-blocking, so that a busy device makes the write wait in slices;
      // a pipe with no reader refuses at once instead of hanging the open.
      fd_ = ::open(d.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
      if (fd_ < 0) {
        error_ = "cannot open " + d.target + ": " + errno_text(errno);
        return PortResult::failed;
      }
      struct stat st {};
      if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        error_ = "cannot open " + d.target + ": " + errno_text(EISDIR);
        close_fds();
        return PortResult::failed;
      }
      return PortResult::ok;
    }
    case PrinterDestination::Kind::command:
    case PrinterDestination::Kind::spooler: break;
  }
  std::vector<std::string> argv;
  std::string program;
  if (d.kind == PrinterDestination::Kind::command) {
    program = "/bin/sh";
    argv = {"sh", "-c", d.target};
  } else {
    program = d.target;
    argv = {"lp", "-o", "raw"};
  }
  // Close-on-exec matters here: a child that inherited the write end of its own input would never
  // see that input end.
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) {
    error_ = "cannot start " + d.describe() + ": " + errno_text(errno);
    return PortResult::failed;
  }
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    error_ = "cannot start " + d.describe() + ": " + errno_text(errno);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return PortResult::failed;
  }
  pid_t pid = -1;
  // Output and error output share one pipe. The child's ends are closed here right after the
  // spawn, so that its exit shows as end of file and its refusal to read as EPIPE.
  const int err = spawn_with(program, argv, in_pipe[0], out_pipe[1], out_pipe[1], &pid);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (err != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    error_ = "cannot start " + program + ": " + errno_text(err);
    return PortResult::failed;
  }
  child_ = pid;
  fd_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  // send() and read_available() both rely on EAGAIN to know when to stop.
  set_nonblocking(fd_);
  set_nonblocking(out_fd_);
  return PortResult::ok;
}

// Called throughout sending and waiting: a child blocked on a full output pipe would stop reading
// its input, and both sides would wait on each other.
void PrinterStream::drain_output() {
  if (out_fd_ < 0) return;
  bool unused = false;
  if (!read_available(out_fd_, output_, nullptr, &unused)) {
    ::close(out_fd_);
    out_fd_ = -1;
  }
}

// data and n move past each accepted piece, so unsent_ gets exactly the rest: if 4096 of 10000
// bytes went out before an error, it holds the last 5904.
PortResult PrinterStream::send(const uint8_t* data, size_t n, const GiveUp& give_up) {
  if (fd_ < 0) {
    unsent_.assign(data, data + n);
    // An earlier message, such as why the open failed, says more and is kept.
    if (error_.empty()) error_ = destination_.describe() + " is not open";
    return PortResult::failed;
  }
  SigpipeHeld held;
  GiveUpTimer timer(give_up);
  while (n > 0) {
    const ssize_t put = ::write(fd_, data, n);
    if (put > 0) {
      data += put;
      n -= static_cast<size_t>(put);
      if (out_fd_ >= 0) drain_output();
      // Asked even while bytes flow, so a slow but steady printer can be given up too. Once
      // nothing is left the send counts as ok without asking.
      if (n > 0 && timer.due_and_given_up()) {
        unsent_.assign(data, data + n);
        return PortResult::abandoned;
      }
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      pollfd fds[2] = {{fd_, POLLOUT, 0}, {out_fd_, POLLIN, 0}};
      ::poll(fds, out_fd_ >= 0 ? 2 : 1, WAIT_SLICE_MS);
      if (out_fd_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) drain_output();
      if (timer.due_and_given_up()) {
        unsent_.assign(data, data + n);
        return PortResult::abandoned;
      }
      continue;
    }
    // A write that takes nothing sets no errno, so it is reported as an I/O error.
    const int err = put < 0 ? errno : EIO;
    unsent_.assign(data, data + n);
    if (err == EPIPE) {
      // The reason for stopping may still be in the pipe, so it is read before the message is
      // built.
      drain_output();
      error_ = destination_.describe() + " stopped reading the print job";
      const std::string said = last_line(output_);
      if (!said.empty()) error_ += ": " + said;
    } else {
      error_ = "cannot write to " + destination_.describe() + ": " + errno_text(err);
    }
    return PortResult::failed;
  }
  return PortResult::ok;
}

// The spool is written before sending, so bytes that fail to go out are already in it for the
// retry.
PortResult PrinterStream::write(const void* data, size_t n, const GiveUp& give_up) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (spool_fd_ >= 0) {
    size_t done = 0;
    while (done < n) {
      // The offset is explicit: with 5000 bytes spooled and 200 of 300 taken, the next call writes
      // at 5200.
      const ssize_t put = ::pwrite(spool_fd_, bytes + done, n - done, static_cast<off_t>(spooled_ + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // Without the whole job kept no retry could resend it; the job
        // still goes on to the command.
        ::close(spool_fd_);
        spool_fd_ = -1;
        break;
      }
      done += static_cast<size_t>(put);
    }
    spooled_ += done;
  }
  return send(bytes, n, give_up);
}

// fd_ must be closed before this, or a command that reads to the end of its input would not
// finish.
PortResult PrinterStream::wait_child(const GiveUp& give_up) {
  GiveUpTimer timer(give_up);
  for (;;) {
    drain_output();
    int status = 0;
    const pid_t got = waitpid(child_, &status, WNOHANG);
    if (got == child_) {
      // Once reaped, the pid may be given to another process, so it is forgotten before anything
      // could signal it.
      child_ = -1;
      // Picks up what was written between the last read and the exit.
      drain_output();
      // A program the command left running may hold the output open; what
      // it says later is not waited for.
      close_fds();
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return PortResult::ok;
      error_ = destination_.describe() + " " + exit_text(status);
      const std::string said = last_line(output_);
      if (!said.empty()) error_ += ": " + said;
      return PortResult::failed;
    }
    if (got < 0 && errno != EINTR) {
      child_ = -1;
      close_fds();
      error_ = destination_.describe() + ": " + errno_text(errno);
      return PortResult::failed;
    }
    // With nothing left to read only the end of the command is waited for.
    pollfd fds[1] = {{out_fd_, POLLIN, 0}};
    ::poll(fds, out_fd_ >= 0 ? 1 : 0, out_fd_ >= 0 ? WAIT_SLICE_MS : EXIT_SLICE_MS);
    // The spool file stays open, so restart() can still run the job again after this.
    if (timer.due_and_given_up()) {
      close_fds();
      stop_child();
      error_ = destination_.describe() + " was stopped";
      return PortResult::abandoned;
    }
  }
}

PortResult PrinterStream::finish(const GiveUp& give_up) {
  if (!is_process()) {
    // A path already closed counts as finished unless bytes are still waiting in unsent_.
    if (fd_ < 0) return unsent_.empty() ? PortResult::ok : PortResult::failed;
    const int fd = fd_;
    // Cleared before closing, so the descriptor is not closed a second time whatever close
    // returns.
    fd_ = -1;
    // close can report a write error that was held back until now. On Linux an interrupted close
    // has still released the descriptor, hence the exception for EINTR.
    if (::close(fd) != 0 && errno != EINTR) {
      error_ = "cannot write to " + destination_.describe() + ": " + errno_text(errno);
      return PortResult::failed;
    }
    return PortResult::ok;
  }
  // No child means that it did not start or was already reaped, so a second finish() of a process
  // job fails too.
  if (child_ < 0) return PortResult::failed;
  // Closing the input is what tells the command that the job is complete.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return wait_child(give_up);
}

PortResult PrinterStream::restart(const GiveUp& give_up) {
  // Not abort(), which would throw away the spool and unsent_ needed below.
  close_fds();
  stop_child();
  error_.clear();
  if (!is_process()) {
    // If this fails unsent_ is untouched, and a later restart can try again.
    if (start() != PortResult::ok) return PortResult::failed;
    std::vector<uint8_t> rest;
    // Moved out first because send() assigns to unsent_ on failure and must not be reading from
    // the same vector.
    rest.swap(unsent_);
    return send(rest.data(), rest.size(), give_up);
  }
  if (spool_fd_ < 0) {
    error_ = "the print job could not be kept for a retry";
    return PortResult::failed;
  }
  output_.clear();
  // The spool already contains these bytes.
  unsent_.clear();
  if (start() != PortResult::ok) return PortResult::failed;
  uint8_t buffer[16384];
  // A job of 40000 bytes goes out as 16384, 16384 and 7232. The loop uses send() and not write(),
  // which would add the job to the spool a second time.
  for (uint64_t at = 0; at < spooled_;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, spooled_ - at));
    const ssize_t got = ::pread(spool_fd_, buffer, want, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error_ = "the print job kept for a retry cannot be read: " + errno_text(got < 0 ? errno : EIO);
      return PortResult::failed;
    }
    const PortResult r = send(buffer, static_cast<size_t>(got), give_up);
    if (r != PortResult::ok) return r;
    at += static_cast<uint64_t>(got);
  }
  return PortResult::ok;
}

// Serves both pipes in one loop, so the program cannot stall on a full one while the other is
// being read. errors may be null, but why must not be, since failures write to it.
PortResult run_for_output(const std::string& path, const std::vector<std::string>& argv,
                          const std::function<bool(const uint8_t*, size_t)>& sink, const GiveUp& give_up,
                          std::string* errors, std::string* why) {
  std::string kept;
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out_pipe[2], err_pipe[2];
  if (null_fd < 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
    if (null_fd >= 0) ::close(null_fd);
    *why = "cannot start " + path + ": " + errno_text(errno);
    return PortResult::failed;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    *why = "cannot start " + path + ": " + errno_text(errno);
    ::close(null_fd);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return PortResult::failed;
  }
  pid_t pid = -1;
  const int err = spawn_with(path, argv, null_fd, out_pipe[1], err_pipe[1], &pid);
  ::close(null_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  if (err != 0) {
    ::close(out_fd);
    ::close(err_fd);
    *why = "cannot start " + path + ": " + errno_text(err);
    return PortResult::failed;
  }
  set_nonblocking(out_fd);
  set_nonblocking(err_fd);
  GiveUpTimer timer(give_up);
  PortResult result = PortResult::ok;
  int status = 0;
  bool exited = false;
  bool status_known = false;
  // Closed pipes do not end the loop, as a program may close its output and run on; its exit, a
  // refusal by sink or give_up does.
  while (!exited || out_fd >= 0 || err_fd >= 0) {
    bool refused = false;
    if (out_fd >= 0 && !read_available(out_fd, kept, &sink, &refused)) {
      ::close(out_fd);
      out_fd = -1;
    }
    if (err_fd >= 0 && !read_available(err_fd, kept, nullptr, &refused)) {
      ::close(err_fd);
      err_fd = -1;
    }
    // A refusal by sink is reported as abandoned, just like give_up.
    if (refused || (!exited && timer.due_and_given_up())) {
      stop_group(pid);
      exited = true;
      pid = -1;
      result = PortResult::abandoned;
      *why = path + " was stopped";
      break;
    }
    if (!exited) {
      const pid_t got = waitpid(pid, &status, WNOHANG);
      if (got == pid || (got < 0 && errno != EINTR)) {
        exited = true;
        // If waitpid fails, status is still 0 and would read as a clean exit; this flag keeps that
        // from passing for success.
        status_known = got == pid;
        // A program it left running may hold the pipes; take what is
        // there now and stop waiting.
        bool unused = false;
        if (out_fd >= 0) read_available(out_fd, kept, &sink, &unused);
        if (err_fd >= 0) read_available(err_fd, kept, nullptr, &unused);
        break;
      }
    }
    // Open pipes are packed to the front, so count covers just those; with none the poll is a
    // short sleep.
    pollfd fds[2];
    nfds_t count = 0;
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
    ::poll(fds, count, count > 0 ? WAIT_SLICE_MS : EXIT_SLICE_MS);
  }
  if (out_fd >= 0) ::close(out_fd);
  if (err_fd >= 0) ::close(err_fd);
  if (errors) *errors = kept;
  // An abandoned run keeps its own result and message.
  if (result == PortResult::ok && !(status_known && WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    result = PortResult::failed;
    *why = path + " " + (status_known ? exit_text(status) : "could not be waited for");
    const std::string said = last_line(kept);
    if (!said.empty()) *why += ": " + said;
  }
  return result;
}

}  // namespace platform
