// Time as the program sees it: ticks, the wall clock and waiting.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

uint32_t SystemClock::ticks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const double seconds = static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds * TICKS_PER_SECOND));
}

DateTime SystemClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

void SystemClock::sleep_ticks(uint32_t n) {
  const double seconds = n / TICKS_PER_SECOND;
  timespec req{};
  req.tv_sec = static_cast<time_t>(seconds);
  req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

FakeClock::FakeClock(DateTime start) : start_(start) {}

DateTime FakeClock::now() {
  // The start time moved on by the elapsed ticks, within the same day as far
  // as tests need it; days roll over through mktime.
  tm t{};
  t.tm_year = start_.year - 1900;
  t.tm_mon = start_.month - 1;
  t.tm_mday = start_.day;
  t.tm_hour = start_.hour;
  t.tm_min = start_.minute;
  t.tm_sec = start_.second + static_cast<int>(ticks_ / TICKS_PER_SECOND);
  t.tm_isdst = -1;
  timegm(&t);
  const int hundredths =
      static_cast<int>(static_cast<uint64_t>(ticks_ * 100 / TICKS_PER_SECOND) % 100);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, hundredths};
}

namespace {
SystemClock system_clock;
Clock* current_clock = &system_clock;
}  // namespace

Clock& clock() { return *current_clock; }

Clock* set_clock(Clock* c) {
  Clock* previous = current_clock;
  current_clock = c ? c : &system_clock;
  return previous;
}

void wait_ticks(uint32_t n) {
  Clock& c = clock();
  const uint32_t start = c.ticks();
  while (c.ticks() - start < n) c.sleep_ticks(1);
}

}  // namespace platform
