// The LaserJet downloads: the print macros and soft fonts a form uses, sent
// from files in the current directory, and the preloaded master form.
#pragma once

#include <string>
#include <vector>

#include "config/config_record.h"
#include "print/output.h"
#include "print/print_job.h"
#include "print/print_options.h"

namespace print {

// The file of print macro m (1 to 15) for an orientation ('P' or 'L'):
// "Macro01P.HPM".
std::string macro_file_name(int macro, char orientation);
// The soft font file of font n for the text size, line spacing, graphics
// and orientation: "Fnt03N6N.SFP".
std::string font_file_name(int font, bool small_text, bool six_lpi, bool very_dark, char orientation);
// The names looked for, in order, for font n under the options: the
// font's own name, then the plainer ones that stand in for it.
std::vector<std::string> font_file_names(int font, const PrintOptions& options, char orientation);

// Finds name in the current directory in any case ("./FNT03N6N.SFP" for
// Fnt03N6N.SFP); "" when there is no such file.
std::string find_download_file(const std::string& name);

// Sends each print macro the form uses (characters 224 to 238 call macros
// 1 to 15) to the printer of the job, and says which were missing.
void download_macros(PrintJob& job, char orientation);
// Sends each soft font 0 to 9 the form uses (its cells' user attribute
// numbers) with its font ID, made permanent, and reads its pitch and line
// spacing texts; type K prints font 0 in the printer's own font.
void download_fonts(PrintJob& job, char orientation);

constexpr const char* PRELOAD_ONLY_LASERJET =
    "Printer preloading is only available for HP LaserJet\n printers, when using the Pendrix type E driver";
constexpr const char* UNLOAD_ONLY_LASERJET =
    "Printer unloading is only available for HP LaserJet\n printers, when using the Pendrix type E driver";

// The types that keep fonts, macros and a master form between jobs.
inline bool can_preload(char type) { return type == 'E' || type == 'K'; }

// One Print-Preload: the fonts and macros the form uses and the master form
// itself (as an overlay every page gets) sent to the printer once, so that
// later jobs send only the records. Made before the print setup; whichever
// way the command ends, the job is no longer a preload afterwards.
class Preload {
 public:
  // Marks the coming job as a preload and the printer as holding nothing;
  // a form in use with data has its field cells blanked, so that the
  // overlay holds the form alone.
  Preload();
  ~Preload();
  Preload(const Preload&) = delete;
  Preload& operator=(const Preload&) = delete;
  // After the user chose to print: the preload job. 0 when the printer now
  // holds the form (printer_preloaded), -1 cancelled, 1 abandoned or failed;
  // the end of the job goes to *summary when it is given.
  int print(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
            PrintMonitor& monitor, JobSummary* summary = nullptr);
};

// Print-Unload and a Yes to the unload question: Printer Exit (which resets
// these printers) sent to output. 0 sent; -1 for a type that holds nothing
// (UNLOAD_ONLY_LASERJET is the message) or a printer the user gave up on.
// The printer counts as holding nothing afterwards in every case.
int unload_printer(const config::ConfigRecord& config, PrintOutput& output, PrintMonitor& monitor);

// When to remind the user of a preloaded printer.
enum class UnloadMoment { program_exit, form_read };
// The question (Y/N) to ask at that moment, or null when there is none to
// ask: the printer holds no preloaded form.
const char* unload_question(char type, UnloadMoment moment);

}  // namespace print
