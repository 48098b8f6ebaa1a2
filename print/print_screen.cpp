// The print status window, the download window and the questions of a run.
#include "print/print_screen.h"

#include <algorithm>
#include <cstdio>

#include "database/screen_lines.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keycodes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/message_page.h"
#include "ui/screen.h"

namespace print {

namespace {

// The status window: the lower rows of the screen, below what most forms
// show of themselves, so that the record asked about stays in sight.
constexpr int STATUS_TOP = 14;
constexpr int STATUS_BOTTOM = 23;
constexpr int STATUS_LEFT = 2;
constexpr int STATUS_RIGHT = 77;
// The border takes a row at each end: 23 - 14 - 1 leaves 8 rows for text.
constexpr int STATUS_ROWS = STATUS_BOTTOM - STATUS_TOP - 1;
constexpr int STATUS_COLS = STATUS_RIGHT - STATUS_LEFT - 1;
// The download window at the bottom of the screen.
constexpr int DOWNLOAD_TOP = 18;
constexpr int DOWNLOAD_BOTTOM = 24;
constexpr int DOWNLOAD_COLS = 78;

// Text cut into lines of at most width characters, at blanks where it can.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty()) {
    if (rest.size() <= width) {
      lines.push_back(rest);
      break;
    }
    // The search includes the position just past a full line, so with width 10 "printer is
    // offline" gives "printer is", all ten characters, and then "offline".
    size_t cut = rest.rfind(' ', width);
    // Without a usable blank the text is cut at the full width. A blank at position 0 is refused
    // because it would give an empty line.
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  return lines;
}

// Writes text at an inside row of a shown window, padded to its width.
void put_row(const ui::Window& w, int row, const std::string& text) {
  // Padding to the full inside width wipes what a longer text left in the row.
  const int width = w.inside_cols();
  ui::screen_printf_at(w.top + 1 + row, w.left + 1, static_cast<uint8_t>(w.text_attr), "%-*.*s", width, width,
                       text.c_str());
}

// Adds text to lines: "\n" starts a line, "\r" goes back to its start.
void add_text(std::vector<std::string>& lines, const std::string& text) {
  // Needs at least one line in the vector, because characters go to the last one; the callers
  // start with a single empty line.
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\r') {
      lines.back().clear();
    } else {
      lines.back() += c;
    }
  }
}

}  // namespace

NotReadyChoice critical_print_error(const std::string& destination, const std::string& reason) {
  ui::beep_error();
  ui::flush_keys();
  ui::MessagePage page;
  page.title = "Critical Print Error";
  page.keys = "RIA";
  page.lines = {"There may be a major problem with your printer.  You can choose to tell",
                "QUORL to ignore the error.  If there really is an error, your machine",
                "might lock up with the Ignore option, therefore it is not recommended!", ""};
  page.lines.push_back("Printer port is " + destination + ".");
  // The system's own words for what went wrong, a few lines at most.
  std::vector<std::string> why = wrap(reason, 72);
  if (why.size() > 3) why.resize(3);
  for (const std::string& l : why) page.lines.push_back(l);
  page.lines.push_back("");
  page.lines.push_back("Retry, Ignore, or Abandon printing (R, I, or A)? ");
  const int k = ui::message_page('K', -1, page, {881}, 1);
  if (k == 'R') return NotReadyChoice::retry;
  if (k == 'I') return NotReadyChoice::ignore;
  return NotReadyChoice::abandon;
}

bool abandon_printing_asked() {
  if (!ui::key_available()) return false;
  ui::beep_error();
  // The key that raised the question is dropped and cannot answer it: a Y typed earlier does not
  // abandon the job.
  ui::flush_keys();
  return ui::ask_keys("YN\x1b", "OK to abandon printing (Y/N)", "Abandon printing?") == 'Y';
}

PrintScreen::PrintScreen() = default;

PrintScreen::~PrintScreen() { close_windows(); }

void PrintScreen::close() { close_windows(); }

void PrintScreen::close_windows() {
  // The status window goes last, as the others may stand over it. The test for a live window lets
  // close() and the destructor both run.
  for (ui::Window* w : {&font_window_, &download_, &status_})
    if (ui::window_alive(w)) ui::window_close(w);
}

NotReadyChoice PrintScreen::printer_not_ready(const std::string& destination, const std::string& reason) {
  return critical_print_error(destination, reason);
}

// A run that polls for a key also brings the display up to date here, between the drawing calls.
bool PrintScreen::abandon_requested() {
  platform::present_if_due();
  return abandon_printing_asked();
}

void PrintScreen::open_status() {
  // Each draw of the status comes through here, so the window opens at the first one and later
  // calls leave it alone.
  if (ui::window_alive(&status_)) return;
  ui::window_create(ui::OPEN_PLAIN, STATUS_TOP, STATUS_LEFT, ui::normal_border_attr(), ui::BORDER_DOUBLE,
                    ui::normal_attr(), STATUS_RIGHT, STATUS_BOTTOM, &status_);
  ui::window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title("Printing ").c_str(), &status_);
  ui::window_show(&status_);
  ui::cursor_hide();
}

