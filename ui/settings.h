// What the interface is given of the program's settings: the colour
// roles, the screen blank time, the file lists' descriptions, where the
// program's own files are and how other programs are started.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// The twelve colour roles; every attribute on the screen is built from
// them (background * 16 + foreground).
struct Palette {
  uint8_t border_fg;
  uint8_t main_bg;
  uint8_t second_bg;
  uint8_t alt_bg;
  uint8_t form_protected_bg;
  uint8_t main_fg;
  uint8_t second_fg;
  uint8_t form_fg;
  uint8_t form_bold_fg;
  uint8_t form_underline_fg;
  uint8_t form_underline_bold_fg;
  uint8_t form_block_bg;
};

// The built-in colours of a colour screen, or of the monochrome adapter.
Palette default_palette(bool monochrome);

struct InterfaceSettings {
  Palette palette{};
  uint16_t blank_minutes = 5;     // screen blank time, 0 = never
  uint8_t list_descriptions = 1;  // file lists: 0 no descriptions, 1 yes, 2 ask
  std::string program_dir;        // the manual's directory
  std::string user_dir;           // the user's own directory for settings and macros, or ""
  // Other programs: whether the shell is started through "swap", and
  // what "swap" is told (a drive letter, or 0; expanded memory or not).
  bool swap_for_shell = false;
  char swap_drive = 0;
  bool swap_use_ems = true;
};

// The settings in use. The layer that owns the settings record sets them
// whenever a configuration is applied.
extern InterfaceSettings settings;

// The built-in settings with the colours of the video mode in use, as
// before any configuration is applied.
void settings_reset();

}  // namespace ui
