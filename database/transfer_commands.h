// Revise-Import, Database-Xport and Revise-Merge as the menu runs them:
// the layout and file choices, the export field list and selection, the
// question about each record through the form, and the closing summary.
#pragma once

#include <cstdint>
#include <string>

#include "database/transfer.h"
#include "ui/escape_poll.h"

namespace database {

// Revise-Import: records read from a text file in one of the six layouts.
void revise_import_command();
// Database-Xport: the selected records written to a text file.
void database_export_command();
// Revise-Merge: the records of another dBASE table whose field names match.
void revise_merge_command();

// What the three runs show while they go: the record asked about in the
// form, the counts on the title line, the notices on the message line, the
// failures in boxes, and Esc looked for by the clock.
class ScreenMonitor final : public TransferMonitor {
 public:
  enum class Run { import, export_records, merge };
  explicit ScreenMonitor(Run run) : run_(run) {}

  int ask(const char* prompt) override;
  void notice(const char* text) override;
  void found(uint32_t count) override;
  void done(uint32_t count) override { done_ = count; }
  void source_record(int32_t recno) override { shown_recno_ = recno > 0 ? static_cast<uint32_t>(recno) : 0; }
  bool escape() override;
  void error(const std::string& text, const std::string& name) override;

  // The counts as they stand now (the run writes them at most when the
  // keyboard is looked at, and once more at its end).
  void show_counts();
  const ui::EscapePoll& poll() const { return poll_; }

 private:
  Run run_;
  ui::EscapePoll poll_;
  uint32_t shown_recno_ = 0;  // the title line's record number: found records, or the other table's record
  uint32_t done_ = 0;
  uint32_t drawn_recno_ = UINT32_MAX;
  uint32_t drawn_done_ = 0;
};

}  // namespace database
