// The help context that F1 shows, and the stack of saved interface
// states: every routine that changes the cursor, the current window or the
// help context does so between ui_push and ui_pop.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "ui/window.h"

namespace ui {

constexpr int HELP_MAX = 20;
constexpr int UI_STACK_MAX = 10;

struct HelpContext {
  int16_t count = 0;
  int16_t locations[HELP_MAX] = {};
};
extern HelpContext help_context;

// Replaces the help context with these locations (at most 20 are kept).
void help_set(std::span<const int> locations);
void help_set(std::initializer_list<int> locations);
// Empties it: count 0, first location 0.
void help_clear();

struct UiState {
  Window* window;  // the current window, or none
  uint8_t window_row;
  uint8_t window_col;
  int screen_row;  // hardware cursor
  int screen_col;
  HelpContext help;
  bool cursor_visible;
  uint8_t cursor_start;
  uint8_t cursor_end;
};

// Saves the interface state; with keep_help 0 the help context is emptied.
// False when nothing was saved: beyond 10 saved states, or without memory
// for the state (then after the message set here; start-up sets the
// dialogs' one).
bool ui_push(int keep_help);
void set_memory_report(void (*report)());
// Puts the last saved state back; with none saved it does nothing.
void ui_pop();
int ui_depth();

// The empty stack and help context, for tests.
void uistate_reset();

// Saves the interface state for the scope it lives in and puts it back at
// the end of it, on every way out; a state that could not be saved is not
// put back.
class UiScope {
 public:
  explicit UiScope(int keep_help) : pushed_(ui_push(keep_help)) {}
  ~UiScope() {
    if (pushed_) ui_pop();
  }
  UiScope(const UiScope&) = delete;
  UiScope& operator=(const UiScope&) = delete;

 private:
  bool pushed_;
};

}  // namespace ui
