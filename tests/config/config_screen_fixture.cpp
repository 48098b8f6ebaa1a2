// Screen tests of the Config commands.
#include "tests/config/config_screen_fixture.h"

#include "config/config_file.h"
#include "ui/settings.h"

namespace testing_support {

// Points the settings paths into the scratch directory and starts each test with no pending edits,
// as edit_config is copied from active_config last. The program and user directories are named but
// not created.
void ConfigScreenTest::SetUp() {
  SettingsTest::SetUp();
  ui::settings.blank_minutes = 0;
  config::paths.program_dir = dir.path() + "/program/";
  config::paths.user_dir = dir.path() + "/user/quorl/";
  config::paths.config_path = dir.file("quorl.cnf");
  config::edit_config = config::active_config;
}

void ConfigScreenTest::TearDown() {
  // A test's script is a local and gone by now, so the fixture's keys return first.
  platform::set_keys(&keys);
  SettingsTest::TearDown();
}

const platform::Video* ConfigScreenTest::shot_with(const std::vector<platform::Video>& shots, const std::string& text) {
  // The result points into shots and lives no longer than that list.
  for (const platform::Video& v : shots)
    for (int r = 0; r < platform::SCREEN_ROWS; ++r)
      if (shot_row(v, r).find(text) != std::string::npos) return &v;
  return nullptr;
}

std::string ConfigScreenTest::image_of(const config::ConfigRecord& r) {
  std::string bytes(config::CONFIG_RECORD_SIZE, '\0');
  config::config_to_image(r, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

}  // namespace testing_support
