// The Linux terminal as bulletin's screen and keyboard, through ncursesw:
// cells drawn as Unicode in the PC colours, keys turned into BIOS codes.
#pragma once

#include <string>

#include "bulletin/keys.h"
#include "bulletin/screen.h"

namespace bulletin {

// The BIOS code for what ncurses' get_wch() returned (`is_key`: it said
// KEY_CODE_YES), or 0 for input the viewer has no use for. `erase` is the
// terminal's erase character, which is Backspace whatever terminfo says.
int bios_key_from_curses(bool is_key, unsigned int value, int erase);

struct TerminalState;

class Terminal : public Keyboard {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() override;

  // Takes the terminal over (alternate screen, raw keys); false with a
  // message when standard input and output are not a usable terminal.
  bool open(std::string& error);
  // Gives the terminal back as it was; also done by the destructor.
  void close();

  // Shows the screen, then waits for a key. While the terminal is smaller
  // than 80 x 25 it shows one line asking for that size instead and lets
  // only Esc through.
  int next_key(const Screen& screen) override;

 private:
  TerminalState* state_ = nullptr;
};

}  // namespace bulletin
