// What record entry calls in layers that come after it: the field
// calculations, printing and the character chart. Each stays empty until
// its layer installs itself, and the keys that need it beep meanwhile.
#pragma once

#include <functional>

namespace records {

struct RecordHooks {
  // Runs every field calculation of the open database on the record
  // buffer: updates_allowed lets UPDATE write into related databases (not
  // while the record is still being filled in), adding_record tells it the
  // record is a new one. 0, or negative after the calculation's own
  // message.
  std::function<int(bool updates_allowed, bool adding_record)> run_field_calculations;
  // Evaluates the calculation of one table field into the record buffer;
  // 0 or negative after the message.
  std::function<int(int table_field)> calculate_field;
  // Print setup and printing of the record in the form (Alt-P, "P").
  std::function<void()> print_record;
  // Label printing for the current record ("L", Alt-L).
  std::function<void()> print_label;
  // Printing through an alternate form ("F", Alt-A in the viewer).
  std::function<void()> print_alternate;
  // The chart of characters: the chosen one, or 0 when none was chosen.
  std::function<int()> character_lookup;
  // The expression tutor and calculator.
  std::function<void()> expression_tutor;
  // Selecting the active index, and turning index ordering off.
  std::function<void()> index_select;
  std::function<void()> index_off;
};
extern RecordHooks record_hooks;

// True when the open database has at least one field calculation.
bool has_field_calculations();

}  // namespace records
