// Message pages.
#include "ui/message_page.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using platform::KB_ESC;

// Sizes a box from its title and lines, shows it in a window and lets kind decide how it ends: a
// key press, a line edit or a short wait. The result is the key for pages ended by a key, the
// typed character for 'C', 27 for a cancelled edit, and 0 otherwise. Each kind leaves through the
// same closing lines, so ui_push and ui_pop stay paired.
int message_page(char kind, int row, const MessagePage& page, const std::vector<int>& help, int style,
                 std::string* text, int length) {
  const auto& c = colours();
  ui_push(1);
  help_set(help);
  cursor_hide();

  const int lines = static_cast<int>(page.lines.size());
  const int height = lines + (kind == 'A' ? 2 : 0);
  // A row out of range asks for centring: a height of 5 gives (25 - 5) / 2 - 1 = 9.
  if (row < 0 || row > 22) row = std::max(0, (25 - height) / 2 - 1);
  const int bottom = std::min(24, row + height + 1);

  const std::string title = page.title.empty() ? std::string() : box_title(page.title + " ");
  int width = static_cast<int>(title.size());
  int longest_line = 0;
  for (const std::string& l : page.lines) longest_line = std::max(longest_line, static_cast<int>(l.size()));
  int last = lines > 0 ? static_cast<int>(page.lines.back().size()) : 0;
  // Taken before the reply room is added to last, since it compares the bare text.
  const bool last_longest = lines > 0 && last == longest_line && last >= width;
  switch (kind) {
    // The prompt " (Y/N)? " takes 8 columns, and one is left for the cursor.
    case 'Y': last += 9; break;
    case 'C': last += 3; break;
    case 'S': last += length; break;
    default: break;
  }
  width = std::max({width, longest_line, last});
  if (kind == 'A') width = std::max(width, 32);
  if (kind != 'A' && kind != 'C' && kind != 'S' && kind != 'Y' && last_longest) ++width;
  // With 40 as the widest part, width is 43 and the borders stand in columns 17 and 60, leaving 42
  // columns for a line and its leading blank.
  width = std::min(80, width + 3);
  const int left = std::max(0, (80 - width) / 2 - 1);
  const int right = std::min(79, left + width);
  const int top = (row == 0 || bottom >= 24) ? 0 : row - 1;
  const int bot = (row == 0 || bottom >= 24) ? 24 : bottom + 1;

  const int bg = style == 1 ? c.second_bg : c.alt_bg;
  Window win;
  window_create(OPEN_PLAIN, top, left, make_attr(bg, c.border_fg), BORDER_DOUBLE, make_attr(bg, c.main_fg), right, bot,
                &win);
  if (!title.empty()) window_set_title(TITLE_TOP_CENTRE, title.c_str(), &win);
  window_buffer_puts(&win, win.text_attr, "\n");
  for (int i = 0; i < lines; ++i) {
    // The break comes before each further line, not after it, so the cursor stays at the end of
    // the last one, where a reply is typed.
    if (i > 0) window_buffer_puts(&win, win.text_attr, "\n");
    window_buffer_printf(&win, " %s", page.lines[i].c_str());
  }
  cursor_normal();
  cursor_show();

  int result = 0;
  switch (kind) {
    case 'A':
      window_buffer_puts(&win, win.text_attr, "\n\n Press any key to continue ... ");
      window_show(&win);
      result = get_key();
      break;
    case 'C':
    case 'S': {
      window_show(&win);
      // Editing a copy leaves the caller's text alone when the edit is cancelled.
      std::string copy = text ? *text : std::string();
      const int max = kind == 'C' ? 1 : length;
      if (static_cast<int>(copy.size()) > max) copy.resize(static_cast<size_t>(max));
      const int k = edit_line_until(max, 1, platform::KB_ENTER, platform::KB_F10, 0, 0,
                                    page.keys.empty() ? nullptr : page.keys.c_str(), copy);
      if (k == KB_ESC || k < 0) {
        result = 27;
      } else {
        if (text) *text = copy;
        result = kind == 'C' ? (copy.empty() ? 0 : static_cast<uint8_t>(copy[0])) : 0;
      }
      break;
    }
    case 'L': {
      cursor_hide();
      window_show(&win);
      platform::present();
      const uint32_t start = platform::clock().ticks();
      // Unsigned subtraction holds when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks. A
      // key ends the wait early and is read here, so it is not left for the next reader.
      while (platform::clock().ticks() - start < 36) {
        if (key_waiting()) {
          read_key_raw();
          break;
        }
        platform::wait_ticks(1);
      }
      result = 0;
      break;
    }
    case 'P':
      cursor_hide();
      window_show(&win);
      platform::present();
      platform::wait_ticks(1);
      result = 0;
      break;
    case 'Y':
      window_buffer_puts(&win, win.text_attr, " (Y/N)? ");
      window_show(&win);
      for (;;) {
        const uint16_t k = get_key_upper();
        if (k == 'Y' || k == 'N' || k == KB_ESC) {
          result = k;
          break;
        }
        beep_error();
      }
      break;
    default:
      window_show(&win);
      for (;;) {
        const uint16_t k = get_key_upper();
        // Codes of 256 and up are kept from strchr, which would cut 0x159 down to 'Y'; 0 is kept
        // out because it would match the string's end.
        if (k == KB_ESC || page.keys.empty() || (k < 256 && k != 0 && std::strchr(page.keys.c_str(), k))) {
          result = k;
          break;
        }
        beep_error();
      }
      break;
  }
  window_close(&win);
  ui_pop();
  return result;
}

}  // namespace ui
