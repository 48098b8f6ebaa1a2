// The compiler: the byte code it writes, its precedence and signs, fields of
// the current and of other open tables, its limits and its syntax errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/table.h"
#include "expr/expr.h"
#include "tests/expr/expr_fixture.h"

namespace {

using expr_test::ExprFixture;

// Expected code, written in the order the bytes stand.
struct Code {
  // The methods append to this one vector and return the object itself, so a case writes its
  // expected bytes as a chain that reads from left to right.
  std::vector<uint8_t> bytes;
  Code& op(uint8_t o) {
    bytes.push_back(o);
    return *this;
  }
  // Nine bytes: the opcode and the double's eight bytes copied as they lie in memory. The copy
  // goes through memcpy because the operand has no alignment within the code.
  Code& num(double v) {
    bytes.push_back(OP_NUMBER);
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
    return *this;
  }
  // The length takes one byte, so s may have at most 255 characters. No NUL is written or counted
  // here, unlike in the text item that opens compiled code.
  Code& str(const std::string& s) {
    bytes.push_back(OP_STRING);
    bytes.push_back(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Five bytes: the opcode, the field number and then the table number, both as 16-bit integers in
  // the machine's own byte order. Swapping the two arguments would still compile, so field(3, 1)
  // must be read as field 3 of table 1.
  Code& field(int f, int t) {
    bytes.push_back(OP_FIELD);
    const int16_t ff = static_cast<int16_t>(f), tt = static_cast<int16_t>(t);
    uint8_t b[4];
    std::memcpy(b, &ff, 2);
    std::memcpy(b + 2, &tt, 2);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  // A call is two bytes, the function's code and the number of arguments; the arguments' own code
  // follows it.
  Code& fn(uint8_t code, int count) {
    bytes.push_back(code);
    bytes.push_back(static_cast<uint8_t>(count));
    return *this;
  }
};

// The code holds only what follows the table and text items, because body() checks those two and
// cuts them off before the comparison.
struct CodeCase {
  const char* text;
  Code code;
};

// stock's fields: NAME 0, A 1, B 2, C 3, PRICE 4, QTY 5, WHEN 6, NODATE 7,
// FLAG 8, BIG 9, NOTES 10.
class CompileTest : public ExprFixture {
 protected:
  // The base class must be set up before the tables are made. The expected codes rely on the
  // resulting numbers: stock is table 1 and current, cust is table 0.
  void SetUp() override {
    ExprFixture::SetUp();
    make_sample_tables();
  }

  // The code proper of text (after the table and text items), checking
  // those two items on the way.
  std::vector<uint8_t> body(const char* text) {
    // Errors left from an earlier text are dropped, so that a failure below shows the message of
    // this one.
    reporter.clear();
    uint8_t* code = nullptr;
    const int length = expr_compile(text, &code);
    EXPECT_GT(length, 0) << text << ": " << reporter.last_error();
    // EXPECT_GT does not stop the function, so a failed compile has to leave here, before the code
    // pointer is read.
    if (length <= 0) return {};
    // The bytes are copied so that the compiler's buffer can be freed at once, before a check can
    // fail.
    std::vector<uint8_t> all(code, code + length);
    expr_free(code);
    const std::size_t n = std::strlen(text) + 1;
    // The fixed start of the code: byte 0 is the number opcode, bytes 1 to 8 the table number as a
    // double, byte 9 the string opcode, byte 10 the text's length with its NUL, and the text
    // starts at byte 11.
    EXPECT_EQ(all[0], OP_NUMBER);
    double table;
    std::memcpy(&table, &all[1], 8);
    EXPECT_EQ(table, engine::table_current_number());
    EXPECT_EQ(all[9], OP_STRING);
    EXPECT_EQ(all[10], n);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&all[11])), text);
    // For "A" n is 2, so 13 bytes are skipped and the 5 bytes of the field reference remain out of
    // 18.
    return std::vector<uint8_t>(all.begin() + 11 + static_cast<long>(n), all.end());
  }

  // The message a text that does not compile shows.
  std::string refusal(const char* text) {
    reporter.clear();
    // The pointer starts at an address that is neither null nor code, so a compiler that cleared
    // or set it on failure would be caught. It is only compared, not read through.
    uint8_t* code = reinterpret_cast<uint8_t*>(&sentinel);
    const int current = engine::table_current_number();
    EXPECT_EQ(expr_compile(text, &code), -1) << text;
    EXPECT_EQ(code, reinterpret_cast<uint8_t*>(&sentinel)) << "no code for " << text;
    EXPECT_EQ(engine::table_current_number(), current);
    // One refusal must report exactly one error; a second message for the same text fails here
    // even if the last one is right.
    EXPECT_EQ(reporter.errors.size(), 1u) << text;
    return reporter.last_error();
  }

