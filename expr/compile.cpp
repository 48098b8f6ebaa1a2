// The expression compiler: operator-precedence parsing that writes its code
// backwards from the end of the work area, so that the finished code reads
// in prefix order with each binary operator's right operand first.
#include <cstring>

#include "engine/error.h"
#include "expr/decimal.h"
#include "expr/expr.h"
#include "expr/internal.h"
#include "expr/link.h"

namespace {

constexpr int FIELD_NAME_MAX = 10;

// Entries of the operator stack besides the operator codes themselves: the
// open-bracket marker, and a sign written where an operand belongs right
// after a tighter operator (2*-PRICE), which applies to that operand and to
// any power of it.
constexpr uint8_t STACK_MARKER = 0xF0;
constexpr uint8_t STACK_NEGATE = 0xF1;
constexpr uint8_t STACK_PLUS = 0xF2;

// Precedence, doubled so that the signs fit between power and * and /.
int precedence(uint8_t entry) {
  switch (entry) {
    case OP_POWER: return 18;
    case STACK_NEGATE:
    case STACK_PLUS: return 17;
    case OP_MUL:
    case OP_DIV: return 16;
    case OP_ADD:
    case OP_SUB: return 14;
    case OP_GE: case OP_LE: case OP_GT: case OP_LT:
    case OP_EQ: case OP_NE: case OP_CONTAINS: return 12;
    case OP_AND: return 8;
    case OP_OR: return 6;
    case STACK_MARKER: return 4;
    default: return 0;
  }
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '\\' || c == '_';
}

bool starts_with_nocase(const char* text, std::size_t n, const char* word) {
  const std::size_t w = std::strlen(word);
  if (n < w) return false;
  for (std::size_t i = 0; i < w; ++i)
    if (expr_internal::ascii_upper(text[i]) != word[i]) return false;
  return true;
}

class Compiler {
 public:
  Compiler(const char* text, std::size_t length, uint8_t* area, int area_size)
      : text_(text), length_(length), area_(area), code_start_(area_size), code_end_(area_size) {}

  // The whole text; on success the finished code is area_[code_start_,
  // code_end_).
  bool compile() {
    if (!expression(false)) return false;
    if (pos_ < length_) {
      // A ")" or "," left over at the outer level: the rest would be stored
      // but never run, so the text is refused instead.
      return fail(engine::ERR_UNKNOWN_OPERATOR);
    }
    if (stack_size_ != 0) return fail(engine::ERR_INCOMPLETE);
    if (length_ > static_cast<std::size_t>(EXPR_TEXT_MAX)) return fail(engine::ERR_OVERFLOW);
    if (!emit_string(text_, length_ + 1)) return false;  // with its NUL
    return emit_number(static_cast<double>(expr_link::current_table()));
  }

  int start() const { return code_start_; }
  int length() const { return code_end_ - code_start_; }

 private:
  bool fail(int code) {
    expr_link::report(code, {text_});
    return false;
  }

  // --- output, written backwards ---
  bool emit(const void* bytes, int n) {
    if (code_start_ - n < EXPR_OPERATOR_STACK_SIZE) return fail(engine::ERR_OVERFLOW);
    code_start_ -= n;
    std::memcpy(area_ + code_start_, bytes, static_cast<std::size_t>(n));
    return true;
  }
  bool emit_byte(uint8_t b) { return emit(&b, 1); }
  bool emit_number(double value) {
    uint8_t item[9];
    item[0] = OP_NUMBER;
    std::memcpy(item + 1, &value, 8);
    return emit(item, 9);
  }
  bool emit_string(const char* s, std::size_t n) {
    if (n > 255) return fail(engine::ERR_OVERFLOW);
    if (!emit(s, static_cast<int>(n))) return false;
    const uint8_t head[2] = {OP_STRING, static_cast<uint8_t>(n)};
    return emit(head, 2);
  }
  bool emit_field(int field, int table) {
    uint8_t item[5];
    const int16_t f = static_cast<int16_t>(field), t = static_cast<int16_t>(table);
    item[0] = OP_FIELD;
    std::memcpy(item + 1, &f, 2);
    std::memcpy(item + 3, &t, 2);
    return emit(item, 5);
  }
  // What popping an entry of the operator stack writes.
  bool emit_entry(uint8_t entry) {
    if (entry == STACK_NEGATE) return emit_byte(OP_SUB);
    if (entry == STACK_PLUS) return emit_byte(OP_ADD);
    return emit_byte(entry);
  }

