// Import and export on the peer harness's files (../shared/perf), as the
// commands run them once the user has answered "all": one key=value line.
//
//   transfer_peer export table.dbf out.txt [LAYOUT [selected]]
//       every field, layout 2 unless given; "selected" walks the records
//       through the not-deleted test, as an export without criteria does
//   transfer_peer import rows.csv out.dbf [LAYOUT]
//       into a new table of the harness's five fields
//   transfer_peer export-screen ... / import-screen ...
//       the same through the commands' screen monitor: the question
//       answered A through the message box, the counts on the title line,
//       the engine's reports through the dialogs, Esc looked for by the
//       clock, keys from a source that asks the system each time as the
//       terminal does (a poll of an empty pipe)
//   transfer_peer export-every ... / import-every ...
//       the screen monitor, but with the keyboard asked once a record
//
// All lock the whole table for the run, as the commands do.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/transfer.h"
#include "database/transfer_commands.h"
#include "engine/table.h"
#include "forms/form_memory.h"
#include "platform/keys.h"
#include "ui/dialog_reporter.h"
#include "ui/dialogs.h"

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

// Keys as a terminal gives them: asking whether one waits is a system
// call; the one key read answers the question with A.
class PollingKeys final : public platform::KeySource {
 public:
  PollingKeys() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PollingKeys() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  bool key_waiting() override {
    pollfd p{fds_[0], POLLIN, 0};
    ++polls;
    return poll(&p, 1, 0) > 0;
  }
  uint16_t read_key() override { return 'A'; }
  long polls = 0;

 private:
  int fds_[2];
};

// The screen monitor, with the keyboard asked after every record.
class EveryRecord final : public TransferMonitor {
 public:
  explicit EveryRecord(ScreenMonitor::Run run) : screen_(run) {}
  int ask(const char* prompt) override { return screen_.ask(prompt); }
  void notice(const char* text) override { screen_.notice(text); }
  void found(uint32_t n) override { screen_.found(n); }
  void done(uint32_t n) override { screen_.done(n); }
  bool escape() override {
    screen_.show_counts();
    return ui::check_escape() != 0;
  }
  void error(const std::string& text, const std::string& name) override { screen_.error(text, name); }

 private:
  ScreenMonitor screen_;
};

// What the screen modes run with: the dialogs' engine reports and the keys.
struct ScreenSetup {
  PollingKeys keys;
  ui::DialogReporter reporter;
  ScreenSetup() {
    // An empty form of the smallest size shows the record asked about.
    forms::form_memory_allocate(64, 80);
    platform::set_keys(&keys);
    engine::set_reporter(&reporter);
  }
};

// The monitor of a mode: "", "screen" or "every".
std::unique_ptr<TransferMonitor> monitor_for(const std::string& mode, ScreenMonitor::Run run) {
  if (mode == "screen") return std::make_unique<ScreenMonitor>(run);
  if (mode == "every") return std::make_unique<EveryRecord>(run);
  return std::make_unique<AllRecords>();
}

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

int export_table(const char* table, const char* out, int layout, bool selected, const std::string& mode) {
  const int t = engine::table_open(table);
  if (t < 0) return 1;
  if (selected) engine::table_add_filter([] { return engine::table_is_deleted() == 1 ? 1 : 0; });
  const auto monitor = monitor_for(mode, ScreenMonitor::Run::export_records);
  return report(export_records(t, out, ExportTarget::replace, layout, all_fields(), *monitor), "export");
}

int import_rows(const char* rows, const char* out, int layout, const std::string& mode) {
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
  const auto monitor = monitor_for(mode, ScreenMonitor::Run::import);
  return report(import_records(t, rows, layout, all_fields(), *monitor), "import");
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  std::string mode;
  if (const size_t dash = cmd.find('-'); dash != std::string::npos) {
    mode = cmd.substr(dash + 1);
    cmd.resize(dash);
  }
  const int layout = argc > 4 ? std::atoi(argv[4]) : LAYOUT_MAIL_MERGE;
  std::unique_ptr<ScreenSetup> screen;
  if (mode == "screen" || mode == "every") screen = std::make_unique<ScreenSetup>();
  if (argc >= 4 && text_layout(layout) && (mode.empty() || screen)) {
    int r = 2;
    if (cmd == "export")
      r = export_table(argv[2], argv[3], layout, argc > 5 && std::string(argv[5]) == "selected", mode);
    else if (cmd == "import")
      r = import_rows(argv[2], argv[3], layout, mode);
    if (screen) std::fprintf(stderr, "keyboard asked %ld times\n", screen->keys.polls);
    if (r != 2) return r;
  }
  std::fprintf(stderr,
               "usage: transfer_peer export[-screen|-every] table.dbf out.txt [LAYOUT [selected]] | "
               "import[-screen|-every] rows.csv out.dbf [LAYOUT]\n");
  return 2;
}
