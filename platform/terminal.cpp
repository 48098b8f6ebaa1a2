// The real terminal.
#define NCURSES_NOMACROS
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/shutdown.h"
#include "platform/terminal_info.h"

namespace platform {

namespace {

void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to show
    }
    s.remove_prefix(static_cast<size_t>(n));
  }
}

// Terminals that take xterm's key modes: Alt sends Esc first, and
// Ctrl+Enter and the like come as distinct sequences.
bool takes_xterm_modes() {
  const char* term = std::getenv("TERM");
  if (!term) return false;
  const std::string t(term);
  return t.rfind("xterm", 0) == 0 || t.rfind("tmux", 0) == 0 || t.rfind("screen", 0) == 0;
}

// ncursesw needs a UTF-8 character type to draw the glyphs. Only the
// character type changes: numbers are written to files and must keep the
// "C" form whatever the user's locale.
void use_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// Keys arrive byte by byte, unechoed, without signals: Ctrl+C, Ctrl+\ and
// Ctrl+Z are bytes to the program, and a break sends nothing.
termios raw_mode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Mouse reports (any motion, SGR form) unless the user turned them off
// with QUORL_MOUSE=0, for instance to select text with the mouse.
bool mouse_wanted() {
  const char* v = std::getenv("QUORL_MOUSE");
  return !(v && (std::strcmp(v, "0") == 0 || std::strcmp(v, "off") == 0 || std::strcmp(v, "no") == 0));
}

constexpr const char* XTERM_MODES_ON = "\033[?1036h\033[>4;1m";
constexpr const char* XTERM_MODES_OFF = "\033[?1036l\033[>4m";
constexpr const char* MOUSE_ON = "\033[?1003h\033[?1006h";
constexpr const char* MOUSE_OFF = "\033[?1006l\033[?1003l";

const char* SIZE_MESSAGE = "Please make this terminal at least 80 columns by 25 lines";
const char* SIZE_WAY_OUT = "Esc or Ctrl+C leaves Pendrix DataBase without saving what is being typed.";

// The words of text in lines of at most width columns (a word longer than
// a line is cut).
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  for (auto& l : lines)
    if (static_cast<int>(l.size()) > width) l.resize(static_cast<size_t>(std::max(width, 0)));
  return lines;
}

// What a crash must still give back: the terminal's modes and its own
// screen. Kept in plain memory so that the signal handler can use it.
struct CrashRestore {
  int fd = -1;
  termios modes{};
  char leave[128] = {};
  size_t leave_length = 0;
} crash;

void on_fatal_signal(int sig) {
  if (crash.fd >= 0) {
    if (crash.leave_length) (void)!::write(crash.fd, crash.leave, crash.leave_length);
    tcsetattr(crash.fd, TCSANOW, &crash.modes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void arm_crash_restore(int fd, const termios& modes, const std::string& leave) {
  crash.fd = fd;
  crash.modes = modes;
  crash.leave_length = std::min(leave.size(), sizeof crash.leave);
  std::memcpy(crash.leave, leave.data(), crash.leave_length);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

void disarm_crash_restore() { crash.fd = -1; }

// A string capability of the terminal in use, or nullptr when it has none.
const char* string_capability(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<char*>(-1) ? s : nullptr;
}

}  // namespace

TerminalDisplay::~TerminalDisplay() { close(); }

bool TerminalDisplay::open(std::string& error) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    in_fd_ = STDIN_FILENO;
    out_fd_ = STDOUT_FILENO;
    own_fd_ = false;
  } else {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = "it needs a terminal to run in";
      return false;
    }
    in_fd_ = out_fd_ = fd;
    own_fd_ = true;
  }
  TerminalInfo info;
  if (!read_terminal_info(nullptr, out_fd_, info, error)) {
    close();
    return false;
  }
  if (!info.addressable) {
    const char* term = std::getenv("TERM");
    error = std::string("the terminal type \"") + (term ? term : "") + "\" cannot place the cursor";
    close();
    return false;
  }
  depth_ = colour_depth(info.colours, info.pairs, info.direct);
  choose_colour_type();
  xterm_modes_ = takes_xterm_modes();

  if (tcgetattr(in_fd_, &saved_) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    close();
    return false;
  }
  const termios raw = raw_mode(saved_);
  tcsetattr(in_fd_, TCSADRAIN, &raw);
  raw_ = true;
  // A crash must also turn off the mouse reports and the key modes.
  arm_crash_restore(out_fd_, saved_,
                    (xterm_modes_ ? std::string(MOUSE_OFF) + XTERM_MODES_OFF : std::string()) + info.cursor_reset +
                        info.leave_screen + info.clear_at_end);
  clear_at_end_ = info.clear_at_end;
  erase_ = saved_.c_cc[VERASE] == 8 ? 8 : 127;
  return true;
}

