// Writing a side file whole.
#include "forms/side_file.h"

#include "engine/lock.h"
#include "platform/files.h"
#include "ui/dialogs.h"

namespace forms {

namespace {

// The bytes of the file as it stands, so that a write that fails half way
// (a full disk) can put them back; false when they could not be read.
bool read_whole(const std::string& path, std::vector<uint8_t>* bytes) {
  platform::FileHandle file;
  if (!platform::FileHandle::open(platform::files(), path, platform::Access::read, platform::Share::deny_none,
                                  platform::Create::open_existing, &file)
           .ok())
    return false;
  uint64_t size = 0;
  if (!platform::files().size(file.get(), &size).ok()) return false;
  bytes->resize(static_cast<size_t>(size));
  size_t got = 0;
  return platform::files().read(file.get(), 0, bytes->data(), bytes->size(), &got).ok() && got == bytes->size();
}

}  // namespace

int side_file_write(const std::string& base, const char* ext, bool deny_write, const std::vector<uint8_t>& image,
                    int* handle) {
  if (*handle >= 0) engine::share_close(*handle);
  *handle = -1;
  std::string found;
  const bool existed = platform::files().find_existing(base + "." + ext, &found).ok();
  std::vector<uint8_t> old;
  const bool have_old = existed && read_whole(found, &old);
  const int h = deny_write ? engine::side_create_update(base, ext) : engine::side_create_shared(base, ext);
  if (h < 0) {
    // The engine has said why; the old file stays in use.
    if (existed) *handle = engine::side_open_shared(base, ext);
    return -8;
  }
  size_t put = 0;
  platform::Status s = platform::files().write(h, 0, image.data(), image.size(), &put);
  if (s.ok()) s = platform::files().resize(h, image.size());
  if (!s.ok() && have_old) {
    // The file was emptied for the new image: what it held goes back, in
    // the room the new one had taken, so that a full disk costs nothing.
    if (platform::files().write(h, 0, old.data(), old.size(), &put).ok()) platform::files().resize(h, old.size());
  }
  // On a network file system a close can be where a write fails.
  const platform::Status closed = platform::files().close(h);
  if (s.ok() && !closed.ok()) s = closed;
  if (!s.ok()) {
    const std::string kind = std::string(".") + ext + " file";
    if (s.is(platform::Err::no_space)) {
      ui::error_box(("Insufficient disk space for " + kind).c_str());
      return -1;
    }
    ui::error_box(("Error writing to " + kind).c_str());
    return -8;
  }
  *handle = engine::side_open_shared(base, ext);
  return *handle >= 0 ? 0 : -8;
}

}  // namespace forms
