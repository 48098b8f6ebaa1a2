// The table engine on the peer harness's workloads (../shared/perf): the
// same subcommands as the other dBASE programs, one key=value result line.
//
//   engine_peer [--lock=record|table|off] create rows.csv out.dbf
//   engine_peer [--lock=...] scan table.dbf
//   engine_peer [--lock=...] search table.dbf PATTERN
//   engine_peer [--lock=...] export table.dbf
//   engine_peer [--lock=...] index table.dbf FIELD out.ndx
//   engine_peer [--lock=...] seek table.dbf name.ndx seeks.txt
//   engine_peer [--lock=...] append table.dbf name.ndx amount.ndx rows.csv
//
// --lock=record (the default) locks as the program does: the header for
// each append, each record as it is read, and every index for one seek or
// one record written (its changed blocks go to the file when the locks are
// let go). --lock=table takes the whole table and its indexes once, as the
// bulk commands do. --lock=off measures the engine with locking switched
// off, to show what the locks cost.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/index_keys.h"

using namespace engine;

namespace {

enum class LockMode { record, table, off };
LockMode lock_mode = LockMode::record;

std::string slurp(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::perror(path);
    std::exit(1);
  }
  std::string s;
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
  std::fclose(f);
  return s;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "engine_peer: %s failed\n", what);
  std::exit(1);
}

