// The print setup screen.
#include "print/print_setup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "config/config_record.h"
#include "forms/form.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/os.h"
#include "platform/printer_port.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/print_run.h"
#include "print/print_screen.h"
#include "print/printer_defs.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/key_bindings.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace print {

namespace {

using namespace platform;
using ui::KeyResult;

// The output of the next job, owned here. It is empty until printer_output() or the setup screen
// first needs it, and a reference taken from it ends when it is replaced.
std::unique_ptr<PrintOutput> chosen_output;
// The directory of the last print file, offered first next time.
std::string print_file_dir;

// The option lines in the order the screen lists them, each with its key.
struct OptionLine {
  char key;
  const char* text;
};
// An entry's place gives its row on the screen, for the text as well as for the status cell, so
// entries can be moved freely. Each text must begin with at least five blanks, which draw() skips.
constexpr OptionLine OPTIONS[] = {
    {'P', "            P     Print using the selected options (or Enter)"},
    {'T', "            T     print To file, using the selected options"},
    {'D', "            D     Draft mode (uses - and :), fast -- may override V option"},
    {'C', "            C     Clear Forms Overlay (print only unprotected portion)"},
    {'M', "            M     Multiple copies (up to 255 at one time, 99 for HPLJ)"},
    {'6', "            6     6 lines per vertical inch (normal -- 66 lines/page)"},
    {'8', "            8     8 lines per vertical inch (allows 88 lines/page)"},
    {'L', "            L     Lines per page -- Adjust to match paper form length"},
    {'S', "            S     Small text (compressed -- may override V option)"},
    {'V', "            V     Very dark graphics (may override S option)"},
    {'R', "            R     Reset options -- To defaults for this form"},
    {'A', "            A     Alignment -- Print a dot for paper alignment"},
    {'F', "            F     Font orientation (P or L) for HP LaserJet (E,I,K) ONLY!"},
    {'U', "            U     Use font for printing -- for HP LaserJet (type H) ONLY!"},
    {'I', "            I     Install these defaults into the master form"},
};
constexpr int OPTION_COUNT = static_cast<int>(sizeof OPTIONS / sizeof OPTIONS[0]);
constexpr int FIRST_OPTION_ROW = 2;  // inside rows of the screen's window
// The heading and the ruled line take rows 0 and 1, and the 15 options rows 2 to 16. Another
// option or two would run into the status lines here.
constexpr int STATUS_ROW = 18;
constexpr int STATUS_COLUMN = 2;

// The index of the key's line in OPTIONS, or -1 when it has none. The status cells may be drawn
// only for listed keys, since -1 would land on the ruled line.
int option_row(char key) {
  for (int i = 0; i < OPTION_COUNT; ++i)
    if (OPTIONS[i].key == key) return i;
  return -1;
}

// One run of the setup screen: its window, the option line last chosen,
// and how it ended.
struct SetupScreen {
  ui::Window window;
  // -1 until a key with an option line is pressed, so the screen first comes up without a
  // highlight.
  int highlighted = -1;
  int result = 0;  // 1 print, 0 cancelled
};
using SetupKey = ui::KeyBinding<SetupScreen>;

// The 1 steps over the border: with the window at the top of the screen, inside row 2 is screen
// row 3.
int screen_row(const SetupScreen& s, int inside_row) { return s.window.top + 1 + inside_row; }
int screen_col(const SetupScreen& s, int inside_col) { return s.window.left + 1 + inside_col; }

// Always writes exactly three columns, 2 to 4, so an old value is wiped and the option text from
// column 5 is not touched.
void draw_status_cell(const SetupScreen& s, char key, const char* text) {
  ui::screen_printf_at(screen_row(s, FIRST_OPTION_ROW + option_row(key)), screen_col(s, STATUS_COLUMN),
                       static_cast<uint8_t>(s.window.text_attr), "%-3.3s", text);
}

void draw_flag(const SetupScreen& s, char key, bool on) {
  // The letter stands in the last of the three columns, in line with the last digit of the
  // numbers: "  D" above " 66".
  const char text[4] = {' ', ' ', on ? key : ' ', '\0'};
  draw_status_cell(s, key, text);
}

void draw_number(const SetupScreen& s, char key, int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", n);
  draw_status_cell(s, key, text);
}

// The status column, the highlighted option line and the status lines,
// drawn before every key is read.
void draw(SetupScreen& s) {
  const PrintOptions& o = print_options;
  for (int i = 0; i < OPTION_COUNT; ++i) {
    const uint8_t attr = i == s.highlighted ? ui::message_attr() : static_cast<uint8_t>(s.window.text_attr);
    // Starts five characters into the text and at column 5, which leaves the status column alone
    // when the highlight is drawn.
    ui::screen_printf_at(screen_row(s, FIRST_OPTION_ROW + i), screen_col(s, 5), attr, "%-72.72s", OPTIONS[i].text + 5);
  }
  draw_flag(s, 'D', o.draft);
  draw_flag(s, 'C', o.clear_overlay);
  // While M is off the screen shows 1, whatever number copies still holds; the question about
  // copies starts from the same value.
  draw_number(s, 'M', o.multiple ? o.copies : 1);
  draw_flag(s, '6', o.six_lpi);
  draw_flag(s, '8', o.eight_lpi);
  draw_number(s, 'L', o.lines_per_page);
  draw_flag(s, 'S', o.small_text);
  draw_flag(s, 'V', o.very_dark);
  draw_status_cell(s, 'F', o.orientation == 'L' ? "  L" : "  P");
  if (o.font_number)
    draw_number(s, 'U', o.font_number);
  else
    draw_status_cell(s, 'U', "   ");

  const config::ConfigRecord& c = config::active_config;
  const uint8_t attr = static_cast<uint8_t>(s.window.text_attr);
  // The preloaded note is shown for LaserJet printers only, even if the flag is still set from
  // another printer.
  const bool preloaded = print_method(c.printer_type) == PrintMethod::laserjet && print_state.printer_preloaded;
  ui::screen_printf_at(screen_row(s, STATUS_ROW), screen_col(s, 0), attr, "%-77.77s",
                       (" Status:  Form size is " + std::to_string(forms::form.line_count) + " lines by " +
                        std::to_string(forms::form.column_count) + " columns." +
                        (preloaded ? "    Printer preloaded." : ""))
                           .c_str());
  char printer[120];
  // Ports count from 0 in the configuration, so port 0 is shown as LPT1. A printer type of 0
  // becomes a blank, because a zero character would end the text there.
  std::snprintf(printer, sizeof printer, "          Printer: %c. %.50s, on LPT%d.", c.printer_type ? c.printer_type : ' ',
                c.printer_name, c.printer_port + 1);
  ui::screen_printf_at(screen_row(s, STATUS_ROW + 1), screen_col(s, 0), attr, "%-77.77s", printer);
  // Four rows below the first status line, as the note written by open_screen() takes the two rows
  // between.
  ui::screen_printf_at(screen_row(s, STATUS_ROW + 4), screen_col(s, 0), attr, "%-77.77s",
                       ("          LPT" + std::to_string(c.printer_port + 1) + " prints to " +
                        port_destination_text(c.printer_port) + ".")
                           .c_str());
  ui::cursor_hide();
}

// Writes the whole page into the window before it is shown. The note is written only here; the
// option and status lines are written again by draw().
void open_screen(SetupScreen& s) {
  ui::window_create(ui::OPEN_PLAIN, 0, 0, ui::normal_border_attr(), ui::BORDER_DOUBLE, ui::normal_attr(), 79, 24,
                    &s.window);
  ui::window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title("Print Options ").c_str(), &s.window);
  const int attr = s.window.text_attr;
  ui::window_buffer_puts(&s.window, attr, "  Status  Select                      What it does.\n");
  ui::window_buffer_puts(&s.window, attr, std::string(77, '\xcd').c_str());
  for (const OptionLine& o : OPTIONS) {
    ui::window_buffer_puts(&s.window, attr, "\n");
    ui::window_buffer_puts(&s.window, attr, o.text);
  }
  ui::window_goto(STATUS_ROW + 2, 0, &s.window);
  ui::window_buffer_puts(&s.window, attr, " NOTE:  Many printers don't support all options.  Use F1 for help!  Some");
  ui::window_buffer_puts(&s.window, attr, "\n        combinations may not be valid for your printer.");
  ui::window_show(&s.window);
}

