// Adding and revising records through the form, the Record Menu, the
// record viewer with its modes, and the menu commands that start them.
#pragma once

namespace records {

// Revise-Add: new records through the form until the user leaves the
// Record Menu.
void revise_add();
// "A", "R", "P", "L", "F" or "E" (Esc counts as "E").
char record_menu();
// The current record revised through the form, holding its lock: 0 saved,
// 27 abandoned (the stored values shown again), -1 when it could not be
// read.
int revise_current_record();
// Runs the viewer in the mode of browse_mode until F10 or Esc.
void record_viewer();

// The commands: Revise-Add, Revise-Edit, View-Look, View-Search,
// View-Match, View-Query, Index-Find Dup.
void revise_edit_command();
void view_look_command();
void view_search_command();
void view_match_command();
void view_query_command();
void find_dup_command();

}  // namespace records
