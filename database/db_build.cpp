// Database-Build: the form choice, the new field list, the selection, the
// record copy, the companion file of the new database and the way back.
#include "database/db_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/commands.h"
#include "database/companion.h"
#include "database/expression_keys.h"
#include "database/field_setup.h"
#include "database/navigate.h"
#include "database/search.h"
#include "database/workspace_ops.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;

namespace {

// Builds a new table from the open one: a form is chosen, its fields become the new field list,
// and the records matching a criteria expression are copied across one at a time.
// database_build_command runs the steps in order, and its helpers share the global workspace and
// selection. Choosing a form changes workspace.form_path, which then names the new table and its
// companion file, so the way out must load the database's own form again. The engine works on one
// selected table at a time, so the code selects the open or the new table before it depends on
// which one is current.
constexpr const char* TITLE = "Database Build";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Two base paths that name one database: the same text without regard to
// case (as the names are found on disk), or one table file.
bool same_database(const std::string& a, const std::string& b) {
  if (lower(a) == lower(b)) return true;
  std::string fa, fb;
  // A table that is not on disk has no identity to compare, so two different names then count as
  // two databases.
  if (!platform::files().find_existing(a + ".dbf", &fa).ok() || !platform::files().find_existing(b + ".dbf", &fb).ok())
    return false;
  platform::FileId ia, ib;
  return platform::files().identity_of(fa, &ia).ok() && platform::files().identity_of(fb, &ib).ok() && ia == ib;
}

// The new database's base name reaches the open one, by its name or as a
// table already open under another path.
bool names_open_database(const std::string& base) {
  return same_database(base, workspace.db_path) || engine::table_find(base + ".dbf") >= 0;
}

void error_message(const char* text) {
  ui::ui_push(1);
  ui::error_box(text);
  ui::ui_pop();
}

// The form the new database is built from: 'N' (a new copy of the
// database's form, with its new name), 'A' (an alternate form, loaded),
// 'C' (the current alternate form), or 0 when the command ends.
char choose_form(std::string* new_name) {
  forms::Workspace& w = workspace;
  // When the loaded form is the database's own, C is not offered: building from it would aim the
  // new table at the open one.
  const bool own = lower(w.form_path) == lower(w.db_path);
  for (;;) {
    const uint16_t k =
        own ? ui::ask_keys("AN\x1b",
                           "To build, you can either use an alternate\n form, or make a new copy of the current\n "
                           "form.  A)lternate or N)ew form",
                           TITLE)
            : ui::ask_keys("ANC\x1b",
                           "An alternate form is active.  To build,\n you can use the C)urrent form, another\n "
                           "A)lternate form, or make a N)ew copy\n of the current form (C, A or N)",
                           TITLE);
    if (k == 'C') {
      // The current form may reach the open table by another path.
      if (names_open_database(w.form_path)) {
        error_message("The alternate form (and new database) name must be\n different than the current database name");
        continue;
      }
      return 'C';
    }
    if (k == 'N') {
      // dir is a copy, so moving to another directory in the file list leaves the workspace's
      // database directory as it was.
      std::string dir = w.db_dir;
      std::string name = ui::path_name_part(w.form_path);
      if (ui::file_select(TITLE, dir, name, "frm", describe_form_file) != 0) return 0;
      if (names_open_database(name)) {
        error_message("The new form (and database) name must be different\n than the current database name");
        continue;
      }
      *new_name = name;
      return 'N';
    }
    if (k == 'A') {
      if (load_form_command(true, "Select Alternate Form for Build") != 0) return 0;
      // The check can only follow the load, because it looks at w.form_path. A refused form is
      // therefore already loaded, and a later Escape has to be followed by a reload in the caller.
      if (names_open_database(w.form_path)) {
        error_message("The alternate form (and new database) name must be\n different than the current database name");
        continue;
      }
      return 'A';
    }
    return 0;
  }
}

// The new copy of the form under its new name. False when the build ends.
bool save_new_form(const std::string& name) {
  forms::Workspace& w = workspace;
  forms::fdb_close();
  forms::form_file_close();
  w.form_dir = w.db_dir;
  w.form_path = name;
  forms::clear_field_cells();
  // The form is saved in its master state and prepared for data again afterwards. That second step
  // comes before the result is looked at, so it also happens when the save failed.
  forms::form_restore_master();
  const int saved = forms::form_save(name, false);
  forms::form_prepare_for_data();
  if (saved == 0) return true;
  // Only a positive result brings this message; a negative one ends the build without a word from
  // here.
  if (saved > 0) error_message("Error writing new form - aborting build");
  w.form_path = w.db_path;
  return false;
}

// The build dialog: the criteria installed and the index order answer;
// false after Escape.
bool ask_criteria(bool* index_order) {
  char criteria[EXPR_TEXT_MAX + 1];
  std::snprintf(criteria, sizeof criteria, "%s", selection.criteria_text.c_str());
  char order[2] = "N";
  ui::DialogField f[3];
  f[0] = {4, 1, EXPR_TEXT_MAX, nullptr, criteria, nullptr, nullptr, expression_keys};
  f[1] = {6, 1, 1, "Index order (Y/N)", order, nullptr, "YyNn"};
  if (ui::dialog_open(8, 78, f, "Build Database") != 0) return false;
  ui::work_print_at(1, 1, "Build new database with records that match the given criteria.");
  ui::work_print_at(2, 1, EXPRESSION_KEYS);
  ui::work_print_at(3, 1, "Enter selection criteria expression:");
  for (;;) {
    // Any earlier selection is dropped before each round, so Escape leaves none installed and a
    // rejected expression does not linger.
    drop_selection();
    if (ui::dialog_run(f) == 27) return false;
    selection.criteria_text = criteria;
    // A rejected expression reopens the dialog with the typed text still there, since the buffers
    // live outside the loop.
    if (ask_selection_criteria() != 0) continue;
    break;
  }
  ui::dialog_close(f);
  *index_order = order[0] == 'Y' || order[0] == 'y';
  return true;
}

}  // namespace

