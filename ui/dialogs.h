// The dialog window that prompts and messages share, progress and the Esc
// check, the message boxes and questions, the network notice, message
// pages and the standard messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

// The one dialog window, and the inside row after the command's own lines
// (messages are written from message_row + 1).
extern Window work_window;
extern uint8_t message_row;

bool work_window_shown();
// Opens the work window for a command's own lines: height lines, width
// within 40..78, the title framed on the top border.
void work_open(int height, int width, const char* title);
// The same window made and not shown, for callers that fill its contents
// first; a hidden work window is replaced.
void work_create(int height, int width, const char* title);
void work_close();
// A small notice in the work window holding " text."; nothing when the
// work window is already up. notice_close clears the message lines and
// closes the window when the notice opened it.
void notice_open(const char* title, const char* text);
void notice_close();
// Writes text at row, col of the work window in the message colours, on
// the screen or into its contents.
void work_print_at(int row, int col, const char* text);
void work_buffer_print_at(int row, int col, const char* text);
// Blanks count inside lines from row (the last one a column short, so that
// nothing scrolls); work_clear_below blanks from row to the last line.
void work_clear_lines(int row, int count);
void work_clear_below(int row);

// "Processing record n of total." on the line above the messages, the
// number updated in place.
void show_progress(uint32_t n, uint32_t total);
// "Scanning n." on the same line.
void show_scanning(uint32_t n);
// 1 when Esc was pressed and the user confirmed it; other waiting keys are
// dropped; 0 at once when no key is waiting.
int check_escape();

// The width of a message box for text: the first line plus margin (plus 2
// when there are more lines), within 40..78.
int message_width(const std::string& text, int margin);

// A note in the work window ("text." and a key); nothing without it.
void note(const char* text);
// An error in the work window: "ERROR: text." and a key.
void error_line(const char* text);
// An error in the work window when it fits, else in a box of its own.
void error_box(const char* text);
// The same with a second line; callers push the interface state.
void error_box2(const char* text, const char* detail);
// 1 when "text (Y/N)?" is answered Y; N and Esc answer no.
int warning_yes_no(const char* text);
// Asks "text? " until one of keys (upper case; empty: any key below 256)
// is pressed; returns that key. title nullptr: "Question".
uint16_t ask_keys(const char* keys, const char* text, const char* title);
// 1 when the answer to "text (Y/N)?" is Y; N and Esc answer no.
int ask_yes_no(const char* text);
// 2 on M, 1 on Y, 0 otherwise, for "text (Yes/No/Modify)?".
int ask_yes_no_modify(const char* text);
// "text (Y/N)? " in the work window; 0 without asking when it is not up.
int ask_yes_no_line(const char* text);

// The notice while another user holds a file: with a file, shows the
// notice (once) and waits about a second for a key: 0 to try again, -10
// after Esc. With an empty file it takes the notice down and gives -10.
int network_wait(const char* file, const char* text);
bool network_notice_up();

// A small box of short notes beside other screens.
void info_box_open(int row, int col, int height, const char* text, int width);
void info_box_close();

// window_create with the plain opening and the double border; on a memory
// shortage the window is released, the out-of-memory message shown, and
// the result is not 0.
int window_open_checked(int top, int left, int bottom, int border_attr, int text_attr, int right, Window* win);

// The standard messages.
void msg_out_of_memory();
void msg_record_too_long();
void msg_max_indexes();
void msg_no_indexes();
void msg_index_already_listed(const char* name);
int confirm_overwrite(const char* path);
int confirm_close_for_fields();
void msg_cannot_update_record();
void msg_database_empty();
void msg_names_dont_match();
void msg_no_files_found();
void msg_no_records_match();
void msg_record_not_found();
void msg_write_error(const char* path);
void msg_form_required();
void msg_database_required();

// Text on the plain screen, outside the program's own screen (before it
// starts), then one key.
void plain_message(const std::string& text);

// The box title form: 0x10, a blank, the text and 0x11.
std::string box_title(const std::string& text);

void dialogs_reset();

}  // namespace ui
