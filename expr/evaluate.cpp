// The expression evaluator: runs prefix byte code against the record
// buffers, computing every value in place in the work area.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/error.h"
#include "expr/dates.h"
#include "expr/evaluator.h"
#include "expr/expr.h"
#include "expr/internal.h"
#include "expr/link.h"
#include "expr/relations.h"

namespace {

// Turns compiled prefix code into one value: expr_evaluate steps over the header, makes the code's
// table current and lets an Evaluator walk the rest with a single read pointer, so operands have
// to be consumed in the order they were written. Character values lie end to end in the work area,
// and the one an operation returns starts at that operation's dest. Numbers, dates and logical
// values travel in Value records until the final result is written to the front of the area. A
// failure passes back up as false and ends the run. The record g carries the area, the last
// result's type and length, and the zero-suppress flag.
constexpr uint64_t NULL_NUMBER_BITS = ~uint64_t{0};

// Eight-byte alignment lets callers read a number result in place.
alignas(8) char builtin_area[EXPR_WORK_AREA_SIZE];

// The state after start-up; the state in force is kept in the same record
// that expr_save_state hands out.
constexpr ExprState START_STATE = {builtin_area, EXPR_WORK_AREA_SIZE, -1, 0, false};
ExprState g = START_STATE;

// Indexed directly by opcode, so the order must follow ExprOpcode: entry 4 is OP_ADD and entry 18
// is OP_CONTAINS. The four empty entries are the constants, which have no name to show.
constexpr const char* OPERATOR_NAMES[] = {
    "",  "",  "",  "",  "+",  "-", "*", "/", "**  or  ^", ".AND.", ".OR.", ".NOT.",
    ">=", "<=", ">", "<", "=", "# or <>", "$"};

constexpr const char* FUNCTION_NAMES[] = {
    "DATE",  "DTOC",  "CTOD",  "RECNO",   "RECCOUNT", "TIME",    "STR",    "VAL",   "SUBSTR",
    "IIF",   "DELETED", "DEL", "UPPER",   "DTOS",     "RELATE",  "LOWER",  "ZS",    "TRUNC",
    "ABS",   "LTRIM", "RTRIM", "PROPER",  "DESCEND",  "INSTR",   "LOOKUP", "UPDATE"};
// This checks the number of names only (44 - 19 + 1 = 26). Two names in the wrong order would
// still compile, and each would then select the other's function.
static_assert(sizeof FUNCTION_NAMES / sizeof FUNCTION_NAMES[0] == FN_LAST - FN_FIRST + 1);

}  // namespace

// --- names ---

const char* expr_op_name(int opcode) {
  if (opcode >= 0 && opcode <= OP_CONTAINS) return OPERATOR_NAMES[opcode];
  if (opcode >= FN_FIRST && opcode <= FN_LAST) return FUNCTION_NAMES[opcode - FN_FIRST];
  return "";
}

const char* expr_type_name(char type) {
  switch (type) {
    case 'N': return "Numeric";
    case 'C': return "Character";
    case 'D': return "Date";
    case 'L': return "Logical";
    default: return "";
  }
}

int expr_function_code(std::string_view name) {
  // The longest name, RECCOUNT, has 8 letters, so this test also keeps the copy inside upper. As
  // an example, "substr" becomes SUBSTR, which is entry 8, and gives code 19 + 8 = 27.
  if (name.size() > 8) return -1;
  char upper[8];
  for (std::size_t i = 0; i < name.size(); ++i) upper[i] = expr_internal::ascii_upper(name[i]);
  const std::string_view key(upper, name.size());
  for (int code = FN_FIRST; code <= FN_LAST; ++code)
    if (key == FUNCTION_NAMES[code - FN_FIRST]) return code;
  return -1;
}

double null_number() { return std::bit_cast<double>(NULL_NUMBER_BITS); }
// The pattern is a NaN, which is unequal even to itself, so the test has to compare bits and not
// doubles. Other NaN values are not null numbers.
bool is_null_number(double value) { return std::bit_cast<uint64_t>(value) == NULL_NUMBER_BITS; }

// --- state ---

namespace expr_internal {
WorkArea work_area() { return {g.area, g.area_size}; }
void set_zero_suppress() { g.zero_suppress = true; }
}  // namespace expr_internal

ExprState expr_save_state() { return g; }

void expr_restore_state(const ExprState& state) { g = state; }

