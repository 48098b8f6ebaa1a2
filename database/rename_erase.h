// Database-Rename and Database-Erase: the group of files that share a
// database's base path, renamed or deleted together.
#pragma once

#include <string>
#include <vector>

namespace database {

// The extensions of a database's group in the order they are handled.
// Index files are no part of it: they keep their names.
constexpr const char* GROUP_EXTENSIONS[] = {"dbr", "frm", "fdb", "dbf", "dbt"};

// The files of the group at base that exist, as found on disk (without
// regard to case), in the group's order; with each the extension it
// stands for.
struct GroupFile {
  std::string ext;
  std::string path;
};
std::vector<GroupFile> database_group(const std::string& base);

// Database-Rename: a database chosen, its files checked free, a new name
// asked for, and the group renamed (the memo file's header names the new
// table).
void rename_database_command();
// Database-Erase: a database chosen, checked free, and after the question
// its group deleted.
void erase_database_command();

}  // namespace database
