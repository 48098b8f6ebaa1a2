// The lock protocol of tables: record, header and whole-file locks held in
// a table's lock state, and reopening a table for update or shared use.
#pragma once

#include <cstdint>

namespace engine {

struct TableHandle;

// recno > 0 that record, 0 the header, < 0 the whole file. 0, -2 refused
// (the user gave up), -1 failure.
int lock_record(TableHandle& t, int32_t recno, bool wait);
// -1 every lock of the table (flushing its indexes first), 0 the header
// lock, > 0 the record lock. 0 or -1.
int unlock(TableHandle& t, int32_t what);
int unlock_record_and_flush(TableHandle& t);
int lock_table_and_indexes(TableHandle& t);
// With the header lock held: rolls back what a writer that died left in
// the table's journal, and forgets what was read of the torn files. 0, 1
// after a roll-back, -1 after a message.
int table_recover(TableHandle& t);
// Reopens the table's file and indexes denying others write access, or
// shared again. 0 or -1.
int table_take_for_update(TableHandle& t);
int table_return_shared(TableHandle& t);

// The same on the current table.
int lock_record(int32_t recno, bool wait);
int unlock(int32_t what);
int unlock_record_and_flush();
int lock_table_and_indexes();
int table_take_for_update();
int table_return_shared();

}  // namespace engine
