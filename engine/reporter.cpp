// The installed Reporter and the one used before the shell installs its own.
#include "engine/reporter.h"

#include <cstdio>

#include "platform/clock.h"

namespace engine {

// Prints errors and wait notices to standard error, and holds the pointer to the reporter in use,
// which starts at the built-in one.
void StderrReporter::error_box(const std::string& message) {
  std::fprintf(stderr, "quorl: %s.\n", message.c_str());
}

int StderrReporter::network_wait(const std::string& file, const std::string& text) {
  if (file.empty()) {
    waits_ = 0;
    return WAIT_GIVEN_UP;
  }
  if (waits_ == 0) std::fprintf(stderr, "quorl: %s: %s; waiting.\n", file.c_str(), text.c_str());
  // Sixty calls return WAIT_RETRY and the 61st gives up; the reset lets the next wait print its
  // notice again.
  if (++waits_ > 60) {
    waits_ = 0;
    return WAIT_GIVEN_UP;
  }
  platform::wait_ticks(18);
  return WAIT_RETRY;
}

namespace {
StderrReporter stderr_reporter;
Reporter* current_reporter = &stderr_reporter;
}  // namespace

Reporter& reporter() { return *current_reporter; }

Reporter* set_reporter(Reporter* r) {
  Reporter* previous = current_reporter;
  // Null falls back to the built-in reporter, so reporter() can dereference the pointer unchecked.
  current_reporter = r ? r : &stderr_reporter;
  return previous;
}

}  // namespace engine
