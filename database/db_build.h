// Database-Build: a new database made from the open one, through a new copy
// of its form or an alternate form, with the records of a selection copied in.
#pragma once

#include <cstdint>
#include <vector>

namespace database {

// Database-Build from the menu.
void database_build_command();

// Copies the current record of the open database into the new table
// (appended), field by field: source[i] is the open table's field number
// for field i of the new table, or -1. Memo and character fields cross
// both ways. 0, or negative after the engine's message.
int copy_record_into(int new_table, const std::vector<int>& source);

}  // namespace database
