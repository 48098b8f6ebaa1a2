// The interface's handlers and the engine's reporter.
#include "ui/interface.h"

#include "engine/reporter.h"
#include "ui/dialog_reporter.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/macros.h"
#include "ui/manual.h"
#include "ui/run_program.h"
#include "ui/screen.h"
#include "ui/settings.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

namespace {

// F1 opens the manual at the help context, unless the manual itself reads
// the keys.
bool help() {
  if (manual_help_active) return false;
  show_manual(1);
  return true;
}

}  // namespace

void install_handlers() {
  KeyHandlers h = key_handlers();
  h.help = help;
  h.macro_menu = macro_menu_key;
  h.macro_key = macro_key;
  h.recording = macro_flash_recording;
  set_key_handlers(h);
  set_memory_report(msg_out_of_memory);
}

void ui_reset() {
  settings_reset();
  uistate_reset();
  windows_reset();
  dialogs_reset();
  screen_reset();
  keyboard_reset();
  manual_reset();
  lineedit_reset();
  set_memory_report(nullptr);
}

void install_interface() {
  install_handlers();
  set_shell_command(command_shell);
  static DialogReporter reporter;
  engine::set_reporter(&reporter);
}

}  // namespace ui
