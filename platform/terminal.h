// The real terminal: the screen drawn with ncursesw on the terminal's
// alternate screen, and keys decoded from the bytes it sends.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/terminal_colour.h"

struct screen;  // ncurses

namespace platform {

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay() = default;
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Opens the terminal (standard input and output when both are one, else
  // /dev/tty) and puts it into raw mode; false with a message when there is
  // no usable terminal.
  bool open(std::string& error);
  // Gives the terminal back as it was: normal screen, modes and cursor.
  void close();

  void begin() override;
  void end() override;
  void present(Video& v) override;
  void bell() override;
  bool colour() const override { return depth_ != ColourDepth::MONO; }
  void plain_write(std::string_view text) override;
  void hand_over() override;
  void take_back() override;
  // True when the terminal was asked to report the mouse.
  bool mouse_on() const { return mouse_; }

  int input_fd() const { return in_fd_; }
  uint8_t erase_char() const { return erase_; }
  // Reads the new size after a resize and draws the screen again (or the
  // request for a larger terminal).
  void handle_resize();
  bool too_small() const { return small_; }
  // Ends the program as a termination signal would (the way out the size
  // notice offers).
  [[noreturn]] void leave_while_small();

 private:
  // Picks the description the screen is drawn with: TERM's, or one of the
  // same terminal with more colours when the environment says it has them.
  void choose_colour_type();
  void read_size();
  void draw_cell(int row, int col, uint16_t cell);
  void show_size_message();
  // The terminal's screen is new or cleared: the next present draws every
  // cell, the cursor and the size message again.
  void forget_shown();
  // The key, mouse and cursor modes of the shell again.
  void give_back_modes();

  int in_fd_ = -1;
  int out_fd_ = -1;
  bool own_fd_ = false;
  bool raw_ = false;
  termios saved_{};
  uint8_t erase_ = 127;
  ColourDepth depth_ = ColourDepth::MONO;
  std::string screen_type_;  // the terminal type the screen is drawn with, when not $TERM
  bool xterm_modes_ = false;
  bool mouse_ = false;
  bool handed_over_ = false;
  std::string clear_at_end_;

  ::screen* screen_ = nullptr;
  FILE* in_file_ = nullptr;
  FILE* out_file_ = nullptr;
  bool begun_ = false;
  int rows_ = 0;
  int cols_ = 0;
  bool small_ = false;
  bool message_shown_ = false;
  bool shadow_valid_ = false;
  uint16_t shadow_[SCREEN_ROWS * SCREEN_COLS] = {};
  const char* shape_cap_ = nullptr;
  int shown_shape_ = -1;
  bool shape_changed_ = false;  // a shape was sent since the terminal was taken
  int shown_visible_ = -1;
};

class TerminalKeys final : public KeySource {
 public:
  explicit TerminalKeys(TerminalDisplay& display);
  bool key_waiting() override;
  uint16_t read_key() override;
  bool wait_input(uint32_t ticks) override;
  bool take_mouse(MouseReport& report) override;
  bool has_mouse() override { return display_.mouse_on(); }

 private:
  // The next key; with wait false, only one whose bytes have arrived.
  bool next_key(bool wait, uint16_t& key);
  // Reads what the terminal sent, waiting up to timeout_ms (-1: until
  // something arrives); false when nothing came.
  bool fill(int timeout_ms);

  TerminalDisplay& display_;
  DecoderOptions options_;
  std::string bytes_;
  std::deque<uint16_t> ready_;
  std::deque<MouseReport> mouse_;
  int escape_delay_;
};

}  // namespace platform
