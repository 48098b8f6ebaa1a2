// The Esc check of runs that go through many records: the keyboard is
// asked at most every few milliseconds, however fast the records go.
#pragma once

#include <chrono>
#include <cstdint>

namespace ui {

// Milliseconds between two looks at the keyboard.
constexpr int ESCAPE_POLL_MS = 5;

// One run's check. Asking the terminal costs a system call; a run of a
// million records that asked once a record would spend a second on it.
// The first call always looks, so an Esc typed before the run is seen at
// its first record.
class EscapePoll {
 public:
  // True when Esc was pressed and the user confirmed it (check_escape).
  bool pressed();
  // True when the keyboard is due to be looked at; the next look is then
  // counted from now. Callers that have more to do at that moment (counts
  // to show) ask this and then check_escape themselves.
  bool due();
  // How many times the keyboard was looked at, for tests.
  uint32_t looks() const { return looks_; }

 private:
  int countdown_ = 0;  // calls left before the clock is read again
  std::chrono::steady_clock::time_point next_{};
  uint32_t looks_ = 0;
};

}  // namespace ui
