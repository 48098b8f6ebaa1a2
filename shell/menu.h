// The program's pull-down menu: the bar of eight titles with an item for
// each command, shown by the menu of ui.
#pragma once

#include <cstdint>
#include <span>

#include "shell/commands.h"
#include "ui/menu.h"

namespace shell {

using ui::MENU_ITEMS_MAX;
using ui::MENU_TITLES;
using ui::MenuBar;

// The program's one menu bar.
extern MenuBar main_menu;

// Fills main_menu: the titles, and an item for each command.
void fill_menu_bar(std::span<const Command> commands = command_table());

// The configuration lock cuts the Database, Form and Revise pull-downs to
// 3, 4 and 9 items (their design commands come last, so every code stays
// as it is); unlocked they offer all their items again.
void menu_set_locked(MenuBar& bar, bool locked);

// Shows the menu from start_code (title * 100 + item, item 0 for the bar
// alone), F1 opening the manual at the menu's pages, and returns the
// chosen code, or 0 when the user left the bar with Esc.
int run_menu(const MenuBar& bar, int start_code);

}  // namespace shell
