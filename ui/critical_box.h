// The Critical Error box: when a device fails under a file call, the user
// chooses Abort (the call fails as an ordinary error) or Retry.
#pragma once

#include "platform/critical.h"

namespace ui {

// The name of a device error code ("Not ready", ...); codes above 14 are
// "Unknown".
const char* device_error_name(int code);

// With 1, installs critical_handler (keeping the handler that was in
// place); with 0, puts the kept one back.
void critical_install(int on);

platform::CriticalAction critical_handler(const platform::CriticalError& error);

}  // namespace ui
