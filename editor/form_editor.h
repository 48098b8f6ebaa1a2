// The form editor's screen: the form in the window of lines 1 to 23, drawn
// from what the commands changed, the two status lines, the cursor, the key
// tables of its modes and the Form Editor Menu.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "ui/menu.h"

namespace editor {

// What the status lines show, so that a key writes only the values that changed.
struct StatusShown {
  int line = -1;
  int column = -1;
  int ascii = -1;
  int attr = -1;
  int insert = -1;
};

// Draws what the commands changed (and clears the record of it), the
// status lines and the cursor: the screen's part of every key.
void draw_editor(EditorState& st, StatusShown& shown);

class EditorScreen {
 public:
  explicit EditorScreen(EditorUi& ui) : ui_(ui) {}

  // The editor started on the loaded form, everything to be drawn.
  void start();
  // One key: the command of its row in the table of the mode (or the
  // character typed). False once the editor ended.
  bool key(uint16_t key);
  // The cells the commands changed, the status lines and the cursor.
  void draw();

  EditorState& state() { return st_; }

 private:
  EditorUi& ui_;
  EditorState st_;
  StatusShown shown_;
};

// Runs the editor on the loaded master form until SaveExit or Abort, over
// the whole screen, which it gives back as it found it.
void form_editor(EditorUi& ui);

// The Form Editor Menu: its bar, and the key an item sends (0 for the
// items that send none: the Manual items and ResumeEd).
const ui::MenuBar& editor_menu_bar();
uint16_t editor_menu_key(int code);

}  // namespace editor
