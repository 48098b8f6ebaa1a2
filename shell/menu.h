// The pull-down menu: a bar of eight titles, a pull-down of items for each,
// and a description line for what is highlighted.
#pragma once

#include <cstdint>
#include <span>

#include "shell/commands.h"

namespace shell {

constexpr int MENU_TITLES = 8;
constexpr int MENU_ITEMS_MAX = 12;

struct MenuBar {
  const char* title = nullptr;          // centred on the bar's top border
  int16_t item_width[9] = {};           // menu 0 (the titles) and menus 1-8
  int16_t item_count[9] = {};
  const char* item_name[9][MENU_ITEMS_MAX] = {};
  const char* item_help[9][MENU_ITEMS_MAX] = {};
};

// The program's one menu bar.
extern MenuBar main_menu;

// Fills main_menu: the titles, and an item for each command.
void fill_menu_bar(std::span<const Command> commands = command_table());

// The configuration lock cuts the Database, Form and Revise pull-downs to
// 3, 4 and 9 items (their design commands come last, so every code stays
// as it is); unlocked they offer all their items again.
void menu_set_locked(MenuBar& bar, bool locked);

// Shows the menu from start_code (title * 100 + item, item 0 for the bar
// alone) and returns the chosen code, or 0 when the user left the bar with
// Esc.
int run_menu(const MenuBar& bar, int start_code);

}  // namespace shell
