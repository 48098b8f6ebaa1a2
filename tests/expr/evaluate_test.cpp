// The evaluator: operators over every type, the null number, fields of the
// open tables, the function library, type errors and their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/convert.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "expr/expr.h"
#include "tests/expr/expr_fixture.h"

namespace {

using expr_test::ExprFixture;

// The value starts with a letter for the type, N, C, D or L, and a colon. A failed evaluation is
// an exclamation mark and the reported message, so results and errors can share one table.
struct Case {
  const char* text;
  std::string value;  // as ExprFixture::eval renders it
};

// Record 1 of stock is current when a test starts. The expected values rest on its contents: A is
// 10, B 3, C 2, PRICE 2.5, QTY 2, WHEN 25 December 1992 and FLAG true.
class EvaluateTest : public ExprFixture {
 protected:
  void SetUp() override {
    ExprFixture::SetUp();
    make_sample_tables();
  }

  // The loop stands apart from the template below, which only supplies the array's length. The
  // trace names the expression in a failure, as all cases share one EXPECT_EQ.
  void check(const Case* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(cases[i].text);
      EXPECT_EQ(eval(cases[i].text), cases[i].value);
    }
  }
  template <std::size_t N>
  void check(const Case (&cases)[N]) {
    check(cases, N);
  }

};

// Division by zero gives 0 and no error. A leading sign binds weaker than power, so -QTY^2 is 0 -
// 2^2 = -4, but after a slash it belongs to its operand: A/-B*3 is (10 / -3) * 3 = -10. Power
// groups to the left, which makes 2^3^2 equal to 8^2 = 64.
TEST_F(EvaluateTest, Arithmetic) {
  const Case cases[] = {
      {"1+2", "N:3"},
      {"7-10", "N:-3"},
      {"6*7", "N:42"},
      {"1/4", "N:0.25"},
      {"10/0", "N:0"},
      {"2^10", "N:1024"},
      {"2**3", "N:8"},
      {"2^3^2", "N:64"},
      {"A + B * C", "N:16"},
      {"A - B - C", "N:5"},
      {"(A - B) * C", "N:14"},
      {"-PRICE", "N:-2.5"},
      {"-5 + 1", "N:-4"},
      {"2*-PRICE", "N:-5"},
      {"A - -B", "N:13"},
      {"A - +B", "N:7"},
      {"A/-B*3", "N:-10"},
      {"2^-QTY", "N:0.25"},
      {"-QTY^2", "N:-4"},
      {"2*-QTY^2", "N:-8"},
      {"3--2", "N:5"},
      {"1E3 + 0.5", "N:1000.5"},
  };
  check(cases);
}

// Minus on text moves blanks and loses none: 'AB  ' - 'CD' gives ABCD and two blanks, and taking
// 'E' next gives ABCDE and the same two blanks. Since only the shorter length is compared, an
// empty text equals any other. The $ operator looks for the left text within the right one and
// minds the case of letters.
TEST_F(EvaluateTest, CharacterOperators) {
  const Case cases[] = {
      {"'AB' + 'CD'", "C:ABCD"},
      {"NAME + '|'", "C:JO        |"},
      // The left text's trailing blanks go to the end of the result.
      {"NAME - ' X'", "C:JO X        "},
      {"'AB  ' - 'CD' - 'E'", "C:ABCDE  "},
      {"'' - 'X'", "C:X"},
      // Comparison over the shorter length.
      {"'ABC' = 'AB'", "L:.T."},
      {"'AB' = 'ABC'", "L:.T."},
      {"'' = 'X'", "L:.T."},
      {"'ABC' # 'ABD'", "L:.T."},
      {"'ABC' <> 'AB'", "L:.F."},
      {"'B' > 'ABC'", "L:.T."},
      {"'abc' < 'ABC'", "L:.F."},
      {"'ABC' >= 'ABD'", "L:.F."},
      {"'ABD' <= 'ABC'", "L:.F."},
      {"NAME = 'JO'", "L:.T."},
      // Bytes compare unsigned: line graphics sort after letters.
      {"'\xC4' > 'z'", "L:.T."},
      {"'AB' $ 'XABY'", "L:.T."},
      {"'' $ 'X'", "L:.T."},
      {"'' $ ''", "L:.T."},
      {"'X' $ ''", "L:.F."},
      {"'ab' $ 'XABY'", "L:.F."},
  };
  check(cases);
}

