// What each menu code runs: its help locations, the check it needs first,
// where the menu reopens, and the command itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace shell {

enum class Precondition {
  none,
  database,  // an open database
  form,      // a loaded form
  db_form,   // an open database, a loaded form, and field names that match it
};

// Where the menu opens after the command.
enum class Reopen {
  title,  // the title, pull-down closed
  item,   // the same item, pull-down open (the Manual items)
};

struct Command {
  int16_t code;
  const char* path;              // Menu-Item, as messages name commands
  std::vector<int> help;         // empty: the single location 0
  Precondition precondition;
  Reopen reopen;
  bool index_ordering_off;       // natural order while it runs
  std::function<void()> run;     // empty until the command exists
};

// The commands by menu code; codes not listed (0, the two QuitPrgm items)
// ask to exit.
const std::vector<Command>& command_table();
// The row of a code, or nullptr.
const Command* find_command(int code);
// Gives a command its code to run (the layer that builds it installs it).
void set_command(int code, std::function<void()> run);

// What the shell needs from the layers that own the workspace; each is
// optional until that layer exists.
struct ShellServices {
  std::function<bool()> require_database;
  std::function<bool()> require_form;
  std::function<bool()> require_db_form;
  std::function<void()> index_ordering_off;      // deselect the active index
  std::function<void()> index_ordering_restore;  // select active_index again
  std::function<void()> clear_last_status;
  std::function<void()> redraw_status_line;
  // Opens the manual with count consecutive locations from first.
  std::function<void(int count, int first)> manual;
};
extern ShellServices services;

// The manual pages of the Manual items (count, first location), or 0, 0.
struct ManualTopic {
  int count;
  int first;
};
ManualTopic manual_topic(int code);

// Every command forgotten, the table as built, for tests.
void commands_reset();

}  // namespace shell
