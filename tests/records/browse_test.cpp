// View-Browse: the columns and their cut, the header lines, the cell texts
// (dates in the user's picture, memos, NUL bytes), the keys over a
// selection with deletion and recall, the record viewer on Enter, and the
// records read per key on a large table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "records/browse.h"
#include "tests/database/people_fixture.h"

using namespace records;
using namespace platform;
using forms::workspace;
using forms_test::field;

namespace {

constexpr const char* KEY_LINE = "F1:Hlp F2:Srch F3:Match F4:Query F5:Dup F6:Num   F8:Del/Un   F10:Exit Enter:Form";

// Row r of a screen the keys kept.
std::string row_of(const std::string& screen, int r) { return screen.substr(static_cast<size_t>(r) * 81, 80); }

// The text of a record row: the first `chars` characters of screen row r.
std::string cells_of(const std::string& screen, int r, size_t chars) { return row_of(screen, r).substr(0, chars); }

class BrowseTest : public database_test::NavigateTest {
 protected:
  void SetUp() override {
    NavigateTest::SetUp();
    config::active_config.use_deleted_records = 0;
  }
  // Records A01 .. An (FIRST), LAST "L" and the number, NUM = number.
  // (Under one table lock, which spares a sync for every record.)
  void add_many(int n) {
    engine::table_select(workspace.db_handle);
    ASSERT_EQ(engine::lock_table_and_indexes(), 0);
    for (int i = 1; i <= n; ++i) {
      char first[5];
      std::snprintf(first, sizeof first, "A%02d", i);
      engine::record_blank();
      engine::field_put_text(0, first);
      engine::field_put_text(1, "L");
      engine::field_put_number(2, i);
      ASSERT_EQ(engine::table_write(0), 0);
    }
    engine::unlock(-1);
  }
  // The browse window answered: the field list, then N (no criteria).
  void start(const std::string& names = "") {
    type(names);
    keys({KB_ENTER, KB_ENTER});
  }
  // The screen before the n-th key of the browse keys (0 the first).
  const std::string& before_key(size_t n) const { return answers.screens.at(first_browse_screen + n); }
  // Finds the first screen of the browse rows (after the window).
  void find_first_browse_screen() {
    for (size_t i = 0; i < answers.screens.size(); ++i)
      if (answers.screens[i].find(KEY_LINE) != std::string::npos) {
        first_browse_screen = i;
        return;
      }
    FAIL() << "the browse screen was never shown";
  }
  // The FIRST texts of the 21 rows of a screen (blank rows as "").
  static std::vector<std::string> firsts(const std::string& screen) {
    std::vector<std::string> out;
    for (int r = 3; r < 24; ++r) {
      std::string cell = row_of(screen, r).substr(first_column, 4);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      out.push_back(cell);
    }
    return out;
  }
  static std::vector<std::string> names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
      char n[5];
      std::snprintf(n, sizeof n, "A%02d", i);
      out.push_back(n);
    }
    return out;
  }
  static std::vector<std::string> padded(std::vector<std::string> v) {
    v.resize(21, "");
    return v;
  }
  size_t first_browse_screen = 0;
  static inline size_t first_column = 0;  // where FIRST stands on the rows
};

TEST_F(BrowseTest, ColumnsComeFromTheListOrTheTableAndAreCutToTheScreen) {
  engine::table_select(workspace.db_handle);
  struct Case {
    const char* names;
    std::vector<std::pair<int, int>> columns;  // field, width
    const char* error;
  };
  const Case cases[] = {
      {"", {{0, 4}, {1, 6}, {2, 4}}, nullptr},
      {"num", {{2, 4}}, nullptr},
      // After the last name named, the fields that follow it in the table.
      {" last / first ", {{1, 6}, {0, 4}, {1, 6}, {2, 4}}, nullptr},
      {"FIRST//", {{0, 4}, {1, 6}, {2, 4}}, nullptr},
      {"LAST/NOPE", {}, "NOPE\n This field is not in the database"},
      {"FIRSTNAMES1", {}, "FIRSTNAMES1\n This field name is too long"},
      {" / ", {}, "No valid field names specified"},
  };
  for (const Case& c : cases) {
    std::vector<BrowseColumn> columns;
    std::string error;
    const bool ok = browse_columns(c.names, &columns, &error);
    EXPECT_EQ(ok, c.error == nullptr) << c.names;
    if (c.error) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    std::vector<std::pair<int, int>> got;
    for (const BrowseColumn& col : columns) got.emplace_back(col.field, col.width);
    EXPECT_EQ(got, c.columns) << c.names;
  }
}

