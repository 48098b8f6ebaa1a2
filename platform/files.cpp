// The machine's files: POSIX descriptors, open-file-description locks, the
// sharing modes carried by locks in a reserved region, case-blind lookup.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <random>

#include "platform/critical.h"
#include "platform/os.h"

namespace platform {

namespace {

// Paths of open handles, for the device-failure box.
std::mutex paths_mutex;
std::map<int, std::string> handle_paths;

std::string path_of(int handle) {
  std::lock_guard<std::mutex> guard(paths_mutex);
  auto it = handle_paths.find(handle);
  return it == handle_paths.end() ? std::string() : it->second;
}

// The file a call works on, for the device-failure box: a path, or an open
// handle whose path is looked up only when a call fails (reads and writes
// are the hot path; copying the name for every one of them costs more than
// the call itself when the data is cached).
struct Where {
  const std::string* path = nullptr;
  int handle = -1;
  std::string name() const { return path ? *path : path_of(handle); }
};
Where at_path(const std::string& path) { return {&path, -1}; }
Where at_handle(int handle) { return {nullptr, handle}; }

// Runs one system call until it stops being interrupted. A device failure
// asks the critical-error handler, which may have the call tried again; when
// it fails the call, critical_abort tells the caller so.
template <typename Call>
long run_call(Call call, Where where, bool writing, int* err) {
  for (;;) {
    const long r = call();
    if (r >= 0) {
      *err = 0;
      return r;
    }
    const int e = errno;
    if (e == EINTR) continue;
    const int device = device_error_from_errno(e, writing);
    if (device >= 0 && retry_device_failure(device, e, writing, where.name())) continue;
    *err = e;
    return -1;
  }
}

Status status_of(int err) { return err ? status_from_errno(err) : ok_status(); }

// The sharing region: one byte per thing a handle does or refuses. Each
// handle holds a shared lock on the bytes that describe it and tests the
// bytes that would conflict with it; taking before testing means two
// openers that conflict can never both succeed.
constexpr uint64_t SHARE_READ = SHARE_REGION + 0;
constexpr uint64_t SHARE_WRITE = SHARE_REGION + 1;
constexpr uint64_t SHARE_DENY_READ = SHARE_REGION + 2;
constexpr uint64_t SHARE_DENY_WRITE = SHARE_REGION + 3;

int set_lock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// 1 when another handle holds a lock on the byte, 0 when none, -errno.
int byte_taken(int fd, uint64_t offset) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;
  for (;;) {
    if (fcntl(fd, F_OFD_GETLK, &fl) == 0) return fl.l_type == F_UNLCK ? 0 : 1;
    if (errno != EINTR) return -errno;
  }
}

bool lock_unsupported(int e) { return e == ENOLCK || e == EOPNOTSUPP || e == ENOSYS || e == EINVAL; }

// Takes the sharing bytes for this handle; Err::in_use when another handle's
// mode refuses it. A file system without locks shares everything.
Status take_share(int fd, Access access, Share share) {
  std::vector<uint64_t> mine{SHARE_READ};
  if (access == Access::read_write) mine.push_back(SHARE_WRITE);
  if (share != Share::deny_none) mine.push_back(SHARE_DENY_WRITE);
  if (share == Share::exclusive) mine.push_back(SHARE_DENY_READ);
  for (uint64_t b : mine) {
    const int e = set_lock(fd, F_RDLCK, b, 1);
    if (e == 0) continue;
    if (lock_unsupported(e)) return ok_status();
    return status_from_errno(e);
  }
  std::vector<uint64_t> conflicts{SHARE_DENY_READ};
  if (access == Access::read_write) conflicts.push_back(SHARE_DENY_WRITE);
  if (share != Share::deny_none) conflicts.push_back(SHARE_WRITE);
  if (share == Share::exclusive) conflicts.push_back(SHARE_READ);
  for (uint64_t b : conflicts) {
    const int r = byte_taken(fd, b);
    if (r == 1) return {Err::in_use, EACCES};
    if (r < 0 && !lock_unsupported(-r)) return status_from_errno(-r);
  }
  return ok_status();
}

}  // namespace

