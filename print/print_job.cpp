// The print job: page accounting, copies, and the three ways of printing a
// form line (generic, dot-matrix bit images, LaserJet passes).
#include "print/print_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/child.h"
#include "platform/files.h"
#include "platform/os.h"
#include "print/downloads.h"
#include "print/patterns.h"
#include "print/printer_defs.h"

namespace print {

PrintState print_state;

void print_state_reset() { print_state = PrintState{}; }

namespace {

using forms::form;
using forms::form_attr;
using forms::form_char;
using platform::PortResult;

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t ESC = 0x1B;
constexpr size_t FLUSH_AT = 8192;
constexpr int FONTS = 10;

// The user attribute bits in the order of their sequences (User1 to User4).
constexpr forms::CellAttr USER_BITS[4] = {forms::ATTR_USER1, forms::ATTR_USER2, forms::ATTR_USER3,
                                          forms::ATTR_USER4};

const char* const PASS_TEXTS[4] = {
    "\r Pass 1 - Printing Graphic Outline and Regular Text (font 0)",
    "\r Pass 2 - Printing Special Text (other than font 0)           ",
    "\r Pass 3 - Printing Background Shading Characters (Alt+B)      ",
    "\r Pass 4 - Printing Print Macros (Marked by Greek characters)  ",
};
constexpr uint8_t PASS_ALL = 0x0F;

// PCL: the cursor to a row and column, and two-digit numbers of copies
// and fonts.
std::string pcl_cursor(int row, int column) {
  char text[40];
  std::snprintf(text, sizeof text, "\033&a%dr%dC", row, column);
  return text;
}

std::string pcl_copies(int copies) {
  char text[20];
  std::snprintf(text, sizeof text, "\033&l%02dX", copies);
  return text;
}

std::string pcl_font(int font) {
  char text[20];
  std::snprintf(text, sizeof text, "\033(%02dX", font);
  return text;
}

std::string printer_line(const config::ConfigRecord& config) {
  char text[120];
  std::snprintf(text, sizeof text, "\n Printer: %c. %.50s", config.printer_type, config.printer_name);
  return text;
}

std::string destination_line(const PrintOutput& output) {
  return output.is_file() ? "\n Printer file: " + output.name() : "\n Printer port: " + output.name();
}

}  // namespace

PrintJob::PrintJob(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                   PrintMonitor& monitor)
    : config_(config), options_(options), output_(output), monitor_(monitor) {
  buffer_.reserve(FLUSH_AT + 64);
}

PrintJob::~PrintJob() {
  if (begun_ && !ended_) output_.abort();
}

// ---- output primitives ----

bool PrintJob::deliver(const uint8_t* data, size_t n) {
  if (discarding_) return false;
  const platform::GiveUp give_up = [this] { return monitor_.abandon_requested(); };
  PortResult r = output_.write(data, n, give_up);
  while (r == PortResult::failed) {
    if (output_.is_file()) {
      // A print file's errors are told once, when the run ends.
      failed_ = true;
      discarding_ = true;
      error_ = FILE_ERRORS;
      return false;
    }
    switch (monitor_.printer_not_ready(output_.name(), output_.error_text())) {
      case NotReadyChoice::retry: r = output_.restart(give_up); break;
      case NotReadyChoice::ignore:
        failed_ = true;
        discarding_ = true;
        error_ = output_.error_text();
        return false;
      case NotReadyChoice::abandon: r = PortResult::abandoned; break;
    }
  }
  if (r == PortResult::abandoned) {
    // Given up while the printer would not take the job: nothing more of
    // it is sent, and what was sent is not delivered.
    abandoned_ = true;
    output_given_up_ = true;
    discarding_ = true;
    failed_ = true;
    if (error_.empty()) error_ = "Printing abandoned";
    return false;
  }
  return true;
}

void PrintJob::flush() {
  if (buffer_.empty()) return;
  deliver(buffer_.data(), buffer_.size());
  buffer_.clear();
}

bool PrintJob::put(uint8_t b) {
  if (discarding_) return false;
  buffer_.push_back(b);
  if (buffer_.size() >= FLUSH_AT) flush();
  return !discarding_;
}

bool PrintJob::put_string(std::string_view text) {
  bool ok = true;
  for (char c : text) ok = put(static_cast<uint8_t>(c)) && ok;
  return ok;
}

bool PrintJob::put_counted(int sequence_number) { return put_string(sequence_bytes(sequence(config_, sequence_number))); }

void PrintJob::newline() {
  put(CR);
  put(LF);
}

bool PrintJob::ask_abandon() {
  if (!abandoned_ && monitor_.abandon_requested()) abandoned_ = true;
  return abandoned_;
}

// ---- the job ----

int PrintJob::begin() {
  while (!output_.open()) {
    const NotReadyChoice choice = monitor_.printer_not_ready(output_.name(), output_.error_text());
    if (choice == NotReadyChoice::abandon) {
      output_.abort();
      return -1;
    }
    if (choice == NotReadyChoice::ignore) {
      // The run goes on without a printer; its end says nothing arrived.
      failed_ = true;
      discarding_ = true;
      error_ = output_.error_text();
      break;
    }
  }
  begun_ = true;
  forms::workspace.records_printed = 0;
  if (print_method(type()) == PrintMethod::laserjet) {
    begin_laserjet();
    return ended_ ? -1 : 0;
  }
  monitor_.show_text(printer_line(config_) + destination_line(output_));
  char size[80];
  std::snprintf(size, sizeof size, "\n Form size: %d lines by %d columns\n ", form.line_count, form.column_count);
  monitor_.show_text(size);
  monitor_.show_copy(1, 1, 0);
  monitor_.show_line(1);
  if (type() == 'H' && options_.font_number > 0) {
    download_font();
    if (abandoned_) {
      end();
      return -1;
    }
  }
  if (type() == 'J') download_macros(*this, options_.orientation == 'L' ? 'L' : 'P');
  put_counted(SEQ_PRINTER_INIT);
  if (type() == 'I' || type() == 'J') put_orientation();
  return 0;
}

void PrintJob::put_orientation() {
  put(ESC);
  put_string("&l");
  put(options_.orientation == 'L' ? '1' : '0');
  put('O');
}

void PrintJob::begin_laserjet() {
  PrintState& s = print_state;
  const char orientation = options_.orientation == 'L' ? 'L' : 'P';
  if (!s.printer_preloaded) {
    monitor_.show_text(printer_line(config_) + destination_line(output_));
    monitor_.show_text(orientation == 'L' ? "\n Orientation is landscape." : "\n Orientation is portrait.");
    if (s.preloading) monitor_.show_text("\n Preloading soft fonts and print macros to printer.");
    monitor_.show_text("\n\n All fonts and print macros must be in the current working directory!");
    monitor_.show_text("\n Current working directory:\n " + platform::current_dir());
    monitor_.show_text("\n\n Searching form for print macros and downloading those referenced ...");
    put_counted(SEQ_PRINTER_INIT);
    download_macros(*this, orientation);
    if (ask_abandon()) {
      end();
      return;
    }
    monitor_.show_text("\n Searching form for soft fonts and downloading those referenced ...");
    download_fonts(*this, orientation);
    if (ask_abandon()) {
      end();
      return;
    }
    put_orientation();
    s.pass_mask = PASS_ALL;
  }
  if (!s.preloading) {
    put_orientation();
    put_string(pcl_copies(options_.copies));
  }
  monitor_.show_text(printer_line(config_) + destination_line(output_));
  if (s.preloading && lines_per_page() >= form.line_count) {
    monitor_.show_text("\n Preloading master form as automatic overlay macro to printer.\n ");
    put_string("\033&f32759y0X");
  } else {
    char text[80];
    std::snprintf(text, sizeof text, "\n Printing %d %s of each record.\n ", options_.copies,
                  options_.copies == 1 ? "copy" : "copies");
    monitor_.show_text(text);
  }
  monitor_.show_records(forms::workspace.records_printed);
}

std::string find_font_program(int font_number) {
  const std::string name = "Font" + std::to_string(font_number);
  std::string found;
  struct stat st {};
  if (platform::files().find_existing("./" + name, &found).ok() && ::stat(found.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode) && ::access(found.c_str(), X_OK) == 0)
    return found;
  std::string lower = name, upper = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  for (const std::string& candidate : {name, lower, upper}) {
    found = platform::find_on_path(candidate, true);
    if (!found.empty()) return found;
  }
  return "";
}

// Type H: the user's font program for the chosen font sends the soft font;
// what it writes goes into this job, before the printer init.
void PrintJob::download_font() {
  const std::string name = "Font" + std::to_string(options_.font_number);
  monitor_.font_download_started(name);
  const std::string program = find_font_program(options_.font_number);
  if (program.empty()) {
    monitor_.notice("\n " + name + " was not found in the current directory or on PATH: no soft font was sent.");
  } else {
    const std::string port = "lpt" + std::to_string(config_.printer_port + 1) + ":";
    const auto sink = [this](const uint8_t* data, size_t n) {
      for (size_t i = 0; i < n; ++i) put(data[i]);
      return !discarding_;
    };
    const platform::GiveUp give_up = [this] { return monitor_.abandon_requested(); };
    std::string errors, why;
    const PortResult r = platform::run_for_output(program, {name, port}, sink, give_up, &errors, &why);
    if (r == PortResult::abandoned && !discarding_) abandoned_ = true;
    if (r == PortResult::failed) monitor_.notice("\n " + why);
  }
  monitor_.font_download_ended();
}

void PrintJob::record_printed(uint32_t count) {
  forms::workspace.records_printed += count;
  monitor_.show_records(forms::workspace.records_printed);
}

int PrintJob::print_record() {
  if (print_method(type()) == PrintMethod::laserjet) return print_laserjet_form();
  return print_copies();
}

void PrintJob::send_spacing_and_pitch() {
  if (options_.six_lpi) put_counted(SEQ_6_LPI);
  if (options_.eight_lpi) put_counted(SEQ_8_LPI);
  put_counted(options_.small_text ? SEQ_17_CPI : SEQ_10_CPI);
}

int PrintJob::print_copies() {
  PrintState& s = print_state;
  const int copies = std::max(1, options_.copies);
  for (int copy = 1; copy <= copies && !abandoned_; ++copy) {
    std::memset(macro_on_, 0, sizeof macro_on_);
    put_counted(SEQ_FORM_INIT);
    monitor_.show_copy(copy, copies, forms::workspace.records_printed);
    for (int line = 0; line < form.line_count; ++line) {
      monitor_.show_line(line + 1);
      send_spacing_and_pitch();
      put_counted(options_.draft ? SEQ_DRAFT_QUALITY : SEQ_HIGH_QUALITY);
      if (print_method(type()) == PrintMethod::dot_matrix)
        print_dot_matrix_line(line);
      else
        print_generic_line(line);
      ++s.line_on_page;
      if (ask_abandon()) break;
    }
    if (!abandoned_) {
      send_spacing_and_pitch();
      if (copies == 1) {
        s.line_on_page %= lines_per_page();
      } else {
        // Each copy starts a page; a form longer than a page is padded to
        // the end of its last page.
        pad_page();
        s.line_on_page = 0;
      }
    }
    put_counted(SEQ_FORM_EXIT);
  }
  if (abandoned_) {
    finish_page();
    return 1;
  }
  return 0;
}

void PrintJob::finish_page() {
  PrintState& s = print_state;
  if (s.line_on_page == 0) return;
  if (type() != 'E') {
    send_spacing_and_pitch();
    pad_page();
  }
  s.line_on_page = 0;
  put_counted(SEQ_FORM_EXIT);
}

// Line ends up to the end of the page the printer is on, also when an
// abandoned or long form ran past the end of one. On the LaserJet the
// copies the printer makes count on the page, so a full page is left as
// it is.
void PrintJob::pad_page() {
  PrintState& s = print_state;
  const int lpp = lines_per_page();
  const bool past_end_is_full = print_method(type()) == PrintMethod::laserjet;
  while (past_end_is_full ? s.line_on_page < lpp : s.line_on_page % lpp != 0) {
    newline();
    ++s.line_on_page;
  }
}

void PrintJob::keep_form_on_page() {
  if (lines_per_page() - print_state.line_on_page < form.line_count) finish_page();
}

JobSummary PrintJob::end() {
  JobSummary summary;
  if (ended_ || !begun_) {
    summary.failed = !begun_;
    return summary;
  }
  ended_ = true;
  PrintState& s = print_state;
  if (s.preloading && lines_per_page() >= form.line_count) {
    put_string("\033&f1x32759y10x4X");
    // The form went into the macro, not onto paper: the next job starts at
    // the top of a page.
    s.line_on_page = 0;
  } else {
    finish_page();
    if (!s.preloading && !s.printer_preloaded) put_counted(SEQ_PRINTER_EXIT);
  }
  flush();
  const platform::GiveUp give_up = [this] { return monitor_.abandon_requested(); };
  if (output_given_up_ || (discarding_ && !output_.is_file())) {
    output_.abort();
  } else {
    PortResult r = output_.finish(give_up);
    while (r == PortResult::failed && !output_.is_file()) {
      const NotReadyChoice choice = monitor_.printer_not_ready(output_.name(), output_.error_text());
      if (choice == NotReadyChoice::retry) {
        r = output_.restart(give_up);
        if (r == PortResult::ok) r = output_.finish(give_up);
        continue;
      }
      if (choice == NotReadyChoice::abandon) {
        r = PortResult::abandoned;
        break;
      }
      break;
    }
    if (r != PortResult::ok) {
      failed_ = true;
      if (output_.is_file()) error_ = FILE_ERRORS;
      else if (error_.empty()) error_ = output_.error_text();
      if (r == PortResult::abandoned) {
        abandoned_ = true;
        output_.abort();
      }
    }
  }
  summary.records_printed = forms::workspace.records_printed;
  summary.copies = options_.copies;
  summary.abandoned = abandoned_;
  summary.failed = failed_;
  summary.error = error_;
  return summary;
}

// ---- the generic and dot-matrix line methods ----

namespace {

bool hidden(const PrintOptions& o, int line, int column) {
  return o.clear_overlay && (form_attr(line, column) & forms::ATTR_PROTECTED);
}

}  // namespace

// A character as the generic method prints it (not a print-macro mark).
void PrintJob::put_plain_char(uint8_t c) {
  if (c == '~')
    put(' ');
  else if (options_.draft)
    put(draft_char(c));
  else if (is_graphic(c))
    put_counted(graphic_sequence(c));
  else
    put(c);
}

// A print-macro mark: on type J the macro is called where the mark
// stands; otherwise the mark's on and off sequences alternate.
void PrintJob::put_macro_char(uint8_t c, int column) {
  if (type() == 'J') {
    put_string(pcl_cursor(print_state.line_on_page, column));
    put_counted(macro_on_sequence(c));
    return;
  }
  bool& on = macro_on_[c - FIRST_MACRO];
  put_counted(on ? macro_off_sequence(c) : macro_on_sequence(c));
  on = !on;
}

// Bold text is struck twice and underlining is printed as "_" over the
// line, each in a pass of its own before the main pass.
void PrintJob::print_generic_line(int line) {
  const int columns = form.column_count;
  bool has_bold = false, has_underline = false;
  for (int c = 0; c < columns; ++c) {
    if (hidden(options_, line, c)) continue;
    has_bold = has_bold || (form_attr(line, c) & forms::ATTR_BOLD);
    has_underline = has_underline || (form_attr(line, c) & forms::ATTR_UNDERLINE);
  }
  if (has_bold) {
    put(CR);
    for (int c = 0; c < columns; ++c) {
      const uint8_t ch = form_char(line, c);
      if (!hidden(options_, line, c) && (form_attr(line, c) & forms::ATTR_BOLD) && !is_macro(ch))
        put_plain_char(ch);
      else
        put(' ');
    }
  }
  auto underline_pass = [&](forms::CellAttr wanted) {
    put(CR);
    for (int c = 0; c < columns; ++c)
      put(!hidden(options_, line, c) && (form_attr(line, c) & wanted) == wanted ? '_' : ' ');
  };
  if (has_underline) underline_pass(forms::ATTR_UNDERLINE);
  if (has_bold && has_underline) underline_pass(forms::ATTR_UNDERLINE | forms::ATTR_BOLD);

  put(CR);
  bool on[4] = {};
  for (int c = 0; c < columns; ++c) {
    const forms::CellAttr a = form_attr(line, c);
    const bool hide = hidden(options_, line, c);
    for (int u = 0; u < 4; ++u)
      if (on[u] && !(a & USER_BITS[u])) {
        put_counted(user_off_sequence(u + 1));
        on[u] = false;
      }
    if (!hide)
      for (int u = 0; u < 4; ++u)
        if (!on[u] && (a & USER_BITS[u])) {
          put_counted(user_on_sequence(u + 1));
          on[u] = true;
        }
    const uint8_t ch = form_char(line, c);
    if (hide)
      put(' ');
    else if (!options_.draft && is_macro(ch))
      put_macro_char(ch, c);
    else
      put_plain_char(ch);
  }
  newline();
  for (int u = 0; u < 4; ++u)
    if (on[u]) put_counted(user_off_sequence(u + 1));
}

// Text with ESC codes for underline and bold; the line graphics are left
// blank in the text and drawn afterwards over the same line as bit images.
void PrintJob::print_dot_matrix_line(int line) {
  const int columns = form.column_count;
  std::vector<uint8_t> graphics(static_cast<size_t>(columns), ' ');
  int last_graphic = -1;
  bool underline = false, bold = false, on[4] = {};
  auto switch_off = [&](forms::CellAttr keep) {
    if (underline && !(keep & forms::ATTR_UNDERLINE)) {
      put_bytes({ESC, '-', 0x00});
      underline = false;
    }
    if (bold && !(keep & forms::ATTR_BOLD)) {
      put_bytes({ESC, 'F'});
      bold = false;
    }
    for (int u = 0; u < 4; ++u)
      if (on[u] && !(keep & USER_BITS[u])) {
        put_counted(user_off_sequence(u + 1));
        on[u] = false;
      }
  };
  for (int c = 0; c < columns; ++c) {
    const forms::CellAttr a = form_attr(line, c);
    const bool hide = hidden(options_, line, c);
    switch_off(a);
    if (!hide) {
      if (!underline && (a & forms::ATTR_UNDERLINE)) {
        put_bytes({ESC, '-', 0x01});
        underline = true;
      }
      // Emphasised print is not available in compressed print.
      if (!bold && (a & forms::ATTR_BOLD) && !options_.small_text) {
        put_bytes({ESC, 'E'});
        bold = true;
      }
      for (int u = 0; u < 4; ++u)
        if (!on[u] && (a & USER_BITS[u])) {
          put_counted(user_on_sequence(u + 1));
          on[u] = true;
        }
    }
    const uint8_t ch = form_char(line, c);
    if (hide || ch == '~') {
      put(' ');
    } else if (options_.draft) {
      put(draft_char(ch));
    } else if (is_graphic(ch)) {
      put(' ');
      graphics[static_cast<size_t>(c)] = ch;
      last_graphic = c;
    } else if (is_macro(ch)) {
      put_macro_char(ch, c);
    } else {
      put(ch);
    }
  }
  switch_off(0);
  if (options_.draft || last_graphic < 0) {
    newline();
    return;
  }
  put(CR);
  print_bit_images(graphics, last_graphic + 1);
}

void PrintJob::put_bytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) put(b);
}

