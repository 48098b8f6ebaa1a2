// Report files: the 614-byte image, reading it back, and the report it holds
// made current.
#include "print/report_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "database/navigate.h"
#include "engine/index.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "print/report.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/uistate.h"

namespace print {

namespace {

using forms::workspace;

// A text field of the file: the bytes up to the first NUL or the end of
// the field; *ended is false when the field holds no NUL.
std::string field_text(const uint8_t* data, size_t at, size_t size, bool* ended = nullptr) {
  const auto* start = reinterpret_cast<const char*>(data + at);
  // The search stops at the field's size, so a field filled to its last byte is read whole and
  // never runs into the next one.
  const size_t length = strnlen(start, size);
  if (ended) *ended = length < size;
  return std::string(start, length);
}

// A name stored in the file is a file name of its directory: no directory
// part, nothing that leads elsewhere, no control characters.
bool plain_file_name(const std::string& name) {
  if (name == "." || name == "..") return false;
  // An empty name passes, which a report in record-number order needs because it stores no index.
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast keeps letters above 127 from counting as control characters where char is signed.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32;
  });
}

bool same_name(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal takes no end for b and would read past a
  // shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string with_extension(const std::string& path) {
  // Looks at the file part alone, so a dot in a directory name does not count. "SALES.RPT" stays
  // as it is, "sales" becomes "sales.rpt" and "a.txt" becomes "a.txt.rpt".
  const std::string file = ui::path_file_part(path);
  if (file.size() > 4 && same_name(file.substr(file.size() - 4), ".rpt")) return path;
  return path + ".rpt";
}

void put_text(std::vector<uint8_t>& image, size_t at, const std::string& text) {
  // Checks no bounds and writes no NUL: the caller limits the lengths first, and the zero-filled
  // image ends shorter texts.
  std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

void error_with(const char* text, const std::string& detail) {
  ui::ui_push(1);
  ui::error_box2(text, detail.c_str());
  ui::ui_pop();
}

bool open_for_reading(const std::string& path, platform::FileHandle* file) {
  // The name that find_existing gives back is opened, not the one passed in.
  std::string found;
  if (!platform::files().find_existing(path, &found).ok()) return false;
  return platform::FileHandle::open(platform::files(), found, platform::Access::read, platform::Share::deny_none,
                                    platform::Create::open_existing, file)
      .ok();
}

// Reads up to n bytes from the start; false on a read error.
bool read_start(const platform::FileHandle& file, uint8_t* buffer, size_t n, size_t* got) {
  *got = 0;
  // A read may return fewer bytes than asked for, so it is repeated from the offset reached until
  // n bytes are in or nothing more comes.
  while (*got < n) {
    size_t part = 0;
    if (!platform::files().read(file.get(), *got, buffer + *got, n - *got, &part).ok()) return false;
    if (part == 0) break;
    *got += part;
  }
  // Reaching the end of the file early also returns true, so callers compare *got with the size
  // they need.
  return true;
}

}  // namespace

bool report_file_image(const ReportDefinition& r, std::vector<uint8_t>* image) {
  // Names are checked by the same rule as on reading, so no file is written that parse_report_file
  // would refuse for its names.
  for (const std::string* name : {&r.database, &r.form, &r.index})
    if (name->size() > REPORT_NAME_BYTES || !plain_file_name(*name)) return false;
  if (r.description.size() > REPORT_DESCRIPTION_MAX || r.criteria.size() > REPORT_CRITERIA_MAX ||
      r.query_value.size() > REPORT_QUERY_VALUE_MAX)
    return false;
  // Zero-filled, so each text shorter than its field ends with a NUL and unused bytes have a fixed
  // value.
  std::vector<uint8_t> out(REPORT_FILE_SIZE, 0);
  put_text(out, 0, REPORT_SIGNATURE);
  out[RPT_VERSION_AT] = REPORT_VERSION & 0xFF;
  out[RPT_VERSION_AT + 1] = REPORT_VERSION >> 8;
  put_text(out, RPT_DATABASE_AT, r.database);
  put_text(out, RPT_FORM_AT, r.form);
  put_text(out, RPT_INDEX_AT, r.index);
  put_text(out, RPT_DESCRIPTION_AT, r.description);
  // Stored low byte first, the order in which parse_report_file puts the two bytes together again.
  const auto lines = static_cast<uint16_t>(r.blank_lines);
  out[RPT_BLANK_LINES_AT] = lines & 0xFF;
  out[RPT_BLANK_LINES_AT + 1] = static_cast<uint8_t>(lines >> 8);
  put_text(out, RPT_CRITERIA_AT, r.criteria);
  put_text(out, RPT_QUERY_VALUE_AT, r.query_value);
  *image = std::move(out);
  return true;
}

