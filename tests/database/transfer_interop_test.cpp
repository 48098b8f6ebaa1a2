// Files shared with other programs: the sample database exported for
// Python's csv module, a CSV written by it imported, Lotus PRN and fixed
// exports read back into a copy of the table, and tables written by
// python3-dbf and Perl XBase merged, each checked through python3-dbfread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "database/merge.h"
#include "database/transfer.h"
#include "database/workspace_ops.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "tests/database/transfer_fixture.h"

using namespace database;
using namespace transfer_test;
using forms::workspace;
using forms_test::field;

namespace {

// Error output is joined to the normal output, so a script that fails puts its message into the
// text being compared. A test that expects "" therefore also checks that the script reported no
// error.
std::string run(const std::string& command) { return testing_support::shell_output(command + " 2>&1"); }

// The macro must be a string literal, as it is joined to its neighbours when compiled. Callers put
// their paths in single quotes themselves, because args goes to the shell unchanged.
std::string peers(const std::string& args) {
  return run("/usr/bin/python3 '" QUORL_TRANSFER_TESTS "/transfer_peers.py' " + args);
}

// A newline at the end of the text adds no empty line, and empty text gives no lines at all, so
// the size of the result can be compared with a record count.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Empty parts are kept, also at the end: "Ben|7.00||Oslo" gives four parts and "a|" gives two.
// Positions therefore stay equal to field numbers even where a value is blank.
std::vector<std::string> split(const std::string& line, char sep = '|') {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t end = line.find(sep, at);
    parts.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

class TransferInteropTest : public database_test::DatabaseTest {
 protected:
  // The sample database, opened with its form.
  void open_demo() {
    const std::string cmd = std::string(QUORL_DEMO_GEN) + " '" + dir + "/demo' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(database::open_database(dir + "/demo/people.dbf"), 0) << rec.last_error();
    answers.screens.clear();
  }
  // The table is selected before table_go, which moves in whichever table is current.
  // ExportTarget::replace makes the file hold this run's records alone.
  TransferResult export_all(const std::string& name, int layout, const std::vector<TransferField>& fields) {
    engine::table_select(workspace.db_handle);
    engine::table_go(1);
    return export_records(workspace.db_handle, path(name), ExportTarget::replace, layout, fields, monitor);
  }
  // No test here scripts an answer, so ask() returns 'A' at the first question and the run takes
  // all records.
  ScriptedMonitor monitor;
};

TEST_F(TransferInteropTest, TheSampleInMailMergeLayoutReadsRightInPythonsCsvModule) {
  open_demo();
  const TransferResult r = export_all("people.csv", LAYOUT_MAIL_MERGE, form_export_fields());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.done, 36u);
  std::string names;
  // The leading blank separates each name from what precedes it on the command line, so the names
  // follow the two quoted paths as arguments of their own.
  for (const std::string& n : workspace.form_field_names) names += " " + n;
  EXPECT_EQ(peers("mailmerge '" + path("people.csv") + "' '" + dir + "/demo/people.dbf'" + names), "ok 36\n");
  // A note with a comma was quoted, one without was not.
  const std::string csv = testing_support::read_file(path("people.csv"));
  EXPECT_NE(csv.find(",\"Joined with her sister; see Halvorsen, Ida.\"\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",Prefers letters to e-mail.\r\n"), std::string::npos);
}

TEST_F(TransferInteropTest, ACsvWrittenByPythonImportsEveryValueIntoItsField) {
  const engine::FieldDescriptor f[] = {field("NAME", 'C', 12), field("STREET", 'C', 20), field("QTY", 'N', 5, 1)};
  const int t = engine::table_create(path("csv"), f, 3);
  ASSERT_GE(t, 0);
  // The script writes the CSV and also prints the rows, with '|' between values. That printout is
  // the expectation, so the values are not repeated here.
  const std::vector<std::string> rows = lines_of(peers("write-csv '" + path("python.csv") + "'"));
  ASSERT_EQ(rows.size(), 6u);
  const TransferResult r = import_records(t, path("python.csv"), LAYOUT_MAIL_MERGE, table_order_fields(), monitor);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.done, rows.size());
  engine::table_select(t);
  const std::vector<Row> stored = stored_rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    Row want = split(rows[i]);
    // A value wider than its field is expected to be cut on the right, for example to 12
    // characters in NAME. Widths come from f, so changing a descriptor changes the expectation
    // too.
    for (size_t k = 0; k < want.size(); ++k) want[k] = want[k].substr(0, static_cast<size_t>(f[k].length));
    EXPECT_EQ(stored[i], want) << "row " << i + 1;
  }
}

// Export and import both take their fields from the form. The copy is created from the same
// descriptors in the same order, so a field number means the same field in both tables.
TEST_F(TransferInteropTest, LotusAndFixedExportsReadBackIntoACopyWithNoValueChanged) {
  open_demo();
  const std::string original = peers("dump '" + dir + "/demo/people.dbf'");
  const std::vector<engine::FieldDescriptor> fields = workspace.table_fields;
  // The position of the memo field in the table, used to leave it out of the comparisons; the next
  // line stops the test if the sample's fields are ever rearranged.
  const int notes = 5;
  ASSERT_EQ(fields[notes].type, 'M');
  for (const int layout : {LAYOUT_LOTUS_PRN, LAYOUT_FIXED_LINES}) {
    SCOPED_TRACE(layout);
    const std::string name = "export" + std::to_string(layout);
    ASSERT_EQ(export_all(name + ".txt", layout, form_export_fields()).done, 36u);
    const int copy = engine::table_create(path(name + ".dbf"), fields.data(), static_cast<int>(fields.size()));
    ASSERT_GE(copy, 0);
    const TransferResult r = import_records(copy, path(name + ".txt"), layout, form_import_fields(), monitor);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.done, 36u);
    engine::table_select(copy);
    // The copy is closed before the other program reads its file.
    engine::table_close();
    // Every value but the memo's, which an import leaves blank.
    const std::vector<std::string> before = lines_of(original);
    const std::vector<std::string> after = lines_of(peers("dump '" + path(name + ".dbf") + "'"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      std::vector<std::string> a = split(after[i]), b = split(before[i]);
      // The size is checked first, since the lines below index and erase at the memo's position.
      ASSERT_EQ(a.size(), fields.size());
      EXPECT_EQ(a[notes], "");
      a.erase(a.begin() + notes);
      b.erase(b.begin() + notes);
      EXPECT_EQ(a, b) << "record " << i + 1;
    }
    // Creating the copy made another table current, so the open database is selected again before
    // the next turn.
    engine::table_select(workspace.db_handle);
  }
  // In the fixed layout even the stored texts are the same.
  ASSERT_GE(engine::table_open(path("export4.dbf")), 0);
  // The name opened above relies on LAYOUT_FIXED_LINES being 4. stored_rows drops trailing blanks
  // but keeps leading ones, so this comparison also catches a number that moved within its field.
  const std::vector<Row> copied = stored_rows();
  engine::table_close();
  engine::table_select(workspace.db_handle);
  std::vector<Row> own = stored_rows();
  // A filled memo reads as "<memo>" here, while the copy's is blank, so it is blanked on this side
  // as well.
  for (Row& row : own) row[notes] = "";
  EXPECT_EQ(copied, own);
}

TEST_F(TransferInteropTest, ATableWrittenByPython3DbfMergesWithItsMemos) {
  engine::memo_set_type(engine::MEMO_TYPE_III);
  const std::string source = path("pysrc.dbf");
  ASSERT_EQ(peers("write-dbf '" + source + "'"), "");
  // The order differs from the source on purpose: fields are matched by name. OWN has no partner
  // there and must stay blank, and the source's EXTRA has no place here.
  const engine::FieldDescriptor f[] = {field("NAME", 'C', 20), field("CITY", 'C', 16), field("AGE", 'N', 3),
                                       field("NOTES", 'M', 10), field("JOINED", 'D', 8), field("OWN", 'C', 4)};
  const int t = engine::table_create(path("club"), f, 6);
  ASSERT_GE(t, 0);
  const TransferResult r = merge_records(t, source, false, monitor);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.found, 3u);  // the deleted record is left out
  EXPECT_EQ(r.done, 3u);
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
  engine::table_close();
  // What python3-dbfread reads from both, in the merged table's order
  // (NAME CITY AGE NOTES JOINED OWN from NAME CITY AGE NOTES EXTRA JOINED).
  std::vector<std::string> want;
  for (const std::string& line : lines_of(peers("dump '" + source + "'"))) {
    const std::vector<std::string> v = split(line);
    ASSERT_EQ(v.size(), 6u) << line;
    // Part 4, EXTRA, is skipped and the closing '|' stands for the blank OWN: "a|b|1|note|x|d"
    // becomes "a|b|1|note|d|".
    want.push_back(v[0] + "|" + v[1] + "|" + v[2] + "|" + v[3] + "|" + v[5] + "|");
  }
  // Without this count, two empty dumps would compare as equal.
  ASSERT_EQ(want.size(), 3u);
  EXPECT_EQ(lines_of(peers("dump '" + path("club.dbf") + "'")), want);
}

