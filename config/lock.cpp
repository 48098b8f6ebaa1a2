// Config-Lock and the lock check at start-up.
#include "config/lock.h"

#include <sodium.h>

#include <cstring>

#include "config/lock_file.h"
#include "platform/file_modes.h"
#include "platform/files.h"
#include "platform/os.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"

namespace config {

bool design_locked = false;

namespace {

static_assert(crypto_pwhash_STRBYTES == LOCK_HASH_FIELD, "the hash string fills the file's field");

constexpr int PASSWORD_MAX = 10;
constexpr mode_t LOCKED_MODE = 0444;  // no write bit for anyone

constexpr const char* NOT_LOCKED = "Saving password - not locked";
constexpr const char* DENIED = "Invalid password - unlock denied";
constexpr const char* NO_ACCESS = "Password accesss - not unlocked";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The stored hash, or nothing when the file cannot be read or is not a
// lock file.
std::optional<std::string> read_hash(const std::string& path) {
  platform::Files& fs = platform::files();
  platform::FileHandle h;
  if (!platform::FileHandle::open(fs, path, platform::Access::read, platform::Share::deny_none,
                                  platform::Create::open_existing, &h)
           .ok())
    return std::nullopt;
  uint8_t bytes[LOCK_FILE_SIZE + 1];
  size_t got = 0;
  if (!fs.read(h.get(), 0, bytes, sizeof bytes, &got).ok()) return std::nullopt;
  return lock_file_hash({bytes, got});
}

// Writes the lock file beside its place and renames it there, already
// without write bits, so that no half-made lock is ever seen.
bool write_lock_file(const std::string& path, const std::vector<uint8_t>& image) {
  platform::Files& fs = platform::files();
  std::string temp;
  int handle = -1;
  if (!platform::create_temp(fs, platform::current_dir(), ".quorl-foo-", 8, &temp, &handle,
                             platform::Create::create_private)
           .ok())
    return false;
  platform::FileHandle file(fs, handle);
  size_t put = 0;
  bool ok = fs.write(file.get(), 0, image.data(), image.size(), &put).ok() && put == image.size();
  ok = ok && fs.sync(file.get()).ok();
  ok = file.close().ok() && ok;
  ok = ok && platform::set_mode(temp, LOCKED_MODE).ok();
  ok = ok && fs.rename(temp, path).ok();
  if (!ok) (void)fs.remove(temp);
  return ok;
}

}  // namespace

std::string lock_file_path() {
  const std::string path = platform::current_dir() + LOCK_FILE_NAME;
  std::string found;
  return platform::files().find_existing(path, &found).ok() ? found : path;
}

bool lock_check() {
  platform::PathMode m;
  design_locked = platform::path_mode(lock_file_path(), &m).ok() && m.kind == platform::PathKind::regular && !m.any_write;
  return design_locked;
}

int lock_with(const char* password, size_t length) {
  char hash[crypto_pwhash_STRBYTES] = {};
  const bool hashed = sodium_ready() && crypto_pwhash_str(hash, password, length, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
  const std::vector<uint8_t> image = hashed ? lock_file_image(hash) : std::vector<uint8_t>{};
  if (image.empty() || !write_lock_file(lock_file_path(), image) || !lock_check()) {
    ui::error_box(NOT_LOCKED);
    return -1;
  }
  return 0;
}

int unlock_with(const char* password, size_t length) {
  const std::string path = lock_file_path();
  const std::optional<std::string> hash = read_hash(path);
  if (!hash || !sodium_ready()) {
    ui::error_box(NO_ACCESS);
    return -1;
  }
  if (crypto_pwhash_str_verify(hash->c_str(), password, length) != 0) {
    ui::error_box(DENIED);
    return -1;
  }
  // A file goes by its directory's permission: the lock's own missing
  // write bits need not be given back first.
  if (!platform::files().remove(path).ok()) {
    ui::error_box(NO_ACCESS);
    return -1;
  }
  lock_check();
  return 0;
}

void config_lock() {
  ui::UiScope scope(1);
  const bool locked = lock_check();
  ui::help_set({locked ? 1171 : 1170});
  char password[PASSWORD_MAX + 1] = {};
  ui::DialogField fields[2];
  fields[0].row = 1;
  fields[0].col = 1;
  fields[0].max_len = PASSWORD_MAX;
  fields[0].label = locked ? "Enter password to unlock" : "Enter password to lock";
  fields[0].value = password;
  int answer = 27;
  {
    // What is typed is shown as "*", kept out of macros and cleared from
    // the key queue and the editor's copies.
    ui::SecretEntry secret;
    if (ui::dialog_open(2, 40, fields, "Config - Lock") != 0) return;
    answer = ui::dialog_run(fields);
  }
  if (answer == 27) {
    sodium_memzero(password, sizeof password);
    return;
  }
  ui::dialog_close(fields);
  const size_t length = std::strlen(password);
  if (length > 0) {
    if (locked)
      unlock_with(password, length);
    else
      lock_with(password, length);
  }
  sodium_memzero(password, sizeof password);
}

void lock_reset() { design_locked = false; }

}  // namespace config
