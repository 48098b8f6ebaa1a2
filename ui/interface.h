// The interface put together at start-up: the screens that the window and
// key levels open for every screen (help, macros, the out-of-memory
// message, the shell), and the engine's reports through the dialogs.
#pragma once

namespace ui {

// Hands the key reader its F1, Alt+= and macro screens, the recording
// notice, and ui_push the message it shows when memory runs out.
void install_handlers();

// install_handlers, the Ctrl+X shell, and the dialog reporter for the
// engine: what start-up does once the screen is up.
void install_interface();

// The whole interface back to its start, for tests: no windows, an empty
// stack and help context, the normal cursor, no handlers, the keyboard
// and the settings of before start-up.
void ui_reset();

}  // namespace ui