constexpr const char* DIGITS = "0123456789";

// A number of at most digits digits from lo to hi, asked in a window:
// nothing after Esc or an empty input; a number out of range beeps.
std::optional<int> ask_number(const char* title, const std::vector<std::string>& lines, const char* prompt, int digits,
                              int start, int lo, int hi) {
  const auto text = ask_in_window(title, lines, prompt, digits, DIGITS, std::to_string(start));
  if (!text || text->empty()) return std::nullopt;
  // Only digits can be typed and the callers allow three, so the number has no sign and cannot
  // overflow.
  const int n = std::atoi(text->c_str());
  // A number out of range is not pulled to the nearest limit: 300 copies beeps and the caller
  // keeps its old number.
  if (n < lo || n > hi) {
    ui::beep_error();
    return std::nullopt;
  }
  return n;
}

// The key is not used, so print_to_file() can end the screen through here with 0 as the key.
KeyResult print_now(SetupScreen& s, uint16_t) {
  s.result = 1;
  return KeyResult::leave;
}

KeyResult cancel(SetupScreen& s, uint16_t) {
  s.result = 0;
  return KeyResult::leave;
}

KeyResult toggle_draft(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  o.draft = !o.draft;
  // Draft and very dark exclude each other: turning one on turns the other off, here and in
  // toggle_dark(). Turning one off leaves both off.
  if (o.draft) o.very_dark = false;
  return KeyResult::stay;
}

