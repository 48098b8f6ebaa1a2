// The Index List as the workspace opens it: the calls into the index layer
// go through here, so that a table can be opened with indexes or without.
#pragma once

#include <string>

namespace database {

// How indexes are opened, found by name and selected for ordering. The
// index layer installs these; without it no index can be opened.
struct IndexOps {
  int (*open)(const std::string& path) = nullptr;   // index number or -1
  int (*find)(const std::string& name) = nullptr;   // open index of that name or -1
  int (*select)(int index) = nullptr;               // 0 or -1
  // The names of the indexes the current table has open, in opening order.
  int (*open_names)(std::string* names, int max) = nullptr;
};
extern IndexOps index_ops;

// Opens db_dir + each name of the Index List, selects entry 0 as the
// ordering index, and rebuilds the list from the indexes really open.
// True when an entry could not be opened.
bool open_index_list();

}  // namespace database
