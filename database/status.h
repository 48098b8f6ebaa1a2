// View-Info: the status window with the open database, the loaded form,
// the indexes and the memory figures.
#pragma once

#include <string>
#include <vector>

namespace database {

// The inside lines of the status window as they are shown (80 columns
// less the border), for the window and its tests.
std::vector<std::string> status_lines();

// View-Info: the window until a key is pressed.
void status_command();

}  // namespace database
