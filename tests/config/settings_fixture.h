// The screen tests of the layers from the settings record up: a clean
// screen with the built-in configuration in place, as start-up makes it.
#pragma once

#include "tests/support/screen_fixture.h"

namespace testing_support {

class SettingsTest : public ScreenTest {
 protected:
  // The built-in configuration, with "/tmp/" as the start-up directory.
  void program_defaults() override;
};

}  // namespace testing_support
