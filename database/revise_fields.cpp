// The Revise Field Definitions list, the Revise Field window and the save.
#include "database/revise_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/calc.h"
#include "database/companion.h"
#include "database/expression_keys.h"
#include "database/field_setup.h"
#include "database/navigate.h"
#include "database/relate.h"
#include "database/view_fields.h"
#include "database/workspace_ops.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/recording_reporter.h"
#include "engine/reporter.h"
#include "expr/expr.h"
#include "forms/field_names.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;
using namespace platform;

namespace {

// Edits the names, types, decimals and calculations of the open table's fields while the widths,
// and so the stored records, stay as they are. The command works on a copy of the workspace's
// fields and passes a chosen line to the field window, which checks an entry before putting it
// into that copy. Nothing reaches the table header until F10; the save then goes on to the
// workspace and the companion file. The table is locked while the list is open, and the form is
// bound again only after a save.
constexpr const char* LIST_TITLE = "Revise Field Definitions";
constexpr const char* LIST_LINE = "After revising, press F10 to save any changes.";
constexpr int FIELD_ENTRY_SIZE = 32;
constexpr int REVISE_FIELDS_HELP = 490;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The three vectors run in parallel, one element per field. calcs must be as long as fields before
// make_lines runs, and lines has to be rebuilt after a change to either.
struct Editor {
  std::vector<engine::FieldDescriptor> fields;
  std::vector<std::string> calcs;
  std::vector<std::string> lines;

  int count() const { return static_cast<int>(fields.size()); }
  void make_lines() {
    lines.clear();
    for (int i = 0; i < count(); ++i)
      lines.push_back(field_line_with_calc(i + 1, fields[static_cast<size_t>(i)], calcs[static_cast<size_t>(i)]));
  }
};

// The type rules with the width as the table has it: a rule that would
// change the width refuses instead, and memo fields keep their type.
const char* fixed_width_error(const engine::FieldDescriptor& old, engine::FieldDescriptor& d) {
  d.type = upper(d.type);
  if (old.type == 'M' && d.type != 'M') return "Cannot change the type of a Memo field";
  if (old.type != 'M' && d.type == 'M') return "Cannot change this to a Memo field";
  engine::FieldDescriptor tried = d;
  const char* message = nullptr;
  // The rules run on a copy because they may alter the width. When they do, the entry is refused
  // and d keeps the width by which the stored records are laid out.
  const TypeRule rule = apply_type_rules(tried, &message);
  if (rule == TypeRule::changed) {
    return d.type == 'D' ? "Date field width can only be 8"
           : d.type == 'L' ? "Logical field width can only be 1"
                           : "Memo field width can only be 10";
  }
  if (rule == TypeRule::refused) {
    if (std::strncmp(message, "Decimals must be at least", 25) == 0)
      return "Decimals must be at least 2 less than field width";
    return message;
  }
  d = tried;
  return nullptr;
}

// The calculation typed for a field, tried once on the current record.
// False (after the message) when it cannot be kept.
bool calculation_works(const engine::FieldDescriptor& d, const std::string& calc) {
  // An empty text means no calculation and passes for memo fields too, since this test comes
  // first.
  if (calc.empty()) return true;
  if (d.type == 'M') {
    ui::error_box("Memo fields cannot be calculated - clear expression");
    return false;
  }
  // A trial writes nothing into related databases.
  run_flags.updates_allowed = false;
  run_flags.adding_record = false;
  engine::table_select(workspace.db_handle);
  // Only a null result counts as failure. end_relations runs on both outcomes, so a related
  // database opened by the expression does not stay open after the trial.
  const bool ok = expr_evaluate_text(calc.c_str()) != nullptr;
  end_relations();
  return ok;
}

// The dialog fields point into this object's own buffers, so a copy of it would still edit the
// original's text.
struct FieldInputs {
  char name[forms::FIELD_NAME_MAX + 1] = {};
  char type[2] = {};
  char decimals[3] = {};
  char calc[EXPR_TEXT_MAX + 1] = {};
  ui::DialogField fields[5];

