// How the engine talks to the user without knowing the screen: the shell
// installs a Reporter with the real dialogs, tests a recording one.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Results of network_wait.
constexpr int WAIT_RETRY = 0;
constexpr int WAIT_GIVEN_UP = -10;

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Shows a failure and waits for a key (the error box adds its period and
  // "Press any key to continue ...").
  virtual void error_box(const std::string& message) = 0;
  // The same with a second line, for the side-file messages that name a
  // file and then say what went wrong with it.
  virtual void error_box2(const std::string& text, const std::string& detail) {
    error_box(text + "\n " + detail);
  }
  // Called in the retry loop of a refused open or lock with the file and the
  // reason: WAIT_RETRY (after about a second) or WAIT_GIVEN_UP when the user
  // pressed Esc. Called with an empty file once the operation succeeded or
  // was abandoned, to take the notice down.
  virtual int network_wait(const std::string& file, const std::string& text) = 0;
  // 1 when Esc was pressed and the user confirmed the interruption, else 0.
  virtual int check_escape() = 0;
  // "Processing record n of total." while a long operation runs.
  virtual void show_progress(uint32_t n, uint32_t total) = 0;
  // The record number in the status line while records are being searched.
  virtual void show_record_number(int32_t recno) = 0;
  // A line for the work window while a long operation runs ("Sorting index
  // ..."); nothing is shown where there is no work window.
  virtual void work_message(const std::string& text) { (void)text; }
};

// What the engine does before the shell installs its dialogs: messages go
// to standard error, waits for another user last about a minute, Esc never
// comes, nothing is shown while working.
class StderrReporter final : public Reporter {
 public:
  void error_box(const std::string& message) override;
  int network_wait(const std::string& file, const std::string& text) override;
  int check_escape() override { return 0; }
  void show_progress(uint32_t, uint32_t) override {}
  void show_record_number(int32_t) override {}

 private:
  int waits_ = 0;
};

// The Reporter in use.
Reporter& reporter();
// Installs r (nullptr: back to the standard-error one); returns the previous.
Reporter* set_reporter(Reporter* r);

}  // namespace engine
