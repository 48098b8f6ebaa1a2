// Terminal screen and keys for bulletin, on ncursesw.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "bulletin/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bulletin/cp437.h"

namespace bulletin {

// How the terminal shows the 16 PC colours: as themselves, as eight with
// bold for the bright foregrounds, or as monochrome video attributes.
enum class ColourMode { sixteen, eight, mono };

struct TerminalState {
  SCREEN* screen = nullptr;
  ColourMode colours = ColourMode::mono;
  bool unicode = true;
  int erase = 127;
  short pairs[256] = {};  // colour pair for each attribute, 0 = none yet
  short next_pair = 1;
  const char* cursor_shape = nullptr;  // terminfo Ss and Se, when present
  const char* cursor_reset = nullptr;
  CursorShape shape_sent = CursorShape::hidden;
  bool too_small_shown = false;
  bool input_lost = false;
};

namespace {

struct KeyRow {
  int curses;
  int bios;
};

// One row per key the viewer knows; keypad keys count as their cursor keys.
constexpr KeyRow KEY_TABLE[] = {
    {KEY_UP, KB_UP},         {KEY_DOWN, KB_DOWN},     {KEY_LEFT, KB_LEFT},
    {KEY_RIGHT, KB_RIGHT},   {KEY_HOME, KB_HOME},     {KEY_END, KB_END},
    {KEY_FIND, KB_HOME},     {KEY_SELECT, KB_END},    {KEY_A1, KB_HOME},
    {KEY_C1, KB_END},        {KEY_PPAGE, KB_PGUP},    {KEY_NPAGE, KB_PGDN},
    {KEY_A3, KB_PGUP},       {KEY_C3, KB_PGDN},       {KEY_IC, KB_INS},
    {KEY_DC, KB_DEL},        {KEY_BACKSPACE, KB_BACKSPACE},
    {KEY_ENTER, KB_ENTER},
};

// Sequences that some terminal descriptions leave unbound (tmux sends
// \E[1~ and \E[4~ for Home and End whatever TERM says, and so on).
struct SequenceRow {
  const char* sequence;
  int curses;
};

const SequenceRow EXTRA_SEQUENCES[] = {
    {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},  {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},   {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
    {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},  {"\033OM", KEY_ENTER},
    {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE}, {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN},
    {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},  {"\033OA", KEY_UP},
    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
    {"\033OP", KEY_F(1)},  {"\033OQ", KEY_F(2)},  {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},  {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},
    {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)},
    {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)},
};

// PC colour numbers run blue-green-red in bits 0-2; ANSI runs red-green-blue.
short ansi_colour(int pc) {
  return static_cast<short>((pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2));
}

const char* capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

void cell_style(TerminalState& t, std::uint8_t attr, attr_t& attrs, short& pair) {
  attrs = A_NORMAL;
  pair = 0;
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  if (t.colours == ColourMode::mono) {
    // As on a monochrome adapter: light backgrounds are reverse video,
    // foreground 1 is underlined, bit 3 is intensity.
    if ((bg & 7) > (fg & 7)) attrs |= A_REVERSE;
    if (fg == 1 || fg == 9) attrs |= A_UNDERLINE;
    if (fg & 8) attrs |= A_BOLD;
    return;
  }
  int key = attr;
  short fore = ansi_colour(fg);
  short back = ansi_colour(bg);
  if (t.colours == ColourMode::eight) {
    key = attr & 0x77;
    fore &= 7;
    back &= 7;
    if (fg & 8) attrs |= A_BOLD;
  }
  if (t.pairs[key] == 0 && t.next_pair < COLOR_PAIRS) {
    init_pair(t.next_pair, fore, back);
    t.pairs[key] = t.next_pair++;
  }
  pair = t.pairs[key];
}

void show_cursor(const Screen& s) {
  if (s.cursor == CursorShape::hidden) {
    curs_set(0);
    return;
  }
  move(s.cursor_row, s.cursor_col);
  curs_set(s.cursor == CursorShape::block ? 2 : 1);
}

// The shape written after the refresh, so it follows ncurses' own output.
void send_cursor_shape(TerminalState& t, const Screen& s) {
  if (t.cursor_shape == nullptr || s.cursor == CursorShape::hidden ||
      s.cursor == t.shape_sent) {
    return;
  }
  putp(tiparm(t.cursor_shape, s.cursor == CursorShape::block ? 2 : 4));
  fflush(stdout);
  t.shape_sent = s.cursor;
}

bool big_enough() { return LINES >= SCREEN_ROWS && COLS >= SCREEN_COLS; }

void show_too_small() {
  erase();
  char line[160];
  std::snprintf(line, sizeof line,
                "bulletin needs a terminal of 80 x 25; this one is %d x %d. "
                "Please enlarge it (Esc quits).",
                COLS, LINES);
  attrset(A_NORMAL);
  mvaddnstr(0, 0, line, COLS);
  curs_set(0);
  refresh();
}

void present(TerminalState& t, const Screen& s) {
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLS; ++c) {
      const Cell& cell = s.cells[r][c];
      attr_t attrs;
      short pair;
      cell_style(t, cell.attr, attrs, pair);
      wchar_t glyph[2] = {0, 0};
      if (t.unicode) {
        glyph[0] = static_cast<wchar_t>(cp437_to_unicode(cell.ch));
      } else {
        glyph[0] = static_cast<wchar_t>(cp437_ascii_fallback(cell.ch));
      }
      cchar_t cc;
      setcchar(&cc, glyph, attrs, pair, nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  show_cursor(s);
  refresh();
  send_cursor_shape(t, s);
}

// After a lone ESC byte that ncurses could not match: if more input is
// already there it was Alt with a key, or a sequence nobody bound; both are
// read to their end and dropped. Nothing there means the Esc key.
bool escape_was_alone() {
  wint_t ch;
  nodelay(stdscr, TRUE);
  int rc = get_wch(&ch);
  if (rc == OK && (ch == '[' || ch == 'O')) {
    while (get_wch(&ch) == OK && !(ch >= 0x40 && ch <= 0x7E)) {
    }
  }
  nodelay(stdscr, FALSE);
  return rc == ERR;
}

}  // namespace

int bios_key_from_curses(bool is_key, unsigned int value, int erase) {
  if (is_key) {
    for (const KeyRow& row : KEY_TABLE) {
      if (static_cast<unsigned int>(row.curses) == value) return row.bios;
    }
    for (int n = 1; n <= 10; ++n) {
      if (value == static_cast<unsigned int>(KEY_F(n))) return kb_function(n);
    }
    return 0;
  }
  if (value == 127 || value == 8 || static_cast<int>(value) == erase) {
    return KB_BACKSPACE;
  }
  if (value < 0x20) return static_cast<int>(value);
  int byte = unicode_to_cp437(static_cast<char32_t>(value));
  return byte > 0 ? byte : 0;
}

Terminal::~Terminal() { close(); }

bool Terminal::open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "bulletin: standard input and output must be a terminal";
    return false;
  }
  auto* t = new TerminalState;
  t->screen = newterm(nullptr, stdout, stdin);
  if (t->screen == nullptr) {
    const char* term = std::getenv("TERM");
    error = std::string("bulletin: cannot use the terminal type \"") +
            (term ? term : "") + "\"";
    delete t;
    return false;
  }
  state_ = t;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(50);
  curs_set(0);

  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16) {
      t->colours = ColourMode::sixteen;
    } else if (COLORS >= 8) {
      t->colours = ColourMode::eight;
    }
  }
  const char* codeset = nl_langinfo(CODESET);
  t->unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  char erase_char = erasechar();
  t->erase = erase_char > 0 ? static_cast<unsigned char>(erase_char) : 127;

  for (const SequenceRow& row : EXTRA_SEQUENCES) {
    if (key_defined(row.sequence) == 0) define_key(row.sequence, row.curses);
  }
  const char* ss = capability("Ss");
  const char* se = capability("Se");
  if (ss != nullptr && se != nullptr) {
    t->cursor_shape = ss;
    t->cursor_reset = se;
  }
  erase();
  return true;
}