// A line advance of n/72 inch. Type 1 sets it directly; types 3 and 4 set
// it in 1/216-inch units, n x 2.5 of them, and carry the half units left
// over until they make up a unit (0.92 of one, for the printer's rounding).
void PrintJob::put_line_advance(int n) {
  if (type() == '1') {
    put_bytes({ESC, 'A', static_cast<uint8_t>(n), ESC, '2', ESC, 'A', static_cast<uint8_t>(n)});
    return;
  }
  int units = n * 250 / 100;
  print_state.spacing_owed += n * 250 % 100;
  if (print_state.spacing_owed >= 92) {
    print_state.spacing_owed -= 92;
    ++units;
  }
  put_bytes({ESC, '3', static_cast<uint8_t>(units)});
}

// The graphics of a line in two bands of the print head: the top band
// over the text just printed, the bottom band 8/72 inch lower, and then
// the rest of the line's height.
void PrintJob::print_bit_images(const std::vector<uint8_t>& graphics, int count) {
  const bool eight = pattern_columns(type()) == 8;
  const int width = eight ? 8 : 6;
  const bool six = options_.six_lpi;
  const bool small = options_.small_text;
  const bool dense = options_.very_dark && !small;
  const uint8_t density = dense || small ? 'L' : 'K';
  const int columns = count * (small ? width + 1 : dense ? 2 * width : width);
  const char t = type();
  auto top_mask = [&]() -> uint8_t { return (t == '3' || t == '4') && !six ? 0x7E : 0xFF; };
  auto bottom_mask = [&]() -> uint8_t {
    switch (t) {
      case '1': return six ? 0xFF : 0x80;
      case '2': return six ? 0xFF : 0xF0;
      case '3': return six ? 0x70 : 0xC0;
      default: return six ? 0x70 : 0x80;
    }
  };
  auto band = [&](bool top) {
    put_bytes({ESC, density, static_cast<uint8_t>(columns & 0xFF), static_cast<uint8_t>(columns >> 8)});
    const uint8_t mask = top ? top_mask() : bottom_mask();
    for (int i = 0; i < count; ++i) {
      const uint8_t ch = graphics[static_cast<size_t>(i)];
      const uint8_t* bytes = eight ? (top ? pattern8(ch).top : pattern8(ch).bottom)
                                   : (top ? pattern6(ch).top : pattern6(ch).bottom);
      uint8_t b = 0;
      for (int k = 0; k < width; ++k) {
        b = static_cast<uint8_t>(bytes[k] & mask);
        put(b);
        if (dense) put(b);
      }
      if (small) put(b);
    }
  };
  if (eight) {
    auto spacing = [&](int n) { put_bytes({ESC, 'A', static_cast<uint8_t>(n)}); };
    spacing(8);
    band(true);
    spacing(8);
    newline();
    band(false);
    spacing(six ? 8 : 4);
    newline();
    spacing(six ? 16 : 12);
    return;
  }
  put_line_advance(8);
  band(true);
  put_line_advance(8);
  newline();
  band(false);
  put_line_advance(six ? 4 : 1);
  newline();
  put_line_advance(six ? 12 : 9);
}

