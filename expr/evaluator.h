// The evaluator's own record types, shared by the operators and the
// function library inside the expression layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace expr_internal {

// One value while an expression runs. Character values live in the work
// area; numbers, dates and logical values are held here.
struct Value {
  char type = 0;  // 'C', 'N', 'D', 'L'
  int length = 0; // 'C': bytes at text
  char* text = nullptr;
  double number = 0;  // 'N', and 'D' as a julian day number
  bool logical = false;
};

// Functions read at most this many arguments; later ones are evaluated and
// left alone.
constexpr int FUNCTION_ARGS_MAX = 6;

class Evaluator {
 public:
  Evaluator(const uint8_t* code, const char* text, char* area, int size)
      : pc_(code), text_(text), area_(area), end_(area + size) {}

  // Evaluates the code into the start of the work area.
  bool run(Value& v) { return eval(area_, v); }

 private:
  bool eval(char* dest, Value& v);
  bool field(char* dest, Value& v);
  bool binary(uint8_t op, char* dest, Value& v);
  bool arithmetic(uint8_t op, const Value& left, const Value& right, Value& v);
  bool compare(uint8_t op, const Value& left, const Value& right, Value& v);
  bool call(uint8_t code, char* dest, Value& v);
  bool function(uint8_t code, int count, Value* args, char* dest, Value& v);
  bool relational(uint8_t code, int count, Value* args, char* dest, Value& v);

  // Puts n bytes from src (which may overlap dest) at dest as a character
  // value, or shows the overflow message.
  bool text_value(char* dest, const char* src, std::size_t n, Value& v);
  // Space for n more bytes at at, or the overflow message.
  bool room(const char* at, std::size_t n);
  bool overflow();
  // The wrong-type message for an operator or function with the given
  // operand type letters.
  bool wrong_type(int opcode, const char* types, int count);
  bool wrong_args(uint8_t code, int count, const Value* args);
  // Checks the arguments against a signature of type letters ('*' any);
  // the first required of them must be there.
  bool check_args(uint8_t code, int count, const Value* args, const char* signature, int required);

  const uint8_t* pc_;
  const char* text_;
  char* area_;
  char* end_;
};

}  // namespace expr_internal
