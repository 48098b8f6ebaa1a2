// Form-New and Form-Edit.
#include "records/form_edit.h"

#include <string>

#include "database/commands.h"
#include "database/workspace_ops.h"
#include "editor/form_editor.h"
#include "editor/screen_ui.h"
#include "editor/session.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "print/editor_print.h"
#include "records/form_setup.h"
#include "ui/dialogs.h"

namespace records {

namespace {

using forms::workspace;

// The editor's questions on the screen, with printing.
class ProgramEditorUi final : public editor::ScreenUi {
 public:
  bool print_setup() override { return print::editor_print_setup(); }
  void print_form_once() override { print::editor_print_form(); }
};

void run_editor() {
  ProgramEditorUi ui;
  editor::form_editor(ui);
}

}  // namespace

void form_new_command() {
  forms::Workspace& w = workspace;
  if (!forms::form_memory_ok()) return;
  // No leaves the database and its form as they are: the question says
  // they must be closed first.
  if (w.db_handle >= 0) {
    if (!ui::ask_yes_no("All currently open files must be closed\n before creating a new form.\n Close all open files"))
      return;
    database::close_all();
  }
  if (forms::form_new() != 0) return;
  // The new form has no file and no fields until the editor saves it.
  w.form_path.clear();
  forms::form_file_close();
  forms::form_release_fields();
  w.form_loaded = 0;
  w.names_ok = 0;
  run_editor();
  editor::editor_session_end();
  if (w.form_loaded && ui::ask_yes_no("Set up form field names now")) form_setup_command();
}

void form_edit_command() {
  forms::Workspace& w = workspace;
  if (!forms::form_memory_ok()) return;
  if (!w.form_loaded) {
    std::string chosen;
    const int r = database::load_form_command(false, "Select Master Form to Edit", &chosen);
    w.last_status = static_cast<int16_t>(r);
    if (r != 0 && r != -9) return;
    // A form without a field area is edited too (so that one can be made):
    // it is the form chosen, even where a database's own form came back.
    if (r == -9) {
      if (forms::form_load(chosen) != forms::LOAD_OK) return;
      w.form_path = chosen;
    }
  }
  if (editor::editor_session_begin() == 0) run_editor();
  editor::editor_session_end();
}

}  // namespace records