// Works in two passes. The first copies the plain fields and appends the record; the second
// handles pairs with a memo on either side, because a memo is written for a record number and the
// new record has none before it is appended. The record to copy must be the current one of the
// open table.
int copy_record_into(int new_table, const std::vector<int>& source) {
  forms::Workspace& w = workspace;
  const int db = w.db_handle;
  engine::table_select(db);
  const int32_t source_recno = engine::table_recno();
  // This pointer is used while the new table is selected, so it relies on the open table's buffer
  // staying in place and unchanged until the function returns.
  const char* from = engine::record_buffer();
  engine::table_select(new_table);
  engine::record_blank();
  const int count = engine::field_count();
  auto source_of = [&](int i) -> const engine::FieldDescriptor* {
    const int s = i < static_cast<int>(source.size()) ? source[static_cast<size_t>(i)] : -1;
    // Gives null for -1, for a field past the end of source and for a number outside the open
    // table. With source {2, -1}, new field 0 takes open field 2 and new field 1 stays blank.
    return s >= 0 && static_cast<size_t>(s) < w.table_fields.size() ? &w.table_fields[static_cast<size_t>(s)] : nullptr;
  };
  bool memo_pairs = false;
  for (int i = 0; i < count; ++i) {
    const engine::FieldDescriptor* s = source_of(i);
    if (!s) continue;
    const bool to_memo = engine::field_type(i) == 'M';
    if (to_memo || s->type == 'M') {
      memo_pairs = true;
      continue;
    }
    // Bytes are copied without conversion, up to the shorter length: 10 characters going into a
    // field of 20 leave the other 10 blank from record_blank, and 20 going into 10 lose their
    // right half.
    const size_t n = static_cast<size_t>(std::min<int>(engine::field_length(i), s->length));
    std::memcpy(engine::field_ptr(i), from + s->offset, n);
  }
  if (engine::table_write(0) < 0) {
    engine::unlock(-1);
    return -1;
  }
  if (!memo_pairs) return 0;
  // Read while the new table is still selected and straight after the append, so it is the number
  // of the record just added.
  const int32_t recno = engine::table_recno();
  std::string text(static_cast<size_t>(engine::MEMO_TEXT_MAX) + 1, '\0');
  for (int i = 0; i < count; ++i) {
    const engine::FieldDescriptor* s = source_of(i);
    engine::table_select(new_table);
    const bool to_memo = engine::field_type(i) == 'M';
    if (!s || (!to_memo && s->type != 'M')) continue;
    std::string value;
    if (s->type == 'M') {
      // s points into w.table_fields, so subtracting the start of the vector gives the open
      // table's field number.
      const int got = engine::memo_read(static_cast<int>(s - w.table_fields.data()), db, engine::MEMO_TEXT_MAX + 1,
                                        text.data(), source_recno);
      if (got < 0) return -1;
      value.assign(text.data(), static_cast<size_t>(got));
    } else {
      value.assign(from + s->offset, static_cast<size_t>(s->length));
    }
    engine::table_select(new_table);
    if (to_memo) {
      while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
      // A text of blanks only gets no memo at all, and the field stays as record_blank left it.
      if (value.empty()) continue;
      if (engine::memo_write(i, new_table, static_cast<int>(value.size()), value.data(), recno) < 0) return -1;
    } else {
      char* p = engine::field_ptr(i);
      const int length = engine::field_length(i);
      std::memset(p, ' ', static_cast<size_t>(length));
      // A memo longer than the field is cut: 300 characters going into a field of 50 keep the
      // first 50. A shorter one is padded by the memset above.
      std::memcpy(p, value.data(), std::min(value.size(), static_cast<size_t>(length)));
      // Rewrites the appended record by its number; writing with 0, as in the first pass, would
      // append another one.
      if (engine::table_write(recno) < 0) return -1;
    }
  }
  return 0;
}

