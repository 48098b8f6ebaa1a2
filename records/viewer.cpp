// Revise-Add, the Record Menu, revising a record and the record viewer.
#include "records/viewer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "config/config_record.h"
#include "database/calc.h"
#include "database/calculator.h"
#include "database/commands.h"
#include "database/navigate.h"
#include "database/screen_lines.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "records/fill_in.h"
#include "records/record_store.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace records {

using forms::form;
using forms::workspace;
using namespace platform;

namespace {

uint32_t current_recno() { return static_cast<uint32_t>(std::max<int32_t>(engine::table_recno(), 0)); }

void select_database() {
  if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
}

// Locking as the viewer wants it: off while browsing when records held by
// others are to be shown, on whenever something is written.
bool browse_unlocked() { return config::active_config.show_locked_records != 0; }
void locking_for_browse() { engine::lock_set_enabled(browse_unlocked() ? 0 : 1); }
void locking_for_update() {
  select_database();
  engine::unlock(-1);
  engine::lock_set_enabled(1);
}

// Runs the field calculations for the whole record: 0 when there are none.
int run_calculations(bool new_record) {
  if (!database::has_field_calculations()) return 0;
  const int r = calculate_record(true, new_record);
  if (r == 0) records::redraw_all_fields();
  return r;
}

// A blank record in the form, ready to be filled in.
void new_record() {
  select_database();
  forms::clear_field_cells();
  forms::form_prepare_for_data();
  records::clear_record_buffers();
  forms::form_to_fields();
  records::redraw_form();
  database::show_mode_line(static_cast<uint32_t>(std::max<int32_t>(engine::table_record_count(), 0)) + 1,
                          "Add Database Record");
  records::fill.remembered_field = 0;
}

// Fills in the new record and stores it: the auto number taken again
// under its lock, the calculations run, the record and its memo texts
// written. A step that fails lets the user fill in the record again. True
// when it was stored, false after Esc.
bool fill_in_and_store() {
  for (;;) {
    records::fill.adding = true;
    const uint16_t k = records::fill_in_record();
    records::fill.adding = false;
    if (k == KB_ESC) return false;
    if (forms::auto_number_reload(workspace.form_path) != 0) continue;
    if (form.auto_number.present) forms::form_to_fields();
    if (run_calculations(true) != 0) {
      forms::auto_number_next(false);
      continue;
    }
    records::remember_previous_record();
    if (records::save_record_with_memos(0) != 0) {
      forms::auto_number_next(false);
      continue;
    }
    forms::auto_number_next(true);
    select_database();
    database::show_record_number(current_recno());
    ui::beep_saved();
    return true;
  }
}

// The Record Menu's printing letters: the form, a label, an alternate
// form. A letter whose printing is not built yet is not offered.
struct PrintChoice {
  char letter;
  void (*run)();
};
constexpr PrintChoice PRINT_CHOICES[] = {{'P', nullptr}, {'L', nullptr}, {'F', nullptr}};

const PrintChoice* print_choice(char c) {
  for (const PrintChoice& p : PRINT_CHOICES)
    if (p.letter == c) return &p;
  return nullptr;
}

bool menu_letter_available(char c) {
  const PrintChoice* p = print_choice(c);
  return !p || p->run;
}

void run_print_letter(char c) {
  const PrintChoice* p = print_choice(c);
  if (p && p->run) p->run();
}

struct ViewerMode {
  const char* title;
  const char* keys;
};

ViewerMode viewer_mode(int mode) {
  static const char* const EDIT_KEYS =
      "F1:Hlp F2:Srch F3:Match F4:Query F5:Dup F6:Num F7:Add F8:Del/Un F9:Edit F10:Exit";
  switch (mode) {
    case 2: return {"Look at Records", EDIT_KEYS};
    case 3: return {"Search Records", "CtrlN:FindNext  CtrlP:FindPrev  CtrlF:FindFirst  CtrlL:FindLast F2:Srch F10:Exit"};
    case 4: return {"Match Records", "CtrlN:FindNext CtrlP:FindPrev CtrlF:FindFirst CtrlL:FindLast  F3:Match  F10:Exit"};
    case 5: return {"Query Database", "CtrlN:FindNext CtrlP:FindPrev CtrlF:FindFirst CtrlL:FindLast  F4:Query  F10:Exit"};
    case 8: return {"Duplicate Search", "N:Next  P:Prev  F:First  L:Last       F5:Next Dup   F8:Del/Un  F9:Edit  F10:Exit"};
    default: return {"Edit Records", EDIT_KEYS};
  }
}

int match_command_dialog() { return database::match_dialog(enter_match_mask); }

int query_command_dialog() {
  return database::query_dialog("Query", "Search for records that match the index value, then the selection criteria.");
}

void viewer_help() { ui::help_set({62, 410, 411, 412, 63, 64, 65}); }

void scroll_view(int lines, int columns) {
  const int max_line = std::max(0, form.line_count - form.window_lines);
  const int max_col = std::max(0, form.column_count - form.window_columns);
  form.first_line = static_cast<int16_t>(std::clamp(form.first_line + lines, 0, max_line));
  form.first_column = static_cast<int16_t>(std::clamp(form.first_column + columns, 0, max_col));
  records::redraw_form();
}

// F9: the shown record edited through the form.
void edit_shown_record() {
  locking_for_update();
  records::fill.current_field = std::min<int16_t>(records::fill.current_field,
                                                  static_cast<int16_t>(std::max(0, workspace.form_field_count - 1)));
  revise_current_record();
  select_database();
  engine::unlock(-1);
  locking_for_browse();
}

void toggle_deletion() {
  select_database();
  const int32_t recno = engine::table_recno();
  if (recno <= 0) {
    ui::beep_error();
    return;
  }
  // The mark is written under the record's lock, even while browsing
  // without locks, so that it never crosses another user's edit.
  locking_for_update();
  if (engine::table_go(recno) == 0) {
    const bool deleted = engine::table_is_deleted() == 1;
    if (deleted) {
      if (ui::ask_yes_no("Recall deleted record.  Are you sure")) engine::table_recall(recno);
    } else if (ui::ask_yes_no("Delete record.  Are you sure")) {
      engine::table_delete(recno);
    }
  }
  engine::unlock(-1);
  locking_for_browse();
  select_database();
  if (engine::table_recno() != recno) engine::table_go(recno);
  database::show_record();
  engine::unlock(1);
}

void choose_form() {
  std::string dir = workspace.form_dir;
  std::string name;
  const std::string previous = workspace.form_path;
  ui::ui_push(1);
  const int r = ui::file_select("Select Form File", dir, name, "frm",
                                [](const std::string& p) { return forms::form_read_description(p); });
  ui::ui_pop();
  if (r != 0) return;
  const int32_t recno = engine::table_recno();
  if (forms::open_form_for_database(name) == 0) {
    workspace.form_path = name;
    workspace.form_dir = dir;
  } else if (forms::open_form_for_database(previous) != 0) {
    return;
  }
  select_database();
  if (recno > 0) engine::table_go(recno);
  database::show_record();
  engine::unlock(1);
}

void save_filled_form(bool ascii) {
  std::string dir = workspace.form_dir;
  std::string name;
  ui::ui_push(1);
  const int r = ui::file_select(ascii ? "Write ASCII Form" : "Save Filled-Out-Form", dir, name, ascii ? "" : "fof", {});
  if (r == 0) {
    if (ascii) {
      forms::form_write_ascii(name);
    } else {
      forms::form_save(name, false);
      if (workspace.frm_handle < 0) workspace.frm_handle = engine::side_open_shared(workspace.form_path, "frm");
    }
  }
  ui::ui_pop();
}

}  // namespace

