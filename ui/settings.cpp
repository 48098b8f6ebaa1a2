// The interface's settings and the built-in colours.
#include "ui/settings.h"

#include "platform/video.h"

namespace ui {

// Holds the settings shared by the whole interface and builds their defaults.
InterfaceSettings settings;

Palette default_palette(bool monochrome) {
  // Values follow the field order of Palette: here main_bg is 0 and main_fg 15.
  constexpr Palette COLOUR{11, 0, 7, 1, 1, 15, 14, 7, 14, 2, 11, 6};
  constexpr Palette MONO{15, 1, 7, 1, 7, 8, 0, 0, 10, 1, 9, 7};
  return monochrome ? MONO : COLOUR;
}

void settings_reset() {
  settings = InterfaceSettings{};
  settings.palette = default_palette(platform::video().monochrome());
}

}  // namespace ui
