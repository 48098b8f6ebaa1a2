// Drawing the document and running the viewer's commands.
#include "bulletin/viewer.h"

#include <cstdio>

#include "bulletin/copy.h"

namespace bulletin {
namespace {

// Turns a loaded document into a page on an 80-column cell screen and changes that page one key at
// a time. run_viewer fetches keys and hands them to viewer_command, which updates the shared
// Viewer, redraws the page or scrolls one row, and rewrites the status row unless the key was Esc.
// Drawing also changes state: draw_line obeys the tilde codes in the text and leaves the last
// colour in v.colour, where the next line, page or prompt picks it up. viewer_init must come
// first, since the drawing and command code follows the pointers it stores.
bool is_hex(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
         (c >= 'a' && c <= 'f');
}

// Needs a digit that passed is_hex, as nothing is rejected here. The tests rely on ASCII order:
// 'b' lies above both '9' and 'F' and gives 'b' - 'a' + 10 = 11.
int hex_value(std::uint8_t c) {
  if (c <= '9') return c - '0';
  if (c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

bool is_line_end(std::uint8_t c) { return c == '\r' || c == '\n'; }

std::uint8_t upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

// Lines drawn and searched; the final table entry is only the end mark.
int line_count(const Viewer& v) { return v.doc->line_entries - 1; }

// The bytes of line i up to (not including) its CR or LF.
struct LineSpan {
  const std::uint8_t* bytes;
  int length;
};

// Entry i + 1 bounds line i, so i must be below line_count. Both ends are cut to text_length,
// which turns an entry past the text into an empty line. The bytes point into the document and
// have no closing zero.
LineSpan line_span(const Viewer& v, int i) {
  const Document& d = *v.doc;
  int start = d.lines[i];
  int end = d.lines[i + 1];
  if (end > d.text_length) end = d.text_length;
  if (start > end) start = end;
  int n = 0;
  while (start + n < end && !is_line_end(d.text[start + n])) ++n;
  return LineSpan{d.text + start, n};
}

int clamp_top(const Viewer& v, int top) {
  const int entries = v.doc->line_entries;
  if (top < 0 || entries <= PAGE_ROWS) return 0;
  if (top > entries - 24) return entries - 24;
  return top;
}

// Leaves colour untouched when the text does not open with a tilde and two hex digits, so the
// caller sets a default first. "~1F" gives 1 * 16 + 15 = 31.
bool starting_colour(const Document& d, std::uint8_t& colour) {
  if (d.text_length < 3 || d.text[0] != '~' || !is_hex(d.text[1]) ||
      !is_hex(d.text[2])) {
    return false;
  }
  colour = static_cast<std::uint8_t>(hex_value(d.text[1]) * 16 +
                                     hex_value(d.text[2]));
  return true;
}

// An offset inside a code shows its remains: "~1FHi" at offset 1 comes out as "1FHi". Codes left
// of the offset or past the last column drawn do not change v.colour. Cells the text does not
// reach are not written, which is why draw_page blanks the rows beforehand.
void draw_line(Viewer& v, int row, int index) {
  if (index >= line_count(v)) return;
  LineSpan line = line_span(v, index);
  // The offset counts raw characters, tilde codes included.
  if (line.length < v.offset) return;
  const std::uint8_t* t = line.bytes;
  int p = v.offset;
  int col = 0;
  while (col < SCREEN_COLS && p < line.length) {
    std::uint8_t c = t[p];
    if (c != '~') {
      put_cell(*v.screen, row, col++, c, v.colour);
      ++p;
      continue;
    }
    // Past the end next becomes 0, which is no tilde, hex digit or '#', so a tilde that ends a
    // line is drawn as itself.
    std::uint8_t next = p + 1 < line.length ? t[p + 1] : 0;
    if (next == '~') {
      put_cell(*v.screen, row, col++, '~', v.colour);
      p += 2;
    } else if (is_hex(next)) {
      std::uint8_t low = p + 2 < line.length ? t[p + 2] : 0;
      if (is_hex(low)) {
        v.colour = static_cast<std::uint8_t>(hex_value(next) * 16 + hex_value(low));
        p += 3;
      } else {
        p += 2;  // a tilde and one digit are dropped
      }
    } else if (next == '#') {
      p += 3;  // a bookmark is not shown
    } else {
      put_cell(*v.screen, row, col++, '~', v.colour);
      ++p;
    }
  }
}

// Only the document side is upper-cased, so what must already be in capitals, as command_find
// stores it.
bool text_at(const LineSpan& line, int pos, const std::uint8_t* what, int n) {
  if (pos + n > line.length) return false;
  for (int k = 0; k < n; ++k) {
    if (upper(line.bytes[pos + k]) != what[k]) return false;
  }
  return true;
}

// Compares raw bytes, codes included: "AB" is not found in "A~1FB", while "1F" is. A from past the
// end gives -1.
int find_in_line(const LineSpan& line, int from, const std::uint8_t* what, int n) {
  for (int pos = from; pos + n <= line.length; ++pos) {
    if (text_at(line, pos, what, n)) return pos;
  }
  return -1;
}

// Tilde pairs are stepped over together, so "~~#1" holds no bookmark, just as draw_line shows it
// as "~#1". The result is the position of the tilde.
int bookmark_in_line(const LineSpan& line, int from, std::uint8_t mark) {
  const std::uint8_t* t = line.bytes;
  int pos = from;
  while (pos + 2 < line.length) {
    if (t[pos] == '~' && t[pos + 1] == '~') {
      pos += 2;  // a shown tilde never starts a bookmark
    } else if (t[pos] == '~' && t[pos + 1] == '#' && t[pos + 2] == mark) {
      return pos;
    } else {
      ++pos;
    }
  }
  return -1;
}

// The passes shared by Find, Continue and the bookmarks: the top line from
// just after the offset (Find and bookmarks only), the lines below it to
// the end, then from the second line of the document round to the top line.
template <typename Match>
bool three_passes(const Viewer& v, bool with_top, Match match, int& line,
                  int& column) {
  const int lines = line_count(v);
  const int top = v.top_line;
  // Go to line accepts the number of the end mark, so top_line can equal line_count; there is then
  // no top line to look in.
  if (with_top && top < lines) {
    // Starting one past the offset moves a repeated bookmark key on: a mark found at 40 sets the
    // offset to 40, and the next search begins at 41.
    column = match(line_span(v, top), v.offset + 1);
    if (column >= 0) {
      line = top;
      return true;
    }
  }
  for (int i = top + 1; i < lines; ++i) {
    column = match(line_span(v, i), 0);
    if (column >= 0) {
      line = i;
      return true;
    }
  }
  for (int i = 1; i <= top && i < lines; ++i) {
    column = match(line_span(v, i), 0);
    if (column >= 0) {
      line = i;
      return true;
    }
  }
  return false;
}

// Writes a prompt on the status row as teletype output and leaves the
// cursor at column 0 of that row for the caller to place the field.
void status_prompt(Viewer& v, const char* prompt) {
  Screen& s = *v.screen;
  s.cursor_row = STATUS_ROW;
  teletype(s, '\r');
  teletype_text(s, prompt);
  while (s.cursor_col < SCREEN_COLS - 1) teletype(s, ' ');
}

// Accepted entries are one to four digits after optional blanks, ended by
// a blank or the end; -1 for anything else.
int parse_line_number(const std::string& entry) {
  std::size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  int value = 0;
  int digits = 0;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9') {
    // Stopping at the fifth digit keeps the value within 9999. Leading zeros count, so "00012" is
    // refused.
    if (++digits > LINE_ENTRY_MAX) return -1;
    value = value * 10 + (entry[i] - '0');
    ++i;
  }
  if (digits == 0) return -1;
  if (i < entry.size() && entry[i] != ' ') return -1;
  return value;
}

// Numbers count from 1, and 0 also means the first line: 50 puts line index 49 on row 1. clamp_top
// is not applied, so a number near the end leaves the rows below the text empty.
bool command_go_to_line(Viewer& v) {
  status_prompt(v, "Enter line number:");
  v.screen->cursor_col = 19;
  if (!edit_field(*v.screen, *v.keys, v.line_entry, v.insert_mode)) return false;
  int n = parse_line_number(field_text(v.line_entry));
  if (n < 0 || n > v.doc->line_entries) return false;
  v.top_line = n > 0 ? n - 1 : 0;
  return true;
}

// An abandoned or empty entry returns before search is touched, so Continue goes on with the
// previous string. A new string replaces it even when it is not found.
bool command_find(Viewer& v) {
  status_prompt(v, "Enter string:");
  v.screen->cursor_col = 15;
  if (!edit_field(*v.screen, *v.keys, v.find_entry, v.insert_mode)) return false;
  int n = field_length(v.find_entry);
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    v.find_entry.bytes[1 + i] = upper(v.find_entry.bytes[1 + i]);
    v.search[i] = v.find_entry.bytes[1 + i];
  }
  v.search[n] = 0;
  v.search_length = n;
  int line, column;
  if (!find_text(v, true, line, column)) return false;
  v.top_line = line;
  v.offset = 0;
  return true;
}

bool command_continue(Viewer& v) {
  int line, column;
  if (!find_text(v, false, line, column)) return false;
  v.top_line = line;
  v.offset = 0;
  return true;
}

// The function keys lie 0x100 apart: F1 gives mark '1', and F10 gives 10 % 10, so '0'. The offset
// moves to the bookmark's tilde, which is not shown, so the text after the mark starts at the left
// edge.
bool command_bookmark(Viewer& v, int key) {
  int n = (key - KB_F1) / 0x100 + 1;
  std::uint8_t mark = static_cast<std::uint8_t>('0' + n % 10);
  int line, column;
  if (!find_bookmark(v, mark, line, column)) return false;
  v.top_line = line;
  v.offset = column;
  return true;
}

// The rows the copy prompt takes: its two lines, the empty one and the
// input line.
constexpr int COPY_PROMPT_FIRST_ROW = 2;
constexpr int COPY_PROMPT_LAST_ROW = 5;

// Returns nothing because the page needs redrawing either way: even a cancelled entry has
// overwritten the prompt rows.
void command_copy(Viewer& v) {
  Screen& s = *v.screen;
  // The prompt is written over the page: its rows are cleared first, or the
  // page's text would show around and between its words.
  for (int row = COPY_PROMPT_FIRST_ROW; row <= COPY_PROMPT_LAST_ROW; ++row) {
    fill_row(s, row, 0, SCREEN_COLS, v.colour);
  }
  s.cursor_row = COPY_PROMPT_FIRST_ROW;
  s.cursor_col = 0;
  teletype_text(s,
                "  If you want to write to a file enter the file name.\r\n"
                "  If you want to print the file enter LPT1 or LPT2\r\n"
                "\r\n"
                "  ENTER: ");
  if (!edit_field(s, *v.keys, v.name_entry, v.insert_mode)) return;
  // Failures are silent: the page simply comes back.
  copy_document(field_text(v.name_entry), v.doc->text, v.doc->text_length);
}

}  // namespace

// The fresh Viewer drops old entries, search and colour. Only addresses are stored, so the
// document, screen and keys must outlive the viewer.
void viewer_init(Viewer& v, const Document& doc, Screen& screen, Keyboard& keys) {
  v = Viewer{};
  v.doc = &doc;
  v.screen = &screen;
  v.keys = &keys;
}

// Rows are blanked in one loop and drawn in another so that the whole page gets the colour in
// force at the start; in a single loop a colour code on one line would change the blank cells of
// the rows below.
void draw_page(Viewer& v) {
  Screen& s = *v.screen;
  for (int row = 1; row <= PAGE_ROWS; ++row) fill_row(s, row, 0, SCREEN_COLS, v.colour);
  for (int col = 0; col < TITLE_WIDTH; ++col) {
    put_cell(s, 0, col, static_cast<std::uint8_t>(v.doc->title[col]), ATTR_BRIGHT);
  }
  for (int row = 1; row <= PAGE_ROWS; ++row) draw_line(v, row, v.top_line + row - 1);
}

// Line index 9999 reads Row=0000 and offset 1020 reads Col=021. With these fixed widths the text
// is 79 characters long and fits the row.
void draw_status(Viewer& v) {
  char text[SCREEN_COLS * 2];
  // Each counter shows its low decimal digits only.
  std::snprintf(text, sizeof text,
                "Esc=Quit,T=Print,F=Find,C=Cont,Keys=\x18,\x19,\x1a,\x1b"
                ",PgUp,PgDn,Home,End,Row=%04d,Col=%03d",
                (v.top_line + 1) % 10000, (v.offset + 1) % 1000);
  Screen& s = *v.screen;
  fill_row(s, STATUS_ROW, 0, SCREEN_COLS, ATTR_BRIGHT);
  for (int col = 0; col < SCREEN_COLS && text[col] != 0; ++col) {
    put_cell(s, STATUS_ROW, col, static_cast<std::uint8_t>(text[col]), ATTR_BRIGHT);
  }
  s.cursor_row = STATUS_ROW;
  s.cursor_col = 0;
  s.cursor = CursorShape::hidden;
}

bool find_text(const Viewer& v, bool with_top, int& line, int& column) {
  // An empty string would match at column 0 of every line.
  if (v.search_length == 0) return false;
  const std::uint8_t* what = v.search;
  const int n = v.search_length;
  return three_passes(
      v, with_top,
      [what, n](const LineSpan& l, int from) { return find_in_line(l, from, what, n); },
      line, column);
}

bool find_bookmark(const Viewer& v, std::uint8_t mark, int& line, int& column) {
  return three_passes(
      v, true,
      [mark](const LineSpan& l, int from) { return bookmark_in_line(l, from, mark); },
      line, column);
}

// The colour is set first because draw_page blanks the rows with it before draw_line reaches the
// code in the text.
void viewer_start(Viewer& v) {
  v.top_line = 0;
  v.offset = 0;
  starting_colour(*v.doc, v.colour);
  draw_page(v);
  draw_status(v);
}

bool viewer_command(Viewer& v, int key) {
  Screen& s = *v.screen;
  const int entries = v.doc->line_entries;
  bool redraw = false;

  if (key >= 'a' && key <= 'z') key -= 32;
  if (key >= KB_F1 && key <= KB_F10) {
    redraw = command_bookmark(v, key);
  } else {
    switch (key) {
      case KB_UP:
        if (v.top_line > 0) {
          --v.top_line;
          scroll_down(s, 1, PAGE_ROWS, v.colour);
          draw_line(v, 1, v.top_line);
        }
        break;
      case KB_DOWN:
        // The same limit as clamp_top: with 100 entries Down stops at 76, where the last line is
        // on row 23. After a jump beyond the limit it does nothing.
        if (entries > PAGE_ROWS && v.top_line < entries - 24) {
          ++v.top_line;
          scroll_up(s, 1, PAGE_ROWS, v.colour);
          draw_line(v, PAGE_ROWS, v.top_line + PAGE_ROWS - 1);
        }
        break;
      case KB_PGUP:
        if (v.top_line > 0) {
          // A step of 22 on 23 rows keeps one old line in view, unless the top cuts the step
          // short.
          v.top_line = clamp_top(v, v.top_line - PAGE_STEP);
          redraw = true;
        }
        break;
      case KB_PGDN:
        v.top_line = clamp_top(v, v.top_line + PAGE_STEP);
        redraw = true;
        break;
      case KB_LEFT:
        if (v.offset > 0) {
          v.offset = v.offset > OFFSET_STEP ? v.offset - OFFSET_STEP : 0;
          redraw = true;
        }
        break;
      case KB_RIGHT:
        if (v.offset < OFFSET_MAX) {
          // A bookmark can leave an offset that is no multiple of 20, so the step is cut at the
          // limit: 1010 goes to 1020.
          v.offset = v.offset + OFFSET_STEP < OFFSET_MAX ? v.offset + OFFSET_STEP
                                                         : OFFSET_MAX;
          redraw = true;
        }
        break;
      case KB_HOME:
        v.offset = 0;
        v.top_line = 0;
        // starting_colour may leave the colour as it is, so without this reset a document with no
        // opening code would keep the last colour drawn.
        v.colour = ATTR_NORMAL;
        starting_colour(*v.doc, v.colour);
        redraw = true;
        break;
      case KB_END:
        v.offset = 0;
        v.top_line = clamp_top(v, entries - 24);
        redraw = true;
        break;
      case 'N':
        redraw = command_go_to_line(v);
        break;
      case 'F':
        redraw = command_find(v);
        break;
      case 'C':
        redraw = command_continue(v);
        break;
      case 'T':
        command_copy(v);
        redraw = true;  // the copy prompt was written over the page
        break;
      case KB_ESC:
        // Esc returns before draw_status, which would write the status line back over the cleared
        // row.
        fill_row(s, STATUS_ROW, 0, SCREEN_COLS, ATTR_NORMAL);
        s.cursor_row = STATUS_ROW - 1;
        s.cursor_col = 0;
        s.cursor = CursorShape::hidden;
        return false;
      default:
        break;
    }
  }
  if (redraw) draw_page(v);
  // Runs even after a failed or cancelled command, and so replaces the prompt left on the status
  // row.
  draw_status(v);
  return true;
}

void run_viewer(Viewer& v) {
  viewer_start(v);
  while (viewer_command(v, v.keys->next_key(*v.screen))) {
  }
}

}  // namespace bulletin
