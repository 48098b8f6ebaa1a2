// Conversions between stored field text and values: numbers as right-aligned
// decimal text, dates as julian day numbers and "CCYYMMDD" text.
#pragma once

namespace engine {

// The value of a blank or invalid date.
constexpr double BLANK_DATE = 1.0E100;

// The julian day number of 1 January of year 1, minus one.
constexpr long JULIAN_BEFORE_YEAR_1 = 1721425L;

// value as a text of |width| characters (at most 128) with `decimals` places
// (at most 15 and at most width - 1), right-aligned; all "*" when the integer
// part does not fit. The text lives in a static buffer until the next call.
const char* number_format(int width, int decimals, double value);

// The julian day number of a "CCYYMMDD" text; BLANK_DATE for eight blanks
// (status -2) or an impossible date (status -1), status 0 otherwise.
double date_to_julian(const char* text, int* status = nullptr);

// The "CCYYMMDD" text of a julian day number; eight blanks for BLANK_DATE.
// The text lives in a static buffer until the next call.
const char* julian_to_date(double julian);
inline const char* C3DT_DBF(double julian) { return julian_to_date(julian); }

// Days in a month of a year of the proleptic Gregorian calendar (0 for a
// month outside 1-12), and whether the year is a leap year.
int days_in_month(long year, int month);
bool is_leap_year(long year);

}  // namespace engine
