// Print-Report: a stored report run again, or a report made or changed,
// saved in its report file and run.
#pragma once

namespace print {

void print_report_command();

}  // namespace print
