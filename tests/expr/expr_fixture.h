// What the expression tests share: a scratch folder with tables made by the
// engine, a recording reporter, a fake clock, and evaluation to a plain text
// that a table of cases can name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/recording_reporter.h"
#include "engine/table.h"
#include "platform/clock.h"

namespace expr_test {

struct FieldSpec {
  const char* name;
  char type;
  int length;
  int decimals;
};

class ExprFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates name.dbf in the scratch folder with the fields; it becomes
  // current. Returns its table number.
  int make_table(const char* name, const std::vector<FieldSpec>& fields);
  // The tables most tests use, stock current on its first record:
  //   cust (table 0): CNAME C 20, CITY C 15; one record, Smith of Leeds;
  //   stock (table 1): NAME C 10, A, B, C, PRICE N 8.2, QTY N 5, WHEN D,
  //   NODATE D, FLAG L, BIG C 1000, NOTES M; record 1 JO, 10, 3, 2, 2.5, 2,
  //   25 December 1992, blank, .T.; record 2 "second" with A = -1.
  void make_sample_tables();
  int cust = -1, stock = -1;

  // Appends a record built by put() calls on a blank buffer.
  void append(const std::vector<std::pair<const char*, std::string>>& values);

  // The value of an expression: "C:text", "N:number" (up to 10 significant
  // digits), "D:CCYYMMDD", "L:.T." or "L:.F.", or "!" and the message shown.
  std::string eval(const char* text);
  // The message a failed compile or evaluation showed, or "" when none.
  std::string last_error() const { return reporter.last_error(); }

  engine::RecordingReporter reporter;
  platform::FakeClock clock{{1992, 12, 25, 14, 5, 9, 0}};
  std::string folder;

 private:
  std::string previous_dir_;
  engine::Reporter* previous_reporter_ = nullptr;
  platform::Clock* previous_clock_ = nullptr;
};

// Renders the last result the way eval() does.
std::string render_result(const char* result);

}  // namespace expr_test