// Two dates subtract to a number of days, while a date and a number give a date, with plus in
// either order. A blank date compares as later than a real one. The case .T. .OR. .F. .AND. .F.
// would be false if it ran from left to right; it is true because .AND. goes first.
TEST_F(EvaluateTest, DatesComparisonsAndLogic) {
  const Case cases[] = {
      {"WHEN", "D:19921225"},
      {"WHEN - CTOD('12/01/92')", "N:24"},
      {"CTOD('01/01/93') - WHEN", "N:7"},
      {"WHEN + 30", "D:19930124"},
      {"30 + WHEN", "D:19930124"},
      {"WHEN - 25", "D:19921130"},
      {"WHEN > CTOD('12/01/92')", "L:.T."},
      {"WHEN = CTOD('12/25/92')", "L:.T."},
      {"NODATE", "D:        "},
      {"NODATE > WHEN", "L:.T."},
      {"1 < 2", "L:.T."},
      {"2 <= 2", "L:.T."},
      {"A >= 10.001", "L:.F."},
      {"A # 10", "L:.F."},
      {".T. .AND. .F.", "L:.F."},
      {".T. .OR. .F. .AND. .F.", "L:.T."},
      {".NOT. .T. .OR. .T.", "L:.T."},
      {".NOT. FLAG", "L:.F."},
      {"A > 5 .AND. NAME = 'J' .AND. FLAG", "L:.T."},
  };
  check(cases);
}

// The order of the types in the message depends on the operator, so a change to one group must not
// be carried over to the other. .NOT. A = B fails on .NOT. because it takes the number A before
// the comparison is reached. Logical values have no comparison at all, not even with each other.
TEST_F(EvaluateTest, WrongTypesNameTheOperatorAndTheOperandTypes) {
  const std::string W = "!Parameter or Operator has the Wrong Type:  ";
  const Case cases[] = {
      // Arithmetic: left type, then right type.
      {"1 + 'A'", W + "'+' 'Numeric' 'Character'"},
      {"'A' - 1", W + "'-' 'Character' 'Numeric'"},
      {"'A' * 2", W + "'*' 'Character' 'Numeric'"},
      {"WHEN / 2", W + "'/' 'Date' 'Numeric'"},
      {"2 ^ 'A'", W + "'**  or  ^' 'Numeric' 'Character'"},
      {"WHEN * WHEN", W + "'*' 'Date' 'Date'"},
      {"'A' - WHEN", W + "'-' 'Character' 'Date'"},
      {"FLAG + 1", W + "'+' 'Logical' 'Numeric'"},
      // Logic and comparisons: right type, then left type.
      {".T. .AND. 1", W + "'.AND.' 'Numeric' 'Logical'"},
      {"'A' .OR. .T.", W + "'.OR.' 'Logical' 'Character'"},
      {".NOT. 5", W + "'.NOT.' 'Numeric'"},
      {".NOT. A = B", W + "'.NOT.' 'Numeric'"},
      {"1 = 'A'", W + "'=' 'Character' 'Numeric'"},
      {"FLAG = .T.", W + "'=' 'Logical' 'Logical'"},
      {"1 # .T.", W + "'# or <>' 'Logical' 'Numeric'"},
      {"WHEN < 1", W + "'<' 'Numeric' 'Date'"},
      {"1 $ 'A'", W + "'$' 'Character' 'Numeric'"},
      {"1 $ 2", W + "'$' 'Numeric' 'Numeric'"},
  };
  check(cases);
}

