// Print Form of the form editor.
#include "print/editor_print.h"

#include <string>

#include "config/config_record.h"
#include "print/output.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "ui/dialogs.h"

namespace print {

namespace {

// The questions of a print job on the screen: a printer that is not ready
// and Escape pressed while it prints.
class ScreenMonitor final : public PrintMonitor {
 public:
  NotReadyChoice printer_not_ready(const std::string& destination, const std::string& reason) override {
    const std::string text = destination + " is not ready" + (reason.empty() ? "" : " (" + reason + ")") +
                             ".  R)etry, I)gnore or A)bandon";
    switch (ui::ask_keys("RIA\x1b", text.c_str(), "Printer Not Ready")) {
      case 'R':
        return NotReadyChoice::retry;
      case 'I':
        return NotReadyChoice::ignore;
      default:
        return NotReadyChoice::abandon;
    }
  }
  bool abandon_requested() override { return ui::check_escape() == 1; }
  void notice(const std::string& text) override { ui::error_box(text.c_str()); }
};

}  // namespace

bool editor_print_setup() {
  reset_print_options();
  return ui::ask_yes_no("Print this form with its print options") == 1;
}

void editor_print_form() {
  const config::ConfigRecord& config = config::active_config;
  PortOutput output(config.printer_port);
  ScreenMonitor monitor;
  JobSummary summary;
  print_current_form(config, print_options, output, monitor, &summary);
  // The user who abandoned knows; other failures are told.
  if (summary.failed && !summary.abandoned && !summary.error.empty()) ui::error_box(summary.error.c_str());
}

}  // namespace print
