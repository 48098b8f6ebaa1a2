// The browse screen: its field list and selection, the columns, the rows
// drawn from the selected records, and its keys.
#include "records/browse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/config_record.h"
#include "database/expression_keys.h"
#include "database/navigate.h"
#include "database/screen_lines.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/field.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "records/fill_in.h"
#include "records/viewer.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace records {

using forms::workspace;
using namespace platform;

namespace {

constexpr int NAME_MAX = 10;
constexpr int NAMES_INPUT_MAX = 254;
constexpr int FIRST_ROW_LINE = 3;  // screen line of the first record row
constexpr uint8_t VERTICAL = 0xB3;
constexpr uint8_t HORIZONTAL = 0xC4;
constexpr uint8_t CROSS = 0xC5;
constexpr const char* KEY_LINE = "F1:Hlp F2:Srch F3:Match F4:Query F5:Dup F6:Num   F8:Del/Un   F10:Exit Enter:Form";
constexpr const char* MODE_TITLE = "View - Browse";

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Adds field n as a column while room is left; false once the screen is full.
bool add_column(int n, std::vector<BrowseColumn>* columns, int* used) {
  const int room = SCREEN_COLS - *used - 1;
  if (room <= 0) return false;
  const int width = engine::field_type(n) == 'M' ? 4 : engine::field_length(n);
  const int shown = std::min(width, room);
  if (shown <= 0) return false;
  columns->push_back({n, shown});
  *used += shown + 1;
  return true;
}

void put_text(int row, const std::string& text, uint8_t attr) {
  for (int c = 0; c < SCREEN_COLS; ++c) {
    const uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<size_t>(c)]) : ' ';
    ui::screen_put_cell(row, c, make_cell(ch, attr));
  }
}

bool browse_unlocked() { return config::active_config.show_locked_records != 0; }

}  // namespace

bool browse_columns(const std::string& names, std::vector<BrowseColumn>* columns, std::string* error) {
  columns->clear();
  int used = 0;
  const int count = engine::field_count();
  if (trim(names).empty()) {
    for (int n = 0; n < count && add_column(n, columns, &used); ++n) {
    }
    if (columns->empty()) {
      *error = "No valid field names specified";
      return false;
    }
    return true;
  }
  int last = -1;
  bool full = false;
  size_t from = 0;
  while (from <= names.size()) {
    size_t to = names.find('/', from);
    if (to == std::string::npos) to = names.size();
    const std::string name = trim(names.substr(from, to - from));
    from = to + 1;
    if (name.empty()) continue;
    if (static_cast<int>(name.size()) > NAME_MAX) {
      *error = name + "\n This field name is too long";
      return false;
    }
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int n = engine::field_number(upper.c_str());
    if (n < 0) {
      *error = name + "\n This field is not in the database";
      return false;
    }
    if (!full && add_column(n, columns, &used)) {
      last = n;
    } else {
      full = true;
    }
  }
  if (columns->empty()) {
    *error = "No valid field names specified";
    return false;
  }
  for (int n = last + 1; n < count && add_column(n, columns, &used); ++n) {
  }
  return true;
}

std::string browse_row_text(const std::vector<BrowseColumn>& columns) {
  std::string row;
  row.reserve(SCREEN_COLS);
  const char* record = engine::record_buffer();
  for (const BrowseColumn& c : columns) {
    const engine::FieldDescriptor* d = engine::field_descriptor(c.field);
    const char* value = record + d->offset;
    std::string cell;
    if (d->type == 'D') {
      cell = date_format(std::string_view(value, static_cast<size_t>(d->length)), user_date_format);
    } else if (d->type == 'M') {
      bool blank = true;
      for (int i = 0; i < d->length; ++i) blank = blank && (value[i] == ' ' || value[i] == '\0');
      cell = blank ? "" : "MEMO";
    } else {
      cell.assign(value, static_cast<size_t>(d->length));
    }
    cell.resize(static_cast<size_t>(c.width), ' ');
    for (char& ch : cell)
      if (ch == '\0') ch = ' ';
    row += cell;
    row += static_cast<char>(VERTICAL);
  }
  row.resize(SCREEN_COLS, ' ');
  return row;
}

