// Form memory: the grids allocated for the configured capacity, and the
// Create New Form and Resize Form dialogs.
#pragma once

namespace forms {

// Brings the allocated capacity to the configured one (asking first when a
// form is loaded).
void form_memory_resize();
// From now on every configuration applied brings the capacity to its
// maximum form size and shows the form's cells in its colours.
void form_memory_follow_config();
// Allocates the grids for lines by columns, releasing the old ones; false
// (capacity 0 by 0) when memory ran out.
bool form_memory_allocate(int lines, int columns);
// True when the capacity is at least 64 lines by 60 columns; otherwise the
// out-of-memory message and false.
bool form_memory_ok();

// The first failing size check of the two dialogs, or null.
// resize selects the Resize Form wording of the too-many-lines message.
const char* form_size_problem(int lines, int columns, bool resize);

// Create New Form: 0 set up, -10 Escape, -1 the dialog could not open.
int form_new();
// Resize Form (the editor's F2): 0 changed, -10 Escape, -1 no dialog.
int form_resize();

}  // namespace forms
