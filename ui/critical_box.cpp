// The Critical Error box.
#include "ui/critical_box.h"

#include <string>

#include "platform/shutdown.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

namespace {

// Asks the user whether a failed device call is to be given up or tried again, and hands the
// answer back to the platform layer. critical_install hooks critical_handler in and keeps the
// handler it replaces. critical_handler then fills a box from the error's code, path and area,
// waits for A or R, and reports the choice twice: in its return value and in
// platform::critical_abort.
platform::CriticalHandler kept_handler = nullptr;
bool installed = false;

const char* const NAMES[15] = {
    "Write protect", "Unknown unit", "Not ready", "Invalid command", "Data (CRC)",
    "Invalid command", "Seek", "Non-MS-DOS disk", "Sector not found", "Printer out of paper",
    "Write fault", "Read fault", "General failure", "Invalid disk change", "Unknown",
};

const char* area_name(int area) {
  switch (area) {
    case platform::AREA_SYSTEM: return "MS-DOS";
    case platform::AREA_FAT: return "File Allocation Table";
    case platform::AREA_ROOT: return "Root Directory";
    default: return "Files Area";
  }
}

// A path shortened from the left to fit n columns.
std::string fit(const std::string& path, size_t n) {
  if (path.size() <= n) return path;
  // With n 44, a path of 60 characters keeps its last 41, and the dots bring it back to 44. n must
  // be at least 3, or the subtraction wraps.
  return "..." + path.substr(path.size() - (n - 3));
}

}  // namespace

const char* device_error_name(int code) {
  // Keeps the index inside the 15 names: -1 and 20 both become 14.
  if (code < 0 || code > 14) code = 14;
  return NAMES[code];
}

void critical_install(int on) {
  // Without the installed test a second install would keep critical_handler itself as the handler
  // to put back.
  if (on && !installed) {
    kept_handler = platform::set_critical_handler(critical_handler);
    installed = true;
  } else if (!on && installed) {
    platform::set_critical_handler(kept_handler);
    installed = false;
  }
}

platform::CriticalAction critical_handler(const platform::CriticalError& error) {
  // While the program is shutting down nobody can be asked.
  if (platform::shutdown_running()) {
    platform::critical_abort = 1;
    return platform::CriticalAction::fail;
  }
  ui::ui_push(1);
  ui::Window box;
  ui::window_create(ui::OPEN_PLAIN, 7, 16, ui::message_border_attr(), ui::BORDER_DOUBLE, ui::message_attr(), 64, 13,
                    &box);
  ui::window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title("Critical Error ").c_str(), &box);
  ui::window_buffer_printf(&box, "\n %s error ", device_error_name(error.code));
  if (error.disk) {
    // Linux has no drive letters: the box names the file instead.
    ui::window_buffer_printf(&box, "%s", error.writing ? "writing" : "reading");
    // Borders at columns 16 and 64 leave 47 between them; the blank, 44 characters of path and the
    // full stop take 46.
    if (!error.path.empty()) ui::window_buffer_printf(&box, "\n %s", fit(error.path, 44).c_str());
    // Codes 0 to 2 leave the area out; code 4, for one, goes on to name it.
    if (error.code >= 0 && error.code <= 2)
      ui::window_buffer_printf(&box, ".\n");
    else
      ui::window_buffer_printf(&box, ".\n Problem occurred in %s.", area_name(error.area));
  } else {
    ui::window_buffer_printf(&box, "occurred");
  }
  ui::window_buffer_printf(&box, "\n Select A)bort or R)etry: ");
  ui::beep_error();
  ui::window_show(&box);
  ui::cursor_show();
  uint16_t k;
  for (;;) {
    k = ui::read_key_raw();
    // Raw keys are upper-cased here, so 'r' is taken as 'R'.
    if (k >= 'a' && k <= 'z') k = static_cast<uint16_t>(k - 'a' + 'A');
    if (k == 'A' || k == 'R') break;
    ui::beep_error();
  }
  ui::window_hide(&box);
  ui::window_free(&box);
  ui::ui_pop();
  platform::critical_abort = k == 'A' ? 1 : 0;
  return k == 'A' ? platform::CriticalAction::fail : platform::CriticalAction::retry;
}

}  // namespace ui
