// The engine's reports shown with the program's dialogs: errors, the
// network notice, the Esc check, progress and the record number.
#pragma once

#include "engine/reporter.h"

namespace ui {

class DialogReporter final : public engine::Reporter {
 public:
  void error_box(const std::string& message) override;
  void error_box2(const std::string& text, const std::string& detail) override;
  int network_wait(const std::string& file, const std::string& text) override;
  int check_escape() override;
  void show_progress(uint32_t n, uint32_t total) override;
  void show_record_number(int32_t recno) override;
};

}  // namespace ui