char record_menu() {
  ui::MessagePage page;
  page.title = "Record Menu";
  for (char c : std::string("ARPLFE"))
    if (menu_letter_available(c)) page.keys += c;
  page.lines = {"A  Add another record",        "R  Revise current record", "P  Print this form",
                "L  Print Label",               "F  Print with alternate Form", "E  Exit or Escape",
                "",                             "Enter selection (ARPLFE)? "};
  const int k = ui::message_page('M', -1, page, {}, 0);
  if (k == KB_ESC) return 'E';
  return static_cast<char>(k);
}

void revise_add() {
  ui::help_set({400, 401, 60, 61, 63, 64, 65});
  if (!database::require_db_form()) return;
  for (;;) {
    new_record();
    if (!fill_in_and_store()) {
      select_database();
      engine::unlock(-1);
      return;
    }
    for (;;) {
      const char c = record_menu();
      if (c == 'A') break;
      if (c == 'R') {
        revise_current_record();
        continue;
      }
      if (c == 'E') {
        select_database();
        engine::unlock(-1);
        return;
      }
      run_print_letter(c);
    }
  }
}

int revise_current_record() {
  select_database();
  const int32_t recno = engine::table_recno();
  if (recno <= 0) return -1;
  // The record is read again under its lock, so that what is revised is
  // what is stored now and nobody else rewrites it meanwhile.
  if (engine::table_go(recno) != 0) {
    engine::unlock(1);
    return -1;
  }
  database::show_record();
  ui::help_set({60, 61, 63, 64, 65});
  database::show_mode_line(static_cast<uint32_t>(recno), "Edit Database Record");
  for (;;) {
    records::fill.adding = false;
    const uint16_t k = records::fill_in_record();
    select_database();
    if (k == KB_ESC) {
      engine::table_go(recno);
      database::show_record();
      engine::unlock(1);
      return 27;
    }
    if (run_calculations(false) != 0) continue;
    records::remember_previous_record();
    if (records::save_record_with_memos(recno) != 0) {
      ui::msg_cannot_update_record();
      // The lock is taken again before the user goes on.
      select_database();
      engine::lock_record(recno, true);
      continue;
    }
    ui::beep_saved();
    return 0;
  }
}

