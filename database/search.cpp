// Search, Match, Query, duplicate keys and the record-number dialog.
#include "database/search.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "database/expression_keys.h"
#include "database/navigate.h"
#include "database/screen_lines.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;
using platform::KB_ESC;

namespace {

// Drives the dialogs that choose records of the open database. Search, Match, Query and the
// criteria dialog share one loop: drop the old selection, take the input, set up a filter, then
// move to a first record that passes it. When nothing passes, a message appears and the input is
// offered again, still holding what was typed. The texts live in the shared selection and
// workspace state, so a later dialog starts from them. Filters return 0 for a record that passes.
// Engine failures end in settle(), which drops the selection and reads the start record again.
constexpr const char* DIGITS = "0123456789";

// Folds ASCII a-z and leaves other bytes as they are, so accented letters in a record must match
// exactly.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void select_database() {
  if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
}

// A number of 0 or below means there is no record to return to; callers may pass it freely.
void reread(int32_t recno) {
  if (recno > 0) engine::table_go(recno);
}

void release() { engine::unlock(1); }

void copy_text(char* buffer, size_t size, const std::string& text) {
  std::snprintf(buffer, size, "%s", text.c_str());
}

std::string record_count_line() {
  char line[60];
  // A negative count is raised to 0 first, since the unsigned cast would turn it into a huge
  // number.
  std::snprintf(line, sizeof line, "There are %lu records in this file.",
                static_cast<unsigned long>(std::max<int32_t>(engine::table_record_count(), 0)));
  return line;
}

bool all_digits_or_blank(const char* text) {
  // An empty text passes this test; typed_number() turns it away later. The cast to unsigned char
  // is needed because isdigit is undefined for negative char values.
  for (const char* s = text; *s; ++s)
    if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != ' ') return false;
  return true;
}

// A number typed into a 13-digit input; -1 when it holds none.
long long typed_number(const char* text) {
  if (!all_digits_or_blank(text)) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, 10);
  // With blanks alone strtoll consumes nothing, end stays at text and the result is -1. Leading
  // blanks are skipped and the number stops at the next one, so "12 34" gives 12.
  return end == text ? -1 : n;
}

// Both ends of the table mean the same after a filtered move: no record passed.
bool not_selected(int r) { return r == engine::MOVE_AT_TOP || r == engine::MOVE_AT_END; }

// The prompt of a search dialog: its fixed lines written, then the inputs.
struct Prompt {
  // Owned by the dialog function and declared before the Prompt, so the fields are still alive
  // when the destructor closes the window.
  ui::DialogField* fields;
  bool open = false;
  Prompt(int height, const char* title, ui::DialogField* f,
         const std::vector<std::pair<int, std::string>>& lines)
      : fields(f) {
    // Callers must test open before run(), because a dialog that failed to open has no window to
    // run in.
    open = ui::dialog_open(height, 78, fields, title) == 0;
    if (!open) return;
    for (const auto& [row, text] : lines) ui::work_print_at(row, 1, text.c_str());
  }
  // 0 accepted, 27 left with Esc (the prompt is then closed).
  int run() {
    const int k = ui::dialog_run(fields);
    // Clearing the flag keeps close() and the destructor from closing the same window a second
    // time.
    if (k == 27) open = false;
    return k;
  }
  void close() {
    if (open) ui::dialog_close(fields);
    open = false;
  }
  ~Prompt() { close(); }
};

// Nothing was selected: the start record again, and the message.
void no_match(int32_t start) {
  // The failed filter is still installed here; the caller's loop drops it at the start of its next
  // pass.
  reread(start);
  release();
  ui::msg_no_records_match();
}

// A failure of the engine (or Esc in the middle of a search) leaves no
// selection behind and the start record read again.
int settle(int result, int32_t start) {
  // Results other than these two count as success and become 0, so callers must deal with "nothing
  // selected" before they come here.
  if (result == -1 || result == -10) {
    drop_selection();
    reread(start);
    return result;
  }
  return 0;
}

// The end of a search dialog: its window closed, then settled.
int finish(Prompt& prompt, int result, int32_t start) {
  prompt.close();
  return settle(result, start);
}

}  // namespace