TEST_F(EvaluateTest, NullNumberFromALookUp) {
  // The null number is what a look-up gives when no record matches; build
  // one by hand as a numeric constant.
  const double null = null_number();
  // The code built here takes 32 bytes: 9 for the table, 4 for the text, 1 for the operator and 9
  // for each operand.
  uint8_t code[64];
  std::size_t n = 0;
  // Copies k bytes to the end of the code and moves n past them, so the calls must come in the
  // order of the code.
  auto put = [&](const void* p, std::size_t k) {
    std::memcpy(code + n, p, k);
    n += k;
  };
  // The right operand comes before the left in the parameters as it does in the code, so
  // run(OP_SUB, 5, null) is null - 5.
  auto run = [&](uint8_t op, double right, double left) -> std::string {
    n = 0;
    // The table number -1 is what code compiled without an open table carries; this code names no
    // field and needs none.
    const double table = -1;
    code[n++] = OP_NUMBER;
    put(&table, 8);
    code[n++] = OP_STRING;
    // The length counts the NUL, so the one-letter text x has length 2 and both bytes are copied.
    code[n++] = 2;
    put("x", 2);
    code[n++] = op;
    code[n++] = OP_NUMBER;
    put(&right, 8);
    code[n++] = OP_NUMBER;
    put(&left, 8);
    reporter.clear();
    const char* result = expr_evaluate(code);
    EXPECT_NE(result, nullptr) << reporter.last_error();
    return expr_test::render_result(result);
  };
  // A null operand acts as the value that changes nothing: 0 for plus and minus, 1 for times,
  // division and power. So null - 5 is -5 and null / 4 is 0.25. Only two nulls together give null
  // again.
  EXPECT_EQ(run(OP_ADD, null, 5), "N:5");
  EXPECT_EQ(run(OP_SUB, 5, null), "N:-5");
  EXPECT_EQ(run(OP_MUL, null, 5), "N:5");
  EXPECT_EQ(run(OP_DIV, null, 5), "N:5");
  EXPECT_EQ(run(OP_DIV, 4, null), "N:0.25");
  EXPECT_EQ(run(OP_POWER, null, 5), "N:5");
  EXPECT_EQ(run(OP_ADD, null, null), "N:null");
  EXPECT_EQ(run(OP_MUL, null, null), "N:null");
  // With a null on either side every comparison is false, OP_NE included, so "not equal" cannot be
  // had by negating "equal".
  for (uint8_t op : {OP_GE, OP_LE, OP_GT, OP_LT, OP_EQ, OP_NE}) {
    SCOPED_TRACE(expr_op_name(op));
    EXPECT_EQ(run(op, null, 5), "L:.F.");
    EXPECT_EQ(run(op, 5, null), "L:.F.");
    EXPECT_EQ(run(op, null, null), "L:.F.");
  }
}

TEST_F(EvaluateTest, FieldsOfEveryTypeAndOfOtherTables) {
  const Case cases[] = {
      {"NAME", "C:JO        "},
      {"A", "N:10"},
      {"PRICE * QTY", "N:5"},
      {"FLAG", "L:.T."},
      {"CUST->CNAME", "C:Smith               "},
      {"RTRIM(CUST->CITY) + '/' + RTRIM(NAME)", "C:Leeds/JO"},
  };
  check(cases);
  // The same names now read record 2: a field's value comes from the record that is current when
  // the expression runs.
  ASSERT_EQ(engine::table_go(2), 0);
  EXPECT_EQ(eval("A"), "N:-1");
  EXPECT_EQ(eval("FLAG"), "L:.F.");
  EXPECT_EQ(eval("WHEN"), "D:        ");
}

TEST_F(EvaluateTest, CodeRunsAgainstItsOwnTableAndPutsTheCurrentOneBack) {
  uint8_t* code = nullptr;
  ASSERT_GT(expr_compile("NAME + STR(RECNO(), 2, 0)", &code), 0);
  // With cust current, NAME and RECNO() must still come from stock, whose number the code carries
  // from the time it was compiled.
  engine::table_select(cust);
  const char* result = expr_evaluate(code);
  ASSERT_NE(result, nullptr);
  // NAME keeps its full width of ten characters and STR adds two more, a blank and the 1.
  EXPECT_EQ(std::string(result), "JO         1");
  EXPECT_EQ(engine::table_current_number(), cust);

  // Once its table has been closed the code cannot find its fields.
  engine::table_select(stock);
  // table_close takes no table number, so stock has to be selected first or cust would be closed.
  ASSERT_EQ(engine::table_close(), 0);
  reporter.clear();
  // The caller passes only the code here, yet the message quotes the expression: its source is the
  // text item kept at the start of the code.
  EXPECT_EQ(expr_evaluate(code), nullptr);
  EXPECT_EQ(reporter.last_error(),
            "Database not Located while Evaluating Expression 'NAME + STR(RECNO(), 2, 0)'");
  // After a failure the result type is -1, so the type of the earlier successful run does not
  // linger.
  EXPECT_EQ(expr_result_type(), -1);
  expr_free(code);

  reporter.clear();
  EXPECT_EQ(expr_evaluate(nullptr), nullptr);
  EXPECT_EQ(reporter.last_error(), "Executing Null Expression");
}

