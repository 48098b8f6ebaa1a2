// Field calculations and the relational functions: the run, the store rules
// per type, LOOKUP with and without a match, the search cache, UPDATE in
// each of its ways and a look-up into the database itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/calc.h"
#include "database/companion.h"
#include "database/relate.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "expr/relations.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "tests/database/calc_fixture.h"

using namespace database_test;
using namespace platform;

namespace {

TEST_F(CalcTest, FieldsAreCalculatedInTableOrderUnderOneNotice) {
  put(QTY, 3);
  put(PRICE, 1.5);
  // STOCK comes after TOTAL and uses the value just stored there; TOTAL
  // reads STOCK as it stood before the run.
  calc(TOTAL, "QTY * PRICE + STOCK");
  calc(STOCK, "TOTAL * 2");
  put(STOCK, 10);
  // A failing calculation in between asks while the notice is up.
  calc(REF, "QTY +");
  answers.answer({' ', ' ', 'Y'});
  EXPECT_EQ(run(true, false), 0);
  EXPECT_EQ(value(TOTAL), "14.50");
  EXPECT_EQ(value(STOCK), "   29");
  const std::string question = answers.screens.back();
  EXPECT_NE(question.find("Form Update"), std::string::npos) << question;
  EXPECT_NE(question.find("Executing field calculations .."), std::string::npos) << question;
  EXPECT_NE(question.find("One or more fields are now invalid"), std::string::npos) << question;
}

TEST_F(CalcTest, EachTypeStoresByItsRulesAndNamesTheFieldOnAnError) {
  struct Case {
    int field;
    const char* calculation;
    const char* before;  // the field's text before the run
    const char* after;   // and after it
    const char* error;   // the message, or none
  };
  const Case cases[] = {
      {TOTAL, "1000", " 1.00", " 1.00", "Calculation yields a number that is too small or too large"},
      {TOTAL, "-9.5", "", "-9.50", nullptr},
      {TOTAL, "ZS(QTY * PRICE)", " 5.00", "     ", nullptr},
      {TOTAL, "QTY * PRICE", "", " 0.00", nullptr},
      {DUE, "ORDERED + 30", "", "20240131", nullptr},
      {DUE, "CTOD(\"\")", "20200101", "20200101", "Calculation yields invalid date"},
      {DESC, "\"\"", "kept", "kept                ", nullptr},
      {DESC, "UPPER(ITEM) + \" is a very long text\"", "", "WIDGET     is a very", nullptr},
      {BIG, "PRICE > 2", "N", "Y", nullptr},
      {REF, "QTY +", "old", "old       ", "Error in calculation"},
      {REF, "ITEM + 5", "old", "old       ", "Error in calculation"},
      // A value of another type is stored as the field's type.
      {DESC, "QTY * 2", "", "0                   ", nullptr},
      {UNIT, "\"12.5\"", "", "   12.50", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calculation);
    engine::table_select(workspace.db_handle);
    engine::record_blank();
    put(ITEM, "widget");
    put(PRICE, 2.5);
    put(ORDERED, "20240101");
    std::string before = c.before;
    before.resize(static_cast<size_t>(engine::field_length(c.field)), ' ');
    std::memcpy(engine::field_ptr(c.field), before.data(), before.size());
    answers.screens.clear();
    answers.answer({' ', ' '});
    calc(c.field, c.calculation);
    EXPECT_EQ(database::calculate_field(c.field), c.error ? -1 : 0);
    calc(c.field, "");
    std::string expected = c.after;
    expected.resize(static_cast<size_t>(engine::field_length(c.field)), ' ');
    EXPECT_EQ(value(c.field), expected);
    if (c.error) {
      const std::string name = workspace.table_fields[static_cast<size_t>(c.field)].name;
      EXPECT_TRUE(answers.shown(c.error)) << (answers.screens.empty() ? "" : answers.screens.back());
      EXPECT_TRUE(answers.shown("Error in field : " + name + ".")) << name;
    }
  }
}

TEST_F(CalcTest, LookupGivesTheRelatedValuesOrLeavesTheFieldsWithoutAMatch) {
  calc(DESC, "LOOKUP(\"PART\", \"parts\", \"parts\", \"PDESC\")");
  calc(UNIT, "LOOKUP(\"PART\", \"parts\", \"parts\", \"PRICE\")");
  calc(DUE, "RELATE(\"PART\", \"parts\", \"parts\", \"MADE\") + 1");
  calc(BIG, "LOOKUP(\"PART\", \"parts\", \"parts\", \"STOCK\") > 60");
  put(PART, "P1");
  EXPECT_EQ(run(true, false), 0);
  EXPECT_EQ(trimmed(value(DESC)), "Bolt");
  EXPECT_EQ(value(UNIT), "    0.25");
  EXPECT_EQ(value(DUE), "19990102");
  EXPECT_EQ(value(BIG), "Y");

  // No match: an empty text and a null number leave their fields as they
  // were; the comparison with a null number is false.
  put(PART, "P9");
  put(DESC, "as before");
  put(UNIT, 3);
  calc(DUE, "");
  EXPECT_EQ(run(true, false), 0);
  EXPECT_EQ(trimmed(value(DESC)), "as before");
  EXPECT_EQ(value(UNIT), "    3.00");
  EXPECT_EQ(value(BIG), "N");
  // The related database is closed at the end of each run.
  EXPECT_EQ(database::relation_cache.related_table, -1);
  EXPECT_EQ(engine::table_list().size(), 1u);
}

TEST_F(CalcTest, TheSameKeyIsSearchedOnceWhileTheRelatedIndexStays) {
  auto lookup = [&](const char* field_name) {
    RelateRequest r;
    r.key_field = "PART";
    r.index = "parts";
    r.database = "parts";
    r.field = field_name;
    RelateValue v;
    engine::table_select(workspace.db_handle);
    const int result = database::relate(r, v);
    return std::make_pair(result, std::string(v.text));
  };
  put(PART, "P2");
  EXPECT_EQ(lookup("PDESC"), std::make_pair(0, std::string("Nut                 ")));
  // The part's number changes behind the cache: a search would not find
  // P2 any more, the remembered result still does.
  const int parts_table = database::relation_cache.related_table;
  ASSERT_GE(parts_table, 0);
  engine::table_select(parts_table);
  engine::field_put_text(0, "PX");
  ASSERT_EQ(engine::table_write(engine::table_recno()), 0);
  engine::unlock(-1);
  EXPECT_EQ(lookup("PDESC").first, 0);
  // Another key searches; coming back to P2 searches again.
  put(PART, "P3");
  EXPECT_EQ(lookup("PDESC"), std::make_pair(0, std::string("Washer              ")));
  put(PART, "P2");
  EXPECT_EQ(lookup("PDESC").first, 2);
  // reset_relations forgets without closing.
  database::reset_relations();
  EXPECT_GE(engine::table_find(path("parts.dbf")), 0);
}

TEST_F(CalcTest, UpdateWritesOnAMatchAndKeepsEveryIndexOfTheRelatedList) {
  calc(STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", QTY)");
  put(PART, "P3");
  put(QTY, 42);
  EXPECT_EQ(run(true, false), 0);
  EXPECT_EQ(value(STOCK), "   42");
  EXPECT_EQ(parts(), (std::vector<std::string>{"P1/Bolt/100", "P2/Nut/50", "P3/Washer/42"}));

  // A text written into the indexed description keeps pdesc.ndx right too.
  calc(STOCK, "");
  calc(DESC, "UPDATE(\"PART\", \"parts\", \"parts\", \"PDESC\", \"Aardvark\")");
  EXPECT_EQ(run(true, false), 0);
  const int t = engine::table_open(path("parts.dbf"));
  ASSERT_GE(t, 0);
  const int i = engine::index_open(path("pdesc.ndx"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(engine::index_test(i), engine::CHECK_ACCURATE);
  engine::unlock(-1);
  engine::table_close();
}

TEST_F(CalcTest, AnUpdateValueTheRelatedFieldCannotHoldWritesNothing) {
  // STOCK of parts is N 5: 123456 would be stored as stars, which no dBASE
  // program reads back as a number.
  calc(STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", QTY * 10)");
  put(PART, "P2");
  put(QTY, 12345.6);
  answers.answer({' ', 'N'});
  EXPECT_EQ(run(true, false), -1);
  EXPECT_TRUE(answers.shown("Update value is too small or too large for the related field"));
  EXPECT_EQ(parts(), (std::vector<std::string>{"P1/Bolt/100", "P2/Nut/50", "P3/Washer/7"}));
  // Nothing of the related database stays locked: another handle can lock
  // the record that was to be written.
  const int other = engine::share_open(0, path("parts.dbf"));
  ASSERT_GE(other, 0);
  EXPECT_EQ(engine::lock_region(other, false, 1000000000ULL + 2, 1), 0);
  engine::unlock_region(other, 1000000000ULL + 2, 1);
  engine::share_close(other);
  engine::table_select(workspace.db_handle);
}

TEST_F(CalcTest, UpdateWithoutAMatchFollowsItsMode) {
  put(PART, "P7");
  put(QTY, 5);
  struct Case {
    const char* mode;  // UPDATE's sixth argument
    bool adding;
    std::vector<uint16_t> answers;
    int result;
    bool added;
    const char* shown;  // the question or message, or none
  };
  const Case cases[] = {
      {"", false, {'N'}, 0, false, "No match exists in related database for update."},
      {", 0", false, {'Y'}, 0, true, "Add new record"},
      {", 1", false, {}, 0, true, nullptr},
      {", 2", true, {}, 0, false, nullptr},
      {", 3", true, {' ', ' ', 'N'}, -1, false, "No match exists in related database for update"},
      {", 5", false, {}, 0, false, nullptr},
      {", 5", true, {}, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode") + c.mode + (c.adding ? " adding" : ""));
    calc(STOCK, std::string("UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", QTY") + c.mode + ")");
    answers.screens.clear();
    answers.script.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(run(true, c.adding), c.result);
    const std::vector<std::string> now = parts();
    EXPECT_EQ(now.size(), c.added ? 4u : 3u);
    if (c.added) {
      EXPECT_EQ(now.back(), "P7//5");
    }
    if (c.shown) {
      EXPECT_TRUE(answers.shown(c.shown)) << (answers.screens.empty() ? "" : answers.screens.back());
    } else {
      EXPECT_TRUE(answers.screens.empty()) << answers.screens.front();
    }
    if (c.added) {
      // Back to the three parts for the next case.
      database::end_relations();
      for (const char* ext : {".dbf", ".ndx", ".dbr"}) std::remove(path(std::string("parts") + ext).c_str());
      std::remove(path("pdesc.ndx").c_str());
      make_parts();
    }
  }
}

TEST_F(CalcTest, TwoUpdatesOfANewKeyInOneRunAddOneRecord) {
  calc(STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"STOCK\", QTY, 1)");
  calc(DESC, "UPDATE(\"PART\", \"parts\", \"parts\", \"PDESC\", \"Spring\", 1)");
  put(PART, "P8");
  put(QTY, 9);
  EXPECT_EQ(run(true, true), 0);
  EXPECT_EQ(parts(), (std::vector<std::string>{"P1/Bolt/100", "P2/Nut/50", "P3/Washer/7", "P8/Spring/9"}));
}

TEST_F(CalcTest, ALookupIntoTheDatabaseItselfKeepsItsRecordAndBuffer) {
  // Two stored orders; the second refers to the first by its item.
  engine::table_select(workspace.db_handle);
  append({"first", "1", "1.25", "", "", "", "", "", "", "", "", "", ""});
  append({"second", "2", "2.50", "", "", "", "", "", "", "", "first", "", ""});
  engine::table_select(workspace.db_handle);
  const int own = engine::index_create(path("oitem.ndx"), "ITEM", false);
  ASSERT_GE(own, 0);
  engine::index_close(own);
  ASSERT_EQ(engine::table_go(2), 0);
  // Changed in the buffer, not stored yet.
  put(QTY, 8);
  calc(UNIT, "LOOKUP(\"REF\", \"oitem\", \"orders\", \"PRICE\")");
  calc(TOTAL, "QTY * 2");
  EXPECT_EQ(run(true, false), 0);
  EXPECT_EQ(engine::table_recno(), 2);
  EXPECT_EQ(trimmed(value(ITEM)), "second");
  EXPECT_EQ(value(QTY), "    8");
  EXPECT_EQ(value(UNIT), "    1.25");
  EXPECT_EQ(value(TOTAL), "16.00");
  // The index opened for the look-up is no part of the database's list.
  EXPECT_LT(engine::index_find(path("oitem.ndx")), 0);
}

TEST_F(CalcTest, BadNamesShowTheNameAndFailTheCalculation) {
  struct Case {
    int field;
    const char* calculation;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {DESC, "LOOKUP(\"NOPE\", \"parts\", \"parts\", \"PDESC\")", "NOPE", "Controlling index field name is invalid"},
      {DESC, "LOOKUP(\"PART\", \"parts\", \"parts\", \"COLOUR\")", "COLOUR", "Related database field name is invalid"},
      {STOCK, "UPDATE(\"PART\", \"parts\", \"parts\", \"PDESC\", \"x\")", "PDESC",
       "Related database fields are of different type"},
  };
  put(PART, "P1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calculation);
    answers.screens.clear();
    answers.answer({' ', ' ', ' ', ' '});
    calc(c.field, c.calculation);
    EXPECT_EQ(database::calculate_field(c.field), -1);
    database::end_relations();
    calc(c.field, "");
    EXPECT_TRUE(answers.shown(c.name));
    EXPECT_TRUE(answers.shown(c.message)) << (answers.screens.empty() ? "" : answers.screens.front());
    EXPECT_TRUE(answers.shown("Error in calculation"));
  }
  // A database or index that is not there fails through the engine.
  calc(DESC, "LOOKUP(\"PART\", \"nothere\", \"parts\", \"PDESC\")");
  answers.answer({' ', ' ', ' ', ' '});
  EXPECT_EQ(database::calculate_field(DESC), -1);
  EXPECT_FALSE(rec.errors.empty());
}

}  // namespace
