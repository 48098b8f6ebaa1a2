// Revise-Fields and Database-Build on a small club database: the refusals
// of a fixed width, the header rewrite as another dBASE program reads it,
// the invalid-index message, and builds through a new copy of the form and
// through an alternate form, memo and character fields crossing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/calc.h"
#include "database/companion.h"
#include "database/db_build.h"
#include "database/revise_fields.h"
#include "database/navigate.h"
#include "database/workspace_ops.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "expr/relations.h"
#include "forms/field_names.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/display.h"
#include "platform/video.h"
#include "tests/database/database_fixture.h"

using namespace database_test;
using forms::workspace;
using forms_test::field;
using namespace platform;

namespace {

enum Club { NAME = 0, CITY, AGE, NOTES, REMARK };

class BuildTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    engine::memo_set_type(engine::MEMO_TYPE_III);
    database::calc_install();
    open_with_form("club",
                   {field("NAME", 'C', 20), field("CITY", 'C', 12), field("AGE", 'N', 3), field("NOTES", 'M', 10),
                    field("REMARK", 'C', 30)},
                   {"Name~" + std::string(20, ' ') + "~City~" + std::string(12, ' ') + "~Age~   ~",
                    "Notes~" + std::string(30, ' ') + "~",
                    "Remark~" + std::string(30, ' ') + "~"},
                   78, {"NAME", "CITY", "AGE", "NOTES", "REMARK"});
    struct Member {
      const char* name;
      const char* city;
      const char* age;
      const char* notes;
      const char* remark;
    };
    int32_t n = 0;
    for (const Member& m : {Member{"Ann", "Leeds", "34", "Likes tea", "Treasurer"}, Member{"Bob", "York", "51", "", "Moved"},
                            Member{"Cy", "Leeds", "27", "Plays the fiddle", ""}}) {
      append({m.name, m.city, m.age, "", m.remark});
      ++n;
      if (*m.notes) {
        ASSERT_GE(engine::memo_write(NOTES, workspace.db_handle, static_cast<int>(std::strlen(m.notes)), m.notes, n), 0);
      }
    }
    engine::unlock(-1);
    workspace.field_calcs.assign(5, std::string());
  }
  void TearDown() override {
    set_relations(nullptr);
    engine::memo_set_type(engine::MEMO_TYPE_III);
    DatabaseTest::TearDown();
  }
  // A table as python3-dbfread reads it: its fields, then one line a
  // record with the values joined by "|".
  std::string peer(const std::string& table) {
    return testing_support::shell_output(
        "/usr/bin/python3 -c \"import sys, dbfread; t = dbfread.DBF(sys.argv[1], load=True); "
        "print(' '.join('%s:%s%d.%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields)); "
        "[print('|'.join(str(v).strip() if v is not None else '' for v in r.values())) for r in t.records]\" " +
        table + " 2>&1");
  }
};

