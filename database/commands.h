// The workspace commands of the menus, as the main loop runs them, and
// the set-up they need at start-up.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace database {

// Form memory for the configured capacity, the engine, and the closing of
// the workspace's files on every way out.
void database_start();

// Database-Close: "Close all files" (Y/N); Yes closes everything.
void database_close_command();
// Form-View: the loaded form without data, scrollable.
void form_view_command();

// The commands of this layer by menu code.
std::vector<std::pair<int, std::function<void()>>> database_commands();

}  // namespace database
