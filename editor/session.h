// Saving, leaving and printing from the form editor, and what the commands
// that run the editor do to the form and its file before and after it.
#pragma once

#include "editor/editor_state.h"
#include "editor/editor_ui.h"

namespace editor {

// Asks the description and the file name, then saves the form; the editor
// goes on. On success the form is the saved file's, held for this user.
void save_form(EditorState& st, EditorUi& ui);  // Ctrl-S, Ctrl-K S
// Saves (asking first when nothing changed) and ends the editor.
void save_exit(EditorState& st, EditorUi& ui);  // F10, Alt-X
// Ends the editor without saving (asking first when something changed).
void abort_edit(EditorState& st, EditorUi& ui);  // Alt-Q
// Print setup, then the form printed once as a form for data.
void print_form(EditorState& st, EditorUi& ui);  // Alt-P, Ctrl-K P

// Before the editor runs on the loaded form: the values in its fields are
// blanked, it becomes a master form again, its file is held for this user
// alone (so nobody takes auto numbers while it is edited) and the auto
// number is read again from the file. 0 when the editor may run; -1 when
// the file could not be held or its number read (the message shown). A
// form without a file yet (Form-New) needs none of this.
int editor_session_begin();
// After the editor (or after a begin that failed): the form file is shared
// again, the form counts as not loaded with its names not bound, and the
// form on file is opened again for the database. The result of that open,
// or -1 when the form has no file.
int editor_session_end();

}  // namespace editor
