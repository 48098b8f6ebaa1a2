// The form editor's tests: a form drawn from lines of text, an answerer
// that stands in for the editor's boxes and dialogs, and keys pressed as
// the editor's screen passes them to its commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "tests/forms/forms_fixture.h"

namespace editor_test {

// Answers every question from a script and keeps a log of what was asked.
// A question without a scripted answer fails the test.
class ScriptedUi final : public editor::EditorUi {
 public:
  void beep() override { ++beeps; }
  bool confirm(const editor::MessageBox& box) override;
  void explain(const editor::MessageBox& box) override { log.push_back(std::string("explain:") + box.title); }
  void error(const char* text) override { log.push_back(std::string("error:") + text); }
  bool ask_yes_no(const char* question) override;
  void out_of_memory() override { log.push_back("out of memory"); }
  bool ask_description(char* text, int size) override;
  bool choose_form_path(std::string& path) override;
  bool ask_grid_steps(int& vertical, int& horizontal) override;
  int ask_palette_set() override;
  uint16_t ask_block_menu() override;
  int pick_character(const char* title) override;
  void wait_begin(const char* title, const char* text) override {
    log.push_back(std::string("wait:") + (title ? title : text));
  }
  void wait_end() override { log.push_back("wait end"); }
  bool print_setup() override;
  void print_form_once() override;
  void window_open(const char* title, int lines, int columns) override;
  void window_print(const std::string& text) override;
  uint16_t window_key() override;
  bool window_line(std::string& text, int size, const char* allowed) override;
  void window_close() override;
  bool ask_fields(const editor::Prompt& prompt, std::string* values) override;
  bool choose_file(const char* title, std::string& path) override;
  int resize_form() override;

  // Whether the log holds an entry.
  bool logged(const std::string& entry) const;

  std::deque<bool> yes_no;                          // confirm and ask_yes_no
  std::deque<std::optional<std::string>> descriptions;  // nullopt: Escape
  std::deque<std::optional<std::string>> paths;
  std::deque<std::optional<std::pair<int, int>>> grid_steps;
  std::deque<int> palette_sets;
  std::deque<uint16_t> block_menu_keys;
  std::deque<int> characters;
  std::deque<bool> print_choices;
  // What print_form_once saw: the form's kind and its first line.
  std::vector<std::pair<int, std::string>> printed;
  int beeps = 0;
  std::vector<std::string> log;  // "confirm:Title", "ask:question", ...
  std::vector<std::pair<int, int>> grid_offers;  // the steps each grid dialog offered

  // The text windows: the keys and lines answered in them (nullopt:
  // Escape), and everything printed into them, each window's text after
  // "[title]".
  std::deque<uint16_t> window_keys;
  std::deque<std::optional<std::string>> window_lines;
  std::string window_text;
  int windows_open = 0;
  std::vector<std::string> line_offers;  // "text/size/allowed" of each line asked
  // Prompts: the values answered, one a field (nullopt: Escape), and what
  // each prompt offered ("Title:value|value").
  std::deque<std::optional<std::vector<std::string>>> field_answers;
  std::vector<std::string> field_offers;
  std::vector<int> field_sizes;  // the sizes of the last prompt's fields
  std::deque<std::optional<std::string>> files;  // the file selectors' answers
  // Resize Form: the size taken (nullopt: Escape).
  std::deque<std::optional<std::pair<int, int>>> sizes;
  std::vector<std::string> chart_titles;
};

// CP437 text from UTF-8 (each character one byte), and back.
std::string cp437(const std::string& utf8);
std::string utf8(const std::string& cp437_text);

class EditorTest : public forms_test::FormsTest {
 protected:
  void TearDown() override;
  // A master form of these lines (UTF-8, padded to columns), the editor
  // started on it.
  void start(const std::vector<std::string>& lines, int columns);
  // A blank form of lines by columns, the editor started on it.
  void start_blank(int lines, int columns);
  // One key's command, as the screen runs it.
  void press(editor::EditorCommand command);
  void press(editor::EditorCommand command, int times);
  // Characters typed, one key each.
  void type_text(const std::string& utf8_text);
  // The cursor to a form position.
  void go(int line, int column);
  // Marks the block from one corner to the other, as Alt-S and Alt-E do.
  void mark(int top, int left, int bottom, int right);
  // A key pressed at one end of a line, then at the other (F5, F6).
  void line_ends(editor::EditorCommand key, int line1, int column1, int line2, int column2);
  // A line of the form as UTF-8, trailing blanks removed.
  static std::string line_text(int line);
  // The whole form, one UTF-8 line each (trailing blanks removed).
  static std::vector<std::string> form_text();
  static int cursor_line();
  static int cursor_column();

  editor::EditorState st;
  ScriptedUi ui;
};

}  // namespace editor_test
