// The relational functions LOOKUP, RELATE and UPDATE: the related database
// and index they open, the one-entry cache of the last search, and the write.
#pragma once

#include <string>

#include "expr/relations.h"

namespace database {

// What the relational functions keep between evaluations.
struct RelationCache {
  int related_table = -1;  // the related database the functions opened
  int related_index = -1;  // its index in use
  std::string last_key;    // the key of the last search
  int last_result = -1;    // and what it found
  bool remembered = false; // last_key and last_result hold a search
  // The index was opened on the workspace's own table for a look-up into
  // itself and is no part of its Index List: closed again at the end.
  bool own_index_opened = false;
};
extern RelationCache relation_cache;

// The flags each calculation run sets for UPDATE, and the field whose
// calculation is being evaluated.
struct RunFlags {
  bool updates_allowed = false;  // UPDATE may write
  bool adding_record = false;    // the record is a new one
  int target_field = -1;         // table field number
};
extern RunFlags run_flags;

// The database work of one relational function (mode 0 for LOOKUP and
// RELATE, 2 x UPDATE's mode + 1): 0 or 1 a match, 2 or 3 none, -1 after
// the message. The workspace's database and active index are current
// again afterwards.
int relate(const RelateRequest& request, RelateValue& value);

// Forgets the cache without closing anything (a database opened or closed).
void reset_relations();
// Closes the related database with its indexes, makes the workspace's
// database and active index current again, and forgets the cache.
void end_relations();

// The object the evaluator calls for the relational functions.
Relations& database_relations();

}  // namespace database
