// The built-in configuration for screen tests.
#include "tests/config/settings_fixture.h"

#include "config/config_record.h"

namespace testing_support {

void SettingsTest::program_defaults() {
  config::paths.start_dir = "/tmp/";
  config::config_defaults();
}

}  // namespace testing_support
