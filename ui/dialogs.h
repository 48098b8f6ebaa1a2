// The dialog window that prompts and messages share, and the standard
// message boxes and questions.
#pragma once

#include <cstdint>
#include <string>

#include "ui/window.h"

namespace ui {

// The one dialog window, and the inside row after the command's own lines
// (messages are written from message_row + 1).
extern Window work_window;
extern uint8_t message_row;

bool work_window_shown();
// Writes text at row, col of the work window in the message colours.
void work_print_at(int row, int col, const char* text);
// Blanks count inside lines from row (the last one a column short, so that
// nothing scrolls); work_clear_below blanks from row to the last line.
void work_clear_lines(int row, int count);
void work_clear_below(int row);

// The width of a message box for text: the first line plus margin (plus 2
// when there are more lines), within 40..78.
int message_width(const std::string& text, int margin);

// An error in the work window: "ERROR: text." and a key.
void error_line(const char* text);
// An error in the work window when it fits, else in a box of its own.
void error_box(const char* text);
// The same with a second line; callers push the interface state.
void error_box2(const char* text, const char* detail);
// Asks text followed by "? " until one of keys (upper case; empty: any
// key) is pressed; returns that key.
uint16_t ask_keys(const char* keys, const char* text, const char* title);
// 1 when the answer to "text (Y/N)?" is Y; N and Esc answer no.
int ask_yes_no(const char* text);

void msg_out_of_memory();

// Text on the plain screen, outside the program's own screen (before it
// starts), then one key.
void plain_message(const std::string& text);

// The box title form: 0x10, a blank, the text and 0x11.
std::string box_title(const std::string& text);

void dialogs_reset();

}  // namespace ui
