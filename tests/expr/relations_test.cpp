// LOOKUP, RELATE and UPDATE as the evaluator sees them: what it hands to the
// relational work, what it makes of the answer, and that an evaluation in
// progress survives the expressions that work evaluates on its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "expr/expr.h"
#include "expr/relations.h"
#include "tests/expr/expr_fixture.h"

namespace {

using expr_test::ExprFixture;

// One recorded call. The names and the text are copied into strings so that a test can inspect
// them after the evaluation that supplied them has ended.
struct Seen {
  int mode;
  std::string key_field, index, database, field;
  char value_type;
  std::string value_text;
  double value_number;
  bool value_logical;
  int table;            // current while relate ran
  const char* area;     // the work area relate was given
};

class FakeRelations final : public Relations {
 public:
  // Negative makes relate report an error and fail; other values are returned along with the
  // answer.
  int result = 0;
  RelateValue answer;
  std::string text;  // what answer.text points into
  std::vector<Seen> calls;
  std::function<void()> inside;  // runs during the call

  int relate(const RelateRequest& r, RelateValue& value) override {
    // Recorded before the inside hook runs, so the table and work area are those the evaluator set
    // up for the call and not what the hook changed.
    calls.push_back({r.mode, std::string(r.key_field), std::string(r.index), std::string(r.database),
                     std::string(r.field), r.value_type, std::string(r.value_text), r.value_number,
                     r.value_logical, engine::table_current_number(), expr_save_state().area});
    // Runs before the answer is delivered, while the outer expression still has values waiting.
    if (inside) inside();
    if (result < 0) {
      // The relational work shows the message itself, and the evaluator must add none, as eval()
      // expects exactly one.
      engine::engine_error(engine::ERR_OPEN, {r.database});
      return result;
    }
    value = answer;
    // The text is a member because the evaluator reads it after relate has returned; a local
    // string would be gone by then.
    if (answer.type == 'C') value.text = text;
    return result;
  }
};

class RelationsTest : public ExprFixture {
 protected:
  void SetUp() override {
    ExprFixture::SetUp();
    table = make_table("orders", {{"CUSTNO", 'C', 6, 0}, {"QTY", 'N', 5, 0}});
    append({{"CUSTNO", "C042"}, {"QTY", "3"}});
    ASSERT_EQ(engine::table_go(1), 0);
    set_relations(&fake);
  }
  FakeRelations fake;
  int table = -1;
};

// LOOKUP and RELATE both arrive as mode 0 with no value to store, so value_type is 0. The answer's
// type decides the type of the result: 12.5 from the fake times QTY 3 gives 37.5, and a date
// travels as a day number in the number member.
TEST_F(RelationsTest, LookUpsPassTheirNamesAndDeliverTheRelatedValue) {
  fake.answer.type = 'C';
  fake.text = "Smith & Sons";
  EXPECT_EQ(eval("'<' + LOOKUP('CUSTNO', 'custno', 'cust', 'NAME') + '>'"), "C:<Smith & Sons>");
  ASSERT_EQ(fake.calls.size(), 1u);
  const Seen& s = fake.calls[0];
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.key_field, "CUSTNO");
  EXPECT_EQ(s.index, "custno");
  EXPECT_EQ(s.database, "cust");
  EXPECT_EQ(s.field, "NAME");
  EXPECT_EQ(s.value_type, 0);
  EXPECT_EQ(s.table, table);

  fake.answer = {};
  fake.answer.type = 'N';
  fake.answer.number = 12.5;
  EXPECT_EQ(eval("RELATE('CUSTNO', 'custno', 'cust', 'BALANCE') * QTY"), "N:37.5");
  EXPECT_EQ(fake.calls.back().mode, 0);

  fake.answer = {};
  fake.answer.type = 'L';
  fake.answer.logical = true;
  EXPECT_EQ(eval("LOOKUP('CUSTNO', 'custno', 'cust', 'ACTIVE')"), "L:.T.");
  fake.answer = {};
  fake.answer.type = 'D';
  fake.answer.number = 2448982;  // 25 December 1992
  EXPECT_EQ(eval("DTOS(LOOKUP('CUSTNO', 'custno', 'cust', 'SINCE'))"), "C:19921225");
}