void TerminalDisplay::choose_colour_type() {
  const char* term = std::getenv("TERM");
  if (!term) return;
  // The screen is drawn through another description of the same terminal
  // when it gives the colours at the depth wanted.
  auto try_type = [this](const std::string& type, ColourDepth wanted) {
    TerminalInfo other;
    std::string ignored;
    if (!read_terminal_info(type.c_str(), out_fd_, other, ignored) ||
        colour_depth(other.colours, other.pairs, other.direct) != wanted)
      return;
    screen_type_ = type;
    depth_ = wanted;
  };
  // Two terminals go by a name of eight colours though they take 256:
  // xterm calls itself "xterm" (and says it is xterm in XTERM_VERSION), and
  // tmux gives its panes "screen" unless told otherwise (it says it is
  // tmux in TMUX, and brings 256 colours down to what its own terminal
  // shows).
  auto says = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
  };
  if (depth_ == ColourDepth::EIGHT && std::strcmp(term, "xterm") == 0 && says("XTERM_VERSION"))
    try_type("xterm-256color", ColourDepth::PALETTE);
  if (depth_ == ColourDepth::EIGHT && std::strcmp(term, "screen") == 0 && says("TMUX"))
    try_type("screen-256color", ColourDepth::PALETTE);
  // A terminal that says in COLORTERM that it takes direct colour, under a
  // 256-colour type, is drawn through its family's direct-colour type.
  if (depth_ == ColourDepth::PALETTE && colorterm_says_direct(std::getenv("COLORTERM")))
    try_type(direct_colour_type(screen_type_.empty() ? term : screen_type_), ColourDepth::DIRECT);
}

void TerminalDisplay::close() {
  end();
  disarm_crash_restore();
  if (raw_) {
    tcsetattr(in_fd_, TCSADRAIN, &saved_);
    raw_ = false;
  }
  if (own_fd_ && in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = out_fd_ = -1;
  own_fd_ = false;
}

void TerminalDisplay::begin() {
  if (begun_ || out_fd_ < 0) return;
  use_utf8_locale();
  // Both streams stay open for the screen's life; ncurses writes through
  // out_file_ and never reads (keys are decoded from the raw bytes).
  in_file_ = fdopen(dup(in_fd_), "r");
  out_file_ = fdopen(dup(out_fd_), "w");
  if (in_file_ && out_file_) {
    fcntl(fileno(in_file_), F_SETFD, FD_CLOEXEC);
    fcntl(fileno(out_file_), F_SETFD, FD_CLOEXEC);
    screen_ = newterm(screen_type_.empty() ? nullptr : screen_type_.c_str(), out_file_, in_file_);
  }
  if (!screen_) {
    close();
    std::fputs("quorl: the screen cannot be started on this terminal\n", stderr);
    shutdown_exit(1);
  }
  set_term(screen_);
  begun_ = true;
  raw();
  noecho();
  nonl();
  typeahead(-1);  // never stop drawing because keys are waiting
  leaveok(stdscr, FALSE);
  if (depth_ != ColourDepth::MONO && has_colors() && start_color() == OK && COLOR_PAIRS >= pairs_needed(depth_)) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // Every attribute without its blink bit; those that share a pair set
    // it alike.
    for (int attr = 0; attr < 0x80; ++attr) {
      const TermStyle s = style_for(static_cast<uint8_t>(attr), depth_);
      if (s.pair > 0) init_extended_pair(s.pair, s.fg, s.bg);
    }
  } else {
    depth_ = ColourDepth::MONO;
  }
  shape_cap_ = string_capability("Ss");
  if (xterm_modes_) {
    fputs(XTERM_MODES_ON, out_file_);
    mouse_ = mouse_wanted();
    if (mouse_) fputs(MOUSE_ON, out_file_);
    fflush(out_file_);
  }
  read_size();
  forget_shown();
  curs_set(0);
  erase();
  video().touch_all();
}

void TerminalDisplay::give_back_modes() {
  if (xterm_modes_) fputs(XTERM_MODES_OFF, out_file_);
  if (mouse_) fputs(MOUSE_OFF, out_file_);
  // The terminal's own cursor shape again, if it was changed.
  if (shape_changed_) {
    if (const char* reset = string_capability("Se")) fputs(reset, out_file_);
    shape_changed_ = false;
    shown_shape_ = -1;
  }
  fflush(out_file_);
  curs_set(1);
}

void TerminalDisplay::end() {
  if (!begun_) return;
  give_back_modes();
  mouse_ = false;
  endwin();
  // Without an alternate screen the terminal would keep the program's
  // screen, scrolled up by the shell's next prompt: it is cleared instead.
  fputs(clear_at_end_.c_str(), out_file_);
  fflush(out_file_);
  delscreen(screen_);
  screen_ = nullptr;
  begun_ = false;
  fclose(out_file_);
  fclose(in_file_);
  out_file_ = in_file_ = nullptr;
}

