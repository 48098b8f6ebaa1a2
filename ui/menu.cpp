// The pull-down menu.
#include "ui/menu.h"

#include <algorithm>

#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

namespace {

using namespace platform;

// One call of run_menu: the three windows and what is highlighted.
class MenuRun {
 public:
  // Takes only colours and the title spacing from the bar; the windows are made in run. The bar is
  // kept by reference and has to outlive the object.
  explicit MenuRun(const MenuBar& bar) : bar_(bar) {
    const auto& c = colours();
    normal_ = make_attr(c.alt_bg, c.main_fg);
    highlight_ = make_attr(c.second_bg, c.main_fg);
    border_ = make_attr(c.alt_bg, c.border_fg);
    step_ = bar.item_width[0] + 1;
  }

  int run(int start_code) {
    titles_ = bar_.item_count[0];
    // Start code 203 gives title 1 and item 2, both counted from 0; 200 gives item -1, the bar
    // alone. Code 0 would give title -1 and is clamped to 0, which takes a bar with at least one
    // title.
    title_ = std::clamp(start_code / 100 - 1, 0, titles_ - 1);
    const int item = start_code % 100 - 1;
    window_create(OPEN_PLAIN, 0, 0, border_, BORDER_DOUBLE, normal_, 79, 2, &bar_window_);
    window_set_title(TITLE_TOP_CENTRE, bar_.title, &bar_window_);
    window_show(&bar_window_);
    window_create(OPEN_PLAIN, 22, 0, border_, BORDER_DOUBLE, normal_, 79, 24, &help_window_);
    window_set_title(TITLE_TOP_CENTRE, "\x10 Help for selected menu item \x11", &help_window_);
    window_show(&help_window_);
    if (item >= 0 && item < items()) open_pulldown(item);
    draw();

    int result = -1;
    while (result < 0) result = handle(get_key_upper());

    close_pulldown();
    window_hide(&help_window_);
    window_free(&help_window_);
    window_hide(&bar_window_);
    window_free(&bar_window_);
    return result;
  }

 private:
  int items() const { return bar_.item_count[title_ + 1]; }
  bool open() const { return item_ >= 0; }

  // One Window serves all pull-downs, so the old one is closed first. That sets item_ to -1, hence
  // item_ is assigned only afterwards.
  void open_pulldown(int item) {
    close_pulldown();
    item_ = item;
    // With a step of 9, title 2 puts the left border in column 21; after border and blank the
    // items start in column 23, right under the title text.
    const int left = title_ * step_ + 3;
    window_create(OPEN_PLAIN, 2, left, border_, BORDER_PULLDOWN, normal_,
                      left + bar_.item_width[title_ + 1] + 3, items() + 3, &pulldown_);
    window_show(&pulldown_);
  }

  void close_pulldown() {
    if (!open()) return;
    window_hide(&pulldown_);
    window_free(&pulldown_);
    item_ = -1;
  }

  void draw() {
    window_select(&bar_window_);
    for (int k = 0; k < titles_; ++k) {
      window_goto(0, 4 + k * step_, &bar_window_);
      window_puts_attr(k == title_ ? highlight_ : normal_, bar_.item_name[0][k]);
      window_putc_attr(normal_, ' ');
    }
    if (open()) {
      window_select(&pulldown_);
      for (int i = 0; i < items(); ++i) {
        window_goto(i, 0, &pulldown_);
        window_putc_attr(normal_, ' ');
        window_puts_attr(i == item_ ? highlight_ : normal_, bar_.item_name[title_ + 1][i]);
      }
    }
    // The new description pushes the old one out of the one-line window.
    window_select(&help_window_);
    window_printf_attr(normal_, "\n %s", open() ? bar_.item_help[title_ + 1][item_] : bar_.item_help[0][title_]);
  }

  // Keys arrive in upper case, so a name beginning with a small letter is not found; when two
  // names share a first letter the earlier one wins.
  static int first_with(const char* const* names, int count, uint16_t key) {
    for (int i = 0; i < count; ++i)
      if (names[i] && static_cast<uint8_t>(names[i][0]) == key) return i;
    return -1;
  }

  void move_title(int by) {
    // Adding titles_ keeps the sum from going negative: with 5 titles, a step left from 0 gives 4.
    title_ = (title_ + by + titles_) % titles_;
    if (open()) open_pulldown(0);
  }

  // Acts on one key; the chosen code, 0 for Esc on the bar, -1 to go on.
  int handle(uint16_t key) {
    // Digits become arrows before the name search, so a name starting with 2, 4, 6 or 8 cannot be
    // picked by that digit.
    switch (key) {
      case '2': key = KB_DOWN; break;
      case '4': key = KB_LEFT; break;
      case '6': key = KB_RIGHT; break;
      case '8': key = KB_UP; break;
      default: break;
    }
    // A matching first letter is turned into another key: on the bar into Down, which opens that
    // title's pull-down, and in a pull-down into Enter, which chooses the item at once.
    if (key < 256) {
      if (!open()) {
        const int t = first_with(bar_.item_name[0], titles_, key);
        if (t >= 0) {
          title_ = t;
          key = KB_DOWN;
        }
      } else {
        const int i = first_with(bar_.item_name[title_ + 1], items(), key);
        if (i >= 0) {
          item_ = i;
          key = KB_ENTER;
        }
      }
    }
    if (key == ' ') key = open() ? KB_DOWN : KB_RIGHT;

    switch (key) {
      case KB_ENTER:
        if (!open()) {
          open_pulldown(0);
          break;
        }
        // Builds the code that run takes apart: title 1, item 2 is 203. The smallest is 101, so a
        // choice cannot be mistaken for 0 or -1.
        return (title_ + 1) * 100 + item_ + 1;
      case KB_ESC:
        if (!open()) return 0;
        close_pulldown();
        break;
      case KB_DOWN:
        if (!open())
          open_pulldown(0);
        else
          item_ = (item_ + 1) % items();
        break;
      case KB_UP:
        if (open()) item_ = (item_ + items() - 1) % items();
        break;
      case KB_RIGHT: move_title(1); break;
      case KB_LEFT: move_title(-1); break;
      case KB_HOME:
        close_pulldown();
        title_ = 0;
        break;
      case KB_END:
        if (open())
          item_ = items() - 1;
        else
          title_ = titles_ - 1;
        break;
      default:
        beep_error();
        break;
    }
    draw();
    return -1;
  }

  const MenuBar& bar_;
  uint8_t normal_, highlight_, border_;
  int step_;
  int titles_ = 0;
  int title_ = 0;
  int item_ = -1;
  Window bar_window_, help_window_, pulldown_;
};

}  // namespace

int run_menu(const MenuBar& bar, int start_code, std::span<const int> help) {
  ui_push(1);
  help_set(help);
  // The second step is the distance between titles, the same sum as step_; it is set to 1 once the
  // menu is closed.
  mouse_set_steps(1, bar.item_width[0] + 1);
  MenuRun menu(bar);
  const int code = menu.run(start_code);
  ui_pop();
  mouse_set_steps(1, 1);
  return code;
}

}  // namespace ui
