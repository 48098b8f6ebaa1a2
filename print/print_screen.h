// What a print run shows and asks on the screen: the print status window,
// the LaserJet download window, the Critical Print Error dialog and the
// abandon question.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/print_job.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace print {

// The Critical Print Error dialog for a destination that is not ready:
// R, I or A (Esc abandons). It beeps and empties the keyboard each time.
NotReadyChoice critical_print_error(const std::string& destination, const std::string& reason);

// When a key is waiting: beeps, empties the keyboard and asks whether to
// abandon printing. False at once when no key is waiting.
bool abandon_printing_asked();

// Only the questions of a run, for output that has no status window of
// its own (the field definitions, the printer reset).
class PrintQuestions final : public PrintMonitor {
 public:
  NotReadyChoice printer_not_ready(const std::string& destination, const std::string& reason) override {
    return critical_print_error(destination, reason);
  }
  bool abandon_requested() override { return abandon_printing_asked(); }
};

// The screen side of a print run. The status window opens with the first
// text shown and closes when the object goes; so do the other windows.
class PrintScreen final : public PrintMonitor {
 public:
  PrintScreen();
  ~PrintScreen() override;
  PrintScreen(const PrintScreen&) = delete;
  PrintScreen& operator=(const PrintScreen&) = delete;

  NotReadyChoice printer_not_ready(const std::string& destination, const std::string& reason) override;
  bool abandon_requested() override;
  void show_text(const std::string& text) override;
  void show_copy(int copy, int copies, uint32_t records) override;
  void show_line(int line) override;
  void show_records(uint32_t records) override;
  void show_pass(const std::string& text) override;
  void notice(const std::string& text) override;
  void font_download_started(const std::string& program) override;
  void font_download_ended() override;
  void download_opened(const std::string& looking, const std::string& sending) override;
  void download_looking_for(const std::string& file) override;
  void download_sent(int number) override;
  void download_missing(const std::string& text) override;
  void download_closed() override;

  // The status window's lines as they are shown (the last ones that fit).
  std::vector<std::string> status_lines() const;
  // Closes the windows before the summary of the run is shown.
  void close();
  // A multi-record run also counts the records printed on the title line.
  bool count_on_title_line = false;

 private:
  void open_status();
  void draw_status();
  void draw_download();
  void close_windows();

  ui::UiScope scope_{1};
  ui::Window status_;
  ui::Window download_;
  ui::Window font_window_;
  std::vector<std::string> log_{""};  // the texts, line by line
  std::string progress_;  // "Printing copy ..." or "Records printed: ..."
  std::string detail_;    // "Printing line: n" or the LaserJet pass
  std::string looking_;   // the download window's two lines and its note
  std::string sending_;
  std::string missing_;
  std::string looking_file_;
};

}  // namespace print
