// Keyboard input: the queue, macros playing and recorded, the mouse, the
// keys that work everywhere and the screen blanker.
#include "ui/keys.h"

#include <string.h>

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "ui/settings.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using namespace platform;

KeyboardState keyboard;

namespace {
int secret_entries = 0;
}  // namespace

SecretEntry::SecretEntry() { ++secret_entries; }

SecretEntry::~SecretEntry() {
  --secret_entries;
  // The keys taken from the queue are the secret's; those not read yet
  // are the user's type-ahead and stay.
  clear_secret(keyboard.queue, sizeof keyboard.queue[0] * static_cast<size_t>(keyboard.read_index));
}

bool secret_entry_active() { return secret_entries > 0; }

void clear_secret(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

namespace {

KeyHandlers handlers;

bool queue_empty() { return keyboard.read_index >= keyboard.write_index; }

uint16_t upper_key(uint16_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint16_t>(k - 'a' + 'A') : k; }

// Shift+F1 .. Shift+F10 only: every other code between them is no key.
bool is_shift_f(uint16_t k) { return k >= KB_SHIFT_F1 && k <= KB_SHIFT_F10 && (k & 0xFF) == 0; }

// Keys are being taken from a macro while one has keys left.
void update_playing() {
  KeyboardState& kb = keyboard;
  kb.playing = false;
  for (int i = 0; i < kb.nesting; ++i)
    if (kb.macros[i].keys_left > 0) kb.playing = true;
}

// A macro whose keys have all been taken ends when the next key is taken,
// not at once: a macro key that is the last key of a macro is still met
// inside it, so a macro that leads back to its own key does not start
// itself again.
void drop_finished_macros() {
  KeyboardState& kb = keyboard;
  while (kb.nesting > 0 && kb.macros[kb.nesting - 1].keys_left <= 0) --kb.nesting;
}

// One mouse report as a key: a left press is Enter, a right press Esc, the
// wheel Up and Down; a move of the pointer by a step from where the last
// key was made (or the first report) is an arrow key.
uint16_t mouse_key(const MouseReport& m) {
  KeyboardState& kb = keyboard;
  const bool motion = (m.button & 32) != 0;
  const int button = m.button & ~32;
  if (!motion) {
    if (!m.press) return 0;
    kb.mouse_anchored = true;
    kb.mouse_row = m.row;
    kb.mouse_col = m.col;
    switch (button) {
      case 0: return KB_ENTER;
      case 2: return KB_ESC;
      case 64: return KB_UP;
      case 65: return KB_DOWN;
      default: return 0;
    }
  }
  if (!kb.mouse_anchored) {
    kb.mouse_anchored = true;
    kb.mouse_row = m.row;
    kb.mouse_col = m.col;
    return 0;
  }
  const int rows = m.row - kb.mouse_row;
  const int cols = m.col - kb.mouse_col;
  if (rows <= -kb.mouse_step_rows || rows >= kb.mouse_step_rows) {
    kb.mouse_row = m.row;
    return rows < 0 ? KB_UP : KB_DOWN;
  }
  if (cols <= -kb.mouse_step_cols || cols >= kb.mouse_step_cols) {
    kb.mouse_col = m.col;
    return cols < 0 ? KB_LEFT : KB_RIGHT;
  }
  return 0;
}

uint16_t poll_mouse() {
  if (!keyboard.mouse_present) return 0;
  MouseReport m;
  while (keys().take_mouse(m)) {
    ++keyboard.mouse_reports;
    if (const uint16_t k = mouse_key(m)) return k;
  }
  return 0;
}

// The next key of the key source itself, waiting for it.
uint16_t next_source_key() {
  for (;;) {
    if (keys().key_waiting()) return keys().read_key();
    const unsigned long reports = keyboard.mouse_reports;
    if (keys().wait_input(WAIT_FOREVER)) {
      if (keys().key_waiting()) return keys().read_key();
      if (poll_mouse() != 0 || keyboard.mouse_reports != reports) continue;
      return keys().read_key();  // a source that cannot tell: read waits
    }
  }
}

}  // namespace

void wait_for_input() {
  present();
  for (;;) {
    if (key_waiting()) return;
    const uint32_t ticks = keyboard_idle();
    if (key_waiting()) return;
    present();
    const unsigned long reports = keyboard.mouse_reports;
    if (!keys().wait_input(ticks)) continue;
    if (key_waiting()) return;
    if (keyboard.mouse_reports != reports) continue;  // a move that made no key
    return;  // the source cannot tell: the read waits
  }
}

namespace {

// Puts a key at the end of the queue while there is room.
void enqueue(uint16_t k) {
  if (keyboard.write_index < KEY_QUEUE_SIZE - 1) keyboard.queue[keyboard.write_index++] = k;
}

// Moves the keys that have arrived into the queue; with first set one key
// is read even when the source cannot say that it is waiting.
void take_arrived_keys(bool first) {
  while (first || key_waiting()) {
    first = false;
    const uint16_t k = read_key_raw();
    keyboard.blanker_armed = false;
    if (k == 0) continue;
    if (k == KB_CTRL_Q) {
      stop_macro();
      continue;
    }
    enqueue(k);
  }
}

// The screen blanker: a blank screen with a small notice that moves to a
// new place every ten seconds, until a key comes; that key is dropped.
void blank_screen() {
  ui_push(1);
  Window cover;
  const int attr = video().monochrome() ? 7 : 0;
  window_create(OPEN_PLAIN, 0, 0, attr, BORDER_BLANK, attr, 79, 24, &cover);
  window_show(&cover);
  screen_clear_plain();
  cursor_hide();
  bool woke = false;
  while (!woke) {
    Window note;
    const int top = std::rand() % 20;
    const int left = std::rand() % 60;
    window_create(OPEN_PLAIN, top, left, normal_border_attr(), BORDER_DOUBLE, normal_attr(), left + 20, top + 5, &note);
    window_show(&note);
    window_puts("\n Pendrix DataBase\n screen protector.\n Press any key to\n resume ...");
    cursor_hide();
    const uint32_t start = clock().ticks();
    while (!woke) {
      present();
      if (key_waiting()) {
        woke = true;
        break;
      }
      const uint32_t spent = clock().ticks() - start;
      if (spent >= 181) break;
      const unsigned long reports = keyboard.mouse_reports;
      if (keys().wait_input(181 - spent)) {
        if (key_waiting() || keyboard.mouse_reports == reports) woke = true;
      }
    }
    window_close(&note);
  }
  window_close(&cover);
  ui_pop();
  read_key_raw();  // the key that woke the screen does not reach the program
  keyboard.blanker_armed = false;
}

}  // namespace

void set_key_handlers(const KeyHandlers& h) { handlers = h; }
const KeyHandlers& key_handlers() { return handlers; }
void set_shell_command(ShellCommand command) { handlers.shell = command; }

void help_key() {
  if (handlers.help) handlers.help();
}


uint32_t keyboard_idle() {
  const int minutes = settings.blank_minutes;
  if (minutes == 0) return WAIT_FOREVER;
  const uint32_t now = clock().ticks();
  const uint32_t span = static_cast<uint32_t>(minutes) * 1091u;
  if (!keyboard.blanker_armed) {
    keyboard.blanker_armed = true;
    keyboard.blank_deadline = now + span;
    return span;
  }
  const int32_t left = static_cast<int32_t>(keyboard.blank_deadline - now);
  if (left > 0) return static_cast<uint32_t>(left);
  keyboard.blanker_armed = false;
  blank_screen();
  return 0;
}

bool key_waiting() {
  present_if_due();
  if (keyboard.mouse_pending) return true;
  if (const uint16_t k = poll_mouse()) {
    keyboard.mouse_pending = k;
    return true;
  }
  return keys().key_waiting();
}

uint16_t read_key_raw() {
  present();
  if (keyboard.mouse_pending) {
    const uint16_t k = keyboard.mouse_pending;
    keyboard.mouse_pending = 0;
    return k;
  }
  if (const uint16_t k = poll_mouse()) return k;
  const uint16_t k = next_source_key();
  if (k != KB_ALTERNATE_PREFIX) return k;
  return prefixed_key(next_source_key());
}

bool key_available() {
  if (keyboard.playing) return key_waiting();
  return !queue_empty() || key_waiting();
}

void flush_keys() {
  while (key_waiting()) read_key_raw();
}

void stop_macro() {
  if (!keyboard.recording) {
    keyboard.playing = false;
    keyboard.nesting = 0;
    keyboard.read_index = keyboard.write_index = 0;
  }
  flush_keys();
}

bool macro_playing(uint16_t key) {
  const KeyboardState& kb = keyboard;
  if (kb.nesting >= MACRO_NESTING_MAX) return true;
  for (int i = 0; i < kb.nesting; ++i)
    if (kb.macros[i].key == key) return true;
  return false;
}

bool begin_playback(uint16_t key, const uint16_t* keys, int count) {
  KeyboardState& kb = keyboard;
  if (macro_playing(key)) return false;
  // The macro's keys go first; what was still queued follows (the keys
  // left of the macros it plays inside, then type-ahead), so that
  // type-ahead is kept for after the macro.
  uint16_t rest[KEY_QUEUE_SIZE];
  int rest_count = 0;
  for (int i = kb.read_index; i < kb.write_index; ++i) rest[rest_count++] = kb.queue[i];
  kb.read_index = kb.write_index = 0;
  count = std::clamp(count, 0, MACRO_MAX_KEYS);
  for (int i = 0; i < count; ++i) enqueue(keys[i]);
  for (int i = 0; i < rest_count; ++i) enqueue(rest[i]);
  // A full queue cuts what comes last: the macros playing outside this one
  // keep no more keys than are still queued for them.
  int queued = kb.write_index - count;
  for (int i = kb.nesting - 1; i >= 0; --i) {
    PlayingMacro& m = kb.macros[i];
    m.keys_left = std::min(m.keys_left, queued);
    queued -= m.keys_left;
  }
  if (count > 0) kb.macros[kb.nesting++] = {key, count};
  update_playing();
  return true;
}

void end_playback() {
  KeyboardState& kb = keyboard;
  for (int i = 0; i < kb.nesting; ++i) kb.read_index += kb.macros[i].keys_left;
  kb.read_index = std::min(kb.read_index, kb.write_index);
  kb.nesting = 0;
  kb.playing = false;
}

bool take_queued_key(uint16_t& key) {
  KeyboardState& kb = keyboard;
  drop_finished_macros();
  if (queue_empty()) {
    update_playing();
    return false;
  }
  key = kb.queue[kb.read_index++];
  if (kb.nesting > 0) --kb.macros[kb.nesting - 1].keys_left;
  update_playing();
  return true;
}

uint16_t get_key() {
  KeyboardState& kb = keyboard;
  for (;;) {
    // Wait when nothing is queued or waiting, then queue what has arrived.
    bool waited = false;
    if (queue_empty() && !key_waiting()) {
      kb.read_index = kb.write_index = 0;
      wait_for_input();
      waited = true;
    }
    take_arrived_keys(waited);

    // The key, and what it does before any screen sees it.
    const bool from_macro = kb.playing;
    uint16_t k = 0;
    if (!take_queued_key(k)) continue;
    if (k == KB_CTRL_X) {
      if (handlers.shell) handlers.shell();
      continue;
    }
    if (is_shift_f(k) || k == KB_CTRL_O) {
      if (!kb.recording && handlers.macro_key) handlers.macro_key(k);
      continue;
    }
    // Repeats of a held cursor or function key that piled up count once;
    // character keys are never dropped, or typed and pasted text would lose
    // its double letters.
    if (!from_macro && (k & 0xFF) == 0)
      while (!queue_empty() && kb.queue[kb.read_index] == k) ++kb.read_index;

    // Alt+= opens the macro menu, and so does the key after the 1000th of
    // a recording, which ends it. A macro that opens the menu stops
    // playing there.
    const bool full = kb.recording && kb.recorded >= MACRO_MAX_KEYS;
    if ((k == KB_ALT_EQUALS && !kb.macro_menu_open) || full) {
      end_playback();
      if (handlers.macro_menu) handlers.macro_menu(full && k != KB_ALT_EQUALS);
      continue;
    }

    if (kb.recording && !secret_entry_active()) {
      if (handlers.recording) handlers.recording();
      kb.recording_buffer[kb.recorded++] = k;
      kb.recording_buffer[kb.recorded] = 0;
    }

    // F1 opens the manual, unless the manual itself reads the keys.
    if (k == KB_F1 && handlers.help && handlers.help()) continue;
    return k;
  }
}

uint16_t get_key_upper() { return upper_key(get_key()); }

void mouse_detect() {
  keyboard.mouse_present = keys().has_mouse();
  keyboard.mouse_anchored = false;
  keyboard.mouse_pending = 0;
}

void mouse_set_steps(int vertical, int horizontal) {
  keyboard.mouse_step_rows = vertical < 1 ? 1 : vertical;
  keyboard.mouse_step_cols = horizontal < 1 ? 1 : horizontal;
}

void input_init() {
  std::string path = std::move(keyboard.macro_file_path);
  const bool mouse = keyboard.mouse_present;
  keyboard = KeyboardState{};
  keyboard.macro_file_path = std::move(path);
  keyboard.mouse_present = mouse;
}

void keyboard_reset() {
  keyboard = KeyboardState{};
  handlers = KeyHandlers{};
}

}  // namespace ui