TEST_F(TransferInteropTest, ATableWrittenByPerlXBaseWithAWiderNameMerges) {
  engine::memo_set_type(engine::MEMO_TYPE_III);
  const std::string source = path("perl.dbf");
  ASSERT_EQ(run("perl '" QUORL_TRANSFER_TESTS "/transfer_peer.pl' '" + source + "'"), "");
  // NAME is 30 wide there, AGE N 6.1.
  const engine::FieldDescriptor f[] = {field("NAME", 'C', 20), field("AGE", 'N', 7, 2), field("NOTES", 'M', 10),
                                       field("CITY", 'C', 16)};
  const int t = engine::table_create(path("club"), f, 4);
  ASSERT_GE(t, 0);
  const TransferResult r = merge_records(t, source, false, monitor);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.done, 3u);
  engine::table_close();
  // The first name fills the 20 characters of NAME exactly. AGE gains a decimal, and 1234.50 just
  // fits its width of 7. The line break in the last memo is printed as a backslash and n, which
  // keeps a record on one line; that record's CITY is blank.
  EXPECT_EQ(lines_of(peers("dump '" + path("club.dbf") + "'")),
            (std::vector<std::string>{"Alexandra Konstantin|42.50|Wrote the history of the club, in three parts.|Athens",
                                      "Ben|7.00||Oslo", "Cleo|1234.50|two\\nlines|"}));
}

}  // namespace
