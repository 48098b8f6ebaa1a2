// View-Fields, the read-only list of the open table's field definitions
// with their calculations, and the "Database Field Names" list of a table.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"

namespace database {

// The line of a field with its calculation, cut to 30 characters and " ..."
// when longer than 34, under the header of those lists.
std::string field_line_with_calc(int number, const engine::FieldDescriptor& d, const std::string& calc);
constexpr const char* FIELD_CALC_LIST_HEADER = "  #   Name    Type  Width  Field Calculation";

// View-Fields: the open table's fields and calculations.
void view_fields_command();

// The fields of a table to choose from: the index of the chosen field (its
// name in *name), or -10 after Escape.
int field_names_list(const std::vector<engine::FieldDescriptor>& fields, std::string* name);

// The same list for the table at dbf_path, which is opened for the list
// when it is not open and closed again; the table current before is
// current again afterwards. The index of the chosen field, -10 after
// Escape, -1 when the table could not be opened (the engine said why).
int other_table_field(const std::string& dbf_path, std::string* name);

}  // namespace database
