// The key evaluator of the index layer, done with compiled expressions.
#include "expr/index_keys.h"

#include "engine/index_key.h"
#include "expr/expr.h"

namespace {

// Lets the index layer compile, evaluate and free key expressions through the expression language,
// handing the compiled code around as an opaque pointer. An evaluation runs first and its type,
// length and value are fetched afterwards, so no other expression may be evaluated in between.
class ExpressionKeys final : public engine::KeyEvaluator {
 public:
  void* compile(const std::string& text) override {
    uint8_t* code = nullptr;
    if (expr_compile(text.c_str(), &code) < 0) return nullptr;
    return code;
  }

  bool evaluate(void* code, engine::KeyValue* out) override {
    const char* result = expr_evaluate(static_cast<const uint8_t*>(code));
    if (!result) return false;
    out->type = static_cast<char>(expr_result_type());
    switch (out->type) {
      case 'C':
        out->text = result;
        out->length = expr_result_length();
        break;
      case 'N':
      case 'D':
        out->number = expr_result_double();
        break;
      // Every type other than C, N and D is delivered as a logical.
      default:
        out->logical = expr_result_logical();
        break;
    }
    return true;
  }

  void release(void* code) override { expr_free(static_cast<uint8_t*>(code)); }
};

ExpressionKeys keys;

}  // namespace

void expr_install_index_keys() { engine::set_key_evaluator(&keys); }
