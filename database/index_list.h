// The Index List as the workspace opens it: each index of the list opened
// beside the table, entry 0 ordering the records.
#pragma once

namespace database {

// Opens db_dir + each name of the Index List, selects entry 0 as the
// ordering index, and rebuilds the list from the indexes the table really
// has open. True when an entry could not be opened.
bool open_index_list();

// Natural order for a command that works through the records as they are
// stored: the open database's active index is deselected, and selected
// again afterwards.
void index_ordering_off();
void index_ordering_restore();

}  // namespace database