namespace {

// One run of the viewer between its starts: the mode's lines, and whether
// they are to be drawn again.
struct ViewerScreen {
  ViewerMode mode;
  bool lines = true;     // the mode line and key line are drawn next
  bool restart = false;  // the viewer starts again (another index or database)
};

using ViewerKey = ui::KeyBinding<ViewerScreen>;
using ui::KeyResult;

// Runs a movement; the record and its number are shown by it.
template <int (*move)()>
KeyResult go(ViewerScreen&, uint16_t) {
  move();
  return KeyResult::stay;
}

KeyResult scroll(ViewerScreen&, uint16_t key) {
  switch (key) {
    case KB_UP: scroll_view(-10, 0); break;
    case KB_DOWN: scroll_view(10, 0); break;
    case KB_LEFT: scroll_view(0, -10); break;
    case KB_RIGHT: scroll_view(0, 10); break;
    case KB_CTRL_LEFT: scroll_view(0, -form.column_count); break;
    default: scroll_view(0, form.column_count); break;
  }
  return KeyResult::stay;
}

// A dialog that used the screen: its lines are drawn again afterwards.
KeyResult redrawn(ViewerScreen& s) {
  s.lines = true;
  return KeyResult::stay;
}

KeyResult search(ViewerScreen& s, uint16_t) {
  ui::help_set({510, 511});
  database::search_dialog();
  database::show_current_record();
  return redrawn(s);
}

KeyResult match(ViewerScreen& s, uint16_t) {
  ui::help_set({520});
  match_command_dialog();
  database::show_current_record();
  return redrawn(s);
}

KeyResult query(ViewerScreen& s, uint16_t) {
  ui::help_set({530, 531, 532, 533, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59});
  query_command_dialog();
  database::show_current_record();
  return redrawn(s);
}

KeyResult next_duplicate(ViewerScreen& s, uint16_t) {
  database::show_message_line("Searching for next duplicate ...");
  database::find_duplicate();
  return redrawn(s);
}

KeyResult record_number(ViewerScreen& s, uint16_t) {
  if (database::goto_record_number() == 0) database::show_current_record();
  return redrawn(s);
}

KeyResult add(ViewerScreen& s, uint16_t) {
  locking_for_update();
  revise_add();
  locking_for_browse();
  database::show_current_record();
  return redrawn(s);
}

KeyResult delete_or_recall(ViewerScreen&, uint16_t) {
  toggle_deletion();
  return KeyResult::stay;
}

KeyResult edit(ViewerScreen& s, uint16_t) {
  edit_shown_record();
  return redrawn(s);
}

KeyResult leave(ViewerScreen&, uint16_t) { return KeyResult::leave; }

KeyResult save_filled_out(ViewerScreen& s, uint16_t) {
  save_filled_form(false);
  return redrawn(s);
}

KeyResult write_ascii(ViewerScreen& s, uint16_t) {
  save_filled_form(true);
  return redrawn(s);
}

KeyResult other_form(ViewerScreen& s, uint16_t) {
  choose_form();
  return redrawn(s);
}

// Alt-R: the shown record becomes the one the fill-in screen recalls.
KeyResult remember(ViewerScreen&, uint16_t) {
  records::remember_previous_record();
  return KeyResult::stay;
}

KeyResult calculator(ViewerScreen& s, uint16_t) {
  database::expression_calculator();
  return redrawn(s);
}

KeyResult open_another_database(ViewerScreen& s, uint16_t) {
  select_database();
  engine::unlock(-1);
  engine::lock_set_enabled(1);
  database::database_open_command();
  s.restart = true;
  return redrawn(s);
}

// Letters come upper-cased.
constexpr ViewerKey VIEWER_KEYS[] = {
    {'N', "N", nullptr, go<database::goto_next_undeleted>},
    {KB_ENTER, "Enter", nullptr, go<database::goto_next_undeleted>},
    {KB_PGDN, "PgDn", nullptr, go<database::goto_next_undeleted>},
    {'P', "P", nullptr, go<database::goto_prev_undeleted>},
    {KB_PGUP, "PgUp", nullptr, go<database::goto_prev_undeleted>},
    {'F', "F", nullptr, go<database::goto_first>},
    {KB_HOME, "Home", nullptr, go<database::goto_first>},
    {'L', "L", nullptr, go<database::goto_last>},
    {KB_END, "End", nullptr, go<database::goto_last>},
    {14, "Ctrl-N", nullptr, go<database::find_next>},
    {KB_CTRL_PGDN, "Ctrl-PgDn", nullptr, go<database::find_next>},
    {16, "Ctrl-P", nullptr, go<database::find_prev>},
    {KB_CTRL_PGUP, "Ctrl-PgUp", nullptr, go<database::find_prev>},
    {6, "Ctrl-F", nullptr, go<database::find_first>},
    {KB_CTRL_HOME, "Ctrl-Home", nullptr, go<database::find_first>},
    {12, "Ctrl-L", nullptr, go<database::find_last>},
    {KB_CTRL_END, "Ctrl-End", nullptr, go<database::find_last>},
    {KB_UP, "Up", nullptr, scroll},
    {KB_DOWN, "Down", nullptr, scroll},
    {KB_LEFT, "Left", nullptr, scroll},
    {KB_RIGHT, "Right", nullptr, scroll},
    {KB_CTRL_LEFT, "Ctrl-Left", nullptr, scroll},
    {KB_CTRL_RIGHT, "Ctrl-Right", nullptr, scroll},
    {KB_F2, "F2", nullptr, search},
    {KB_F3, "F3", nullptr, match},
    {KB_F4, "F4", nullptr, query},
    {KB_F5, "F5", nullptr, next_duplicate},
    {KB_F6, "F6", nullptr, record_number},
    {KB_F7, "F7", nullptr, add},
    {KB_INS, "Ins", nullptr, add},
    {KB_F8, "F8", nullptr, delete_or_recall},
    {KB_DEL, "Del", nullptr, delete_or_recall},
    {KB_F9, "F9", nullptr, edit},
    {KB_F10, "F10", nullptr, leave},
    {KB_ESC, "Esc", nullptr, leave},
    {19, "Ctrl-S", nullptr, save_filled_out},
    {alt_key('S'), "Alt-S", nullptr, save_filled_out},
    {23, "Ctrl-W", nullptr, write_ascii},
    {alt_key('W'), "Alt-W", nullptr, write_ascii},
    // Printing (the form, an alternate form, a label), selecting the
    // active index or turning it off (the viewer then starts again) come
    // with the layers that make them.
    {alt_key('P'), "Alt-P", nullptr, nullptr},
    {alt_key('A'), "Alt-A", nullptr, nullptr},
    {alt_key('L'), "Alt-L", nullptr, nullptr},
    {alt_key('F'), "Alt-F", nullptr, other_form},
    {alt_key('R'), "Alt-R", nullptr, remember},
    {alt_key('I'), "Alt-I", nullptr, nullptr},
    {alt_key('O'), "Alt-O", nullptr, nullptr},
    {alt_key('T'), "Alt-T", nullptr, calculator},
    {alt_key('D'), "Alt-D", nullptr, open_another_database},
};
static_assert(ui::keys_distinct(VIEWER_KEYS));

// The form after the viewer, over the screen it put back: the record that
// is current now (the one the status line names), not the one shown before
// the viewer moved; and the form in use now, as a database opened from the
// viewer brings its own form (or none), whose record numbers are not the
// old one's.
void show_form_as_left() {
  if (!workspace.form_loaded) {
    const auto& c = config::active_config;
    ui::screen_goto(1, 0);
    ui::screen_fill(forms::FORM_WINDOW_LINES, SCREEN_COLS, make_cell(' ', ui::make_attr(c.main_bg, c.main_fg)));
    return;
  }
  if (workspace.db_handle >= 0 && workspace.names_ok) {
    select_database();
    if (engine::table_recno() > 0) {
      database::show_record_in_form();
      engine::unlock(1);
      return;
    }
  }
  forms::show_form_window();
}

KeyResult handle_key(ViewerScreen& s, uint16_t key) {
  if (key < 256 && std::islower(key)) key = static_cast<uint16_t>(std::toupper(key));
  if (const auto r = ui::dispatch_key(VIEWER_KEYS, s, key, KeyResult::stay)) return *r;
  ui::beep_error();
  return KeyResult::stay;
}

}  // namespace