  FieldInputs() {
    fields[0] = {3, 1, forms::FIELD_NAME_MAX, "Name", name, nullptr, NAME_CHARS};
    fields[1] = {4, 1, 1, "Type", type, nullptr, TYPE_CHARS};
    fields[2] = {5, 1, 2, "Decimals", decimals, nullptr, DIGITS};
    fields[3] = {8, 1, EXPR_TEXT_MAX, nullptr, calc, nullptr, nullptr, expression_keys};
  }
  void load(const engine::FieldDescriptor& d, const std::string& text) {
    std::snprintf(name, sizeof name, "%s", descriptor_name(d).c_str());
    type[0] = d.type;
    type[1] = '\0';
    // The clamp keeps the number to two digits, which fill the three bytes with the terminator:
    // 120 would be shown as 99.
    std::snprintf(decimals, sizeof decimals, "%d", std::clamp<int>(d.decimals, 0, 99));
    std::snprintf(calc, sizeof calc, "%s", text.c_str());
  }
  // The field and calculation typed, checked; false after the message.
  bool read(const engine::FieldDescriptor& old, engine::FieldDescriptor* d, std::string* text) {
    // Starting from the old descriptor keeps the width. An empty type falls back to the old one,
    // and empty decimals read as 0. The outputs are set only after the last check, so a refused
    // entry leaves them alone.
    engine::FieldDescriptor f = old;
    if (!read_field_name(name, f)) return false;
    f.type = type[0] ? type[0] : old.type;
    f.decimals = static_cast<int16_t>(std::atoi(decimals));
    if (const char* error = fixed_width_error(old, f)) {
      ui::error_box(error);
      return false;
    }
    std::string c(calc);
    while (!c.empty() && c.back() == ' ') c.pop_back();
    if (!calculation_works(f, c)) return false;
    *d = f;
    *text = c;
    return true;
  }
};

// The Revise Field window over field index; the page keys store and move.
void revise_field(Editor& ed, int& index) {
  FieldInputs in;
  for (;;) {
    // This refers to the same element as old in the lambda below, so read must be done with it
    // before old is overwritten.
    const engine::FieldDescriptor& shown = ed.fields[static_cast<size_t>(index)];
    in.load(shown, ed.calcs[static_cast<size_t>(index)]);
    if (ui::dialog_open(10, 78, in.fields, "Revise Field") != 0) return;
    char where[90];
    std::snprintf(where, sizeof where, "Field: %i of %i          Width: %i   (width cannot be changed here)", index + 1,
                  ed.count(), shown.length);
    ui::work_print_at(1, 1, where);
    ui::work_print_at(6, 1, EXPRESSION_KEYS);
    ui::work_print_at(7, 1, "Enter this field's calculation:");
    const int k = field_window_keys(in.fields, true, [&] {
      engine::FieldDescriptor d;
      std::string text;
      if (!in.read(shown, &d, &text)) return false;
      engine::FieldDescriptor& old = ed.fields[static_cast<size_t>(index)];
      // An unchanged entry still returns true but does not mark the editor as modified. The whole
      // name array is compared, bytes after the terminator included.
      const bool same = std::memcmp(old.name, d.name, sizeof d.name) == 0 && old.type == d.type &&
                        old.decimals == d.decimals && ed.calcs[static_cast<size_t>(index)] == text;
      if (!same) {
        old = d;
        ed.calcs[static_cast<size_t>(index)] = text;
        field_editor_modified(true);
        ed.make_lines();
      }
      return true;
    });
    if (k == 0 || k == 27) return;
    index = field_move_target(k, index, ed.count());
  }
}

// Saves the list: header, table fields, index check, companion file. False
// when the list must stay open.
bool save(Editor& ed, ui::PickListState& st) {
  // This comes before the header write, so a duplicate name ends the save with the file untouched.
  if (refuse_duplicate_name(ed.fields, &st.highlighted)) return false;
  if (rewrite_field_entries(ed.fields) != 0) return false;
  forms::Workspace& w = workspace;
  for (size_t i = 0; i < ed.fields.size() && i < w.table_fields.size(); ++i) {
    engine::FieldDescriptor& d = w.table_fields[i];
    std::memcpy(d.name, ed.fields[i].name, sizeof d.name);
    d.type = ed.fields[i].type;
    d.decimals = ed.fields[i].decimals;
  }
  // The check has to follow the header rewrite, which gives the open table its new names. It only
  // warns, and the save goes on.
  if (!index_list_valid()) {
    ui::ui_push(1);
    ui::error_box2("One or more indexes are now invalid since field names were changed.  Use",
                   "the Index-Create command to recreate any indexes that use old field names");
    ui::ui_pop();
  }
  engine::table_select(w.db_handle);
  // The workspace takes the new calculations only once the companion file has been written.
  if (write_companion(w.table_field_count, w.index_list, ed.calcs, w.table_fields, w.db_path) != 0) return false;
  w.field_calcs = ed.calcs;
  return true;
}

}  // namespace

