// The display in use and the headless display.
#include "platform/display.h"

#include "platform/clock.h"
#include "platform/cp437.h"

namespace platform {

namespace {
// Holds the display in use and the tick of the last present, which lets busy loops ask for a
// redraw freely while the screen is drawn at most once a tick for them. It also turns the cells of
// the screen into text.
HeadlessDisplay default_display;
Display* current_display = &default_display;
uint32_t last_present_tick = 0;
}  // namespace

Display& display() { return *current_display; }

Display* set_display(Display* d) {
  Display* previous = current_display;
  current_display = d ? d : &default_display;
  return previous;
}

void present() {
  last_present_tick = clock().ticks();
  current_display->present(video());
}

void present_if_due() {
  Video& v = video();
  if (v.dirty_rows == 0 && !v.cursor_dirty) return;
  // Only a change of tick counts, so wrap-around of the counter does no harm.
  if (clock().ticks() == last_present_tick) return;
  present();
}

void bell() { current_display->bell(); }

void HeadlessDisplay::present(Video& v) {
  ++presents_;
  // Without clearing the marks, present_if_due would present an unchanged screen on every new
  // tick.
  v.dirty_rows = 0;
  v.cursor_dirty = false;
}

std::string screen_text(const Video& v) {
  std::string out;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLS; ++c) append_utf8(out, cp437_to_unicode(cell_char(v.at(r, c))));
    out += '\n';
  }
  return out;
}

std::string screen_row(const Video& v, int row) {
  std::string out(SCREEN_COLS, ' ');
  for (int c = 0; c < SCREEN_COLS; ++c) out[c] = static_cast<char>(cell_char(v.at(row, c)));
  return out;
}

}  // namespace platform