void database_build_command() {
  forms::Workspace& w = workspace;
  if (!require_db_form()) return;
  std::string new_name;
  const char choice = choose_form(&new_name);
  // Every way out from here loads the database's own form again.
  auto finish = [&w] {
    engine::table_select(w.db_handle);
    w.form_path = w.db_path;
    w.form_dir = w.db_dir;
    forms::open_form_for_database(w.db_path);
  };
  if (choice == 0) {
    // The user may have loaded an alternate form, had its name refused and then given up; only
    // then is there a form to put back.
    if (lower(w.form_path) != lower(w.db_path)) finish();
    return;
  }

  // The new table's fields: the form's fields, typed like the fields they
  // are bound to.
  std::vector<engine::FieldDescriptor> fields;
  std::vector<std::string> names = w.form_field_names;
  if (forms::table_fields_from_form(w.form_field_count, w.form_fields, names, w.table_fields, &fields,
                                    forms::TableFieldsVariant::keep_bound_types) != 0) {
    finish();
    return;
  }
  if (field_setup(fields, names, choice == 'N') != 0) {
    finish();
    return;
  }
  // The form is saved only after the field list was accepted, so giving up in the field setup
  // writes no form file.
  if (choice == 'N' && !save_new_form(new_name)) {
    finish();
    return;
  }
  // source[i] is read from form field i, so the list may not be longer than the form's: 12 fields
  // with 10 form fields become 10.
  const size_t count = std::min(fields.size(), static_cast<size_t>(w.form_field_count));
  fields.resize(count);
  names.resize(count);
  w.form_field_names = names;
  forms::fdb_write(w.form_path, names);
  // Field i of the new table takes what form field i is bound to.
  std::vector<int> source(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const forms::FormField& f = w.form_fields[i];
    if (f.bound && f.table_field >= 0 && f.table_field < w.table_field_count) source[i] = f.table_field;
  }

  engine::table_select(w.db_handle);
  // Remembered before index_unselect can drop it, and selected again on the common way out below.
  const int previous_index = w.active_index;
  uint32_t found = 0, written = 0;
  // Goes round again only when no record matches, so that the criteria can be changed; every other
  // outcome leaves the loop.
  for (;;) {
    bool index_order = false;
    if (!ask_criteria(&index_order)) break;
    engine::table_select(w.db_handle);
    if (!index_order) engine::index_unselect();
    const std::string target = w.form_path + ".dbf";
    ui::ui_push(1);
    const bool go = ui::ask_yes_no(("Building " + target + ".\n Build new database").c_str()) != 0 &&
                    (!ui::file_exists(target) ||
                     ui::ask_yes_no("This database already exists.  Do you want to overwrite it") != 0);
    ui::ui_pop();
    if (!go) break;

    engine::table_select(w.db_handle);
    if (engine::lock_table_and_indexes() != 0) break;
    const int made = engine::table_create(target, fields.data(), static_cast<int>(fields.size()));
    if (made < 0) {
      engine::table_select(w.db_handle);
      engine::unlock(-1);
      break;
    }
    // Uses made to close the new table, then selects the open table again so that unlock is
    // applied to that one.
    auto discard_new_table = [&] {
      engine::table_select(made);
      engine::table_close();
      engine::table_select(w.db_handle);
      engine::unlock(-1);
    };
    engine::table_select(w.db_handle);
    int r = engine::table_top_filtered();
    if (engine::table_record_count() <= 0) {
      ui::msg_database_empty();
      discard_new_table();
      break;
    }
    if (r == engine::MOVE_AT_TOP || r == engine::MOVE_AT_END) {
      discard_new_table();
      ui::msg_no_records_match();
      continue;
    }
    bool all = false;
    // This counts all records of the open table, not just the matching ones, so progress may stop
    // early: 200 matches among 10000 end at 200 of 10000.
    const uint32_t total = static_cast<uint32_t>(std::max<int32_t>(engine::table_record_count(), 0));
    while (r == 0) {
      engine::table_select(w.db_handle);
      // Counts each record reached, including those answered with N or Escape. Five reached and
      // two refused are reported as 5 found, 3 written.
      ++found;
      show_record_in_form();
      int answer = 'Y';
      if (!all) {
        ui::notice_close();
        answer = ask_record_action("Write out this record");
        if (answer == 27) break;
        if (answer == 'A') {
          all = true;
          ui::notice_open(TITLE, "Building with all selected records ..");
        }
      }
      if (answer != 'N') {
        if (copy_record_into(made, source) != 0) break;
        ++written;
        ui::show_progress(written, total);
        if (ui::check_escape()) {
          w.last_status = -10;
          break;
        }
      }
      // The next selected record may be far: the user sees that it is
      // looked for.
      if (!all) ui::notice_open(TITLE, "Searching ..");
      // copy_record_into can leave the new table selected, and skipping must move through the open
      // one.
      engine::table_select(w.db_handle);
      r = engine::table_skip_filtered(1);
    }
    ui::notice_close();
    // The calculations go with the new database under the names they have
    // here: those whose fields it has take effect when it is opened.
    engine::table_select(w.db_handle);
    // The empty list gives the new database no indexes. The read that follows takes the
    // description, calculations and Index List from the open database's own companion file again.
    write_companion(w.table_field_count, {}, w.field_calcs, w.table_fields, w.form_path);
    read_companion(w.table_field_count, &w.index_count, &w.index_list, &w.field_calcs, w.db_path);
    if (w.field_calcs.size() != static_cast<size_t>(w.table_field_count))
      w.field_calcs.resize(static_cast<size_t>(w.table_field_count));
    engine::table_select(made);
    engine::unlock(-1);
    engine::table_close();
    break;
  }
  // Every break above arrives here, so the selection, index order and locks are put back whether
  // or not anything was built.
  drop_selection();
  engine::table_select(w.db_handle);
  engine::index_select(previous_index);
  engine::unlock(-1);
  if (found > 0) {
    char text[120];
    std::snprintf(text, sizeof text, "%lu records found, %lu of them were written", static_cast<unsigned long>(found),
                  static_cast<unsigned long>(written));
    ui::MessagePage page{TITLE, "", {text}};
    ui::message_page('A', -1, page, {}, 0);
  }
  finish();
}

}  // namespace database
