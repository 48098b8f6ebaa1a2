// The rows of the form editor's key tables: each names the key and the
// command it runs, for the editor's screen and for the choosers it opens.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "ui/key_bindings.h"

namespace editor {

// What the rows of the editor's tables act on: the editor and its screen.
struct EditorContext {
  EditorState& st;
  EditorUi& ui;
};
using EditorKey = ui::KeyBinding<EditorContext>;

// The action of a row that runs a command: the editor goes on with the
// next key unless the command ended it.
template <EditorCommand C>
ui::KeyResult run(EditorContext& c, uint16_t) {
  C(c.st, c.ui);
  return c.st.done ? ui::KeyResult::leave : ui::KeyResult::stay;
}

}  // namespace editor
