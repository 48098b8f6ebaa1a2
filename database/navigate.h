// Moving the current record of the open database: first, last, next and
// previous over undeleted records, among the selected records, to a record
// by its number, and the selection chain that Search, Match and Query use.
#pragma once

#include <cstdint>
#include <string>

namespace database {

// The selection installed on the open table and the texts of the dialogs
// that installed it (kept between commands).
struct Selection {
  bool active = false;
  std::string criteria_text;  // at most 254 characters
  uint8_t* criteria_code = nullptr;
  std::string search_text;  // at most 254 characters
  std::string search_start;
  std::string query_value;  // at most 256 characters
};
extern Selection selection;

// "Use deleted records (Y/N)" of the configuration.
bool use_deleted_records();

// Each movement shows the record it ends on in the form (memo texts read
// too) and releases the record lock. 0, or -1 after an engine failure.
int show_current_record();
int goto_first();
int goto_last();
int goto_next_undeleted();
int goto_prev_undeleted();
// Among the selected records; 0 at once without a selection. Nothing
// selected: the record stays, "Matching record not found", the
// movement's result (1 or 3).
int find_first();
int find_last();
int find_next();
int find_prev();
// The record a search left the table on.
int show_first_found();

// Removes every test of the selection from the table.
void drop_selection();
// The key line shown over every expression input.
constexpr const char* EXPRESSION_KEYS = "F1:Help F2:Fields F3:'Fields' F4:Index F5:dB F6:dBFields F8:Ops F9:Funcs";
// Compiles criteria_text and installs it (and the not-deleted test): 0 or
// -1 after the message.
int ask_selection_criteria();
// Adds the test that passes over deleted records, unless they are used.
void install_not_deleted();

// The record buffer loaded into the form (memo texts read too) and the
// form shown.
void show_record_in_form();
// That, and the record's number and deletion mark on the title line.
void show_record();

// Selection and its texts back to nothing, for tests.
void navigate_reset();

}  // namespace database
