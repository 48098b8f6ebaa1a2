// Revise-Merge: fields matched by name with the shorter width, memo texts
// copied with their records, deleted records, the questions, the
// refusals, and the indexes of the open table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/merge.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "tests/database/transfer_fixture.h"

using namespace database;
using namespace transfer_test;
using forms_test::field;

namespace {

class MergeTest : public database_test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    engine::memo_set_type(engine::MEMO_TYPE_III);
  }
  struct Source {
    const char* name;
    const char* amount;  // as stored, N 8.3
    const char* note;
    bool deleted;
  };
  // src.dbf: NAME C 30, AMOUNT N 8.3, NOTE M, OTHER C 4.
  void make_source(const std::vector<Source>& rows) {
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 30), field("AMOUNT", 'N', 8, 3), field("NOTE", 'M', 10),
                                         field("OTHER", 'C', 4)};
    const int s = engine::table_create(path("src"), f, 4);
    ASSERT_GE(s, 0);
    int32_t n = 0;
    for (const Source& r : rows) {
      engine::record_blank();
      engine::field_put_text(0, r.name);
      std::memcpy(engine::field_ptr(1), r.amount, 8);
      engine::field_put_text(3, "oth");
      ASSERT_EQ(engine::table_write(0), 0);
      ++n;
      if (*r.note) {
        ASSERT_GT(engine::memo_write(2, s, static_cast<int>(std::strlen(r.note)), r.note, n), 0);
      }
      if (r.deleted) {
        ASSERT_EQ(engine::table_delete(n), 0);
      }
    }
    engine::table_select(s);
    engine::table_close();
  }
  // dst.dbf: AMOUNT N 6.1, NAME C 20, NOTE M, OWN C 3.
  int make_target() {
    const engine::FieldDescriptor f[] = {field("AMOUNT", 'N', 6, 1), field("NAME", 'C', 20), field("NOTE", 'M', 10),
                                         field("OWN", 'C', 3)};
    const int t = engine::table_create(path("dst"), f, 4);
    EXPECT_GE(t, 0);
    return t;
  }
  std::string memo_of(int table, int32_t recno) {
    char text[engine::MEMO_TEXT_MAX + 1];
    const int n = engine::memo_read(2, table, sizeof text, text, recno);
    engine::table_select(table);
    return n < 0 ? "<failed>" : std::string(text, static_cast<size_t>(n));
  }
  ScriptedMonitor monitor;
};

TEST_F(MergeTest, MatchingFieldsAreCopiedWithTheirMemos) {
  const std::string wide = "Alexandra Konstantinopoulou";  // 27 characters into 20
  make_source({{wide.c_str(), "  12.345", "first memo", false},
               {"Bob", "        ", "", false},
               {"Gone", "   1.000", "deleted memo", true},
               {"Cy", "  -0.260", "third memo, longer\r\nwith a line end   ", false},
               {"Dee", "********", "", false},
               {"Eve", "1234.567", "", false}});
  const int t = make_target();
  const TransferResult r = merge_records(t, path("src.dbf"), false, monitor);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.found, 5u);
  EXPECT_EQ(r.done, 5u);
  EXPECT_TRUE(monitor.errors.empty());
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
  EXPECT_EQ(monitor.sources, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(monitor.prompts, std::vector<std::string>{"Merge this record"});
  EXPECT_EQ(monitor.notices, std::vector<std::string>{"Merging all remaining records ..."});
  engine::table_select(t);
  // A number goes in by its value (its first six bytes would be 1234.5);
  // one that is no number goes in as it stands.
  EXPECT_EQ(stored_rows(), (std::vector<Row>{{"  12.3", "Alexandra Konstantin", "<memo>", ""},
                                             {"", "Bob", "", ""},
                                             {"  -0.3", "Cy", "<memo>", ""},
                                             {"******", "Dee", "", ""},
                                             {"1234.6", "Eve", "", ""}}));
  // Each record has its own memo or none: a memo reference of the record
  // before never reaches the next one.
  EXPECT_EQ(memo_of(t, 1), "first memo");
  EXPECT_EQ(memo_of(t, 2), "");
  EXPECT_EQ(memo_of(t, 3), "third memo, longer\r\nwith a line end");
  EXPECT_EQ(memo_of(t, 4), "");
  // The source is closed again; the open table is let go.
  EXPECT_EQ(engine::table_list().size(), 1u);
  EXPECT_EQ(engine::table_handle(t)->lock_state, engine::LOCK_NONE);
}

