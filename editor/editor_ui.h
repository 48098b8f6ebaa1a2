// What the editor's commands ask of the screen: beeps, explanation boxes
// and questions, the save dialogs, and the small choosers of the commands.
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

  // A window that says a long command is at work, until wait_end.
  virtual void wait_begin(const char* title, const char* text) = 0;
  virtual void wait_end() = 0;

  // Print setup for the form: true when the user chose to print.
  virtual bool print_setup() = 0;
  // Prints the form (prepared for data) once through the print engine.
  virtual void print_form_once() = 0;
};

// Asks the box's question when the message level shows it: true when the
// command may go on.
bool confirmed(const EditorState& st, EditorUi& ui, const MessageBox& box);

}  // namespace editor