// ---- the LaserJet page method ----

void PrintJob::select_font(int font) {
  if (type() == 'K' && font == 0) {
    // Type K prints font 0 in the printer's own font.
    put_string("\033(10U");
    put_string(options_.six_lpi ? "\033&l6D" : "\033&l8D");
    put_string(options_.small_text ? "\033(s16.66H" : "\033(s10H");
    return;
  }
  put_string(pcl_font(font));
  if (font >= 0 && font < FONTS) {
    if (!print_state.font_hmi[font].empty()) {
      put_string("\033&k");
      put_string(print_state.font_hmi[font]);
      put('H');
    }
    if (!print_state.font_vmi[font].empty()) {
      put_string("\033&l");
      put_string(print_state.font_vmi[font]);
      put('C');
    }
  }
}

void PrintJob::cursor_to(int chunk_row, int column) {
  put_string(pcl_cursor(print_state.line_on_page + chunk_row, column));
}

// The form is printed a page at a time, each page in four passes over it.
int PrintJob::print_laserjet_form() {
  PrintState& s = print_state;
  monitor_.show_records(forms::workspace.records_printed);
  const int lines = form.line_count;
  const int lpp = lines_per_page();
  if (lpp < lines) {
    for (int first = 0; first < lines && !abandoned_; first += lpp) {
      if (first > 0) put_counted(SEQ_FORM_EXIT);
      s.line_on_page = 0;
      s.pass_mask = PASS_ALL;
      print_chunk(first, std::min(lpp, lines - first));
    }
  } else {
    // Copies made by the printer count on the page too, so the page can be
    // full already; then the whole form goes on the next one.
    const int fits = std::max(0, lpp - s.line_on_page);
    if (fits >= lines) {
      print_chunk(0, lines);
    } else {
      if (fits > 0) print_chunk(0, fits);
      if (!abandoned_) {
        put_counted(SEQ_FORM_EXIT);
        s.line_on_page = 0;
        s.pass_mask = PASS_ALL;
        print_chunk(fits, lines - fits);
        s.pass_mask = PASS_ALL;
      }
    }
  }
  if (abandoned_) {
    finish_page();
    return 1;
  }
  return 0;
}

