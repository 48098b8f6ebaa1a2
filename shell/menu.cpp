// The program's menu bar.
#include "shell/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace shell {

// Turns the command rows into the arrays the ui menu draws and runs that menu. Slot 0 of each
// array holds the titles, and the slots from 1 up hold the pull-downs, so a title's slot is also
// the hundreds of its codes. fill_menu_bar has to come before menu_set_locked, which counts the
// names the fill stored.
MenuBar main_menu;

namespace {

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
    // Code 203 gives menu 2 and index 2, the third item of its pull-down. Code 200 would give
    // index -1 and is skipped, like any code outside the arrays.
    const int menu = c.code / 100;
    const int item = c.code % 100 - 1;
    if (menu < 1 || menu > MENU_TITLES || item < 0 || item >= MENU_ITEMS_MAX) continue;
    bar.item_name[menu][item] = c.item;
    bar.item_help[menu][item] = c.description;
    // The highest index decides the count, so the rows may come in any order.
    bar.item_count[menu] = static_cast<int16_t>(std::max<int>(bar.item_count[menu], item + 1));
    bar.item_width[menu] = static_cast<int16_t>(std::strlen(c.item));
  }
}

void menu_set_locked(MenuBar& bar, bool locked) {
  constexpr int LOCKED_COUNTS[][2] = {{2, 3}, {3, 4}, {4, 9}};
  for (const auto& [menu, count] : LOCKED_COUNTS) {
    // Counts the stored names and not item_count, which an earlier lock may have cut; that is how
    // unlocking finds all the items again.
    int all = 0;
    while (all < MENU_ITEMS_MAX && bar.item_name[menu][all]) ++all;
    bar.item_count[menu] = static_cast<int16_t>(locked ? std::min(count, all) : all);
  }
}

int run_menu(const MenuBar& bar, int start_code) {
  static constexpr int HELP[] = {20, 21, 22, 23, 1};
  return ui::run_menu(bar, start_code, HELP);
}

}  // namespace shell
