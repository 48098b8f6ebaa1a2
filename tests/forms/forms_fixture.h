// A clean form and workspace for each test: a scratch directory, the
// screen on a headless display, form memory of a chosen capacity, and keys
// that answer every question and remember what the screen showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/recording_reporter.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/config/settings_fixture.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/files.h"

namespace forms_test {

// Answers each key read from a script (then with default_key), and keeps
// the screen text at every read, so that a test sees each message.
class AnsweringKeys final : public platform::KeySource {
 public:
  bool key_waiting() override { return false; }
  uint16_t read_key() override;
  void answer(std::initializer_list<uint16_t> keys) { script.insert(script.end(), keys); }
  // Text typed, one key a character.
  void type(const std::string& text) { script.insert(script.end(), text.begin(), text.end()); }
  // True when some screen at a key read held text.
  bool shown(const std::string& text) const;
  // How many screens at key reads held text.
  int times_shown(const std::string& text) const;
  // Runs check (once) when key of the script is read, so that a test sees
  // the program in the middle of a command.
  void on_key(uint16_t key, std::function<void()> check) { watches.emplace_back(key, std::move(check)); }

  std::deque<uint16_t> script;
  uint16_t default_key = ' ';
  std::vector<std::string> screens;  // CP437 rows joined by "\n"
  std::vector<std::pair<uint16_t, std::function<void()>>> watches;
};

using engine_test::field;
using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::write_file;

class FormsTest : public testing_support::SettingsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // Keys for the script: text typed, then the keys given.
  void type(const std::string& text) { answers.type(text); }
  void keys(std::initializer_list<uint16_t> ks) { answers.answer(ks); }
  // Form memory of lines by columns, a form of the given text lines (each
  // padded with blanks to columns) as a master form.
  void use_capacity(int lines, int columns);
  void set_form(const std::vector<std::string>& lines, int columns);
  // The form's characters of one line.
  static std::string form_line(int line);
  // Loads, prepares and finds the fields of a form.
  int prepare_and_find();

  AnsweringKeys answers;
  engine::RecordingReporter rec;
  std::string dir;

 private:
  platform::KeySource* previous_keys_ = nullptr;
  engine::Reporter* previous_reporter_ = nullptr;
};

}  // namespace forms_test
