// Where the bytes of a print run go: the configured printer port, or a
// print file that the user named; both take whole buffers and report failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/printer_port.h"

namespace print {

class PrintOutput {
 public:
  virtual ~PrintOutput() = default;
  // The destination in words, for messages ("LPT1 (lp -o raw)", a path).
  virtual std::string name() const = 0;
  // True for a print file: its errors are told once, when the run ends.
  virtual bool is_file() const = 0;
  // Gets ready for a run; false when the destination cannot be opened.
  virtual bool open() = 0;
  virtual platform::PortResult write(const uint8_t* data, size_t n, const platform::GiveUp& give_up) = 0;
  // Ends the run: everything delivered, or failed.
  virtual platform::PortResult finish(const platform::GiveUp& give_up) = 0;
  // After a failure, tries again with what did not arrive.
  virtual platform::PortResult restart(const platform::GiveUp& give_up) = 0;
  // Stops at once; nothing more is delivered.
  virtual void abort() = 0;
  virtual std::string error_text() const = 0;
};

// The printer port (0 = LPT1): its destination is looked up each time a
// run opens it, so that a retry sees a printer that was set up meanwhile.
class PortOutput final : public PrintOutput {
 public:
  explicit PortOutput(int port) : port_(port) {}
  std::string name() const override;
  bool is_file() const override { return false; }
  bool open() override;
  platform::PortResult write(const uint8_t* data, size_t n, const platform::GiveUp& give_up) override;
  platform::PortResult finish(const platform::GiveUp& give_up) override;
  platform::PortResult restart(const platform::GiveUp& give_up) override;
  void abort() override { stream_.abort(); }
  std::string error_text() const override { return stream_.error_text(); }
  int port() const { return port_; }
  // What the spooler or command said (lp tells its request id).
  const std::string& command_output() const { return stream_.command_output(); }

 private:
  int port_;
  platform::PrinterStream stream_;
};

// A print file, opened by the print setup before the run: from its start,
// or appended to.
class FileOutput final : public PrintOutput {
 public:
  FileOutput() = default;
  // False (and errno_value() set) when the file cannot be opened.
  bool open_file(const std::string& path, bool append);
  std::string name() const override { return path_; }
  bool is_file() const override { return true; }
  bool open() override { return file_.is_open(); }
  platform::PortResult write(const uint8_t* data, size_t n, const platform::GiveUp& give_up) override;
  platform::PortResult finish(const platform::GiveUp& give_up) override;
  platform::PortResult restart(const platform::GiveUp&) override { return platform::PortResult::failed; }
  void abort() override { file_.close(); }
  std::string error_text() const override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  platform::FileHandle file_;
  uint64_t offset_ = 0;
  platform::Status failure_;
};

}  // namespace print
