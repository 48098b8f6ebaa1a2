// Config-Colors: the twelve colour roles changed by number on one screen,
// a sample of every combination they make, and the save.
#pragma once

#include <cstdint>

#include "config/config_record.h"

namespace config {

constexpr int COLOUR_ROLES = 12;

// A colour role as the screen lists it.
struct ColourRole {
  const char* label;
  uint8_t ConfigRecord::*field;
  bool background;  // 0-7; a foreground takes 0-15
};
// The roles in the order of the screen.
extern const ColourRole COLOUR_ROLE_TABLE[COLOUR_ROLES];
// The names of the sixteen colours.
extern const char* const COLOUR_NAMES[16];

// Config-Colors: works on edit_config and ends with config_save, so the
// new colours are active only once they are saved.
void colours_dialog();
// The sample window (Ctrl+D): the colours of edit_config.
void colour_sample();

}  // namespace config