TEST_F(EvaluateTest, TextResultsEndWithANulAndOverflowIsReported) {
  const char* result = expr_evaluate_text("'abc' + 'de'");
  ASSERT_NE(result, nullptr);
  // The length leaves out the closing NUL, which stands at the index equal to the length.
  EXPECT_EQ(expr_result_length(), 5);
  EXPECT_EQ(result[5], '\0');

  // Three copies of a 1000-character field fit in the work area; four do not.
  ASSERT_NE(expr_evaluate_text("BIG + BIG + BIG"), nullptr);
  EXPECT_EQ(expr_result_length(), 3000);
  EXPECT_EQ(eval("BIG + BIG + BIG + BIG"),
            "!Overflow while Evaluating Expression 'BIG + BIG + BIG + BIG'");
}

// STR takes width 10 and 2 decimals when they are not given, and fills the width with stars when
// the number does not fit. TRUNC has the same defaults and goes through text: 1234567.891 just
// fits as 1234567.89. The case 0.29 matters because 0.29 * 100 is slightly below 29 in binary, and
// plain cutting would give 0.28. INSTR counts from 1 and gives 0 when nothing is found.
TEST_F(EvaluateTest, NumberFunctions) {
  const Case cases[] = {
      {"STR(5)", "C:      5.00"},
      {"STR(5, 3, 0)", "C:  5"},
      {"STR(1234, 3, 0)", "C:***"},
      {"STR(-3.14159, 8, 3)", "C:  -3.142"},
      {"STR(2.5, 4)", "C:2.50"},
      {"TRUNC(2.999, 10, 2)", "N:2.99"},
      {"TRUNC(2.999)", "N:2.99"},
      {"TRUNC(2.9999, 10, 2)", "N:2.99"},
      {"TRUNC(-2.96, 10, 1)", "N:-2.9"},
      {"TRUNC(-2.999, 10, 1)", "N:-2.9"},
      {"TRUNC(1234567.891)", "N:1234567.89"},
      {"TRUNC(1234567.29)", "N:1234567.29"},
      {"TRUNC(0.29, 10, 2)", "N:0.29"},
      {"TRUNC(12345678.9)", "N:0"},  // too wide: the stars read back as 0
      {"TRUNC(7.5, 10, 0)", "N:7"},
      {"VAL('  12.5abc')", "N:12.5"},
      {"VAL('-3e2')", "N:-300"},
      {"VAL('abc')", "N:0"},
      {"VAL('')", "N:0"},
      {"VAL(STR(PRICE))", "N:2.5"},
      {"ABS(-3)", "N:3"},
      {"ABS(A)", "N:10"},
      {"INSTR('ABCABC', 'CA')", "N:3"},
      {"INSTR('ABC', 'X')", "N:0"},
      {"INSTR('ABC', '')", "N:1"},
      {"INSTR('', '')", "N:1"},
  };
  check(cases);
}

