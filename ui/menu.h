// The pull-down menu: a bar of titles, a pull-down of items for each, and
// a description line for what is highlighted; the main menu and the form
// editor's menu are two bars of it.
#pragma once

#include <cstdint>
#include <span>

namespace ui {

constexpr int MENU_TITLES = 8;
constexpr int MENU_ITEMS_MAX = 12;

struct MenuBar {
  const char* title = nullptr;          // centred on the bar's top border
  int16_t item_width[9] = {};           // menu 0 (the titles) and menus 1-8
  int16_t item_count[9] = {};
  const char* item_name[9][MENU_ITEMS_MAX] = {};
  const char* item_help[9][MENU_ITEMS_MAX] = {};
};

// Shows the menu from start_code (title * 100 + item, item 0 for the bar
// alone) with F1 opening the manual at the help locations given, and
// returns the chosen code, or 0 when the user left the bar with Esc.
int run_menu(const MenuBar& bar, int start_code, std::span<const int> help);

}  // namespace ui