TEST_F(BuildTest, ReviseFieldsRefusesWhatAFixedWidthCannotHold) {
  struct Case {
    int field;
    int tabs;           // inputs to pass: 1 the type, 2 the decimals, 3 the calculation
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {CITY, 1, "M", "Cannot change this to a Memo field"},
      {NOTES, 1, "C", "Cannot change the type of a Memo field"},
      {REMARK, 1, "N", "Width must be 1 - 19"},
      {CITY, 1, "D", "Date field width can only be 8"},
      {CITY, 1, "L", "Logical field width can only be 1"},
      {AGE, 2, "2", "Decimals must be at least 2 less than field width"},
      {NOTES, 3, "1", "Memo fields cannot be calculated - clear expression"},
      {AGE, 3, "AGE +", "Error in calculation"},
  };
  const std::vector<uint8_t> header = forms_test::file_bytes(path("club.dbf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    answers.screens.clear();
    for (int i = 0; i < c.field; ++i) keys({KB_DOWN});
    keys({KB_ENTER});
    for (int i = 0; i < c.tabs; ++i) keys({KB_TAB});
    type(c.typed);
    keys({KB_F10, ' ', ' ', KB_ESC, KB_ESC, 'Y'});
    workspace.field_calcs[static_cast<size_t>(AGE)] = "";
    if (std::string(c.message) == "Error in calculation") {
      // A failing trial shows the evaluator's own message through the engine.
      database::revise_fields_command();
      EXPECT_FALSE(rec.errors.empty());
      EXPECT_TRUE(answers.shown("Field: 3 of 5          Width: 3   (width cannot be changed here)"));
    } else {
      database::revise_fields_command();
      EXPECT_TRUE(answers.shown(c.message)) << (answers.screens.empty() ? "" : answers.screens.back());
    }
    answers.script.clear();
    EXPECT_EQ(forms_test::file_bytes(path("club.dbf")), header);
  }
}

TEST_F(BuildTest, ReviseFieldsRewritesTheHeaderTheCalculationsAndWarnsOfIndexes) {
  engine::table_select(workspace.db_handle);
  ASSERT_GE(engine::index_create(path("bycity.ndx"), "CITY", false), 0);
  engine::unlock(-1);
  workspace.index_list = {"bycity"};
  workspace.index_count = 1;
  // CITY becomes TOWN; AGE gets a decimal; REMARK a calculation.
  keys({KB_DOWN, KB_ENTER, KB_CTRL_BACKSPACE});
  type("town");
  keys({KB_F10, KB_DOWN, KB_ENTER, KB_TAB, KB_TAB});
  type("1");
  keys({KB_F10, KB_DOWN, KB_DOWN, KB_ENTER, KB_TAB, KB_TAB, KB_TAB});
  type("UPPER(NAME)");
  keys({KB_F10, KB_F10, ' ', ' '});
  database::revise_fields_command();
  EXPECT_TRUE(answers.shown("Revise Field Definitions"));
  EXPECT_TRUE(answers.shown("After revising, press F10 to save any changes."));
  EXPECT_TRUE(answers.shown("  5 REMARK     C    30.0   UPPER(NAME)"));
  EXPECT_TRUE(answers.shown("One or more indexes are now invalid since field names were changed.  Use"));
  EXPECT_TRUE(answers.shown("the Index-Create command to recreate any indexes that use old field names."));
  EXPECT_EQ(std::string(workspace.table_fields[CITY].name), "TOWN");
  EXPECT_EQ(workspace.field_calcs[REMARK], "UPPER(NAME)");
  engine::table_select(workspace.db_handle);
  EXPECT_EQ(engine::field_number("TOWN"), CITY);

  // Another dBASE program reads the new names, types and decimals, and the
  // records as they were.
  EXPECT_EQ(peer(path("club.dbf")),
            "NAME:C20.0 TOWN:C12.0 AGE:N3.1 NOTES:M10.0 REMARK:C30.0\n"
            "Ann|Leeds|34|Likes tea|Treasurer\nBob|York|51||Moved\nCy|Leeds|27|Plays the fiddle|\n");
  // The companion file keeps the calculation under the new name.
  std::vector<std::string> calcs, list;
  int16_t count = 0;
  ASSERT_EQ(database::read_companion(5, &count, &list, &calcs, path("club")), 0);
  EXPECT_EQ(calcs[REMARK], "UPPER(NAME)");
  EXPECT_EQ(list, std::vector<std::string>{"bycity"});
}

TEST_F(BuildTest, ReviseFieldsKeepsTheListOpenOnARepeatedName) {
  keys({KB_DOWN, KB_ENTER, KB_CTRL_BACKSPACE});
  type("name");
  keys({KB_F10, KB_F10, ' ', KB_ESC, 'Y'});
  const std::vector<uint8_t> before = forms_test::file_bytes(path("club.dbf"));
  database::revise_fields_command();
  EXPECT_TRUE(answers.shown("This field name is used more than once"));
  EXPECT_TRUE(answers.shown("Fields were modified.  Escape anyway"));
  EXPECT_EQ(forms_test::file_bytes(path("club.dbf")), before);
  EXPECT_EQ(std::string(workspace.table_fields[CITY].name), "CITY");
}

TEST_F(BuildTest, ANewCopyOfTheFormTakesTheSelectedRecordsWithMemosCrossing) {
  workspace.field_calcs[REMARK] = "UPPER(NAME)";
  ASSERT_EQ(database::write_companion(5, {}, workspace.field_calcs, workspace.table_fields, path("club")), 0);
  keys({'N', KB_CTRL_BACKSPACE});
  type("clone");
  keys({KB_ENTER});
  // Field Setup: NOTES becomes a character field of 30, REMARK a memo.
  keys({KB_DOWN, KB_DOWN, KB_DOWN, KB_ENTER, KB_TAB});
  type("C");
  keys({KB_TAB});
  type("30");
  keys({KB_F10, KB_DOWN, KB_ENTER, KB_TAB});
  type("M");
  keys({KB_F10, ' ', KB_F10});
  // The records of Leeds, in record order; the first one is written after
  // its question, then all.
  type("CITY = \"Leeds\"");
  keys({KB_F10, 'Y', 'Y', 'A', ' '});
  database::database_build_command();

  EXPECT_TRUE(answers.shown("A)lternate or N)ew form"));
  EXPECT_FALSE(answers.shown("C)urrent form"));
  EXPECT_TRUE(answers.shown("Write out this record?  Y)es, N)o, A)ll found:"));
  EXPECT_TRUE(answers.shown("2 records found, 2 of them were written"));
  EXPECT_EQ(peer(path("clone.dbf")),
            "NAME:C20.0 CITY:C12.0 AGE:N3.0 NOTES:C30.0 REMARK:M10.0\n"
            "Ann|Leeds|34|Likes tea|Treasurer\nCy|Leeds|27|Plays the fiddle|\n");
  // The new form and names are there; the calculations went along.
  EXPECT_TRUE(forms_test::file_exists(path("clone.frm")));
  EXPECT_TRUE(forms_test::file_exists(path("clone.fdb")));
  std::vector<std::string> calcs, list;
  int16_t count = 0;
  const int t = engine::table_open(path("clone.dbf"));
  ASSERT_GE(t, 0);
  ASSERT_EQ(database::read_companion(5, &count, &list, &calcs, path("clone")), 0);
  engine::table_close();
  EXPECT_EQ(calcs[REMARK], "UPPER(NAME)");
  // The database's own form is back, and its companion file.
  EXPECT_EQ(workspace.form_path, workspace.db_path);
  EXPECT_EQ(workspace.db_path, path("club"));
  EXPECT_EQ(workspace.form_field_names, (std::vector<std::string>{"NAME", "CITY", "AGE", "NOTES", "REMARK"}));
  EXPECT_EQ(workspace.field_calcs[REMARK], "UPPER(NAME)");
  EXPECT_EQ(engine::table_list().size(), 1u);
}

// Answers every look-up with an empty text, noting whether the screen
// showed "Searching ..." while the selection was looking at a record.
class SearchWatch final : public Relations {
 public:
  int relate(const RelateRequest&, RelateValue& value) override {
    seen.push_back(platform::screen_text(platform::video()).find(" Searching ...") != std::string::npos);
    value.type = 'C';
    value.text = {};
    return 0;
  }
  std::vector<bool> seen;
};

TEST_F(BuildTest, TheCriteriaAreBuiltWithTheKeysAndSearchingShowsBetweenRecords) {
  SearchWatch watch;
  set_relations(&watch);
  keys({'N', KB_CTRL_BACKSPACE});
  type("copy");
  keys({KB_ENTER, KB_F10});
  // F2 picks CITY, F8 the operator, F9 a function; the rest is typed.
  keys({KB_F2, KB_DOWN, KB_ENTER});
  type(" ");
  keys({KB_F8, '=', KB_ENTER});
  type(" \"Leeds\" .AND. ");
  keys({KB_F9, 'L', KB_ENTER});
  type("'a', 'b', 'c', 'd') = ''");
  // Ann is written after her question, Bob is not asked about, Cy is
  // written with all.
  keys({KB_F10, 'Y', 'Y', 'A', ' '});
  database::database_build_command();
  EXPECT_EQ(database::selection.criteria_text, "CITY = \"Leeds\" .AND. LOOKUP('a', 'b', 'c', 'd') = ''");
  EXPECT_TRUE(answers.shown("2 records found, 2 of them were written"));
  // The criteria were tried once when they were read, then on Ann: no
  // notice yet. On Bob and Cy, after Ann's answer, "Searching ..." showed.
  EXPECT_EQ(watch.seen, (std::vector<bool>{false, false, true, true}));
}

TEST_F(BuildTest, ABuildOfAllEndsShowingTheLastRecordWhole) {
  // The due date lies where the notice of a build of all records stands,
  // its first cells beside it: the form drawn for each record goes beneath
  // the notice, and what shows when it closes is the last record's date,
  // not the one the notice covered when it came up.
  forms::workspace_reset();
  engine::table_close_all();
  std::vector<std::string> lines(8, "~");
  lines[0] = "Item~" + std::string(20, ' ') + "~Qty~     ~";
  lines[5] = std::string(10, '~') + "Due~" + std::string(8, ' ') + "~";
  open_with_form("orders", {field("ITEM", 'C', 20), field("QTY", 'N', 5), field("DUE", 'D', 8)}, lines, 78,
                 {"ITEM", "QTY", "DUE"});
  append({"Bolts", "10", "20241221"});
  append({"Nuts", "0", "20251221"});
  append({"Washers", "7", "20261221"});
  keys({'N', KB_CTRL_BACKSPACE});
  type("copy");
  keys({KB_ENTER, KB_F10});
  type("QTY > 0");
  keys({KB_F10, 'Y', 'A', ' '});
  database::database_build_command();

  const std::string* end = nullptr;
  for (const std::string& s : answers.screens)
    if (s.find("2 records found, 2 of them were written") != std::string::npos) end = &s;
  ASSERT_NE(end, nullptr);
  std::vector<std::string> rows;
  for (size_t at = 0; at <= end->size();) {
    const size_t nl = std::min(end->find('\n', at), end->size());
    rows.push_back(end->substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_GT(rows.size(), 6u);
  EXPECT_EQ(rows[1].substr(5, 7), "Washers") << *end;
  EXPECT_EQ(rows[6].substr(14, 8), "12/21/26") << *end;
  // The message asks for a key once.
  size_t asks = 0;
  for (size_t at = end->find("Press any key"); at != std::string::npos; at = end->find("Press any key", at + 1)) ++asks;
  EXPECT_EQ(asks, 1u) << *end;
}

TEST_F(BuildTest, AnAlternateFormDefinesTheNewTable) {
  // The alternate form: a name, the age and the notes, named like the
  // club's fields, and one field of its own.
  forms::workspace_reset();
  engine::table_close_all();
  std::vector<std::string> lines = {"Who~" + std::string(20, ' ') + "~Age~   ~Extra~     ~",
                                    "Notes~" + std::string(40, ' ') + "~"};
  for (std::string& l : lines) l.resize(78, '~');
  set_form(lines, 78);
  ASSERT_EQ(forms::form_save(path("roster"), true), 0);
  ASSERT_EQ(forms::fdb_write(path("roster"), {"NAME", "AGE", "EXTRA", "NOTES"}), 0);
  forms::fdb_close();
  forms::form_file_close();
  ASSERT_EQ(database::open_database(path("club")), 0);

  keys({'A', KB_CTRL_BACKSPACE});
  type("roster");
  keys({KB_ENTER, KB_F10});
  // All records in record order.
  keys({KB_F10, 'Y', 'A', ' '});
  database::database_build_command();
  EXPECT_TRUE(answers.shown("Select Alternate Form for Build"));
  EXPECT_EQ(peer(path("roster.dbf")),
            "NAME:C20.0 AGE:N3.0 EXTRA:C5.0 NOTES:M10.0\n"
            "Ann|34||Likes tea\nBob|51||\nCy|27||Plays the fiddle\n");
  EXPECT_EQ(workspace.form_path, path("club"));

  // With the alternate form loaded, the question offers it too; leaving
  // there loads the own form again.
  ASSERT_EQ(forms::open_form_for_database(path("roster")), 0);
  workspace.form_path = path("roster");
  answers.screens.clear();
  keys({KB_ESC});
  database::database_build_command();
  EXPECT_TRUE(answers.shown("C)urrent form"));
  EXPECT_EQ(workspace.form_path, path("club"));
  EXPECT_EQ(workspace.form_field_names[CITY], "CITY");

  // A current form that reaches the open database by another path is no
  // target: the build would overwrite the table it copies from.
  const auto before = forms_test::file_bytes(path("club.dbf"));
  ASSERT_EQ(forms::open_form_for_database(path("roster")), 0);
  workspace.form_path = path("./club");
  answers.screens.clear();
  keys({'C', ' ', KB_ESC});
  database::database_build_command();
  EXPECT_TRUE(answers.shown("different than the current database name"));
  EXPECT_EQ(forms_test::file_bytes(path("club.dbf")), before);
}

}  // namespace