bool record_contains(const char* record, int length, const std::string& upper_text) {
  const int n = static_cast<int>(upper_text.size());
  // An empty text is found in any record. Otherwise each start position that leaves room for n
  // bytes is tried: "CD" in "abcde" fails at 0 and 1 and matches at 2. The image is compared as
  // one run of bytes, so a match may begin in one field and end in the next. The caller must pass
  // upper_text already folded.
  if (n == 0) return true;
  for (int i = 0; i + n <= length; ++i) {
    int k = 0;
    while (k < n && fold(record[i + k]) == upper_text[static_cast<size_t>(k)]) ++k;
    if (k == n) return true;
  }
  return false;
}

bool record_matches_mask(const char* record, const std::string& mask) {
  // A "*" stands for exactly one byte, not a run: "A*C" matches "abc" but not "abd". A blank in
  // the mask matches a blank alone. The record must hold at least as many bytes as the mask.
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '*') continue;
    if (fold(record[i]) != fold(mask[i])) return false;
  }
  return true;
}

int selection_dialog(const char* title, const char* line) {
  select_database();
  drop_selection();
  char criteria[255];
  // One byte more than the 254 characters the field accepts, for the terminating zero; a longer
  // stored text is cut.
  copy_text(criteria, sizeof criteria, selection.criteria_text);
  ui::DialogField f[2];
  f[0] = {4, 1, 254, nullptr, criteria, nullptr, nullptr, expression_keys};
  ui::UiScope scope(1);
  Prompt prompt(6, title, f, {{1, line ? line : ""}, {2, EXPRESSION_KEYS}, {3, "Enter selection criteria expression:"}});
  int result = -1;
  for (;;) {
    // Dropping on each pass also clears what a rejected attempt left, and it means Esc below
    // returns with no selection.
    drop_selection();
    if (!prompt.open || prompt.run() == 27) return 27;
    selection.criteria_text = criteria;
    // The text is stored first, so that it is kept even when the criteria are refused and the
    // prompt comes back.
    if (ask_selection_criteria() != 0) continue;
    result = engine::table_top_filtered();
    if (not_selected(result)) {
      ui::msg_no_records_match();
      drop_selection();
      continue;
    }
    break;
  }
  // No start record here: nothing is read again.
  return finish(prompt, result, 0);
}

int search_dialog() {
  select_database();
  const int32_t start = engine::table_recno();
  show_record_number(static_cast<uint32_t>(start));
  char from[14];
  // The current record number is offered as the default start.
  std::snprintf(from, sizeof from, "%lu", static_cast<unsigned long>(start));
  char data[255];
  copy_text(data, sizeof data, selection.search_text);
  ui::DialogField f[3];
  f[0] = {3, 1, 13, "Enter index number of where to start search", from, nullptr, DIGITS};
  f[1] = {5, 1, 254, nullptr, data, nullptr, nullptr};
  ui::UiScope scope(1);
  Prompt prompt(7, "Search", f,
                {{1, "Free-form search for record containing search data at any position."},
                 {2, record_count_line()},
                 {4, "Enter search data:"}});
  int result = 0;
  for (;;) {
    drop_selection();
    if (!prompt.open || prompt.run() == 27) {
      reread(start);
      release();
      return 27;
    }
    const long long p = typed_number(from);
    const int32_t count = engine::table_record_count();
    // This check also keeps the later cast of p - 1 to 32 bits in range. With an empty table the
    // count is 0 and any number is refused.
    if (p < 1 || p > count) {
      ui::error_box("This index number is invalid");
      continue;
    }
    selection.search_start = from;
    selection.search_text = data;
    // Empty search data ends the dialog with 0 and installs no filter; the table has not been
    // moved.
    if (selection.search_text.empty()) break;
    std::string upper = selection.search_text;
    // Folded once here, because record_contains() folds the record's side alone.
    for (char& c : upper) c = fold(c);
    const int length = engine::record_length();
    // The text and length are captured by value, since the filter goes on being called after this
    // function has returned.
    engine::table_add_filter([upper, length] {
      return record_contains(engine::record_buffer(), length, upper) ? 0 : 1;
    });
    selection.active = true;
    install_not_deleted();
    // The search begins after the start position: from the first record
    // when that is the start.
    if (p == 1) {
      result = engine::table_top_filtered();
    } else {
      // The start is reached by counting steps from the top, not by going to record p. For p = 5
      // the top is position 1, skipping 4 gives position 5, and the filtered skip begins testing
      // at 6. A step that fails leaves its result for the checks below.
      result = engine::table_top();
      if (result == 0) result = engine::table_skip(static_cast<int32_t>(p - 1));
      if (result == 0) result = engine::table_skip_filtered(1);
    }
    if (not_selected(result)) {
      no_match(start);
      continue;
    }
    break;
  }
  return finish(prompt, result, start);
}

