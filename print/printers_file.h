// The printer definition file PRINTERS.QRF, from which the user picks a
// printer type, and what picking one of its entries means.
#pragma once

#include <string>
#include <vector>

#include "config/config_record.h"

namespace print {

constexpr int PRINTER_NAME_MAX = 45;

struct PrinterEntry {
  std::string code;  // one or two characters
  std::string name;  // at most 45 characters
};

enum class PrintersFileStatus { ok, cannot_open, invalid, read_error };

struct PrintersFile {
  PrintersFileStatus status = PrintersFileStatus::cannot_open;
  std::string path;  // the file read
  std::vector<PrinterEntry> entries;
};

// The messages for the statuses that are not ok (an ok file without
// entries is read_error).
constexpr const char* PRINTERS_CANNOT_OPEN = "Unable to open printer definition file PRINTERS.QRF";
constexpr const char* PRINTERS_INVALID = "Invalid printer definition file PRINTERS.QRF";
constexpr const char* PRINTERS_READ_ERROR = "Error reading printer definition file PRINTERS.QRF";
const char* printers_file_message(PrintersFileStatus status);

// The file printers.qrf (any case): in the current directory, else in the
// program's directory; "" when neither has one.
std::string find_printers_file(const std::string& program_dir);

// Reads a printer definition file. A file with no entries is a read error.
PrintersFile read_printers_file(const std::string& path);

// An entry as the Select Printer list shows it: " %-2s  %s".
std::string printer_entry_row(const PrinterEntry& entry);

// What choosing an entry does.
enum class PrinterChoiceKind {
  type,      // a printer type letter
  laserjet,  // the list of LaserJet methods follows
  nothing,   // an unknown two-character code
};
struct PrinterChoice {
  PrinterChoiceKind kind = PrinterChoiceKind::nothing;
  char type = 0;
  bool postscript = false;  // "PS": type 1 with the PostScript notice
};
PrinterChoice printer_choice(const PrinterEntry& entry);

// The LaserJet methods' list: its rows, and the type of a row (0 for the
// rows that are not available).
constexpr int LASERJET_ROWS = 7;
extern const char* const LASERJET_ROW_TEXTS[LASERJET_ROWS];
char laserjet_row_type(int row);

// The notice shown after choosing type (LaserJet methods and PostScript);
// "" when the type has none.
std::string printer_notice(char type, bool postscript);

// Makes the choice of an entry and a type the printer of a settings record:
// its name, and the type's defaults. False when the type has no defaults
// of its own (the caller beeps).
bool choose_printer(config::ConfigRecord& r, const PrinterEntry& entry, char type);

}  // namespace print
