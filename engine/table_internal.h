// What the table units share among themselves: the list of open tables and
// which one is current, and the reads and writes of a table's records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pool.h"
#include "engine/table.h"

namespace engine::tbl {

// The open tables: a pool of handles linked first to last, and the current
// one (-1 for none).
Pool<TableHandle>& pool();
int& current_number();
int first_number();
// Links slot n as the last open table / takes it out of the list.
void link_table(int n);
void unlink_table(int n);
// Finds an open table by the identity of the file at a completed path.
int find_completed(const std::string& path);

// Whole reads and writes at an offset of a file: false when fewer bytes
// moved.
bool read_exact(int fd, uint64_t offset, void* buffer, size_t n);
bool write_exact(int fd, uint64_t offset, const void* buffer, size_t n);

uint64_t record_offset(const TableHandle& t, int32_t recno);
void blank_record(TableHandle& t);
// The record count from the file length at this moment, or -1 after code
// 950. While the whole file is ours the count is kept instead of asked for.
int32_t count_of(TableHandle& t);
// A count that covers recno: the one last seen when recno lies within it
// (records never go away under an open table except by a rebuild, and a
// read past the end is noticed as a short read), else the file's own.
int32_t count_covering(TableHandle& t, int64_t recno);
// Reads record recno: 0, 1 when the file ends before it, -1 on failure.
int read_record(TableHandle& t, int32_t recno, char* into);
void forget_read_ahead(TableHandle& t);

}  // namespace engine::tbl