  // Taking the array by reference lets N be deduced, so a case list can grow without a count to
  // keep in step.
  template <std::size_t N>
  void expect_codes(const CodeCase (&cases)[N]) {
    for (const CodeCase& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(body(c.text), c.code.bytes);
    }
  }

  // Its value is not used; refusal() needs only its address.
  int sentinel = 0;
};

TEST_F(CompileTest, WholeCodeOfAFieldReference) {
  uint8_t* code = nullptr;
  // The sum follows the items: 9 for the table number, 2 for the string opcode and length, 2 for
  // "A" and its NUL, 5 for the field. ASSERT is needed because the next line copies 18 bytes.
  ASSERT_EQ(expr_compile("A", &code), 9 + 2 + 2 + 5);
  const std::vector<uint8_t> got(code, code + 18);
  expr_free(code);
  const std::vector<uint8_t> want =
      Code().num(stock).op(OP_STRING).op(2).op('A').op(0).field(1, stock).bytes;
  EXPECT_EQ(got, want);
}

// An operator stands before its operands and the right operand comes first. So A - B - C becomes
// SUB, C, SUB, B, A, which is (A - B) - C, and 2^3^2 groups to the left as well, as (2^3)^2. In
// the .OR. case the .AND. of the last two comparisons is the right operand, since .AND. binds
// tighter.
TEST_F(CompileTest, PrefixCodeFollowsPrecedenceAndLeftAssociativity) {
  const CodeCase cases[] = {
      {"A + B * C", Code().op(OP_ADD).op(OP_MUL).field(3, 1).field(2, 1).field(1, 1)},
      {"A * B + C", Code().op(OP_ADD).field(3, 1).op(OP_MUL).field(2, 1).field(1, 1)},
      {"A - B - C", Code().op(OP_SUB).field(3, 1).op(OP_SUB).field(2, 1).field(1, 1)},
      {"2^3^2", Code().op(OP_POWER).num(2).op(OP_POWER).num(3).num(2)},
      {"2**3", Code().op(OP_POWER).num(3).num(2)},
      {"(A + B) * C", Code().op(OP_MUL).field(3, 1).op(OP_ADD).field(2, 1).field(1, 1)},
      {"A = 1 .OR. B = 2 .AND. C = 3",
       Code().op(OP_OR).op(OP_AND).op(OP_EQ).num(3).field(3, 1).op(OP_EQ).num(2).field(2, 1)
           .op(OP_EQ).num(1).field(1, 1)},
      {"A <> B", Code().op(OP_NE).field(2, 1).field(1, 1)},
      {"A # B", Code().op(OP_NE).field(2, 1).field(1, 1)},
      {"NAME $ 'XY'", Code().op(OP_CONTAINS).str("XY").field(0, 1)},
      {"A>=B .and. A<=B", Code().op(OP_AND).op(OP_LE).field(2, 1).field(1, 1).op(OP_GE).field(2, 1).field(1, 1)},
      // .NOT. takes the one operand after it, not the comparison.
      {".NOT. A = B", Code().op(OP_EQ).field(2, 1).op(OP_NOT).field(1, 1)},
      {".NOT. (A = B)", Code().op(OP_NOT).op(OP_EQ).field(2, 1).field(1, 1)},
      {".T. .OR. .F.", Code().op(OP_OR).op(OP_FALSE).op(OP_TRUE)},
      {".TRUE. .AND. .false.", Code().op(OP_AND).op(OP_FALSE).op(OP_TRUE)},
  };
  expect_codes(cases);
}

// After a plus the sign does not bind to its operand: A + -B is compiled as (A + 0) - B. After a
// star it does, so 2*-A*B is (2 * (0 - A)) * B, while power still binds tighter and 2*-A^2 is 2 *
// (0 - A^2). In 1.AND. the point belongs to the operator and not to the number.
TEST_F(CompileTest, SignsAndNumbers) {
  const CodeCase cases[] = {
      // A sign that starts no number is 0 and the operator.
      {"-PRICE", Code().op(OP_SUB).field(4, 1).num(0)},
      {"+PRICE", Code().op(OP_ADD).field(4, 1).num(0)},
      {"A + -B", Code().op(OP_SUB).field(2, 1).op(OP_ADD).num(0).field(1, 1)},
      // After -, *, / and power the sign belongs to the operand after it.
      {"2*-PRICE", Code().op(OP_MUL).op(OP_SUB).field(4, 1).num(0).num(2)},
      {"A - -B", Code().op(OP_SUB).op(OP_SUB).field(2, 1).num(0).field(1, 1)},
      {"2*-A^2", Code().op(OP_MUL).op(OP_SUB).op(OP_POWER).num(2).field(1, 1).num(0).num(2)},
      {"2*-A*B", Code().op(OP_MUL).field(2, 1).op(OP_MUL).op(OP_SUB).field(1, 1).num(0).num(2)},
      {"-5", Code().num(-5)},
      {"2*-5", Code().op(OP_MUL).num(-5).num(2)},
      {"3--2", Code().op(OP_SUB).num(-2).num(3)},
      {"1.AND. .T.", Code().op(OP_AND).op(OP_TRUE).num(1)},
      {"1.or.FLAG", Code().op(OP_OR).field(8, 1).num(1)},
      {"0.5", Code().num(0.5)},
      {"1E3", Code().num(1000)},
      {"2.5e-1*4", Code().op(OP_MUL).num(4).num(0.25)},
  };
  expect_codes(cases);
}

// A quote of the other kind is an ordinary character inside a string. A comma before the closing
// bracket adds no argument, so UPPER(NAME,) still counts one. In the last case NAME is again a
// field of stock, although the operand before it named cust.
TEST_F(CompileTest, ConstantsFunctionsAndFields) {
  const CodeCase cases[] = {
      {"'it\"s'", Code().str("it\"s")},
      {"\"it's\"", Code().str("it's")},
      {"''", Code().str("")},
      {"DATE()", Code().fn(FN_DATE, 0)},
      {"upper (name)", Code().fn(FN_UPPER, 1).field(0, 1)},
      {"UPPER(NAME,)", Code().fn(FN_UPPER, 1).field(0, 1)},
      // Arguments last one first.
      {"SUBSTR(NAME, 2, 3)", Code().fn(FN_SUBSTR, 3).num(3).num(2).field(0, 1)},
      {"IIF(FLAG, 'Y', 'N')", Code().fn(FN_IIF, 3).str("N").str("Y").field(8, 1)},
      {"STR(A + 1)", Code().fn(FN_STR, 1).op(OP_ADD).num(1).field(1, 1)},
      {"when", Code().field(6, 1)},
      // A field of another open table, named by its file.
      {"CUST->CITY", Code().field(1, 0)},
      {"cust.dbf->CNAME + NAME", Code().op(OP_ADD).field(0, 1).field(0, 0)},
  };
  expect_codes(cases);
  // Every function name is known, in any case.
  for (int code = FN_FIRST; code <= FN_LAST; ++code) {
    // Empty brackets are enough for every function because the compiler records the count without
    // judging it; UPPER() fails only when it is evaluated.
    std::string text = std::string(expr_op_name(code)) + "()";
    SCOPED_TRACE(text);
    EXPECT_EQ(body(text.c_str()), Code().fn(static_cast<uint8_t>(code), 0).bytes);
    // The cast to unsigned char keeps the argument in the range tolower accepts, since a plain
    // char may be negative.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(body(text.c_str()), Code().fn(static_cast<uint8_t>(code), 0).bytes);
  }
}

// The text is quoted after the message, except when it is empty. A string ends only at the kind of
// quote that opened it, so 'abc" is unterminated. A comma separates arguments but not values in
// plain brackets, which is why (A, B) lacks its right bracket.
TEST_F(CompileTest, SyntaxErrorsShowTheirMessageWithTheText) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Unrecognized Value in Expression"},
      {"A +", "Unrecognized Value in Expression 'A +'"},
      {".5", "Unrecognized Value in Expression '.5'"},
      {"1.AND.", "Unrecognized Value in Expression '1.AND.'"},
      {"NOSUCHFIELD", "Unrecognized Value in Expression 'NOSUCHFIELD'"},
      {"@", "Unrecognized Value in Expression '@'"},
      {"\"abc", "Unterminated String in Expression '\"abc'"},
      {"'abc\"", "Unterminated String in Expression ''abc\"'"},
      {"UPPER(NAME", "Right Bracket Missing in Expression 'UPPER(NAME'"},
      {"UPPER(", "Right Bracket Missing in Expression 'UPPER('"},
      {"(A + B", "Right Bracket Missing in Expression '(A + B'"},
      {"(A, B)", "Right Bracket Missing in Expression '(A, B)'"},
      {"SUBSTR(NAME;1,2)", "Expecting \",\" or \")\" while Evaluating Expression 'SUBSTR(NAME;1,2)'"},
      {"UPPER(NAME B)", "Expecting \",\" or \")\" while Evaluating Expression 'UPPER(NAME B)'"},
      {"FOO(1)", "Unrecognized Function in Expression 'FOO(1)'"},
      {"A ? B", "Unrecognized Operator in Expression 'A ? B'"},
      {"1 2", "Unrecognized Operator in Expression '1 2'"},
      {"A & B", "Unrecognized Operator in Expression 'A & B'"},
      // .NOT. between two operands, and text left after the expression.
      {"A .NOT. B", "Unrecognized Operator in Expression 'A .NOT. B'"},
      {"A ) B", "Unrecognized Operator in Expression 'A ) B'"},
      {"A, B", "Unrecognized Operator in Expression 'A, B'"},
      {"NOTES", "Memo Field Not Permissible in Expression: 'NOTES'"},
      {"UPPER(NAME) + NOTES", "Memo Field Not Permissible in Expression: 'UPPER(NAME) + NOTES'"},
      {"NOSUCH->NAME", "Database not Located while Evaluating Expression 'NOSUCH->NAME'"},
      {"CUST->NOSUCH", "Unrecognized Value in Expression 'CUST->NOSUCH'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(c.text), c.message);
  }
}

