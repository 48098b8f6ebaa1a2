// The companion file of a database (BASE.dbr): its description, the field
// calculations and the Index List, which the table format has no room for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"

namespace database {

constexpr int DBR_VERSION = 263;
constexpr int DBR_DESCRIBED_FROM = 209;  // older files have no description

// Writes base + ".dbr" from the workspace's description, the calculation
// slots (named by fields) and the Index List, and keeps it open shared as
// dbr_handle: 0, -1 disk full, -8 other failure.
int write_companion(int field_count, const std::vector<std::string>& index_list,
                    const std::vector<std::string>& calcs, const std::vector<engine::FieldDescriptor>& fields,
                    const std::string& base);
// Reads base + ".dbr": the description into the workspace (emptied when
// the file is missing or is no companion file), calculations
// into calcs (one slot per field of the selected table; null: skipped) and
// the Index List. 0, -6, -8 read error, -11 missing or not a companion file.
int read_companion(int field_count, int16_t* index_count, std::vector<std::string>* index_list,
                   std::vector<std::string>* calcs, const std::string& base);
// The Index List of another database's companion file (base + ".dbr"),
// leaving the workspace alone: 0, -8, -11 missing or not a companion file.
int read_index_list(const std::string& base, std::vector<std::string>* index_list);
// The description of the database at dbf_path, for lists of files.
std::string peek_description(const std::string& dbf_path);

// The file image write_companion writes.
std::vector<uint8_t> companion_image(const char* description, int field_count,
                                     const std::vector<std::string>& index_list,
                                     const std::vector<std::string>& calcs,
                                     const std::vector<engine::FieldDescriptor>& fields);

// base without a ".dbf" extension (any case).
std::string base_of(const std::string& path);
// The directory part of a path with its trailing "/", empty when it has none.
std::string directory_of(const std::string& path);

}  // namespace database
