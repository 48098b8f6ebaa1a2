// Key codes as the PC keyboard BIOS gives them (ASCII keys by their
// character, other keys by scan code times 256), and the key source.
#pragma once

#include "bulletin/screen.h"

namespace bulletin {

constexpr int KB_BACKSPACE = 8;
constexpr int KB_ENTER = 13;
constexpr int KB_ESC = 27;
constexpr int KB_F1 = 0x3B00;  // F2..F10 follow at steps of 0x100
constexpr int KB_F10 = 0x4400;
constexpr int KB_HOME = 0x4700;
constexpr int KB_UP = 0x4800;
constexpr int KB_PGUP = 0x4900;
constexpr int KB_LEFT = 0x4B00;
constexpr int KB_RIGHT = 0x4D00;
constexpr int KB_END = 0x4F00;
constexpr int KB_DOWN = 0x5000;
constexpr int KB_PGDN = 0x5100;
constexpr int KB_INS = 0x5200;
constexpr int KB_DEL = 0x5300;

constexpr int kb_function(int n) { return KB_F1 + (n - 1) * 0x100; }

// Where keys come from. Before waiting, the source shows `screen` as it
// stands, so output reaches the terminal exactly when the viewer waits.
struct Keyboard {
  virtual ~Keyboard() = default;
  virtual int next_key(const Screen& screen) = 0;
};

}  // namespace bulletin
