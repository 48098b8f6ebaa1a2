// quorl.cnf and the command-line switches.
#include "config/config_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/memo.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace config {

namespace {

std::vector<ApplyHook> apply_hooks;

enum class Read { missing, bad, good };

// The file's 3336 bytes, when it is exactly that long and reads whole.
Read read_image(const std::string& path, uint8_t* image) {
  platform::Files& fs = platform::files();
  std::string found;
  if (!fs.find_existing(path, &found).ok()) return Read::missing;
  platform::FileHandle h;
  if (!platform::FileHandle::open(fs, found, platform::Access::read, platform::Share::deny_none,
                                  platform::Create::open_existing, &h)
           .ok())
    return Read::bad;
  uint64_t size = 0;
  if (!fs.size(h.get(), &size).ok() || size != CONFIG_RECORD_SIZE) return Read::bad;
  size_t got = 0;
  if (!fs.read(h.get(), 0, image, CONFIG_RECORD_SIZE, &got).ok() || got != CONFIG_RECORD_SIZE) return Read::bad;
  if (!h.close().ok()) return Read::bad;
  return Read::good;
}

// Users may type DOS paths; "\" separates names here as "/" does.
std::string linux_path(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

int config_load(int ask) {
  uint8_t image[CONFIG_RECORD_SIZE];
  const Read r = read_image(paths.config_path, image);
  if (r == Read::good && image[0] == 1) {
    config_from_image(image, edit_config);
    config_apply();
    if (ask) ui::screen_clear();
    return 0;
  }
  edit_config = active_config;
  if (ask) {
    ui::error_box2(paths.config_path.c_str(), "Disk error or bad configuration file/path");
    return -1;
  }
  if (r == Read::missing) return 1;
  ui::plain_message("\nINVALID CONFIG FILE: " + paths.config_path + "\nPress any key to continue ...");
  return -1;
}

void config_apply() {
  ConfigRecord& e = edit_config;
  if (e.max_form_lines < 64 || e.max_form_columns < 60) {
    e.max_form_lines = 132;
    e.max_form_columns = 132;
  }
  // The program directory is where this program was started from: a
  // record read from a file (saved with it empty, or made on another
  // machine) must not send the manual and the other program files elsewhere.
  char program_dir[CONFIG_DIR_SIZE];
  std::memcpy(program_dir, active_config.program_dir, CONFIG_DIR_SIZE);
  active_config = e;
  std::memcpy(active_config.program_dir, program_dir, CONFIG_DIR_SIZE);
  printer_port_in_use = active_config.printer_port;
  std::memset(e.program_dir, 0, sizeof e.program_dir);
  apply_to_interface();
  engine::memo_set_type(active_config.dbase4_memo ? engine::MEMO_TYPE_IV : engine::MEMO_TYPE_III);
  for (ApplyHook hook : apply_hooks) hook(active_config);
}

void config_on_apply(ApplyHook hook) {
  if (std::find(apply_hooks.begin(), apply_hooks.end(), hook) == apply_hooks.end()) apply_hooks.push_back(hook);
}

void read_switches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char kind = arg.size() >= 4 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : 0;
    if (arg.size() >= 4 && arg[0] == '/' && arg[2] == '=' && (kind == 'C' || kind == 'M')) {
      if (kind == 'C')
        paths.config_path = linux_path(arg.substr(3));
      else
        ui::keyboard.macro_file_path = linux_path(arg.substr(3));
      continue;
    }
    ui::plain_message("\nINVALID COMMAND SWITCH: " + arg + "\nPress any key to continue ...");
  }
  config_load(0);
}

void config_file_reset() { apply_hooks.clear(); }

}  // namespace config