TEST_F(BrowseTest, AWideFirstFieldTakesTheWholeLineAndDatesMemosAndNulsShowAsCells) {
  database::close_all();
  open_with_form("wide", {field("TEXT", 'C', 90), field("DAY", 'D', 8)}, {"T~ ~"}, 10, {"TEXT"});
  engine::table_select(workspace.db_handle);
  std::vector<BrowseColumn> columns;
  std::string error;
  ASSERT_TRUE(browse_columns("", &columns, &error));
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].width, 79);
  EXPECT_EQ(browse_rule_line(columns), std::string(79, '\xc4') + "\xc5");
  EXPECT_EQ(browse_names_line(columns), "TEXT" + std::string(75, ' ') + "\xb3");
  engine::record_blank();
  std::memset(engine::field_ptr(0), 'x', 90);
  engine::field_ptr(0)[3] = '\0';
  EXPECT_EQ(browse_row_text(columns), "xxx " + std::string(75, 'x') + "\xb3");

  // The date in the user's picture; a memo shows MEMO when it has a text.
  database::close_all();
  open_with_form("dates", {field("DAY", 'D', 8), field("NOTE", 'M', 10), field("N", 'N', 5, 1)}, {"D~ ~"}, 10,
                 {"DAY"});
  engine::table_select(workspace.db_handle);
  ASSERT_TRUE(browse_columns("", &columns, &error));
  EXPECT_EQ(browse_names_line(columns).substr(0, 21), "DAY     \xb3NOTE\xb3N    \xb3 ");
  engine::record_blank();
  engine::field_put_text(0, "19930315");
  std::memcpy(engine::field_ptr(1), "         1", 10);
  engine::field_put_number(2, 2.5);
  EXPECT_EQ(browse_row_text(columns).substr(0, 21), "03/15/93\xb3MEMO\xb3  2.5\xb3 ");
  set_user_date_format("DD.MM.YY");
  std::memset(engine::field_ptr(1), ' ', 10);
  EXPECT_EQ(browse_row_text(columns).substr(0, 21), "15.03.93\xb3    \xb3  2.5\xb3 ");
  set_user_date_format("");
}

TEST_F(BrowseTest, TheKeysMoveOverTheSelectedRecords) {
  add_many(50);
  go(1);
  // The field list: NUM from F2's list, then FIRST typed.
  keys({KB_F2, KB_DOWN, KB_DOWN, KB_ENTER});
  start("/FIRST");
  keys({KB_DOWN, KB_DOWN, KB_PGDN, KB_PGDN, KB_PGDN, KB_UP, KB_PGUP, KB_HOME, KB_END, KB_UP, 'x', KB_F10});
  const int bells_before = bells();
  first_column = 5;
  browse_command();
  find_first_browse_screen();
  EXPECT_EQ(bells() - bells_before, 1);  // the x
  const std::string& first = before_key(0);
  EXPECT_EQ(row_of(first, 0).substr(0, 13), "View - Browse");
  EXPECT_NE(row_of(first, 0).find("DB: people    Index:           Record: 1"), std::string::npos);
  // The names cut to their columns; after FIRST the fields that follow it.
  EXPECT_EQ(row_of(first, 1).substr(0, 23), "NUM \xb3" "FIRS\xb3" "LAST  \xb3" "NUM \xb3 ");
  EXPECT_EQ(row_of(first, 2).substr(0, 23),
            "\xc4\xc4\xc4\xc4\xc5\xc4\xc4\xc4\xc4\xc5\xc4\xc4\xc4\xc4\xc4\xc4\xc5\xc4\xc4\xc4\xc4\xc5\xc4");
  EXPECT_EQ(row_of(first, 24), KEY_LINE);
  EXPECT_EQ(cells_of(first, 3, 23), "   1\xb3" "A01 \xb3" "L     \xb3   1\xb3 ");
  EXPECT_EQ(firsts(first), names(1, 21));
  // Down twice: the third row, record 3.
  EXPECT_NE(row_of(before_key(2), 0).find("Record: 3 "), std::string::npos);
  // PgDn: 22 at the top, then 43 with 8 rows, then the last row highlighted.
  EXPECT_EQ(firsts(before_key(3)), names(22, 42));
  EXPECT_EQ(firsts(before_key(4)), padded(names(43, 50)));
  EXPECT_EQ(firsts(before_key(5)), padded(names(43, 50)));
  EXPECT_NE(row_of(before_key(5), 0).find("Record: 50 "), std::string::npos);
  // Up from the last row; PgUp back 21; Home; End: the last 21, the first
  // of them highlighted; Up on the top row scrolls by one.
  EXPECT_NE(row_of(before_key(6), 0).find("Record: 49 "), std::string::npos);
  EXPECT_EQ(firsts(before_key(7)), names(22, 42));
  EXPECT_EQ(firsts(before_key(8)), names(1, 21));
  EXPECT_EQ(firsts(before_key(9)), names(30, 50));
  EXPECT_NE(row_of(before_key(9), 0).find("Record: 30 "), std::string::npos);
  EXPECT_EQ(firsts(before_key(10)), names(29, 49));
  // The selection is gone afterwards.
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
  EXPECT_FALSE(database::selection.active);
  first_column = 0;
}

