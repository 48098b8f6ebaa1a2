// A clean screen for tests.
#include "tests/support/screen_fixture.h"

#include <iostream>

#include "platform/memory.h"
#include "tests/support/program_reset.h"
#include "ui/interface.h"

namespace testing_support {

// Swaps in the test's keys, display and clock, keeps the old ones for TearDown, and brings the
// program to a known state. use_monochrome does that second part and can be called again in
// mid-test: it resets the video first, then the layers, then installs the interface's handlers and
// lets a derived fixture set its defaults. The remaining helpers read or fill the video memory.
void ScreenTest::SetUp() {
  old_keys_ = platform::set_keys(&keys);
  old_display_ = platform::set_display(&display);
  old_clock_ = platform::set_clock(&clock);
  use_monochrome(false);
}

void ScreenTest::use_monochrome(bool mono) {
  platform::mem_fail_from(0);
  platform::video_reset(mono ? platform::MODE_MONO : platform::MODE_COLOUR);
  program_reset();
  ui::install_handlers();
  program_defaults();
}

void ScreenTest::TearDown() {
  // Printed before the reset, while the screen is still as the test left it.
  if (HasFailure()) std::cerr << "The screen:\n" << screen();
  program_reset();
  platform::set_keys(old_keys_);
  platform::set_display(old_display_);
  platform::set_clock(old_clock_);
}

std::string ScreenTest::text_at(int row, int col, int len) {
  std::string s;
  // Stops at the right edge, so the result can be shorter than len.
  for (int i = 0; i < len && col + i < platform::SCREEN_COLS; ++i) s += static_cast<char>(char_at(row, col + i));
  return s;
}

std::string ScreenTest::row_text(int row) {
  std::string s = platform::screen_row(platform::video(), row);
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

uint8_t ScreenTest::attr_at(int row, int col) { return platform::cell_attr(platform::video().at(row, col)); }
uint8_t ScreenTest::char_at(int row, int col) { return platform::cell_char(platform::video().at(row, col)); }

bool ScreenTest::attr_span(int row, int col, int len, uint8_t attr) {
  for (int i = 0; i < len; ++i)
    if (attr_at(row, col + i) != attr) return false;
  return true;
}

void ScreenTest::fill_pattern() {
  platform::Video& v = platform::video();
  // Row 1, column 2 gets 'd' with attribute 0x08; neighbours differ, so shifted cells show.
  for (int r = 0; r < platform::SCREEN_ROWS; ++r)
    for (int c = 0; c < platform::SCREEN_COLS; ++c)
      v.at(r, c) = platform::make_cell(static_cast<uint8_t>('a' + (r + c) % 26), static_cast<uint8_t>(0x07 + (r % 3)));
  v.touch_all();
}

std::string ScreenTest::screen() { return platform::screen_text(platform::video()); }

}  // namespace testing_support
