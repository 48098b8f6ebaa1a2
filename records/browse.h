// View-Browse: the selected records one per line in columns, with the
// search keys, deletion and recall, and the record viewer on Enter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace records {

// One column: a field of the open table and the cells it takes.
struct BrowseColumn {
  int field = 0;
  int width = 0;
};

// Rows of records under the two header lines.
constexpr int BROWSE_ROWS = 21;

// The columns for a list of field names ("NAME/CITY"), or for the table's
// fields in order when names is blank; each column with its separator
// fits in the 80 screen columns, the last one cut to what is left. False
// with the message in *error for a name that cannot be used.
bool browse_columns(const std::string& names, std::vector<BrowseColumn>* columns, std::string* error);

// The 80 cells of a record row for the record in the buffer (and of the
// two header lines).
std::string browse_row_text(const std::vector<BrowseColumn>& columns);
std::string browse_names_line(const std::vector<BrowseColumn>& columns);
std::string browse_rule_line(const std::vector<BrowseColumn>& columns);

// View-Browse.
void browse_command();

}  // namespace records
