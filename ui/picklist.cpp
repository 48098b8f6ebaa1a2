// The pick list.
#include "ui/picklist.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <span>

#include "platform/keycodes.h"
#include "platform/memory.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using namespace platform;

// Shows a boxed, scrollable list and returns the index in items of the chosen text. pick_list
// opens it through show_list and opens it again whenever the hook answers PICK_REOPEN, so a hook
// may add or remove items. Sorting never moves the items: show_list sorts a separate array of
// their indexes, and its row positions are positions in that array. pick_less supplies the order,
// in which a text that begins another comes first. The highlighted item is carried between
// openings as an index into items, because rows change when the order is rebuilt.
bool pick_less(const std::string& a, const std::string& b) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

namespace {

bool given(const char* s) { return s && *s; }

int text_len(const char* s) { return given(s) ? static_cast<int>(std::char_traits<char>::length(s)) : 0; }

// show_list's answer when the hook asked to open the list again; apart
// from every index and result.
constexpr int REOPEN = -1000;

// One opening of the list, highlighting item `highlighted` first and
// leaving there the item highlighted at the end; returns the result, or
// REOPEN.
int show_list(bool sort, const PickKeyHook& key_hook, std::string* result, std::vector<std::string>& items,
              const char* header1, const char* header2, const char* title, int& highlighted) {
  // The count and the order are fixed for this opening, so a hook that changes the number of items
  // must answer PICK_REOPEN. pick_list has already turned away an empty list, so there is at least
  // one row to highlight.
  const int n = static_cast<int>(items.size());
  // The order of the list is the one buffer the list needs; without it the
  // list cannot be shown.
  std::unique_ptr<int, void (*)(void*)> order_memory(
      static_cast<int*>(mem_alloc(static_cast<size_t>(n) * sizeof(int))), mem_free);
  // This leaves before ui_push and before the window exists, so nothing has to be put back.
  if (!order_memory) {
    msg_out_of_memory();
    return -1;
  }
  const std::span<int> order(order_memory.get(), static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps texts that differ only in case in the caller's order.
  if (sort)
    std::stable_sort(order.begin(), order.end(),
                     [&items](int a, int b) { return pick_less(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]); });

  int width = 0;
  for (const std::string& s : items) width = std::max(width, static_cast<int>(s.size()));
  for (const char* t : {title, header2, header1})
    if (text_len(t) + 2 > width) width = text_len(t);
  // The limits keep the box on an 80-column screen: at 78 it runs from column 1 to column 79.
  width = std::clamp(width + 5, 16, 78);
  const int header_lines = (given(header1) ? 1 : 0) + (given(header2) ? 1 : 0);
  // The rule under the headers takes a row of its own, so two headers use three rows and leave at
  // most 15 for items.
  const int head = header_lines ? header_lines + 1 : 0;
  const int visible = std::min(n, 18 - head);

  ui_push(1);
  cursor_hide();
  const auto& c = colours();
  const int left = (80 - width) / 2;
  // Five items without headers give top 6 and bottom 14: borders on those rows, a blank row inside
  // each, and items on rows 8 to 12.
  const int top = std::max(0, (18 - head - visible) / 2);
  Window win;
  window_create(OPEN_PLAIN, top, left, make_attr(c.alt_bg, c.border_fg), BORDER_DOUBLE, make_attr(c.alt_bg, c.main_fg),
                left + width, top + head + visible + 3, &win);
  if (given(title)) window_set_title(TITLE_TOP_CENTRE, box_title(std::string(title) + " ").c_str(), &win);
  window_show(&win);
  const int inside = win.inside_cols();
  const uint8_t border = make_attr(c.alt_bg, c.border_fg);
  const uint8_t plain = make_attr(c.alt_bg, c.main_fg);
  const uint8_t bright = make_attr(c.second_bg, c.main_fg);
  int row = 1;
  // Every row is padded or cut to the inside width, so drawing it again wipes out the old text and
  // the old highlight. The text goes through "%s" so that a percent sign in an item is not read as
  // a format.
  auto line = [&](int r, const std::string& text, uint8_t attr) {
    std::string s = text;
    s.resize(static_cast<size_t>(inside), ' ');
    screen_printf_at(win.top + 1 + r, win.left + 1, attr, "%s", s.c_str());
  };
  if (given(header2)) line(row++, std::string(" ") + header2, plain);
  if (given(header1)) line(row++, header1, plain);
  if (head) line(row++, std::string(static_cast<size_t>(inside), '\xCD'), border);
  const int first_row = row;

  int hl = 0;   // position in order; the first row unless an item is given
  // Highlights item, when it is in the list.
  const auto highlight_item = [&](int item) {
    for (int i = 0; i < n; ++i)
      if (order[static_cast<size_t>(i)] == item) hl = i;
  };
  highlight_item(highlighted);
  int view = 0;  // first visible position
  // Scrolls just far enough to keep the highlight in sight: with 8 visible rows and view 0, moving
  // to position 8 makes view 1. The positions drawn stay below n because visible is never more
  // than n.
  auto draw = [&] {
    if (hl < view) view = hl;
    if (hl >= view + visible) view = hl - visible + 1;
    for (int i = 0; i < visible; ++i) {
      const int at = view + i;
      line(first_row + i, " " + items[static_cast<size_t>(order[static_cast<size_t>(at)])], at == hl ? bright : plain);
    }
  };

  int answer = PICK_ESCAPE;
  int reopen_at = -1;
  for (bool open = true; open;) {
    draw();
    const uint16_t k = get_key_upper();
    switch (k) {
      case KB_ENTER:
        if (result) *result = items[static_cast<size_t>(order[static_cast<size_t>(hl)])];
        answer = order[static_cast<size_t>(hl)];
        open = false;
        continue;
      case KB_ESC:
        answer = PICK_ESCAPE;
        open = false;
        continue;
      case KB_UP: if (hl > 0) --hl; continue;
      case KB_DOWN: if (hl < n - 1) ++hl; continue;
      // The view and the highlight move by the same amount, so the highlight keeps its row on the
      // screen until the top is near. Once the first page is showing, the key goes to the first
      // item.
      case KB_PGUP:
        if (view > 0) {
          view = std::max(0, view - visible);
          hl = std::max(0, hl - visible);
        } else {
          hl = 0;
        }
        continue;
      case KB_PGDN:
        // With 20 items, 8 visible and position 3 highlighted, the first press gives view 8 and
        // position 11, the second view 12 and position 19. The view stops at n - visible so that
        // the last page is full.
        if (view + visible < n) {
          view = std::min(view + visible, n - visible);
          hl = std::min(hl + visible, n - 1);
        } else {
          hl = n - 1;
        }
        continue;
      case KB_HOME: hl = 0; continue;
      case KB_END: hl = n - 1; continue;
      case KB_LEFT:
      case KB_RIGHT: continue;
      default: break;
    }
    // The hook gets only the keys that the switch has not handled, but it comes before the jump by
    // letter and so can claim letters for itself.
    if (key_hook) {
      PickListState state{&items, order[static_cast<size_t>(hl)]};
      const int h = key_hook(k, state);
      // The hook may move the highlight by changing the index in state, whatever it answers.
      highlight_item(state.highlighted);
      if (h == PICK_REOPEN) {
        // The list may have grown or shrunk: the hook's item, not a row of
        // the old order.
        reopen_at = state.highlighted;
        answer = REOPEN;
        break;
      }
      if (h == PICK_BEEP_REDRAW) { beep_error(); continue; }
      if (h == PICK_REDRAW) continue;
      if (h == PICK_CLOSE_15) { answer = PICK_HOOK_CLOSED; break; }
      if (h == PICK_CLOSE_1) { answer = -1; break; }
    }
    // The key is in upper case, so the first letter of each item is raised to match. The search
    // starts from the top each time, so pressing a letter again finds the same item.
    if (k >= 32 && k <= 122) {
      int found = -1;
      for (int i = 0; i < n && found < 0; ++i) {
        const std::string& s = items[static_cast<size_t>(order[static_cast<size_t>(i)])];
        if (!s.empty()) {
          unsigned char f = static_cast<unsigned char>(s[0]);
          if (f >= 'a' && f <= 'z') f = static_cast<unsigned char>(f - 32);
          if (f == k) found = i;
        }
      }
      if (found >= 0)
        hl = found;
      else
        beep_error();
      continue;
    }
    beep_error();
  }
  // An index into items is handed back, not a row. A negative index from a reopening hook falls
  // back on the item highlighted here.
  highlighted = reopen_at >= 0 ? reopen_at : order[static_cast<size_t>(hl)];
  window_close(&win);
  ui_pop();
  return answer;
}

}  // namespace

int pick_list(bool sort, const PickKeyHook& key_hook, std::string* result, std::vector<std::string>& items,
              const char* header1, const char* header2, const char* title, int* highlight) {
  int highlighted = highlight ? *highlight : -1;
  for (;;) {
    // Checked on every round, since a hook may have removed the last item before asking to reopen.
    if (items.empty()) return -1;
    // A hook that changed the list keeps its place in it.
    if (highlighted >= 0) highlighted = std::min(highlighted, static_cast<int>(items.size()) - 1);
    // If item 9 was highlighted and the hook left six items, the list opens again on item 5.
    const int r = show_list(sort, key_hook, result, items, header1, header2, title, highlighted);
    if (highlight) *highlight = highlighted;
    if (r != REOPEN) return r;
  }
}

}  // namespace ui
