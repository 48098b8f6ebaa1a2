// Loading a chosen form.
#include "database/load_form.h"

#include <string>

#include "database/workspace_ops.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"

namespace database {

using forms::workspace;

int load_form_command(int keep_database, const char* title) {
  forms::Workspace& w = workspace;
  if (!forms::form_memory_ok()) return -1;
  std::string dir = w.form_dir;
  std::string name;
  const int chosen = ui::file_select(title, dir, name, "frm", forms::form_read_description);
  w.last_status = static_cast<int16_t>(chosen);
  if (chosen != 0) return -1;
  if (!keep_database && w.db_handle >= 0 && ui::ask_yes_no("Close active database before loading form")) close_all();
  // The directory is taken over only after a form was chosen, so a cancelled dialog leaves
  // form_dir unchanged.
  w.form_dir = dir;
  const int r = forms::open_form_for_database(name);
  if (r == 0) {
    // form_path is set only after a successful load, so the reload below still names the form used
    // before.
    w.form_path = name;
    return 0;
  }
  if (w.db_handle >= 0 && !w.form_path.empty()) forms::open_form_for_database(w.form_path);
  // A positive failure code becomes -1, so callers can test for a negative result.
  return r < 0 ? r : -1;
}

}  // namespace database
