// The program's commands: one row for each pull-down item, holding its
// code, its menu entry, its help locations, its check and its function.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace shell {

// A check made before a command runs; false after its own message.
using Check = bool (*)();

// Where the menu opens after the command.
enum class Reopen {
  title,  // the title, pull-down closed
  item,   // the same item, pull-down open (the Manual items)
};

// The manual pages a Manual item shows: count locations from first.
struct ManualTopic {
  int count = 0;
  int first = 0;
};

struct Command {
  int16_t code;             // menu * 100 + item
  const char* item;         // the item as its pull-down shows it
  const char* description;  // the help line under the menu for the item
  const char* path;         // Menu-Item, as messages name the command
  std::vector<int> help;    // the help locations; empty: the single location 0
  Check check;              // null: none, or the command makes its own
  Reopen reopen;
  bool natural_order;       // runs with index ordering off
  void (*run)();            // null: not built yet, the menu comes back
  ManualTopic manual = {};  // a Manual item: the pages it shows instead
};

// The commands in menu order (their codes ascending).
std::span<const Command> command_table();
// The row of a code in commands, or nullptr (0, Esc on the bar, has none).
const Command* find_command(std::span<const Command> commands, int code);

// The checks of the rows: an open database; a loaded form; both, with
// field names that match.
bool needs_database();
bool needs_form();
bool needs_db_form();

// What the main loop does around every command, from the layers below.
struct CommandSupport {
  void (*clear_last_status)();
  void (*redraw_status_line)();
  void (*index_ordering_off)();      // before a command with natural_order
  void (*index_ordering_restore)();  // after it
  void (*show_manual)(int count, int first);
};

// The commands the loop offers and what it does around them.
struct Program {
  std::span<const Command> commands;
  CommandSupport support;
};
// This program: command_table() with the workspace's support.
const Program& quorl_program();

}  // namespace shell
