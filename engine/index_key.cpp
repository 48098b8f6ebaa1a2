// The installed key evaluator, and the one in use before the expression
// language is linked in.
#include "engine/index_key.h"

#include "engine/error.h"

namespace engine {

namespace {

// Without the expression language no key expression can be compiled: the
// open or build that asked fails with the compiler's "no expression" text.
class NoKeys final : public KeyEvaluator {
 public:
  void* compile(const std::string& text) override {
    engine_error(ERR_NULL_EXPRESSION, {text});
    return nullptr;
  }
  bool evaluate(void*, KeyValue*) override {
    engine_error(ERR_NULL_EXPRESSION);
    return false;
  }
  void release(void*) override {}
};

NoKeys no_keys;
KeyEvaluator* current = &no_keys;

}  // namespace

KeyEvaluator& key_evaluator() { return *current; }

KeyEvaluator* set_key_evaluator(KeyEvaluator* e) {
  KeyEvaluator* previous = current;
  current = e ? e : &no_keys;
  return previous;
}

}  // namespace engine
