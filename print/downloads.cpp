// The LaserJet downloads of print macros and soft fonts, Print-Preload and
// Print-Unload.
#include "print/downloads.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "print/printer_defs.h"

namespace print {

namespace {

using forms::form;

// Sends the print macro and soft font files named by the form in memory into a print job, and
// preloads or unloads the printer. Both downloads scan the form's cells, mark the numbers in use
// in print_state, then look for a file per number and record there what was loaded. A Preload
// object keeps print_state.preloading set for as long as it lives. A job it prints without trouble
// sets printer_preloaded, which unload_question reads and unload_printer clears.
constexpr int FONTS = 10;
constexpr uint32_t MOMENT = 1;         // ticks, between files that are not there
constexpr uint32_t MISSING_WAIT = 91;  // ticks, about five seconds to read what was missing
constexpr size_t PITCH_TEXT_MAX = 6;

// Sends the whole file to the job's printer unchanged; false when it could
// not be read to its end.
bool send_file(PrintJob& job, int handle) {
  platform::Files& fs = platform::files();
  std::vector<uint8_t> buffer(4096);
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (!fs.read(handle, offset, buffer.data(), buffer.size(), &got).ok()) return false;
    for (size_t i = 0; i < got; ++i) job.put(buffer[i]);
    // A read shorter than the buffer marks the end of the file, so a file of exactly 4096 bytes
    // takes a second read that brings nothing. Bytes already put to the job stay there when a
    // later read fails.
    if (got < buffer.size()) return true;
    offset += got;
  }
}

bool open_for_reading(const std::string& path, platform::FileHandle* file) {
  return platform::FileHandle::open(platform::files(), path, platform::Access::read, platform::Share::deny_none,
                                    platform::Create::open_existing, file)
      .ok();
}

// The pitch or line-spacing text of a font: the start of its companion
// file up to the first line end, at most six characters, without the
// blanks around it; "" when the file is missing or cannot be read.
std::string companion_text(const std::string& font_path, const std::string& extension) {
  // The extension is replaced in the path that was really opened, so "./FNT03N6N.SFP" with ".HMP"
  // gives "./FNT03N6N.HMP", which is then looked up in any case.
  const size_t dot = font_path.rfind('.');
  const std::string name = font_path.substr(0, dot) + extension;
  std::string found;
  if (!platform::files().find_existing(name, &found).ok()) return "";
  platform::FileHandle file;
  if (!open_for_reading(found, &file)) return "";
  // The six characters are counted before the blanks are cut: a line of two blanks and "16.66"
  // gives "16.6". The text has no terminator, hence the view built with got.
  char text[PITCH_TEXT_MAX] = {};
  size_t got = 0;
  if (!platform::files().read(file.get(), 0, text, sizeof text, &got).ok()) return "";
  std::string_view s(text, got);
  s = s.substr(0, s.find_first_of("\r\n"));
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
  return std::string(s);
}

bool is_macro_char(uint8_t c) { return c >= FIRST_MACRO && c <= LAST_MACRO; }

}  // namespace

std::string macro_file_name(int macro, char orientation) {
  char name[20];
  // Any orientation but 'L' counts as portrait, here and in the font names.
  std::snprintf(name, sizeof name, "Macro%02d%c.HPM", macro, orientation == 'L' ? 'L' : 'P');
  return name;
}

std::string font_file_name(int font, bool small_text, bool six_lpi, bool very_dark, char orientation) {
  char name[24];
  std::snprintf(name, sizeof name, "Fnt%02d%c%c%c.SF%c", font, small_text ? 'S' : 'N', six_lpi ? '6' : '8',
                very_dark ? 'V' : 'N', orientation == 'L' ? 'L' : 'P');
  return name;
}

// Font 3, small text at 8 lpi, portrait, gives Fnt03S8N.SFP, Fnt03N8N.SFP, Fnt03N6N.SFP in that
// order. The conditions keep a name from being listed twice: plain text at 6 lpi gives the one
// name Fnt03N6N.SFP.
std::vector<std::string> font_file_names(int font, const PrintOptions& o, char orientation) {
  std::vector<std::string> names{font_file_name(font, o.small_text, o.six_lpi, o.very_dark, orientation)};
  // A font made for the plain text size and graphics at the same spacing,
  // then the plain 6-lpi font, stand in for one that is not there.
  if (!o.six_lpi && (o.small_text || o.very_dark)) names.push_back(font_file_name(font, false, false, false, orientation));
  if (!o.six_lpi || o.small_text || o.very_dark) names.push_back(font_file_name(font, false, true, false, orientation));
  return names;
}