KeyResult toggle_dark(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  o.very_dark = !o.very_dark;
  if (o.very_dark) o.draft = false;
  return KeyResult::stay;
}

KeyResult toggle_clear(SetupScreen&, uint16_t) {
  print_options.clear_overlay = !print_options.clear_overlay;
  return KeyResult::stay;
}

KeyResult toggle_small(SetupScreen&, uint16_t) {
  print_options.small_text = !print_options.small_text;
  return KeyResult::stay;
}

// Sets the spacing and the page length together, and drops a length set by hand: 66 lines at 6 to
// the inch make an 11-inch page.
KeyResult six_lpi(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  o.six_lpi = true;
  o.eight_lpi = false;
  o.custom_lines = false;
  o.lines_per_page = 66;
  return KeyResult::stay;
}

KeyResult eight_lpi(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  o.eight_lpi = true;
  o.six_lpi = false;
  o.custom_lines = false;
  // The same 11-inch page as with 6 lines to the inch: 88 / 8 = 11.
  o.lines_per_page = 88;
  return KeyResult::stay;
}

KeyResult lines_per_page(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  const auto n = ask_number("Set Lines Page", {}, "Print how many lines per page? ", 3, o.lines_per_page, 1,
                            MAX_LINES_PER_PAGE);
  if (!n) return KeyResult::stay;
  o.lines_per_page = *n;
  if ((o.six_lpi && *n != 66) || (o.eight_lpi && *n != 88)) o.custom_lines = true;
  return KeyResult::stay;
}

KeyResult copies(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  const auto n = ask_number("Multiple Copies", {}, "Print how many copies (1-255)? ", 3, o.multiple ? o.copies : 1, 1,
                            MAX_COPIES);
  if (!n) return KeyResult::stay;
  o.copies = *n;
  // One copy turns M off again, so multiple and copies always agree after an answer.
  o.multiple = *n > 1;
  return KeyResult::stay;
}

KeyResult reset(SetupScreen&, uint16_t) {
  // Changes made on this screen and not installed are lost, as the options are read again from the
  // loaded form's stored settings.
  reset_print_options();
  return KeyResult::stay;
}

KeyResult orientation(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  // A printer without orientations is put back to portrait, so a landscape choice left from
  // another printer or form does not stay.
  if (!has_orientation(config::active_config.printer_type)) {
    o.orientation = 'P';
    ui::beep_error();
    return KeyResult::stay;
  }
  const auto text = ask_in_window(
      "Select Orientation - Portrait (normal) or Landscape (rotated)",
      {"The HP LaserJet with our optional soft fonts support disk (type E),",
       "and the HP LaserJet III (type I) drivers, allow both Portrait and",
       "Landscape orientations.  Please note that print macros (for type E)",
       "are designed for only one orientation!  If you use Landscape, then",
       "the maximum number of lines will be limited.  If your form has more",
       "lines than will fit on a page, the form can't be printed correctly.",
       "In that case, each printing pass will probably generate a new page!"},
      "Orientation (P or L)? ", 1, "pPlL", std::string(1, o.orientation == 'L' ? 'L' : 'P'));
  // Both cases may be typed but only 'P' or 'L' is stored, which the rest of the code compares
  // against. Esc or an empty answer keeps the old orientation.
  if (text && !text->empty()) o.orientation = static_cast<char>(std::toupper(static_cast<unsigned char>((*text)[0])));
  return KeyResult::stay;
}

