// Revise-Import, Database-Xport and Revise-Merge on the screen: the layout
// lists, the file selectors, the export field window and its errors, the
// query, the question about an existing file, the question about each
// record through the form, the summaries and the refusals; and the Esc
// check that asks the keyboard by the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "database/merge.h"
#include "database/navigate.h"
#include "database/transfer_commands.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/keys.h"
#include "tests/database/people_fixture.h"
#include "tests/database/transfer_fixture.h"
#include "ui/escape_poll.h"

using namespace database;
using namespace platform;
using forms::workspace;
using forms_test::field;
using testing_support::read_file;
using transfer_test::put_file;
using transfer_test::Row;
using transfer_test::stored_rows;

namespace {

class TransferCommandsTest : public database_test::NavigateTest {
 protected:
  std::vector<Row> rows() {
    engine::table_select(workspace.db_handle);
    std::vector<Row> r = stored_rows();
    engine::unlock(-1);
    return r;
  }
  // The layout list: n - 1 times Down, then Enter.
  void pick_layout(int n) {
    for (int i = 1; i < n; ++i) keys({KB_DOWN});
    keys({KB_ENTER});
  }
  // A file name typed into the file selector (which starts on it).
  void choose_file(const std::string& name) {
    type(name);
    keys({KB_ENTER});
  }
};

TEST_F(TransferCommandsTest, ImportAsksAboutEachRecordThroughTheFormAndSumsUp) {
  put_file(path("in.csv"), "Ann,Smith,1\r\n\"Bo, Jr\",Jones,2\nCy,Lee,3\n");
  pick_layout(2);
  choose_file("in.csv");
  keys({'N', 'Y', 'A', ' '});
  revise_import_command();
  EXPECT_TRUE(answers.shown("Import File Formats"));
  EXPECT_TRUE(answers.shown("Type  Field Sep  Rec Sep     Notes"));
  EXPECT_TRUE(answers.shown(" 6      None      CR Only  File Express format"));
  EXPECT_TRUE(answers.shown("Select Import File"));
  // Each record is shown in the form while it is asked about.
  const int asked = answers.times_shown("Import this record?  Y)es, N)o, A)ll found:");
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(answers.shown("First Ann  Last Smith "));
  EXPECT_TRUE(answers.shown("First Bo,  Last Jones "));
  EXPECT_TRUE(answers.shown("3 records found, 2 of them were imported..."));
  EXPECT_EQ(rows(), (std::vector<Row>{{"Bo,", "Jones", "2"}, {"Cy", "Lee", "3"}}));
}

TEST_F(TransferCommandsTest, ImportRefusalsShowTheFileAndEscLeavesQuietly) {
  // A file that is not there: its name with the message, no summary.
  pick_layout(1);
  choose_file("missing.txt");
  keys({' '});
  revise_import_command();
  EXPECT_TRUE(answers.shown("Unable to access this file"));
  EXPECT_TRUE(answers.shown(path("missing.txt")));
  EXPECT_FALSE(answers.shown("records found"));
  // Esc in the layout list and in the file selector end the command.
  answers.screens.clear();
  keys({KB_ESC});
  revise_import_command();
  keys({KB_ENTER, KB_ESC});
  revise_import_command();
  EXPECT_FALSE(answers.shown("records found"));
  EXPECT_TRUE(rows().empty());
  // Esc at the question (confirmed) stops the run; the summary counts.
  put_file(path("in.csv"), "Ann,Smith,1\nBob,Jones,2\n");
  pick_layout(2);
  choose_file("in.csv");
  keys({'Y', KB_ESC, 'Y', ' '});
  revise_import_command();
  EXPECT_TRUE(answers.shown("2 records found, 1 of them were imported..."));
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(TransferCommandsTest, ExportChecksTheFieldListQueriesAndAsksAboutAnExistingFile) {
  add("Ann", "Smith", 1);
  add("Bob", "Jones", 2);
  add("Cy", "Lee", 3);
  go(1);
  pick_layout(2);
  // F2 adds a field name from the list (F3 is no key of a name list); a
  // name the table lacks is refused and the window stays for another.
  keys({KB_F2, KB_DOWN, KB_ENTER, KB_F3});
  type("/NOPE");
  keys({KB_ENTER, ' '});
  for (int i = 0; i < 4; ++i) keys({KB_BACKSPACE});
  type("NUM");
  keys({KB_ENTER});
  // The query: no index value, records with NUM above 1.
  keys({KB_ENTER});
  type("NUM > 1");
  keys({KB_ENTER});
  choose_file("out.txt");
  keys({'A', ' '});
  database_export_command();
  EXPECT_TRUE(answers.shown("Export File Formats"));
  EXPECT_TRUE(answers.shown("Enter export fields by name, seperated by '/' characters."));
  EXPECT_TRUE(answers.shown("Use F2 to select fields.  Leave blank to select all form fields."));
  EXPECT_TRUE(answers.shown(" Database Field Names "));
  EXPECT_TRUE(answers.shown("LAST/NOPE"));
  EXPECT_TRUE(answers.shown("This field is not in the database"));
  EXPECT_TRUE(answers.shown("Database Export"));
  EXPECT_TRUE(answers.shown("Export records that match the index value, then the selection criteria."));
  EXPECT_TRUE(answers.shown("Export this record?  Y)es, N)o, A)ll found:"));
  EXPECT_TRUE(answers.shown("2 records found, 2 of them were exported..."));
  EXPECT_EQ(read_file(path("out.txt")), "Jones,2\r\nLee,3\r\n");
  // The selection is dropped and the record that was current stays so.
  EXPECT_FALSE(selection.active);
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
  EXPECT_EQ(recno(), 1);

  // The file is there now: A appends; N asks for another name; O writes
  // it anew. Every form field this time (FIRST, LAST, NUM), every record.
  selection.criteria_text.clear();
  const std::string all = "Ann,Smith,1\r\nBob,Jones,2\r\nCy,Lee,3\r\n";
  struct Case {
    std::vector<uint16_t> answer;
    const char* file;
    std::string expected;
  };
  const Case cases[] = {
      {{'A'}, "out.txt", "Jones,2\r\nLee,3\r\n" + all},
      {{'N', 'n', 'e', 'w', '.', 't', 'x', 't', KB_ENTER}, "new.txt", all},
      {{'O'}, "out.txt", all},
  };
  for (const Case& c : cases) {
    answers.screens.clear();
    pick_layout(2);
    keys({KB_ENTER, KB_ENTER, KB_ENTER});
    choose_file("OUT.TXT");
    for (uint16_t k : c.answer) keys({k});
    keys({'A', ' '});
    database_export_command();
    EXPECT_TRUE(answers.shown("This export file already exists.")) << c.file;
    EXPECT_TRUE(answers.shown("O)verwrite, A)ppend or N)ew file?")) << c.file;
    EXPECT_TRUE(answers.shown("3 records found, 3 of them were exported...")) << c.file;
    EXPECT_EQ(read_file(path(c.file)), c.expected) << c.file;
  }
  // Esc at the question ends the command with nothing written.
  answers.screens.clear();
  pick_layout(2);
  keys({KB_ENTER, KB_ENTER, KB_ENTER});
  choose_file("out.txt");
  keys({KB_ESC});
  database_export_command();
  EXPECT_FALSE(answers.shown("records found"));
  EXPECT_TRUE(engine::table_handle(workspace.db_handle)->filters.empty());
}

TEST_F(TransferCommandsTest, ExportNeverWritesOverAFileOfTheOpenDatabase) {
  add("Ann", "Smith", 1);
  const std::string before = read_file(path("people.dbf"));
  pick_layout(4);
  keys({KB_ENTER, KB_ENTER, KB_ENTER});
  choose_file("PEOPLE.DBF");
  keys({'O', ' '});
  database_export_command();
  EXPECT_TRUE(answers.shown("This file belongs to an open database"));
  EXPECT_EQ(read_file(path("people.dbf")), before);
  EXPECT_FALSE(answers.shown("records found"));
}

TEST_F(TransferCommandsTest, MergeTakesTheMatchingFieldsAndRefusesItself) {
  const engine::FieldDescriptor f[] = {field("LAST", 'C', 10), field("FIRST", 'C', 8), field("OTHER", 'C', 3)};
  const int other = engine::table_create(path("other.dbf"), f, 3);
  ASSERT_GE(other, 0);
  for (const char* name : {"Hopper", "Lovelace", "Gone"}) {
    engine::record_blank();
    engine::field_put_text(0, name);
    engine::field_put_text(1, "Grace");
    ASSERT_EQ(engine::table_write(0), 0);
  }
  engine::table_delete(3);
  engine::table_close();
  engine::table_select(workspace.db_handle);

  choose_file("other");
  keys({'Y', 'A', ' '});
  revise_merge_command();
  EXPECT_TRUE(answers.shown("Select Merge File"));
  EXPECT_TRUE(answers.shown("Merge this record?  Y)es, N)o, A)ll found:"));
  EXPECT_TRUE(answers.shown("First Grac Last Hopper "));
  EXPECT_TRUE(answers.shown("2 records found, 2 of them were merged..."));
  EXPECT_EQ(rows(), (std::vector<Row>{{"Grac", "Hopper", ""}, {"Grac", "Lovela", ""}}));

  // The open database itself, and a table whose names match none.
  answers.screens.clear();
  choose_file("people");
  keys({' '});
  revise_merge_command();
  EXPECT_TRUE(answers.shown("Can't merge database into itself"));
  const engine::FieldDescriptor g[] = {field("CODE", 'C', 3)};
  ASSERT_GE(engine::table_create(path("codes.dbf"), g, 1), 0);
  engine::record_blank();
  ASSERT_EQ(engine::table_write(0), 0);
  engine::table_close();
  choose_file("codes");
  keys({' '});
  revise_merge_command();
  EXPECT_TRUE(answers.shown("None of the field names in this database match the current ones"));
  EXPECT_FALSE(answers.shown("records found"));
  EXPECT_EQ(rows().size(), 2u);
}

// Keys as the terminal gives them: each question whether a key waits is
// counted; an Esc arrives at a chosen look, and the answers after it come
// from a script.
class CountingKeys final : public KeySource {
  // (An Esc is put in waiting at the chosen look once the question's
  // answer was read.)
 public:
  bool key_waiting() override {
    ++looks;
    if (reads > 0 && ++looks_after_answer == esc_at_look) waiting.push_back(KB_ESC);
    return !waiting.empty();
  }
  uint16_t read_key() override {
    ++reads;
    std::deque<uint16_t>& from = waiting.empty() ? answers : waiting;
    if (from.empty()) throw KeysExhausted();
    const uint16_t k = from.front();
    from.pop_front();
    return k;
  }
  long looks = 0;
  long reads = 0;
  long looks_after_answer = 0;
  long esc_at_look = 0;  // the look after the first key read that finds an Esc
  std::deque<uint16_t> waiting, answers;
};

TEST_F(TransferCommandsTest, EscIsLookedForByTheClockNotOnceARecord) {
  constexpr int ROWS = 200000;
  std::string csv;
  for (int i = 0; i < ROWS; ++i) csv += "N" + std::to_string(i % 1000) + ",L,7\n";
  put_file(path("big.csv"), csv);
  CountingKeys keys_in;
  KeySource* previous = set_keys(&keys_in);

  // All at the first question; the keyboard is then asked by the clock.
  keys_in.answers = {'A'};
  ScreenMonitor monitor(ScreenMonitor::Run::import);
  const auto start = std::chrono::steady_clock::now();
  const TransferResult all = import_records(workspace.db_handle, path("big.csv"), 2, form_import_fields(), monitor);
  const long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.done, static_cast<uint32_t>(ROWS));
  EXPECT_LE(monitor.poll().looks(), 2 + ms / ui::ESCAPE_POLL_MS) << ms << " ms";
  EXPECT_LT(keys_in.looks, ROWS / 20);

  // An Esc that comes while all records go in, confirmed, stops the run
  // with what was appended so far.
  keys_in.looks = keys_in.reads = keys_in.looks_after_answer = 0;
  keys_in.esc_at_look = 3;
  keys_in.answers = {'A', 'Y'};
  ScreenMonitor stopped(ScreenMonitor::Run::import);
  const TransferResult part = import_records(workspace.db_handle, path("big.csv"), 2, form_import_fields(), stopped);
  EXPECT_EQ(part.status, -10);
  EXPECT_GT(part.done, 0u);
  EXPECT_LT(part.done, static_cast<uint32_t>(ROWS));
  engine::table_select(workspace.db_handle);
  EXPECT_EQ(engine::table_record_count(), static_cast<int32_t>(ROWS + part.done));
  set_keys(previous);
}

}  // namespace
