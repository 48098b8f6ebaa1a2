// The Esc check that asks the keyboard by the clock.
#include "ui/escape_poll.h"

#include "ui/dialogs.h"

namespace ui {

namespace {

// Calls between two readings of the clock: a record takes a microsecond
// or more, so the look is at most this many records late.
constexpr int CALLS_PER_CLOCK_READ = 16;

}  // namespace

bool EscapePoll::due() {
  if (--countdown_ > 0) return false;
  countdown_ = CALLS_PER_CLOCK_READ;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return false;
  next_ = now + std::chrono::milliseconds(ESCAPE_POLL_MS);
  ++looks_;
  return true;
}

bool EscapePoll::pressed() { return due() && check_escape() != 0; }

}  // namespace ui
