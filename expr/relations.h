// The seam between the relational functions LOOKUP, RELATE and UPDATE, whose
// arguments the evaluator checks, and the database work that answers them.
#pragma once

#include <string_view>

// One call of a relational function, its arguments already evaluated.
struct RelateRequest {
  // 0 for LOOKUP and RELATE; for UPDATE 2 x its sixth argument + 1 (so 1
  // when it has none).
  int mode = 0;
  std::string_view key_field;  // a field of the current table
  std::string_view index;      // index file name, relative to the database's folder
  std::string_view database;   // database file name, the same
  std::string_view field;      // the related field to read or write
  // UPDATE only: the value to write, with its type letter ('C', 'N', 'D',
  // 'L'); 0 for the look-ups.
  char value_type = 0;
  std::string_view value_text;
  double value_number = 0;  // N, and D as a julian day number
  bool value_logical = false;
};

// What a look-up delivers: the related field's value on a match, and without
// one a null number for numeric fields, an empty text, .F. or 0 for a date.
struct RelateValue {
  char type = 0;  // 'C', 'N', 'D' or 'L'
  // 'C': storage owned by the Relations object, valid until its next call
  // (the evaluator copies it before doing anything else).
  std::string_view text;
  double number = 0;
  bool logical = false;
};

class Relations {
 public:
  virtual ~Relations() = default;
  // Answers one request. Returns 0 or 1 for a match, 2 or 3 for no match, -1
  // for a failure whose message has been shown. The look-ups fill value;
  // UPDATE's result is its value argument, so value is not read for it.
  //
  // Before the call the evaluator has saved its state and switched to a
  // work area of its own, and the current table is the expression's; after
  // it the evaluator restores both, so relate may compile and evaluate
  // (index keys, say) and select other tables freely.
  virtual int relate(const RelateRequest& request, RelateValue& value) = 0;
};

// Installs the object that answers LOOKUP, RELATE and UPDATE (null: none, and
// those functions then report that the related database cannot be reached).
// Returns the previous one.
Relations* set_relations(Relations* relations);
