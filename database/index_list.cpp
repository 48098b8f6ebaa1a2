// Opening the Index List of a database.
#include "database/index_list.h"

#include <vector>

#include "forms/workspace.h"

namespace database {

IndexOps index_ops;

bool open_index_list() {
  forms::Workspace& w = forms::workspace;
  bool invalid = false;
  std::vector<std::string> opened;
  for (const std::string& name : w.index_list) {
    const int n = index_ops.open ? index_ops.open(w.db_dir + name) : -1;
    if (n < 0) {
      --w.index_count;
      invalid = true;
    } else {
      opened.push_back(name);
    }
  }
  w.active_index = -1;
  w.active_index_name.clear();
  w.default_index_name.clear();
  if (!w.index_list.empty()) {
    const int n = index_ops.find ? index_ops.find(w.index_list[0]) : -1;
    if (n >= 0 && index_ops.select && index_ops.select(n) == 0) {
      w.active_index = n;
      w.active_index_name = w.default_index_name = w.index_list[0];
    } else {
      w.index_count = 0;
    }
  }
  if (index_ops.open_names) {
    std::string names[forms::INDEX_LIST_MAX];
    const int count = index_ops.open_names(names, forms::INDEX_LIST_MAX);
    opened.assign(names, names + std::max(count, 0));
  }
  w.index_list = opened;
  w.index_count = static_cast<int16_t>(opened.size());
  return invalid;
}

}  // namespace database
