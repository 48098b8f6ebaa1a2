// View-Report: the selected records counted, a numeric field summed and
// averaged, and the result printed on request.
#pragma once

#include <cstdint>
#include <string>

namespace print {

// What the count found.
struct QuickTotals {
  uint32_t count = 0;
  bool summed = false;  // the report field is numeric
  long double sum = 0;
};

// "%lu records counted.\n Sum: %.12LG   Average: %.12LG", or
// "%lu records counted" when nothing was summed.
std::string quick_report_text(const QuickTotals& totals);
// The bytes P sends to the printer port: the database, the criteria and
// the result, each line ended with CR LF.
std::string quick_report_printout(const std::string& db_path, const std::string& criteria, const std::string& result);

// View-Report.
void quick_report_command();

}  // namespace print
