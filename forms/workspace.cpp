// The workspace record and its reset.
#include "forms/workspace.h"

#include "engine/lock.h"
#include "forms/field_names.h"
#include "forms/form_file.h"

namespace forms {

Workspace workspace;

void workspace_reset() {
  form_file_close();
  fdb_close();
  if (workspace.dbr_handle >= 0) engine::share_close(workspace.dbr_handle);
  form_release_fields();
  workspace = Workspace{};
}

}  // namespace forms
