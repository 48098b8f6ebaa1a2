// Opening the Index List of a database.
#include "database/index_list.h"

#include <map>
#include <string>
#include <vector>

#include "engine/index.h"
#include "engine/table.h"
#include "forms/workspace.h"

namespace database {

bool open_index_list() {
  forms::Workspace& w = forms::workspace;
  bool invalid = false;
  // The list keeps the names as they were written; an index named twice
  // is one open index and keeps its first name.
  std::map<int, std::string> name_of;
  for (const std::string& name : w.index_list) {
    const int n = engine::index_open(w.db_dir + name);
    if (n < 0)
      invalid = true;
    else
      name_of.emplace(n, name);
  }
  w.active_index = -1;
  w.active_index_name.clear();
  w.default_index_name.clear();
  if (!w.index_list.empty()) {
    const int n = engine::index_find(w.db_dir + w.index_list[0]);
    if (n >= 0 && engine::index_select(n) == 0) {
      w.active_index = n;
      w.active_index_name = w.default_index_name = w.index_list[0];
    }
  }
  std::vector<std::string> opened;
  for (int n : engine::index_list(engine::table_current_number())) {
    const auto it = name_of.find(n);
    if (it != name_of.end()) opened.push_back(it->second);
  }
  w.index_list = opened;
  w.index_count = static_cast<int16_t>(opened.size());
  return invalid;
}

void index_ordering_off() {
  const forms::Workspace& w = forms::workspace;
  if (w.db_handle < 0) return;
  engine::table_select(w.db_handle);
  engine::index_unselect();
}

void index_ordering_restore() {
  const forms::Workspace& w = forms::workspace;
  if (w.db_handle < 0 || w.active_index < 0) return;
  engine::table_select(w.db_handle);
  engine::index_select(w.active_index);
}

}  // namespace database
