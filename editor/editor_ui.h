// What the editor's commands ask of the screen: beeps, explanation boxes
// and questions, text windows, prompts, file selectors and the choosers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace editor {

class EditorUi;
struct EditorState;

// Every command of the editor has this form, so that a key table names it.
using EditorCommand = void (*)(EditorState&, EditorUi&);

// A box of explanation lines under a title, with the question asked
// below them (none for a box that only explains). A confirmation is shown
// only from its message level up; below it the command acts at once.
struct MessageBox {
  const char* title;
  std::span<const char* const> lines;
  const char* question;  // null: the box only explains, until a key
  int16_t level;         // the lowest message level that shows it
};

// One field of a prompt: its label and the most characters it takes.
struct PromptField {
  const char* label;
  int16_t size;
};

// A dialog of fields under a title, with lines of explanation above them.
struct Prompt {
  const char* title;
  std::span<const char* const> lines;
  std::span<const PromptField> fields;
};

class EditorUi {
 public:
  virtual ~EditorUi() = default;

  virtual void beep() = 0;
  // The box and its question: true for Y.
  virtual bool confirm(const MessageBox& box) = 0;
  // The box without a question, until a key.
  virtual void explain(const MessageBox& box) = 0;
  // A message box (with "Press any key to continue ... ").
  virtual void error(const char* text) = 0;
  // A yes-or-no question on one line: true for Y.
  virtual bool ask_yes_no(const char* question) = 0;
  // The standard out-of-memory message.
  virtual void out_of_memory() = 0;

  // "Enter form description:" in a dialog titled "Save Form File", editing
  // text (at most size - 1 characters); false on Escape.
  virtual bool ask_description(char* text, int size) = 0;
  // The file selector titled "Save Form File" for a form file, starting
  // from path; path becomes the one chosen, without its extension. False
  // on Escape.
  virtual bool choose_form_path(std::string& path) = 0;
  // "Draw Grid Using Marked Block": the two steps, offered as they stand;
  // false on Escape.
  virtual bool ask_grid_steps(int& vertical, int& horizontal) = 0;
  // " Line Graphics Default Palette ": the set chosen (1 to 4), or 0 on Escape.
  virtual int ask_palette_set() = 0;
  // The "Ctrl+K Block Menu" box: the key answered.
  virtual uint16_t ask_block_menu() = 0;
  // The character chart under a title: the character chosen, or -1.
  virtual int pick_character(const char* title) = 0;

  // A window that says a long command is at work, until wait_end; with
  // a null title the text stands on the message line instead.
  virtual void wait_begin(const char* title, const char* text) = 0;
  virtual void wait_end() = 0;

  // Print setup for the form: true when the user chose to print.
  virtual bool print_setup() = 0;
  // Prints the form (prepared for data) once through the print engine.
  virtual void print_form_once() = 0;

  // The text windows of the commands: a window of lines by columns (its
  // frame included) under a title (null: none), text printed into it as
  // it stands ("\n" begins a new line), keys and a line of text read in
  // it, until window_close. One window is open at a time.
  virtual void window_open(const char* title, int lines, int columns) = 0;
  virtual void window_print(const std::string& text) = 0;
  virtual uint16_t window_key() = 0;
  // A line typed at the window's cursor, starting from text: at most size
  // characters, each one of allowed unless that is null. False on Escape.
  virtual bool window_line(std::string& text, int size, const char* allowed) = 0;
  virtual void window_close() = 0;

  // The prompt's fields edited, starting from values (one a field); false
  // on Escape. The values come back without the fields' padding.
  virtual bool ask_fields(const Prompt& prompt, std::string* values) = 0;
  // The file selector under a title, for any file: path becomes the file
  // chosen. False on Escape.
  virtual bool choose_file(const char* title, std::string& path) = 0;
  // The Resize Form dialog of the form memory (forms::form_resize): 0 when
  // the form took the size asked, -10 on Escape, -1 when it could not open.
  virtual int resize_form() = 0;

  // True once after a question wrote on the screen outside a window of its
  // own (the message line), so that the editor draws its status lines again.
  virtual bool take_screen_written() { return false; }
};

// Asks the box's question when the message level shows it: true when the
// command may go on.
bool confirmed(const EditorState& st, EditorUi& ui, const MessageBox& box);

// A text window that closes when it goes out of scope.
class TextWindow {
 public:
  TextWindow(EditorUi& ui, const char* title, int lines, int columns) : ui_(ui) {
    ui_.window_open(title, lines, columns);
  }
  ~TextWindow() { ui_.window_close(); }
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  void print(const std::string& text) { ui_.window_print(text); }
  uint16_t key() { return ui_.window_key(); }
  bool line(std::string& text, int size, const char* allowed = nullptr) {
    return ui_.window_line(text, size, allowed);
  }
  // Reads keys until one of keys answers or Escape; with any_case a letter
  // answers in either case (and comes back upper-cased); Enter stands for
  // the key enter when that is not 0. Every other key beeps. The key, or
  // Escape.
  uint16_t choice(const char* keys, bool any_case = false, uint16_t enter = 0);

 private:
  EditorUi& ui_;
};

// printf into a string, for the texts of the windows.
std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace editor
