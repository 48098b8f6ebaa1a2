// Temporary directories and macro files for the screen tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/macros.h"

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorl-ui-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct MacroDef {
  uint16_t key;
  std::string description;
  std::vector<uint16_t> keys;
};

inline void write_macro_file(const std::string& path, const std::vector<MacroDef>& macros) {
  FILE* f = std::fopen(path.c_str(), "wb");
  for (const MacroDef& m : macros) {
    ui::MacroRecord r;
    r.key = m.key;
    std::snprintf(r.description, sizeof r.description, "%s", m.description.c_str());
    r.count = static_cast<uint16_t>(m.keys.size());
    for (size_t i = 0; i < m.keys.size(); ++i) r.keys[i] = m.keys[i];
    uint8_t image[ui::MACRO_RECORD_SIZE];
    ui::macro_to_image(r, image);
    std::fwrite(image, 1, sizeof image, f);
  }
  std::fclose(f);
}

inline std::vector<ui::MacroRecord> read_macro_file(const std::string& path) {
  std::vector<ui::MacroRecord> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t image[ui::MACRO_RECORD_SIZE];
  while (std::fread(image, 1, sizeof image, f) == sizeof image) {
    out.emplace_back();
    ui::macro_from_image(image, out.back());
  }
  std::fclose(f);
  return out;
}

// The whole file as bytes ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

inline std::vector<uint16_t> text_keys(const std::string& s) {
  std::vector<uint16_t> k;
  for (char c : s) k.push_back(static_cast<uint8_t>(c));
  return k;
}

}  // namespace testing_support