// Lines first .. first + count - 1 of the form at the top of the current
// page position, in four passes: text of font 0 with the line graphics,
// text of the other fonts, shading under bold cells, print macros. A pass
// that met nothing of its own in the previous chunk is left out.
bool PrintJob::print_chunk(int first, int count) {
  PrintState& s = print_state;
  const int columns = form.column_count;
  auto pass_starts = [&](int pass) {
    const uint8_t bit = static_cast<uint8_t>(1 << pass);
    if (!(s.pass_mask & bit)) return false;
    s.pass_mask = static_cast<uint8_t>(s.pass_mask & ~bit);
    monitor_.show_pass(PASS_TEXTS[pass]);
    return true;
  };
  auto met = [&](int pass) { s.pass_mask = static_cast<uint8_t>(s.pass_mask | (1 << pass)); };
  auto line_starts = [&](int i) {
    if (ask_abandon()) return false;
    if (i > 0) newline();
    return true;
  };
  // Underlining of the cells a pass prints, switched on at the first and
  // off after the last of a run.
  bool underline = false;
  auto underline_to = [&](bool wanted, int pass) {
    if (underline && !wanted) put_string("\033&d@");
    if (!underline && wanted) {
      put_string("\033&dD");
      met(pass);
    }
    underline = wanted;
  };

  if (pass_starts(0)) {
    put_counted(SEQ_FORM_INIT);
    select_font(0);
    cursor_to(0, 0);
    for (int i = 0; i < count; ++i) {
      if (!line_starts(i)) return false;
      const int line = first + i;
      for (int c = 0; c < columns; ++c) {
        const forms::CellAttr a = form_attr(line, c);
        const uint8_t ch = form_char(line, c);
        const bool visible = !hidden(options_, line, c);
        const bool font0 = forms::user_attribute_number(a) == 0;
        underline_to(visible && font0 && (a & forms::ATTR_UNDERLINE), 0);
        if (visible && font0 && !is_macro(ch)) {
          met(0);
          put(ch == '~' ? ' ' : options_.draft ? draft_char(ch) : ch);
        } else {
          put(' ');
        }
      }
      underline_to(false, 0);
    }
  }
  if (pass_starts(1)) {
    for (int i = 0; i < count; ++i) {
      if (!line_starts(i)) return false;
      const int line = first + i;
      select_font(0);
      cursor_to(i, 0);
      int current = 0;
      for (int c = 0; c < columns; ++c) {
        const forms::CellAttr a = form_attr(line, c);
        const uint8_t ch = form_char(line, c);
        const bool visible = !hidden(options_, line, c);
        const int font = forms::user_attribute_number(a);
        underline_to(visible && font != 0 && (a & forms::ATTR_UNDERLINE), 1);
        if (font != current) {
          select_font(0);
          cursor_to(i, c);
          if (font < FONTS && s.font_loaded[font]) select_font(font);
          current = font;
        }
        const bool special = font >= 1 && font <= 9 && visible;
        if (special) met(1);
        put(special && ch < 126 && ch != '~' ? ch : ' ');
      }
      underline_to(false, 1);
    }
  }
  if (pass_starts(2)) {
    // The shading goes under the text from the chunk's top-left corner, in
    // font 0 unless a cell's font is loaded.
    select_font(0);
    cursor_to(0, 0);
    int current = 0;
    for (int i = 0; i < count; ++i) {
      if (!line_starts(i)) return false;
      const int line = first + i;
      for (int c = 0; c < columns; ++c) {
        const forms::CellAttr a = form_attr(line, c);
        const int font = forms::user_attribute_number(a);
        if ((a & forms::ATTR_BOLD) && font < FONTS) {
          if (s.font_loaded[font] && font != current) {
            cursor_to(i, c);
            select_font(font);
            current = font;
          }
          if (!hidden(options_, line, c)) {
            met(2);
            put(FIRST_GRAPHIC);
          } else {
            put(' ');
          }
        } else {
          put(' ');
        }
      }
    }
  }
  if (pass_starts(3)) {
    cursor_to(0, 0);
    for (int i = 0; i < count; ++i) {
      if (!line_starts(i)) return false;
      const int line = first + i;
      for (int c = 0; c < columns; ++c) {
        const uint8_t ch = form_char(line, c);
        if (!is_macro(ch)) continue;
        met(3);
        cursor_to(i, c);
        if (!s.printer_preloaded && !hidden(options_, line, c)) put_counted(macro_on_sequence(ch));
      }
    }
  }
  monitor_.show_pass("");
  s.line_on_page += count * std::max(1, options_.copies);
  return true;
}

