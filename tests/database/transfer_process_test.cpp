// Imports and merges in real processes: a run killed at a random moment
// leaves every record it counted whole (and every memo it wrote), and two
// imports into one table at once both finish with its index right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "database/merge.h"
#include "database/transfer.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "tests/database/transfer_fixture.h"
#include "tests/engine/child_processes.h"

using namespace database;
using namespace transfer_test;
using forms_test::field;

namespace {

// The answers of a user who chose all at once.
class AllRecords final : public TransferMonitor {
 public:
  // Answering at the first question lets the child run without a keyboard.
  int ask(const char*) override { return 'A'; }
  // Messages are dropped, since the child reports through its exit code: 1 when opening failed, 2
  // when the transfer returned a status other than 0.
  void error(const std::string&, const std::string&) override {}
};

std::string row_name(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// Row 100 with prefix R is R100,"street, 3",100, as 100 % 97 is 3. The comma inside the street
// makes the quotes necessary. The values fit the table's fields (10, 12 and 4 wide), so they can
// be compared uncut.
std::string rows_csv(const std::string& prefix, int count) {
  std::string csv;
  for (int n = 1; n <= count; ++n)
    csv += row_name(prefix, n) + ",\"street, " + std::to_string(n % 97) + "\"," + std::to_string(n % 1000) + "\r\n";
  return csv;
}

class TransferProcessTest : public engine_test::ChildProcesses<database_test::DatabaseTest> {
 protected:
  void SetUp() override {
    ChildProcesses::SetUp();
    const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The printed seed allows the same pauses to be drawn again, though where a kill lands still
    // depends on how the processes are scheduled.
    random.seed(seed);
    std::printf("seed %u\n", seed);
  }
  // NAME C 10, STREET C 12, QTY N 4, created empty and closed.
  void make_rows_table(const std::string& name) {
    // Closed after creation so that the importing process opens the table for itself. Calling this
    // again with the same name starts from an empty table, which the rounds below rely on.
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("STREET", 'C', 12), field("QTY", 'N', 4)};
    ASSERT_GE(engine::table_create(path(name), f, 3), 0);
    engine::table_close_all();
  }
  // The file holds exactly its counted records and the end mark.
  void expect_whole_file(const std::string& name, int32_t count) {
    const std::vector<uint8_t> b = forms_test::file_bytes(path(name));
    // The header is read up to byte 11: the record count at 4, the header length at 8 and the
    // record length at 10. A record of NAME, STREET and QTY takes 27 bytes with its deletion mark,
    // so with a 129-byte header two records need 129 + 54 + 1 = 184 bytes.
    ASSERT_GE(b.size(), 12u);
    EXPECT_EQ(engine_test::le32(b, 4), static_cast<uint32_t>(count));
    EXPECT_EQ(b.size(), engine_test::le16(b, 8) + static_cast<size_t>(count) * engine_test::le16(b, 10) + 1);
    EXPECT_EQ(b.back(), 0x1A);
  }
  int pause_us(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  std::mt19937 random;
};

TEST_F(TransferProcessTest, AnImportKilledAtRandomLeavesEveryRecordItCounted) {
  constexpr int ROWS = 60000;
  put_file(path("rows.csv"), rows_csv("R", ROWS));
  for (int round = 0; round < 4; ++round) {
    make_rows_table("t.dbf");
    engine_test::Signal started;
    const pid_t importer = spawn([&](engine::RecordingReporter&) {
      const int t = engine::table_open(path("t.dbf"));
      if (t < 0) return 1;
      // Sent after the table is open and just before the import, so the parent's pause is not used
      // up by the start of the process. A child that cannot open the table ends without sending
      // it.
      started.send('s');
      AllRecords all;
      return import_records(t, path("rows.csv"), LAYOUT_MAIL_MERGE, table_order_fields(), all).status == 0 ? 0 : 2;
    });
    started.parent_side();
    ASSERT_EQ(started.receive(), 's');
    // Between 1 and 40 ms, so the kill can fall early or late in the run; the checks below hold
    // for whatever count is found, even 0.
    usleep(static_cast<useconds_t>(pause_us(1000, 40000)));
    kill_child(importer);

    const int t = engine::table_open(path("t.dbf"));
    ASSERT_GE(t, 0) << rec.last_error();
    const int32_t count = engine::table_record_count();
    std::printf("killed after %d records\n", count);
    const std::vector<Row> rows = stored_rows();
    // stored_rows needs the table open, so the records are read before this; the raw bytes are
    // checked once it is closed.
    engine::table_close_all();
    expect_whole_file("t.dbf", count);
    // The records must be the first ones of the CSV, in its order and without a gap, so record n
    // is compared with row n.
    for (int32_t n = 1; n <= count; ++n)
      ASSERT_EQ(rows[static_cast<size_t>(n - 1)],
                (Row{row_name("R", n), "street, " + std::to_string(n % 97), std::to_string(n % 1000)}))
          << "record " << n << " of " << count;
    // Another dBASE program reads the same records.
    const std::string dumped = testing_support::shell_output(
        "/usr/bin/python3 '" QUORL_TRANSFER_TESTS "/transfer_peers.py' dump '" + path("t.dbf") + "' | wc -l");
    EXPECT_EQ(std::stol(dumped), count);
  }
}

TEST_F(TransferProcessTest, TwoImportsAtOnceBothFinishWithTheIndexRight) {
  // Installed before the index is created, since its key is given as an expression.
  expr_install_index_keys();
  constexpr int ROWS = 3000;
  make_rows_table("t.dbf");
  ASSERT_GE(engine::table_open(path("t.dbf")), 0);
  ASSERT_GE(engine::index_create(path("t.ndx"), "NAME", false), 0) << rec.last_error();
  engine::table_close_all();
  put_file(path("a.csv"), rows_csv("A", ROWS));
  put_file(path("b.csv"), rows_csv("B", ROWS));
  // Both start while the table is held here, so that they meet at its lock.
  ASSERT_GE(engine::table_open(path("t.dbf")), 0);
  // Record number -1 stands for the whole table.
  ASSERT_EQ(engine::lock_record(-1, true), 0);
  std::vector<pid_t> importers;
  for (const char* file : {"a.csv", "b.csv"}) {
    importers.push_back(spawn([&, file](engine::RecordingReporter& child_rec) {
      // Whichever comes second waits for the other's lock.
      child_rec.retries_before_giving_up = 60;
      const int t = engine::table_open(path("t.dbf"));
      // The index is opened as well, so that the import keeps it up to date; the test at the end
      // finds it accurate only if both processes did so.
      if (t < 0 || engine::index_open(path("t.ndx")) < 0) return 1;
      AllRecords all;
      return import_records(t, path(file), LAYOUT_MAIL_MERGE, table_order_fields(), all).status == 0 ? 0 : 2;
    }));
  }
  // Gives both children time to reach the lock before closing the table releases it.
  usleep(50000);
  engine::table_close_all();
  for (const pid_t p : importers) EXPECT_EQ(wait_exit(p), 0);

  const int t = engine::table_open(path("t.dbf"));
  ASSERT_GE(t, 0);
  const int i = engine::index_open(path("t.ndx"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(engine::table_record_count(), 2 * ROWS);
  EXPECT_EQ(engine::index_test(i), engine::CHECK_ACCURATE);
  // Each import's records in its own order.
  int next_a = 1, next_b = 1;
  // The two imports may interleave, but neither may lose, repeat or reorder a row. For A1, B1, A2
  // the counters go to 2, 2 and 3; both must end at 3001.
  for (const Row& row : stored_rows()) {
    int& next = row[0][0] == 'A' ? next_a : next_b;
    ASSERT_EQ(row[0], row_name(row[0].substr(0, 1), next));
    ++next;
  }
  EXPECT_EQ(next_a, ROWS + 1);
  EXPECT_EQ(next_b, ROWS + 1);
  engine::table_close_all();
  expect_whole_file("t.dbf", 2 * ROWS);
}

TEST_F(TransferProcessTest, AMergeKilledAtRandomLeavesEveryRecordAndMemoItWrote) {
  engine::memo_set_type(engine::MEMO_TYPE_III);
  constexpr int ROWS = 4000;
  const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("NOTE", 'M', 10)};
  const int s = engine::table_create(path("src.dbf"), f, 2);
  ASSERT_GE(s, 0);
  ASSERT_EQ(engine::lock_record(-1, true), 0);
  // Every third record has no memo. The others vary in length: record 700 gets no dots and record
  // 1399 gets 699, so short texts and texts longer than one 512-byte memo block both occur.
  auto memo_text = [](int n) { return n % 3 == 0 ? std::string() : "memo of " + std::to_string(n) + std::string(n % 700, '.'); };
  for (int n = 1; n <= ROWS; ++n) {
    engine::record_blank();
    engine::field_put_text(0, row_name("M", n).c_str());
    ASSERT_EQ(engine::table_write(0), 0);
    const std::string text = memo_text(n);
    if (!text.empty()) {
      // The record is written first, as the memo is attached to record n, which must already
      // exist.
      ASSERT_GT(engine::memo_write(1, s, static_cast<int>(text.size()), text.data(), n), 0);
    }
  }
  engine::table_close_all();
  for (int round = 0; round < 3; ++round) {
    ASSERT_GE(engine::table_create(path("dst.dbf"), f, 2), 0);
    engine::table_close_all();
    engine_test::Signal started;
    const pid_t merger = spawn([&](engine::RecordingReporter&) {
      const int t = engine::table_open(path("dst.dbf"));
      if (t < 0) return 1;
      started.send('s');
      AllRecords all;
      return merge_records(t, path("src.dbf"), false, all).status == 0 ? 0 : 2;
    });
    started.parent_side();
    ASSERT_EQ(started.receive(), 's');
    usleep(static_cast<useconds_t>(pause_us(2000, 60000)));
    kill_child(merger);

    const int t = engine::table_open(path("dst.dbf"));
    ASSERT_GE(t, 0) << rec.last_error();
    const int32_t count = engine::table_record_count();
    std::printf("killed after %d records\n", count);
    std::vector<char> text(engine::MEMO_TEXT_MAX + 1);
    for (int32_t n = 1; n <= count; ++n) {
      ASSERT_EQ(engine::table_go(n), 0);
      // The stored field is compared with its padding: M12 must be followed by 7 blanks.
      ASSERT_EQ(std::string(engine::field_ptr(0), 10), row_name("M", n) + std::string(10 - row_name("M", n).size(), ' '));
      // A negative length is a failure, while 0 is a record without a memo, which is right for
      // every third one.
      const int length = engine::memo_read(1, t, static_cast<int>(text.size()), text.data(), n);
      ASSERT_GE(length, 0) << rec.last_error();
      const std::string got(text.data(), static_cast<size_t>(length));
      // The last record may have been killed before its memo was written.
      if (n == count && got.empty()) continue;
      ASSERT_EQ(got, memo_text(n)) << "record " << n << " of " << count;
    }
    engine::table_close_all();
    expect_whole_file("dst.dbf", count);
  }
}

}  // namespace
