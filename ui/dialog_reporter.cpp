// The engine's reports through the dialogs.
#include "ui/dialog_reporter.h"

#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace ui {

void DialogReporter::error_box(const std::string& message) { ui::error_box(message.c_str()); }

void DialogReporter::error_box2(const std::string& text, const std::string& detail) {
  ui::ui_push(1);
  ui::error_box2(text.c_str(), detail.c_str());
  ui::ui_pop();
}

int DialogReporter::network_wait(const std::string& file, const std::string& text) {
  return ui::network_wait(file.c_str(), text.c_str());
}

int DialogReporter::check_escape() { return ui::check_escape(); }

void DialogReporter::show_progress(uint32_t n, uint32_t total) { ui::show_progress(n, total); }

void DialogReporter::show_record_number(int32_t recno) {
  // The record field of the title line: line 0 from column 65.
  const Palette& c = colours();
  ui::screen_printf_at(0, 65, ui::make_attr(c.second_bg, c.main_fg), "%-13lu",
                       static_cast<unsigned long>(recno < 0 ? 0 : recno));
}

}  // namespace ui
