// Results of the platform's file calls: a small code with the errno behind
// it, so that callers test values instead of catching exceptions.
#pragma once

#include <string>

namespace platform {

enum class Err : int {
  ok = 0,
  not_found,      // no such file or directory
  exists,         // the file exists and the call wanted a new one
  access,         // permission refused by the file system
  in_use,         // the sharing mode of another opener refuses this open
  locked,         // the byte range is locked through another handle
  no_locks,       // the file system does not support byte-range locks
  no_space,       // disk full or quota reached (also a short write)
  bad_handle,     // not an open handle
  invalid,        // a bad argument (offset, length, mode)
  name_too_long,  // a path or a name beyond what the system takes
  is_directory,   // a directory where a file was wanted
  device,         // failing hardware or media, and the user chose to fail
  other,
};

struct Status {
  Err code = Err::ok;
  int sys_errno = 0;

  bool ok() const { return code == Err::ok; }
  bool is(Err e) const { return code == e; }
};

inline Status ok_status() { return {}; }

// The one mapping from errno to a code.
Status status_from_errno(int sys_errno);

// A short English name of the code and the errno, for tests and diagnostics.
std::string describe(const Status& s);

}  // namespace platform