int rewrite_field_entries(const std::vector<engine::FieldDescriptor>& fields) {
  engine::TableHandle* t = engine::table_handle(workspace.db_handle);
  if (!t) return -1;
  for (size_t n = 0; n < fields.size() && n < t->fields.size(); ++n) {
    // A dbf header has 32 bytes before the 32-byte field entries, hence n + 1: the third field, n
    // = 2, starts at 96, with its type at 107 and its decimals at 113.
    const uint64_t at = static_cast<uint64_t>(FIELD_ENTRY_SIZE) * (n + 1);
    uint8_t name[11] = {};
    // At most 10 characters go into a zeroed array, so the 11 bytes written end in a zero and
    // nothing of a longer old name remains.
    std::memcpy(name, fields[n].name, strnlen(fields[n].name, 10));
    const uint8_t type = static_cast<uint8_t>(fields[n].type);
    const uint8_t decimals = static_cast<uint8_t>(fields[n].decimals);
    size_t put = 0;
    // Separate writes leave bytes 12 to 16 of the entry alone, the length at 16 among them. A
    // short write counts as a failure; the fields before it are by then changed on disk and in
    // memory.
    const bool ok = platform::files().write(t->dbf_fd, at, name, sizeof name, &put).ok() && put == sizeof name &&
                    platform::files().write(t->dbf_fd, at + 11, &type, 1, &put).ok() && put == 1 &&
                    platform::files().write(t->dbf_fd, at + 17, &decimals, 1, &put).ok() && put == 1;
    if (!ok) {
      engine::engine_error(engine::ERR_WRITE, {t->path});
      return -1;
    }
    // The open table reads its fields by the new names and types at once.
    engine::FieldDescriptor& d = t->fields[n];
    std::memcpy(d.name, name, sizeof d.name);
    d.type = fields[n].type;
    d.decimals = fields[n].decimals;
  }
  return 0;
}

bool index_list_valid() {
  forms::Workspace& w = workspace;
  if (w.db_handle < 0) return true;
  engine::RecordingReporter quiet;
  // Compile errors go to this local reporter instead of the user. The previous one must be put
  // back before quiet goes out of scope, so the loop must not return.
  engine::Reporter* previous = engine::set_reporter(&quiet);
  bool valid = true;
  for (const std::string& name : w.index_list) {
    const int i = engine::index_find(w.db_dir + name);
    const engine::IndexHandle* x = i >= 0 ? engine::index_handle(i) : nullptr;
    // An index that is not open is passed over and does not make the list invalid.
    if (!x) continue;
    engine::table_select(w.db_handle);
    uint8_t* code = nullptr;
    if (expr_compile(engine::ndx_expression(*x).c_str(), &code) < 0) {
      valid = false;
      continue;
    }
    expr_free(code);
  }
  engine::set_reporter(previous);
  return valid;
}

void revise_fields_command() {
  if (!require_db_form()) return;
  forms::Workspace& w = workspace;
  Editor ed;
  ed.fields = w.table_fields;
  ed.calcs = w.field_calcs;
  // If there are fewer calculations than fields, the missing ones become empty texts, as
  // make_lines reads one per field.
  ed.calcs.resize(ed.fields.size());
  ed.make_lines();
  if (ed.lines.empty()) return;
  engine::table_select(w.db_handle);
  // From here to unlock(0) there must be no early return, or the lock would stay held.
  if (engine::lock_record(0, true) != 0) return;
  field_editor_modified(false);

  ui::ui_push(1);
  ui::help_set({REVISE_FIELDS_HELP, REVISE_FIELDS_HELP + 1});
  int highlighted = 0;
  bool saved = false;
  for (;;) {
    const int r = ui::pick_list(
        false,
        [&ed, &saved](uint16_t k, ui::PickListState& st) {
          if (k != KB_F10) return 0;
          // A failed save keeps the list open. Success is passed on through saved, which the loop
          // tests before it looks at the list's result.
          if (!save(ed, st)) return static_cast<int>(ui::PICK_REDRAW);
          saved = true;
          return static_cast<int>(ui::PICK_CLOSE_15);
        },
        nullptr, ed.lines, FIELD_CALC_LIST_HEADER, LIST_LINE, LIST_TITLE, &highlighted);
    if (saved) break;
    if (r >= 0) {
      // The chosen line is also the field's index. revise_field may move it, and the list then
      // reopens on the field shown last.
      int index = r;
      revise_field(ed, index);
      highlighted = index;
      continue;
    }
    if (r == ui::PICK_ESCAPE && !leave_field_editor()) continue;
    break;
  }
  field_editor_modified(false);
  ui::ui_pop();
  // The trial calculations may have opened other tables, so the workspace's table is selected
  // again before its lock is released.
  engine::table_select(w.db_handle);
  engine::unlock(0);
  if (!saved) return;
  // The form's fields follow the new names and types.
  w.names_ok = forms::bind_form_fields(w.table_field_count, w.form_field_count, engine::record_buffer(),
                                       w.form_fields, w.form_field_names, w.table_fields) == 0;
  if (w.names_ok) forms::fields_to_form();
}

}  // namespace database
