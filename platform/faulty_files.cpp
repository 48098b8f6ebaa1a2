// A files decorator that fails chosen calls, for error-path tests.
#include "platform/faulty_files.h"

#include <cerrno>

#include "platform/critical.h"

namespace platform {

// Wraps another Files object and makes chosen calls fail or stop short. A planned fault waits in
// the slot of its operation, one slot each, so a new plan replaces the former one. The calls that
// can fail go through step, which counts them and hands back a plan that is due; injected then
// turns its errno into a status or, on a retry, lets the real call go ahead. identity_of, list and
// find_existing pass straight through uncounted.
void FaultyFiles::fail(FileOp op, int nth, int sys_errno, bool persistent) {
  const size_t i = static_cast<size_t>(op);
  plans_[i] = Plan{counts_[i] + nth, persistent, sys_errno, false, 0};
}

void FaultyFiles::short_transfer(FileOp op, int nth, size_t bytes, bool persistent) {
  const size_t i = static_cast<size_t>(op);
  // nth is relative to the calls already counted: after 3 writes, nth 2 stores 5, the second write
  // from now.
  plans_[i] = Plan{counts_[i] + nth, persistent, ENOSPC, true, bytes};
}

void FaultyFiles::clear() {
  // The counts restart as well, so calls() begins again at 0.
  counts_ = {};
  plans_ = {};
}

const FaultyFiles::Plan* FaultyFiles::step(FileOp op) {
  const size_t i = static_cast<size_t>(op);
  const int n = ++counts_[i];
  const Plan& p = plans_[i];
  if (p.at == 0) return nullptr;
  // A plan is not used up: at 5, a single fault matches call 5 alone, a persistent one 5, 6 and so
  // on.
  if (n == p.at || (p.persistent && n > p.at)) return &p;
  return nullptr;
}

bool FaultyFiles::injected(const Plan& plan, bool writing, Status* out) {
  const int device = device_error_from_errno(plan.sys_errno, writing);
  // After a retry the caller goes on to the inner call without another step, so even a persistent
  // fault lets this call through.
  if (device >= 0 && retry_device_failure(device, plan.sys_errno, writing, "")) return true;
  *out = status_from_errno(plan.sys_errno);
  return false;
}

// The return inside leaves the method that uses the macro. Short-transfer plans are passed over
// here, since only read and write can move part of their bytes.
#define QUORL_FAULT(op, writing)                                  \
  if (const Plan* p = step(op); p && !p->short_io) {             \
    Status s;                                                     \
    if (!injected(*p, writing, &s)) return s;                     \
  }

Status FaultyFiles::open(const std::string& path, Access access, Share share, Create create,
                         int* handle) {
  *handle = -1;
  // The writing flag matters for EIO, which becomes a write fault for a read_write open and a read
  // fault otherwise.
  QUORL_FAULT(FileOp::open, access == Access::read_write)
  return inner_.open(path, access, share, create, handle);
}

Status FaultyFiles::close(int handle) {
  if (const Plan* p = step(FileOp::close)) {
    // The handle is gone all the same, as with a real failing close.
    inner_.close(handle);
    // The handler is not asked, as a closed handle leaves nothing to retry.
    return status_from_errno(p->sys_errno);
  }
  return inner_.close(handle);
}

Status FaultyFiles::read(int handle, uint64_t offset, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (const Plan* p = step(FileOp::read)) {
    // The smaller count wins, and the status is that of the inner read, so the caller can notice
    // the shortfall only from got.
    if (p->short_io) return inner_.read(handle, offset, buffer, n < p->bytes ? n : p->bytes, got);
    Status s;
    if (!injected(*p, false, &s)) return s;
  }
  return inner_.read(handle, offset, buffer, n, got);
}

Status FaultyFiles::write(int handle, uint64_t offset, const void* buffer, size_t n, size_t* put) {
  *put = 0;
  if (const Plan* p = step(FileOp::write)) {
    if (p->short_io) {
      // A limit that covers the whole buffer is no fault. With n 512 and a limit of 100, 100 bytes
      // are passed on, put tells how many went, and the status is still ENOSPC.
      if (p->bytes >= n) return inner_.write(handle, offset, buffer, n, put);
      Status s = inner_.write(handle, offset, buffer, p->bytes, put);
      return s.ok() ? status_from_errno(ENOSPC) : s;
    }
    Status s;
    if (!injected(*p, true, &s)) return s;
  }
  return inner_.write(handle, offset, buffer, n, put);
}

Status FaultyFiles::size(int handle, uint64_t* bytes) {
  *bytes = 0;
  QUORL_FAULT(FileOp::size, false)
  return inner_.size(handle, bytes);
}

Status FaultyFiles::resize(int handle, uint64_t bytes) {
  QUORL_FAULT(FileOp::resize, true)
  return inner_.resize(handle, bytes);
}

Status FaultyFiles::sync(int handle) {
  QUORL_FAULT(FileOp::sync, true)
  return inner_.sync(handle);
}

Status FaultyFiles::lock(int handle, uint64_t offset, uint64_t length) {
  QUORL_FAULT(FileOp::lock, false)
  return inner_.lock(handle, offset, length);
}

Status FaultyFiles::unlock(int handle, uint64_t offset, uint64_t length) {
  QUORL_FAULT(FileOp::unlock, false)
  return inner_.unlock(handle, offset, length);
}

Status FaultyFiles::identity(int handle, FileId* id) {
  QUORL_FAULT(FileOp::identity, false)
  return inner_.identity(handle, id);
}

Status FaultyFiles::identity_of(const std::string& path, FileId* id) {
  return inner_.identity_of(path, id);
}

Status FaultyFiles::remove(const std::string& path) {
  QUORL_FAULT(FileOp::remove, true)
  return inner_.remove(path);
}

Status FaultyFiles::rename(const std::string& from, const std::string& to) {
  QUORL_FAULT(FileOp::rename, true)
  return inner_.rename(from, to);
}

Status FaultyFiles::list(const std::string& directory, std::vector<DirEntry>* entries) {
  return inner_.list(directory, entries);
}

Status FaultyFiles::find_existing(const std::string& path, std::string* found) {
  return inner_.find_existing(path, found);
}

#undef QUORL_FAULT

}  // namespace platform
