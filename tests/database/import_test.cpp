// Revise-Import's reading: each layout's separators, quotes, line ends and
// cuts over a table of small files, then the questions, the counts, the
// file errors and the form's fields.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "database/transfer.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "forms/workspace.h"
#include "platform/critical.h"
#include "platform/faulty_files.h"
#include "tests/database/transfer_fixture.h"

using namespace database;
using namespace transfer_test;
using forms_test::field;

namespace {

// Sends the reads of one file (the one opened whose name ends with `name`,
// in any case) through `faulty` and everything else straight to `real`, so
// that a planned read fault counts that file's reads only, whatever the
// table reads in between.
class ReadsOfOneFile final : public platform::Files {
 public:
  using Status = platform::Status;
  // `name` must be given in lower case: open() lowers the path before comparing its end with it,
  // and leaves `name` itself alone.
  ReadsOfOneFile(platform::Files& real, platform::Files& faulty, std::string name)
      : real_(real), faulty_(faulty), name_(std::move(name)) {}
  // Opens go to `real_` even for the watched file. The handle still works through `faulty_`,
  // because the test builds `faulty` on top of the same `real`. If the file is opened again, the
  // newest handle is the one watched.
  Status open(const std::string& p, platform::Access a, platform::Share s, platform::Create c, int* h) override {
    const Status st = real_.open(p, a, s, c, h);
    std::string lower = p;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The length test has to come before compare(): for a path shorter than the name the
    // subtraction would wrap round to a huge position and compare() would throw. A failed open
    // leaves the earlier target in place.
    if (st.ok() && lower.size() >= name_.size() && lower.compare(lower.size() - name_.size(), name_.size(), name_) == 0)
      target_ = *h;
    return st;
  }
  Status read(int h, uint64_t o, void* b, size_t n, size_t* g) override {
    // The one call where the two differ. Reads on other handles never reach `faulty_`, so they do
    // not advance its count towards the planned fault.
    return (h == target_ ? faulty_ : real_).read(h, o, b, n, g);
  }
  Status close(int h) override { return real_.close(h); }
  Status write(int h, uint64_t o, const void* b, size_t n, size_t* p) override { return real_.write(h, o, b, n, p); }
  Status size(int h, uint64_t* b) override { return real_.size(h, b); }
  Status resize(int h, uint64_t b) override { return real_.resize(h, b); }
  Status sync(int h) override { return real_.sync(h); }
  Status lock(int h, uint64_t o, uint64_t l) override { return real_.lock(h, o, l); }
  Status unlock(int h, uint64_t o, uint64_t l) override { return real_.unlock(h, o, l); }
  Status identity(int h, platform::FileId* id) override { return real_.identity(h, id); }
  Status identity_of(const std::string& p, platform::FileId* id) override { return real_.identity_of(p, id); }
  Status remove(const std::string& p) override { return real_.remove(p); }
  Status rename(const std::string& a, const std::string& b) override { return real_.rename(a, b); }
  Status list(const std::string& d, std::vector<platform::DirEntry>* e) override { return real_.list(d, e); }
  Status find_existing(const std::string& p, std::string* f) override { return real_.find_existing(p, f); }

 private:
  platform::Files& real_;
  platform::Files& faulty_;
  std::string name_;
  // Stays -1 until an open of the watched name has succeeded.
  int target_ = -1;
};

// Runs imports against real tables in the test directory. The text comes either from memory
// through import_text, or from a file through import_records; both report to the one `monitor`,
// which a test scripts before the run and inspects after it.
class ImportTest : public database_test::DatabaseTest {
 protected:
  // NAME C 12, STREET C 10, QTY N 5, read in that order.
  int make_table(const std::string& name = "people") {
    // The widths add up to 27 characters, the record length that the fixed and packed cases below
    // are built on.
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 12), field("STREET", 'C', 10), field("QTY", 'N', 5)};
    const int t = engine::table_create(path(name), f, 3);
    EXPECT_GE(t, 0) << rec.last_error();
    return t;
  }
  // Reads from a string in memory, so no file access takes part and a failure points at the
  // parsing or the appending.
  TransferResult import_text(int table, int layout, const std::string& text,
                             const std::vector<TransferField>& fields) {
    TextReader reader;
    reader.open_text(text);
    return import_from(table, reader, layout, fields, monitor);
  }
  // table_order_fields() is not told which table is meant, so the table has to be selected before
  // the field list is made.
  TransferResult import_text(int table, int layout, const std::string& text) {
    engine::table_select(table);
    return import_text(table, layout, text, table_order_fields());
  }
  // As constructed it lets every record through without a scripted answer, which the layout cases
  // depend on.
  ScriptedMonitor monitor;
};

