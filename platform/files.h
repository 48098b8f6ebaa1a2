// Files as the program sees them: handles over POSIX descriptors with
// byte-range locks, sharing modes, case-blind lookup and safe temporary names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/status.h"

namespace platform {

// What this handle may do with the file.
enum class Access { read, read_write };

// What this handle lets other handles do while it is open. Enforced between
// every handle that opens through this layer, in this process or another.
enum class Share {
  deny_none,   // others may read and write
  deny_write,  // others may only read
  exclusive,   // others may not open the file at all
};

enum class Create {
  open_existing,       // the file must exist
  create_or_truncate,  // made when missing, emptied when present
  create_new,          // the file must not exist yet
  create_private,      // as create_new, readable and writable by its owner alone
};

// The identity of a file on its device: two paths name one file exactly
// when their identities are equal.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

struct DirEntry {
  std::string name;
  bool is_dir = false;
  uint64_t size = 0;
};

// Offsets of the region that carries the sharing modes, far above every
// offset that data or the programs' own locks use.
constexpr uint64_t SHARE_REGION = uint64_t{1} << 62;

// The seam: the real files below, a fault-injecting decorator in tests.
// Handles are small non-negative integers; -1 is no handle.
class Files {
 public:
  virtual ~Files() = default;

  virtual Status open(const std::string& path, Access access, Share share, Create create,
                      int* handle) = 0;
  virtual Status close(int handle) = 0;
  // Reads up to n bytes at offset; *got < n only at the end of the file.
  virtual Status read(int handle, uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  // Writes all n bytes at offset or fails; *put tells how many reached the file.
  virtual Status write(int handle, uint64_t offset, const void* buffer, size_t n,
                       size_t* put) = 0;
  virtual Status size(int handle, uint64_t* bytes) = 0;
  virtual Status resize(int handle, uint64_t bytes) = 0;
  virtual Status sync(int handle) = 0;
  // Exclusive lock of a byte range without waiting: Err::locked when another
  // handle holds part of it, Err::no_locks when the file system has no locks.
  virtual Status lock(int handle, uint64_t offset, uint64_t length) = 0;
  virtual Status unlock(int handle, uint64_t offset, uint64_t length) = 0;
  virtual Status identity(int handle, FileId* id) = 0;
  virtual Status identity_of(const std::string& path, FileId* id) = 0;
  // Removes a file, or an empty directory.
  virtual Status remove(const std::string& path) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  virtual Status list(const std::string& directory, std::vector<DirEntry>* entries) = 0;
  // The path of an existing file or directory, found without regard to the
  // case of each name in it (CUST.DBF for cust.dbf); Err::not_found if none.
  virtual Status find_existing(const std::string& path, std::string* found) = 0;
};

// The files of the machine.
class PosixFiles final : public Files {
 public:
  Status open(const std::string& path, Access access, Share share, Create create,
              int* handle) override;
  Status close(int handle) override;
  Status read(int handle, uint64_t offset, void* buffer, size_t n, size_t* got) override;
  Status write(int handle, uint64_t offset, const void* buffer, size_t n, size_t* put) override;
  Status size(int handle, uint64_t* bytes) override;
  Status resize(int handle, uint64_t bytes) override;
  Status sync(int handle) override;
  Status lock(int handle, uint64_t offset, uint64_t length) override;
  Status unlock(int handle, uint64_t offset, uint64_t length) override;
  Status identity(int handle, FileId* id) override;
  Status identity_of(const std::string& path, FileId* id) override;
  Status remove(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status list(const std::string& directory, std::vector<DirEntry>* entries) override;
  Status find_existing(const std::string& path, std::string* found) override;
};

// The files in use: the machine's unless a test installed others.
Files& files();
// Installs f (nullptr: back to the machine's files); returns the previous one.
Files* set_files(Files* f);

// Creates a new file named prefix + random letters in directory, never
// reusing an existing name (the name is taken by the create itself); create
// is create_new or create_private.
Status create_temp(Files& fs, const std::string& directory, const std::string& prefix,
                   int suffix_length, std::string* path, int* handle, Create create = Create::create_new);

// An open file that closes itself.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(Files& fs, int handle) : fs_(&fs), handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept { *this = std::move(other); }
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle() { reset(); }

  static Status open(Files& fs, const std::string& path, Access access, Share share,
                     Create create, FileHandle* out);
  int get() const { return handle_; }
  bool is_open() const { return handle_ >= 0; }
  // Closes now and reports how the close went.
  Status close();
  // Gives up ownership without closing.
  int release();

 private:
  void reset();
  Files* fs_ = nullptr;
  int handle_ = -1;
};

}  // namespace platform
