// A Reporter for tests that records and answers from a script.
#include "engine/recording_reporter.h"

#include "platform/clock.h"

namespace engine {

// Answers network waits and Esc checks from scripted values and logs the waits that name a file;
// the retry count carries over between calls.
int RecordingReporter::network_wait(const std::string& file, const std::string& text) {
  if (file.empty()) {
    ++closes;
    retried_ = 0;
    return WAIT_GIVEN_UP;
  }
  waits.push_back({file, text});
  if (on_wait) on_wait(waits.back());
  // With 2 retries allowed, two calls return WAIT_RETRY and the third gives up, after which the
  // count starts over.
  if (retried_ < retries_before_giving_up) {
    ++retried_;
    platform::wait_ticks(18);
    return WAIT_RETRY;
  }
  retried_ = 0;
  return WAIT_GIVEN_UP;
}

int RecordingReporter::check_escape() {
  if (escapes.empty()) return 0;
  const int answer = escapes.front();
  escapes.pop_front();
  return answer;
}

// The script settings on_wait and retries_before_giving_up stay as they are.
void RecordingReporter::clear() {
  errors.clear();
  waits.clear();
  closes = 0;
  record_numbers.clear();
  progress.clear();
  work_messages.clear();
  escapes.clear();
  retried_ = 0;
}

}  // namespace engine
