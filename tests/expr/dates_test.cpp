// Date pictures both ways, and the engine's julian day numbers against an
// independent calendar for every day of years 1 to 9999.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "engine/convert.h"
#include "engine/recording_reporter.h"
#include "expr/dates.h"

namespace {

TEST(DateFormat, ShowsTheDateThroughThePicture) {
  struct Case {
    const char* date;
    const char* picture;
    const char* shown;
  } cases[] = {
      {"19921225", "MM/DD/YY", "12/25/92"},
      {"19920105", "DD.MM.CCYY", "05.01.1992"},
      {"19921225", "CCYYMMDD", "19921225"},
      {"19921225", "YY", "92"},
      {"        ", "MM/DD/YY", "  /  /  "},
      // Three or more M hold the month's name, nine characters at most.
      {"19921225", "DD MMMMMMMMM CCYY", "25 December  1992"},
      {"19920205", "DD MMMMMMMMM CCYY", "05 Febuary   1992"},
      {"19920905", "DD MMMMMMMMM CCYY", "05 September 1992"},
      {"19921225", "DD-MMM-CCYY", "25-Dec-1992"},
      {"19921225", "MMMMMMMMMMMM", "December    "},
      {"19920025", "MMM DD", "    25"},
      {"19921525", "MMM", "Dec"},
      {"        ", "DD-MMM-YY", "  -   -  "},
      // Letters not in the picture are left out; other characters stay.
      {"19921225", "MM/YY", "12/92"},
      {"19921225", "xx MM", "xx 12"},
      {"", "MM/DD", "  /  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.picture);
    EXPECT_STREQ(date_format(c.date, c.picture), c.shown);
  }
  // The result holds at most 130 characters of the picture.
  const std::string wide(200, '-');
  EXPECT_EQ(std::strlen(date_format("19921225", wide)), DATE_PICTURE_MAX);
}

TEST(DateParse, ReadsTheTextAlongThePicture) {
  struct Case {
    const char* text;
    const char* picture;
    const char* date;
  } cases[] = {
      {"12/25/92", "MM/DD/YY", "19921225"},
      {"25.12.1992", "DD.MM.CCYY", "19921225"},
      {"25-Dec-1992", "DD-MMM-CCYY", "19921225"},
      {"25-dec-1992", "DD-MMM-CCYY", "19921225"},
      {"25-DEC-92", "DD-MMM-YY", "19921225"},
      {"25 December  1992", "DD MMMMMMMMM CCYY", "19921225"},
      {"25 Ju        1992", "DD MMMMMMMMM CCYY", "19920625"},  // June comes before July
      {"25-Xyz-1992", "DD-MMM-CCYY", "19920025"},       // no such month
      {"25-   -1992", "DD-MMM-CCYY", "19920025"},
      {"        ", "MM/DD/YY", "        "},
      {"  /  /  ", "MM/DD/YY", "        "},
      {"", "MM/DD/YY", "        "},
      // Missing parts of the picture take 19, 01, 01, 01; blanks become 0.
      {"12/25", "MM/DD", "19011225"},
      {"1992", "CCYY", "19920101"},
      {"12/25/ 2", "MM/DD/YY", "20021225"},
      {"12/25/9", "MM/DD/YY", "19901225"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.picture);
    EXPECT_STREQ(date_parse(c.text, c.picture), c.date);
  }
}

// A picture without C once gave every year the century 19, so that 12/25/05
// was 1905 and a date typed today landed a hundred years back. Two-digit
// years now fall in the window of strptime's %y; a picture with C reads the
// century as typed.
TEST(DateParse, TwoDigitYearsFallIn1969To2068SoThat12_25_05Is2005Not1905) {
  struct Case {
    const char* text;
    const char* picture;
    const char* date;
  } cases[] = {
      {"12/25/05", "MM/DD/YY", "20051225"},
      {"01/15/26", "MM/DD/YY", "20260115"},
      {"12/31/68", "MM/DD/YY", "20681231"},
      {"12/31/69", "MM/DD/YY", "19691231"},
      {"02/29/00", "MM/DD/YY", "20000229"},
      {"01/01/99", "MM/DD/YY", "19990101"},
      {"25-Dec-05", "DD-MMM-YY", "20051225"},
      {"05.12.25", "YY.MM.DD", "20051225"},
      // The century typed is kept, whatever the year.
      {"25-Dec-1905", "DD-MMM-CCYY", "19051225"},
      {"25-Dec-2092", "DD-MMM-CCYY", "20921225"},
      {"19051225", "CCYYMMDD", "19051225"},
      // No year in the picture: the defaults as before.
      {"12/25", "MM/DD", "19011225"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.picture);
    EXPECT_STREQ(date_parse(c.text, c.picture), c.date);
  }
  // 29 February 2000 exists (2000 is a leap year), 1900 had none.
  EXPECT_NE(engine::date_to_julian(date_parse("02/29/00", "MM/DD/YY")), engine::BLANK_DATE);
  // A two-digit picture shows every stored date with its last two digits.
  EXPECT_STREQ(date_format("19051225", "MM/DD/YY"), "12/25/05");
  EXPECT_STREQ(date_format("20051225", "MM/DD/YY"), "12/25/05");
}

// Pictures with the century give back every date; a two-digit year gives
// back the dates of its window.
TEST(DateParse, ReadsBackWhatDateFormatShows) {
  for (const char* picture : {"MM/DD/YY", "DD.MM.CCYY", "DD-MMM-CCYY", "DD MMMMMMMMM CCYY", "CCYYMMDD"}) {
    const bool century = std::strchr(picture, 'C') != nullptr;
    for (const char* date : {"19920101", "19921231", "19990228", "19690101", "20000229", "20681231", "19000615"}) {
      if (!century && (std::strcmp(date, "19690101") < 0 || std::strcmp(date, "20681231") > 0)) continue;
      SCOPED_TRACE(std::string(picture) + " " + date);
      EXPECT_STREQ(date_parse(date_format(date, picture), picture), date);
    }
  }
}

// Julian day numbers count from 1 January of year 1 as 1,721,426, so that
// 1 January 1970 is 2,440,588; std::chrono's civil calendar gives the days
// from that date.
TEST(Calendar, JulianDayNumbersAgreeWithAnIndependentCalendarForEveryDay) {
  using namespace std::chrono;
  engine::RecordingReporter reporter;
  engine::ScopedReporter scope(reporter);
  constexpr long JULIAN_1970 = 2440588;
  const sys_days first = year_month_day{year{1}, January, day{1}};
  const sys_days last = year_month_day{year{9999}, December, day{31}};
  ASSERT_EQ(first.time_since_epoch().count() + JULIAN_1970, 1721426);
  long checked = 0, wrong_julian = 0, wrong_text = 0;
  char text[32];
  for (sys_days d = first; d <= last; d += days{1}) {
    const year_month_day ymd{d};
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    const double want = static_cast<double>(d.time_since_epoch().count() + JULIAN_1970);
    int status = 1;
    if (engine::date_to_julian(text, &status) != want || status != 0) {
      if (++wrong_julian <= 5) ADD_FAILURE() << "date_to_julian " << text;
    }
    if (std::memcmp(engine::C3DT_DBF(want), text, 9) != 0) {
      if (++wrong_text <= 5) ADD_FAILURE() << "C3DT_DBF " << want << " gave " << engine::C3DT_DBF(want);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 3652059);
  EXPECT_EQ(wrong_julian, 0);
  EXPECT_EQ(wrong_text, 0);
  EXPECT_TRUE(reporter.errors.empty());
}

}  // namespace