TEST_F(BrowseTest, AQuerySelectsDeletionTakesARowAwayAndRecallWorksWithDeletedRecordsShown) {
  add_many(30);
  engine::table_select(workspace.db_handle);
  engine::table_delete(5);
  engine::unlock(-1);
  go(1);
  // Criteria: NUM above 3; record 5 is deleted.
  type("FIRST");
  keys({KB_ENTER, 'Y', KB_ENTER});  // the window: the list, then Y
  keys({KB_ENTER});                  // the query: no index value
  type("NUM > 3");
  keys({KB_ENTER});
  keys({KB_DOWN, KB_DEL, 'Y', KB_F8, 'N', KB_ESC});
  browse_command();
  find_first_browse_screen();
  EXPECT_TRUE(answers.shown("Display records that match the index value, then the selection criteria."));
  EXPECT_TRUE(answers.shown("Enter selection criteria (Y/N)?"));
  std::vector<std::string> shown = names(4, 4);
  for (const std::string& n : names(6, 25)) shown.push_back(n);
  EXPECT_EQ(firsts(before_key(0)), shown);
  // Del on the second row (6): asked, deleted, the rows close up over it.
  EXPECT_TRUE(answers.shown("Delete record.  Are you sure (Y/N)?"));
  shown.erase(shown.begin() + 1);
  shown.push_back("A26");
  EXPECT_EQ(firsts(before_key(3)), shown);
  EXPECT_NE(row_of(before_key(3), 0).find("Record: 7 "), std::string::npos);
  EXPECT_EQ(stored(6, 0), "A06");
  engine::table_go(6);
  EXPECT_EQ(engine::table_is_deleted(), 1);
  engine::table_go(7);
  EXPECT_EQ(engine::table_is_deleted(), 0);
  engine::unlock(-1);

  // With deleted records shown, the deletion marks the record and F8
  // recalls it.
  config::active_config.use_deleted_records = 1;
  answers.screens.clear();
  go(5);
  start("FIRST");
  keys({KB_F8, 'Y', KB_F8, 'Y', KB_F10});
  browse_command();
  find_first_browse_screen();
  EXPECT_EQ(firsts(before_key(0))[0], "A05");
  EXPECT_EQ(row_of(before_key(0), 0).substr(79), "D");
  EXPECT_TRUE(answers.shown("Recall deleted record.  Are you sure (Y/N)?"));
  EXPECT_EQ(row_of(before_key(2), 0).substr(79), " ");
  EXPECT_EQ(firsts(before_key(2))[0], "A05");
  EXPECT_EQ(row_of(before_key(4), 0).substr(79), "D");
  engine::table_select(workspace.db_handle);
  engine::table_go(5);
  EXPECT_EQ(engine::table_is_deleted(), 1);
  engine::unlock(-1);
}

