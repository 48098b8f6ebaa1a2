// What the printing tests share: form memory with a small form, a printer
// type, a monitor that records what a job tells and answers its questions,
// and byte strings compared with the first difference shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "engine/recording_reporter.h"
#include "forms/form.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "tests/support/files.h"
#include "tests/config/settings_fixture.h"

namespace print_test {

// Answers Retry, Ignore or Abandon from a script (then Abandon), and
// abandons printing at the nth question about it (0: never).
class RecordingMonitor final : public print::PrintMonitor {
 public:
  print::NotReadyChoice printer_not_ready(const std::string& destination, const std::string& reason) override;
  bool abandon_requested() override;
  void show_text(const std::string& text) override { texts += text; }
  void show_copy(int copy, int copies, uint32_t) override { copy_lines.push_back({copy, copies}); }
  void show_pass(const std::string& text) override { passes.push_back(text); }
  void notice(const std::string& text) override { notices.push_back(text); }
  void font_download_started(const std::string& program) override { downloads.push_back(program); }
  void download_opened(const std::string& looking, const std::string& sending) override {
    windows.push_back(looking + "|" + sending);
  }
  void download_looking_for(const std::string& file) override { looked_for.push_back(file); }
  void download_sent(int number) override { sent.push_back(number); }
  void download_missing(const std::string& text) override { missing.push_back(text); }
  void download_closed() override { ++windows_closed; }

  std::deque<print::NotReadyChoice> answers;
  std::vector<std::string> not_ready;  // "destination | reason" of each question
  int abandon_at = 0;
  int abandon_questions = 0;
  std::function<bool()> abandon_if;  // when set, answers instead of abandon_at
  // Runs before each not-ready answer (a test makes the printer ready).
  std::function<void()> before_answer;
  std::string texts;
  std::vector<std::pair<int, int>> copy_lines;
  std::vector<std::string> passes;
  std::vector<std::string> notices;
  std::vector<std::string> downloads;
  // The LaserJet download windows: their lines, the files looked for, the
  // numbers sent and the texts about missing files.
  std::vector<std::string> windows;
  std::vector<std::string> looked_for;
  std::vector<int> sent;
  std::vector<std::string> missing;
  int windows_closed = 0;
};

// Makes dir the current directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

// Sets (or with null removes) an environment variable for the life of
// the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value);
  ~EnvSetting();
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Bytes as a string, built with + from pieces.
using Bytes = std::string;
inline Bytes bytes(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b += static_cast<char>(v);
  return b;
}
inline Bytes repeat(const Bytes& piece, int times) {
  Bytes b;
  for (int i = 0; i < times; ++i) b += piece;
  return b;
}
// Equal byte strings, or where they first differ, in hexadecimal.
::testing::AssertionResult same_bytes(const Bytes& actual, const Bytes& expected);

class PrintTest : public testing_support::SettingsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The printer type with its built-in defaults.
  static void use_type(char type);
  // A form of these text lines, each padded with blanks to columns, no
  // attributes, as it is printed (prepared for data).
  static void set_form(const std::vector<std::string>& lines, int columns);
  static void cell(int line, int column, uint8_t ch, forms::CellAttr attr = 0);
  static void attr(int line, int column, forms::CellAttr attr);
  // A run of records through a print file: the form printed records
  // times (calling between(job, i) before record i > 0), the file's bytes.
  Bytes print_run(int records = 1, const std::function<void(print::PrintJob&, int)>& between = nullptr);
  print::JobSummary summary;

  testing_support::TempDir tmp;
  engine::RecordingReporter reporter;
  RecordingMonitor monitor;
  print::PrintOptions options;

 private:
  engine::Reporter* previous_reporter_ = nullptr;
};

}  // namespace print_test