ReportFileFault parse_report_file(const uint8_t* data, size_t size, ReportDefinition* report) {
  // The signature comes before the length, so a short file of another kind is reported as invalid,
  // not as a read error. The size test keeps memcmp within the data.
  if (size < 4 || std::memcmp(data, REPORT_SIGNATURE, 4) != 0) return ReportFileFault::bad_signature;
  if (size < REPORT_FILE_SIZE) return ReportFileFault::short_file;
  // Filled locally and handed over at the end, so the caller's report is unchanged after any
  // fault.
  ReportDefinition r;
  r.database = field_text(data, RPT_DATABASE_AT, REPORT_NAME_BYTES);
  r.form = field_text(data, RPT_FORM_AT, REPORT_NAME_BYTES);
  r.index = field_text(data, RPT_INDEX_AT, REPORT_NAME_BYTES);
  r.description = field_text(data, RPT_DESCRIPTION_AT, REPORT_DESCRIPTION_MAX);
  r.blank_lines = static_cast<int16_t>(data[RPT_BLANK_LINES_AT] | (data[RPT_BLANK_LINES_AT + 1] << 8));
  bool criteria_ended = false, value_ended = false;
  // Criteria and query value have one byte more than their longest text and must hold a NUL. Names
  // and description may fill their fields completely, so no NUL is demanded of them.
  r.criteria = field_text(data, RPT_CRITERIA_AT, REPORT_CRITERIA_MAX + 1, &criteria_ended);
  r.query_value = field_text(data, RPT_QUERY_VALUE_AT, REPORT_QUERY_VALUE_MAX + 1, &value_ended);
  // The blank lines are read as a signed number, so a high byte of 128 or more turns negative and
  // is refused here.
  if (!criteria_ended || !value_ended || r.blank_lines < 0 || r.blank_lines > REPORT_BLANK_LINES_MAX ||
      !plain_file_name(r.database) || !plain_file_name(r.form) || !plain_file_name(r.index))
    return ReportFileFault::damaged;
  *report = std::move(r);
  return ReportFileFault::none;
}

ReportDefinition current_report(const std::string& description) {
  const forms::Workspace& w = workspace;
  ReportDefinition r;
  r.database = ui::path_name_part(w.db_path);
  r.form = ui::path_name_part(w.alt_form_path);
  // Without an active index the name stays empty, which load_report_file reads as record-number
  // order.
  if (w.active_index >= 0) r.index = ui::path_name_part(w.active_index_name);
  // The description is cut to fit, but the other texts are not: report_file_image refuses them
  // when they are too long.
  r.description = description.substr(0, REPORT_DESCRIPTION_MAX);
  r.blank_lines = report_blank_lines;
  r.criteria = database::selection.criteria_text;
  r.query_value = database::selection.query_value;
  return r;
}

int save_report_file(const std::string& path, const std::string& description) {
  std::vector<uint8_t> image;
  const ReportDefinition report = current_report(description);
  if (!report_file_image(report, &image)) {
    // A name longer than the file keeps cannot be stored: the report would
    // not find its database, form or index again.
    std::string name = report.database;
    if (report.form.size() > REPORT_NAME_BYTES) name = report.form;
    if (report.index.size() > REPORT_NAME_BYTES) name = report.index;
    error_with("Name too long for a .rpt file (at most 9 characters):", name);
    return -1;
  }
  platform::Files& fs = platform::files();
  std::string file = with_extension(path);
  std::string found;
  const bool existed = fs.find_existing(file, &found).ok();
  // Writing goes to the name found on disk, so an existing file is replaced under that name.
  if (existed) file = found;
  // What the file held, so that a write that fails puts it back.
  std::vector<uint8_t> old;
  if (existed) {
    platform::FileHandle in;
    size_t got = 0;
    old.resize(REPORT_FILE_SIZE * 2);
    // old is cut to the bytes actually read. After a failure it is emptied, which below means
    // there is nothing to put back.
    if (open_for_reading(file, &in) && read_start(in, old.data(), old.size(), &got)) old.resize(got);
    else old.clear();
  }
  platform::FileHandle out;
  // Opening empties an existing file, so its old content had to be read before this point.
  if (!platform::FileHandle::open(fs, file, platform::Access::read_write, platform::Share::deny_none,
                                  platform::Create::create_or_truncate, &out)
           .ok()) {
    ui::error_box("Error creating or accessing .rpt file");
    // save_report takes 1 as a request for another file name.
    return 1;
  }
  size_t put = 0;
  platform::Status s = fs.write(out.get(), 0, image.data(), image.size(), &put);
  if (s.ok()) s = fs.resize(out.get(), image.size());
  // After a failed write or resize the old bytes go back and the length is set to theirs, so no
  // tail of the new image remains.
  if (!s.ok() && !old.empty() && fs.write(out.get(), 0, old.data(), old.size(), &put).ok())
    fs.resize(out.get(), old.size());
  const platform::Status closed = out.close();
  // Closing can report a write error too, but an earlier failure is kept because it decides the
  // message.
  if (s.ok()) s = closed;
  if (s.ok()) return 0;
  // A new file, or one whose old content was not kept, is removed so that no half-written report
  // stays behind.
  if (!existed || old.empty()) fs.remove(file);
  if (s.is(platform::Err::no_space)) {
    ui::error_box("Insufficient disk space for .rpt file");
    return -1;
  }
  ui::error_box("Error writing to .rpt file");
  return -8;
}