std::vector<std::string> PrintScreen::status_lines() const {
  std::vector<std::string> lines = log_;
  // The run's figures follow the texts: on the line the texts left open
  // when it holds nothing but blanks, else on a line of their own.
  if (!progress_.empty()) {
    // If the log ends in "\n" its last line is empty and takes the figures. If it ends in an
    // unfinished "Please wait", that line stays and the figures follow on the next, one blank in.
    if (lines.back().find_first_not_of(' ') == std::string::npos)
      lines.back() += progress_;
    else
      lines.push_back(" " + progress_);
  }
  if (!detail_.empty()) lines.push_back(detail_);
  // The oldest lines go first: of 10 lines the first 2 are dropped and the last 8 shown. log_
  // itself keeps them all.
  if (static_cast<int>(lines.size()) > STATUS_ROWS)
    lines.erase(lines.begin(), lines.end() - STATUS_ROWS);
  return lines;
}

// Texts and figures that arrive while the download window is up are kept in the members and appear
// when download_closed() draws again.
void PrintScreen::draw_status() {
  open_status();
  // The download window stands over the status window while it is up.
  if (ui::window_alive(&download_)) return;
  const std::vector<std::string> lines = status_lines();
  // Rows past the last line are written too, as blanks, or old text would remain there.
  for (int r = 0; r < STATUS_ROWS; ++r) put_row(status_, r, r < static_cast<int>(lines.size()) ? lines[r] : "");
  platform::present_if_due();
}

void PrintScreen::show_text(const std::string& text) {
  add_text(log_, text);
  draw_status();
  // Texts are presented at once, while the figures, which can change quickly, wait until a present
  // is due.
  platform::present();
}

void PrintScreen::show_copy(int copy, int copies, uint32_t records) {
  char text[100];
  std::snprintf(text, sizeof text, "Printing copy %d of %d.  Records printed: %lu.", copy, copies,
                static_cast<unsigned long>(records));
  // show_copy and show_records share progress_, so the later call replaces the other's figures.
  progress_ = text;
  draw_status();
}

void PrintScreen::show_line(int line) {
  char text[40];
  std::snprintf(text, sizeof text, " Printing line: %d", line);
  // The line number shares detail_ with show_pass, and only the later of the two is shown.
  detail_ = text;
  draw_status();
}

void PrintScreen::show_records(uint32_t records) {
  char text[60];
  std::snprintf(text, sizeof text, "Records printed: %lu.", static_cast<unsigned long>(records));
  progress_ = text;
  if (count_on_title_line) database::show_progress_count(records);
  draw_status();
}

void PrintScreen::show_pass(const std::string& text) {
  detail_.clear();
  // A "\r" has no work to do here, since each pass text replaces the whole detail line.
  for (char c : text)
    if (c != '\r') detail_ += c;
  draw_status();
}

void PrintScreen::notice(const std::string& text) {
  ui::beep_error();
  show_text(text);
}

void PrintScreen::font_download_started(const std::string& program) {
  (void)program;
  ui::window_create(ui::OPEN_PLAIN, 0, 0, ui::normal_border_attr(), ui::BORDER_DOUBLE, ui::normal_attr(), 79, 24,
                    &font_window_);
  ui::window_buffer_puts(&font_window_, font_window_.text_attr, "\n                 Downloading soft font from DOS\n\n");
  ui::window_show(&font_window_);
  ui::cursor_hide();
  platform::present();
}

void PrintScreen::font_download_ended() {
  if (ui::window_alive(&font_window_)) ui::window_close(&font_window_);
  // Puts the status back after the full-screen window has gone, and opens it if nothing had been
  // shown before.
  draw_status();
}

void PrintScreen::download_opened(const std::string& looking, const std::string& sending) {
  looking_ = looking;
  sending_ = sending;
  missing_.clear();
  looking_file_.clear();
  // A window still up from an earlier download is used again; the texts above have been replaced
  // and the old file name and notes cleared.
  if (!ui::window_alive(&download_)) {
    ui::window_create(ui::OPEN_PLAIN, DOWNLOAD_TOP, 0, ui::message_border_attr(), ui::BORDER_DOUBLE,
                      ui::message_attr(), DOWNLOAD_COLS + 1, DOWNLOAD_BOTTOM, &download_);
    ui::window_show(&download_);
    ui::cursor_hide();
  }
  draw_download();
}

void PrintScreen::draw_download() {
  if (!ui::window_alive(&download_)) return;
  std::vector<std::string> lines{""};
  // The parts are joined before they are cut into lines, so a "\n" in one moves everything after
  // it down. A longer file name therefore needs no position worked out again.
  add_text(lines, looking_ + looking_file_ + sending_ + missing_);
  for (int r = 0; r < download_.inside_rows(); ++r)
    put_row(download_, r, r < static_cast<int>(lines.size()) ? lines[r] : "");
  platform::present_if_due();
}

void PrintScreen::download_looking_for(const std::string& file) {
  looking_file_ = file;
  draw_download();
}

void PrintScreen::download_sent(int number) {
  // The numbers gather on the sending text: after 1 and 2 it ends in " 1 2".
  sending_ += " " + std::to_string(number);
  draw_download();
}

void PrintScreen::download_missing(const std::string& text) {
  ui::beep_error();
  // Notes pile up until the next download_opened() clears them.
  missing_ += text;
  draw_download();
  platform::present();
}

void PrintScreen::download_closed() {
  if (ui::window_alive(&download_)) ui::window_close(&download_);
  // Must follow the close, because draw_status() draws nothing while the download window is alive.
  draw_status();
}

}  // namespace print
