// Device failures reported by file calls, and the hook that asks the user
// whether to retry them. The files layer raises; the shell installs the box.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The device error codes of the DOS critical-error call; the names that the
// Critical Error box shows belong to these numbers.
enum DeviceErrorCode : int {
  DEV_WRITE_PROTECT = 0,
  DEV_UNKNOWN_UNIT = 1,
  DEV_NOT_READY = 2,
  DEV_INVALID_COMMAND = 3,
  DEV_DATA_CRC = 4,
  DEV_SEEK = 6,
  DEV_NON_DOS_DISK = 7,
  DEV_SECTOR_NOT_FOUND = 8,
  DEV_OUT_OF_PAPER = 9,
  DEV_WRITE_FAULT = 10,
  DEV_READ_FAULT = 11,
  DEV_GENERAL_FAILURE = 12,
  DEV_INVALID_DISK_CHANGE = 13,
  DEV_UNKNOWN = 14,
};

// Where on a disk the failure happened (only "files area" occurs on Linux).
enum DiskArea : int { AREA_SYSTEM = 0, AREA_FAT = 1, AREA_ROOT = 2, AREA_FILES = 3 };

struct CriticalError {
  bool disk = true;      // a disk (file) failure, or a character device such as a printer
  bool writing = false;  // the failing call wrote
  int area = AREA_FILES;
  int code = DEV_GENERAL_FAILURE;
  int sys_errno = 0;     // what Linux reported
  std::string path;      // the file or device concerned
};

enum class CriticalAction { retry, fail };

using CriticalHandler = CriticalAction (*)(const CriticalError&);

// 1 after the user answered Abort, 0 after Retry. Callers clear it before a
// call that may fail and test it afterwards (the lock routines do).
extern int16_t critical_abort;

// Installs the handler and returns the previous one; nullptr means every
// device failure fails its call at once (the state before start-up).
CriticalHandler set_critical_handler(CriticalHandler handler);

// Asks the installed handler; without one the answer is fail.
CriticalAction raise_critical(const CriticalError& error);

// What a file call does after a device failure (code from
// device_error_from_errno) on the file at path: asks the handler, records
// the answer in critical_abort, and is true when the call is to be made again.
bool retry_device_failure(int code, int sys_errno, bool writing, const std::string& path);

// The device error code for an errno that Linux gives for failing hardware
// or media (EIO, EROFS, ENXIO, ENODEV, ENOMEDIUM, EMEDIUMTYPE, ETIMEDOUT,
// ESTALE), or -1 when the errno is an ordinary error of the call.
int device_error_from_errno(int sys_errno, bool writing);

}  // namespace platform