void record_viewer() {
  static uint16_t saved[SCREEN_ROWS * SCREEN_COLS];
  std::memcpy(saved, video().cells, sizeof saved);
  ui::ui_push(1);
  bool restart = true;
  while (restart) {
    restart = false;
    viewer_help();
    if (!database::require_db_form()) break;
    select_database();
    if (engine::table_record_count() <= 0) {
      ui::msg_database_empty();
      break;
    }
    locking_for_browse();
    if (engine::table_recno() == 0)
      database::goto_first();
    else
      database::show_current_record();
    records::redraw_form();
    ViewerScreen s{viewer_mode(workspace.browse_mode)};
    KeyResult r = KeyResult::stay;
    while (r == KeyResult::stay && !s.restart) {
      select_database();
      if (s.lines) {
        viewer_help();
        database::show_mode_line(current_recno(), s.mode.title);
        database::show_key_line(s.mode.keys);
        records::redraw_form();
        s.lines = false;
      } else {
        database::show_record_number(current_recno());
        database::show_deleted_mark(engine::table_recno() > 0 && engine::table_is_deleted() == 1);
      }
      ui::cursor_hide();
      r = handle_key(s, ui::get_key());
    }
    restart = s.restart;
  }
  if (workspace.db_handle >= 0) {
    select_database();
    engine::unlock(-1);
  }
  engine::lock_set_enabled(1);
  ui::ui_pop();
  std::memcpy(video().cells, saved, sizeof saved);
  video().touch_all();
  show_form_as_left();
}

