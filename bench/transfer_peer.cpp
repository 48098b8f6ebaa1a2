// Import and export on the peer harness's files (../shared/perf), as the
// commands run them once the user has answered "all": one key=value line.
//
//   transfer_peer export table.dbf out.txt [LAYOUT [selected]]
//       every field, layout 2 unless given; "selected" walks the records
//       through the not-deleted test, as an export without criteria does
//   transfer_peer import rows.csv out.dbf [LAYOUT]
//       into a new table of the harness's five fields
//
// Both lock the whole table for the run, as the commands do.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/transfer.h"
#include "engine/table.h"

using namespace database;

namespace {

// The answers of a user who chose all at the first question.
class AllRecords final : public TransferMonitor {
 public:
  int ask(const char*) override { return 'A'; }
  void error(const std::string& text, const std::string& name) override {
    std::fprintf(stderr, "transfer_peer: %s: %s\n", text.c_str(), name.c_str());
  }
};

// Every field of the current table with its own width.
std::vector<TransferField> all_fields() {
  std::vector<TransferField> fields;
  for (int n = 0; n < engine::field_count(); ++n) {
    TransferField f;
    f.table_field = static_cast<int16_t>(n);
    f.width = static_cast<int16_t>(engine::field_length(n));
    f.type = static_cast<char>(engine::field_type(n));
    fields.push_back(f);
  }
  return fields;
}

int report(const TransferResult& r, const char* what) {
  if (r.status != 0) {
    std::fprintf(stderr, "transfer_peer: %s stopped (%d)\n", what, r.status);
    return 1;
  }
  if (engine::table_close_all() != 0) return 1;
  std::printf("rows=%lu\n", static_cast<unsigned long>(r.done));
  return 0;
}

int export_table(const char* table, const char* out, int layout, bool selected) {
  const int t = engine::table_open(table);
  if (t < 0) return 1;
  if (selected) engine::table_add_filter([] { return engine::table_is_deleted() == 1 ? 1 : 0; });
  AllRecords all;
  return report(export_records(t, out, ExportTarget::replace, layout, all_fields(), all), "export");
}

int import_rows(const char* rows, const char* out, int layout) {
  engine::FieldDescriptor specs[5];
  const struct {
    const char* name;
    char type;
    int16_t length, decimals;
  } fields[5] = {{"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0}, {"AMOUNT", 'N', 10, 2}, {"BORN", 'D', 8, 0},
                 {"ACTIVE", 'L', 1, 0}};
  for (int i = 0; i < 5; ++i) {
    std::snprintf(specs[i].name, sizeof specs[i].name, "%s", fields[i].name);
    specs[i].type = fields[i].type;
    specs[i].length = fields[i].length;
    specs[i].decimals = fields[i].decimals;
  }
  std::remove(out);
  const int t = engine::table_create(out, specs, 5);
  if (t < 0) return 1;
  AllRecords all;
  return report(import_records(t, rows, layout, all_fields(), all), "import");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  const int layout = argc > 4 ? std::atoi(argv[4]) : LAYOUT_MAIL_MERGE;
  if (argc >= 4 && text_layout(layout)) {
    if (cmd == "export") return export_table(argv[2], argv[3], layout, argc > 5 && std::string(argv[5]) == "selected");
    if (cmd == "import") return import_rows(argv[2], argv[3], layout);
  }
  std::fprintf(stderr, "usage: transfer_peer export table.dbf out.txt [LAYOUT [selected]] | import rows.csv out.dbf [LAYOUT]\n");
  return 2;
}
