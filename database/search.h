// The search commands' dialogs over the open database: the criteria
// dialog, Search, Match and Query, seeking an index value, duplicate keys,
// going to a record by number and the question asked about each record.
#pragma once

#include <cstdint>
#include <string>

namespace database {

// How the Match mask is typed: the record buffer holds the mask (the form's
// memo texts are no part of it); the function lets the user change it
// through the form, start being the record shown, and returns false after
// Esc.
using MaskEntry = bool (*)(int32_t start);

// Each returns 0 with the selection installed and the first selected
// record current, 27 after Esc (the current record unchanged), or the
// engine's -1 or -10 (selection dropped).
int selection_dialog(const char* title, const char* line);
int search_dialog();
int match_dialog(MaskEntry enter_mask);
int query_dialog(const char* title, const char* line);

// Seeks text by the selected index: 0 or 1 found, 2 on the next greater
// key, 3 past the last key, -1 after the message.
int seek_index_value(const std::string& text);
// The same on the current table, whichever it is (a related database).
int seek_in_current_table(const std::string& text);
// The second record of the next pair with equal active-index keys: 0, or
// -1 / -6 / -10 with the start record shown again.
int find_duplicate();
// The "Record Number" dialog: 0 with that record read, -10 after Esc.
int goto_record_number();
// "PROMPT?  Y)es, N)o, A)ll found:": 'Y', 'N', 'A', or 27 after a
// confirmed Esc.
int ask_record_action(const char* prompt);

// True when the search text (upper case) occurs in the record image,
// letters a-z compared as A-Z.
bool record_contains(const char* record, int length, const std::string& upper_text);
// True when the record image equals the mask, "*" matching anything and
// letters compared without regard to case.
bool record_matches_mask(const char* record, const std::string& mask);

}  // namespace database
