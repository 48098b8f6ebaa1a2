// The import, export and merge commands on the screen.
#include "database/transfer_commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "database/commands.h"
#include "database/expression_keys.h"
#include "database/merge.h"
#include "database/navigate.h"
#include "database/screen_lines.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/picklist.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;

namespace {

constexpr const char* IMPORT_TITLE = "Import";
constexpr const char* EXPORT_TITLE = "Database Export";
constexpr const char* MERGE_TITLE = "Merge";
constexpr int EXPORT_INPUT_MAX = 254;

bool is_memo_field(const forms::FormField& f) {
  const auto& fields = workspace.table_fields;
  return f.bound && f.table_field >= 0 && static_cast<size_t>(f.table_field) < fields.size() &&
         fields[static_cast<size_t>(f.table_field)].type == 'M';
}

// A record being made (imported or merged) in the form: the values of the
// record buffer, the memo fields blank. Nothing is read from the table,
// which would put a stored record into the buffer in its place.
void show_new_record_in_form() {
  for (int i = 0; i < workspace.form_field_count; ++i) {
    forms::FormField& f = workspace.form_fields[i];
    f.first_shown = 0;
    if (f.value && is_memo_field(f)) {
      const int size = std::min<int>(f.value_size, forms::MEMO_VALUE_SIZE);
      std::memset(f.value, ' ', static_cast<size_t>(size));
      f.value[size] = '\0';
    }
  }
  forms::clear_field_cells();
  forms::fields_to_form_range();
  forms::show_form_window();
}

// The layout chosen in the pick list titled title: 1 to 6, or 0 after Esc.
int choose_layout(const char* title) {
  std::vector<std::string> rows;
  for (int n = 1; n <= LAYOUT_COUNT; ++n) rows.push_back(text_layout(n)->row);
  std::string chosen;
  const int r = ui::pick_list(false, nullptr, &chosen, rows, LAYOUT_LIST_HEADER, nullptr, title);
  return r >= 0 && r < LAYOUT_COUNT ? r + 1 : 0;
}

// The closing box of a run.
void show_summary(const char* title, const TransferResult& result, const char* verb) {
  ui::MessagePage page{title, "", {transfer_summary(result, verb)}};
  ui::message_page('A', -1, page, {}, 0);
}

// F2 in the export field list: a field of the database added to the list
// (the other expression keys have no place in a list of names).
bool export_field_keys(ui::DialogField& field, int& pos, uint16_t key) {
  return key == platform::KB_F2 && expression_keys(field, pos, key);
}

// The export fields from the "Export" window: false after Esc.
bool ask_export_fields(std::vector<TransferField>* fields) {
  char text[EXPORT_INPUT_MAX + 1] = {};
  ui::DialogField f[2];
  f[0] = {3, 1, EXPORT_INPUT_MAX, nullptr, text, nullptr, nullptr, export_field_keys};
  ui::UiScope scope(1);
  if (ui::dialog_open(5, 78, f, "Export") != 0) return false;
  ui::work_print_at(1, 1, "Enter export fields by name, seperated by '/' characters.");
  ui::work_print_at(2, 1, "Use F2 to select fields.  Leave blank to select all form fields.");
  for (;;) {
    if (ui::dialog_run(f) == 27) return false;
    std::string error;
    if (export_fields_from_text(text, fields, &error)) break;
    ui::error_box(error.c_str());
  }
  ui::dialog_close(f);
  return true;
}

// The export file: its path and how it is written; false when the command
// ends.
bool choose_export_file(std::string* path, ExportTarget* target) {
  std::string dir = workspace.db_dir;
  for (;;) {
    std::string name;
    if (ui::file_select("Select Export File", dir, name, "", nullptr) != 0) return false;
    if (ui::path_file_part(name).empty()) continue;
    if (!text_file_exists(name)) {
      *path = name;
      *target = ExportTarget::replace;
      return true;
    }
    ui::UiScope scope(1);
    const uint16_t k = ui::ask_keys("AON\x1b", "This export file already exists.\n O)verwrite, A)ppend or N)ew file",
                                    EXPORT_TITLE);
    if (k == 'N') continue;
    if (k != 'O' && k != 'A') return false;
    *path = name;
    *target = k == 'O' ? ExportTarget::replace : ExportTarget::append;
    return true;
  }
}

}  // namespace

