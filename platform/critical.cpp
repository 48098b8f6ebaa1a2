// Device failures reported by file calls, and the hook that asks the user
// whether to retry them.
#include "platform/critical.h"

#include <cerrno>

namespace platform {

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
    default: return -1;
  }
}

}  // namespace platform
