// Child programs and the Ctrl+X shell.
#include "ui/run_program.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/child.h"
#include "platform/display.h"
#include "platform/os.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/settings.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using platform::SpawnError;

// Runs other programs with the terminal handed over to them, and takes it back afterwards.
// run_program either starts the program itself through run_direct or gives the shell a line built
// by swap_command_line. Failures travel as message texts, where an empty text means the child was
// started, and run_program shows them only once it has the display again. The name "command"
// stands for the user's shell throughout, which is how command_shell opens one.
std::string command_interpreter() {
  const char* shell = std::getenv("SHELL");
  if (shell && *shell && access(shell, X_OK) == 0) return shell;
  return "/bin/sh";
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// text becomes '', which still counts as one word.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

namespace {

// The case is ignored, so "COMMAND" means the shell as well.
bool is_command(const std::string& program) { return strcasecmp(program.c_str(), "command") == 0; }

// A message naming the program: the text before and after its name.
std::string message(const char* before, const std::string& program, const char* after) {
  return before + program + after;
}

// The first list is taken by value and extended, so the caller's arguments stay as they were.
std::vector<std::string> with_args(std::vector<std::string> argv, const std::vector<std::string>& arguments) {
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Starts the program itself; the failure message, or "" when it ran.
std::string run_direct(const std::string& program, const std::vector<std::string>& arguments) {
  if (is_command(program)) {
    const std::string shell = command_interpreter();
    // The first element is the child's own name, argv[0]; the arguments follow it.
    const platform::SpawnResult r = platform::spawn_and_wait(shell, with_args({shell}, arguments));
    if (r.error == SpawnError::none) return "";
    if (r.error == SpawnError::no_memory) return message("Not enough memory to run '", program, "'");
    return message("Unable to run '", program, "'");
  }
  const std::string path = platform::find_on_path(program, true);
  if (path.empty()) {
    // A script of that name that is not marked executable is run by the
    // shell, as a batch file was.
    const std::string script = platform::find_on_path(program, false);
    if (script.empty()) return message("Unable to find the '", program, "' program");
    const platform::SpawnResult r = platform::spawn_and_wait("/bin/sh", with_args({"/bin/sh", script}, arguments));
    return r.error == SpawnError::none ? "" : message("Unable to run '", program, "'");
  }
  // The file found on the path is what runs, while the child sees the name as the caller gave it
  // in argv[0].
  const platform::SpawnResult r = platform::spawn_and_wait(path, with_args({program}, arguments));
  switch (r.error) {
    case SpawnError::none: return "";
    case SpawnError::no_memory: return message("Not enough memory to run '", program, "'");
    case SpawnError::not_found: return message("Unable to find the '", program, "' program");
    case SpawnError::not_executable:
    case SpawnError::bad_format: return message("'", program, "' has an invalid format and is not executable");
    case SpawnError::other: break;
  }
  return message("Unable to run '", program, "'");
}

}  // namespace

// Builds one line for "sh -c", which is why the name and the arguments are quoted. With drive D,
// no expanded memory, program edit and argument "a b" it gives: swap -lD -d 'edit' 'a b'.
std::string swap_command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = "swap ";
  const char drive = settings.swap_drive;
  // Any value that is not a letter, such as the default 0, leaves the drive option out.
  if ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) {
    line = "swap -l";
    line += drive;
    line += ' ';
  }
  if (!settings.swap_use_ems) line += "-d ";
  // For the shell no program name is put on the line, only the arguments.
  if (!is_command(program)) line += shell_quote(program);
  line += ' ';
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) line += ' ';
    line += shell_quote(arguments[i]);
  }
  return line;
}

int run_program(bool swap, const std::string& program, const std::vector<std::string>& arguments) {
  // Text still buffered in this process is written out before the child can write its own.
  std::fflush(nullptr);
  // The state is saved before the help context and the cursor are changed, so that ui_pop brings
  // the caller's back.
  ui::ui_push(1);
  ui::help_set({1001});
  ui::cursor_half();
  const std::string dir = platform::current_dir();

  platform::present();
  platform::display().hand_over();
  std::string failure;
  if (swap) {
    const std::string shell = command_interpreter();
    // Only a failure to start the shell is seen here; what the shell makes of the line shows in
    // its exit status, which is not looked at.
    const platform::SpawnResult r = platform::spawn_and_wait(shell, {shell, "-c", swap_command_line(program, arguments)});
    if (r.error != SpawnError::none) failure = message("Unable to swap and run '", program, "'");
  } else {
    failure = run_direct(program, arguments);
  }
  // This has to come before error_box, which needs the display to show the message.
  platform::display().take_back();
  // A child cannot change this process's directory, but a helper run in
  // this process might have: go back to where we were.
  if (!dir.empty() && chdir(dir.c_str()) != 0) failure = message("Unable to return to the directory after '", program, "'");

  int result = 0;
  if (!failure.empty()) {
    ui::cursor_normal();
    ui::error_box(failure.c_str());
    result = -1;
  }
  ui::ui_pop();
  return result;
}

void command_shell() {
  // The scope puts the state back on the early return too. run_program saves another state inside
  // it, so a shell needs two places on the stack.
  ui::UiScope scope(1);
  ui::Window cover;
  if (ui::window_open_checked(0, 0, 24, ui::make_attr(colours().main_bg, colours().main_fg),
                              ui::make_attr(colours().main_bg, colours().main_fg), 79, &cover) != 0) {
    return;
  }
  // The blank border has to be in place before the window is shown, so that no frame is drawn
  // round the shell's screen.
  std::memcpy(cover.border_chars, ui::BORDER_BLANK, sizeof cover.border_chars);
  ui::window_show(&cover);
  ui::screen_clear_plain();
  // The banner on the second line, centred; the shell starts on
  // the line after the banner.
  ui::screen_printf_at(1, 0, 7, "%s", "                   Type exit to return to Pendrix DataBase");
  platform::bios_set_cursor_pos(2, 0);
  // With no arguments the shell gets nothing but its own name and so starts interactively.
  run_program(settings.swap_for_shell, "command", {});
  ui::window_hide(&cover);
  ui::window_free(&cover);
}

}  // namespace ui