// One small input and what the table must hold afterwards. The number of rows is also the expected
// count of records found and done, so a record that is dropped must not be counted either.
struct Case {
  const char* what;
  int layout;
  std::string text;
  std::vector<Row> rows;  // NAME, STREET, QTY as stored, trailing blanks dropped
};

// Values are stored as the characters read: QTY is "12" from a separated layout but "   12" from a
// fixed one, since only trailing blanks are dropped in the comparison.
TEST_F(ImportTest, EachLayoutReadsItsSeparatorsQuotesAndLineEnds) {
  const std::string fixed1 = "Smith, Jo   1 High St    12";  // 12 + 10 + 5 = 27 characters
  const std::string fixed2 = "Jones       Low Rd        7";
  // Layouts differ on incomplete records: 2 and 4 fill the missing fields with blanks, while 1 and
  // 5 drop a final record that is short, so 27 + 14 packed characters give one row. A blank line
  // is skipped in layout 2 but is an empty value in layout 1. In "every field full" the line end
  // comes right after the twelfth character and must not count as another, empty value. The byte
  // order mark is a literal of its own because "\xBFa" would be read as one longer hex escape.
  const std::vector<Case> cases = {
      // MailMerge and Lotus PRN.
      {"quoted name with a comma", 2, "\"Smith, Jo\",\"1 High St\",12\r\n", {{"Smith, Jo", "1 High St", "12"}}},
      {"lines ended by LF alone", 2, "a,b,1\nc,d,2\n", {{"a", "b", "1"}, {"c", "d", "2"}}},
      {"lines ended by CR alone", 2, "a,b,1\rc,d,2\r", {{"a", "b", "1"}, {"c", "d", "2"}}},
      {"final line without a line end", 2, "a,b,1\r\nc,d,2", {{"a", "b", "1"}, {"c", "d", "2"}}},
      {"short record", 2, "a\r\nb,c\r\n", {{"a", "", ""}, {"b", "c", ""}}},
      {"value longer than its field", 2, "abcdefghijklmnop,xy,3\r\n", {{"abcdefghijkl", "xy", "3"}}},
      {"rest of a long quoted value skipped with its comma", 2, "\"abcdefghijkl, more\",xy,3\r\n",
       {{"abcdefghijkl", "xy", "3"}}},
      {"more values than fields", 2, "a,b,1,extra,more\r\nc,d,2\r\n", {{"a", "b", "1"}, {"c", "d", "2"}}},
      {"empty values", 2, ",b,\r\n\"\",,4\r\n", {{"", "b", ""}, {"", "", "4"}}},
      {"doubled quotes inside quotes", 3, "\"say \"\"hi\"\"\",b,1\r\n", {{"say \"hi\"", "b", "1"}}},
      {"quotes in the middle of a value", 3, "ab\"cd\"ef,x,1\r\n", {{"abcdef", "x", "1"}}},
      {"a line end inside quotes ends the record", 2, "\"ab\r\ncd,e\r\n", {{"ab", "", ""}, {"cd", "e", ""}}},
      {"blank lines are no records", 2, "a,b,1\r\n\r\n\nc,d,2\r\n", {{"a", "b", "1"}, {"c", "d", "2"}}},
      {"byte order mark and DOS end mark", 2, "\xEF\xBB\xBF" "a,b,1\r\n\x1A", {{"a", "b", "1"}}},
      {"empty file", 2, "", {}},
      {"bytes kept as they are", 2, "M\x81ller \x9B,\xE1,1\r\n", {{"M\x81ller \x9B", "\xE1", "1"}}},
      // A field per line.
      {"field per line", 1, "Smith, Jo\r\n1 High St\r\n12\r\nJones\r\nLow Rd\r\n7\r\n",
       {{"Smith, Jo", "1 High St", "12"}, {"Jones", "Low Rd", "7"}}},
      {"field per line, LF alone", 1, "a\nb\n1\n", {{"a", "b", "1"}}},
      {"field per line, final record short", 1, "a\r\nb\r\n1\r\nc\r\nd\r\n", {{"a", "b", "1"}}},
      {"field per line, final line without a line end", 1, "a\r\nb\r\n1\r\nc\r\nd\r\n2", {{"a", "b", "1"}}},
      {"field per line, value longer than its field", 1, "abcdefghijklmnop\r\nb\r\n1\r\n",
       {{"abcdefghijkl", "b", "1"}}},
      {"field per line, every field full", 1, "abcdefghijkl\r\n0123456789\r\n12345\r\nx\r\ny\r\n1\r\n",
       {{"abcdefghijkl", "0123456789", "12345"}, {"x", "y", "1"}}},
      {"field per line, quotes and commas are data", 1, "\"a,b\"\r\n\r\n1\r\n", {{"\"a,b\"", "", "1"}}},
      {"field per line, empty file", 1, "", {}},
      // Fixed length with line ends.
      {"fixed lines", 4, fixed1 + "\r\n" + fixed2 + "\r\n", {{"Smith, Jo", "1 High St", "   12"}, {"Jones", "Low Rd", "    7"}}},
      {"fixed lines, LF alone and no final line end", 4, fixed1 + "\n" + fixed2,
       {{"Smith, Jo", "1 High St", "   12"}, {"Jones", "Low Rd", "    7"}}},
      {"fixed lines, short line", 4, "Smith\r\n" + fixed2 + "\r\n", {{"Smith", "", ""}, {"Jones", "Low Rd", "    7"}}},
      {"fixed lines, long line", 4, fixed1 + "overflow\r\n" + fixed2 + "\r\n",
       {{"Smith, Jo", "1 High St", "   12"}, {"Jones", "Low Rd", "    7"}}},
      {"fixed lines, quotes are data", 4, "\"a,b\"\r\n", {{"\"a,b\"", "", ""}}},
      {"File Express, CR alone", 6, fixed1 + "\r" + fixed2 + "\r", {{"Smith, Jo", "1 High St", "   12"}, {"Jones", "Low Rd", "    7"}}},
      // Packed with no separators at all: line end bytes are data.
      {"packed", 5, fixed1 + fixed2, {{"Smith, Jo", "1 High St", "   12"}, {"Jones", "Low Rd", "    7"}}},
      {"packed, short last record", 5, fixed1 + "Jones       Lo", {{"Smith, Jo", "1 High St", "   12"}}},
      {"packed, a line end after the last record", 5, fixed1 + "\r\n", {{"Smith, Jo", "1 High St", "   12"}}},
      {"packed, CR LF inside", 5, "ab\r\n" + std::string(23, ' '), {{"ab\r\n", "", ""}}},
      {"packed, empty file", 5, "", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case (t1, t2, ...), so the rows compared come from that case alone.
    const int t = make_table("t" + std::to_string(++n));
    // Clears the errors and counts left by the case before.
    monitor = ScriptedMonitor();
    const TransferResult r = import_text(t, c.layout, c.text);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.found, c.rows.size());
    EXPECT_EQ(r.done, c.rows.size());
    engine::table_select(t);
    EXPECT_EQ(stored_rows(), c.rows);
    EXPECT_TRUE(monitor.errors.empty());
    engine::table_close();
  }
  // `rec` is not reset in the loop, so this one check covers the engine errors of all cases.
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
}