// SUBSTR moves a start outside the text to the nearest character: 0 and -5 become 1, and 9 in a
// text of six becomes 6, leaving only F. DESCEND takes each byte from 255, so A, 0x41, becomes
// 0xBE and B becomes 0xBD. This reverses the sort order, and applying it twice restores the text.
TEST_F(EvaluateTest, TextFunctions) {
  const Case cases[] = {
      {"SUBSTR('ABCDEF', 2, 3)", "C:BCD"},
      {"SUBSTR('ABCDEF', 0, 2)", "C:AB"},
      {"SUBSTR('ABCDEF', -5, 1)", "C:A"},
      {"SUBSTR('ABCDEF', 9, 2)", "C:F"},
      {"SUBSTR('ABCDEF', 5, 10)", "C:EF"},
      {"SUBSTR('ABC', 2, -1)", "C:"},
      {"SUBSTR('ABC', 2, 0)", "C:"},
      {"SUBSTR('', 1, 1)", "C:"},
      {"UPPER('abc Xyz1')", "C:ABC XYZ1"},
      {"LOWER('ABC xyZ1')", "C:abc xyz1"},
      {"PROPER('hELLO wORLD  x')", "C:Hello World  X"},
      {"LTRIM('  a b ')", "C:a b "},
      {"RTRIM('  a b ')", "C:  a b"},
      {"RTRIM('   ')", "C:"},
      {"DESCEND('AB')", "C:\xBE\xBD"},
      {"DESCEND(DESCEND(NAME)) = NAME", "L:.T."},
      {"DESCEND('B') < DESCEND('A')", "L:.T."},
      {"IIF(.T., 'yes', 'no')", "C:yes"},
      {"IIF(A > 20, 1, 2)", "N:2"},
      {"IIF(FLAG, WHEN, WHEN + 1)", "D:19921225"},
      {"IIF(.F., .F., .T.)", "L:.T."},
      {"DEL()", "C: "},
      {"DELETED()", "L:.F."},
      {"RECNO()", "N:1"},
      {"RECCOUNT()", "N:2"},
      {"UPPER('a', 'ignored')", "C:A"},
  };
  check(cases);
  ASSERT_EQ(engine::table_delete(2), 0);
  ASSERT_EQ(engine::table_go(2), 0);
  EXPECT_EQ(eval("DEL()"), "C:*");
  EXPECT_EQ(eval("DELETED()"), "L:.T.");
  // Record 2 is the last, so the skip lands on 3, one past the end, where RECNO() gives -1 and not
  // 3.
  EXPECT_EQ(engine::table_skip(1), 3);
  EXPECT_EQ(eval("RECNO()"), "N:-1");
}

// DATE() and TIME() are compared with constants, so they rest on a fixed clock and not on the day
// of the run. An illegal date is reported in the form CCYYMMDD, after the picture has been applied
// and the century added.
TEST_F(EvaluateTest, DateFunctions) {
  const Case cases[] = {
      {"DATE()", "D:19921225"},
      {"TIME()", "C:14:05:09"},
      {"dtoc(date())", "C:12/25/92"},  // what fill-in shows for today
      {"CTOD('12/25/92')", "D:19921225"},
      {"CTOD('02/29/92')", "D:19920229"},
      {"CTOD('        ')", "D:        "},
      {"CTOD('')", "D:        "},
      {"DTOC(CTOD('        '))", "C:  /  /  "},
      {"DTOC(WHEN)", "C:12/25/92"},
      {"DTOC(DATE() + 7)", "C:01/01/93"},
      {"DTOS(WHEN)", "C:19921225"},
      {"DTOS(NODATE)", "C:        "},
      {"CTOD('13/01/92')", "!Illegal Date '19921301'"},
      {"CTOD('02/29/93')", "!Illegal Date '19930229'"},
      {"DTOC(WHEN + 10000000)", "!Overwritten Memory 'C3DT_DBF'"},
  };
  check(cases);

  set_user_date_format("dd.mm.ccyy");
  // The picture is put in capitals and cut to eight characters, so the year's last two letters are
  // lost.
  EXPECT_STREQ(user_date_format, "DD.MM.CC");
  set_user_date_format("DD-MMM-Y");
  // A single Y holds only the first of the year's two digits, 9 of 92. Read back, the missing
  // digit becomes 0 and the year 1990, so this picture does not return the date it showed.
  EXPECT_EQ(eval("DTOC(WHEN)"), "C:25-Dec-9");
  EXPECT_EQ(eval("CTOD('25-dec-9')"), "D:19901225");
  set_user_date_format("DD/MM/YY");
  EXPECT_EQ(eval("CTOD('25/12/92')"), "D:19921225");
  EXPECT_EQ(eval("DTOC(WHEN)"), "C:25/12/92");
  // The picture is a global that outlives the evaluation, so it is put back here; the next line
  // checks that it is MM/DD/YY again.
  set_user_date_format("");
  EXPECT_STREQ(user_date_format, "MM/DD/YY");
}

