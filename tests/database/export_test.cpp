// Database-Xport's writing: the value rules of each layout over a few
// records, the selection and the questions, the field list and its
// errors, and what happens to the output file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "database/transfer.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "tests/database/transfer_fixture.h"

using namespace database;
using namespace transfer_test;
using forms_test::field;
using testing_support::read_file;

namespace {

// Exports small tables through export_records and compares the output file byte for byte with the
// expected text. The ScriptedMonitor plays the user: it supplies the answers to the questions and
// records prompts, notices and errors for the checks afterwards. An export begins at the current
// record, so a test places the table before a run that should write something. The monitor is
// replaced between runs whose messages are compared, since its lists would otherwise still hold
// those of the run before.
class ExportTest : public database_test::DatabaseTest {
 protected:
  // NAME C 10, QTY N 6.2, OK L, DAY D, NOTE M with three records.
  int make_table() {
    // The setting comes before the table is created, because a memo file that exists keeps its own
    // layout whatever the setting says later.
    engine::memo_set_type(engine::MEMO_TYPE_III);
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("QTY", 'N', 6, 2), field("OK", 'L', 1),
                                         field("DAY", 'D', 8), field("NOTE", 'M', 10)};
    const int t = engine::table_create(path("stock"), f, 5);
    EXPECT_GE(t, 0) << rec.last_error();
    struct Item {
      const char* name;
      const char* qty;
      const char* ok;
      const char* day;
      const char* note;
    };
    // The first record has a comma, a line break and a tab, the third a double quote and trailing
    // blanks, and the second is empty in each field. The quantities are six characters and the
    // days eight, because those lengths are copied without looking for an end.
    const Item items[] = {{"Bolts, M6", "  12.5", "Y", "19930315", "two\r\nlines\tand a tab"},
                          {"", "      ", " ", "        ", ""},
                          {"5\" pipe", " -3.00", "N", "20001231", "ends in blanks   "}};
    int32_t n = 0;
    for (const Item& i : items) {
      engine::record_blank();
      // Copied without the terminating zero; the rest of the field keeps the blanks that
      // record_blank put there.
      std::memcpy(engine::field_ptr(0), i.name, std::strlen(i.name));
      std::memcpy(engine::field_ptr(1), i.qty, 6);
      *engine::field_ptr(2) = i.ok[0];
      std::memcpy(engine::field_ptr(3), i.day, 8);
      EXPECT_EQ(engine::table_write(0), 0);
      ++n;
      // The memo is written after its record, by record number: in a new table the count n equals
      // the number just given. An empty note writes nothing, so record 2 has no memo.
      if (*i.note) engine::memo_write(4, t, static_cast<int>(std::strlen(i.note)), i.note, n);
    }
    engine::table_select(t);
    return t;
  }
  // Every field in table order, the memo 24 characters wide.
  static std::vector<TransferField> fields() {
    // In the fixed layouts these widths make a record of 10 + 6 + 1 + 8 + 24 = 49 characters,
    // which is the run of blanks expected for the empty record.
    return {{0, 10, 'C'}, {1, 6, 'N'}, {2, 1, 'L'}, {3, 8, 'D'}, {4, 24, 'M'}};
  }
  TransferResult export_to(int t, const std::string& name, int layout, ExportTarget target = ExportTarget::replace) {
    engine::table_select(t);
    // Going to record 1 makes the export cover all three records, whichever one was current
    // before.
    engine::table_go(1);
    return export_records(t, path(name), target, layout, fields(), monitor);
  }
  ScriptedMonitor monitor;
};