int load_report_file(const std::string& path, AlternateForm& alt, ReportDefinition* loaded) {
  platform::FileHandle file;
  if (!open_for_reading(with_extension(path), &file)) {
    ui::error_box("Error opening this .rpt file");
    return -11;
  }
  uint8_t image[REPORT_FILE_SIZE];
  size_t got = 0;
  const bool read = read_start(file, image, sizeof image, &got);
  file.close();
  ReportDefinition r;
  // Parsed before the read result is looked at: a wrong signature or damaged content is reported
  // as invalid, and a short file as a read error.
  const ReportFileFault fault = parse_report_file(image, got, &r);
  if (fault == ReportFileFault::bad_signature || fault == ReportFileFault::damaged) {
    ui::error_box("Invalid .rpt file");
    return -11;
  }
  if (!read || fault == ReportFileFault::short_file) {
    ui::error_box("Error reading from .rpt file");
    return -8;
  }
  forms::Workspace& w = workspace;
  // Compared without regard to case, so a report stored for "SALES" still fits a database opened
  // as "sales".
  if (!same_name(r.database, ui::path_name_part(w.db_path))) {
    error_with("This report was designed for a different database:", r.database);
    return -1;
  }
  // -1 stays when the report names no index and selects record-number order below.
  int index = -1;
  if (!r.index.empty()) {
    if (w.db_handle >= 0) engine::table_select(w.db_handle);
    index = engine::index_find(w.db_dir + r.index);
    // Checked before the form is opened, so a missing index ends the load with form, order and
    // selection as they were.
    if (index < 0) {
      error_with("Index unavailable", r.index);
      return -1;
    }
  }
  // open_stored is given no name, so the path is set in the workspace first and put back if the
  // form does not open.
  const std::string previous_form = w.alt_form_path;
  w.alt_form_path = w.alt_form_dir + r.form;
  if (alt.open_stored() != 0) {
    w.alt_form_path = previous_form;
    return -1;
  }
  if (w.db_handle >= 0) engine::table_select(w.db_handle);
  // Nothing below returns an error, so index, blank lines and selection change together once the
  // database, index and form have all been accepted.
  engine::index_select(index);
  w.active_index = index;
  w.active_index_name = index >= 0 ? r.index : "";
  report_blank_lines = r.blank_lines;
  // This stores the criteria as text. For a stored report run again, select_stored_report has them
  // compiled before the first record is sought.
  database::selection.criteria_text = r.criteria;
  database::selection.query_value = r.query_value;
  if (loaded) *loaded = r;
  return 0;
}

std::string peek_report_description(const std::string& path) {
  platform::FileHandle file;
  if (!open_for_reading(path, &file)) return "Unable to get description";
  // Reads no further than the end of the description, which is all that is shown here.
  uint8_t head[RPT_DESCRIPTION_AT + REPORT_DESCRIPTION_MAX];
  size_t got = 0;
  if (!read_start(file, head, sizeof head, &got)) return "Unable to get description";
  // A file too short to hold the signature counts as invalid; one with the signature but a cut-off
  // description gets the other message.
  if (got < 4 || std::memcmp(head, REPORT_SIGNATURE, 4) != 0) return "-- Invalid .rpt file --";
  if (got < sizeof head) return "Unable to get description";
  return field_text(head, RPT_DESCRIPTION_AT, REPORT_DESCRIPTION_MAX);
}

}  // namespace print