// ---- whole runs ----

int print_current_form(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                       PrintMonitor& monitor, JobSummary* summary) {
  PrintJob job(config, options, output, monitor);
  if (job.begin() != 0) {
    if (summary) *summary = JobSummary{0, options.copies, true, true, "Printing abandoned"};
    return -1;
  }
  int result = 0;
  // A preload of a form longer than a page sends only the fonts and macros.
  const int lpp = options.lines_per_page > 0 ? options.lines_per_page : 66;
  if (!(print_state.preloading && lpp < form.line_count)) result = job.print_record();
  const JobSummary s = job.end();
  if (summary) *summary = s;
  return result;
}

int print_alignment_dot(PrintOutput& output, PrintMonitor& monitor, const std::function<void()>& wait_for_key) {
  while (!output.open()) {
    const NotReadyChoice choice = monitor.printer_not_ready(output.name(), output.error_text());
    if (choice == NotReadyChoice::abandon) return -1;
    if (choice == NotReadyChoice::ignore) {
      wait_for_key();
      return 0;
    }
  }
  const platform::GiveUp give_up = [&monitor] { return monitor.abandon_requested(); };
  std::string dot = "\x18\r.";
  dot.append(38, ' ');
  dot += "\r\x18";
  output.write(reinterpret_cast<const uint8_t*>(dot.data()), dot.size(), give_up);
  wait_for_key();
  const std::string back = "\r\r\x18";
  output.write(reinterpret_cast<const uint8_t*>(back.data()), back.size(), give_up);
  if (output.finish(give_up) != PortResult::ok) output.abort();
  return 0;
}

}  // namespace print