void revise_edit_command() {
  if (!database::require_db_form()) return;
  workspace.browse_mode = 1;
  record_viewer();
}

void view_look_command() {
  if (!database::require_db_form()) return;
  workspace.browse_mode = 2;
  record_viewer();
}

namespace {

// A search command: its dialog, the first record found, the viewer; the
// selection is dropped when the command ends.
void run_search_command(int mode, int (*dialog)()) {
  if (!database::require_db_form()) return;
  if (dialog() == 0 && database::show_first_found() == 0) {
    records::redraw_form();
    workspace.browse_mode = static_cast<uint8_t>(mode);
    record_viewer();
  }
  database::drop_selection();
}

}  // namespace

void view_search_command() { run_search_command(3, database::search_dialog); }
void view_match_command() { run_search_command(4, match_command_dialog); }
void view_query_command() { run_search_command(5, query_command_dialog); }

void find_dup_command() {
  if (!database::require_database()) return;
  workspace.last_status = static_cast<int16_t>(database::goto_first());
  if (workspace.last_status != 0) return;
  database::show_message_line("Searching for first duplicate ...");
  workspace.last_status = static_cast<int16_t>(database::find_duplicate());
  if (workspace.last_status != 0) return;
  records::redraw_form();
  workspace.browse_mode = 8;
  record_viewer();
}

}  // namespace records