TEST_F(MergeTest, DeletedRecordsComeWhenTheyAreUsedAndTheQuestionsChoose) {
  make_source({{"A", "   1.000", "", false}, {"B", "   2.000", "", true}, {"C", "   3.000", "", false}});
  const int t = make_target();
  monitor.answers = {'N', 'Y', 'A'};
  const TransferResult r = merge_records(t, path("src"), true, monitor);
  EXPECT_EQ(r.found, 3u);
  EXPECT_EQ(r.done, 2u);
  engine::table_select(t);
  EXPECT_EQ(stored_rows(true), (std::vector<Row>{{" ", "   2.0", "B", "", ""}, {" ", "   3.0", "C", "", ""}}));
  // The record asked about is the open table's record as it would be added.
  ASSERT_EQ(monitor.asked.size(), 3u);
  EXPECT_EQ(monitor.asked[0].substr(0, 8), "    1.0A");

  monitor = ScriptedMonitor();
  monitor.escape_at = 2;
  EXPECT_EQ(merge_records(t, path("src"), false, monitor).status, -10);
  EXPECT_EQ(monitor.done_count, 1u);
}

TEST_F(MergeTest, TheRefusalsSayWhy) {
  const int t = make_target();
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {path("DST.DBF"), std::string(MSG_MERGE_ITSELF) + "|" + path("DST.DBF")},
      {path("missing.dbf"), std::string(MSG_CANNOT_ACCESS) + "|" + path("missing.dbf")},
  };
  for (const auto& c : cases) {
    monitor = ScriptedMonitor();
    EXPECT_EQ(merge_records(t, c.source, false, monitor).status, -1);
    EXPECT_EQ(monitor.errors, std::vector<std::string>{c.error});
  }
  // No field in common; a memo and a character field of one name do not match.
  const engine::FieldDescriptor other[] = {field("ZIP", 'C', 5), field("NOTE", 'C', 10)};
  ASSERT_GE(engine::table_create(path("other"), other, 2), 0);
  engine::record_blank();
  ASSERT_EQ(engine::table_write(0), 0);
  engine::table_close();
  monitor = ScriptedMonitor();
  EXPECT_EQ(merge_records(t, path("other.dbf"), false, monitor).status, -1);
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_NO_FIELDS_MATCH) + "|" + path("other.dbf")});
  make_source({});
  monitor = ScriptedMonitor();
  EXPECT_EQ(merge_records(t, path("src.dbf"), false, monitor).status, 0);
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_DATABASE_EMPTY) + "|"});
  EXPECT_EQ(engine::table_list().size(), 1u);
  engine::table_select(t);
  EXPECT_EQ(engine::table_record_count(), 0);
  EXPECT_EQ(engine::table_handle(t)->lock_state, engine::LOCK_NONE);
}

TEST_F(MergeTest, TheOpenTablesIndexesAreKeptUp) {
  expr_install_index_keys();
  make_source({{"pear", "   1.000", "", false}, {"apple", "   2.000", "", false}, {"fig", "   3.000", "", false}});
  const int t = make_target();
  ASSERT_GE(engine::index_create(path("dst_name.ndx"), "NAME", false), 0);
  EXPECT_EQ(merge_records(t, path("src.dbf"), false, monitor).done, 3u);
  engine::table_select(t);
  EXPECT_EQ(engine::index_test(engine::index_list(t).front()), engine::CHECK_ACCURATE);
  ASSERT_EQ(engine::table_top(), 0);
  EXPECT_EQ(std::string(engine::field_ptr(1), 5), "apple");
}

}  // namespace
