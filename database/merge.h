// Revise-Merge: the records of another dBASE table appended to the open
// one, field by field where their names match, memo texts with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/transfer.h"

namespace database {

// One field of the open table and the field of the other table that
// fills it.
struct MergeField {
  int16_t target = -1;  // field number in the open table
  int16_t source = -1;  // field number in the other table
  int16_t bytes = 0;    // bytes copied: the shorter of the two widths
  bool memo = false;    // both are memo fields: the text is copied
  bool number = false;  // numbers of another width or decimals: the value is copied
};

// The fields of table that take their values from source, matched by
// name; a memo field matches only a memo field.
std::vector<MergeField> merge_fields(int table, int source);

constexpr const char* MSG_MERGE_ITSELF = "Can't merge database into itself";
constexpr const char* MSG_DATABASE_EMPTY = "Current database is empty";
constexpr const char* MSG_NO_FIELDS_MATCH = "None of the field names in this database match the current ones";

// Appends the records of the table at source_path (deleted ones only when
// use_deleted is set) to the open table, asking the monitor about each
// until it answers 'A'. The open table and its indexes are locked for the
// run; the other table is opened for it and closed again (a table that
// was open already stays open).
TransferResult merge_records(int table, const std::string& source_path, bool use_deleted, TransferMonitor& monitor);

}  // namespace database