  // --- the operator stack (it grows down from byte 64 of the work area) ---
  bool push(uint8_t entry) {
    if (stack_size_ >= EXPR_OPERATOR_STACK_SIZE) return fail(engine::ERR_OVERFLOW);
    area_[EXPR_OPERATOR_STACK_SIZE - 1 - stack_size_++] = entry;
    return true;
  }
  uint8_t top() const {
    return stack_size_ == 0 ? 0 : area_[EXPR_OPERATOR_STACK_SIZE - stack_size_];
  }
  void pop() { --stack_size_; }
  // Pops the top entry and writes what it stands for.
  bool pop_and_emit() {
    const uint8_t entry = top();
    pop();
    return emit_entry(entry);
  }
  bool pop_to_marker() {
    while (stack_size_ > 0 && top() != STACK_MARKER)
      if (!pop_and_emit()) return false;
    return true;
  }

  // --- scanning ---
  bool at_end() const { return pos_ >= length_; }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  void skip_blanks() {
    while (!at_end() && static_cast<unsigned char>(text_[pos_]) <= 32) ++pos_;
  }

  // Reads a binary operator at pos_ into op; false when there is none.
  bool read_operator(uint8_t& op) {
    const char* p = text_ + pos_;
    const std::size_t left = length_ - pos_;
    struct Token {
      const char* text;
      uint8_t op;
    };
    static constexpr Token TOKENS[] = {
        {"**", OP_POWER}, {"<=", OP_LE}, {"<>", OP_NE}, {">=", OP_GE},  {"+", OP_ADD},
        {"-", OP_SUB},    {"*", OP_MUL}, {"/", OP_DIV}, {"^", OP_POWER}, {"<", OP_LT},
        {">", OP_GT},     {"=", OP_EQ},  {"#", OP_NE},  {"$", OP_CONTAINS},
        {".AND.", OP_AND}, {".OR.", OP_OR}, {".NOT.", OP_NOT}};
    for (const Token& t : TOKENS) {
      if (starts_with_nocase(p, left, t.text)) {
        op = t.op;
        pos_ += std::strlen(t.text);
        return true;
      }
    }
    return false;
  }

  // --- grammar ---
  // An expression ends at the end of the text, at ")" or at ",", and, as a
  // function argument, at anything that is no operator (the call then says
  // what it expected).
  bool expression(bool argument) {
    for (;;) {
      if (!operand()) return false;
      skip_blanks();
      const char c = peek();
      if (at_end() || c == ')' || c == ',') return pop_to_marker();
      const std::size_t at = pos_;
      uint8_t op = 0;
      if (!read_operator(op)) {
        if (argument) return pop_to_marker();
        return fail(engine::ERR_UNKNOWN_OPERATOR);
      }
      if (op == OP_NOT) {
        // .NOT. only stands before an operand; between two it means nothing.
        pos_ = at;
        return fail(engine::ERR_UNKNOWN_OPERATOR);
      }
      while (stack_size_ > 0 && precedence(top()) >= precedence(op))
        if (!pop_and_emit()) return false;
      if (!push(op)) return false;
      after_tight_operator_ = op == OP_SUB || op == OP_MUL || op == OP_DIV || op == OP_POWER;
    }
  }

  bool operand() {
    skip_blanks();
    if (at_end()) return fail(engine::ERR_UNKNOWN_VALUE);
    const char c = peek();
    const bool tight = after_tight_operator_;
    after_tight_operator_ = false;

    if ((c == '-' || c == '+') && tight && !number_follows()) {
      // 2*-PRICE is 2 * (0 - PRICE): the sign is a prefix of what follows.
      if (!emit_number(0) || !push(c == '-' ? STACK_NEGATE : STACK_PLUS)) return false;
      ++pos_;
      after_tight_operator_ = true;  // a second sign is a prefix too
      return operand();
    }
    if (c == '(') return bracket();
    if (c == '.') {
      static constexpr struct {
        const char* text;
        uint8_t op;
      } CONSTANTS[] = {{".TRUE.", OP_TRUE}, {".FALSE.", OP_FALSE}, {".T.", OP_TRUE}, {".F.", OP_FALSE}};
      for (const auto& k : CONSTANTS) {
        if (starts_with_nocase(text_ + pos_, length_ - pos_, k.text)) {
          pos_ += std::strlen(k.text);
          return emit_byte(k.op);
        }
      }
      if (starts_with_nocase(text_ + pos_, length_ - pos_, ".NOT.")) {
        pos_ += 5;
        return operand() && emit_byte(OP_NOT);
      }
    }
    if (c == '\'' || c == '"') return string_constant(c);
    if (is_name_char(c)) {
      bool done = false;
      if (!name(done)) return false;
      if (done) return true;
    }
    return number();
  }

  bool number_follows() const {
    double value;
    return scan_decimal(text_ + pos_, length_ - pos_, value) > 0;
  }

  bool bracket() {
    ++pos_;
    if (!push(STACK_MARKER) || !expression(false)) return false;
    skip_blanks();
    if (peek() != ')' || at_end()) return fail(engine::ERR_RIGHT_BRACKET);
    ++pos_;
    pop();  // the marker
    return true;
  }

  bool string_constant(char quote) {
    const std::size_t start = pos_ + 1;
    const void* close = std::memchr(text_ + start, quote, length_ - start);
    if (close == nullptr) return fail(engine::ERR_UNTERMINATED);
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(close) - text_);
    pos_ = end + 1;
    return emit_string(text_ + start, end - start);
  }

