// The printer ports LPT1 to LPT4: where each one's output goes (a device
// or file, a command, the spooler), and a stream that sends a print job there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr int PRINTER_PORTS = 4;

// Where the output of a port goes, from QUORL_LPT1 .. QUORL_LPT4: a path
// (opened for appending), "|" and a command (run by /bin/sh with the job
// on its standard input), or for LPT1 without a setting the spooler's
// "lp -o raw" when lp exists.
struct PrinterDestination {
  enum class Kind { none, path, command, spooler };
  Kind kind = Kind::none;
  int port = 0;        // 0 = LPT1
  std::string target;  // the path, the command, or the lp program found
  std::string reason;  // for none: why the port goes nowhere
  // The port and its destination in words: "LPT1 (lp -o raw)".
  std::string describe() const;
};

PrinterDestination printer_destination(int port);

// Asked about once every tenth of a second while output waits for the
// printer; true gives up the wait.
using GiveUp = std::function<bool()>;

enum class PortResult { ok, failed, abandoned };

// One print job on its way to a destination. A command or the spooler is
// one process for the whole job; everything sent to it is also kept, so
// that a retry after a failure can run it again with the whole job. No
// call blocks longer than a tenth of a second without asking give_up, and
// a command that stops reading ends the job with an error, never the
// program with SIGPIPE.
class PrinterStream {
 public:
  PrinterStream() = default;
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;
  ~PrinterStream();

  PortResult open(const PrinterDestination& destination);
  // Sends all n bytes. After a failure the bytes not sent are kept for
  // restart.
  PortResult write(const void* data, size_t n, const GiveUp& give_up);
  // Ends the job: a path is closed, a command's input is closed and the
  // command waited for; a command that ends with an error fails.
  PortResult finish(const GiveUp& give_up);
  // After a failure: opens the destination again and sends what did not
  // arrive (for a command, the whole job so far, to a new run of it).
  PortResult restart(const GiveUp& give_up);
  // Ends at once: a command still running is stopped.
  void abort();

  bool is_open() const { return fd_ >= 0; }
  const PrinterDestination& destination() const { return destination_; }
  // What went wrong, in words, with what the command said.
  const std::string& error_text() const { return error_; }
  // What the command wrote on its output and error output (the end of it).
  const std::string& command_output() const { return output_; }

 private:
  PortResult start();
  PortResult send(const uint8_t* data, size_t n, const GiveUp& give_up);
  PortResult wait_child(const GiveUp& give_up);
  void drain_output();
  void close_fds();
  void stop_child();
  bool is_process() const;

  PrinterDestination destination_;
  int fd_ = -1;         // the file, device or the command's standard input
  int out_fd_ = -1;     // the command's output and error output
  pid_t child_ = -1;
  int spool_fd_ = -1;   // the job so far, for a command run again
  uint64_t spooled_ = 0;
  std::vector<uint8_t> unsent_;
  std::string error_;
  std::string output_;
};

// Runs the program at path with argv (no shell), its standard input empty,
// handing each piece of its standard output to sink (false from sink
// stops the program). Its error output is kept in *errors (the end of it).
// give_up is asked while it runs. ok when it ran and ended with status 0;
// *why says what went wrong otherwise.
PortResult run_for_output(const std::string& path, const std::vector<std::string>& argv,
                          const std::function<bool(const uint8_t*, size_t)>& sink, const GiveUp& give_up,
                          std::string* errors, std::string* why);

}  // namespace platform
