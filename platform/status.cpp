// The one mapping from errno to the platform's status codes.
#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

// The errno travels on beside the code, so values that share one can still be told apart: ENOENT
// and ENOTDIR both give not_found. No case here yields in_use.
Status status_from_errno(int e) {
  Err code = Err::other;
  switch (e) {
    case 0: code = Err::ok; break;
    case ENOENT:
    case ENOTDIR: code = Err::not_found; break;
    case EEXIST: code = Err::exists; break;
    case EACCES:
    case EPERM: code = Err::access; break;
    // On Linux a non-blocking byte-range lock that conflicts fails with EAGAIN; EACCES, which
    // POSIX also allows there, is read as access.
    case EAGAIN: code = Err::locked; break;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS: code = Err::no_locks; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: code = Err::no_space; break;
    case EBADF: code = Err::bad_handle; break;
    case EINVAL:
    case EOVERFLOW: code = Err::invalid; break;
    case ENAMETOOLONG: code = Err::name_too_long; break;
    case EISDIR: code = Err::is_directory; break;
    case EIO:
    case EROFS:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EMEDIUMTYPE:
    case ETIMEDOUT:
    case ESTALE: code = Err::device; break;
    default: code = Err::other; break;
  }
  return {code, e};
}

std::string describe(const Status& s) {
  // Indexed by the value of Err, so the order must match the enum; a code added without its name
  // here would shift the texts or read past the end.
  static const char* const names[] = {
      "ok",      "not found",  "exists",   "access refused", "in use",
      "locked",  "no locks",   "no space", "bad handle",     "invalid",
      "name too long", "is a directory", "device failure", "other"};
  std::string text = names[static_cast<int>(s.code)];
  // With errno 0 the name stands alone; ENOENT gives "not found (No such file or directory)".
  if (s.sys_errno) {
    text += " (";
    text += std::strerror(s.sys_errno);
    text += ")";
  }
  return text;
}

}  // namespace platform