int match_dialog(MaskEntry enter_mask) {
  select_database();
  forms::Workspace& w = workspace;
  const int length = engine::record_length();
  // The mask is copied into the record buffer and compared with it byte for byte, so both must
  // have the same length.
  if (static_cast<int>(w.match_mask.size()) != length) {
    ui::msg_out_of_memory();
    drop_selection();
    return 0;
  }
  const int32_t start = engine::table_recno();
  int result = 0;
  for (;;) {
    drop_selection();
    // The record buffer serves as the editing area for the mask. It is filled again on each pass
    // because no_match() has read the start record over it.
    std::memcpy(engine::record_buffer(), w.match_mask.data(), static_cast<size_t>(length));
    if (!enter_mask(start)) {
      reread(start);
      // Without a start record nothing overwrites the mask in the buffer, so it is blanked.
      if (start <= 0) engine::record_blank();
      release();
      return 27;
    }
    w.match_mask.assign(engine::record_buffer(), static_cast<size_t>(length));
    // The filter gets its own copy, so later changes to the workspace mask don't alter a selection
    // in force.
    const std::string mask = w.match_mask;
    engine::table_add_filter([mask] { return record_matches_mask(engine::record_buffer(), mask) ? 0 : 1; });
    selection.active = true;
    install_not_deleted();
    result = engine::table_top_filtered();
    if (not_selected(result)) {
      no_match(start);
      continue;
    }
    break;
  }
  release();
  // There is no Prompt to close in this dialog, hence settle() and not finish().
  return settle(result, start);
}

int query_dialog(const char* title, const char* line) {
  select_database();
  forms::Workspace& w = workspace;
  const int32_t start = engine::table_recno();
  show_record_number(static_cast<uint32_t>(std::max<int32_t>(start, 0)));
  const bool has_index = w.active_index >= 0 && engine::index_handle(w.active_index) != nullptr;
  std::string expression = "No active index.  Value will be ignored.";
  if (has_index) {
    expression = engine::ndx_expression(*engine::index_handle(w.active_index));
    // The line must fit the window: an expression of 100 characters becomes 72 plus the 4 of "
    // ...", 76 in all, while one of 76 is shown whole.
    if (expression.size() > 76) expression = expression.substr(0, 72) + " ...";
  }
  char value[257];
  copy_text(value, sizeof value, selection.query_value);
  char criteria[255];
  copy_text(criteria, sizeof criteria, selection.criteria_text);
  ui::DialogField f[3];
  f[0] = {5, 1, 256, nullptr, value, nullptr, nullptr};
  f[1] = {9, 1, 254, nullptr, criteria, nullptr, nullptr, expression_keys};
  ui::UiScope scope(1);
  Prompt prompt(11, title, f,
                {{1, line ? line : ""},
                 {2, "The active index expression is:"},
                 {3, expression},
                 {4, "Enter index value (which is found first):    ** CASE SENSITIVE **"},
                 {7, EXPRESSION_KEYS},
                 {8, "Enter selection criteria expression (found after index value):"}});
  if (prompt.open) ui::work_print_at(6, 0, std::string(78, '\xcd').c_str());
  int result = 0;
  // Shared by Esc and by the answer No, so both restore the start record and return 27.
  auto leave_unselected = [&]() {
    drop_selection();
    reread(start);
    release();
    prompt.close();
    return 27;
  };
  for (;;) {
    drop_selection();
    if (!prompt.open || prompt.run() == 27) return leave_unselected();
    selection.query_value = value;
    selection.criteria_text = criteria;
    if (ask_selection_criteria() != 0) continue;
    // Without an index or a value the query starts at the top of the table.
    if (has_index && !selection.query_value.empty()) {
      const int s = seek_index_value(selection.query_value);
      if (s < 0) continue;
      // 1 means go on, so an exact hit asks nothing. 0 ends the query and 2 returns to the prompt
      // to change the input.
      int answer = 1;
      if (s == engine::SEEK_AFTER) {
        answer = ui::ask_yes_no_modify("No index value match found, next greater selected.\n Continue query");
      } else if (s == engine::SEEK_EOF) {
        // A seek past the last key leaves no record to start from, so the query would go on from
        // the first one.
        engine::table_top();
        answer = ui::ask_yes_no_modify("No index value match found.  Continue query");
      } else if (!use_deleted_records() && engine::table_recno() > 0 && engine::table_is_deleted() == 1) {
        answer = ui::ask_yes_no_modify("Index value matches a deleted record.\n Continue query");
      }
      // No ends the query as Esc does: nothing is selected.
      if (answer == 0) return leave_unselected();
      if (answer == 2) {
        reread(start);
        continue;
      }
    } else if (engine::table_top() < 0) {
      continue;
    }
    // The record reached by the seek or the top is itself a candidate: 0 means it passes and the
    // table stays there. Only when it is rejected, or no record is current, does the search step
    // on.
    const int passes = engine::table_filtered();
    result = 0;
    if (passes < 0) {
      result = -1;
    } else if (passes > 0 || engine::table_recno() <= 0) {
      result = engine::table_skip_filtered(1);
    }
    if (not_selected(result)) {
      no_match(start);
      continue;
    }
    break;
  }
  return finish(prompt, result, start);
}

