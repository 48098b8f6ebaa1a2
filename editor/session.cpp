// Saving, leaving and printing from the form editor.
#include "editor/session.h"

#include <cstring>
#include <string>

#include "engine/lock.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"

namespace editor {

using forms::form;
using forms::workspace;

namespace {

// The dialogs cover the editor's screen.
void redraw_all(EditorState& st) {
  st.damage.view = true;
  st.damage.status = true;
}

// After a save that failed: the save let go of the form's own file (and
// may have opened the file it meant to replace in its place); the editor
// holds its own file again, so that nobody takes auto numbers meanwhile.
void hold_own_file() {
  if (workspace.form_path.empty())
    forms::form_file_close();
  else
    engine::side_take_for_update(workspace.form_path, "frm", &workspace.frm_handle);
}

// The description, the file name and the save. True when the form was saved.
bool save_steps(EditorState& st, EditorUi& ui) {
  char description[sizeof form.description];
  std::memcpy(description, form.description, sizeof description);
  const bool asked = ui.ask_description(description, sizeof description);
  redraw_all(st);
  if (!asked) return false;
  std::string path = workspace.form_path;
  if (!ui.choose_form_path(path) || path.empty()) return false;
  std::memset(form.description, 0, sizeof form.description);
  std::memcpy(form.description, description, strnlen(description, forms::FORM_DESCRIPTION_MAX));
  // The form's own file is replaced without asking.
  if (forms::form_save(path, path == workspace.form_path) != 0) {
    hold_own_file();
    return false;
  }
  workspace.form_path = path;
  workspace.form_loaded = 1;
  // The save leaves the file shared; the editor holds it again for as long
  // as it runs, or another user could take auto numbers that the next save
  // would write back over.
  engine::side_take_for_update(path, "frm", &workspace.frm_handle);
  st.modified = false;
  return true;
}

}  // namespace

void save_form(EditorState& st, EditorUi& ui) { save_steps(st, ui); }

void save_exit(EditorState& st, EditorUi& ui) {
  if (!st.modified && !ui.ask_yes_no("Form was not changed.  Save anyway")) {
    st.done = true;
    return;
  }
  if (save_steps(st, ui)) st.done = true;
}

void abort_edit(EditorState& st, EditorUi& ui) {
  if (st.modified && !ui.ask_yes_no("Form has been changed.  Abort")) return;
  st.done = true;
}

void print_form(EditorState& st, EditorUi& ui) {
  const forms::FormPrintSettings before = form.print;
  const bool print = ui.print_setup();
  redraw_all(st);
  // The setup keeps its choices in the form's print settings, which are
  // saved with the form.
  if (std::memcmp(&before, &form.print, sizeof before) != 0) st.modified = true;
  if (!print) return;
  forms::form_prepare_for_data();
  ui.print_form_once();
  forms::form_restore_master();
}

int editor_session_begin() {
  forms::Workspace& w = workspace;
  if (form.kind == forms::FORM_FILLED) forms::clear_field_cells();
  forms::form_restore_master();
  if (w.form_path.empty()) return 0;
  if (engine::side_take_for_update(w.form_path, "frm", &w.frm_handle) != 0) return -1;
  if (forms::auto_number_reload(w.form_path) != 0) return -1;
  forms::auto_number_next(false);
  return 0;
}

int editor_session_end() {
  forms::Workspace& w = workspace;
  if (w.frm_handle >= 0 && !w.form_path.empty()) engine::side_return_shared(w.form_path, "frm", &w.frm_handle);
  w.form_loaded = 0;
  w.names_ok = 0;
  if (w.form_path.empty()) return -1;
  return forms::open_form_for_database(w.form_path);
}

}  // namespace editor
