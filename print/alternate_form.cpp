// Loading an alternate form for a print command and the own form after it.
#include "print/alternate_form.h"

#include "database/navigate.h"
#include "engine/index.h"
#include "engine/table.h"
#include "forms/field_names.h"
#include "forms/workspace.h"
#include "ui/filesel.h"

namespace print {

using forms::workspace;

// Swaps another form into the global workspace for a print command and brings the database's own
// back on destruction. The constructor only notes the active index; open and open_stored load a
// form and set touched_. Without that mark the destructor does nothing.
AlternateForm::AlternateForm(Index index)
    : restore_index_(index == Index::restore),
      previous_index_(workspace.active_index),
      previous_index_name_(workspace.active_index_name) {}

AlternateForm::~AlternateForm() {
  if (!touched_) return;
  forms::Workspace& w = workspace;
  forms::open_form_for_database(w.form_path);
  w.alt_form_in_use = 0;
  if (w.db_handle < 0) return;
  engine::table_select(w.db_handle);
  if (restore_index_) {
    // The index may have been closed meanwhile; then none is made active.
    const bool still_open = previous_index_ >= 0 && engine::index_handle(previous_index_) != nullptr;
    engine::index_select(still_open ? previous_index_ : -1);
    w.active_index = still_open ? previous_index_ : -1;
    w.active_index_name = still_open ? previous_index_name_ : "";
  }
  database::show_current_record();
}

int AlternateForm::open(const std::string& path) {
  workspace.alt_form_dir = ui::path_dir_part(path);
  workspace.alt_form_path = path;
  return open_stored();
}

int AlternateForm::open_stored() {
  // Set before loading, so that the own form comes back even after a failed load.
  touched_ = true;
  const int r = forms::open_form_for_database(workspace.alt_form_path);
  workspace.alt_form_in_use = 1;
  return r;
}

}  // namespace print
