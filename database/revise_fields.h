// Revise-Fields: the names, types, decimals and field calculations of an
// open database changed in place, in its table header and companion file.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"

namespace database {

// Revise-Fields from the menu.
void revise_fields_command();

// Writes the name, type letter and decimals of each field into its entry
// of the open table's header (the lengths stay) and into the open table.
// 0, or -1 after the engine's message.
int rewrite_field_entries(const std::vector<engine::FieldDescriptor>& fields);

// True when every index of the workspace's Index List still compiles
// against the table's field names.
bool index_list_valid();

}  // namespace database