// The rows of the harness's CSV (NAME, CITY, AMOUNT, BORN, ACTIVE; no
// quoting), each put into the record buffer of a five-field table.
class CsvRows {
 public:
  explicit CsvRows(const char* path) : data_(slurp(path)) {
    pos_ = data_.find('\n');
    pos_ = pos_ == std::string::npos ? data_.size() : pos_ + 1;  // the header line
  }
  bool next_into_record() {
    if (pos_ >= data_.size()) return false;
    size_t end = data_.find('\n', pos_);
    if (end == std::string::npos) end = data_.size();
    data_[end] = '\0';
    char* f[5];
    char* p = &data_[pos_];
    int n = 0;
    f[n++] = p;
    for (; *p; ++p)
      if (*p == ',') {
        *p = '\0';
        if (n < 5) f[n++] = p + 1;
      }
    if (n != 5) fail("reading the CSV");
    record_blank();
    field_put_text(0, f[0]);
    field_put_text(1, f[1]);
    field_put_number(2, std::strtod(f[2], nullptr));
    if (field_put_text(3, f[3]) != 0 && f[3][0]) fail("a date");
    field_put_logical(4, std::strchr("TtYy", f[4][0]) && f[4][0] ? 1 : 0);
    pos_ = end + 1;
    return true;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
};

void prepare(int table) {
  if (table < 0) fail("open");
  if (lock_mode == LockMode::table && lock_record(-1, true) != 0) fail("locking the table");
}

int create(const char* csv, const char* out) {
  const FieldDescriptor specs[] = {
      {"NAME", 'C', 20, 0, 0}, {"CITY", 'C', 15, 0, 0}, {"AMOUNT", 'N', 10, 2, 0},
      {"BORN", 'D', 8, 0, 0},  {"ACTIVE", 'L', 1, 0, 0},
  };
  prepare(table_create(out, specs, 5));
  CsvRows csv_rows(csv);
  long rows = 0;
  while (csv_rows.next_into_record()) {
    if (table_write(0) != 0) fail("append");
    ++rows;
  }
  const int32_t count = table_record_count();
  if (table_close() != 0) fail("close");
  std::printf("rows=%d\n", count);
  return rows == count ? 0 : 1;
}

bool contains_nocase(const char* s, size_t n, const std::string& pattern) {
  const size_t m = pattern.size();
  if (m == 0) return true;
  for (size_t i = 0; i + m <= n; ++i) {
    size_t j = 0;
    while (j < m && std::tolower(static_cast<unsigned char>(s[i + j])) == pattern[j]) ++j;
    if (j == m) return true;
  }
  return false;
}

int scan(const char* path, const char* pattern) {
  prepare(table_open(path));
  std::string lower;
  if (pattern)
    for (const char* p = pattern; *p; ++p) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  const int amount = field_number("AMOUNT");
  const size_t length = static_cast<size_t>(record_length());
  long rows = 0, hits = 0;
  long long cents = 0;
  int r = table_top();
  while (r == 0) {
    ++rows;
    if (pattern)
      hits += contains_nocase(record_buffer() + 1, length - 1, lower);
    else
      cents += std::llround(field_double(amount) * 100.0);
    r = table_skip(1);
  }
  if (r != MOVE_AT_END) fail("reading records");
  if (table_close() != 0) fail("close");
  if (pattern)
    std::printf("rows=%ld matches=%ld\n", rows, hits);
  else
    std::printf("rows=%ld sum_cents=%lld\n", rows, cents);
  return 0;
}

// Each record as a line of its trimmed field texts, comma-separated.
int export_text(const char* path) {
  prepare(table_open(path));
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  const int fields = field_count();
  long rows = 0;
  std::string line;
  int r = table_top();
  while (r == 0) {
    ++rows;
    line.clear();
    for (int n = 0; n < fields; ++n) {
      const char* p = field_ptr(n);
      size_t len = static_cast<size_t>(field_length(n));
      while (len > 0 && *p == ' ') ++p, --len;
      while (len > 0 && p[len - 1] == ' ') --len;
      if (n) line += ',';
      line.append(p, len);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    r = table_skip(1);
  }
  if (r != MOVE_AT_END) fail("reading records");
  if (table_close() != 0) fail("close");
  std::printf("rows=%ld\n", rows);
  return 0;
}

// Builds an index of one field.
int build_index(const char* path, const char* field, const char* out) {
  prepare(table_open(path));
  const int i = index_create(out, field, false);
  if (i < 0) fail("index_create");
  const int32_t count = table_record_count();
  if (table_close() != 0) fail("close");
  std::printf("keys=%d\n", count);
  return 0;
}

// Seeks each NAME of the file (blank-padded to the field) and counts those
// that land on a record holding it.
int seek(const char* path, const char* ndx, const char* keys) {
  prepare(table_open(path));
  if (index_open(ndx) < 0) fail("index_open");
  if (lock_mode == LockMode::table && lock_table_and_indexes() != 0) fail("locking the indexes");
  const int name = field_number("NAME");
  const size_t width = static_cast<size_t>(field_length(name));
  const std::string text = slurp(keys);
  long seeks = 0, found = 0;
  std::string key;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    key.assign(text, pos, end - pos);
    pos = end + 1;
    ++seeks;
    const size_t length = key.size();
    key.resize(width, ' ');
    const int r = d4seek(key.c_str());
    if (r < 0) fail("d4seek");
    if (r == 0 && std::memcmp(field_ptr(name), key.data(), width) == 0 && length <= width) ++found;
    if (lock_mode == LockMode::record) unlock_record_and_flush();
  }
  if (table_close() != 0) fail("close");
  std::printf("seeks=%ld found=%ld\n", seeks, found);
  return 0;
}

// Appends the rows with both indexes open and kept up.
int append_rows(const char* path, const char* name_ndx, const char* amount_ndx, const char* csv) {
  prepare(table_open(path));
  if (index_open(name_ndx) < 0 || index_open(amount_ndx) < 0) fail("index_open");
  if (lock_mode == LockMode::table && lock_table_and_indexes() != 0) fail("locking the indexes");
  CsvRows rows(csv);
  long added = 0;
  while (rows.next_into_record()) {
    if (table_write(0) != 0) fail("append");
    if (lock_mode == LockMode::record) unlock(-1);
    ++added;
  }
  const int32_t count = table_record_count();
  if (table_close() != 0) fail("close");
  std::printf("added=%ld total_rows=%d\n", added, count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  if (a < argc && std::strncmp(argv[a], "--lock=", 7) == 0) {
    const std::string mode = argv[a++] + 7;
    lock_mode = mode == "table" ? LockMode::table : mode == "off" ? LockMode::off : LockMode::record;
  }
  if (lock_mode == LockMode::off) lock_set_enabled(0);
  const int left = argc - a;
  const std::string cmd = left > 0 ? argv[a] : "";
  if (cmd == "create" && left == 3) return create(argv[a + 1], argv[a + 2]);
  if (cmd == "scan" && left == 2) return scan(argv[a + 1], nullptr);
  if (cmd == "search" && left == 3) return scan(argv[a + 1], argv[a + 2]);
  if (cmd == "export" && left == 2) return export_text(argv[a + 1]);
  expr_install_index_keys();
  if (cmd == "index" && left == 4) return build_index(argv[a + 1], argv[a + 2], argv[a + 3]);
  if (cmd == "seek" && left == 4) return seek(argv[a + 1], argv[a + 2], argv[a + 3]);
  if (cmd == "append" && left == 5) return append_rows(argv[a + 1], argv[a + 2], argv[a + 3], argv[a + 4]);
  std::fprintf(stderr,
               "usage: engine_peer [--lock=record|table|off] create|scan|search|export|index|seek|append ...\n");
  return 2;
}