// Only the area changes; the type and length of the last result stay as they were. The result
// readers look into whichever area is in force, so a result must be read before switching.
void expr_use_work_area(char* area, int size) {
  if (area == nullptr) {
    g.area = builtin_area;
    g.area_size = EXPR_WORK_AREA_SIZE;
  } else {
    g.area = area;
    g.area_size = size;
  }
}

bool expr_zero_suppress() { return g.zero_suppress; }
void expr_clear_zero_suppress() { g.zero_suppress = false; }

int expr_result_type() { return g.result_type; }
int expr_result_length() { return g.result_length; }

double expr_result_double() {
  double value;
  // Copied bytewise because an area supplied by a caller need not be aligned for a double. The
  // type is not checked, so the value means something only after an 'N' or 'D' result.
  std::memcpy(&value, g.area, 8);
  return value;
}

bool expr_result_logical() {
  int16_t value;
  std::memcpy(&value, g.area, 2);
  return value != 0;
}

void expr_reset() {
  g = START_STATE;
  set_user_date_format("");
  set_relations(nullptr);
}

// --- running code ---

const char* expr_evaluate(const uint8_t* code) {
  // Cleared before anything can fail, so every early return leaves type -1 and length 0 behind.
  g.result_type = -1;
  g.result_length = 0;
  if (code == nullptr) {
    expr_link::report(engine::ERR_NULL_EXPRESSION, {});
    return nullptr;
  }
  const int table = expr_code_table(code);
  const char* text = expr_code_text(code);
  // The header is a number (opcode and 8 bytes, offsets 0 to 8) and a string (opcode at 9, length
  // at 10, bytes from 11). For the text "A+1" the length byte is 4, counting the NUL, and the code
  // proper starts at offset 15.
  const uint8_t* proper = code + 11 + code[10];

  const int previous = expr_link::select_table(table);
  char* area = g.area;
  const int size = g.area_size;
  expr_internal::Value v;
  expr_internal::Evaluator evaluator(proper, text, area, size);
  const bool ok = evaluator.run(v);
  // Done before ok is looked at, so the caller's table is current again after a failed run too.
  expr_link::select_table(previous);
  if (!ok) return nullptr;

  switch (v.type) {
    case 'C':
      // A text that fills the area to its last byte is still a valid result but gets no NUL, so
      // callers must go by the result length.
      if (v.length < size) area[v.length] = '\0';
      g.result_length = v.length;
      break;
    case 'N':
    case 'D':
      std::memcpy(area, &v.number, 8);
      g.result_length = 8;
      break;
    default: {
      const int16_t logical = v.logical ? 1 : 0;
      std::memcpy(area, &logical, 2);
      g.result_length = 2;
      break;
    }
  }
  g.result_type = v.type;
  return area;
}

const char* expr_evaluate_text(const char* text) {
  uint8_t* code = nullptr;
  if (expr_compile(text, &code) < 0) {
    g.result_type = -1;
    return nullptr;
  }
  // The result lies in the work area and not in the code, so it outlives the expr_free that
  // follows.
  const char* result = expr_evaluate(code);
  expr_free(code);
  return result;
}

