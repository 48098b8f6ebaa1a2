// The document viewer: the page of 23 lines under the title, the status
// line, and the commands that scroll, jump, find and copy.
#pragma once

#include <cstdint>

#include "bulletin/document.h"
#include "bulletin/field.h"
#include "bulletin/keys.h"
#include "bulletin/screen.h"

namespace bulletin {

constexpr int PAGE_ROWS = 23;      // document rows 1..23
constexpr int PAGE_STEP = 22;      // PgUp and PgDn
constexpr int OFFSET_STEP = 20;    // Left and Right
constexpr int OFFSET_MAX = 1020;
constexpr int SEARCH_MAX = 63;
constexpr int LINE_ENTRY_MAX = 4;
constexpr int COPY_NAME_MAX = 64;
constexpr int STATUS_ROW = 24;

struct Viewer {
  const Document* doc = nullptr;
  Screen* screen = nullptr;
  Keyboard* keys = nullptr;

  int top_line = 0;   // document line on screen row 1
  int offset = 0;     // text characters skipped at the left of every line
  std::uint8_t colour = ATTR_NORMAL;
  bool insert_mode = false;

  InputBuffer line_entry = make_input_buffer(LINE_ENTRY_MAX);
  InputBuffer find_entry = make_input_buffer(SEARCH_MAX);
  InputBuffer name_entry = make_input_buffer(COPY_NAME_MAX);
  std::uint8_t search[SEARCH_MAX + 1] = {};  // upper-cased, zero-ended
  int search_length = 0;
};

void viewer_init(Viewer& v, const Document& doc, Screen& screen, Keyboard& keys);

// Start-up: the starting colour, the first page and the status line.
void viewer_start(Viewer& v);

// Runs one key; false when the key ended the program (Esc).
bool viewer_command(Viewer& v, int key);

// Start-up, then keys until Esc.
void run_viewer(Viewer& v);

// Pieces the commands are made of.
void draw_page(Viewer& v);
void draw_status(Viewer& v);

// The three passes of Find (with_top) or Continue (without): true when a
// line matched, with `line` and the match position `column` in it.
bool find_text(const Viewer& v, bool with_top, int& line, int& column);
bool find_bookmark(const Viewer& v, std::uint8_t mark, int& line, int& column);

}  // namespace bulletin