// Success and failure are both tried. CUST->NOSUCH fails after its table has been found, the point
// at which a changed current table could most easily be left behind.
TEST_F(CompileTest, AliasLeavesTheCurrentTableAsItWas) {
  engine::table_select(stock);
  uint8_t* code = nullptr;
  ASSERT_GT(expr_compile("CUST->CITY + NAME", &code), 0);
  expr_free(code);
  EXPECT_EQ(engine::table_current_number(), stock);
  EXPECT_EQ(refusal("CUST->NOSUCH"), "Unrecognized Value in Expression 'CUST->NOSUCH'");
  EXPECT_EQ(engine::table_current_number(), stock);
}

TEST_F(CompileTest, WithoutAnOpenTableNamesAreNoFields) {
  // With no table left open, constants still compile and the code carries -1 as its table number,
  // while a name has no fields to be looked up in.
  engine::engine_reset();
  uint8_t* code = nullptr;
  ASSERT_GT(expr_compile("1 + 2", &code), 0);
  EXPECT_EQ(expr_code_table(code), -1);
  expr_free(code);
  EXPECT_EQ(refusal("NAME"), "Unrecognized Value in Expression 'NAME'");
}

TEST_F(CompileTest, LimitsOfTheTextTheStackAndTheWorkArea) {
  // The text item holds at most 254 characters and a NUL.
  std::string text = "1";
  while (text.size() < 254) text += "+1";
  // The loop passes the limit and stops at 255 characters. The cut to 254 then leaves a plus at
  // the end, and replacing it with a digit makes the last number 12, so the text is valid at
  // exactly the limit.
  text.resize(254);
  if (text.back() == '+') text.back() = '2';
  uint8_t* code = nullptr;
  ASSERT_GT(expr_compile(text.c_str(), &code), 0) << reporter.last_error();
  expr_free(code);
  const std::string longer = text + "1";
  // A long text is shown by its first 72 characters and three dots, so the message itself stays
  // short.
  EXPECT_EQ(refusal(longer.c_str()), "Overflow while Evaluating Expression '" + longer.substr(0, 72) + " ...'");

  // A string constant holds at most 255 characters.
  const std::string big = "'" + std::string(256, 'x') + "'";
  // Only the first 36 characters, the fixed words of the message, are compared; the shortened text
  // after them is left out.
  EXPECT_EQ(refusal(big.c_str()).substr(0, 36), "Overflow while Evaluating Expression");

  // 64 pending operators fit on the stack, the 65th does not.
  const std::string deep64 = std::string(64, '(') + "1" + std::string(64, ')');
  // These texts have 129 and 131 characters, well under the limit of 254, so only the depth of the
  // brackets can decide the result.
  ASSERT_GT(expr_compile(deep64.c_str(), &code), 0) << reporter.last_error();
  expr_free(code);
  const std::string deep65 = std::string(65, '(') + "1" + std::string(65, ')');
  EXPECT_EQ(refusal(deep65.c_str()).substr(0, 36), "Overflow while Evaluating Expression");

  // Code that does not fit between the stack and the end of the area.
  char small[100];
  // The text 1+2+3 needs 9 + 8 bytes for its opening items, 27 for three numbers and 2 for two
  // operators. That is 46, more than the 36 available.
  expr_use_work_area(small, sizeof small);
  EXPECT_EQ(refusal("1+2+3"), "Overflow while Evaluating Expression '1+2+3'");
  ASSERT_GT(expr_compile("1", &code), 0);  // 9 + 4 + 9 bytes do fit in 36
  expr_free(code);
  // The array is local, so the expression code must stop using it before this test returns.
  expr_use_work_area(nullptr, 0);
}

}  // namespace
