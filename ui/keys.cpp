// Keyboard input over the platform's key source.
#include "ui/keys.h"

#include "platform/display.h"
#include "platform/keys.h"

namespace ui {

KeyboardState keyboard;

uint16_t read_key_raw() {
  platform::present();
  return platform::keys().read_key();
}

bool key_waiting() {
  platform::present_if_due();
  return platform::keys().key_waiting();
}

bool key_available() { return key_waiting(); }

uint16_t get_key() { return read_key_raw(); }

uint16_t get_key_upper() {
  const uint16_t k = get_key();
  return (k >= 'a' && k <= 'z') ? static_cast<uint16_t>(k - 'a' + 'A') : k;
}

void flush_keys() {
  while (key_waiting()) read_key_raw();
}

void stop_macro() { flush_keys(); }

void mouse_set_steps(int vertical, int horizontal) {
  keyboard.mouse_step_rows = vertical;
  keyboard.mouse_step_cols = horizontal;
}

void input_init() {
  keyboard.mouse_step_rows = 1;
  keyboard.mouse_step_cols = 1;
}

}  // namespace ui