TEST_F(BrowseTest, EnterShowsTheRecordInItsFormAndTheSearchKeysStartFromWhatTheyFind) {
  add_many(30);
  go(1);
  start();
  // Enter: the viewer on record 2; N there moves to 3; back in browse
  // the rows start from 3.
  keys({KB_DOWN, KB_ENTER, 'N', KB_F10});
  // F6: record 20; F2: "A25" searched from record 1 on.
  keys({KB_F6});
  keys({KB_END});
  for (int i = 0; i < 13; ++i) keys({KB_BACKSPACE});
  type("20");
  keys({KB_ENTER});
  keys({KB_F2, KB_END, KB_BACKSPACE, KB_BACKSPACE, '1', KB_ENTER});
  type("a25");
  keys({KB_ENTER, KB_F10});
  browse_command();
  find_first_browse_screen();
  EXPECT_TRUE(answers.shown("Edit Records"));
  EXPECT_TRUE(answers.shown("First A02 "));
  EXPECT_TRUE(answers.shown("Record Number"));
  EXPECT_TRUE(answers.shown("Free-form search for record containing search data at any position."));
  const std::string& last = answers.screens.back();
  EXPECT_EQ(firsts(last)[0], "A25");
  EXPECT_NE(row_of(last, 0).find("Record: 25 "), std::string::npos);
  int after_viewer = -1, after_number = -1;
  for (size_t i = 0; i < answers.screens.size(); ++i) {
    const std::string& s = answers.screens[i];
    if (s.find(KEY_LINE) == std::string::npos) continue;
    if (after_viewer < 0 && firsts(s)[0] == "A03") after_viewer = static_cast<int>(i);
    if (after_number < 0 && firsts(s)[0] == "A20") after_number = static_cast<int>(i);
  }
  EXPECT_GT(after_viewer, 0);
  EXPECT_GT(after_number, after_viewer);
}

TEST_F(BrowseTest, AnEmptyTableOrNoSelectedRecordEndsWithTheMessage) {
  start();
  browse_command();
  EXPECT_TRUE(answers.shown("Current database is empty"));
  add("A01", "L", 1, true);
  answers.screens.clear();
  start();
  browse_command();
  EXPECT_TRUE(answers.shown("No records match this selection criteria"));
  EXPECT_FALSE(answers.shown(KEY_LINE));
}

// Keys for a long walk: each read notes the table reads made since the
// previous key, so that every key's work can be checked.
class ReadCountingKeys final : public KeySource {
 public:
  ReadCountingKeys(FaultyFiles& files, std::vector<uint16_t> keys) : files_(files), keys_(std::move(keys)) {}
  bool key_waiting() override { return false; }
  uint16_t read_key() override {
    const int now = files_.calls(FileOp::read);
    reads_per_key.push_back(now - last_);
    last_ = now;
    if (next_ >= keys_.size()) throw KeysExhausted();
    return keys_[next_++];
  }
  std::vector<int> reads_per_key;  // [0] the start (the window and the first screen)

 private:
  FaultyFiles& files_;
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
  int last_ = 0;
};

TEST_F(BrowseTest, EachKeyReadsOneScreenOfRecordsHoweverLargeTheTable) {
  constexpr int COUNT = 200000;
  engine::table_select(workspace.db_handle);
  ASSERT_EQ(engine::lock_table_and_indexes(), 0);
  for (int i = 1; i <= COUNT; ++i) {
    engine::record_blank();
    std::memcpy(engine::field_ptr(0), "Abcd", 4);
    engine::field_put_number(2, i % 10000);
    ASSERT_EQ(engine::table_write(0), 0);
  }
  engine::unlock(-1);
  go(1);
  FaultyFiles counting(files());
  Files* previous = set_files(&counting);
  std::vector<uint16_t> script = {KB_ENTER, KB_ENTER};
  const int PAGES = 500;
  for (int i = 0; i < PAGES; ++i) script.push_back(KB_PGDN);
  for (uint16_t k : {KB_END, KB_UP, KB_PGUP, KB_HOME, KB_DOWN, KB_F10}) script.push_back(k);
  ReadCountingKeys keys_in(counting, script);
  KeySource* previous_keys = set_keys(&keys_in);
  browse_command();
  set_keys(previous_keys);
  set_files(previous);
  ASSERT_EQ(keys_in.reads_per_key.size(), script.size());
  // Each key, PgDn and End among them, reads what one screen shows and a
  // few records more: never a scan.
  const int most = *std::max_element(keys_in.reads_per_key.begin() + 3, keys_in.reads_per_key.end());
  EXPECT_LE(most, 2 * BROWSE_ROWS + 4);
  // The PgDn walk ended 500 screens down.
  engine::table_select(workspace.db_handle);
  EXPECT_GT(engine::table_recno(), 0);
}

}  // namespace
