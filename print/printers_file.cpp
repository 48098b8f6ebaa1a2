// Reading PRINTERS.QRF and the choices of the Select Printer lists.
#include "print/printers_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/os.h"
#include "print/printer_defs.h"

namespace print {

namespace {

// Finds and parses the list of printers, works out what picking an entry means, and installs the
// pick in a settings record. read_printers_file accepts a file whose first word is QRF and
// collects code and name pairs from the lines after it; printer_choice then judges an entry by its
// code alone. choose_printer takes the type as a separate argument because an entry of the
// laserjet kind has none until laserjet_row_type supplies one.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Only a is folded to upper case, so b has to be given in upper case already; a lower-case letter
// in it would never match.
bool same_letters(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

const char* printers_file_message(PrintersFileStatus status) {
  switch (status) {
    case PrintersFileStatus::ok: return "";
    case PrintersFileStatus::cannot_open: return PRINTERS_CANNOT_OPEN;
    case PrintersFileStatus::invalid: return PRINTERS_INVALID;
    case PrintersFileStatus::read_error: return PRINTERS_READ_ERROR;
  }
  return "";
}

std::string find_printers_file(const std::string& program_dir) {
  std::string found;
  if (platform::files().find_existing("printers.qrf", &found).ok()) return found;
  // An empty program_dir skips this second search, and the result is then "".
  if (!program_dir.empty() && platform::files().find_existing(platform::with_slash(program_dir) + "printers.qrf", &found).ok())
    return found;
  return "";
}

PrintersFile read_printers_file(const std::string& path) {
  PrintersFile file;
  file.path = path;
  // Binary mode leaves the carriage returns of CR LF lines in place on any platform; the parsing
  // below removes them itself.
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) {
    file.status = PrintersFileStatus::cannot_open;
    return file;
  }
  std::string line;
  if (!std::getline(in, line)) {
    // getline fails on an empty file as well as on a failed read, and bad() tells the two apart:
    // an empty file counts as invalid.
    file.status = in.bad() ? PrintersFileStatus::read_error : PrintersFileStatus::invalid;
    return file;
  }
  // The first word of the file.
  size_t start = 0;
  while (start < line.size() && (is_blank(line[start]) || line[start] == '\r')) ++start;
  size_t end = start;
  while (end < line.size() && !is_blank(line[end]) && line[end] != '\r') ++end;
  // Just the first word has to match, in any case. "qrf 2" passes and "QRFX" does not.
  if (!same_letters(line.substr(start, end - start), "QRF")) {
    file.status = PrintersFileStatus::invalid;
    return file;
  }
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = 0;
    while (at < line.size() && is_blank(line[at])) ++at;
    size_t code_end = at;
    while (code_end < line.size() && !is_blank(line[code_end])) ++code_end;
    const size_t code_length = code_end - at;
    // A line is a code of one or two characters, blanks and a name; a
    // line of another shape (a blank line among them) names no printer.
    if (code_length < 1 || code_length > 2 || code_end >= line.size()) continue;
    size_t name_start = code_end;
    while (name_start < line.size() && is_blank(line[name_start])) ++name_start;
    // A code followed by nothing but blanks has no name and gives no entry.
    if (name_start >= line.size()) continue;
    PrinterEntry entry;
    entry.code = line.substr(at, code_length);
    entry.name = line.substr(name_start, PRINTER_NAME_MAX);
    file.entries.push_back(std::move(entry));
  }
  // The loop above ends the same way at the end of the file and on a read failure. After a failure
  // the entries read so far are dropped, so a caller never gets part of a list.
  if (in.bad() || file.entries.empty()) {
    file.status = PrintersFileStatus::read_error;
    file.entries.clear();
    return file;
  }
  file.status = PrintersFileStatus::ok;
  return file;
}

// The code is padded to two characters, so names line up behind codes of either length. With a
// name of 45 characters the row takes 50, well within the buffer.
std::string printer_entry_row(const PrinterEntry& entry) {
  char row[80];
  std::snprintf(row, sizeof row, " %-2s  %s", entry.code.c_str(), entry.name.c_str());
  return row;
}

// Case counts here: "PS" is the PostScript choice, while "ps" remains nothing. Any single
// character is passed on as a type, even one without defaults; install_type_defaults reports that
// later.
PrinterChoice printer_choice(const PrinterEntry& entry) {
  PrinterChoice choice;
  if (entry.code.size() == 1) {
    choice.kind = PrinterChoiceKind::type;
    choice.type = entry.code[0];
  } else if (entry.code == "PS") {
    choice.kind = PrinterChoiceKind::type;
    choice.type = '1';
    choice.postscript = true;
  } else if (entry.code.size() == 2 && entry.code[0] == 'L') {
    choice.kind = PrinterChoiceKind::laserjet;
  }
  return choice;
}

// The second character of each row is data: laserjet_row_type reads the type letter from it, with
// a dot for a row that cannot be chosen. Keep it in that column when editing a text.
const char* const LASERJET_ROW_TEXTS[LASERJET_ROWS] = {
    " I   LaserJet/DeskJet with PC-8 Symbol Set",
    " .   N/A",
    " H   LaserJet with basic soft fonts sent by your Font programs",
    " .   N/A",
    " E   LaserJet with the optional soft font and graphics pack",
    " F   LaserJet with a resident graphics driver (10 cpi, 80 columns, 66 lines)",
    " D   Font Cartridge Y",
};

char laserjet_row_type(int row) {
  if (row < 0 || row >= LASERJET_ROWS) return 0;
  const char c = LASERJET_ROW_TEXTS[row][1];
  return c == '.' ? 0 : c;
}

std::string printer_notice(char type, bool postscript) {
  // Tested before the letter, because a PostScript choice carries type '1', which has no notice of
  // its own.
  if (postscript)
    return "This PostScript driver needs a program that converts plain text\n"
           " with Epson codes to PostScript between quorl and the printer.\n"
           " See the Printer topic of the on-line manual.\n ";
  switch (type) {
    case 'D': return "This LaserJet driver requires the Y font cartridge\n to be inserted into the printer. \n ";
    case 'I':
    case 'J':
      return "This LaserJet driver requires that your printer support\n the PC-8 Symbol Set.  This is true for the "
             "LaserJet 2000,\n"
             " II series, III series and DeskJet series printers.\n ";
    case 'H':
      return "This LaserJet driver downloads the basic soft fonts through\n your font programs Font1, Font2, ...\n"
             " See the Printer topic of the on-line manual.\n ";
    case 'E':
    case 'K':
      return "This LaserJet driver needs the optional soft font and graphics\n pack (its fonts and print macros in the"
             " current directory).\n See the Printer topic of the on-line manual.\n ";
    case 'F':
      return "This LaserJet driver needs a resident graphics driver program\n loaded in the printer.\n"
             " See the Printer topic of the on-line manual.\n ";
    default: return "";
  }
}

bool choose_printer(config::ConfigRecord& r, const PrinterEntry& entry, char type) {
  // The name is stored before the type is looked up, so it is the new one even when the result is
  // false.
  config::set_text_field(r.printer_name, sizeof r.printer_name, entry.name.substr(0, PRINTER_NAME_MAX));
  return install_type_defaults(r, type);
}

}  // namespace print
