// What the import, export and merge tests share: a monitor that answers
// from a script and keeps what it was told, and readers of stored records.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "database/transfer.h"
#include "engine/table.h"
#include "tests/database/database_fixture.h"

namespace transfer_test {

class ScriptedMonitor final : public database::TransferMonitor {
 public:
  int ask(const char* prompt) override {
    prompts.push_back(prompt);
    asked.emplace_back(engine::record_buffer(), static_cast<size_t>(engine::record_length()));
    if (answers.empty()) return 'A';
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void notice(const char* text) override { notices.push_back(text); }
  void found(uint32_t n) override { found_count = n; }
  void done(uint32_t n) override { done_count = n; }
  void source_record(int32_t recno) override { sources.push_back(recno); }
  bool escape() override { return ++escape_calls == escape_at; }
  void error(const std::string& text, const std::string& name) override { errors.push_back(text + "|" + name); }

  std::deque<int> answers;  // then 'A'
  int escape_at = 0;        // escape() is true at this call (0 never)
  int escape_calls = 0;
  std::vector<std::string> prompts, notices, errors, asked;
  std::vector<int32_t> sources;
  uint32_t found_count = 0, done_count = 0;
};

using Row = std::vector<std::string>;

inline void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Every record of the current table, each field's stored text with its
// trailing blanks dropped (the deletion mark first when with_mark); a
// memo field shows "<memo>" when it refers to a text.
inline std::vector<Row> stored_rows(bool with_mark = false) {
  std::vector<Row> rows;
  for (int32_t n = 1; n <= engine::table_record_count(); ++n) {
    EXPECT_EQ(engine::table_go(n), 0);
    Row row;
    if (with_mark) row.push_back(std::string(1, engine::record_buffer()[0]));
    for (int f = 0; f < engine::field_count(); ++f) {
      std::string s(engine::field_ptr(f), static_cast<size_t>(engine::field_length(f)));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      if (engine::field_type(f) == 'M' && !s.empty()) s = "<memo>";
      row.push_back(s);
    }
    rows.push_back(row);
  }
  return rows;
}

// Every field of the current table with its own width, in table order.
inline std::vector<database::TransferField> table_order_fields() {
  std::vector<database::TransferField> fields;
  for (int n = 0; n < engine::field_count(); ++n)
    fields.push_back({static_cast<int16_t>(n), static_cast<int16_t>(engine::field_length(n)),
                      static_cast<char>(engine::field_type(n))});
  return fields;
}

}  // namespace transfer_test
