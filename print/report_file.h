// Report files (.rpt): everything a report needs to run again (its
// database, form, index, description, blank lines and selection) in 614 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "print/alternate_form.h"

namespace print {

constexpr size_t REPORT_FILE_SIZE = 614;
constexpr const char REPORT_SIGNATURE[5] = "QRLM";
constexpr uint16_t REPORT_VERSION = 263;
constexpr size_t REPORT_NAME_BYTES = 9;  // a file name without directory and extension
constexpr size_t REPORT_DESCRIPTION_MAX = 30;
constexpr size_t REPORT_CRITERIA_MAX = 254;     // then its NUL
constexpr size_t REPORT_QUERY_VALUE_MAX = 256;  // then its NUL

// Where each field stands in the file.
constexpr size_t RPT_VERSION_AT = 4;
constexpr size_t RPT_DATABASE_AT = 6;
constexpr size_t RPT_FORM_AT = 15;
constexpr size_t RPT_INDEX_AT = 24;
constexpr size_t RPT_DESCRIPTION_AT = 33;
constexpr size_t RPT_RESERVED_AT = 63;
constexpr size_t RPT_BLANK_LINES_AT = 100;
constexpr size_t RPT_CRITERIA_AT = 102;
constexpr size_t RPT_QUERY_VALUE_AT = 357;

struct ReportDefinition {
  std::string database;     // the database's file name, as "people"
  std::string form;         // the report form's file name
  std::string index;        // the ordering index's file name; "" for record-number order
  std::string description;  // at most 30 characters
  int16_t blank_lines = 0;
  std::string criteria;     // the selection criteria text
  std::string query_value;  // the index value found first
};

// The file image; false (and nothing made) when a field does not fit its
// place: a name over 9 characters, a longer description or selection.
bool report_file_image(const ReportDefinition& report, std::vector<uint8_t>* image);

enum class ReportFileFault {
  none,
  bad_signature,  // not a report file
  short_file,     // ends before the index value
  damaged,        // a name that is no plain file name, a text without its end, blank lines out of range
};
// Reads an image of any length; *report is set only when it is sound.
ReportFileFault parse_report_file(const uint8_t* data, size_t size, ReportDefinition* report);

// The report as it stands: the open database, the alternate form in use,
// the active index, report_blank_lines and the selection texts.
ReportDefinition current_report(const std::string& description);

// Writes the current report to path (the file selector's choice, with its
// extension). 0; 1 when the file could not be made (after the message:
// the user is asked for another name); -1 when the disk is full or the
// report does not fit the file; -8 after another write error.
int save_report_file(const std::string& path, const std::string& description);

// Reads the report at path and makes it current: the database is checked,
// alt_form_path, report_blank_lines and the selection texts are taken, its
// index selected (none: record-number order) and its form loaded through
// alt. 0; -1 made for another database, its index not open, or its form
// not usable; -8 a read error or a short file; -11 not opened or not a
// report file. A file refused leaves everything as it was; *loaded gets
// the file's fields when given.
int load_report_file(const std::string& path, AlternateForm& alt, ReportDefinition* loaded = nullptr);

// The description of a report file for the file selector.
std::string peek_report_description(const std::string& path);

}  // namespace print
