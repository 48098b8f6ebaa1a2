// Message pages: a boxed page of lines that waits for one of its keys, a
// character or a text typed on its last line, or lingers a moment.
#pragma once

#include <string>
#include <vector>

namespace ui {

// A boxed page of lines. Kinds: 'A' any key, 'C' one character edited,
// 'L' lingers two seconds, 'P' flashes, 'S' a text edited, 'Y' yes/no;
// any other kind reads one of the page's keys.
struct MessagePage {
  std::string title;
  std::string keys;  // accepted keys, or accepted characters for C and S
  std::vector<std::string> lines;
};
// row outside 0..22 centres the page; style 1 uses second_bg. text and
// length serve the kinds C and S. Returns the key (A, Y, other kinds),
// the character (C), 0 (L, P, S) or 27 after Esc (C, S).
int message_page(char kind, int row, const MessagePage& page, const std::vector<int>& help, int style,
                 std::string* text = nullptr, int length = 0);

}  // namespace ui