// The null number drops out of arithmetic: null + 5 is 5 and null * 3 is 3, not 0. It is neither
// equal nor unequal to 0, so both comparisons are false, and STR turns it into blanks of the width
// asked for.
TEST_F(RelationsTest, NoMatchOnANumericFieldGivesTheNullNumber) {
  fake.result = 2;
  fake.answer.type = 'N';
  fake.answer.number = null_number();
  const char* look = "LOOKUP('CUSTNO', 'custno', 'cust', 'BALANCE')";
  EXPECT_EQ(eval(look), "N:null");
  EXPECT_EQ(eval((std::string(look) + " + 5").c_str()), "N:5");
  EXPECT_EQ(eval((std::string(look) + " * QTY").c_str()), "N:3");
  EXPECT_EQ(eval((std::string(look) + " = 0").c_str()), "L:.F.");
  EXPECT_EQ(eval((std::string(look) + " # 0").c_str()), "L:.F.");
  EXPECT_EQ(eval((std::string("STR(") + look + ", 6)").c_str()), "C:      ");
}

// The mode is twice the optional last argument plus 1, and the argument counts as 0 when left out:
// none gives 1, 2 gives 5, 5 gives 11. The result is the value passed in, since the fake's answer
// is not filled here.
TEST_F(RelationsTest, UpdateGivesItsValueAndEncodesItsMode) {
  fake.result = 2;
  EXPECT_EQ(eval("UPDATE('CUSTNO', 'custno', 'cust', 'LAST', 'shipped')"), "C:shipped");
  EXPECT_EQ(eval("UPDATE('CUSTNO', 'custno', 'cust', 'TOTAL', QTY * 2, 2)"), "N:6");
  EXPECT_EQ(eval("UPDATE('CUSTNO', 'custno', 'cust', 'OPEN', .T., 5)"), "L:.T.");
  ASSERT_EQ(fake.calls.size(), 3u);
  EXPECT_EQ(fake.calls[0].mode, 1);
  EXPECT_EQ(fake.calls[0].value_type, 'C');
  EXPECT_EQ(fake.calls[0].value_text, "shipped");
  EXPECT_EQ(fake.calls[1].mode, 5);
  EXPECT_EQ(fake.calls[1].value_type, 'N');
  EXPECT_EQ(fake.calls[1].value_number, 6);
  EXPECT_EQ(fake.calls[2].mode, 11);
  EXPECT_EQ(fake.calls[2].value_type, 'L');
  EXPECT_TRUE(fake.calls[2].value_logical);
}

TEST_F(RelationsTest, AFailureEndsTheEvaluationWithTheOneMessageShown) {
  fake.result = -1;
  EXPECT_EQ(eval("QTY + LOOKUP('CUSTNO', 'custno', 'nosuch', 'BALANCE')"), "!Opening File 'nosuch'");
  EXPECT_EQ(expr_result_type(), -1);
}

TEST_F(RelationsTest, WithoutTheRelationalWorkTheDatabaseCannotBeReached) {
  set_relations(nullptr);
  EXPECT_EQ(eval("LOOKUP('CUSTNO', 'custno', 'cust', 'NAME')"),
            "!Database not Located while Evaluating Expression 'cust'");
}

// The final CUSTNO is read after the look-up, so it comes out right only if the evaluator has
// selected orders again, although the hook left the other table current. The parts are CUSTNO in 6
// cells, " 3" in 2, the answer, and CUSTNO again.
TEST_F(RelationsTest, NestedEvaluationLeavesTheOuterValuesAlone) {
  // During the look-up the relational work compiles and evaluates an
  // expression of its own (an index key, say) and selects another table.
  const int other = make_table("cust", {{"NAME", 'C', 8, 0}});
  append({{"NAME", "inner"}});
  ASSERT_EQ(engine::table_go(1), 0);
  engine::table_select(table);
  std::string inner;
  char inner_type = 0;
  fake.inside = [&] {
    engine::table_select(other);
    const char* r = expr_evaluate_text("UPPER(NAME) + '-' + NAME + '-' + NAME");
    ASSERT_NE(r, nullptr);
    // Copied at once, because the pointer belongs to the nested evaluation and its result need not
    // outlive it.
    inner = r;
    inner_type = static_cast<char>(expr_result_type());
  };
  fake.answer.type = 'C';
  fake.text = "[found]";
  const char* builtin = expr_save_state().area;
  EXPECT_EQ(eval("CUSTNO + STR(QTY, 2, 0) + LOOKUP('CUSTNO', 'custno', 'cust', 'NAME') + CUSTNO"),
            "C:C042   3[found]C042  ");
  EXPECT_EQ(inner, "INNER   -inner   -inner   ");
  EXPECT_EQ(inner_type, 'C');
  ASSERT_EQ(fake.calls.size(), 1u);
  // The call is given a different work area from the built-in one, which keeps the nested
  // evaluation off the outer values; the built-in area is back in place afterwards.
  EXPECT_NE(fake.calls[0].area, builtin);
  EXPECT_EQ(expr_save_state().area, builtin);
  EXPECT_EQ(engine::table_current_number(), table);
}

}  // namespace
