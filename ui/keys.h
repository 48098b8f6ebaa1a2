// Keyboard input as every screen reads it: get_key and its helpers over
// the platform's key source.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// The next key.
uint16_t get_key();
// get_key with a-z turned into A-Z.
uint16_t get_key_upper();
// True when a key is waiting.
bool key_waiting();
// The next key straight from the keyboard (no macros, no help); shows the
// screen first.
uint16_t read_key_raw();
// True when a key can be had without waiting.
bool key_available();
// Reads and drops every key that is waiting (type-ahead).
void flush_keys();
// Ends macro playback and discards type-ahead.
void stop_macro();
// How far the mouse must move for one arrow key (rows, columns).
void mouse_set_steps(int vertical, int horizontal);

struct KeyboardState {
  int mouse_step_rows = 1;
  int mouse_step_cols = 1;
  std::string macro_file_path;  // program directory + "quorl.mac", or the /M= switch
};
extern KeyboardState keyboard;

// The keyboard state at start-up.
void input_init();

}  // namespace ui
