// Number text, dates and the composition of engine messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/recording_reporter.h"

using namespace engine;

namespace {

// Stars replace a result that does not fit after rounding, sign and point included: 12345.678 with
// two decimals becomes 12345.68, eight characters for a width of 7, and 999.5 becomes 1000, four
// for a width of 3. 0.125 and 2.25 are exact in binary, so they show that a half rounds away from
// zero and not to the even digit.
TEST(NumberFormat, RightAlignsRoundsAndOverflowsToStars) {
  struct Case {
    int width, decimals;
    double value;
    const char* text;
  } cases[] = {
      {7, 2, 12345.678, "*******"},
      {5, 2, 0.5, " 0.50"},
      {4, 0, -3, "  -3"},
      {5, 2, -0.5, "-0.50"},
      {8, 2, 1234.565, " 1234.57"},  // halves go away from zero
      {6, 2, 0.125, "  0.13"},
      {6, 2, -0.001, "  0.00"},      // no sign on a rounded zero
      {3, 0, 999.4, "999"},
      {3, 0, 999.5, "***"},
      {3, 0, -99, "-99"},
      {3, 0, -100, "***"},
      {-6, 1, 2.25, "   2.3"},      // width as its absolute value
      {3, 5, 1.5, "***"},           // decimals cut to width - 1: no room for a digit
      {4, 1, 1.5, " 1.5"},
      {1, 0, 7, "7"},
      {20, 18, 1.0, "   1.000000000000000"},  // at most 15 decimals
      {10, 2, 1e300, "**********"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "." + std::to_string(c.decimals) + " " +
                 std::to_string(c.value));
    EXPECT_EQ(std::string(number_format(c.width, c.decimals, c.value)), c.text);
  }
  // A width over 128 is cut to 128, which bounds the length of the text.
  EXPECT_EQ(std::string(number_format(200, 0, 1)).size(), 128u);
}

TEST(Dates, ConvertBothWaysAndRejectImpossibleDates) {
  // Starts at a value no conversion gives, so the 0 below proves that a success writes the status
  // too.
  int status = 9;
  EXPECT_EQ(date_to_julian("00010101", &status), 1721426.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(date_to_julian("19920229", &status), 2448682.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(date_to_julian("20000101"), 2451545.0);
  // Blank and impossible dates both give BLANK_DATE; only the status separates them, -2 for blank
  // and -1 for impossible.
  EXPECT_EQ(date_to_julian("        ", &status), BLANK_DATE);
  EXPECT_EQ(status, -2);
  // In turn: no leap year, month 13, a century not divisible by 400, day 0, April 31 and a sign
  // among the digits.
  for (const char* bad : {"19930229", "19001329", "19000229", "20240100", "19990431", "-0010101"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(date_to_julian(bad, &status), BLANK_DATE);
    EXPECT_EQ(status, -1);
  }
  EXPECT_EQ(date_to_julian("20000229", &status), 2451604.0);  // 400-year leap

  EXPECT_EQ(std::string(C3DT_DBF(BLANK_DATE)), "        ");
  EXPECT_EQ(std::string(C3DT_DBF(1721426.0)), "00010101");
  // Every day of a span that crosses century and leap-year rules comes back.
  for (double j = date_to_julian("18991220"); j < date_to_julian("21010110"); j += 1) {
    const std::string text = C3DT_DBF(j);
    // ASSERT ends the test at the first bad day, where EXPECT could report tens of thousands.
    ASSERT_EQ(date_to_julian(text.c_str()), j) << text;
  }
  for (const char* day : {"19991231", "20001231", "21001231", "20040101", "99991231"}) {
    EXPECT_EQ(std::string(C3DT_DBF(date_to_julian(day))), day);
  }
}

TEST(EngineError, ComposesContextsInApostrophes) {
  EXPECT_EQ(engine_message(160, {"/data/CUST.DBF", "Record Number:", "17"}),
            "Writing to File '/data/CUST.DBF' 'Record Number:' '17'");
  EXPECT_EQ(engine_message(240), "No Open Database");
  EXPECT_EQ(engine_message(200, {"", "x"}), "File is not a Database: 'x'");  // empty adds nothing
  // A context over 76 characters keeps its first 72 and gets " ...", 76 again; one of exactly 76
  // stays whole.
  const std::string hundred(100, 'a');
  EXPECT_EQ(engine_message(140, {hundred}),
            "Reading from File '" + std::string(72, 'a') + " ...'");
  const std::string exact(76, 'b');
  EXPECT_EQ(engine_message(140, {exact}), "Reading from File '" + exact + "'");
  EXPECT_EQ(std::string(engine_error_text(520)),
            "Expecting \",\" or \")\" while Evaluating Expression");
  // An unknown code gives a null pointer, not an empty text.
  EXPECT_EQ(engine_error_text(123), nullptr);

  RecordingReporter rec;
  ScopedReporter scope(rec);
  EXPECT_EQ(engine_error(620, {"File Name: ", "/d/A.DBT"}), 0);
  ASSERT_EQ(rec.errors.size(), 1u);
  EXPECT_EQ(rec.errors[0], "Memo File Name Inconsistency 'File Name: ' '/d/A.DBT'");
}

TEST(EngineError, AnImpossibleDayNumberIsReported) {
  RecordingReporter rec;
  ScopedReporter scope(rec);
  // The result looks just like a blank date's, so only the reported error tells them apart.
  EXPECT_EQ(std::string(C3DT_DBF(1e12)), "        ");
  EXPECT_EQ(rec.last_error(), "Overwritten Memory 'C3DT_DBF'");
}

}  // namespace
