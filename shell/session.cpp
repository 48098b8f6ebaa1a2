// One run of the program and the exit question.
#include "shell/session.h"

#include "ui/dialogs.h"

namespace shell {

ShellState state;

void exit_confirmation() {
  if (ui::ask_yes_no("Exit Pendrix DataBase.  Are you sure")) state.quit = true;
  state.last_command = 200;
}

void shell_reset() { state = ShellState{}; }

}  // namespace shell
