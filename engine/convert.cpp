// Number and date conversions of stored field text.
#include "engine/convert.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/error.h"

namespace engine {

namespace {

constexpr int NUMBER_MAX = 128;

// Days before 1 January of year y.
long days_before_year(long y) {
  // Adds a leap day for every fourth year, less the centuries, plus every fourth century. For year
  // 5, p is 4 and the result is 1460 + 1 = 1461.
  const long p = y - 1;
  return 365 * p + p / 4 - p / 100 + p / 400;
}

int year_length(long y) { return is_leap_year(y) ? 366 : 365; }

// A decimal number from at most n characters: blanks before it, a sign, the
// digits; it ends at the first other character.
long leading_number(const char* s, int n) {
  // The bound n lets fixed-width parts be read without a terminator. Text without digits gives 0,
  // which date_to_julian then refuses as a month or day.
  int i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  return negative ? -v : v;
}

}  // namespace

bool is_leap_year(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(long year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range has 0 days; the check also guards the table index.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Returns exactly w characters, right-aligned, or all asterisks when the number does not fit or is
// not finite. The buffer is static, so the next call overwrites the result.
const char* number_format(int width, int decimals, double value) {
  static char text[NUMBER_MAX + 1];
  int w = width < 0 ? -width : width;
  if (w > NUMBER_MAX) w = NUMBER_MAX;
  int d = decimals < 0 ? 0 : decimals;
  if (d > 15) d = 15;
  if (d > w - 1) d = w - 1;
  // A width of 0 makes w - 1 negative, so the decimals are brought back to 0.
  if (d < 0) d = 0;
  // The asterisks go in first, so every early return below already has its answer in place.
  std::memset(text, '*', static_cast<size_t>(w));
  text[w] = '\0';
  if (w == 0 || !std::isfinite(value)) return text;

  // Halves round away from zero, as a person rounds money; printf alone
  // would round the binary value, which puts 0.125 at 0.12. Within the
  // doubles' exact integers the digits come from the rounded integer.
  const double scale = std::pow(10.0, d);
  const double scaled = value * scale;
  char digits[400];
  int n = 0;
  // The limit lies just under 2^52, below which a double can still hold a half. With 2 decimals
  // 0.125 scales to 12.5, rounds to 13 and prints as "0.13".
  if (std::fabs(scaled) < 4.5e15) {
    long long r = std::llround(scaled);
    const bool negative = r < 0;
    unsigned long long u = negative ? static_cast<unsigned long long>(-r) : static_cast<unsigned long long>(r);
    char reversed[32];
    int k = 0;
    for (int i = 0; i < d; ++i) {
      reversed[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    if (d > 0) reversed[k++] = '.';
    // Runs at least once, so a value below 1 gets its zero: 13 with 2 decimals yields "3", "1",
    // ".", "0", which is then turned round.
    do {
      reversed[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (negative) reversed[k++] = '-';  // r is not zero here, so no "-0"
    for (int i = 0; i < k; ++i) digits[i] = reversed[k - 1 - i];
    n = k;
  } else {
    n = std::snprintf(digits, sizeof digits, "%.*f", d, value);
    if (n < 0 || n >= static_cast<int>(sizeof digits)) return text;
  }
  if (n > w) return text;
  std::memset(text, ' ', static_cast<size_t>(w - n));
  std::memcpy(text + (w - n), digits, static_cast<size_t>(n));
  return text;
}

double date_to_julian(const char* text, int* status) {
  char t[8];
  // Padding with blanks makes null or short text read like a partly filled field of year, month
  // and day.
  std::memset(t, ' ', sizeof t);
  if (text) {
    for (int i = 0; i < 8 && text[i]; ++i) t[i] = text[i];
  }
  const long year = leading_number(t, 4);
  const long month = leading_number(t + 4, 2);
  const long day = leading_number(t + 6, 2);
  if (status) *status = 0;
  // Blank and invalid dates both return BLANK_DATE; only the status tells them apart, -2 for blank
  // and -1 for invalid. The text is compared because a year of zeros also reads as 0.
  if (year == 0 && std::memcmp(t, "        ", 8) == 0) {
    if (status) *status = -2;
    return BLANK_DATE;
  }
  // The month is tested before days_in_month is asked. "20230229" fails because February 2023 has
  // 28 days.
  if (year < 0 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, static_cast<int>(month))) {
    if (status) *status = -1;
    return BLANK_DATE;
  }
  // For "20240301" this is 1 + 31 + 29 = 61.
  long day_of_year = day;
  for (int m = 1; m < month; ++m) day_of_year += days_in_month(year, m);
  return static_cast<double>(JULIAN_BEFORE_YEAR_1 + day_of_year + days_before_year(year));
}

const char* julian_to_date(double julian) {
  static char text[9];
  std::memset(text, ' ', 8);
  text[8] = '\0';
  // BLANK_DATE and anything above it give eight blanks, the reverse of date_to_julian. NaN passes
  // the comparison, so it needs the second test.
  if (julian >= BLANK_DATE || !std::isfinite(julian)) return text;
  const long days = static_cast<long>(std::floor(julian)) - JULIAN_BEFORE_YEAR_1;
  // The factor is 1 / 365.2425, the mean year, so the guess can miss by one near a year's end. Day
  // 1461 gives year 5 and day 0; the correction makes it year 4, day 366.
  long year = static_cast<long>(static_cast<double>(days) * 0.002737907006988508) + 1;
  long day_of_year = days - days_before_year(year);
  if (day_of_year < 1) {
    --year;
    day_of_year = days - days_before_year(year);
  } else if (day_of_year > year_length(year)) {
    ++year;
    day_of_year = days - days_before_year(year);
  }
  // A day that one correction did not settle, or a year that does not fit four digits, is reported
  // and returned as blanks.
  if (day_of_year < 1 || day_of_year > year_length(year) || year < 0 || year > 9999) {
    engine_error(ERR_OVERWRITTEN, {"C3DT_DBF"});
    return text;
  }
  // Whole months are taken off until the rest fits: day 61 of a leap year becomes 30, then 1, in
  // month 3.
  int month = 1;
  while (day_of_year > days_in_month(year, month)) day_of_year -= days_in_month(year, month++);
  const long parts[3] = {year, month, day_of_year};
  const int widths[3] = {4, 2, 2};
  char* out = text;
  for (int i = 0; i < 3; ++i) {
    long v = parts[i];
    // Digits are filled from the right over the full width, which supplies leading zeros: month 3
    // becomes "03".
    for (int k = widths[i] - 1; k >= 0; --k) {
      out[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out += widths[i];
  }
  return text;
}

}  // namespace engine
