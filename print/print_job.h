// The form printing engine: a print job that sends the form in memory,
// record after record, to a printer output in the way its printer type prints.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "print/output.h"
#include "print/print_options.h"

namespace print {

enum class NotReadyChoice { retry, ignore, abandon };

// What a print job asks the user and tells the print status window. The
// screens implement it; every text is given as it is to be shown.
class PrintMonitor {
 public:
  virtual ~PrintMonitor() = default;
  // The destination cannot be opened or started, stopped taking the job,
  // or its command ended with an error: Retry, Ignore or Abandon.
  virtual NotReadyChoice printer_not_ready(const std::string& destination, const std::string& reason) = 0;
  // Asked before every printed line and while the output waits for the
  // printer: true when the user chose to abandon printing (when a key is
  // waiting the screen beeps, empties the keyboard and asks).
  virtual bool abandon_requested() = 0;
  // Text for the print status window, in order ("\n" starts a line).
  virtual void show_text(const std::string& text) { (void)text; }
  // "Printing copy %d of %d.  Records printed: %lu." (records printed so far).
  virtual void show_copy(int copy, int copies, uint32_t records) { (void)copy, (void)copies, (void)records; }
  // The form line being printed, from 1.
  virtual void show_line(int line) { (void)line; }
  // "Records printed: %lu." of the LaserJet page method.
  virtual void show_records(uint32_t records) { (void)records; }
  // The pass being printed by the LaserJet page method; "" blanks it.
  virtual void show_pass(const std::string& text) { (void)text; }
  // A problem that does not stop the run (a font program that failed).
  virtual void notice(const std::string& text) { (void)text; }
  // The soft font download of type H runs between these two.
  virtual void font_download_started(const std::string& program) { (void)program; }
  virtual void font_download_ended() {}
  // The window of the LaserJet downloads of print macros and soft fonts:
  // opened with its two lines; each file looked for is shown at the end of
  // the first (in place of the one before), each macro or font number sent
  // is added to the second as " %d".
  virtual void download_opened(const std::string& looking, const std::string& sending) { (void)looking, (void)sending; }
  virtual void download_looking_for(const std::string& file) { (void)file; }
  virtual void download_sent(int number) { (void)number; }
  // Files the form uses are missing: the screen beeps and adds the text to
  // the window, which stays up for about five seconds more.
  virtual void download_missing(const std::string& text) { (void)text; }
  virtual void download_closed() {}
};

// The printer's state that outlives a job, as the printer keeps it: the
// line reached on the current page, the fraction of line spacing the
// 1/216-inch printers still owe, the LaserJet preload and the fonts in it.
struct PrintState {
  int line_on_page = 0;
  int spacing_owed = 0;  // hundredths of a 1/216-inch unit
  bool preloading = false;
  bool printer_preloaded = false;
  uint8_t pass_mask = 0x0F;
  // What the last download found the form to use and sent: print macros
  // 1 to 15 (entry 0 unused), fonts by user attribute number 0 to 15.
  bool macro_used[16] = {};
  bool macro_loaded[16] = {};
  bool font_used[16] = {};
  bool font_loaded[10] = {};
  std::string font_hmi[10];
  std::string font_vmi[10];
};
extern PrintState print_state;
void print_state_reset();

// The end of a job, for the summary.
struct JobSummary {
  uint32_t records_printed = 0;
  int copies = 1;
  bool abandoned = false;  // the user abandoned printing
  bool failed = false;     // not everything reached the destination
  std::string error;       // why, for a message ("Errors in printing to file")
};

constexpr const char* FILE_ERRORS = "Errors in printing to file";

// One print run: begin, one print_record per record, end. It reads the
// form in memory, the given settings (the active configuration) and
// options, and keeps the records printed in the workspace.
class PrintJob {
 public:
  PrintJob(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
           PrintMonitor& monitor);
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  // A job that was begun and not ended stops its output: nothing of it is
  // delivered.
  ~PrintJob();

  // Opens the output (asking Retry, Ignore or Abandon while it cannot be
  // opened) and sends what a job begins with. 0, or -1 when abandoned
  // before anything was sent.
  int begin();
  // The form in memory, every copy: 0, or 1 when the user abandoned.
  int print_record();
  // Counts records printed by a multi-record run (a row of labels counts
  // each label).
  void record_printed(uint32_t count = 1);
  // Ends the page being printed, if any.
  void finish_page();
  // For a run that keeps forms whole: ends the page when the rest of it
  // cannot take the whole form.
  void keep_form_on_page();
  // Sends what a job ends with and closes the output.
  JobSummary end();

  // The output primitives; true when the bytes were taken.
  bool put(uint8_t b);
  bool put_string(std::string_view text);
  bool put_counted(int sequence_number);
  void newline();

  bool abandoned() const { return abandoned_; }
  char printer_type() const { return config_.printer_type; }
  const PrintOptions& options() const { return options_; }
  PrintMonitor& monitor() { return monitor_; }

 private:
  struct Line;
  char type() const { return config_.printer_type; }
  int lines_per_page() const { return options_.lines_per_page > 0 ? options_.lines_per_page : 66; }
  bool ask_abandon();
  void flush();
  bool deliver(const uint8_t* data, size_t n);
  void begin_laserjet();
  void download_font();
  void put_orientation();
  void put_bytes(std::initializer_list<uint8_t> bytes);
  void send_spacing_and_pitch();
  void pad_page();
  void print_generic_line(int line);
  void print_dot_matrix_line(int line);
  void print_bit_images(const std::vector<uint8_t>& graphics, int count);
  void put_line_advance(int n);
  int print_copies();
  int print_laserjet_form();
  bool print_chunk(int first, int count);
  void select_font(int font);
  void cursor_to(int chunk_row, int column);
  void put_macro_char(uint8_t c, int column);
  void put_plain_char(uint8_t c);

  const config::ConfigRecord& config_;
  const PrintOptions& options_;
  PrintOutput& output_;
  PrintMonitor& monitor_;
  std::vector<uint8_t> buffer_;
  bool begun_ = false;
  bool ended_ = false;
  bool abandoned_ = false;  // the user abandoned printing
  bool discarding_ = false;  // the output failed or was given up: bytes go nowhere
  bool failed_ = false;
  bool output_given_up_ = false;
  std::string error_;
  bool macro_on_[15] = {};
};

// Form-Print, Print-Single and the record menu: one job of the form in
// memory, without a summary. 0, -1 cancelled, 1 abandoned. The end of the
// job goes to *summary when it is given.
int print_current_form(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                       PrintMonitor& monitor, JobSummary* summary = nullptr);

// The alignment dot: a dot printed without moving to the next line; the
// head goes back after wait_for_key. 0, or -1 when abandoned.
int print_alignment_dot(PrintOutput& output, PrintMonitor& monitor, const std::function<void()>& wait_for_key);

// The type H soft font program for font n: FontN in the current directory
// (in any case), else on PATH; "" when there is none.
std::string find_font_program(int font_number);

}  // namespace print