std::string browse_names_line(const std::vector<BrowseColumn>& columns) {
  std::string line;
  for (const BrowseColumn& c : columns) {
    std::string name = engine::field_descriptor(c.field)->name;
    name.resize(static_cast<size_t>(c.width), ' ');
    line += name;
    line += static_cast<char>(VERTICAL);
  }
  line.resize(SCREEN_COLS, ' ');
  return line;
}

std::string browse_rule_line(const std::vector<BrowseColumn>& columns) {
  std::string line(SCREEN_COLS, static_cast<char>(HORIZONTAL));
  size_t at = 0;
  for (const BrowseColumn& c : columns) {
    at += static_cast<size_t>(c.width);
    if (at < line.size()) line[at] = static_cast<char>(CROSS);
    ++at;
  }
  return line;
}

namespace {

struct BrowseRow {
  int32_t recno = 0;
  std::string text;
};

// One run of the browse screen: its columns, the rows on the screen and
// the highlighted one.
struct BrowseScreen {
  std::vector<BrowseColumn> columns;
  std::vector<BrowseRow> rows;  // the records shown, top first
  int highlight = 0;            // 0 to BROWSE_ROWS - 1
  bool lines = true;            // the header, mode and key lines are drawn next
  bool failed = false;          // an engine failure or Esc in a movement: the screen ends
};

using BrowseKey = ui::KeyBinding<BrowseScreen>;
using ui::KeyResult;

void select_database() { engine::table_select(workspace.db_handle); }

int32_t highlighted_recno(const BrowseScreen& s) {
  return s.rows.empty() ? 0 : s.rows[static_cast<size_t>(s.highlight)].recno;
}

// The highlighted record read again as the current one.
void settle_on_highlight(BrowseScreen& s) {
  select_database();
  if (s.rows.empty()) return;
  s.highlight = std::clamp(s.highlight, 0, static_cast<int>(s.rows.size()) - 1);
  if (engine::table_go(highlighted_recno(s)) < 0) s.failed = true;
  engine::unlock(1);
}

// A movement's result: true when it reached a record; an engine failure
// or Esc ends the screen.
bool moved(BrowseScreen& s, int r) {
  if (r < 0) s.failed = true;
  return r == 0;
}

// The rows from record top on: top, then the selected records after it.
void fill_rows(BrowseScreen& s, int32_t top) {
  select_database();
  s.rows.clear();
  if (top > 0 && engine::table_go(top) == 0) {
    s.rows.push_back({top, browse_row_text(s.columns)});
    while (static_cast<int>(s.rows.size()) < BROWSE_ROWS && moved(s, engine::table_skip_filtered(1)))
      s.rows.push_back({engine::table_recno(), browse_row_text(s.columns)});
  } else if (top > 0) {
    s.failed = true;
  }
  engine::unlock(1);
  settle_on_highlight(s);
}

void fill_from(BrowseScreen& s, int32_t top) {
  s.highlight = 0;
  fill_rows(s, top);
}

// The first selected record at or after the current one; 0 for none.
int32_t selected_from_current(BrowseScreen& s) {
  select_database();
  const int32_t current = engine::table_recno();
  if (current > 0 && engine::table_go(current) == 0) {
    const int f = engine::table_filtered();
    if (f == 0) return current;
    if (f > 0 && moved(s, engine::table_skip_filtered(1))) return engine::table_recno();
  }
  if (s.failed) return 0;
  return moved(s, engine::table_top_filtered()) ? engine::table_recno() : 0;
}

void draw_row(const BrowseScreen& s, int i) {
  const uint8_t attr = i == s.highlight ? ui::message_attr() : ui::normal_attr();
  const std::string empty;
  put_text(FIRST_ROW_LINE + i, i < static_cast<int>(s.rows.size()) ? s.rows[static_cast<size_t>(i)].text : empty, attr);
}

void draw(BrowseScreen& s) {
  select_database();
  const uint32_t recno = static_cast<uint32_t>(std::max<int32_t>(highlighted_recno(s), 0));
  if (s.lines) {
    ui::help_set({540});
    database::show_mode_line(recno, MODE_TITLE);
    database::show_key_line(KEY_LINE);
    put_text(1, browse_names_line(s.columns), ui::normal_attr());
    put_text(2, browse_rule_line(s.columns), ui::normal_border_attr());
    s.lines = false;
  }
  for (int i = 0; i < BROWSE_ROWS; ++i) draw_row(s, i);
  database::show_record_number(recno);
  database::show_deleted_mark(recno > 0 && engine::table_recno() == static_cast<int32_t>(recno) &&
                              engine::table_is_deleted() == 1);
  ui::cursor_hide();
}

// The base selection of the screen when a dialog left none: every record,
// less the deleted ones unless they are used.
void plain_selection() {
  database::drop_selection();
  database::selection.active = true;
  database::install_not_deleted();
}

KeyResult down(BrowseScreen& s, uint16_t) {
  if (s.rows.empty()) return KeyResult::stay;
  if (s.highlight + 1 < static_cast<int>(s.rows.size())) {
    ++s.highlight;
    settle_on_highlight(s);
    return KeyResult::stay;
  }
  if (static_cast<int>(s.rows.size()) < BROWSE_ROWS) return KeyResult::stay;
  // The bottom row: one record more scrolls the rows up by one.
  select_database();
  if (engine::table_go(s.rows.back().recno) == 0 && moved(s, engine::table_skip_filtered(1))) {
    s.rows.erase(s.rows.begin());
    s.rows.push_back({engine::table_recno(), browse_row_text(s.columns)});
  }
  settle_on_highlight(s);
  return KeyResult::stay;
}

KeyResult up(BrowseScreen& s, uint16_t) {
  if (s.rows.empty()) return KeyResult::stay;
  if (s.highlight > 0) {
    --s.highlight;
    settle_on_highlight(s);
    return KeyResult::stay;
  }
  select_database();
  if (engine::table_go(s.rows.front().recno) == 0 && moved(s, engine::table_skip_filtered(-1))) {
    s.rows.insert(s.rows.begin(), {engine::table_recno(), browse_row_text(s.columns)});
    if (static_cast<int>(s.rows.size()) > BROWSE_ROWS) s.rows.pop_back();
  }
  settle_on_highlight(s);
  return KeyResult::stay;
}

KeyResult page_down(BrowseScreen& s, uint16_t) {
  if (s.rows.empty()) return KeyResult::stay;
  select_database();
  // The rows are 21 selected records in a row, so the record after the
  // last of them is the one 21 records after the top.
  if (static_cast<int>(s.rows.size()) == BROWSE_ROWS && engine::table_go(s.rows.back().recno) == 0 &&
      moved(s, engine::table_skip_filtered(1))) {
    fill_from(s, engine::table_recno());
    return KeyResult::stay;
  }
  // Nothing follows the screen: the last record is highlighted.
  s.highlight = static_cast<int>(s.rows.size()) - 1;
  settle_on_highlight(s);
  return KeyResult::stay;
}

KeyResult page_up(BrowseScreen& s, uint16_t) {
  if (s.rows.empty()) return KeyResult::stay;
  select_database();
  if (engine::table_go(s.rows.front().recno) != 0) {
    s.failed = true;
    return KeyResult::stay;
  }
  const int r = engine::table_skip_filtered(-BROWSE_ROWS);
  if (r < 0) {
    s.failed = true;
    return KeyResult::stay;
  }
  // At the first selected record the skip stops there.
  fill_from(s, engine::table_recno());
  return KeyResult::stay;
}

// Nothing is selected any more (another user deleted the records): no rows.
void no_rows(BrowseScreen& s) {
  if (s.failed) return;
  s.rows.clear();
  s.highlight = 0;
}

KeyResult home(BrowseScreen& s, uint16_t) {
  select_database();
  if (moved(s, engine::table_top_filtered())) fill_from(s, engine::table_recno());
  else no_rows(s);
  return KeyResult::stay;
}

KeyResult end(BrowseScreen& s, uint16_t) {
  select_database();
  if (!moved(s, engine::table_bottom_filtered())) {
    no_rows(s);
    return KeyResult::stay;
  }
  if (engine::table_skip_filtered(1 - BROWSE_ROWS) < 0) {
    s.failed = true;
    return KeyResult::stay;
  }
  fill_from(s, engine::table_recno());
  return KeyResult::stay;
}

// The rows again from the record a dialog or the viewer left current: from
// it at the top when it moved, as they were otherwise.
void redraw_after(BrowseScreen& s, int32_t before) {
  select_database();
  const int32_t now = engine::table_recno();
  s.lines = true;
  if (now > 0 && now != before)
    fill_from(s, now);
  else
    fill_rows(s, s.rows.empty() ? now : s.rows.front().recno);
}

// A dialog that chooses records (Search, Match, Query): the record found
// at the top; without one the screen's own selection comes back.
KeyResult after_dialog(BrowseScreen& s, int result, int32_t before) {
  if (result != 0) {
    plain_selection();
    select_database();
    if (before > 0) engine::table_go(before);
    redraw_after(s, before);
    return KeyResult::stay;
  }
  select_database();
  s.lines = true;
  fill_from(s, engine::table_recno());
  return KeyResult::stay;
}

KeyResult search(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  ui::help_set({510, 511});
  return after_dialog(s, database::search_dialog(), before);
}

KeyResult match(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  if (!database::require_db_form()) return KeyResult::stay;
  ui::help_set({520});
  const int r = database::match_dialog(enter_match_mask);
  s.lines = true;
  return after_dialog(s, r, before);
}

KeyResult query(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  ui::help_set({530, 531, 532, 533, 50, 51, 52, 53, 54, 55, 56, 57});
  return after_dialog(
      s, database::query_dialog("Query", "Search for records that match the index value, then the selection criteria."),
      before);
}

KeyResult duplicate(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  database::show_message_line("Searching for next duplicate ...");
  database::find_duplicate();
  redraw_after(s, before);
  return KeyResult::stay;
}

KeyResult record_number(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  database::goto_record_number();
  redraw_after(s, before);
  return KeyResult::stay;
}

KeyResult delete_or_recall(BrowseScreen& s, uint16_t) {
  const int32_t recno = highlighted_recno(s);
  if (recno <= 0) {
    ui::beep_error();
    return KeyResult::stay;
  }
  select_database();
  // The mark is written under the record's lock, even while browsing
  // without locks.
  engine::unlock(-1);
  engine::lock_set_enabled(1);
  bool deleted_now = false;
  if (engine::table_go(recno) == 0) {
    if (engine::table_is_deleted() == 1) {
      if (ui::ask_yes_no("Recall deleted record.  Are you sure")) engine::table_recall(recno);
    } else if (ui::ask_yes_no("Delete record.  Are you sure")) {
      deleted_now = engine::table_delete(recno) == 0;
    }
  }
  select_database();
  engine::unlock(-1);
  engine::lock_set_enabled(browse_unlocked() ? 0 : 1);
  if (!deleted_now || database::use_deleted_records()) {
    fill_rows(s, s.rows.front().recno);
    return KeyResult::stay;
  }
  // The deleted record leaves the selection: the rows close up over it,
  // with the record before it highlighted when none follows.
  if (s.highlight > 0) {
    fill_rows(s, s.rows.front().recno);
    return KeyResult::stay;
  }
  engine::table_go(recno);
  if (moved(s, engine::table_skip_filtered(1))) {
    fill_rows(s, engine::table_recno());
    return KeyResult::stay;
  }
  if (s.failed) return KeyResult::stay;
  // It was the last one: the last records, the one before it highlighted.
  end(s, 0);
  s.highlight = std::max(0, static_cast<int>(s.rows.size()) - 1);
  settle_on_highlight(s);
  return KeyResult::stay;
}

KeyResult open_in_form(BrowseScreen& s, uint16_t) {
  const int32_t before = highlighted_recno(s);
  if (before <= 0) {
    ui::beep_error();
    return KeyResult::stay;
  }
  const int table = workspace.db_handle;
  const std::string path = workspace.db_path;
  engine::lock_set_enabled(1);
  workspace.browse_mode = 1;
  record_viewer();
  // The viewer may have opened another database (Alt-D): the columns are
  // of this one, so the screen ends.
  if (workspace.db_handle != table || workspace.db_path != path) {
    s.failed = true;
    return KeyResult::leave;
  }
  engine::lock_set_enabled(browse_unlocked() ? 0 : 1);
  redraw_after(s, before);
  return KeyResult::stay;
}

KeyResult leave(BrowseScreen&, uint16_t) { return KeyResult::leave; }

constexpr BrowseKey BROWSE_KEYS[] = {
    {KB_UP, "Up", nullptr, up},
    {KB_DOWN, "Down", nullptr, down},
    {KB_PGUP, "PgUp", nullptr, page_up},
    {KB_PGDN, "PgDn", nullptr, page_down},
    {KB_HOME, "Home", nullptr, home},
    {KB_END, "End", nullptr, end},
    {KB_ENTER, "Enter", nullptr, open_in_form},
    {KB_F2, "F2", nullptr, search},
    {KB_F3, "F3", nullptr, match},
    {KB_F4, "F4", nullptr, query},
    {KB_F5, "F5", nullptr, duplicate},
    {KB_F6, "F6", nullptr, record_number},
    {KB_F8, "F8", nullptr, delete_or_recall},
    {KB_DEL, "Del", nullptr, delete_or_recall},
    // Choosing the ordering index, or turning it off, comes with the
    // index commands.
    {alt_key('I'), "Alt-I", nullptr, nullptr},
    {alt_key('O'), "Alt-O", nullptr, nullptr},
    {KB_F10, "F10", nullptr, leave},
    {KB_ESC, "Esc", nullptr, leave},
};
static_assert(ui::keys_distinct(BROWSE_KEYS));

KeyResult handle_key(BrowseScreen& s, uint16_t key) {
  if (const auto r = ui::dispatch_key(BROWSE_KEYS, s, key, KeyResult::stay)) return *r;
  ui::beep_error();
  return KeyResult::stay;
}

// The "Browse" window: the columns and the selection, or false after Esc
// (or a query that ended).
bool ask_columns_and_selection(BrowseScreen& s) {
  char names[NAMES_INPUT_MAX + 1] = {};
  char criteria[2] = "N";
  ui::DialogField f[3];
  f[0] = {3, 1, NAMES_INPUT_MAX, nullptr, names, nullptr, nullptr, database::expression_keys};
  f[1] = {5, 33, 1, nullptr, criteria, nullptr, "YyNn"};
  {
    ui::UiScope scope(1);
    if (ui::dialog_open(7, 78, f, "Browse") != 0) return false;
    ui::work_print_at(1, 1, "Enter field names seperated by '/' characters.");
    ui::work_print_at(2, 1, database::EXPRESSION_KEYS);
    ui::work_print_at(5, 1, "Enter selection criteria (Y/N)?");
    for (;;) {
      if (ui::dialog_run(f) == 27) return false;
      std::string error;
      select_database();
      if (browse_columns(names, &s.columns, &error)) break;
      ui::error_box(error.c_str());
    }
    ui::dialog_close(f);
  }
  if (criteria[0] == 'Y' || criteria[0] == 'y')
    return database::query_dialog("Browse", "Display records that match the index value, then the selection criteria.") ==
           0;
  plain_selection();
  return true;
}

}  // namespace

void browse_command() {
  if (!database::require_database()) return;
  static uint16_t saved[SCREEN_ROWS * SCREEN_COLS];
  std::memcpy(saved, video().cells, sizeof saved);
  ui::UiScope scope(1);
  BrowseScreen s;
  select_database();
  if (ask_columns_and_selection(s)) {
    select_database();
    engine::lock_set_enabled(browse_unlocked() ? 0 : 1);
    if (engine::table_record_count() <= 0) {
      ui::msg_database_empty();
    } else if (const int32_t top = selected_from_current(s); top > 0) {
      fill_from(s, top);
      KeyResult r = KeyResult::stay;
      while (r == KeyResult::stay && !s.failed) {
        draw(s);
        r = handle_key(s, ui::get_key());
      }
    } else if (!s.failed) {
      ui::msg_no_records_match();
    }
  }
  if (workspace.db_handle >= 0) {
    select_database();
    engine::unlock(-1);
  }
  engine::lock_set_enabled(1);
  database::drop_selection();
  std::memcpy(video().cells, saved, sizeof saved);
  video().touch_all();
}

}  // namespace records
