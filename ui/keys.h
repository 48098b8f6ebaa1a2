// Keyboard input as every screen reads it: get_key with the queue of
// typed-ahead keys, macro playback and recording, the mouse and the screen
// blanker; the keys that work everywhere go to handlers set at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "ui/macro_record.h"

namespace ui {

constexpr int KEY_QUEUE_SIZE = 2000;
// How many macros may play inside one another (a macro whose keys hold
// another macro key).
constexpr int MACRO_NESTING_MAX = 8;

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
// Waits until a key can be read, running the screen blanker meanwhile.
void wait_for_input();
// Reads and drops every key that is waiting (type-ahead).
void flush_keys();
// Unless recording: ends macro playback and empties the queue; then drops
// type-ahead.
void stop_macro();

// Asks the key source whether there is a mouse.
void mouse_detect();
// How far the pointer must move for one arrow key (rows, columns).
void mouse_set_steps(int vertical, int horizontal);

// What the keys that work on every screen open: the screens that do it
// live above the key reader, so start-up hands them to it. A key whose
// handler is missing is read as an ordinary key (F1) or does nothing.
struct KeyHandlers {
  bool (*help)() = nullptr;                // F1; false: F1 is an ordinary key here
  void (*shell)() = nullptr;               // Ctrl+X
  void (*macro_menu)(bool limit) = nullptr;  // Alt+=, or the recording reached its limit
  void (*macro_key)(uint16_t key) = nullptr;  // Shift+F1 .. Shift+F10, Ctrl+O: play that macro
  void (*recording)() = nullptr;           // a key is about to be recorded
};
void set_key_handlers(const KeyHandlers& handlers);
const KeyHandlers& key_handlers();
// The Ctrl+X handler alone.
using ShellCommand = void (*)();
void set_shell_command(ShellCommand command);
// F1 read by a routine that reads raw keys: the help, through the handler.
void help_key();

// One macro playing: its key, and how many of its keys are still queued.
struct PlayingMacro {
  uint16_t key = 0;
  int keys_left = 0;
};

struct KeyboardState {
  uint16_t queue[KEY_QUEUE_SIZE] = {};
  int read_index = 0;
  int write_index = 0;
  bool playing = false;  // a macro's keys are being taken
  // The macros playing, the innermost last; their keys come first in the
  // queue, innermost first, then what was typed ahead.
  PlayingMacro macros[MACRO_NESTING_MAX] = {};
  int nesting = 0;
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

// While a SecretEntry lives a secret (a password) is being typed: its keys
// are not recorded into a macro, the line editor shows "*" for each
// character and clears its copies of the text, and when it ends the keys
// read meanwhile are cleared from the key queue.
class SecretEntry {
 public:
  SecretEntry();
  ~SecretEntry();
  SecretEntry(const SecretEntry&) = delete;
  SecretEntry& operator=(const SecretEntry&) = delete;
};
bool secret_entry_active();
// Clears n bytes at p in a way the compiler may not leave out.
void clear_secret(void* p, size_t n);

// True while the macro of key is playing (so it is not started again
// inside itself), or while as many macros play as may.
bool macro_playing(uint16_t key);
// Plays count keys as the macro of key: they go in front of what is
// queued. False when macro_playing(key).
bool begin_playback(uint16_t key, const uint16_t* keys, int count);
// Ends every macro playing: their keys still queued are dropped, what was
// typed ahead stays.
void end_playback();
// The next queued key (a key of a playing macro counts as taken from it);
// false when the queue is empty.
bool take_queued_key(uint16_t& key);

// The idle routine while waiting for a key: arms the blanker and blanks
// the screen when the deadline passed. Returns how many ticks the wait may
// last before it must be called again (platform::WAIT_FOREVER: no limit).
uint32_t keyboard_idle();

}  // namespace ui
