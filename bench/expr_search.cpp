// Benchmark: a typical search condition evaluated over a table of a million
// records, reported as records per second beside the same test written by
// hand in C++ over the same record buffers, and beside the bare scan.
//
//   expr_search [records] [folder]     (defaults: 1000000, a new folder in /tmp)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/table.h"
#include "expr/expr.h"

namespace {

// The three tests are joined in the order by_hand makes them, and both must accept the same
// records, since the exit status depends on equal counts.
constexpr const char* CONDITION =
    "UPPER(NAME) = 'SMITH' .AND. AMOUNT > 100 .AND. WHEN >= CTOD('01/01/92')";

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Record i takes entry i % 8. Entries 0, 2 and 4 pass the name test, so three records in eight go
// on to the amount.
const char* SURNAMES[] = {"smith", "Jones", "SMITHSON", "Brown", "Smith", "Taylor", "Wilson", "Evans"};

// The condition written out by hand over the record bytes: what the
// evaluator is measured against.
bool by_hand(const char* record, const engine::FieldDescriptor* f) {
  const char* name = record + f[0].offset;
  static const char want[] = "SMITH";
  // Five letters are compared and the rest of the field is ignored, so SMITHSON passes as well as
  // Smith.
  for (int i = 0; i < 5; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != want[i]) return false;
  }
  // Fields lie side by side in the record with no terminator. Without the copy, strtod would run
  // on from 137.00 into the date and read 137.0019860202.
  char number[32];
  std::memcpy(number, record + f[1].offset, static_cast<std::size_t>(f[1].length));
  number[f[1].length] = '\0';
  if (!(std::strtod(number, nullptr) > 100)) return false;
  char date[9];
  std::memcpy(date, record + f[2].offset, 8);
  date[8] = '\0';
  return engine::date_to_julian(date) >= 2448623;  // 1 January 1992
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string folder;
  if (argc > 2) {
    folder = argv[2];
  } else {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quorl-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    folder = pattern;
  }
  const std::string path = folder + "/people.dbf";

  std::vector<engine::FieldDescriptor> specs(3);
  std::snprintf(specs[0].name, sizeof specs[0].name, "NAME");
  specs[0].type = 'C';
  specs[0].length = 20;
  std::snprintf(specs[1].name, sizeof specs[1].name, "AMOUNT");
  specs[1].type = 'N';
  specs[1].length = 10;
  specs[1].decimals = 2;
  std::snprintf(specs[2].name, sizeof specs[2].name, "WHEN");
  specs[2].type = 'D';
  specs[2].length = 8;

  auto start = std::chrono::steady_clock::now();
  if (engine::table_create(path, specs.data(), 3) < 0) return 1;
  for (long i = 0; i < records; ++i) {
    engine::record_blank();
    engine::field_put_text(0, SURNAMES[i % 8]);
    // 37 and 500 share no factor, so each run of 500 records takes every amount from 0 to 499
    // once, and 399 of them exceed 100.
    engine::field_put_number(1, static_cast<double>((i * 37) % 500));
    char date[9];
    // Years run from 1985 to 1994, and days stop at 28 so that every month has them. Record 8 is
    // smith, 296 and 19930909, which meets all three tests.
    std::snprintf(date, sizeof date, "19%02ld%02ld%02ld", 85 + i % 10, 1 + i % 12, 1 + i % 28);
    engine::field_put_text(2, date);
    if (engine::table_write(0) != 0) return 1;
  }
  std::printf("built %ld records in %.2f s\n", records, seconds_since(start));

  uint8_t* code = nullptr;
  if (expr_compile(CONDITION, &code) < 0) return 1;
  const engine::TableHandle* t = engine::table_current();
  // by_hand needs the field offsets, which specs never sets, so it gets the open table's own
  // descriptors.
  const engine::FieldDescriptor* fields = t->fields.data();
  const int length = engine::record_length();

  // The records once in memory, so that the evaluation can be timed alone.
  std::vector<char> all(static_cast<std::size_t>(records) * static_cast<std::size_t>(length));
  long i = 0;
  for (int r = engine::table_top(); r == 0; r = engine::table_skip(1), ++i)
    std::memcpy(&all[static_cast<std::size_t>(i) * length], engine::record_buffer(), static_cast<std::size_t>(length));

  char* buffer = engine::record_buffer();
  long found = 0;
  start = std::chrono::steady_clock::now();
  for (long k = 0; k < records; ++k) {
    // expr_evaluate is given no record: it works on the engine's record buffer, so each saved
    // record is copied there first. The loop by hand makes the same copy, which keeps the two
    // times comparable.
    std::memcpy(buffer, &all[static_cast<std::size_t>(k) * length], static_cast<std::size_t>(length));
    const char* result = expr_evaluate(code);
    if (result == nullptr) return 1;
    found += expr_result_logical();
  }
  const double evaluate = seconds_since(start);

  long found_by_hand = 0;
  start = std::chrono::steady_clock::now();
  for (long k = 0; k < records; ++k) {
    std::memcpy(buffer, &all[static_cast<std::size_t>(k) * length], static_cast<std::size_t>(length));
    found_by_hand += by_hand(buffer, fields);
  }
  const double hand = seconds_since(start);

  long scanned = 0;
  start = std::chrono::steady_clock::now();
  for (int r = engine::table_top(); r == 0; r = engine::table_skip(1)) ++scanned;
  const double scan = seconds_since(start);

  long found_scanning = 0;
  start = std::chrono::steady_clock::now();
  // Here table_skip fills the record buffer, so the time over the bare scan above is what the
  // condition adds.
  for (int r = engine::table_top(); r == 0; r = engine::table_skip(1)) {
    if (expr_evaluate(code) == nullptr) return 1;
    found_scanning += expr_result_logical();
  }
  const double search = seconds_since(start);

  std::printf("condition: %s\n", CONDITION);
  std::printf("matches: %ld (by hand %ld, scanning %ld)\n", found, found_by_hand, found_scanning);
  std::printf("evaluate over record buffers: %12.0f records/s\n", records / evaluate);
  std::printf("same test by hand in C++:     %12.0f records/s  (evaluator takes %.2f x its time)\n",
              records / hand, evaluate / hand);
  std::printf("table scan alone:             %12.0f records/s\n", scanned / scan);
  std::printf("table scan with the condition:%12.0f records/s\n", scanned / search);

  expr_free(code);
  engine::table_close_all();
  // Only a folder made by this run is removed; one named on the command line keeps its people.dbf.
  if (argc <= 2) std::filesystem::remove_all(folder);
  // The exit status is 0 only when all three counts agree, so a fast but wrong evaluator fails the
  // run.
  return found == found_by_hand && found == found_scanning ? 0 : 1;
}
