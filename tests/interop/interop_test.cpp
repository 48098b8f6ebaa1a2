// Files shared with other dBASE programs from Debian: tables and memos the
// engine writes, read by python3-dbfread, python3-dbf and Perl XBase; and a
// table with memos that python3-dbf wrote, read and updated by the engine.
#include <cstring>

#include "../engine/engine_fixture.h"

using namespace engine;
using namespace engine_test;

namespace {

// Checks table and memo files in both directions: the engine writes and other programs dump, or
// they write and the engine reads and updates. Error output is folded into the result of run, so a
// failing peer shows up in the compared text. dump gives a line for each record, and expected_dump
// builds the same text from the rows of engine_rows, which write_engine_table also stores. The
// engine closes its tables before a peer reads them, so the files on disk are complete by then.
std::string run(const std::string& command) { return testing_support::shell_output(command + " 2>&1"); }

std::string dump(const std::string& peer, const std::string& table) {
  if (peer == "perl") return run("perl " INTEROP_DIR "/peer.pl '" + table + "'");
  return run("/usr/bin/python3 " INTEROP_DIR "/peers.py " + peer + " '" + table + "'");
}

// Keeps a memo on one line of the dump and its bars apart from the separators: a newline becomes a
// backslash and n, a bar gets a backslash before it, and a backslash is doubled so that the three
// stay distinct.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '|') out += "\\|";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// Lines are added until 1500 bytes are reached: nine of 22 bytes and 57 of 23 make 1509, so the
// memo spans several 512-byte blocks.
std::string long_memo() {
  std::string text;
  for (int i = 1; text.size() < 1500; ++i) text += "line " + std::to_string(i) + " of a long memo\n";
  return text;
}

// Holds the values both as the bytes put in the record and as the text a peer prints, since
// padding goes and a blank number, date or logical prints as None.
struct Row {
  bool deleted;
  const char* name;
  std::string wide;
  const char* qty;  // the stored texts, so that blanks can be written too
  const char* price;
  const char* rate;
  const char* born;
  char active;
  std::string notes;
  // What a peer shows.
  const char* qty_shown;
  const char* price_shown;
  const char* rate_shown;
  const char* born_shown;
  const char* active_shown;
};

// The rows cover the edges: a deleted record with a memo, an empty memo, numbers that fill their
// field, and blanks in the number, date and logical fields. The texts for QTY, PRICE, RATE and
// BORN must be exactly 6, 9, 10 and 8 characters, as write_engine_table copies that many bytes.
// The last memo is 512 bytes, exactly one dBASE III block, so its end mark falls in the next.
std::vector<Row> engine_rows() {
  return {
      {false, "Smith", std::string(200, 'w'), "    42", "  1234.56", "    3.1416", "19920229", 'Y', "short memo",
       "42", "1234.56", "3.1416", "19920229", "T"},
      {false, "Jones", "", "    -7", "    -0.50", "    0.0001", "        ", 'N', "", "-7", "-0.50", "0.0001",
       "None", "F"},
      {true, "Gone", "x", "     0", "     0.00", "    0.0000", "20000101", 'Y', "memo of a deleted record", "0",
       "0.00", "0.0000", "20000101", "T"},
      {false, "Long", "abc", "999999", "999999.99", "  -12.3456", "19991231", 'N', long_memo(), "999999",
       "999999.99", "-12.3456", "19991231", "F"},
      {false, "Blanks", "", "      ", "         ", "          ", "        ", ' ', std::string(512, 'b'), "None",
       "None", "None", "None", "None"},
  };
}

// Live records come first and deleted ones after, whatever their place in the table, so Gone, the
// third row, is the last line. Trailing blanks of WIDE are cut because the padding of a C field
// cannot be told from text.
std::string expected_dump(const std::vector<Row>& rows) {
  std::string live, deleted;
  for (const Row& r : rows) {
    std::string wide = r.wide;
    while (!wide.empty() && wide.back() == ' ') wide.pop_back();
    const std::string line = std::string(r.deleted ? "deleted" : "live") + "|NAME=" + r.name + "|WIDE=" + wide +
                             "|QTY=" + r.qty_shown + "|PRICE=" + r.price_shown + "|RATE=" + r.rate_shown +
                             "|BORN=" + r.born_shown + "|ACTIVE=" + r.active_shown + "|NOTES=" + escape(r.notes) +
                             "\n";
    (r.deleted ? deleted : live) += line;
  }
  return "count=" + std::to_string(rows.size()) + "\n" + live + deleted;
}

class InteropTest : public EngineTest {
 protected:
  // A wide_length above 200 leaves the expected dump as it is, since the longest WIDE text is 200
  // characters and the rest is padding; a smaller one could not hold that text.
  void write_engine_table(const std::string& name, int memo_layout, int wide_length = 200) {
    memo_set_type(memo_layout);
    const FieldDescriptor f[] = {field("NAME", 'C', 12), field("WIDE", 'C', wide_length), field("QTY", 'N', 6, 0),
                                 field("PRICE", 'N', 9, 2), field("RATE", 'F', 10, 4), field("BORN", 'D', 8),
                                 field("ACTIVE", 'L', 1), field("NOTES", 'M', 10)};
    const int t = table_create(path(name), f, 8);
    ASSERT_GE(t, 0) << rec.last_error();
    int32_t recno = 0;
    for (const Row& r : engine_rows()) {
      record_blank();
      field_put_text(0, r.name);
      field_put_text(1, r.wide.c_str());
      // Copied raw, without a terminator, so that blanks reach the file as they stand; a number
      // passed as a double could not be blank.
      std::memcpy(field_ptr(2), r.qty, 6);
      std::memcpy(field_ptr(3), r.price, 9);
      std::memcpy(field_ptr(4), r.rate, 10);
      std::memcpy(field_ptr(5), r.born, 8);
      *field_ptr(6) = r.active;
      ASSERT_EQ(table_write(0), 0) << rec.last_error();
      ++recno;
      // The record is appended first because memo_write is given its number. An empty memo is not
      // written at all, so the field stays as record_blank left it.
      if (!r.notes.empty()) {
        ASSERT_EQ(memo_write(7, t, static_cast<int>(r.notes.size()), r.notes.data(), recno),
                  static_cast<int>(r.notes.size()))
            << rec.last_error();
      }
      if (r.deleted) {
        ASSERT_EQ(table_delete(recno), 0);
      }
    }
    ASSERT_EQ(table_close_all(), 0);
    EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
  }
};

TEST_F(InteropTest, PeersReadEngineTablesWithDbaseIIIMemos) {
  write_engine_table("e3", MEMO_TYPE_III);
  const std::string expected = expected_dump(engine_rows());
  for (const char* peer : {"dbfread", "dbf", "perl"}) {
    SCOPED_TRACE(peer);
    EXPECT_EQ(dump(peer, path("e3.dbf")), expected);
  }
}

TEST_F(InteropTest, CharacterFieldsLongerThan255NeedAPeerThatReadsTheirHighByte) {
  // The length of a C field is 16 bits (bytes 16-17). python3-dbfread and
  // Perl XBase read it; python3-dbf takes byte 16 alone and refuses the
  // table, its record length no longer adding up.
  write_engine_table("wide", MEMO_TYPE_III, 300);
  const std::string expected = expected_dump(engine_rows());
  for (const char* peer : {"dbfread", "perl"}) {
    SCOPED_TRACE(peer);
    EXPECT_EQ(dump(peer, path("wide.dbf")), expected);
  }
  // 300 is 0x012C: byte 16 holds 0x2C, or 44, and byte 17 holds 1, so a reader of byte 16 alone
  // counts 256 bytes too few.
  EXPECT_NE(dump("dbf", path("wide.dbf")).find("BadDataError"), std::string::npos);
}

// Every line of a dump without its memo text.
std::string without_memos(const std::string& dump) {
  std::string out;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(start, end - start);
    const size_t notes = line.find("|NOTES=");
    // NOTES is the last column, so cutting the line there drops the memo and no other value.
    if (notes != std::string::npos) line.resize(notes);
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

TEST_F(InteropTest, NoPeerReadsDbaseIVMemosInEngineTables) {
  // A table with memo fields carries version byte 0x83, and all three peers
  // then take its memo file for dBASE III: python3-dbfread reads the dBASE
  // IV length header as text, python3-dbf fails on it, Perl XBase finds no
  // text at all but reads every other value the same.
  write_engine_table("e4", MEMO_TYPE_IV);
  const std::string expected = expected_dump(engine_rows());
  for (const char* peer : {"dbfread", "dbf", "perl"}) {
    SCOPED_TRACE(peer);
    const std::string got = dump(peer, path("e4.dbf"));
    EXPECT_NE(got, expected);
    if (std::string(peer) == "perl") {
      EXPECT_EQ(without_memos(got), without_memos(expected));
    }
  }
}

TEST_F(InteropTest, EngineOpensATableThatPerlXBaseWrote) {
  // Perl XBase writes its own header (version, lengths, terminator): the
  // checks at open take it as a dBASE III table.
  const std::string out = run(
      "perl -MXBase -e '"
      "my $t = XBase->create(name => q(" + path("perl.dbf") + "), field_names => [qw(NAME QTY BORN OK)],"
      " field_types => [qw(C N D L)], field_lengths => [12, 6, 8, 1], field_decimals => [0, 1, 0, 0])"
      " or die XBase->errstr; $t->set_record(0, q(first), 12.5, q(19920229), 1);"
      " $t->set_record(1, q(second), -3, q(20001231), 0); $t->close;'");
  // run includes error output, so a warning from Perl fails here too, before the engine opens the
  // table.
  ASSERT_EQ(out, "");
  ASSERT_GE(table_open(path("perl")), 0) << rec.last_error();
  ASSERT_EQ(table_record_count(), 2);
  ASSERT_EQ(table_go(2), 0);
  EXPECT_EQ(name_of_current(), "second");
  EXPECT_DOUBLE_EQ(field_double(1), -3);
  EXPECT_STREQ(field_string(2), "20001231");
  EXPECT_EQ(field_logical(3), 0);
  ASSERT_EQ(table_close_all(), 0);
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();
}

TEST_F(InteropTest, EngineReadsAndUpdatesATableThatPythonDbfWrote) {
  const std::string out = run("/usr/bin/python3 " INTEROP_DIR "/peers.py write '" + path("peer.dbf") + "'");
  ASSERT_EQ(out, "");
  const int t = table_open(path("peer"));
  ASSERT_GE(t, 0) << rec.last_error();
  ASSERT_EQ(table_record_count(), 4);
  struct Seen {
    const char* name;
    double qty, price;
    const char* born;
    int active;
    std::string notes;
    bool deleted;
  } rows[] = {{"alpha", 5, 12.5, "19920229", 1, "hello memo", false},
              {"beta", -3, -0.25, "        ", 0, std::string(700, 'x'), false},
              {"gamma", 0, 0, "20000101", 1, "", true},
              {"delta", 123456, 9999.99, "19991231", 0, "line one\nline two", false}};
  char memo[MEMO_TEXT_MAX];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_EQ(table_go(i + 1), 0);
    EXPECT_EQ(name_of_current(), rows[i].name);
    EXPECT_DOUBLE_EQ(field_double(1), rows[i].qty);
    EXPECT_DOUBLE_EQ(field_double(2), rows[i].price);
    EXPECT_STREQ(field_string(3), rows[i].born);
    EXPECT_EQ(field_logical(4), rows[i].active);
    EXPECT_EQ(table_is_deleted(), rows[i].deleted ? 1 : 0);
    const int n = memo_read(5, t, MEMO_TEXT_MAX, memo, i + 1);
    // A zero or negative count from memo_read is taken as an empty text, which is what gamma, the
    // record without a memo, must give.
    EXPECT_EQ(std::string(memo, static_cast<size_t>(n > 0 ? n : 0)), rows[i].notes);
  }

  // Updates: a number and a longer memo, a short memo in place, a recall, a
  // deletion and an appended record with a memo.
  ASSERT_EQ(table_go(1), 0);
  // Only QTY changes in the buffer that table_go(1) filled, so table_write(1) puts the other
  // fields back as they were.
  field_put_number(1, 6);
  ASSERT_EQ(table_write(1), 0);
  const std::string longer(900, 'L');
  // The ten characters of alpha's memo grow to 900, more than one 512-byte block, while delta's 17
  // shrink to 7.
  ASSERT_EQ(memo_write(5, t, 900, longer.data(), 1), 900);
  ASSERT_EQ(memo_write(5, t, 7, "changed", 4), 7);
  ASSERT_EQ(table_recall(3), 0);
  ASSERT_EQ(table_delete(2), 0);
  // The buffer is cleared so that nothing of an earlier record gets into the new one, which
  // becomes number 5, the number memo_write is given below.
  record_blank();
  field_put_text(0, "epsilon");
  field_put_number(1, 1);
  field_put_number(2, 1.25);
  field_put_text(3, "20261220");
  field_put_logical(4, 1);
  ASSERT_EQ(table_write(0), 0);
  ASSERT_EQ(memo_write(5, t, 13, "appended memo", 5), 13);
  ASSERT_EQ(table_close_all(), 0);
  EXPECT_TRUE(rec.errors.empty()) << rec.last_error();

  // Record 2 is now deleted and record 3 recalled, so beta moves to the end with its old memo of
  // 700 characters, and gamma stands among the live ones.
  const std::string expected =
      "count=5\n"
      "live|NAME=alpha|QTY=6|PRICE=12.50|BORN=19920229|ACTIVE=T|NOTES=" + longer + "\n"
      "live|NAME=gamma|QTY=0|PRICE=0.00|BORN=20000101|ACTIVE=T|NOTES=\n"
      "live|NAME=delta|QTY=123456|PRICE=9999.99|BORN=19991231|ACTIVE=F|NOTES=changed\n"
      "live|NAME=epsilon|QTY=1|PRICE=1.25|BORN=20261220|ACTIVE=T|NOTES=appended memo\n"
      "deleted|NAME=beta|QTY=-3|PRICE=-0.25|BORN=None|ACTIVE=F|NOTES=" + std::string(700, 'x') + "\n";
  for (const char* peer : {"dbf", "dbfread", "perl"}) {
    SCOPED_TRACE(peer);
    EXPECT_EQ(dump(peer, path("peer.dbf")), expected);
  }
}

}  // namespace
