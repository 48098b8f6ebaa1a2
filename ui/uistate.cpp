// The help context and the stack of saved interface states.
#include "ui/uistate.h"

#include <new>

#include "platform/memory.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace ui {

// Keeps the current help locations and a fixed stack of saved interface states. ui_push records
// the current window, both cursor positions, the cursor's look and the help context; ui_pop puts
// the latest record back. Calls must therefore be paired, and a push that returned false has no
// record to pop.
HelpContext help_context;

namespace {
UiState* stack[UI_STACK_MAX];
int depth = 0;
void (*memory_report)() = nullptr;
}  // namespace

void set_memory_report(void (*report)()) { memory_report = report; }

void help_set(std::span<const int> locations) {
  help_context = HelpContext{};
  for (int loc : locations) {
    // Locations beyond HELP_MAX are dropped without notice.
    if (help_context.count == HELP_MAX) break;
    help_context.locations[help_context.count++] = static_cast<int16_t>(loc);
  }
}

void help_set(std::initializer_list<int> locations) {
  help_set(std::span<const int>(locations.begin(), locations.size()));
}

void help_clear() {
  help_context.count = 0;
  help_context.locations[0] = 0;
}

bool ui_push(int keep_help) {
  if (depth == UI_STACK_MAX) return false;
  void* memory = platform::mem_alloc(sizeof(UiState));
  if (!memory) {
    if (memory_report) memory_report();
    return false;
  }
  // The state is built in memory from mem_alloc, so it is destroyed by hand before mem_free.
  auto* s = new (memory) UiState{};
  Window* w = current_window();
  s->window = w;
  s->window_row = w ? w->cursor_row : 0;
  s->window_col = w ? w->cursor_col : 0;
  const platform::Video& v = platform::video();
  s->screen_row = v.cursor_row;
  s->screen_col = v.cursor_col;
  s->help = help_context;
  s->cursor_visible = cursor_state.visible;
  s->cursor_start = cursor_state.start;
  s->cursor_end = cursor_state.end;
  stack[depth++] = s;
  if (!keep_help) help_clear();
  return true;
}

void ui_pop() {
  if (depth == 0) return;
  UiState* s = stack[--depth];
  // The saved window may have been hidden or released meanwhile.
  if (window_shown(s->window)) {
    s->window->cursor_row = s->window_row;
    s->window->cursor_col = s->window_col;
    window_select(s->window);
  }
  platform::bios_set_cursor_pos(s->screen_row, s->screen_col);
  help_context = s->help;
  // Tells a block from an underline by its height: 0 to 7 is a block, 6 to 7 or 12 to 13 an
  // underline.
  if (s->cursor_start + 1 < s->cursor_end)
    cursor_block();
  else
    cursor_normal();
  // Visibility comes last because setting a shape shows the cursor.
  if (s->cursor_visible)
    cursor_show();
  else
    cursor_hide();
  s->~UiState();
  platform::mem_free(s);
}

int ui_depth() { return depth; }

void uistate_reset() {
  // Discards the saved states without putting them back.
  while (depth > 0) {
    UiState* s = stack[--depth];
    s->~UiState();
    platform::mem_free(s);
  }
  help_context = HelpContext{};
}

}  // namespace ui