namespace expr_internal {

bool Evaluator::room(const char* at, std::size_t n) {
  // Filling the area exactly to end_ is allowed; only a byte beyond it is an overflow.
  if (at + n > end_) return overflow();
  return true;
}

bool Evaluator::text_value(char* dest, const char* src, std::size_t n, Value& v) {
  if (!room(dest, n)) return false;
  // The source may be an argument lying further up in the same work area, so the two ranges can
  // overlap and memcpy would not do.
  std::memmove(dest, src, n);
  v.type = 'C';
  v.text = dest;
  v.length = static_cast<int>(n);
  return true;
}

bool Evaluator::overflow() {
  expr_link::report(engine::ERR_OVERFLOW, {text_});
  return false;
}

bool Evaluator::wrong_type(int opcode, const char* types, int count) {
  const char* contexts[1 + FUNCTION_ARGS_MAX];
  contexts[0] = expr_op_name(opcode);
  int n = 1;
  for (int i = 0; i < count && n < 1 + FUNCTION_ARGS_MAX; ++i) contexts[n++] = expr_type_name(types[i]);
  expr_link::report(engine::ERR_WRONG_TYPE, contexts, n);
  return false;
}

// Evaluates one complete operand and leaves pc_ just behind it. Both binary and call rely on this
// to find their next operand, since the code holds no offsets to jump by.
bool Evaluator::eval(char* dest, Value& v) {
  const uint8_t op = *pc_++;
  switch (op) {
    case OP_TRUE:
    case OP_FALSE:
      v.type = 'L';
      v.logical = op == OP_TRUE;
      return true;
    case OP_STRING: {
      const std::size_t n = *pc_++;
      const uint8_t* bytes = pc_;
      pc_ += n;
      return text_value(dest, reinterpret_cast<const char*>(bytes), n, v);
    }
    case OP_NUMBER:
      // The constant follows its opcode byte at no particular alignment, hence the copy.
      std::memcpy(&v.number, pc_, 8);
      pc_ += 8;
      v.type = 'N';
      return true;
    case OP_FIELD:
      return field(dest, v);
    case OP_NOT:
      if (!eval(dest, v)) return false;
      if (v.type != 'L') return wrong_type(OP_NOT, &v.type, 1);
      v.logical = !v.logical;
      return true;
    default:
      if (op >= OP_ADD && op <= OP_CONTAINS) return binary(op, dest, v);
      if (op >= FN_FIRST && op <= FN_LAST) return call(op, dest, v);
      // Code that no compiler wrote: refuse it rather than run into the weeds.
      expr_link::report(engine::ERR_NULL_EXPRESSION, {text_});
      return false;
  }
}

bool Evaluator::field(char* dest, Value& v) {
  int16_t field_number, table;
  std::memcpy(&field_number, pc_, 2);
  std::memcpy(&table, pc_ + 2, 2);
  pc_ += 4;
  expr_link::FieldView f;
  if (!expr_link::field_view(table, field_number, f)) {
    // The table the code was compiled for has been closed since.
    expr_link::report(engine::ERR_EXPR_NO_DATABASE, {text_});
    return false;
  }
  switch (f.type) {
    case 'N':
    case 'F':
      v.type = 'N';
      v.number = expr_link::field_number_value(f);
      return true;
    case 'D':
      v.type = 'D';
      v.number = expr_link::field_date_value(f);
      return true;
    case 'L':
      v.type = 'L';
      v.logical = expr_link::field_logical_value(f);
      return true;
    default:
      // Every other field type is read as text. The bytes are copied to dest, so functions that
      // change text in place work on the copy.
      return text_value(dest, f.data, static_cast<std::size_t>(f.length), v);
  }
}

bool Evaluator::binary(uint8_t op, char* dest, Value& v) {
  // The right operand comes first in the code; the left one is built
  // directly after it, so a concatenation needs no other room.
  Value right;
  if (!eval(dest, right)) return false;
  Value left;
  // A character operand on the right takes up the front of dest, so the left one has to start
  // behind it. Other types take no room in the area, and the left one can then start at dest
  // itself.
  char* left_dest = dest + (right.type == 'C' ? right.length : 0);
  if (!eval(left_dest, left)) return false;

  if (op <= OP_POWER) {
    if (left.type == 'C' && right.type == 'C' && (op == OP_ADD || op == OP_SUB)) {
      // left_dest holds the left text after the right one: swap them round.
      std::rotate(dest, left_dest, left_dest + left.length);
      v.type = 'C';
      v.text = dest;
      v.length = left.length + right.length;
      if (op == OP_SUB) {
        // The left text's trailing blanks go to the end of the result.
        int kept = left.length;
        while (kept > 0 && dest[kept - 1] == ' ') --kept;
        // With "AB  " - "CD" the area holds "AB  CD" at this point and kept is 2. Moving the right
        // text down and blanking the 2 freed bytes gives "ABCD  ", so the length stays 6.
        std::memmove(dest + kept, dest + left.length, static_cast<std::size_t>(right.length));
        std::memset(dest + kept + right.length, ' ', static_cast<std::size_t>(left.length - kept));
      }
      return true;
    }
    return arithmetic(op, left, right, v);
  }
  if (op == OP_AND || op == OP_OR) {
    if (left.type != 'L' || right.type != 'L') {
      const char types[2] = {right.type, left.type};
      return wrong_type(op, types, 2);
    }
    v.type = 'L';
    v.logical = op == OP_AND ? (left.logical && right.logical) : (left.logical || right.logical);
    return true;
  }
  return compare(op, left, right, v);
}

bool Evaluator::arithmetic(uint8_t op, const Value& left, const Value& right, Value& v) {
  const char l = left.type, r = right.type;
  char result = 0;
  // The type pair decides the result: numbers give a number, a date plus or minus a number gives a
  // date, and date minus date gives the days between as a number. Multiplying, dividing and
  // raising to a power take numbers only.
  if (l == 'N' && r == 'N') {
    result = 'N';
  } else if (op == OP_ADD && ((l == 'D' && (r == 'N' || r == 'D')) || (l == 'N' && r == 'D'))) {
    result = 'D';
  } else if (op == OP_SUB && l == 'D' && r == 'D') {
    result = 'N';
  } else if (op == OP_SUB && ((l == 'D' && r == 'N') || (l == 'N' && r == 'D'))) {
    result = 'D';
  } else {
    const char types[2] = {l, r};
    return wrong_type(op, types, 2);
  }

  // Tested before calculating, because the null number is a NaN and would turn the whole result
  // into one. With one side missing, null - 3 gives -3 and 10 / null gives 10; with both missing
  // the result stays null.
  const bool left_null = l == 'N' && is_null_number(left.number);
  const bool right_null = r == 'N' && is_null_number(right.number);
  v.type = result;
  if (left_null && right_null) {
    v.number = null_number();
    return true;
  }
  // A missing related value counts as nothing added and nothing multiplied.
  const double neutral = (op == OP_ADD || op == OP_SUB) ? 0.0 : 1.0;
  const double a = left_null ? neutral : left.number;
  const double b = right_null ? neutral : right.number;
  switch (op) {
    case OP_ADD: v.number = a + b; break;
    case OP_SUB: v.number = a - b; break;
    case OP_MUL: v.number = a * b; break;
    // Division by zero yields 0 instead of an infinity or an error.
    case OP_DIV: v.number = b == 0 ? 0.0 : a / b; break;
    default: v.number = std::pow(a, b); break;
  }
  return true;
}

bool Evaluator::compare(uint8_t op, const Value& left, const Value& right, Value& v) {
  if (left.type != right.type || left.type == 'L' || (op == OP_CONTAINS && left.type != 'C')) {
    const char types[2] = {right.type, left.type};
    return wrong_type(op, types, 2);
  }
  v.type = 'L';
  if (op == OP_CONTAINS) {
    const std::string_view hay(right.text, static_cast<std::size_t>(right.length));
    const std::string_view needle(left.text, static_cast<std::size_t>(left.length));
    // The left operand is sought inside the right one: "B" $ "ABC" is true. An empty left text is
    // found in every text.
    v.logical = hay.find(needle) != std::string_view::npos;
    return true;
  }
  int order;
  if (left.type == 'C') {
    // Over the shorter length only: a text equals every text it begins, and
    // every text that begins it.
    const int n = std::min(left.length, right.length);
    // "SMITH" = "SM" is true because only 2 bytes are compared, and an empty text equals any
    // other. The order is that of unsigned bytes, so upper and lower case differ.
    order = n == 0 ? 0 : std::memcmp(left.text, right.text, static_cast<std::size_t>(n));
  } else {
    // This has to come before the general NaN test, which the null number would also meet: there
    // "not equal" comes out true, while here it is false as well.
    if (is_null_number(left.number) || is_null_number(right.number)) {
      v.logical = false;  // nothing compares with a missing related value
      return true;
    }
    if (std::isnan(left.number) || std::isnan(right.number)) {
      v.logical = op == OP_NE;
      return true;
    }
    order = left.number < right.number ? -1 : (left.number > right.number ? 1 : 0);
  }
  switch (op) {
    case OP_GE: v.logical = order >= 0; break;
    case OP_LE: v.logical = order <= 0; break;
    case OP_GT: v.logical = order > 0; break;
    case OP_LT: v.logical = order < 0; break;
    case OP_EQ: v.logical = order == 0; break;
    default: v.logical = order != 0; break;
  }
  return true;
}

bool Evaluator::call(uint8_t code, char* dest, Value& v) {
  const int count = *pc_++;
  // The arguments come last one first; each is built after those before it.
  Value args[FUNCTION_ARGS_MAX];
  char* at = dest;
  for (int k = count - 1; k >= 0; --k) {
    Value a;
    if (!eval(at, a)) return false;
    if (a.type == 'C') at += a.length;
    // Arguments past the sixth are still evaluated, since that is what moves pc_ over their code,
    // but their values are dropped.
    if (k < FUNCTION_ARGS_MAX) args[k] = a;
  }
  return function(code, std::min(count, FUNCTION_ARGS_MAX), args, dest, v);
}

}  // namespace expr_internal