std::string find_download_file(const std::string& name) {
  std::string found;
  if (!platform::files().find_existing("./" + name, &found).ok()) return "";
  return found;
}

void download_macros(PrintJob& job, char orientation) {
  PrintState& s = print_state;
  PrintMonitor& monitor = job.monitor();
  monitor.download_opened(" Trying to locate print macro: ", "\n Downloading macros to printer. ");
  for (int m = 0; m < 16; ++m) s.macro_used[m] = s.macro_loaded[m] = false;
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) {
      const uint8_t ch = forms::form_char(l, c);
      // Macros are numbered from 1, so character 224 marks entry 1 and 238 entry 15; entry 0 stays
      // unused.
      if (is_macro_char(ch)) s.macro_used[ch - FIRST_MACRO + 1] = true;
    }
  bool missing = false;
  for (int m = 1; m <= MACRO_CHARS; ++m) {
    const std::string name = macro_file_name(m, orientation);
    monitor.download_looking_for(name);
    platform::FileHandle file;
    // An unused macro is announced to the monitor but gets an empty path, so it takes the same
    // short wait as one whose file is not there.
    const std::string path = s.macro_used[m] ? find_download_file(name) : "";
    if (!path.empty() && open_for_reading(path, &file)) {
      s.macro_loaded[m] = true;
      monitor.download_sent(m);
      // A file that breaks off while being sent clears the loaded mark again, and the macro is
      // then reported among the missing.
      if (!send_file(job, file.get())) s.macro_loaded[m] = false;
    } else {
      platform::wait_ticks(MOMENT);
    }
    if (s.macro_used[m] && !s.macro_loaded[m]) missing = true;
  }
  if (missing) {
    monitor.download_missing(orientation == 'L'
                                 ? "\n Couldn't find referenced landscape print macros!  Names are Macro??L.HPM!"
                                 : "\n Couldn't find referenced portrait print macros!  Names are Macro??P.HPM!");
    // The wait comes before download_closed so that the message can be read.
    platform::wait_ticks(MISSING_WAIT);
  }
  monitor.download_closed();
}

void download_fonts(PrintJob& job, char orientation) {
  PrintState& s = print_state;
  PrintMonitor& monitor = job.monitor();
  const char o = orientation == 'L' ? 'L' : 'P';
  char looking[80];
  std::snprintf(looking, sizeof looking, " Trying to locate font (with it's .HM%c and .VM%c):  ", o, o);
  monitor.download_opened(looking, "\n Sending referenced fonts to printer. ");
  for (int n = 0; n < 16; ++n) s.font_used[n] = false;
  for (int n = 0; n < FONTS; ++n) {
    // A font that is not in the printer has no pitch of its own either.
    s.font_loaded[n] = false;
    s.font_hmi[n].clear();
    s.font_vmi[n].clear();
  }
  // The attribute of each cell counts, whatever its character. Numbers of 10 and up may be marked,
  // but the loops below look for fonts 0 to 9 alone.
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) s.font_used[forms::user_attribute_number(forms::form_attr(l, c))] = true;
  // Type K prints font 0 in the printer's own font: nothing to send.
  auto satisfied_by_printer = [&job](int n) { return job.printer_type() == 'K' && n == 0; };
  bool missing = false;
  for (int n = 0; n < FONTS; ++n) {
    const std::vector<std::string> names = font_file_names(n, job.options(), o);
    monitor.download_looking_for(names.front());
    if (!s.font_used[n] || satisfied_by_printer(n)) continue;
    platform::FileHandle file;
    std::string path;
    for (size_t i = 0; i < names.size() && !file.is_open(); ++i) {
      if (i > 0) monitor.download_looking_for(names[i]);
      path = find_download_file(names[i]);
      if (!path.empty()) open_for_reading(path, &file);
    }
    if (!file.is_open()) {
      missing = true;
      platform::wait_ticks(MOMENT);
      continue;
    }
    s.font_loaded[n] = true;
    monitor.download_sent(n);
    char id[16];
    std::snprintf(id, sizeof id, "\033*c%02dD", n);
    // The ID goes ahead of the file because the printer stores a downloaded font under the ID last
    // given; font 3 sends "03" between the escape prefix and the D.
    job.put_string(id);
    if (!send_file(job, file.get())) {
      s.font_loaded[n] = false;
      missing = true;
    }
    file.close();
    job.put_string("\033*c4F");
    s.font_hmi[n] = companion_text(path, std::string(".HM") + o);
    s.font_vmi[n] = companion_text(path, std::string(".VM") + o);
  }
  if (missing) {
    monitor.download_missing("\n Couldn't find referenced fonts!  Names are Fnt?????.SFP or Fnt?????.SFL!");
    platform::wait_ticks(MISSING_WAIT);
  }
  monitor.download_closed();
}

