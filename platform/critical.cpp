// Device failures reported by file calls, and the hook that asks the user
// whether to retry them.
#include "platform/critical.h"

#include <cerrno>

namespace platform {

// Sorts errno values into device codes and lets one installed handler decide whether a failed call
// is made again. A code from device_error_from_errno goes to retry_device_failure, which asks
// through raise_critical and leaves the answer in critical_abort for later tests.
int16_t critical_abort = 0;

namespace {
CriticalHandler installed_handler = nullptr;
}

CriticalHandler set_critical_handler(CriticalHandler handler) {
  CriticalHandler previous = installed_handler;
  installed_handler = handler;
  return previous;
}

CriticalAction raise_critical(const CriticalError& error) {
  if (!installed_handler) return CriticalAction::fail;
  return installed_handler(error);
}

bool retry_device_failure(int code, int sys_errno, bool writing, const std::string& path) {
  CriticalError ce;
  ce.writing = writing;
  ce.code = code;
  ce.sys_errno = sys_errno;
  ce.path = path;
  const bool retry = raise_critical(ce) == CriticalAction::retry;
  // Both answers are stored, so a retry also wipes the 1 left by an earlier abort.
  critical_abort = retry ? 0 : 1;
  return retry;
}

int device_error_from_errno(int sys_errno, bool writing) {
  switch (sys_errno) {
    case EROFS: return DEV_WRITE_PROTECT;
    case EIO: return writing ? DEV_WRITE_FAULT : DEV_READ_FAULT;
    case ENXIO:
    case ENODEV: return DEV_UNKNOWN_UNIT;
    case ENOMEDIUM:
    case ETIMEDOUT: return DEV_NOT_READY;
    case EMEDIUMTYPE: return DEV_NON_DOS_DISK;
    case ESTALE: return DEV_GENERAL_FAILURE;
    // The mark for "no device failure" is -1 because 0 is a real code, DEV_WRITE_PROTECT.
    default: return -1;
  }
}

}  // namespace platform