int seek_index_value(const std::string& typed) {
  select_database();
  return seek_in_current_table(typed);
}

int seek_in_current_table(const std::string& typed) {
  // Works in three stages: the typed text is brought into the form of the key, the key is sought,
  // and deleted records at the hit are stepped over. Since that stepping can leave the sought key,
  // the key reached is compared again before the result is given.
  const int i = engine::index_selected_or_first();
  const engine::IndexHandle* x = i >= 0 ? engine::index_handle(i) : nullptr;
  if (!x) {
    ui::error_box("Invalid index for database");
    return -1;
  }
  if (typed.empty()) {
    engine::table_go(1);
    return engine::SEEK_AFTER;
  }
  const char type = engine::index_key_type(i);
  const bool numeric = type == 'N' || type == 'F';
  double number = 0;
  std::string text = typed;
  int r;
  if (numeric) {
    // strtod reads as far as the text makes a number: "12abc" seeks 12, and text without a number
    // seeks 0.
    number = std::strtod(typed.c_str(), nullptr);
    r = engine::d4seek(&number);
  } else {
    const std::string expression = engine::ndx_expression(*x);
    size_t b = expression.find_first_not_of(' ');
    const std::string head = b == std::string::npos ? std::string() : expression.substr(b, 5);
    // The keys were stored in the case the expression produces, so the typed text must follow: for
    // UPPER(NAME), "smith" is sought as "SMITH". Only a function at the very start of the
    // expression is noticed.
    if (strncasecmp(head.c_str(), "UPPER", 5) == 0) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (strncasecmp(head.c_str(), "LOWER", 5) == 0) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A date key is sought by its stored text; a date typed in the user's
    // picture is read through it first.
    if (type == 'D' && !(text.size() == 8 && std::all_of(text.begin(), text.end(), ::isdigit)))
      text = date_parse(text, user_date_format);
    r = engine::d4seek(text.c_str());
  }
  if ((r != engine::SEEK_FOUND && r != engine::SEEK_PARTIAL) || use_deleted_records()) return r;
  while (engine::table_recno() > 0 && engine::table_is_deleted() == 1) {
    const int s = engine::table_skip(1);
    // Running off the end while stepping over deleted records counts as past the last key.
    if (s != 0) return s < 0 ? -1 : engine::SEEK_EOF;
  }
  const uint8_t* key = engine::index_key(i);
  if (!key) return -1;
  if (numeric) {
    double found = 0;
    // Copied out because the key is a plain byte pointer, which need not be aligned for a double.
    std::memcpy(&found, key, sizeof found);
    return found == number ? engine::SEEK_FOUND : engine::SEEK_AFTER;
  }
  // Comparing over the shorter length lets a typed beginning count as found: "SMI" against the key
  // "SMITH" compares 3 bytes.
  const size_t n = std::min(text.size(), static_cast<size_t>(engine::ndx_key_length(*x)));
  return std::memcmp(key, text.data(), n) == 0 ? engine::SEEK_FOUND : engine::SEEK_AFTER;
}

