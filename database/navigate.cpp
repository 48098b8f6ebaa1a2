// Movements over the records of the open database and the selection chain.
#include "database/navigate.h"

#include "config/config_record.h"
#include "database/screen_lines.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"

namespace database {

using forms::workspace;

// Owns criteria_code, which is freed when ask_selection_criteria replaces it and in drop_selection
// and navigate_reset.
Selection selection;

namespace {

bool select_database() {
  if (workspace.db_handle < 0) return false;
  engine::table_select(workspace.db_handle);
  return true;
}

// At record number 0 no record is current, so the deletion flag is asked for only above 0.
bool deleted_here() { return engine::table_recno() > 0 && engine::table_is_deleted() == 1; }
bool skip_it() { return !use_deleted_records() && deleted_here(); }

void release_record() { engine::unlock(1); }

// Reads recno again (0: stays before the first record).
void reread(int32_t recno) {
  if (recno > 0) engine::table_go(recno);
}

// The record number is above the count: another user shortened the table.
bool record_gone() {
  const int32_t recno = engine::table_recno();
  const int32_t count = engine::table_record_count();
  // A failed count (negative) is not taken as a lost record. Record 12 with a count of 10 is gone,
  // record 10 is not.
  if (count < 0 || recno <= count) return false;
  ui::error_box("Current record is no longer valid");
  return true;
}

// The end of a movement: the record shown, or the failure passed on.
int shown_unless_failed(int r) {
  // Only a negative code is a failure; a positive movement code still shows the current record and
  // comes back as 0. The lock is held until the display is done.
  if (r < 0) {
    release_record();
    return -1;
  }
  show_record();
  release_record();
  return 0;
}

// Reads the found record again by its number (a test may have changed the
// buffer while it looked at it) and shows it.
int show_found() {
  const int32_t recno = engine::table_recno();
  return shown_unless_failed(recno > 0 ? engine::table_go(recno) : 0);
}

// The end of a movement among the selected records: nothing selected puts
// the start record back with the message.
int found_or_not(int r, int32_t start) {
  if (r == engine::MOVE_AT_TOP || r == engine::MOVE_AT_END) {
    reread(start);
    release_record();
    ui::msg_record_not_found();
    return r;
  }
  if (r < 0) {
    release_record();
    return -1;
  }
  return show_found();
}

}  // namespace

bool use_deleted_records() { return config::active_config.use_deleted_records != 0; }

void show_record_in_form() {
  forms::fields_to_form();
  forms::show_form_window();
}

void show_record() {
  show_record_in_form();
  show_record_number(static_cast<uint32_t>(engine::table_recno()));
  show_deleted_mark(deleted_here());
}

int show_current_record() {
  if (!select_database()) return -1;
  if (record_gone()) {
    goto_first();
    return -1;
  }
  const int32_t start = engine::table_recno();
  const int r = start != 0 ? engine::table_go(start) : engine::table_top();
  if (r < 0 || !skip_it()) return shown_unless_failed(r);
  // goto_next_undeleted also returns 0 when it reaches the end and goes back to its start, so the
  // deletion test tells whether it found anything. With record 5 current, 5 to 8 deleted, 8 the
  // last and 4 undeleted, it ends on 5 again, and the backward search then shows 4.
  if (goto_next_undeleted() == 0 && !deleted_here()) return 0;
  reread(start);
  if (goto_prev_undeleted() != 0) {
    reread(start);
    show_record();
    release_record();
  }
  return 0;
}

int goto_next_undeleted() {
  if (!select_database()) return -1;
  const int32_t start = engine::table_recno();
  int r = 0;
  if (start != 0) {
    r = engine::table_skip(1);
    while (r == 0 && skip_it()) {
      engine::reporter().show_record_number(engine::table_recno());
      r = engine::table_skip(1);
    }
    // With no undeleted record ahead the start record is read again and the result is 0, the same
    // as after a real move.
    if (r == engine::MOVE_AT_END) r = engine::table_go(start) < 0 ? -1 : 0;
  } else {
    // From position 0 the walk starts at the last record and goes backward.
    r = engine::table_bottom();
    while (r == 0 && skip_it()) {
      engine::reporter().show_record_number(engine::table_recno());
      if (engine::table_skip(-1) != 0) break;
    }
    if (skip_it()) reread(start);
    if (r > 0) r = 0;
  }
  return shown_unless_failed(r);
}

int goto_prev_undeleted() {
  if (!select_database()) return -1;
  const int32_t start = engine::table_recno();
  int r = 0;
  if (start != 0) {
    r = engine::table_skip(-1);
    while (r == 0 && skip_it()) {
      engine::reporter().show_record_number(engine::table_recno());
      r = engine::table_skip(-1);
    }
    // The walk can stop at the top on a deleted record; the start record is then read again.
    // Starting on 3 with 1 and 2 deleted, it ends on 3.
    if (r >= 0 && skip_it()) r = engine::table_go(start) < 0 ? -1 : 0;
    if (r > 0) r = 0;
  } else {
    r = engine::table_top();
    while (r == 0 && skip_it()) {
      engine::reporter().show_record_number(engine::table_recno());
      r = engine::table_skip(1);
    }
    if (r == engine::MOVE_AT_END) {
      reread(start);
      r = 0;
    }
    if (r > 0) r = 0;
  }
  return shown_unless_failed(r);
}

namespace {

int goto_end(bool last) {
  if (!select_database()) return -1;
  const int r = last ? engine::table_bottom() : engine::table_top();
  if (r == engine::MOVE_AT_END) {
    release_record();
    ui::msg_database_empty();
    return engine::MOVE_AT_END;
  }
  // The record at the end may itself be deleted, so the walk goes inward from it. With 10 records
  // and 9 and 10 deleted, goto_last shows 8.
  if (r >= 0 && skip_it()) return last ? goto_prev_undeleted() : goto_next_undeleted();
  return shown_unless_failed(r);
}

int find_end(bool last) {
  if (!selection.active) return 0;
  if (!select_database()) return -1;
  const int32_t start = engine::table_recno();
  const int r = last ? engine::table_bottom_filtered() : engine::table_top_filtered();
  return found_or_not(r, start);
}

}  // namespace

int goto_first() { return goto_end(false); }
int goto_last() { return goto_end(true); }
int find_first() { return find_end(false); }
int find_last() { return find_end(true); }

int find_next() {
  if (!selection.active) return 0;
  if (!select_database()) return -1;
  const int32_t start = engine::table_recno();
  if (start == 0) return find_last();
  const int r = engine::table_skip_filtered(1);
  return found_or_not(r, start);
}

int find_prev() {
  if (!selection.active) return 0;
  if (!select_database()) return -1;
  const int32_t start = engine::table_recno();
  const int r = start != 0 ? engine::table_skip_filtered(-1) : engine::table_top_filtered();
  if (r < 0) {
    release_record();
    return -1;
  }
  // An unchanged record number counts as nothing found even when the skip returned 0; MOVE_AT_TOP
  // is then returned in its place.
  if (engine::table_recno() == start || r == engine::MOVE_AT_END) {
    reread(start);
    release_record();
    ui::msg_record_not_found();
    return r == 0 ? engine::MOVE_AT_TOP : r;
  }
  return show_found();
}

int show_first_found() {
  if (!select_database()) return -1;
  if (record_gone()) {
    find_first();
    return -1;
  }
  const int32_t recno = engine::table_recno();
  const int r = recno != 0 ? engine::table_go(recno) : engine::table_top_filtered();
  return shown_unless_failed(r);
}

void drop_selection() {
  // The tests are removed before the code is freed, because the criteria test evaluates
  // criteria_code.
  if (select_database())
    while (engine::table_drop_filter() == 0) {
    }
  if (selection.criteria_code) expr_free(selection.criteria_code);
  selection.criteria_code = nullptr;
  selection.active = false;
}

int ask_selection_criteria() {
  if (!select_database()) return -1;
  if (!selection.criteria_text.empty()) {
    uint8_t* code = nullptr;
    if (expr_compile(selection.criteria_text.c_str(), &code) < 0) return -1;
    // A trial evaluation gives the result type. The earlier code is replaced only after the new
    // one has proved logical, so a rejected expression leaves the installed criteria as they were.
    if (!expr_evaluate(code)) {
      expr_free(code);
      return -1;
    }
    if (expr_result_type() != 'L') {
      ui::error_box("Selection criteria expression must evaluate to True or False");
      expr_free(code);
      return -1;
    }
    if (selection.criteria_code) expr_free(selection.criteria_code);
    selection.criteria_code = code;
    // The test reads selection.criteria_code on each call and holds no copy. It gives 0 for a
    // record that belongs, 1 for one to pass over and -1 when evaluation fails.
    engine::table_add_filter([] {
      if (!selection.criteria_code || !expr_evaluate(selection.criteria_code)) return -1;
      return expr_result_logical() ? 0 : 1;
    });
  }
  // Reached with an empty criteria_text too: the selection is then active and this call adds at
  // most the not-deleted test.
  selection.active = true;
  install_not_deleted();
  return 0;
}

void install_not_deleted() {
  // The setting is read when the test is installed, so a later change does not affect a selection
  // already in place.
  if (!use_deleted_records()) engine::table_add_filter([] { return engine::table_is_deleted() == 1 ? 1 : 0; });
}

// Unlike drop_selection, this clears the texts as well and leaves the table's tests alone.
void navigate_reset() {
  if (selection.criteria_code) expr_free(selection.criteria_code);
  selection = Selection{};
}

}  // namespace database
