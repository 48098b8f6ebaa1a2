// Keyboard input as every screen reads it: get_key with the queue of
// typed-ahead keys, macro playback and recording, the mouse, F1 help,
// Ctrl+X shell and the screen blanker.
#pragma once

#include <cstdint>
#include <string>

#include "ui/macros.h"

namespace ui {

constexpr int KEY_QUEUE_SIZE = 2000;

// The next key, after all the processing of the keyboard (macros, help,
// shell, blanker). Waits until there is one.
uint16_t get_key();
// get_key with a-z turned into A-Z.
uint16_t get_key_upper();
// True when the mouse or the keyboard has something; a mouse event found
// here is kept as the pending mouse key.
bool key_waiting();
// The pending mouse key, else a mouse event, else the next keyboard key
// (waiting for it). The alternate prefix is applied here; 0 when the
// prefix was dropped.
uint16_t read_key_raw();
// True when the queue holds keys or a key is waiting; while a macro plays
// only real keys count, so that polling for Esc reacts to the user alone.
bool key_available();
// Reads and drops every key that is waiting (type-ahead).
void flush_keys();
// Unless recording: ends macro playback and empties the queue; then drops
// type-ahead.
void stop_macro();

// Asks the key source whether there is a mouse.
void mouse_detect();
// How far the pointer must move for one arrow key (rows, columns).
void mouse_set_steps(int vertical, int horizontal);

// The Ctrl+X command (the shell), installed by start-up because it lives
// above the screen code.
using ShellCommand = void (*)();
void set_shell_command(ShellCommand command);

struct KeyboardState {
  uint16_t queue[KEY_QUEUE_SIZE] = {};
  int read_index = 0;
  int write_index = 0;
  bool playing = false;
  int keys_left = 0;  // macro keys not yet taken while playing
  bool recording = false;
  int recorded = 0;  // keys recorded so far
  uint16_t recording_buffer[MACRO_MAX_KEYS + 1] = {};
  bool macro_menu_open = false;
  bool blanker_armed = false;
  uint32_t blank_deadline = 0;
  MacroRecord current_macro{};
  std::string macro_file_path;  // program directory + "quorl.mac", or the /M= switch

  bool mouse_present = false;
  int mouse_step_rows = 1;
  int mouse_step_cols = 1;
  uint16_t mouse_pending = 0;
  bool mouse_anchored = false;  // the position the next move is measured from
  int mouse_row = 0;
  int mouse_col = 0;
  unsigned long mouse_reports = 0;
};
extern KeyboardState keyboard;

// The keyboard state at start-up: empty queue, no playback, no recording,
// no help, the blanker disarmed, the menu flag off. The macro file path is
// kept.
void input_init();
// Everything of the keyboard back to nothing, the macro file path and the
// mouse included, for tests.
void keyboard_reset();

// Plays the macro of key k: its keys go in front of what is queued.
// False when the macro file has none.
bool play_macro(uint16_t k);
// At start-up: plays the Shift+F10 macro when the macro file has one.
void macro_autostart();

// The idle routine while waiting for a key: arms the blanker and blanks
// the screen when the deadline passed. Returns how many ticks the wait may
// last before it must be called again (platform::WAIT_FOREVER: no limit).
uint32_t keyboard_idle();

}  // namespace ui
