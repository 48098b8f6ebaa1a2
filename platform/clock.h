// Time as the program sees it: BIOS clock ticks (18.2 a second), the wall
// date and time, and waiting. Tests install a FakeClock so waits take no time.
#pragma once

#include <cstdint>

namespace platform {

constexpr double TICKS_PER_SECOND = 1193180.0 / 65536.0;  // 18.2065...

struct DateTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Ticks since an arbitrary start; never goes backwards.
  virtual uint32_t ticks() = 0;
  // Local wall-clock date and time.
  virtual DateTime now() = 0;
  // Sleeps about n ticks (a FakeClock only advances).
  virtual void sleep_ticks(uint32_t n) = 0;
};

class SystemClock final : public Clock {
 public:
  uint32_t ticks() override;
  DateTime now() override;
  void sleep_ticks(uint32_t n) override;
};

// A clock that moves only when told to, or when someone sleeps on it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start = {2026, 12, 20, 12, 0, 0, 0});
  uint32_t ticks() override { return ticks_; }
  DateTime now() override;
  void sleep_ticks(uint32_t n) override { advance(n); }
  void advance(uint32_t n) { ticks_ += n; }
  void set_date(DateTime start) { start_ = start; }

 private:
  DateTime start_;
  uint32_t ticks_ = 0;
};

// The clock in use: the system clock unless a test installed another.
Clock& clock();
// Installs c (nullptr: back to the system clock); returns the previous one.
Clock* set_clock(Clock* c);

// Waits until the tick count has advanced by n.
void wait_ticks(uint32_t n);

}  // namespace platform