  // A name: a function call, an aliased field, a field of the current
  // table, or else (done stays false) something to read as a number.
  bool name(bool& done) {
    std::size_t end = pos_;
    while (end < length_ && is_name_char(text_[end])) ++end;
    const std::string_view word(text_ + pos_, end - pos_);

    std::size_t after = end;
    while (after < length_ && static_cast<unsigned char>(text_[after]) <= 32) ++after;
    if (after < length_ && text_[after] == '(') {
      done = true;
      return function_call(word, after);
    }
    if (end + 1 < length_ && text_[end] == '-' && text_[end + 1] == '>') {
      done = true;
      return aliased_field(word, end + 2);
    }
    if (word.size() <= FIELD_NAME_MAX) {
      char type = 0;
      const int field = expr_link::find_field(word, type);
      if (field >= 0) {
        done = true;
        if (type == 'M') return fail(engine::ERR_MEMO_IN_EXPRESSION);
        pos_ = end;
        return emit_field(field, expr_link::current_table());
      }
    }
    return true;
  }

  bool aliased_field(std::string_view alias, std::size_t field_at) {
    const int table = expr_link::find_table(alias);
    if (table < 0) return fail(engine::ERR_EXPR_NO_DATABASE);
    std::size_t end = field_at;
    while (end < length_ && is_name_char(text_[end])) ++end;
    const std::string_view word(text_ + field_at, end - field_at);

    const int previous = expr_link::select_table(table);
    char type = 0;
    const int field =
        (word.empty() || word.size() > FIELD_NAME_MAX) ? -1 : expr_link::find_field(word, type);
    expr_link::select_table(previous);

    if (field < 0) return fail(engine::ERR_UNKNOWN_VALUE);
    if (type == 'M') return fail(engine::ERR_MEMO_IN_EXPRESSION);
    pos_ = end;
    return emit_field(field, table);
  }

  bool function_call(std::string_view word, std::size_t bracket_at) {
    const int code = expr_function_code(word);
    if (code < 0) return fail(engine::ERR_UNKNOWN_FUNCTION);
    pos_ = bracket_at + 1;
    if (!push(STACK_MARKER)) return false;
    int count = 0;
    for (;;) {
      skip_blanks();
      if (at_end()) return fail(engine::ERR_RIGHT_BRACKET);
      if (peek() == ')') {
        ++pos_;
        break;
      }
      if (!expression(true)) return false;
      if (++count > 255) return fail(engine::ERR_OVERFLOW);
      skip_blanks();
      if (at_end()) return fail(engine::ERR_RIGHT_BRACKET);
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ')') {
        ++pos_;
        break;
      }
      return fail(engine::ERR_EXPECT_COMMA);
    }
    pop();  // the marker
    const uint8_t head[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(count)};
    return emit(head, 2);
  }

  bool number() {
    const char c = peek();
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) return fail(engine::ERR_UNKNOWN_VALUE);
    double value = 0;
    const std::size_t used = scan_decimal(text_ + pos_, length_ - pos_, value);
    // A sign that starts no number is 0 here and stays to be read as the
    // operator: -PRICE is 0 - PRICE.
    std::size_t next = pos_ + used;
    if (used > 0 && text_[next - 1] == '.') {
      // 1.AND. is the number 1 and the operator .AND.
      const char* p = text_ + next - 1;
      const std::size_t left = length_ - (next - 1);
      if (starts_with_nocase(p, left, ".AND.") || starts_with_nocase(p, left, ".OR.") ||
          starts_with_nocase(p, left, ".NOT."))
        --next;
    }
    pos_ = next;
    return emit_number(value);
  }

  const char* text_;
  std::size_t length_;
  std::size_t pos_ = 0;
  uint8_t* area_;
  int code_start_;
  int code_end_;
  int stack_size_ = 0;
  bool after_tight_operator_ = false;
};

}  // namespace

int expr_compile(const char* text, uint8_t** code) {
  if (text == nullptr) text = "";
  const expr_internal::WorkArea area = expr_internal::work_area();
  Compiler compiler(text, std::strlen(text), reinterpret_cast<uint8_t*>(area.data), area.size);
  if (!compiler.compile()) return -1;
  const int length = compiler.length();
  uint8_t* copy = expr_link::code_alloc(length);
  if (copy == nullptr) return -1;
  std::memcpy(copy, area.data + compiler.start(), static_cast<std::size_t>(length));
  *code = copy;
  return length;
}

void expr_free(uint8_t* code) { expr_link::code_free(code); }

int expr_code_table(const uint8_t* code) {
  double table;
  std::memcpy(&table, code + 1, 8);
  return static_cast<int>(table);
}

const char* expr_code_text(const uint8_t* code) { return reinterpret_cast<const char*>(code + 11); }
