// Screen tests of the Config commands: the built-in settings, a scratch
// directory for settings files, keys that keep the screen at every read,
// and a look at the shots for a text.
#pragma once

#include <string>
#include <vector>

#include "config/config_record.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/files.h"
#include "tests/ui/key_script.h"

namespace testing_support {

class ConfigScreenTest : public SettingsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the script as the keys of what follows.
  void use(KeyScript& s) { platform::set_keys(&s); }
  // The first shot in which some row holds text, or nullptr.
  static const platform::Video* shot_with(const std::vector<platform::Video>& shots, const std::string& text);
  // The settings record as the bytes of a file.
  static std::string image_of(const config::ConfigRecord& r);

  TempDir dir;
};

}  // namespace testing_support
