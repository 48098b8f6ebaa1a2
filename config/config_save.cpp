// Config-Retain and Config-Install.
#include "config/config_save.h"

#include <algorithm>
#include <cstring>

#include "config/config_file.h"
#include "config/config_record.h"
#include "platform/file_modes.h"
#include "platform/files.h"
#include "ui/filesel.h"
#include "ui/manual.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace config {

namespace {

// Shortest entry field of the save page: config_save gives a 45-character path a field of 60, and
// widens it for longer paths up to ui::PATH_MAX_CHARS.
constexpr int SAVE_PATH_LENGTH = 60;

// Strips spaces at both ends and keeps inner ones: "  a b " has first 2 and last 4, so 3
// characters remain. Nothing but spaces gives "", which config_write_file refuses.
std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// True when a file can be made in the directory of path and can take the
// place of the one there.
bool can_replace(const std::string& path) {
  // The directory is tested even when the file exists, because saving makes a new file there and
  // renames it; a file not there yet counts as replaceable.
  if (!platform::dir_writable(ui::path_dir_part(path))) return false;
  std::string found;
  return !platform::files().find_existing(path, &found).ok() || platform::file_writable(found);
}

void bad_save_page(const std::string& path) {
  ui::beep_error();
  ui::MessagePage page{"Bad Save",
                       "",
                       {"Disk error or bad configuration file/path!  Couldn't write:", path,
                        "Are you out of disk space?  Do you have a write protect on",
                        "the diskette?  Correct the problem and try to save again!"}};
  ui::message_page('A', -1, page, {1100}, 0);
}

}  // namespace

std::string config_save_offer() {
  const std::string& path = paths.config_path;
  // Only a path in the program directory is ever redirected. Any other path is offered as it
  // stands, writable or not, and a failure then shows on the "Bad Save" page.
  if (paths.user_dir.empty() || ui::path_dir_part(path) != paths.program_dir || can_replace(path)) return path;
  return paths.user_dir + ui::path_file_part(path);
}

bool config_write_file(const std::string& path) {
  platform::Files& fs = platform::files();
  if (path.empty()) return false;
  // An existing file is replaced under its own name, whatever the case
  // the path was typed in; one that may not be written is not replaced.
  std::string target = path;
  std::string found;
  if (fs.find_existing(path, &found).ok()) {
    // A rename goes by the directory's permission, not the file's, so without this test a
    // read-only file would be replaced.
    if (!platform::file_writable(found)) return false;
    target = found;
  }
  const std::string dir = ui::path_dir_part(target);
  // Only the user's own directory is created, open to its owner alone; in any other missing
  // directory create_temp fails.
  if (!paths.user_dir.empty() && dir == paths.user_dir && !platform::make_dirs(dir, 0700).ok()) return false;

  // The mark and the cleared directory go into a copy, so a failed write leaves edit_config as it
  // was.
  ConfigRecord record = edit_config;
  record.valid_mark = 1;
  std::memset(record.program_dir, 0, sizeof record.program_dir);
  uint8_t image[CONFIG_RECORD_SIZE];
  config_to_image(record, image);

  std::string temp;
  int h = -1;
  // The temporary file shares the target's directory so that the rename stays on one file system.
  if (!platform::create_temp(fs, dir, ".quorl-cnf-", 8, &temp, &h).ok()) return false;
  platform::FileHandle file(fs, h);
  size_t put = 0;
  bool ok = fs.write(file.get(), 0, image, sizeof image, &put).ok() && put == sizeof image;
  // Synced before the rename, so the final name is not given to data still unwritten.
  ok = ok && fs.sync(file.get()).ok();
  // close() comes first in the expression so that it runs even after a failed write.
  ok = file.close().ok() && ok;
  ok = ok && fs.rename(temp, target).ok();
  if (!ok) (void)fs.remove(temp);
  return ok;
}

int config_save() {
  std::string path = config_save_offer();
  ui::MessagePage page{"Save Configuration File",
                       ui::PATH_CHARS,
                       {"Configuration changes are not active until they are saved.  You can",
                        "save them now, or use the Config-Retain option to save them later.",
                        "Press ESC to exit without saving your changes.", "", "Config file? "}};
  // A path longer than the field is edited whole, never cut.
  const int length = std::clamp(static_cast<int>(path.size()), SAVE_PATH_LENGTH, ui::PATH_MAX_CHARS);
  if (ui::message_page('S', -1, page, {1100}, 0, &path, length) == 27) return 27;
  // Linux names keep their case; "\" typed is read as "/".
  path = trimmed(ui::path_from_user(path));
  // Stays set when the write fails, so the next offer starts from this path.
  paths.config_path = path;
  edit_config.valid_mark = 1;
  if (!config_write_file(path)) {
    bad_save_page(path);
    return -1;
  }
  config_apply();
  ui::screen_clear();
  ui::manual_load_index();
  return 0;
}

void config_install() {
  ui::UiScope scope(1);
  std::string dir = ui::path_dir_part(paths.config_path);
  std::string name = ui::path_file_part(paths.config_path);
  if (ui::file_select("Install Configuration File", dir, name, "", {}) != 0) return;
  // config_load reads this path, so it is set first. A refused file leaves the active settings
  // alone, but edit_config goes back to them and the path stays.
  paths.config_path = name;
  if (config_load(1) == 0) ui::manual_load_index();
}

}  // namespace config
