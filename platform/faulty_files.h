// A files decorator that fails chosen calls, for the error paths of the
// layers above: the Nth call of an operation, once or from then on.
#pragma once

#include <array>
#include <cstddef>

#include "platform/files.h"

namespace platform {

enum class FileOp : int {
  open, close, read, write, size, resize, sync, lock, unlock, identity, remove, rename, count
};

class FaultyFiles final : public Files {
 public:
  explicit FaultyFiles(Files& inner) : inner_(inner) {}

  // The nth call of op from now on (1 = the next one) fails with sys_errno;
  // with persistent it and every later call fail. A device errno goes to
  // the critical-error handler as a real failure would.
  void fail(FileOp op, int nth, int sys_errno, bool persistent = false);
  // The nth read or write from now on moves only `bytes` bytes: a read
  // returns short at once, a write stops there as on a full disk.
  void short_transfer(FileOp op, int nth, size_t bytes, bool persistent = false);
  // Forgets every planned fault.
  void clear();
  // Calls of op seen since construction or clear().
  int calls(FileOp op) const { return counts_[static_cast<int>(op)]; }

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

 private:
  struct Plan {
    int at = 0;  // call number that fails first; 0 none
    bool persistent = false;
    int sys_errno = 0;
    bool short_io = false;
    size_t bytes = 0;
  };
  // Counts the call; returns the plan that applies to it, or null.
  const Plan* step(FileOp op);
  // An injected errno as a real call would report it. True when the
  // critical-error handler asked for the call to be made after all.
  bool injected(const Plan& plan, bool writing, Status* out);

  Files& inner_;
  std::array<int, static_cast<size_t>(FileOp::count)> counts_{};
  std::array<Plan, static_cast<size_t>(FileOp::count)> plans_{};
};

}  // namespace platform