// N skips "a", Y takes "b", and A takes "c" and then "d" and "e" without asking. That makes three
// questions, five records found and four imported.
TEST_F(ImportTest, TheRecordIsAskedAboutUntilAllIsChosen) {
  const int t = make_table();
  monitor.answers = {'N', 'Y', 'A'};
  const TransferResult r = import_text(t, 2, "a,1\r\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.found, 5u);
  EXPECT_EQ(r.done, 4u);
  EXPECT_EQ(monitor.prompts, (std::vector<std::string>(3, "Import this record")));
  // The record asked about is in the record buffer.
  ASSERT_EQ(monitor.asked.size(), 3u);
  // The first byte is the record's deletion mark, blank for a live record; NAME's twelve
  // characters follow, 13 in all.
  EXPECT_EQ(monitor.asked[0].substr(0, 13), " a           ");
  EXPECT_EQ(monitor.notices, std::vector<std::string>{"Importing all remaining records ..."});
  EXPECT_EQ(monitor.found_count, 5u);
  EXPECT_EQ(monitor.done_count, 4u);
  engine::table_select(t);
  const std::vector<Row> rows = stored_rows();
  ASSERT_EQ(rows.size(), 4u);
  // "a" was refused, so the first stored record is "b".
  EXPECT_EQ(rows[0][0], "b");
  EXPECT_EQ(transfer_summary(r, "imported"), "5 records found, 4 of them were imported...");
}

// The record on the screen when Esc is pressed counts as found but not as done: "a" is appended,
// "b" is asked about, and the result is 2 found, 1 done.
TEST_F(ImportTest, EscapeStopsAndKeepsWhatWasAppended) {
  const int t = make_table();
  // Esc at the question, after one record.
  monitor.answers = {'Y', 27};
  TransferResult r = import_text(t, 2, "a\r\nb\r\nc\r\n");
  EXPECT_EQ(r.status, -10);
  EXPECT_EQ(r.found, 2u);
  EXPECT_EQ(r.done, 1u);
  // Esc pressed while all records are imported.
  monitor = ScriptedMonitor();
  // With no answers scripted nothing is asked; the escape takes effect once "d" and "e" are
  // stored, and "f" is left out.
  monitor.escape_at = 2;
  r = import_text(t, 2, "d\r\ne\r\nf\r\n");
  EXPECT_EQ(r.status, -10);
  EXPECT_EQ(r.done, 2u);
  engine::table_select(t);
  // One record from the first run and two from the second: stopping does not take back what was
  // appended.
  EXPECT_EQ(engine::table_record_count(), 3);
  // The run let go of the table.
  EXPECT_EQ(engine::table_handle(t)->lock_state, engine::LOCK_NONE);
}

TEST_F(ImportTest, TheFormGivesTheFieldsTheirWidthsAndLeavesMemosOut) {
  // NOTE (a memo) stands between CITY and CODE on the form, EXTRA is a
  // form field bound to no table field, and CITY shows 6 of its 10
  // characters.
  open_with_form("f",
                 {field("NAME", 'C', 8), field("CITY", 'C', 10), field("NOTE", 'M', 10), field("CODE", 'N', 4)},
                 {"Name~        ~City~      ~", "Note~          ~Extra~   ~Code~    ~"}, 60,
                 {"NAME", "CITY", "NOTE", "EXTRA", "CODE"});
  // EXTRA has no table field but stays in the list with -1, because its characters still stand in
  // the file and must be read past to reach CODE. The memo is left out altogether, so CODE is
  // entry 3 here.
  const std::vector<TransferField> fields = form_import_fields();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].table_field, 0);
  EXPECT_EQ(fields[1].table_field, 1);
  EXPECT_EQ(fields[1].width, 6);
  EXPECT_EQ(fields[2].table_field, -1);  // EXTRA
  EXPECT_EQ(fields[2].width, 3);
  EXPECT_EQ(fields[3].table_field, 3);
  // The export list does keep the memo, in its place on the form, so the two lists cannot be
  // indexed alike.
  const std::vector<TransferField> all = form_export_fields();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[2].type, 'M');
  EXPECT_EQ(all[2].width, 10);

  const int t = forms::workspace.db_handle;
  // The line is cut at 8, 6, 3 and 4 characters: "Anna", "Leeds", "Xyz", "  12". In the second
  // line "Yorkshire" gives "Yorksh" to CITY, its "ire" falls to EXTRA and is not stored, and CODE
  // stays blank. The empty third column in the expected rows is NOTE.
  const TransferResult r =
      import_text(t, 4, "Anna    Leeds Xyz  12\r\nBob     Yorkshire\r\n", fields);
  EXPECT_EQ(r.done, 2u);
  engine::table_select(t);
  EXPECT_EQ(stored_rows(), (std::vector<Row>{{"Anna", "Leeds", "", "  12"}, {"Bob", "Yorksh", "", ""}}));
}

