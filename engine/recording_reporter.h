// A Reporter for tests: it keeps every message, wait and status-line number,
// and answers network waits and Esc checks from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/reporter.h"

namespace engine {

class RecordingReporter final : public Reporter {
 public:
  struct Wait {
    std::string file;
    std::string text;
  };

  std::vector<std::string> errors;
  std::vector<Wait> waits;          // calls with a file
  int closes = 0;                   // calls without a file
  std::vector<int32_t> record_numbers;
  std::vector<std::pair<uint32_t, uint32_t>> progress;
  std::vector<std::string> work_messages;

  // How many network waits are answered WAIT_RETRY before the user gives up
  // (each wait also lets the clock run a second, as the real notice does).
  int retries_before_giving_up = 0;
  // Called at each network wait before it answers, e.g. to let a lock go.
  std::function<void(const Wait&)> on_wait;
  // Answers of check_escape, front first; 0 once empty.
  std::deque<int> escapes;

  void error_box(const std::string& message) override { errors.push_back(message); }
  int network_wait(const std::string& file, const std::string& text) override;
  int check_escape() override;
  void show_progress(uint32_t n, uint32_t total) override { progress.emplace_back(n, total); }
  void show_record_number(int32_t recno) override { record_numbers.push_back(recno); }
  void work_message(const std::string& text) override { work_messages.push_back(text); }

  // The last error message, or "" when none.
  std::string last_error() const { return errors.empty() ? std::string() : errors.back(); }
  void clear();

 private:
  int retried_ = 0;
};

// Installs a reporter for the life of a scope and puts the previous back.
class ScopedReporter {
 public:
  explicit ScopedReporter(Reporter& r) : previous_(set_reporter(&r)) {}
  ~ScopedReporter() { set_reporter(previous_); }
  ScopedReporter(const ScopedReporter&) = delete;
  ScopedReporter& operator=(const ScopedReporter&) = delete;

 private:
  Reporter* previous_;
};

}  // namespace engine