TEST_F(ExportTest, EachLayoutWritesItsValueRules) {
  const int t = make_table();
  struct Case {
    int layout;
    std::string text;
  };
  // The carriage return and the line feed each become a blank, hence two after "two". The text is
  // then 20 characters long and gets four more blanks to reach 24.
  const std::string memo1 = "two  lines and a tab    ";  // control characters as blanks, 24 wide
  // Layout 1 puts each value on a line of its own, 2 and 3 separate values by commas, and 4 to 6
  // pad them to their widths and differ just in what ends a record: CR LF, nothing or CR. Layouts
  // 2 and 3 quote a text holding a comma or a quote and double the quote inside. They part on
  // empty values: 2 leaves nothing between the commas, 3 writes 0 for the number and "" for the
  // others.
  const Case cases[] = {
      {1, "Bolts, M6\r\n12.5\r\nY\r\n19930315\r\ntwo  lines and a tab\r\n"
          "\r\n\r\n\r\n\r\n\r\n"
          "5\" pipe\r\n-3.00\r\nN\r\n20001231\r\nends in blanks\r\n"},
      {2, "\"Bolts, M6\",12.5,Y,19930315,two  lines and a tab\r\n"
          ",,,,\r\n"
          "\"5\"\" pipe\",-3.00,N,20001231,ends in blanks\r\n"},
      {3, "\"Bolts, M6\",12.5,Y,19930315,two  lines and a tab\r\n"
          "\"\",0,\"\",\"\",\"\"\r\n"
          "\"5\"\" pipe\",-3.00,N,20001231,ends in blanks\r\n"},
      {4, "Bolts, M6   12.5Y19930315" + memo1 + "\r\n" + std::string(49, ' ') + "\r\n" +
              "5\" pipe    -3.00N20001231ends in blanks          \r\n"},
      {5, "Bolts, M6   12.5Y19930315" + memo1 + std::string(49, ' ') +
              "5\" pipe    -3.00N20001231ends in blanks          "},
      {6, "Bolts, M6   12.5Y19930315" + memo1 + "\r" + std::string(49, ' ') + "\r" +
              "5\" pipe    -3.00N20001231ends in blanks          \r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    monitor = ScriptedMonitor();
    const std::string name = "out" + std::to_string(c.layout) + ".txt";
    const TransferResult r = export_to(t, name, c.layout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.found, 3u);
    EXPECT_EQ(r.done, 3u);
    EXPECT_EQ(read_file(path(name)), c.text);
    EXPECT_TRUE(monitor.errors.empty());
  }
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
  // The run ends where it began, with the table let go.
  EXPECT_EQ(engine::table_recno(), 1);
  EXPECT_EQ(engine::table_handle(t)->lock_state, engine::LOCK_NONE);
}

TEST_F(ExportTest, TheSelectionStartsAtTheCurrentRecordAndEachRecordIsAsked) {
  const engine::FieldDescriptor f[] = {field("N", 'N', 3)};
  const int t = engine::table_create(path("numbers"), f, 1);
  // Record i holds the number i, so the exported values also tell which records were visited.
  for (int i = 1; i <= 9; ++i) {
    engine::record_blank();
    engine::field_put_number(0, i);
    ASSERT_EQ(engine::table_write(0), 0);
  }
  // Odd numbers are selected; the export starts at 3 and the user says
  // no to 5 and then all.
  engine::table_add_filter([] { return static_cast<int>(engine::field_double(0)) % 2 == 0 ? 1 : 0; });
  ASSERT_EQ(engine::table_go(3), 0);
  // From record 3 the selection is 3, 5, 7 and 9, so four are found. Y writes 3, N passes over 5,
  // and A writes 7 and then 9 without a fourth question: three done, three prompts.
  monitor.answers = {'Y', 'N', 'A'};
  const TransferResult r = export_records(t, path("odd.txt"), ExportTarget::replace, 2, {{0, 3, 'N'}}, monitor);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.found, 4u);
  EXPECT_EQ(r.done, 3u);
  EXPECT_EQ(read_file(path("odd.txt")), "3\r\n7\r\n9\r\n");
  EXPECT_EQ(monitor.prompts, (std::vector<std::string>(3, "Export this record")));
  EXPECT_EQ(monitor.notices, (std::vector<std::string>{"Searching ...", "Searching ...", "Exporting all selected records ..."}));
  EXPECT_EQ(engine::table_recno(), 3);

  // A current record outside the selection begins nothing: the next
  // selected one does. Esc at the question stops.
  ASSERT_EQ(engine::table_go(4), 0);
  monitor = ScriptedMonitor();
  // Record 4 is filtered out, so Y answers for 5 and Esc (27) for 7.
  monitor.answers = {'Y', 27};
  const TransferResult s = export_records(t, path("odd.txt"), ExportTarget::replace, 2, {{0, 3, 'N'}}, monitor);
  EXPECT_EQ(s.status, -10);
  // What was written before Esc stays in the file, while the 3, 7 and 9 of the first run are gone
  // because the target was replace.
  EXPECT_EQ(read_file(path("odd.txt")), "5\r\n");
  EXPECT_EQ(engine::table_recno(), 4);
  engine::table_drop_filter();
}

TEST_F(ExportTest, AnExistingFileIsWrittenOverOrAppendedTo) {
  const engine::FieldDescriptor f[] = {field("A", 'C', 2)};
  const int t = engine::table_create(path("one"), f, 1);
  engine::record_blank();
  engine::field_put_text(0, "x");
  ASSERT_EQ(engine::table_write(0), 0);
  // The file is made with another case than the name given to the export. Reading Out.TXT
  // afterwards proves that the existing file was found and used, and not a second one made beside
  // it.
  put_file(path("Out.TXT"), "old line\r\n");
  EXPECT_TRUE(text_file_exists(path("out.txt")));
  EXPECT_FALSE(text_file_exists(path("other.txt")));
  const std::vector<TransferField> a = {{0, 2, 'C'}};
  engine::table_go(1);
  EXPECT_EQ(export_records(t, path("out.txt"), ExportTarget::append, 2, a, monitor).done, 1u);
  EXPECT_EQ(read_file(path("Out.TXT")), "old line\r\nx\r\n");
  engine::table_go(1);
  EXPECT_EQ(export_records(t, path("out.txt"), ExportTarget::replace, 2, a, monitor).done, 1u);
  EXPECT_EQ(read_file(path("Out.TXT")), "x\r\n");
  // Appending to a file that is not there makes it.
  engine::table_go(1);
  EXPECT_EQ(export_records(t, path("new.txt"), ExportTarget::append, 4, a, monitor).done, 1u);
  // Layout 4 pads to the field width of 2, where layout 2 above wrote the bare "x".
  EXPECT_EQ(read_file(path("new.txt")), "x \r\n");
}

