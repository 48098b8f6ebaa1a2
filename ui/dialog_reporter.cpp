// The engine's reports through the dialogs.
#include "ui/dialog_reporter.h"

#include "platform/video.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/escape_poll.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace ui {

void DialogReporter::error_box(const std::string& message) { ui::error_box(message.c_str()); }

void DialogReporter::error_box2(const std::string& text, const std::string& detail) {
  ui::ui_push(1);
  ui::error_box2(text.c_str(), detail.c_str());
  ui::ui_pop();
}

int DialogReporter::network_wait(const std::string& file, const std::string& text) {
  return ui::network_wait(file.c_str(), text.c_str());
}

int DialogReporter::check_escape() {
  // A filtered walk asks for every record it passes over; the keyboard is
  // looked at by the clock, not as often as that.
  static EscapePoll poll;
  return poll.pressed() ? 1 : 0;
}

void DialogReporter::show_progress(uint32_t n, uint32_t total) { ui::show_progress(n, total); }

void DialogReporter::show_record_number(int32_t recno) {
  // The record field of the title line: line 0 from column 65, 13 cells.
  // A filtered walk reports every record it passes, so the digits are put
  // into the cells directly rather than formatted.
  constexpr int COLUMN = 65;
  constexpr int WIDTH = 13;
  char digits[WIDTH];
  int n = 0;
  for (uint32_t v = static_cast<uint32_t>(recno < 0 ? 0 : recno); n == 0 || v > 0; v /= 10)
    digits[n++] = static_cast<char>('0' + v % 10);
  const Palette& c = colours();
  const uint8_t attr = ui::make_attr(c.second_bg, c.main_fg);
  platform::Video& v = platform::video();
  for (int i = 0; i < WIDTH; ++i) {
    const char ch = i < n ? digits[n - 1 - i] : ' ';
    v.at(0, COLUMN + i) = platform::make_cell(static_cast<uint8_t>(ch), attr);
  }
  v.touch_row(0);
}

}  // namespace ui