TEST_F(ImportTest, AFieldWiderOnTheFormThanInTheTableIsCut) {
  const engine::FieldDescriptor f[] = {field("A", 'C', 3), field("B", 'C', 3)};
  const int t = engine::table_create(path("narrow"), f, 2);
  ASSERT_GE(t, 0);
  // Six characters are read for A, three of them stored.
  const std::vector<TransferField> fields = {{0, 6, 'C'}, {1, 3, 'C'}};
  // A record takes 6 + 3 = 9 characters, so the 18 make two. "def" is read and dropped; were only
  // the stored width read, "xyz" would no longer line up with B.
  EXPECT_EQ(import_text(t, 5, "abcdefxyzABCDEFXYZ", fields).done, 2u);
  engine::table_select(t);
  EXPECT_EQ(stored_rows(), (std::vector<Row>{{"abc", "xyz"}, {"ABC", "XYZ"}}));
}

TEST_F(ImportTest, IndexesAreKeptUpAndAUniqueKeyStopsTheRun) {
  // Comes before index_create, which is given a key expression to work with.
  expr_install_index_keys();
  const int t = make_table();
  ASSERT_GE(engine::index_create(path("name.ndx"), "NAME", true), 0) << rec.last_error();
  // The fourth record repeats the key "a". The run ends there with "c", "a" and "b" stored, and
  // "d" is never appended although its own key is free.
  const TransferResult r = import_text(t, 2, "c,1\r\na,2\r\nb,3\r\na,4\r\nd,5\r\n");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.done, 3u);
  EXPECT_NE(rec.last_error().find("Key is not Unique"), std::string::npos) << rec.last_error();
  engine::table_select(t);
  EXPECT_EQ(engine::table_record_count(), 3);
  const int i = engine::index_list(t).front();
  // The refused record must leave no trace in the index: it still has to agree with the three
  // records in the table.
  EXPECT_EQ(engine::index_test(i), engine::CHECK_ACCURATE);
  ASSERT_EQ(engine::table_top(), 0);
  EXPECT_EQ(stored_rows().size(), 3u);
  ASSERT_EQ(engine::table_top(), 0);
  // "c" was appended first, so finding "a" at the top shows that the index gives the order.
  EXPECT_EQ(std::string(engine::field_ptr(0), 1), "a");
}