void TerminalDisplay::read_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    getmaxyx(stdscr, rows_, cols_);
  }
  small_ = rows_ < SCREEN_ROWS || cols_ < SCREEN_COLS;
}

void TerminalDisplay::handle_resize() {
  if (!begun_) return;
  read_size();
  resize_term(rows_, cols_);
  clearok(curscr, TRUE);
  erase();
  forget_shown();
  present(video());
}

void TerminalDisplay::forget_shown() {
  shadow_valid_ = false;
  message_shown_ = false;
  shown_shape_ = shown_visible_ = -1;
}

void TerminalDisplay::show_size_message() {
  erase();
  std::string msg = SIZE_MESSAGE;
  msg += " (it is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ").";
  std::vector<std::string> lines = wrapped(msg, cols_);
  lines.push_back("");
  for (const std::string& l : wrapped(SIZE_WAY_OUT, cols_)) lines.push_back(l);
  for (int r = 0; r < rows_ && r < static_cast<int>(lines.size()); ++r) mvaddnstr(r, 0, lines[r].c_str(), cols_);
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
  message_shown_ = true;
}

void TerminalDisplay::leave_while_small() {
  // The same orderly end as a termination signal: every file closed, the
  // terminal given back; then a line that says why.
  shutdown_run();
  std::fputs("quorl: left while the terminal was smaller than 80 x 25\n", stderr);
  std::exit(1);
}

void TerminalDisplay::draw_cell(int row, int col, uint16_t cell) {
  const TermStyle s = style_for(cell_attr(cell), depth_);
  wchar_t text[2] = {static_cast<wchar_t>(s.invisible ? U' ' : cp437_to_unicode(cell_char(cell))), 0};
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.blink) a |= A_BLINK;
  if (s.reverse) a |= A_REVERSE;
  if (s.underline) a |= A_UNDERLINE;
  cchar_t cc;
  setcchar(&cc, text, a, s.pair, nullptr);
  // The bottom-right cell reports an error (the cursor cannot move on) but
  // is drawn.
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalDisplay::present(Video& v) {
  if (!begun_) {
    v.dirty_rows = 0;
    v.cursor_dirty = false;
    return;
  }
  if (small_) {
    if (!message_shown_) show_size_message();
    v.dirty_rows = 0;
    v.cursor_dirty = false;
    shadow_valid_ = false;
    return;
  }
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    if (shadow_valid_ && !(v.dirty_rows & (1u << r))) continue;
    for (int c = 0; c < SCREEN_COLS; ++c) {
      const uint16_t cell = v.at(r, c);
      uint16_t& old = shadow_[r * SCREEN_COLS + c];
      if (shadow_valid_ && old == cell) continue;
      draw_cell(r, c, cell);
      old = cell;
    }
  }
  shadow_valid_ = true;
  v.dirty_rows = 0;

  const int visible = v.cursor_visible() ? 1 : 0;
  if (visible != shown_visible_) {
    curs_set(visible);
    shown_visible_ = visible;
  }
  wmove(stdscr, v.cursor_row, v.cursor_col);
  v.cursor_dirty = false;
  wnoutrefresh(stdscr);
  doupdate();
  if (visible && shape_cap_) {
    // A tall cursor (insert mode) is a steady block, the normal one a
    // steady underline. The sequence goes through the screen's own stream
    // after the update (putp would write to standard output, which need
    // not be the terminal).
    const int start = v.cursor_start & 0x1F;
    const int shape = start + 1 < v.cursor_end ? 2 : 4;
    if (shape != shown_shape_) {
      fputs(tiparm(shape_cap_, shape), out_file_);
      fflush(out_file_);
      shown_shape_ = shape;
      shape_changed_ = true;
    }
  }
}

void TerminalDisplay::hand_over() {
  if (!begun_ || handed_over_) return;
  // The screen stays as it is (the caller has put its banner on it); the
  // child gets the modes, the cursor and the line discipline of the shell.
  give_back_modes();
  fflush(stdout);
  if (raw_) tcsetattr(in_fd_, TCSADRAIN, &saved_);
  handed_over_ = true;
}

void TerminalDisplay::take_back() {
  if (!begun_ || !handed_over_) return;
  handed_over_ = false;
  // A shell with job control may leave the terminal to a process group of
  // its own; the program's group takes it back before it reads a key.
  if (isatty(in_fd_) && tcgetpgrp(in_fd_) != getpgrp()) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(in_fd_, getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
  }
  const termios raw = raw_mode(saved_);
  if (raw_) tcsetattr(in_fd_, TCSADRAIN, &raw);
  if (xterm_modes_) fputs(XTERM_MODES_ON, out_file_);
  if (mouse_) fputs(MOUSE_ON, out_file_);
  fflush(out_file_);
  // The child drew over everything: draw the whole screen again, at the
  // size the terminal has now.
  video().touch_all();
  handle_resize();
}