// With a picture without the century, CTOD once read 12/25/05 as 1905;
// two-digit years now lie in 1969-2068, and DTOC still shows two digits.
TEST_F(EvaluateTest, CtodReads12_25_05As2005NotAsTheOld1905) {
  // The difference of 60 days confirms both centuries at once: from 31 December 1999 to 29
  // February 2000 there are 31 + 29 days, which holds only if 99 is read as 1999 and 00 as 2000.
  const Case cases[] = {
      {"CTOD('12/25/05')", "D:20051225"},
      {"CTOD('01/15/26')", "D:20260115"},
      {"CTOD('12/31/69')", "D:19691231"},
      {"CTOD('02/29/00')", "D:20000229"},
      {"DTOC(CTOD('02/29/00'))", "C:02/29/00"},
      {"CTOD('02/29/00') - CTOD('12/31/99')", "N:60"},
  };
  check(cases);
}

// Functions list the types in the order of the arguments as written, and an absent argument simply
// has no entry, so UPPER() shows its name alone. Both too few arguments and a wrong type lead to
// the same message.
TEST_F(EvaluateTest, FunctionArgumentsAreChecked) {
  const std::string W = "!Parameter or Operator has the Wrong Type:  ";
  const Case cases[] = {
      {"UPPER(1)", W + "'UPPER' 'Numeric'"},
      {"UPPER()", W + "'UPPER'"},
      {"STR('1')", W + "'STR' 'Character'"},
      {"STR(1, '2')", W + "'STR' 'Numeric' 'Character'"},
      {"DTOC('x')", W + "'DTOC' 'Character'"},
      {"DTOS(1)", W + "'DTOS' 'Numeric'"},
      {"CTOD(WHEN)", W + "'CTOD' 'Date'"},
      {"SUBSTR('ABC', 1)", W + "'SUBSTR' 'Character' 'Numeric'"},
      {"SUBSTR('ABC', '1', 1)", W + "'SUBSTR' 'Character' 'Character' 'Numeric'"},
      {"INSTR('A')", W + "'INSTR' 'Character'"},
      {"IIF(.T., 1, 'A')", W + "'IIF' 'Logical' 'Numeric' 'Character'"},
      {"IIF(1, 1, 2)", W + "'IIF' 'Numeric' 'Numeric' 'Numeric'"},
      {"VAL(FLAG)", W + "'VAL' 'Logical'"},
      {"ABS(NAME)", W + "'ABS' 'Character'"},
      {"ZS('0')", W + "'ZS' 'Character'"},
      {"TRUNC(WHEN)", W + "'TRUNC' 'Date'"},
      {"LOOKUP('A', 'B', 'C')", W + "'LOOKUP' 'Character' 'Character' 'Character'"},
      {"RELATE('A', 'B', 'C', 1)", W + "'RELATE' 'Character' 'Character' 'Character' 'Numeric'"},
      {"UPDATE('A', 'B', 'C', 'D')", W + "'UPDATE' 'Character' 'Character' 'Character' 'Character'"},
      {"UPDATE('A', 'B', 'C', 'D', 1, 'x')",
       W + "'UPDATE' 'Character' 'Character' 'Character' 'Character' 'Numeric' 'Character'"},
      // Both branches of an IIF run: an error in the one not taken still counts.
      {"IIF(.T., 1, 1 + 'A')", W + "'+' 'Numeric' 'Character'"},
  };
  check(cases);
}

// Evaluating ZS raises a flag that stays up after the result is returned, until it is cleared. The
// value itself passes through as 0, so a caller has to ask for the flag separately.
TEST_F(EvaluateTest, ZeroSuppressFlag) {
  EXPECT_FALSE(expr_zero_suppress());
  EXPECT_EQ(eval("ZS(QTY * 0)"), "N:0");
  EXPECT_TRUE(expr_zero_suppress());
  expr_clear_zero_suppress();
  EXPECT_FALSE(expr_zero_suppress());
}

// Both calls have eight arguments. The error in the eighth shows that the surplus ones are run
// before they are dropped, so they can still make the whole expression fail.
TEST_F(EvaluateTest, ArgumentsBeyondTheSixthAreEvaluatedAndIgnored) {
  EXPECT_EQ(eval("UPPER('a', 1, 2, 3, 4, 5, 6, 7)"), "C:A");
  EXPECT_EQ(eval("UPPER('a', 1, 2, 3, 4, 5, 6, 1 + 'x')"),
            "!Parameter or Operator has the Wrong Type:  '+' 'Numeric' 'Character'");
}

}  // namespace
