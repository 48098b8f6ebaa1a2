// The text files that records are imported from and exported to: a reader
// that hands out bytes from large blocks and a writer that collects them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace database {

// Bytes moved per read or write call: large enough that a file of a
// million records takes a few dozen system calls.
constexpr size_t TEXT_BLOCK_SIZE = size_t{1} << 20;

constexpr int TEXT_END = -1;     // no more bytes
constexpr int TEXT_FAILED = -2;  // a read failed; nothing more is handed out

// Reads a file from its start. A UTF-8 byte order mark at the start is
// skipped, and a DOS end-of-file mark (0x1A) as the very last byte is
// not handed out: spreadsheets write the first, DOS programs the second.
class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens path (found without regard to case) for reading.
  platform::Status open(const std::string& path);
  // Replaces the contents with text, for tests of the readers above.
  void open_text(const std::string& text);

  // The next byte (0-255), TEXT_END or TEXT_FAILED.
  int get() {
    if (position_ < length_) return buffer_[position_++];
    return refill();
  }
  // The next byte without taking it.
  int peek() {
    if (position_ < length_) return buffer_[position_];
    const int c = refill();
    if (c >= 0) --position_;
    return c;
  }
  // Takes the next byte when it is c.
  bool take(int c) {
    if (peek() != c) return false;
    ++position_;
    return true;
  }
  bool failed() const { return failed_; }

 private:
  int refill();

  platform::FileHandle file_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
  size_t length_ = 0;
  uint64_t offset_ = 0;  // file offset of the next block
  uint64_t limit_ = 0;   // bytes of the file that are handed out
  bool failed_ = false;
};

// How an export file is opened.
enum class ExportTarget {
  replace,  // written from its start (made when missing)
  append,   // written after what it holds (made when missing)
};

// Writes a file through one block buffer. A failed write is remembered;
// everything after it is dropped and close() reports it.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  platform::Status open(const std::string& path, ExportTarget target);

  void put(char c) {
    if (length_ == buffer_.size()) flush();
    buffer_[length_++] = c;
  }
  void put(const char* bytes, size_t n) {
    if (buffer_.size() - length_ < n) {
      flush();
      if (n > buffer_.size()) {
        write_through(bytes, n);
        return;
      }
    }
    std::memcpy(buffer_.data() + length_, bytes, n);
    length_ += n;
  }
  void put_repeated(char c, size_t n) {
    while (n > 0) {
      if (length_ == buffer_.size()) flush();
      const size_t step = std::min(n, buffer_.size() - length_);
      std::memset(buffer_.data() + length_, c, step);
      length_ += step;
      n -= step;
    }
  }
  // Writes what is buffered; false once a write has failed.
  bool flush();
  bool failed() const { return failed_; }
  // Writes the rest and closes the file; false when any write or the
  // close failed.
  bool close();

 private:
  void write_through(const char* bytes, size_t n);

  platform::FileHandle file_;
  std::vector<char> buffer_;
  size_t length_ = 0;
  uint64_t offset_ = 0;  // file offset of buffer_[0]
  bool failed_ = false;
};

// True when path names an existing file (found without regard to case).
bool text_file_exists(const std::string& path);

}  // namespace database
