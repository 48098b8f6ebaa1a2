// Records moved between the open table and text files in the six layouts:
// reading them in (Revise-Import) and writing them out (Database-Xport).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/text_file.h"

namespace database {

// The six layouts, numbered as the pick lists show them.
constexpr int LAYOUT_FIELD_PER_LINE = 1;  // PeachText
constexpr int LAYOUT_MAIL_MERGE = 2;
constexpr int LAYOUT_LOTUS_PRN = 3;
constexpr int LAYOUT_FIXED_LINES = 4;   // fixed length packed 1
constexpr int LAYOUT_FIXED_PACKED = 5;  // fixed length packed 2
constexpr int LAYOUT_FILE_EXPRESS = 6;
constexpr int LAYOUT_COUNT = 6;

// What separates fields and records in a layout, and how it is quoted.
struct TextLayout {
  int number;
  bool line_end_separates_fields;  // a field per line, no record separator
  bool comma_separates_fields;
  bool line_end_separates_records;
  bool quotes;                   // double quotes enclose values
  const char* record_end;        // written after each record
  const char* row;               // the pick list row
};

// The layout of a number 1 to 6, or null.
const TextLayout* text_layout(int number);
constexpr const char* LAYOUT_LIST_HEADER = "Type  Field Sep  Rec Sep     Notes";
constexpr const char* IMPORT_LIST_TITLE = "Import File Formats";
constexpr const char* EXPORT_LIST_TITLE = "Export File Formats";

// One field of an import or export, in the order of the file.
struct TransferField {
  int16_t table_field = -1;  // field number in the open table; -1 for a form field bound to none
  int16_t width = 0;         // characters taken from the file, or written to it
  char type = 'C';           // the table field's type; C for a field bound to none
};

// The fields of the workspace's form in form order, each with its width on
// the form: what an import reads (memo fields are left out, they stay
// blank) and what an export writes when no names are given.
std::vector<TransferField> form_import_fields();
std::vector<TransferField> form_export_fields();

// The export fields named in text ("NAME/CITY/NOTES"), or every form
// field when text is blank. A name that cannot be used ends the list: the
// result is false and *error holds the message ("CITY2\n This field is not
// in the database", or "No valid field names specified").
bool export_fields_from_text(const std::string& text, std::vector<TransferField>* fields, std::string* error);

// How a run went: the records found (looked at) and those imported,
// exported or merged.
struct TransferResult {
  uint32_t found = 0;
  uint32_t done = 0;
  int status = 0;  // 0 to the end, -10 stopped by the user, -1 a failure (already shown)
};

// What a run asks of the screens around it. Every call comes between two
// records; the record in question is in the open table's record buffer.
class TransferMonitor {
 public:
  virtual ~TransferMonitor() = default;
  // "Import this record": 'Y', 'N', 'A' or 27. Not called again once the
  // answer was 'A'.
  virtual int ask(const char* prompt) = 0;
  // A notice for the user: "Importing all remaining records ...", or
  // "Searching ..." while an export goes on to the next selected record.
  virtual void notice(const char* text) { (void)text; }
  // The counts after each record.
  virtual void found(uint32_t count) { (void)count; }
  virtual void done(uint32_t count) { (void)count; }
  // The record of the other table being looked at (merge).
  virtual void source_record(int32_t recno) { (void)recno; }
  // True when Esc was pressed and the user confirmed the interruption.
  // Called once a record: keep it cheap.
  virtual bool escape() { return false; }
  // A failure of the run's own (the engine shows its failures itself):
  // text is the message, name the file it concerns (may be empty).
  virtual void error(const std::string& text, const std::string& name) = 0;
};

// The messages the runs give to TransferMonitor::error.
constexpr const char* MSG_CANNOT_ACCESS = "Unable to access this file";
constexpr const char* MSG_CANNOT_CREATE = "Unable to create this file";
constexpr const char* MSG_CANNOT_READ = "Unable to read part of this import file";
constexpr const char* MSG_WRITE_ERROR = "Error writing to this export file";
constexpr const char* MSG_FILE_OF_DATABASE = "This file belongs to an open database";

// The question of a run about the record in the buffer, until the answer
// is 'A' (then *all is set, the notice given, and 'Y' returned for this and
// every later record). 'Y', 'N' or 27; the table is current again after it.
int ask_about_record(TransferMonitor& monitor, int table, const char* prompt, const char* all_notice, bool* all);

// The closing line of a run: "%lu records found, %lu of them were
// imported..." with verb "imported", "exported" or "merged".
std::string transfer_summary(const TransferResult& result, const char* verb);

// Reads records from the file at path in a layout into the open table
// (table number), appending each one the user accepts. The table and its
// indexes are locked for the run and let go at its end.
TransferResult import_records(int table, const std::string& path, int layout, const std::vector<TransferField>& fields,
                              TransferMonitor& monitor);
// The same from a reader already open (tests give it text).
TransferResult import_from(int table, TextReader& reader, int layout, const std::vector<TransferField>& fields,
                           TransferMonitor& monitor);

// Writes the selected records of the open table (its filters), starting
// with the current record, to the file at path. The table is locked for
// the run; at its end the record that was current is read again and the
// locks are let go (the filters stay for the caller to drop).
TransferResult export_records(int table, const std::string& path, ExportTarget target, int layout,
                              const std::vector<TransferField>& fields, TransferMonitor& monitor);

// True when path is a file that an open table uses (a table, its memo file
// or an index) or a side file of the workspace's database or form: such a
// file is never written over by an export.
bool file_of_open_database(const std::string& path);

}  // namespace database