int ScreenMonitor::ask(const char* prompt) {
  show_counts();
  if (run_ == Run::export_records)
    show_record_in_form();
  else
    show_new_record_in_form();
  const int answer = ask_record_action(prompt);
  show_message_line("");
  return answer;
}

void ScreenMonitor::notice(const char* text) { show_message_line(text); }

void ScreenMonitor::found(uint32_t count) {
  if (run_ != Run::merge) shown_recno_ = count;
}

bool ScreenMonitor::escape() {
  if (!poll_.due()) return false;
  show_counts();
  return ui::check_escape() != 0;
}

void ScreenMonitor::show_counts() {
  if (shown_recno_ != drawn_recno_) {
    show_record_number(shown_recno_);
    drawn_recno_ = shown_recno_;
  }
  if (done_ != drawn_done_) {
    // The label comes with the first count written.
    if (drawn_done_ == 0) show_progress_count(0);
    show_progress_count(done_);
    drawn_done_ = done_;
  }
}

void ScreenMonitor::error(const std::string& text, const std::string& name) {
  ui::UiScope scope(1);
  if (text == MSG_DATABASE_EMPTY) {
    ui::msg_database_empty();
  } else if (name.empty()) {
    ui::error_box(text.c_str());
  } else {
    ui::error_box2(name.c_str(), text.c_str());
  }
}

void revise_import_command() {
  if (!require_db_form()) return;
  const int layout = choose_layout(IMPORT_LIST_TITLE);
  if (layout == 0) return;
  std::string dir = workspace.db_dir;
  std::string path;
  for (;;) {
    path.clear();
    if (ui::file_select("Select Import File", dir, path, "", nullptr) != 0) return;
    if (!ui::path_file_part(path).empty()) break;
  }
  show_title_line();
  ScreenMonitor monitor(ScreenMonitor::Run::import);
  const TransferResult result = import_records(workspace.db_handle, path, layout, form_import_fields(), monitor);
  monitor.show_counts();
  show_message_line("");
  engine::table_select(workspace.db_handle);
  // A run that could not start (its file, its locks) has nothing to sum up.
  if (result.found > 0 || result.status == 0) show_summary(IMPORT_TITLE, result, "imported");
}

void database_export_command() {
  if (!require_db_form()) return;
  const int layout = choose_layout(EXPORT_LIST_TITLE);
  if (layout == 0) return;
  std::vector<TransferField> fields;
  if (!ask_export_fields(&fields)) return;
  // The query makes the first selected record current; the record current
  // before the command is the one it leaves current.
  engine::table_select(workspace.db_handle);
  const int32_t before = engine::table_recno();
  auto restore = [before] {
    drop_selection();
    engine::table_select(workspace.db_handle);
    if (before > 0) engine::table_go(before);
    engine::unlock(1);
  };
  if (query_dialog(EXPORT_TITLE, "Export records that match the index value, then the selection criteria.") != 0)
    return;
  std::string path;
  ExportTarget target = ExportTarget::replace;
  if (!choose_export_file(&path, &target)) {
    restore();
    return;
  }
  show_title_line();
  ScreenMonitor monitor(ScreenMonitor::Run::export_records);
  const TransferResult result = export_records(workspace.db_handle, path, target, layout, fields, monitor);
  monitor.show_counts();
  show_message_line("");
  restore();
  if (result.found > 0 || result.status == 0) show_summary(EXPORT_TITLE, result, "exported");
}

void revise_merge_command() {
  if (!require_db_form()) return;
  std::string dir = workspace.db_dir;
  std::string base;
  if (ui::file_select("Select Merge File", dir, base, "dbf", describe_database_file) != 0) return;
  show_title_line();
  ScreenMonitor monitor(ScreenMonitor::Run::merge);
  const TransferResult result = merge_records(workspace.db_handle, base + ".dbf", use_deleted_records(), monitor);
  monitor.show_counts();
  show_message_line("");
  engine::table_select(workspace.db_handle);
  if (result.found > 0) show_summary(MERGE_TITLE, result, "merged");
}

}  // namespace database