TEST_F(ExportTest, TheFilesOfTheOpenDatabaseAndFailedWritesAreRefused) {
  const int t = make_table();
  // Kept to show that the refusal came before anything was written to the table file.
  const std::string before = read_file(path("stock.dbf"));
  // Both files of the table are covered, the memo file too, and the second name checks that the
  // comparison ignores case.
  for (const char* name : {"stock.dbf", "STOCK.DBT"}) {
    monitor = ScriptedMonitor();
    const TransferResult r = export_records(t, path(name), ExportTarget::replace, 2, fields(), monitor);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_FILE_OF_DATABASE) + "|" + path(name)});
  }
  EXPECT_EQ(read_file(path("stock.dbf")), before);

  monitor = ScriptedMonitor();
  EXPECT_EQ(export_records(t, path("no/such/dir/x.txt"), ExportTarget::replace, 2, fields(), monitor).status, -1);
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_CANNOT_CREATE) + "|" + path("no/such/dir/x.txt")});

  // A full disk: the run stops, says so and lets go of the table.
  platform::PosixFiles real;
  platform::FaultyFiles faulty(real);
  platform::set_files(&faulty);
  // The first write fails with "no space left", so the output file can be made but not filled.
  faulty.fail(platform::FileOp::write, 1, ENOSPC, true);
  monitor = ScriptedMonitor();
  engine::table_go(1);
  const TransferResult r = export_records(t, path("full.txt"), ExportTarget::replace, 2, fields(), monitor);
  // The default files come back before the checks and before faulty, a local object, goes out of
  // scope; a pointer left behind would dangle.
  platform::set_files(nullptr);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(monitor.errors, std::vector<std::string>{std::string(MSG_WRITE_ERROR) + "|" + path("full.txt")});
  // A failed run owes the same ending as a good one: the table unlocked and the starting record
  // current again.
  EXPECT_EQ(engine::table_handle(t)->lock_state, engine::LOCK_NONE);
  EXPECT_EQ(engine::table_recno(), 1);
}

TEST_F(ExportTest, TheFieldListComesFromTheNamesOrTheForm) {
  // NOTE is on the form, REMARK (a memo) is not; CITY shows 6 of 10.
  open_with_form("f",
                 {field("NAME", 'C', 8), field("CITY", 'C', 10), field("NOTE", 'M', 10), field("REMARK", 'M', 10),
                  field("CODE", 'N', 4)},
                 {"Name~        ~City~      ~", "Note~          ~Extra~   ~Code~    ~"}, 60,
                 {"NAME", "CITY", "NOTE", "EXTRA", "CODE"});
  std::vector<TransferField> list;
  std::string error;
  // A blank text takes the fields of the form in form order, five here, and REMARK is not among
  // them.
  ASSERT_TRUE(export_fields_from_text("  ", &list, &error));
  ASSERT_EQ(list.size(), 5u);
  // The width is that of the form field, 6, not the 10 of the table field.
  EXPECT_EQ(list[1].width, 6);
  // EXTRA has no field in the table but still takes its place in the list, marked by -1.
  EXPECT_EQ(list[3].table_field, -1);

  // Names are matched without regard to case, blanks around them are dropped and the empty part
  // between two slashes is skipped. The list follows the typed order: CODE, NAME, NOTE.
  ASSERT_TRUE(export_fields_from_text(" code /name//note ", &list, &error)) << error;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].table_field, 4);
  EXPECT_EQ(list[0].width, 4);
  EXPECT_EQ(list[1].width, 8);
  EXPECT_EQ(list[2].type, 'M');
  // A memo named in the text gets the full memo value size instead of its width on the form.
  EXPECT_EQ(list[2].width, forms::MEMO_VALUE_SIZE);

  // ABCDEFGHIJK has 11 characters, one more than a dBASE field name may have. EXTRA is refused
  // when named, though the blank text above accepted it as part of the form. Slashes alone count
  // as a list without names, not as a blank text.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"NAME/CITY2", "CITY2\n This field is not in the database"},
      {"NAME/ABCDEFGHIJK", "ABCDEFGHIJK\n This field name is too long"},
      {"REMARK", "REMARK\n For export, memo fields must be present in form"},
      {"EXTRA", "EXTRA\n This field is not in the database"},
      {" / /", "No valid field names specified"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(export_fields_from_text(c.text, &list, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
