// How an index gets the key of a record: its key expression is compiled and
// evaluated by the expression language, which installs itself here.
#pragma once

#include <string>

namespace engine {

// A key as the expression language gives it.
struct KeyValue {
  char type = 0;                 // 'C', 'N', 'D' or 'L' ('F' results come as 'N')
  const char* text = nullptr;    // 'C': the bytes
  int length = 0;                // 'C': how many
  double number = 0;             // 'N' and 'D' (a julian day number)
  bool logical = false;          // 'L'
};

class KeyEvaluator {
 public:
  virtual ~KeyEvaluator() = default;
  // Compiles text against the current table: an opaque code for evaluate
  // and release, or null after the error message.
  virtual void* compile(const std::string& text) = 0;
  // Evaluates code against the record buffers as they stand: false after
  // the error message. A text result stays valid until the next call.
  virtual bool evaluate(void* code, KeyValue* out) = 0;
  virtual void release(void* code) = 0;
};

// The evaluator in use. Until the expression language installs one, key
// expressions cannot be compiled and say so.
KeyEvaluator& key_evaluator();
// Installs e (nullptr: back to none); returns the previous one.
KeyEvaluator* set_key_evaluator(KeyEvaluator* e);

}  // namespace engine
