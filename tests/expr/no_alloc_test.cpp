// Evaluation computes in the work area and takes no memory from the heap:
// this program counts every malloc while compiled expressions run.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/table.h"
#include "expr/expr.h"
#include "tests/expr/expr_fixture.h"

extern "C" {
// The C library's own allocators. The replacements below must call these, since calling malloc
// from inside malloc would recurse without end.
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t alignment, std::size_t n);
}

namespace {
// The counter moves only while this is true, which keeps the allocations of googletest and of the
// test set-up out of the count. Both variables are plain, so the count relies on a single thread
// allocating.
bool counting = false;
long allocations = 0;
}  // namespace

// The C++ allocation functions of the runtime come here too.
extern "C" void* malloc(std::size_t n) {
  if (counting) ++allocations;
  return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
  if (counting) ++allocations;
  return __libc_realloc(p, n);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t n) {
  if (counting) ++allocations;
  return __libc_memalign(alignment, n);
}

namespace {

class NoAllocTest : public expr_test::ExprFixture {};

// Proves that the replacements are really in use; otherwise a count of zero in the next test would
// mean nothing. The string object takes one block, and its 100 characters, too many for the buffer
// inside the object, take another, hence at least 2.
TEST(AllocationCounter, SeesTheHeapBeingUsed) {
  allocations = 0;
  counting = true;
  std::string* text = new std::string(100, 'x');
  counting = false;
  delete text;
  EXPECT_GE(allocations, 2);
}

// Compiling may allocate and happens before counting starts. The tables differ from record to
// record, for instance with a blank WHEN in records 1, 4, 7 and so on, so the expressions meet
// both blank and filled fields.
TEST_F(NoAllocTest, EvaluatingCompiledCodeAllocatesNothing) {
  make_table("cust", {{"CITY", 'C', 15, 0}});
  append({{"CITY", "Leeds"}});
  // cust stays on this record so that CUST->CITY has a value, while stock, made later and so
  // current, is the table the loop moves through.
  ASSERT_EQ(engine::table_go(1), 0);
  make_table("stock", {{"NAME", 'C', 20, 0},
                       {"PRICE", 'N', 9, 2},
                       {"QTY", 'N', 5, 0},
                       {"WHEN", 'D', 8, 0},
                       {"FLAG", 'L', 1, 0}});
  for (int i = 0; i < 20; ++i)
    append({{"NAME", "item " + std::to_string(i)},
            {"PRICE", std::to_string(i * 1.25)},
            {"QTY", std::to_string(i % 7)},
            {"WHEN", i % 3 ? "19921225" : "        "},
            {"FLAG", i % 2 ? "Y" : "N"}});

  const char* texts[] = {
      "UPPER(NAME) = 'ITEM 1' .AND. PRICE > 5 .OR. .NOT. FLAG",
      "PRICE * QTY + 1 - 2 / 3 ^ 2",
      "NAME + CUST->CITY - ' x' + 'y'",
      "'em' $ NAME .AND. WHEN >= CTOD('01/01/92')",
      "WHEN - CTOD('12/01/92') + (WHEN + 3 - WHEN)",
      "STR(PRICE, 8, 1) + STR(QTY) + DTOC(WHEN) + DTOS(WHEN + 1)",
      "TRUNC(PRICE / 3, 8, 2) + VAL(SUBSTR(NAME, 6, 2)) + ABS(-QTY) + ZS(QTY)",
      "LOWER(PROPER(LTRIM(RTRIM(NAME)))) + DESCEND(NAME)",
      // RECCOUNT() is left out: it asks the engine for the file's length,
      // and that file call is the engine's business, not the evaluator's.
      "IIF(FLAG, INSTR(NAME, '1'), RECNO() + 1)",
      "DEL() + TIME() + IIF(DELETED(), 'd', 'k')",
      "DTOC(DATE()) + DTOC(CTOD('        '))",
  };
  std::vector<uint8_t*> codes;
  for (const char* t : texts) {
    uint8_t* code = nullptr;
    ASSERT_GT(expr_compile(t, &code), 0) << t << ": " << reporter.last_error();
    codes.push_back(code);
  }
  ASSERT_EQ(engine::table_top(), 0);
  // Ends when table_skip can go no further: 20 records times 11 expressions make 220 counted
  // evaluations.
  do {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      allocations = 0;
      counting = true;
      const char* result = expr_evaluate(codes[i]);
      // Counting stops before the checks, because building a failure message would itself use the
      // heap.
      counting = false;
      ASSERT_NE(result, nullptr) << texts[i] << ": " << reporter.last_error();
      EXPECT_EQ(allocations, 0) << texts[i];
    }
  } while (engine::table_skip(1) == 0);
  for (uint8_t* code : codes) expr_free(code);
}

}  // namespace
