// Record filters and the filtered movements: accepted records only, the
// ends of the table, the status line and Esc.
#include "engine_fixture.h"

using namespace engine;
using namespace engine_test;

namespace {

class FilterTest : public EngineTest {
 protected:
  // Accepts the records whose number is in `keep`.
  void keep_only(std::vector<int32_t> keep) {
    ASSERT_EQ(table_add_filter([keep] {
                const int32_t r = table_recno();
                return std::find(keep.begin(), keep.end(), r) == keep.end() ? 1 : 0;
              }),
              0);
  }
};

TEST_F(FilterTest, FiltersRunInOrderAndStopAtTheFirstRefusal) {
  make_people("f", 3);
  std::vector<int> calls;
  table_add_filter([&] { calls.push_back(1); return 0; });
  table_add_filter([&] { calls.push_back(2); return table_recno() == 2 ? 1 : 0; });
  table_add_filter([&] { calls.push_back(3); return table_recno() == 3 ? -1 : 0; });
  table_go(1);
  EXPECT_EQ(table_filtered(), 0);
  table_go(2);
  EXPECT_EQ(table_filtered(), 1);
  table_go(3);
  EXPECT_EQ(table_filtered(), -1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 2, 1, 2, 3}));
  EXPECT_EQ(table_drop_filter(), 0);
  EXPECT_EQ(table_drop_filter(), 0);
  EXPECT_EQ(table_drop_filter(), 0);
  EXPECT_EQ(table_drop_filter(), -1);
  EXPECT_EQ(table_filtered(), 0);
}

TEST_F(FilterTest, FilteredMovesVisitOnlyAcceptedRecords) {
  make_people("f", 8);
  keep_only({2, 5, 6});
  EXPECT_EQ(table_top_filtered(), 0);
  EXPECT_EQ(table_recno(), 2);
  EXPECT_EQ(table_skip_filtered(1), 0);
  EXPECT_EQ(table_recno(), 5);
  EXPECT_EQ(table_skip_filtered(2), MOVE_AT_END);  // 6, then nothing more
  EXPECT_EQ(table_current()->recno, -1);
  EXPECT_EQ(table_bottom_filtered(), 0);
  EXPECT_EQ(table_recno(), 6);
  EXPECT_EQ(table_skip_filtered(-2), 0);
  EXPECT_EQ(table_recno(), 2);
  // Backwards into the first record, which is rejected: back to record 2.
  EXPECT_EQ(table_skip_filtered(-1), MOVE_AT_TOP);
  EXPECT_EQ(table_recno(), 2);
  // The record lock is let go after every filtered move.
  EXPECT_EQ(table_current()->lock_recno, 0);
  // The status line ended on the last accepted record.
  ASSERT_FALSE(rec.record_numbers.empty());
  EXPECT_EQ(rec.record_numbers.back(), 2);
  // Rejected records in between were shown as they went by.
  EXPECT_NE(std::find(rec.record_numbers.begin(), rec.record_numbers.end(), 4), rec.record_numbers.end());
}

TEST_F(FilterTest, NothingAcceptedEndsAtTheEndFromEitherSide) {
  make_people("f", 4);
  keep_only({});
  EXPECT_EQ(table_top_filtered(), MOVE_AT_END);
  EXPECT_EQ(table_bottom_filtered(), MOVE_AT_END);
  EXPECT_EQ(table_current()->recno, -1);
  table_drop_filter();
  keep_only({1});
  EXPECT_EQ(table_bottom_filtered(), 0);  // back to the front, then forward to 1
  EXPECT_EQ(table_recno(), 1);
  EXPECT_EQ(table_skip_filtered(-1), MOVE_AT_TOP);
  EXPECT_EQ(table_recno(), 1);
}

TEST_F(FilterTest, EscConfirmedStopsTheSearch) {
  make_people("f", 6);
  keep_only({6});
  rec.escapes = {0, 1};
  table_top();
  EXPECT_EQ(table_skip_filtered(1), MOVE_ESCAPED);
  EXPECT_EQ(table_recno(), 3);
  EXPECT_TRUE(rec.escapes.empty());
}

TEST_F(FilterTest, AFailingFilterFailsTheMove) {
  make_people("f", 3);
  table_add_filter([] { return table_recno() == 2 ? -1 : 0; });
  table_top();
  EXPECT_EQ(table_skip_filtered(1), -1);
}

}  // namespace