// ---- preload and unload ----

Preload::Preload() {
  print_state.preloading = true;
  // Cleared before the job starts, so a preload that is cancelled or fails leaves the printer
  // counted as holding nothing.
  print_state.printer_preloaded = false;
  if (form.kind != forms::FORM_MASTER) forms::clear_field_cells();
}

Preload::~Preload() { print_state.preloading = false; }

int Preload::print(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                   PrintMonitor& monitor, JobSummary* summary_out) {
  JobSummary summary;
  // The summary is kept locally because the result below depends on it even when the caller passes
  // null.
  const int r = print_current_form(config, options, output, monitor, &summary);
  if (summary_out) *summary_out = summary;
  // A zero return is not enough: a job that returned 0 but whose summary says failed or abandoned
  // gives 1 and leaves the printer unmarked.
  if (r == 0 && !summary.failed && !summary.abandoned) {
    print_state.printer_preloaded = true;
    return 0;
  }
  return r < 0 ? -1 : 1;
}

int unload_printer(const config::ConfigRecord& config, PrintOutput& output, PrintMonitor& monitor) {
  // Comes before the type check, so the mark is dropped even for a type that cannot be preloaded.
  print_state.printer_preloaded = false;
  if (!can_preload(config.printer_type)) return -1;
  while (!output.open()) {
    const NotReadyChoice choice = monitor.printer_not_ready(output.name(), output.error_text());
    // Ignore is treated like abandon here: without an open output there is nothing to send to.
    if (choice != NotReadyChoice::retry) {
      output.abort();
      return -1;
    }
  }
  const platform::GiveUp give_up = [&monitor] { return monitor.abandon_requested(); };
  const std::string_view exit = sequence_bytes(sequence(config, SEQ_PRINTER_EXIT));
  platform::PortResult r =
      output.write(reinterpret_cast<const uint8_t*>(exit.data()), exit.size(), give_up);
  if (r == platform::PortResult::ok) r = output.finish(give_up);
  // Asks again after a failure on a real port, as long as the user answers retry. An output to a
  // file, or any result other than failed, ends the loop at once, and whatever is not ok by then
  // is aborted.
  while (r == platform::PortResult::failed && !output.is_file() &&
         monitor.printer_not_ready(output.name(), output.error_text()) == NotReadyChoice::retry) {
    r = output.restart(give_up);
    if (r == platform::PortResult::ok) r = output.finish(give_up);
  }
  if (r != platform::PortResult::ok) {
    output.abort();
    return -1;
  }
  return 0;
}

const char* unload_question(char type, UnloadMoment moment) {
  // The type is tested as well as the mark, so a change to a printer type that cannot be preloaded
  // silences the question while the mark is still set.
  if (!can_preload(type) || !print_state.printer_preloaded) return nullptr;
  if (moment == UnloadMoment::program_exit) return "Printer has been preloaded with\n the Print-Preload command.\n Unload";
  return "Printer has been preloaded with the Print-Preload command.  \n If the form now being read is different "
         "from the preloaded\n one, you should first unload (reset) the printer to prevent\n the old form from "
         "overlaying this new one.  Unload";
}

}  // namespace print