TEST_F(ImportTest, FileErrorsAreReportedWithTheFileName) {
  const int t = make_table();
  TransferResult r = import_records(t, path("missing.txt"), 2, table_order_fields(), monitor);
  EXPECT_EQ(r.status, -1);
  // The monitor records an error as the message, a bar and the file name.
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_CANNOT_ACCESS) + "|" + path("missing.txt")});

  // A read that fails part way: what was read before stays.
  std::string big;
  while (big.size() < 3 * TEXT_BLOCK_SIZE) big += "abcdefgh,street,12\r\n";
  put_file(path("big.txt"), big);
  platform::PosixFiles real;
  platform::FaultyFiles faulty(real);
  ReadsOfOneFile router(real, faulty, "big.txt");
  platform::set_files(&router);
  // Only reads of big.txt count towards the third. The file is at least three blocks long, so some
  // records are already appended when the fault comes.
  faulty.fail(platform::FileOp::read, 3, EIO);
  monitor = ScriptedMonitor();
  // The name is given in capitals while the file was written as big.txt. The router matches either
  // spelling, and the error must show the name as the caller gave it.
  r = import_records(t, path("BIG.TXT"), 2, table_order_fields(), monitor);
  // Must come before `router` and `faulty` go out of scope, since set_files was given a pointer to
  // a local. It also lets the checks below read the table without faults.
  platform::set_files(nullptr);
  // A global that outlives the test; cleared so that the failed read does not affect what runs
  // next.
  platform::critical_abort = 0;
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_CANNOT_READ) + "|" + path("BIG.TXT")});
  EXPECT_GT(r.done, 0u);
  // Each line is 20 bytes long, so the division gives the number of records in the whole file.
  EXPECT_LT(r.done, static_cast<uint32_t>(big.size() / 20));
  engine::table_select(t);
  EXPECT_EQ(engine::table_record_count(), static_cast<int32_t>(r.done));
}

TEST_F(ImportTest, ABigFileCrossesItsBlocksWithoutLosingAByte) {
  // Records across block boundaries, a CR LF split between two blocks.
  const int t = make_table();
  std::string text;
  int rows = 0;
  while (text.size() < 2 * TEXT_BLOCK_SIZE + 100) {
    // Each value follows from the record number: record 1234 is n1234,"s,2",234. A byte lost or
    // read twice therefore shows up as a wrong value. The lengths vary as the numbers grow, and
    // the quoted comma means that quoting must also survive a block boundary.
    text += "n" + std::to_string(rows) + ",\"s," + std::to_string(rows % 7) + "\"," + std::to_string(rows % 1000) + "\r\n";
    ++rows;
  }
  put_file(path("rows.csv"), text);
  const TransferResult r = import_records(t, path("rows.csv"), 2, table_order_fields(), monitor);
  EXPECT_EQ(r.status, 0);
  // An ASSERT, because the loop below indexes the stored rows up to `rows`.
  ASSERT_EQ(r.done, static_cast<uint32_t>(rows));
  engine::table_select(t);
  const std::vector<Row> stored = stored_rows();
  for (int i = 0; i < rows; ++i) {
    // Stops at the first wrong record; after a slip the later ones would probably differ too and
    // bury the place where it began.
    ASSERT_EQ(stored[static_cast<size_t>(i)],
              (Row{"n" + std::to_string(i), "s," + std::to_string(i % 7), std::to_string(i % 1000)}))
        << "record " << i + 1;
  }
}

}  // namespace
