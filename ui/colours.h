// Attributes built from the colour roles of the palette in use:
// background * 16 + foreground.
#pragma once

#include <cstdint>

#include "ui/settings.h"

namespace ui {

constexpr uint8_t make_attr(int bg, int fg) { return static_cast<uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F)); }

inline const Palette& colours() { return settings.palette; }

// Messages, the work window and highlights: second_bg with main_fg.
inline uint8_t message_attr() { return make_attr(colours().second_bg, colours().main_fg); }
// Borders and titles of message boxes: second_bg with border_fg.
inline uint8_t message_border_attr() { return make_attr(colours().second_bg, colours().border_fg); }
// Menus and most windows: alt_bg with main_fg; their borders alt_bg with border_fg.
inline uint8_t normal_attr() { return make_attr(colours().alt_bg, colours().main_fg); }
inline uint8_t normal_border_attr() { return make_attr(colours().alt_bg, colours().border_fg); }

}  // namespace ui
