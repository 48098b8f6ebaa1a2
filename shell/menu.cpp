// The pull-down menu.
#include "shell/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace shell {

MenuBar main_menu;

namespace {

using namespace platform;

struct Entry {
  const char* name;
  const char* help;
};

const Entry TITLES[] = {
    {"Manual  ", "On-Line manual.  Use F1 in specific areas for more information."},
    {"Database", "Create, modify or select an existing database."},
    {"Form    ", "Create, modify or select an existing form."},
    {"Revise  ", "Revise existing records in the database or add new ones."},
    {"View    ", "Display records from the database in various ways."},
    {"Index   ", "Select, create and maintain indexes and their files."},
    {"Print   ", "Print records from the database."},
    {"Config  ", "Configure Pendrix DataBase colors, printer, etc."},
};


char bar_title[40];

// One call of run_menu: the three windows and what is highlighted.
class MenuRun {
 public:
  explicit MenuRun(const MenuBar& bar) : bar_(bar) {
    const auto& c = ui::colours();
    normal_ = ui::make_attr(c.alt_bg, c.main_fg);
    highlight_ = ui::make_attr(c.second_bg, c.main_fg);
    border_ = ui::make_attr(c.alt_bg, c.border_fg);
    step_ = bar.item_width[0] + 1;
  }

  int run(int start_code) {
    titles_ = bar_.item_count[0];
    title_ = std::clamp(start_code / 100 - 1, 0, titles_ - 1);
    const int item = start_code % 100 - 1;
    ui::window_create(ui::OPEN_PLAIN, 0, 0, border_, ui::BORDER_DOUBLE, normal_, 79, 2, &bar_window_);
    ui::window_set_title(ui::TITLE_TOP_CENTRE, bar_.title, &bar_window_);
    ui::window_show(&bar_window_);
    ui::window_create(ui::OPEN_PLAIN, 22, 0, border_, ui::BORDER_DOUBLE, normal_, 79, 24, &help_window_);
    ui::window_set_title(ui::TITLE_TOP_CENTRE, "\x10 Help for selected menu item \x11", &help_window_);
    ui::window_show(&help_window_);
    if (item >= 0 && item < items()) open_pulldown(item);
    draw();

    int result = -1;
    while (result < 0) result = handle(ui::get_key_upper());

    close_pulldown();
    ui::window_hide(&help_window_);
    ui::window_free(&help_window_);
    ui::window_hide(&bar_window_);
    ui::window_free(&bar_window_);
    return result;
  }

 private:
  int items() const { return bar_.item_count[title_ + 1]; }
  bool open() const { return item_ >= 0; }

  void open_pulldown(int item) {
    close_pulldown();
    item_ = item;
    const int left = title_ * step_ + 3;
    ui::window_create(ui::OPEN_PLAIN, 2, left, border_, ui::BORDER_PULLDOWN, normal_,
                      left + bar_.item_width[title_ + 1] + 3, items() + 3, &pulldown_);
    ui::window_show(&pulldown_);
  }

  void close_pulldown() {
    if (!open()) return;
    ui::window_hide(&pulldown_);
    ui::window_free(&pulldown_);
    item_ = -1;
  }

  void draw() {
    ui::window_select(&bar_window_);
    for (int k = 0; k < titles_; ++k) {
      ui::window_goto(0, 4 + k * step_, &bar_window_);
      ui::window_puts_attr(k == title_ ? highlight_ : normal_, bar_.item_name[0][k]);
      ui::window_putc_attr(normal_, ' ');
    }
    if (open()) {
      ui::window_select(&pulldown_);
      for (int i = 0; i < items(); ++i) {
        ui::window_goto(i, 0, &pulldown_);
        ui::window_putc_attr(normal_, ' ');
        ui::window_puts_attr(i == item_ ? highlight_ : normal_, bar_.item_name[title_ + 1][i]);
      }
    }
    // The new description pushes the old one out of the one-line window.
    ui::window_select(&help_window_);
    ui::window_printf_attr(normal_, "\n %s", open() ? bar_.item_help[title_ + 1][item_] : bar_.item_help[0][title_]);
  }

  static int first_with(const char* const* names, int count, uint16_t key) {
    for (int i = 0; i < count; ++i)
      if (names[i] && static_cast<uint8_t>(names[i][0]) == key) return i;
    return -1;
  }

  void move_title(int by) {
    title_ = (title_ + by + titles_) % titles_;
    if (open()) open_pulldown(0);
  }

  // Acts on one key; the chosen code, 0 for Esc on the bar, -1 to go on.
  int handle(uint16_t key) {
    switch (key) {
      case '2': key = KB_DOWN; break;
      case '4': key = KB_LEFT; break;
      case '6': key = KB_RIGHT; break;
      case '8': key = KB_UP; break;
      default: break;
    }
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
        ui::beep_error();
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
  ui::Window bar_window_, help_window_, pulldown_;
};

}  // namespace

void fill_menu_bar(std::span<const Command> commands) {
  MenuBar& bar = main_menu;
  bar = MenuBar{};
  std::snprintf(bar_title, sizeof bar_title, "\x10 Pendrix DataBase V%4.2f \x11", 2.63);
  bar.title = bar_title;
  bar.item_width[0] = static_cast<int16_t>(std::strlen(TITLES[0].name));
  bar.item_count[0] = MENU_TITLES;
  for (int t = 0; t < MENU_TITLES; ++t) {
    bar.item_name[0][t] = TITLES[t].name;
    bar.item_help[0][t] = TITLES[t].help;
  }
  // Each command is the item code % 100 of the pull-down code / 100; the
  // items of a pull-down are as wide as their (padded) names.
  for (const Command& c : commands) {
    const int menu = c.code / 100;
    const int item = c.code % 100 - 1;
    if (menu < 1 || menu > MENU_TITLES || item < 0 || item >= MENU_ITEMS_MAX) continue;
    bar.item_name[menu][item] = c.item;
    bar.item_help[menu][item] = c.description;
    bar.item_count[menu] = static_cast<int16_t>(std::max<int>(bar.item_count[menu], item + 1));
    bar.item_width[menu] = static_cast<int16_t>(std::strlen(c.item));
  }
}

void menu_set_locked(MenuBar& bar, bool locked) {
  constexpr int LOCKED_COUNTS[][2] = {{2, 3}, {3, 4}, {4, 9}};
  for (const auto& [menu, count] : LOCKED_COUNTS) {
    int all = 0;
    while (all < MENU_ITEMS_MAX && bar.item_name[menu][all]) ++all;
    bar.item_count[menu] = static_cast<int16_t>(locked ? std::min(count, all) : all);
  }
}

int run_menu(const MenuBar& bar, int start_code) {
  ui::ui_push(1);
  ui::help_set({20, 21, 22, 23, 1});
  ui::mouse_set_steps(1, bar.item_width[0] + 1);
  MenuRun menu(bar);
  const int code = menu.run(start_code);
  ui::ui_pop();
  ui::mouse_set_steps(1, 1);
  return code;
}

}  // namespace shell