void Terminal::close() {
  if (state_ == nullptr) return;
  if (state_->cursor_reset != nullptr && state_->shape_sent != CursorShape::hidden) {
    putp(state_->cursor_reset);
    fflush(stdout);
  }
  curs_set(1);
  endwin();
  delscreen(state_->screen);
  delete state_;
  state_ = nullptr;
}

int Terminal::next_key(const Screen& screen) {
  TerminalState& t = *state_;
  for (;;) {
    if (t.input_lost) return KB_ESC;
    const bool fits = big_enough();
    if (fits) {
      if (t.too_small_shown) {
        // Whatever the terminal kept of the old size is stale.
        clear();
        t.too_small_shown = false;
      }
      present(t, screen);
    } else {
      show_too_small();
      t.too_small_shown = true;
    }

    wint_t ch = 0;
    int rc = get_wch(&ch);
    if (rc == ERR) {
      // A closed terminal gives ERR forever; end as Esc would.
      if (errno != EINTR) t.input_lost = true;
      continue;
    }
    if (rc == KEY_CODE_YES && ch == KEY_RESIZE) continue;
    int key;
    if (rc == OK && ch == 27) {
      if (!escape_was_alone()) continue;
      key = KB_ESC;
    } else {
      key = bios_key_from_curses(rc == KEY_CODE_YES, static_cast<unsigned int>(ch),
                                 t.erase);
    }
    if (key == 0) continue;
    if (!fits && key != KB_ESC) continue;
    return key;
  }
}

}  // namespace bulletin
