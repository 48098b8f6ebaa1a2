// The expression language: compiling an expression text into byte code and
// running that code against the record buffers of the open tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/convert.h"

// The work area that compiling and evaluating share.
constexpr int EXPR_WORK_AREA_SIZE = 3000;
// Bytes at the start of the work area that hold the compiler's operator stack.
constexpr int EXPR_OPERATOR_STACK_SIZE = 64;
// The longest expression text (its item holds the text and a NUL in at most
// 255 bytes).
constexpr int EXPR_TEXT_MAX = 254;

// Byte code. A compiled expression starts with a numeric constant holding the
// table number current at compile time, then a character constant holding the
// expression text with its NUL, then the code in prefix order. Binary
// operators are followed by their right operand's code, then their left's;
// a function code by its argument count and the arguments, last one first.
enum ExprOpcode : uint8_t {
  OP_TRUE = 0,
  OP_FALSE = 1,
  OP_STRING = 2,  // length byte n, n bytes
  OP_NUMBER = 3,  // 8-byte double
  OP_ADD = 4,
  OP_SUB = 5,
  OP_MUL = 6,
  OP_DIV = 7,
  OP_POWER = 8,
  OP_AND = 9,
  OP_OR = 10,
  OP_NOT = 11,
  OP_GE = 12,
  OP_LE = 13,
  OP_GT = 14,
  OP_LT = 15,
  OP_EQ = 16,
  OP_NE = 17,
  OP_CONTAINS = 18,
  FN_DATE = 19,
  FN_DTOC = 20,
  FN_CTOD = 21,
  FN_RECNO = 22,
  FN_RECCOUNT = 23,
  FN_TIME = 24,
  FN_STR = 25,
  FN_VAL = 26,
  FN_SUBSTR = 27,
  FN_IIF = 28,
  FN_DELETED = 29,
  FN_DEL = 30,
  FN_UPPER = 31,
  FN_DTOS = 32,
  FN_RELATE = 33,
  FN_LOWER = 34,
  FN_ZS = 35,
  FN_TRUNC = 36,
  FN_ABS = 37,
  FN_LTRIM = 38,
  FN_RTRIM = 39,
  FN_PROPER = 40,
  FN_DESCEND = 41,
  FN_INSTR = 42,
  FN_LOOKUP = 43,
  FN_UPDATE = 44,
  OP_FIELD = 81,  // int16 field number (0-based), int16 table number
};

constexpr int FN_FIRST = FN_DATE;
constexpr int FN_LAST = FN_UPDATE;

// The name of an opcode as messages show it ("+", "**  or  ^", "SUBSTR"),
// or an empty text for codes that are no operator or function.
const char* expr_op_name(int opcode);

// The type name of a value type letter: "Numeric", "Character", "Date",
// "Logical".
const char* expr_type_name(char type);

// The blank date: a date field of blanks, and what no valid date becomes.
constexpr double BLANK_DATE = engine::BLANK_DATE;

// The null number: all eight bytes 0xFF. A relational look-up that finds no
// record gives it for a numeric field; arithmetic reads it as 0 (+ and -) or
// 1 (*, / and power), and every comparison with it is false.
double null_number();
bool is_null_number(double value);

// Compiles text against the current table. Returns the length of the code
// and sets *code to a new allocation holding it (released with expr_free),
// or returns -1 after the error message, leaving *code untouched.
int expr_compile(const char* text, uint8_t** code);
void expr_free(uint8_t* code);

// The table number and the expression text stored in compiled code.
int expr_code_table(const uint8_t* code);
const char* expr_code_text(const uint8_t* code);

// Runs compiled code with its table current (the previous current table is
// made current again afterwards). Returns the result in the work area: a
// double for 'N' and 'D', an int16 (1 or 0) for 'L', the bytes for 'C'
// (followed by a NUL when there is room); null after the error message. The
// result stays valid until the next evaluation or compilation.
const char* expr_evaluate(const uint8_t* code);

// Compiles, evaluates and releases text; null after an error message.
const char* expr_evaluate_text(const char* text);

// The type letter of the last result ('C', 'N', 'D', 'L'), or -1 after a
// failed evaluation.
int expr_result_type();
// The byte length of the last result (8 for N and D, 2 for L).
int expr_result_length();
// The last result read as a number or a logical value.
double expr_result_double();
bool expr_result_logical();

// ZS() sets this flag; the field calculations read and clear it.
bool expr_zero_suppress();
void expr_clear_zero_suppress();

// Everything an evaluation in progress depends on, so that a function can
// evaluate other expressions in the middle of one (a relational look-up that
// evaluates an index key) and then carry on.
struct ExprState {
  char* area;
  int area_size;
  int result_type;
  int result_length;
  bool zero_suppress;
};
ExprState expr_save_state();
void expr_restore_state(const ExprState& state);

// Puts evaluation and compilation into another work area of size bytes (at
// least EXPR_WORK_AREA_SIZE is sensible; it must outlive its use). Null puts
// back the built-in one.
void expr_use_work_area(char* area, int size);

// Back to the state after start-up: the built-in work area, no result, the
// zero-suppress flag clear, the default user date format, no relational
// functions installed.
void expr_reset();
