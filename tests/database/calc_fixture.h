// The orders database of the calculation tests, with a parts table to look
// up and update: the fixture, and readers of what the tables hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database/calc.h"
#include "database/companion.h"
#include "database/relate.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/relations.h"
#include "forms/workspace.h"
#include "tests/database/database_fixture.h"

namespace database_test {

using forms::workspace;
using forms_test::field;

// Fields of the orders table.
enum Order { ITEM = 0, QTY, PRICE, TOTAL, PART, DESC, UNIT, ORDERED, DUE, BIG, REF, STOCK, NOTE };

// A form line: each label is followed by a field area of its width.
inline std::string line_of(const std::vector<std::pair<std::string, int>>& parts) {
  std::string s;
  // The pair {"Qty", 5} adds "Qty~", five blanks and a closing "~".
  for (const auto& [label, width] : parts) s += label + "~" + std::string(static_cast<size_t>(width), ' ') + "~";
  return s;
}

// Opens an orders table with a blank record for the test to fill, beside a parts table that
// calculations can look up and update. A test sets expressions with calc() and contents with
// put(), calls run(), and compares value() and parts(). Engine calls work on the selected table,
// so the helpers that touch orders select it first.
class CalcTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    database::calc_install();
    // Comes before the orders are opened, because it creates, fills and closes a table of its own
    // and so changes which one is selected.
    make_parts();
    // The fields must stand in the order of enum Order, whose values are used as field numbers.
    open_with_form("orders",
                   {field("ITEM", 'C', 10), field("QTY", 'N', 5), field("PRICE", 'N', 8, 2), field("TOTAL", 'N', 5, 2),
                    field("PART", 'C', 10), field("DESC", 'C', 20), field("UNIT", 'N', 8, 2), field("ORDERED", 'D', 8),
                    field("DUE", 'D', 8), field("BIG", 'L', 1), field("REF", 'C', 10), field("STOCK", 'N', 5),
                    field("NOTE", 'M', 10)},
                   {line_of({{"Item", 10}, {"Qty", 5}, {"Price", 8}, {"Total", 5}}),
                    line_of({{"Part", 10}, {"Desc", 20}, {"Unit", 8}}),
                    line_of({{"Ordered", 8}, {"Due", 8}, {"Big", 1}, {"Ref", 10}, {"Stock", 5}}),
                    line_of({{"Note", 20}})},
                   78, {"ITEM", "QTY", "PRICE", "TOTAL", "PART", "DESC", "UNIT", "ORDERED", "DUE", "BIG", "REF", "STOCK", "NOTE"});
    // One empty expression for each field, so that calc() can assign by number; its index into the
    // vector is not range-checked.
    workspace.field_calcs.assign(static_cast<size_t>(workspace.table_field_count), std::string());
    engine::table_select(workspace.db_handle);
    engine::record_blank();
  }
  void TearDown() override {
    // Relations made during a test are ended before the base class cleans up, so none carries over
    // to the next test.
    database::end_relations();
    set_relations(nullptr);
    DatabaseTest::TearDown();
  }

  // parts.dbf: PART C10, PDESC C20, PRICE N8.2, STOCK N5, MADE D8, with
  // the indexes parts (PART) and pdesc (PDESC) in its Index List.
  void make_parts() {
    const std::vector<engine::FieldDescriptor> f = {field("PART", 'C', 10), field("PDESC", 'C', 20),
                                                    field("PRICE", 'N', 8, 2), field("STOCK", 'N', 5),
                                                    field("MADE", 'D', 8)};
    // A failed ASSERT leaves only this function; SetUp still goes on to open the orders.
    ASSERT_GE(engine::table_create(path("parts.dbf"), f.data(), static_cast<int>(f.size())), 0);
    struct Part {
      const char* no;
      const char* desc;
      double price;
      double stock;
    };
    for (const Part& p : {Part{"P1", "Bolt", 0.25, 100}, Part{"P2", "Nut", 0.10, 50}, Part{"P3", "Washer", 0.05, 7}}) {
      engine::record_blank();
      engine::field_put_text(0, p.no);
      engine::field_put_text(1, p.desc);
      engine::field_put_number(2, p.price);
      engine::field_put_number(3, p.stock);
      engine::field_put_text(4, "19990101");
      ASSERT_EQ(engine::table_write(0), 0);
    }
    // The indexes are created once the records are written, so they are built over all three
    // parts.
    ASSERT_GE(engine::index_create(path("parts.ndx"), "PART", false), 0) << rec.last_error();
    ASSERT_GE(engine::index_create(path("pdesc.ndx"), "PDESC", false), 0) << rec.last_error();
    engine::unlock(-1);
    engine::table_close();
    // The table just closed was the selected one; if the workspace has a table open, later engine
    // calls should reach that again.
    if (workspace.db_handle >= 0) engine::table_select(workspace.db_handle);
    forms_test::write_file(path("parts.dbr"), database::companion_image("", 0, {"parts", "pdesc"}, {}, {}));
  }

  void calc(int n, const std::string& text) { workspace.field_calcs[static_cast<size_t>(n)] = text; }
  // Changes the field in the current record only; nothing here calls table_write.
  static void put(int n, const std::string& text) {
    engine::table_select(workspace.db_handle);
    engine::field_put_text(n, text.c_str());
  }
  static void put(int n, double v) {
    engine::table_select(workspace.db_handle);
    engine::field_put_number(n, v);
  }
  static std::string value(int n) {
    engine::table_select(workspace.db_handle);
    // Gives the full field width with its padding, so a test compares padded text or passes the
    // result through trimmed().
    return std::string(engine::field_ptr(n), static_cast<size_t>(engine::field_length(n)));
  }
  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Trailing blanks are gone by now, so npos means the text is empty. A number padded on the
    // left, such as "  100", becomes "100".
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
  }

  // The parts records as "PART/PDESC/STOCK", read through a table of
  // their own so that nothing of the workspace moves.
  std::vector<std::string> parts() {
    std::vector<std::string> out;
    const int t = engine::table_open(path("parts.dbf"));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_GE(t, 0);
    // Opening can yield the very table a relation is holding. Closing that one below would take it
    // away from the relation cache, so it is left open.
    const bool related = t == database::relation_cache.related_table;
    for (int32_t r = 1; r <= engine::table_record_count(); ++r) {
      engine::table_go(r);
      // The widths repeat those in make_parts(). The first part reads "P1/Bolt/100" until a
      // calculation updates it.
      out.push_back(trimmed(std::string(engine::field_ptr(0), 10)) + "/" + trimmed(std::string(engine::field_ptr(1), 20)) +
                    "/" + trimmed(std::string(engine::field_ptr(3), 5)));
    }
    engine::unlock(-1);
    if (!related) engine::table_close();
    engine::table_select(workspace.db_handle);
    return out;
  }

  int run(bool updates, bool adding) {
    engine::table_select(workspace.db_handle);
    return database::run_field_calculations(updates, adding);
  }
};

}  // namespace database_test