KeyResult font(SetupScreen&, uint16_t) {
  PrintOptions& o = print_options;
  // Only type H uses the font number, so for other printers it goes back to 0 and its status cell
  // turns blank.
  if (config::active_config.printer_type != 'H') {
    o.font_number = 0;
    ui::beep_error();
    return KeyResult::stay;
  }
  const auto n = ask_number("Font Selection",
                            {"If you have an HP LaserJet and have selected soft fonts to be downloaded",
                             "at print time using printer type H (our basic font support), this option",
                             "will allow you to select the form outline font.  We use a batch mode to",
                             "select the font (ex. we run font1.bat if you select font 1)."},
                            "Select which optional font (0-255, 0 is none)? ", 3, o.font_number, 0, 255);
  // Tests whether there was an answer, not its value: 0 is a valid answer and turns the font off.
  if (n) o.font_number = *n;
  return KeyResult::stay;
}

// The alignment dot on the printer port, with its window up while the
// user looks at the paper.
KeyResult alignment(SetupScreen&, uint16_t) {
  // The dot has an output of its own on the port, so the output chosen for the job is not
  // replaced.
  PortOutput port(config::active_config.printer_port);
  PrintScreen monitor;
  // The message page is handed over as a callback, for print_alignment_dot() to show at the right
  // point of its work; the page itself waits for a key.
  print_alignment_dot(port, monitor, [] {
    ui::MessagePage page;
    page.title = "Printing an alignment dot for form alignment.";
    page.lines = {"This may not work with some printers. It relies",
                  "on the printer being able to print without",
                  "going to the next line (only a carriage return).",
                  "If the printer's head doesn't move so that you",
                  "can see the alignment dot, turn the printer off,",
                  "manually move the head and look, then power up.",
                  "",
                  "Press any key to return to the print menu. "};
    ui::message_page('K', -1, page, {PRINT_SETUP_HELP}, 0);
  });
  return KeyResult::stay;
}

KeyResult install(SetupScreen&, uint16_t) {
  // A form that was never saved keeps its new defaults until it is.
  if (install_print_defaults() < 0) ui::error_box("This form has no file yet: save it to keep these defaults");
  return KeyResult::stay;
}

// T: the print file chosen and opened; Esc in the selector returns to the
// menu, Esc at the question about an existing file leaves the setup.
KeyResult print_to_file(SetupScreen& s, uint16_t) {
  std::string name;
  for (;;) {
    std::string dir = print_file_dir;
    // The selector works on a copy of the directory, so leaving it with Esc does not change the
    // one offered next time.
    if (ui::file_select("Print To File", dir, name, "", {}) != 0) return KeyResult::stay;
    print_file_dir = dir;
    bool append = false;
    std::string found;
    if (platform::files().find_existing(name, &found).ok()) {
      const uint16_t k = ui::ask_keys("AON\x1b", "This print file already exists.\n O)verwrite, A)ppend or N)ew file",
                                      "Print to File");
      // Goes through cancel() so that the result is 0 and the whole setup closes, unlike Esc in
      // the selector.
      if (k == KB_ESC) return cancel(s, k);
      // Back to the selector for another name; nothing has been opened yet.
      if (k == 'N') continue;
      append = k == 'A';
      // The name under which the file was found is the one opened, so the answer applies to that
      // file.
      name = found;
    }
    // The file is opened before it becomes the chosen output: if that fails, the port chosen
    // earlier stays in place and the menu goes on.
    auto file = std::make_unique<FileOutput>();
    if (!file->open_file(name, append)) {
      ui::error_box("Unable to open print file");
      return KeyResult::stay;
    }
    chosen_output = std::move(file);
    return print_now(s, 0);
  }
}