void TerminalDisplay::bell() {
  if (begun_)
    beep();
  else if (out_fd_ >= 0)
    write_all(out_fd_, "\a");
}

void TerminalDisplay::plain_write(std::string_view text) {
  if (out_fd_ < 0) return;
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    if (static_cast<uint8_t>(c) >= 0x80)
      append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
    else
      out += c;
  }
  write_all(out_fd_, out);
}

// ---- keys ----

TerminalKeys::TerminalKeys(TerminalDisplay& display)
    : display_(display), escape_delay_(escape_delay_ms()) {
  options_.erase = display.erase_char();
}

bool TerminalKeys::fill(int timeout_ms) {
  const int fd = display_.input_fd();
  if (fd < 0) {
    shutdown_request(SIGHUP);
    shutdown_check();
    return false;
  }
  pollfd fds[2] = {{fd, POLLIN, 0}, {signal_fd(), POLLIN, 0}};
  const nfds_t n = signal_fd() >= 0 ? 2 : 1;
  const int r = poll(fds, n, timeout_ms);
  if (r <= 0) return false;
  if (n == 2 && (fds[1].revents & POLLIN)) signal_drain();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[256];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got > 0) {
      bytes_.append(buf, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // The terminal is gone (hang-up, closed window): end as a signal would.
    shutdown_request(SIGHUP);
    shutdown_check();
  }
  return false;
}

bool TerminalKeys::next_key(bool wait, uint16_t& key) {
  bool delay_passed = false;
  for (;;) {
    shutdown_check();
    // Bytes read before a resize are keys of the screen as it was; the
    // resize is taken when they are used up.
    if (bytes_.empty() && take_resize()) display_.handle_resize();
    const Decoded d = decode_key(bytes_, delay_passed, options_);
    switch (d.kind) {
      case Decoded::KEY:
        bytes_.erase(0, d.used);
        delay_passed = false;
        // Keys typed while the screen cannot be shown would act unseen;
        // only the way out that the size notice offers is taken.
        if (display_.too_small()) {
          if (d.key == KB_ESC) display_.leave_while_small();
          continue;
        }
        key = d.key;
        return true;
      case Decoded::MOUSE:
        bytes_.erase(0, d.used);
        delay_passed = false;
        if (!display_.too_small() && mouse_.size() < 64) mouse_.push_back(d.mouse);
        if (!wait) return false;
        continue;
      case Decoded::IGNORED:
        // Ctrl+C is no key anywhere else, but leaves the size notice.
        if (display_.too_small() && d.used == 1 && bytes_[0] == KB_CTRL_C) display_.leave_while_small();
        bytes_.erase(0, d.used);
        delay_passed = false;
        continue;
      case Decoded::PARTIAL:
        if (!fill(escape_delay_)) delay_passed = true;
        continue;
      case Decoded::NOTHING:
        if (!fill(wait ? -1 : 0) && !wait) return false;
        continue;
    }
  }
}

bool TerminalKeys::key_waiting() {
  if (!ready_.empty()) return true;
  uint16_t k = 0;
  if (!next_key(false, k)) return false;
  ready_.push_back(k);
  return true;
}

bool TerminalKeys::take_mouse(MouseReport& report) {
  if (mouse_.empty()) {
    uint16_t k = 0;
    if (ready_.empty() && next_key(false, k)) ready_.push_back(k);
  }
  if (mouse_.empty()) return false;
  report = mouse_.front();
  mouse_.pop_front();
  return true;
}

bool TerminalKeys::wait_input(uint32_t ticks) {
  if (!ready_.empty() || !mouse_.empty()) return true;
  const bool forever = ticks == WAIT_FOREVER;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const long long limit_ms = forever ? 0 : static_cast<long long>(ticks * 1000.0 / TICKS_PER_SECOND);
  for (;;) {
    uint16_t k = 0;
    if (next_key(false, k)) {
      ready_.push_back(k);
      return true;
    }
    if (!mouse_.empty()) return true;
    int timeout = -1;
    if (!forever) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= limit_ms) return false;
      timeout = static_cast<int>(std::min<long long>(limit_ms - spent, 1000));
    }
    fill(timeout);
  }
}

uint16_t TerminalKeys::read_key() {
  if (!ready_.empty()) {
    const uint16_t k = ready_.front();
    ready_.pop_front();
    return k;
  }
  uint16_t k = 0;
  next_key(true, k);
  return k;
}

}  // namespace platform
