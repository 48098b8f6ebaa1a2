// Block-buffered reading and writing of import and export files through
// the platform's files, so that tests can make any call fail.
#include "database/text_file.h"

namespace database {

namespace {

// The existing file a name stands for, else the name itself.
std::string on_disk(const std::string& path) {
  std::string found;
  // Falling back to the given name lets a writer create a new file under the name as typed.
  return platform::files().find_existing(path, &found).ok() ? found : path;
}

}  // namespace

platform::Status TextReader::open(const std::string& path) {
  platform::Files& fs = platform::files();
  platform::Status s = platform::FileHandle::open(fs, on_disk(path), platform::Access::read,
                                                  platform::Share::deny_none, platform::Create::open_existing, &file_);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = fs.size(file_.get(), &size);
  if (!s.ok()) return s;
  // The size set here is also the most that refill() asks for in one read.
  buffer_.assign(TEXT_BLOCK_SIZE, 0);
  limit_ = size;
  if (size > 0) {
    uint8_t last = 0;
    size_t got = 0;
    s = fs.read(file_.get(), size - 1, &last, 1, &got);
    if (!s.ok()) return s;
    // Lowering the limit hides the mark from refill(). A file holding this one byte gets a limit
    // of 0 and reads as empty.
    if (got == 1 && last == 0x1A) --limit_;
  }
  // The first block is read now, so that the byte order mark can go.
  position_ = length_ = 0;
  offset_ = 0;
  failed_ = false;
  if (refill() == TEXT_FAILED) return {platform::Err::device, 0};
  // refill() has already taken the first byte, so the position goes back to 0. An empty file gives
  // TEXT_END above, which is no failure.
  position_ = 0;
  if (length_ >= 3 && buffer_[0] == 0xEF && buffer_[1] == 0xBB && buffer_[2] == 0xBF) position_ = 3;
  return platform::ok_status();
}

void TextReader::open_text(const std::string& text) {
  file_ = platform::FileHandle();
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t end = text.size();
  if (end > start && static_cast<uint8_t>(text[end - 1]) == 0x1A) --end;
  buffer_.assign(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(end));
  position_ = 0;
  length_ = buffer_.size();
  // With no file open and the offset at the limit, refill() reports TEXT_END once these bytes are
  // used up.
  offset_ = limit_ = length_;
  failed_ = false;
}

int TextReader::refill() {
  // Called by get() and peek() when the block is used up. It returns the first byte of the new
  // block as already taken, which is why peek() steps back by one. A failure is permanent.
  if (failed_) return TEXT_FAILED;
  if (!file_.is_open() || offset_ >= limit_) return TEXT_END;
  // The last block stops at limit_: with 9 bytes left, 9 are asked for, so a hidden end mark is
  // not read.
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), limit_ - offset_));
  size_t got = 0;
  const platform::Status s = platform::files().read(file_.get(), offset_, buffer_.data(), wanted, &got);
  if (!s.ok()) {
    failed_ = true;
    position_ = length_ = 0;
    return TEXT_FAILED;
  }
  // Advances by what was really read, so after a short read the next call continues at the right
  // place.
  offset_ += got;
  position_ = 0;
  length_ = got;
  // A file that became shorter while it was read simply ends there.
  if (got == 0) {
    limit_ = offset_;
    return TEXT_END;
  }
  return buffer_[position_++];
}

TextWriter::~TextWriter() {
  // The result of this close is lost; a caller that must know of failed writes calls close()
  // itself.
  if (file_.is_open()) close();
}

platform::Status TextWriter::open(const std::string& path, ExportTarget target) {
  platform::Files& fs = platform::files();
  const std::string name = on_disk(path);
  // Appending opens the existing file first, because creating would empty it. Creation follows
  // just when the file is not found.
  const platform::Create create =
      target == ExportTarget::replace ? platform::Create::create_or_truncate : platform::Create::open_existing;
  platform::Status s = platform::FileHandle::open(fs, name, platform::Access::read_write, platform::Share::deny_write,
                                                  create, &file_);
  if (s.is(platform::Err::not_found) && target == ExportTarget::append)
    s = platform::FileHandle::open(fs, name, platform::Access::read_write, platform::Share::deny_write,
                                   platform::Create::create_or_truncate, &file_);
  if (!s.ok()) return s;
  offset_ = 0;
  if (target == ExportTarget::append) {
    // The first write then lands right after the present contents.
    s = fs.size(file_.get(), &offset_);
    if (!s.ok()) {
      file_.close();
      return s;
    }
  }
  buffer_.assign(TEXT_BLOCK_SIZE, 0);
  length_ = 0;
  failed_ = false;
  return platform::ok_status();
}

void TextWriter::write_through(const char* bytes, size_t n) {
  if (failed_ || !file_.is_open()) {
    // Writing without an open file is recorded as a failure, so that close() reports it.
    failed_ = true;
    return;
  }
  size_t put = 0;
  if (!platform::files().write(file_.get(), offset_, bytes, n, &put).ok()) failed_ = true;
  offset_ += put;
}

bool TextWriter::flush() {
  if (length_ > 0) {
    write_through(buffer_.data(), length_);
    // Emptied even after a failed write, since put() relies on having room after a flush.
    length_ = 0;
  }
  return !failed_;
}

bool TextWriter::close() {
  flush();
  // The file is closed even when the flush failed, and either failure makes the result false.
  if (file_.is_open() && !file_.close().ok()) failed_ = true;
  return !failed_;
}

bool text_file_exists(const std::string& path) {
  std::string found;
  return platform::files().find_existing(path, &found).ok();
}

}  // namespace database