// Letters come upper-cased.
constexpr SetupKey SETUP_KEYS[] = {
    {'P', "P", nullptr, print_now},
    {KB_ENTER, "Enter", nullptr, print_now},
    {KB_F10, "F10", nullptr, print_now},
    {KB_ESC, "Esc", nullptr, cancel},
    {'T', "T", nullptr, print_to_file},
    {'D', "D", nullptr, toggle_draft},
    {'C', "C", nullptr, toggle_clear},
    {'M', "M", nullptr, copies},
    {'6', "6", nullptr, six_lpi},
    {'8', "8", nullptr, eight_lpi},
    {'L', "L", nullptr, lines_per_page},
    {'S', "S", nullptr, toggle_small},
    {'V', "V", nullptr, toggle_dark},
    {'R', "R", nullptr, reset},
    {'A', "A", nullptr, alignment},
    {'F', "F", nullptr, orientation},
    {'U', "U", nullptr, font},
    {'I', "I", nullptr, install},
};
// A key bound twice stops the build, so a new option must take a free key here as well as a line
// in OPTIONS.
static_assert(ui::keys_distinct(SETUP_KEYS));

KeyResult handle_key(SetupScreen& s, uint16_t key) {
  // The limit comes first because islower() is defined only for character values, and special keys
  // can lie above them.
  if (key < 256 && std::islower(key)) key = static_cast<uint16_t>(std::toupper(key));
  // The key's option line is highlighted before it acts.
  const int row = key == KB_ENTER || key == KB_F10 ? option_row('P') : key < 256 ? option_row(static_cast<char>(key)) : -1;
  if (row >= 0) {
    // Enter and F10 light up the P line, since they do the same. A key without a line leaves the
    // highlight where it was.
    s.highlighted = row;
    // Drawn before the key acts, so the line is already lit while a question window of that option
    // is open.
    draw(s);
  }
  // An empty result means no binding took the key; it then beeps and the screen stays.
  if (const auto r = ui::dispatch_key(SETUP_KEYS, s, key, KeyResult::stay)) return *r;
  ui::beep_error();
  return KeyResult::stay;
}

}  // namespace

// The words for the status line of the setup: a path as it is, a command with "|" before it, so
// "lpr" reads "|lpr", and for no destination the reason in brackets.
std::string port_destination_text(int port) {
  const PrinterDestination d = printer_destination(port);
  switch (d.kind) {
    case PrinterDestination::Kind::none: return "nothing (" + d.reason + ")";
    case PrinterDestination::Kind::path: return d.target;
    case PrinterDestination::Kind::command: return "|" + d.target;
    case PrinterDestination::Kind::spooler: return "lp -o raw";
  }
  return "";
}

// Falls back to the printer port when nothing was chosen, so a job can run without the setup
// screen. The reference holds until the output is replaced, which tell_job_end() does after each
// job: ask again for the next one.
PrintOutput& printer_output() {
  if (!chosen_output) use_printer_port();
  return *chosen_output;
}

// Forgets the output and the directory; the next job starts on the port and the next setup in the
// current directory.
void print_setup_reset() {
  chosen_output.reset();
  print_file_dir.clear();
}

// Builds a new output for the port now in the configuration and destroys the old one, so no job
// may still be using it.
void use_printer_port() { chosen_output = std::make_unique<PortOutput>(config::active_config.printer_port); }

int print_setup_dialog() {
  ui::UiScope scope(1);
  ui::help_set({PRINT_SETUP_HELP});
  // Each visit starts from the form's stored settings and the port; options changed last time
  // without installing them do not carry over.
  reset_print_options();
  use_printer_port();
  if (print_file_dir.empty()) {
    print_file_dir = platform::current_dir();
    // The directory gets a closing slash unless it has one; an empty result from current_dir()
    // stays empty and is tried again next time.
    if (!print_file_dir.empty() && print_file_dir.back() != '/') print_file_dir += '/';
  }
  int result = 0;
  {
    SetupScreen s;
    open_screen(s);
    // Drawn anew before each key, so the handlers only change the options and never update the
    // screen themselves.
    do draw(s);
    while (handle_key(s, ui::get_key()) == KeyResult::stay);
    result = s.result;
    ui::window_close(&s.window);
  }
  if (result == 0) use_printer_port();
  // The master form is already in the printer as an overlay.
  if (print_state.printer_preloaded && print_options.lines_per_page >= forms::form.line_count)
    print_options.clear_overlay = true;
  // The overlay step above runs after a cancel too. With a preloaded printer and 66 lines to the
  // page, a form of 60 lines gets clear_overlay, while one of 70 lines keeps the user's choice.
  return result;
}

}  // namespace print