Status PosixFiles::open(const std::string& path, Access access, Share share, Create create,
                        int* handle) {
  *handle = -1;
  int flags = O_CLOEXEC | (access == Access::read_write ? O_RDWR : O_RDONLY);
  // Truncation waits until the sharing check has passed, so that a refused
  // open never empties a file that another handle holds.
  if (create == Create::create_or_truncate) flags |= O_CREAT;
  if (create == Create::create_new || create == Create::create_private) flags |= O_CREAT | O_EXCL;
  const mode_t mode = create == Create::create_private ? 0600 : 0666;
  int err = 0;
  const int fd = static_cast<int>(
      run_call([&] { return static_cast<long>(::open(path.c_str(), flags, mode)); }, at_path(path),
               access == Access::read_write, &err));
  if (fd < 0) return status_of(err);
  struct stat st{};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {Err::is_directory, EISDIR};
  }
  Status s = take_share(fd, access, share);
  if (s.ok() && create == Create::create_or_truncate) {
    run_call([&] { return static_cast<long>(ftruncate(fd, 0)); }, at_path(path), true, &err);
    s = status_of(err);
  }
  if (!s.ok()) {
    ::close(fd);
    return s;
  }
  {
    std::lock_guard<std::mutex> guard(paths_mutex);
    handle_paths[fd] = path;
  }
  *handle = fd;
  return ok_status();
}

Status PosixFiles::close(int handle) {
  if (handle < 0) return {Err::bad_handle, EBADF};
  {
    std::lock_guard<std::mutex> guard(paths_mutex);
    handle_paths.erase(handle);
  }
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried; the error still tells the caller that data may be lost.
  if (::close(handle) != 0 && errno != EINTR) return status_from_errno(errno);
  return ok_status();
}

Status PosixFiles::read(int handle, uint64_t offset, void* buffer, size_t n, size_t* got) {
  size_t done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < n) {
    int err = 0;
    const long r = run_call(
        [&] { return static_cast<long>(pread(handle, p + done, n - done, static_cast<off_t>(offset + done))); },
        at_handle(handle), false, &err);
    if (r < 0) {
      *got = done;
      return status_of(err);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return ok_status();
}

Status PosixFiles::write(int handle, uint64_t offset, const void* buffer, size_t n, size_t* put) {
  size_t done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (done < n) {
    int err = 0;
    const long r = run_call(
        [&] { return static_cast<long>(pwrite(handle, p + done, n - done, static_cast<off_t>(offset + done))); },
        at_handle(handle), true, &err);
    if (r < 0) {
      *put = done;
      return status_of(err);
    }
    if (r == 0) {
      *put = done;
      return {Err::no_space, ENOSPC};
    }
    done += static_cast<size_t>(r);
  }
  *put = done;
  return ok_status();
}

Status PosixFiles::size(int handle, uint64_t* bytes) {
  struct stat st{};
  int err = 0;
  run_call([&] { return static_cast<long>(fstat(handle, &st)); }, at_handle(handle), false, &err);
  *bytes = err ? 0 : static_cast<uint64_t>(st.st_size);
  return status_of(err);
}

Status PosixFiles::resize(int handle, uint64_t bytes) {
  int err = 0;
  run_call([&] { return static_cast<long>(ftruncate(handle, static_cast<off_t>(bytes))); },
           at_handle(handle), true, &err);
  return status_of(err);
}

Status PosixFiles::sync(int handle) {
  int err = 0;
  run_call([&] { return static_cast<long>(fdatasync(handle)); }, at_handle(handle), true, &err);
  return status_of(err);
}

Status PosixFiles::lock(int handle, uint64_t offset, uint64_t length) {
  if (length == 0) return ok_status();
  int e = set_lock(handle, F_WRLCK, offset, length);
  // A handle open for reading only takes a shared lock, which keeps
  // writers out as long as it is held.
  if (e == EBADF) e = set_lock(handle, F_RDLCK, offset, length);
  if (e == 0) return ok_status();
  if (e == EAGAIN || e == EACCES) return {Err::locked, e};
  if (lock_unsupported(e)) return {Err::no_locks, e};
  return status_from_errno(e);
}

Status PosixFiles::unlock(int handle, uint64_t offset, uint64_t length) {
  if (length == 0) return ok_status();
  const int e = set_lock(handle, F_UNLCK, offset, length);
  if (e == 0) return ok_status();
  if (lock_unsupported(e)) return {Err::no_locks, e};
  return status_from_errno(e);
}

Status PosixFiles::identity(int handle, FileId* id) {
  struct stat st{};
  if (fstat(handle, &st) != 0) return status_from_errno(errno);
  *id = {st.st_dev, st.st_ino};
  return ok_status();
}

Status PosixFiles::identity_of(const std::string& path, FileId* id) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return status_from_errno(errno);
  *id = {st.st_dev, st.st_ino};
  return ok_status();
}

