// The printer port and the print file as destinations of a run.
#include "print/output.h"

namespace print {

using platform::PortResult;

// Delivers a run's bytes to a printer stream or into a file at a running offset. The port side
// passes each call to its stream, so giving up and retrying are settled there. The file side
// stores its first write error and refuses later writes, so that finish can still report the
// cause. open_file must succeed before the run, because the file's open only tests the handle.
std::string PortOutput::name() const { return platform::printer_destination(port_).describe(); }

bool PortOutput::open() { return stream_.open(platform::printer_destination(port_)) == PortResult::ok; }

PortResult PortOutput::write(const uint8_t* data, size_t n, const platform::GiveUp& give_up) {
  return stream_.write(data, n, give_up);
}

PortResult PortOutput::finish(const platform::GiveUp& give_up) { return stream_.finish(give_up); }

PortResult PortOutput::restart(const platform::GiveUp& give_up) { return stream_.restart(give_up); }

bool FileOutput::open_file(const std::string& path, bool append) {
  using platform::Access;
  using platform::Create;
  using platform::Share;
  file_.close();
  path_ = path;
  offset_ = 0;
  failure_ = platform::ok_status();
  platform::Files& fs = platform::files();
  const platform::Status s = platform::FileHandle::open(
      fs, path, Access::read_write, Share::deny_write, append ? Create::open_existing : Create::create_or_truncate,
      &file_);
  // Appending to a file that does not exist creates it. Another error is kept as it is, since a
  // second open here would truncate the file.
  if (!s.ok() && append && s.is(platform::Err::not_found))
    failure_ = platform::FileHandle::open(fs, path, Access::read_write, Share::deny_write, Create::create_or_truncate,
                                          &file_);
  else
    failure_ = s;
  if (!failure_.ok()) return false;
  if (append) {
    // Appending to a file of 500 bytes puts the first new byte at offset 500.
    failure_ = fs.size(file_.get(), &offset_);
    if (!failure_.ok()) {
      file_.close();
      return false;
    }
  }
  return true;
}

PortResult FileOutput::write(const uint8_t* data, size_t n, const platform::GiveUp&) {
  if (!file_.is_open() || !failure_.ok()) return PortResult::failed;
  size_t put = 0;
  failure_ = platform::files().write(file_.get(), offset_, data, n, &put);
  // The bytes that did arrive count even when the write failed.
  offset_ += put;
  return failure_.ok() ? PortResult::ok : PortResult::failed;
}

PortResult FileOutput::finish(const platform::GiveUp&) {
  if (!file_.is_open()) return PortResult::failed;
  const platform::Status closed = file_.close();
  // An earlier write error outranks the result of closing.
  if (failure_.ok()) failure_ = closed;
  return failure_.ok() ? PortResult::ok : PortResult::failed;
}

std::string FileOutput::error_text() const { return path_ + ": " + platform::describe(failure_); }

}  // namespace print
