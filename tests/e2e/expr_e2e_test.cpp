// A journey in tmux through the sample database: View-Query's criteria
// built with the expression keys only (a function, a field and an
// operator picked from their lists, the rest typed) find the record, and
// the calculator of the record viewer works on the record found.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

class ExprE2E : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    e2e::copy_sample(QUORL_DEMO_DIR, dir);
  }
};

TEST_F(ExprE2E, QueryCriteriaBuiltWithTheExpressionKeysFindTheRecord) {
  ASSERT_NO_FATAL_FAILURE(start(80, 25));
  run_program();
  ASSERT_TRUE(session->wait_for("Pendrix DataBase V2.63"));
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database"));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Database File"));
  session->type("people");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Name .........:"));

  session->keys({"v"});
  ASSERT_TRUE(session->wait_for("Query"));
  session->keys({"q"});
  ASSERT_TRUE(session->wait_for("Enter selection criteria expression (found after index value):"));
  session->keys({"Tab"});
  // F9: U goes to UPDATE(, the next line is UPPER(.
  session->keys({"F9"});
  ASSERT_TRUE(session->wait_for("Pick Function"));
  session->keys({"U", "Down", "Enter"});
  ASSERT_TRUE(session->wait_for("UPPER("));
  session->keys({"F2"});
  ASSERT_TRUE(session->wait_for("Database Field Names"));
  ASSERT_TRUE(session->wait_for("  1 NAME       C    24.0"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("UPPER(NAME"));
  session->type(") ");
  session->keys({"F8"});
  ASSERT_TRUE(session->wait_for("Pick Operator"));
  session->keys({"=", "Enter"});
  session->type(" 'GRETA'");
  ASSERT_TRUE(session->wait_for("UPPER(NAME) = 'GRETA'"));
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Query Database"));
  ASSERT_TRUE(session->wait_for("Greta Lindqvist"));

  // Alt-T: the calculator on the record found.
  session->keys({"M-t"});
  ASSERT_TRUE(session->wait_for("Expression Tutor and Calculator"));
  session->type("UPPER(CITY) + ' ' + STR(2^10, 4, 0)");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Expression type is Character."));
  // CITY is 16 characters wide, blanks and all.
  ASSERT_TRUE(session->wait_for("UPPSALA" + std::string(10, ' ') + "1024"));
  session->keys({"Escape"});
  // The form shows again where the calculator was.
  ASSERT_TRUE(session->wait_for("Name .........:  Greta Lindqvist"));
  session->keys({"F10"});
  e2e::quit_from_database_menu(*session);
}

}  // namespace