Status PosixFiles::remove(const std::string& path) {
  int err = 0;
  run_call([&] { return static_cast<long>(::unlink(path.c_str())); }, at_path(path), true, &err);
  if (err == EISDIR) run_call([&] { return static_cast<long>(::rmdir(path.c_str())); }, at_path(path), true, &err);
  return status_of(err);
}

Status PosixFiles::rename(const std::string& from, const std::string& to) {
  int err = 0;
  run_call([&] { return static_cast<long>(::rename(from.c_str(), to.c_str())); }, at_path(from), true, &err);
  return status_of(err);
}

Status PosixFiles::list(const std::string& directory, std::vector<DirEntry>* entries) {
  entries->clear();
  const std::string dir = directory.empty() ? "." : directory;
  DIR* d = opendir(dir.c_str());
  if (!d) return status_from_errno(errno);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = name;
    struct stat st{};
    if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) {
      entry.is_dir = S_ISDIR(st.st_mode);
      entry.size = static_cast<uint64_t>(st.st_size);
    }
    entries->push_back(entry);
  }
  closedir(d);
  return ok_status();
}

Status PosixFiles::find_existing(const std::string& path, std::string* found) {
  struct stat st{};
  if (path.empty()) return {Err::not_found, ENOENT};
  if (::stat(path.c_str(), &st) == 0) {
    *found = path;
    return ok_status();
  }
  // Walk the path name by name; a name that is not there as written is
  // looked up in its directory without regard to case.
  std::string prefix = path[0] == '/' ? "/" : "";
  size_t pos = path[0] == '/' ? 1 : 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string name = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (name.empty()) continue;
    std::string candidate = prefix + name;
    if (::stat(candidate.c_str(), &st) != 0) {
      DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
      if (!d) return {Err::not_found, ENOENT};
      std::string match;
      while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0 &&
            (match.empty() || std::string(e->d_name) < match))
          match = e->d_name;
      }
      closedir(d);
      if (match.empty()) return {Err::not_found, ENOENT};
      candidate = prefix + match;
    }
    prefix = candidate + "/";
    if (slash == path.size()) {
      *found = candidate;
      return ok_status();
    }
  }
  *found = prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
  return ok_status();
}

namespace {
PosixFiles machine_files;
Files* current_files = &machine_files;
}  // namespace

Files& files() { return *current_files; }

Files* set_files(Files* f) {
  Files* previous = current_files;
  current_files = f ? f : &machine_files;
  return previous;
}

Status create_temp(Files& fs, const std::string& directory, const std::string& prefix,
                   int suffix_length, std::string* path, int* handle, Create create) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(getpid()));
  const std::string dir = with_slash(directory);
  Status s;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < suffix_length; ++i) name += letters[gen() % (sizeof letters - 1)];
    const std::string candidate = dir + name;
    s = fs.open(candidate, Access::read_write, Share::deny_none, create, handle);
    if (s.ok()) {
      *path = candidate;
      return s;
    }
    if (!s.is(Err::exists)) return s;
  }
  return s;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    reset();
    fs_ = other.fs_;
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

Status FileHandle::open(Files& fs, const std::string& path, Access access, Share share,
                        Create create, FileHandle* out) {
  int h = -1;
  Status s = fs.open(path, access, share, create, &h);
  if (s.ok()) *out = FileHandle(fs, h);
  return s;
}

Status FileHandle::close() {
  if (handle_ < 0) return ok_status();
  const int h = handle_;
  handle_ = -1;
  return fs_->close(h);
}

int FileHandle::release() {
  const int h = handle_;
  handle_ = -1;
  return h;
}

void FileHandle::reset() {
  if (handle_ >= 0) fs_->close(handle_);
  handle_ = -1;
}

}  // namespace platform
