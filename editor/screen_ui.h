// The form editor's questions on the screen: its boxes and dialogs, the
// text windows of its commands, the file selectors, the choosers of the
// line palette, the Ctrl+K menu and the grid, and the character chart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_ui.h"
#include "ui/window.h"

namespace editor {

// The help pages of the editor's screens (F1).
constexpr int EDITOR_HELP_FIRST = 360;  // the editor itself: 360 to 364
constexpr int EDITOR_HELP_COUNT = 5;
constexpr int ATTRIBUTES_HELP_LOCATION = 366;  // attributes and fonts of a block

class ScreenUi : public EditorUi {
 public:
  ScreenUi();

  void beep() override;
  bool confirm(const MessageBox& box) override;
  void explain(const MessageBox& box) override;
  void error(const char* text) override;
  bool ask_yes_no(const char* question) override;
  void out_of_memory() override;
  bool ask_description(char* text, int size) override;
  bool choose_form_path(std::string& path) override;
  bool ask_grid_steps(int& vertical, int& horizontal) override;
  int ask_palette_set() override;
  uint16_t ask_block_menu() override;
  int pick_character(const char* title) override;
  void wait_begin(const char* title, const char* text) override;
  void wait_end() override;
  // Printing belongs to a layer above the editor: without it, Print Form
  // beeps and prints nothing.
  bool print_setup() override;
  void print_form_once() override;
  void window_open(const char* title, int lines, int columns) override;
  void window_print(const std::string& text) override;
  uint16_t window_key() override;
  bool window_line(std::string& text, int size, const char* allowed) override;
  void window_close() override;
  bool ask_fields(const Prompt& prompt, std::string* values) override;
  bool choose_file(const char* title, std::string& path) override;
  int resize_form() override;
  bool take_screen_written() override;

 private:
  std::vector<int> help() const;
  ui::Window window_;    // the text window of a command
  ui::Window waiting_;   // the window of a long command at work
  std::string text_dir_;  // where Read and Write look first
  bool screen_written_ = false;
};

}  // namespace editor