int find_duplicate() {
  forms::Workspace& w = workspace;
  if (w.active_index < 0 || !engine::index_handle(w.active_index)) {
    ui::error_box("Can't find duplicate keys when no index is active");
    return -1;
  }
  select_database();
  const int i = w.active_index;
  const int32_t start = engine::table_recno();
  // Index order puts equal keys side by side, so comparing neighbours is enough. With keys A, B,
  // B, B and the start on A, the scan stops at the second B; another call from there stops at the
  // third.
  int r = start > 0 ? engine::table_go(start) : engine::table_top();
  if (r < 0) return -1;
  const int key_length = engine::ndx_key_length(*engine::index_handle(i));
  std::vector<uint8_t> previous(static_cast<size_t>(std::max(key_length, 1)));
  auto skip_deleted = [] { return !use_deleted_records() && engine::table_is_deleted() == 1; };
  auto show_start = [start] {
    reread(start);
    show_record();
    release();
  };
  // The first key to compare with must come from a record that counts, so deleted ones are passed
  // over here too.
  while (engine::table_recno() > 0 && skip_deleted()) {
    r = engine::table_skip(1);
    if (r != 0) break;
  }
  if (r != 0 || engine::table_recno() <= 0) {
    show_start();
    ui::msg_record_not_found();
    return -1;
  }
  const uint8_t* key = engine::index_key(i);
  if (!key) {
    show_start();
    return -1;
  }
  // Kept as a copy, because it is compared after the table has moved to another record.
  std::memcpy(previous.data(), key, static_cast<size_t>(key_length));
  for (;;) {
    // Asked before each step, so a long scan can be broken off.
    if (ui::check_escape()) {
      show_start();
      return -10;
    }
    r = engine::table_skip(1);
    if (r != 0) break;
    if (skip_deleted()) continue;
    key = engine::index_key(i);
    if (!key) {
      r = -1;
      break;
    }
    if (std::memcmp(key, previous.data(), static_cast<size_t>(key_length)) == 0) {
      show_record();
      release();
      return 0;
    }
    std::memcpy(previous.data(), key, static_cast<size_t>(key_length));
  }
  show_start();
  // A negative r is a failure and not the end of the table, so the message would be untrue then.
  if (r >= 0) ui::error_box("Duplicate key not found");
  return -1;
}

int goto_record_number() {
  select_database();
  char number[14];
  std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(std::max<int32_t>(engine::table_recno(), 0)));
  ui::DialogField f[2];
  f[0] = {1, 1, 13, "Enter number of record to display", number, nullptr, DIGITS};
  ui::UiScope scope(1);
  Prompt prompt(4, "Record Number", f, {{2, record_count_line()}});
  for (;;) {
    if (!prompt.open || prompt.run() == 27) return -10;
    const long long n = typed_number(number);
    const int32_t count = engine::table_record_count();
    // Checked as a 64-bit value before the cast below, so a 13-digit entry can't wrap round to a
    // valid record number.
    if (n < 1 || n > count) {
      ui::error_box("This record number is invalid");
      continue;
    }
    if (engine::table_go(static_cast<int32_t>(n)) < 0) continue;
    release();
    if (use_deleted_records() || engine::table_is_deleted() != 1) break;
    if (ui::ask_yes_no("This record has been deleted.  Show next")) break;
  }
  prompt.close();
  return 0;
}

int ask_record_action(const char* prompt) {
  select_database();
  show_deleted_mark(engine::table_recno() > 0 && engine::table_is_deleted() == 1);
  char text[200];
  std::snprintf(text, sizeof text, "%s?  Y)es, N)o, A)ll found:", prompt);
  for (;;) {
    ui::MessagePage page{"", "YNA", {text}};
    const int k = ui::message_page('K', -1, page, {}, 0);
    if (k == 'Y' || k == 'N' || k == 'A') return k;
    // An Esc that is not confirmed, like any other key, asks the question again. The key code is
    // turned into the 27 that the dialogs return.
    if (k == KB_ESC && ui::ask_yes_no("Escape")) return 27;
  }
}

}  // namespace database
