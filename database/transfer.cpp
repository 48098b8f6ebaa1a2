// Import and export in the six text layouts: the field lists, the reading
// of one record with its quote, separator, line-end and cut rules, and the
// writing of one record with the value rules of each layout.
#include "database/transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/index.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/form.h"
#include "forms/workspace.h"

namespace database {

namespace {

constexpr int NAME_MAX = 10;
constexpr int EXPORT_NAMES_MAX = 1000;

const TextLayout LAYOUTS[LAYOUT_COUNT] = {
    {1, true, false, false, false, "", " 1      CR LF     None     PeachText (field per line)"},
    {2, false, true, true, true, "\r\n", " 2        ,       CR LF    MailMerge"},
    {3, false, true, true, true, "\r\n", " 3        ,       CR LF    Lotus PRN"},
    {4, false, false, true, false, "\r\n", " 4      None      CR LF    Fixed length packed 1"},
    {5, false, false, false, false, "", " 5      None      None     Fixed length packed 2"},
    {6, false, false, true, false, "\r", " 6      None      CR Only  File Express format"},
};

bool is_numeric(char type) { return type == 'N' || type == 'F'; }

// Blanks and control characters, which the text layouts trim.
bool trimmed(char c) { return static_cast<uint8_t>(c) <= ' '; }

std::string trim_blanks(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// ---------------------------------------------------------------------------
// Reading records.

// Where the characters of one import field go: the field in the record
// buffer (cut at its length), or nowhere for a form field bound to none.
struct ImportTarget {
  char* dest;
  int dest_length;
  int width;
};

enum class ReadEnd {
  record,  // a record was read
  blank,   // a line with nothing on it
  end,     // the file ended before the record began
  dropped, // the file ended inside a record that has no record separator
  failed,  // a read failed
};

class RecordReader {
 public:
  RecordReader(TextReader& in, const TextLayout& layout, std::vector<ImportTarget> fields, int capacity)
      : in_(in), layout_(layout), fields_(std::move(fields)), capacity_(capacity) {}

  // Reads the next record into the fields (the record buffer is blank).
  ReadEnd read();
  // The file ended while the last record was read.
  bool at_end() const { return at_end_; }

 private:
  enum class Step { next_field, record_over, cut, end_of_file, failed };

  bool line_end(int c) const {
    return (c == '\r' || c == '\n') && (layout_.line_end_separates_records || layout_.line_end_separates_fields);
  }
  // One field; *any is set once a byte of the record was read.
  Step read_field(const ImportTarget& f, bool* any, int* stored);
  // Skips to the next line end (or the end of the file).
  Step skip_line();

  TextReader& in_;
  const TextLayout& layout_;
  std::vector<ImportTarget> fields_;
  int capacity_;  // the record length: a record ends when this many characters are stored
  bool at_end_ = false;
};

RecordReader::Step RecordReader::read_field(const ImportTarget& f, bool* any, int* stored) {
  const bool separated = layout_.comma_separates_fields || layout_.line_end_separates_fields || layout_.quotes;
  bool quoted = false;
  bool skipping = f.width <= 0;
  int n = 0;
  for (;;) {
    int c = in_.get();
    if (c == TEXT_FAILED) return Step::failed;
    if (c == TEXT_END) return Step::end_of_file;
    if (line_end(c)) {
      if (c == '\r') in_.take('\n');
      // A field per line: the line end separates fields.
      if (layout_.line_end_separates_fields) {
        *any = true;
        return Step::next_field;
      }
      return Step::record_over;
    }
    *any = true;
    if (layout_.quotes && c == '"') {
      // A doubled quote inside quotes is one quote character of the value,
      // as spreadsheets and other programs write it.
      if (!(quoted && in_.take('"'))) {
        quoted = !quoted;
        continue;
      }
    } else if (c == ',' && layout_.comma_separates_fields && !quoted) {
      return Step::next_field;
    }
    if (skipping) continue;
    if (n < f.dest_length) {
      f.dest[n] = static_cast<char>(c);
      if (++*stored >= capacity_) return Step::cut;
    }
    if (++n == f.width) {
      // A full field: the rest of it up to its separator is dropped; in a
      // packed layout the next field begins with the next character.
      if (!separated) return Step::next_field;
      skipping = true;
    }
  }
}

RecordReader::Step RecordReader::skip_line() {
  for (;;) {
    const int c = in_.get();
    if (c == TEXT_FAILED) return Step::failed;
    if (c == TEXT_END) return Step::end_of_file;
    if (c == '\r' || c == '\n') {
      if (c == '\r') in_.take('\n');
      return Step::record_over;
    }
  }
}

ReadEnd RecordReader::read() {
  bool any = false;
  int stored = 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Step step = read_field(fields_[i], &any, &stored);
    if (step == Step::failed) return ReadEnd::failed;
    if (step == Step::end_of_file) {
      at_end_ = true;
      if (!any) return ReadEnd::end;
      // Where line ends separate records, the end of the file ends the
      // last one as a line end would: files often lack the final one.
      // Without a record separator a record cut short by the end of the
      // file is incomplete (and may be no record at all, only a stray
      // line end an editor added).
      if (!layout_.line_end_separates_records) return ReadEnd::dropped;
      return ReadEnd::record;
    }
    if (step == Step::record_over) return any ? ReadEnd::record : ReadEnd::blank;
    // The fields of the table are full: the record ends here.
    if (step == Step::cut) break;
  }
  // The fields are used up: the rest of the line belongs to no field.
  if (layout_.line_end_separates_records) {
    const Step step = skip_line();
    if (step == Step::failed) return ReadEnd::failed;
    if (step == Step::end_of_file) at_end_ = true;
  }
  if (!any) {
    at_end_ = at_end_ || in_.peek() == TEXT_END;
    return at_end_ ? ReadEnd::end : ReadEnd::blank;
  }
  return ReadEnd::record;
}

// ---------------------------------------------------------------------------
// Writing records.

class RecordWriter {
 public:
  RecordWriter(TextWriter& out, const TextLayout& layout, int table) : out_(out), layout_(layout), table_(table) {
    memo_.resize(static_cast<size_t>(forms::MEMO_VALUE_SIZE) + 1);
  }
  // The current record of the table; false after a failure (the engine's
  // message shown) or a write error (out.failed()).
  bool write(const std::vector<TransferField>& fields);

 private:
  void value(const char* p, size_t n, size_t width, char type);

  TextWriter& out_;
  const TextLayout& layout_;
  int table_;
  std::vector<char> memo_;  // the text of a memo field, blank-padded as a form holds it
};

void RecordWriter::value(const char* p, size_t n, size_t width, char type) {
  if (layout_.number > LAYOUT_LOTUS_PRN) {
    // Fixed layouts: the whole width, padded with blanks.
    out_.put(p, std::min(n, width));
    if (width > n) out_.put_repeated(' ', width - n);
    return;
  }
  n = std::min(n, width);
  if (is_numeric(type))
    while (n > 0 && trimmed(*p)) ++p, --n;
  while (n > 0 && trimmed(p[n - 1])) --n;
  if (!layout_.quotes) {
    out_.put(p, n);
    return;
  }
  if (n == 0) {
    if (layout_.number == LAYOUT_LOTUS_PRN) out_.put(is_numeric(type) ? "0" : "\"\"", is_numeric(type) ? 1 : 2);
    return;
  }
  // A value with a comma is quoted; so is one with a quote, whose quotes
  // are doubled, so that the file reads back as it was written.
  const bool comma = std::memchr(p, ',', n) != nullptr;
  const bool quote = std::memchr(p, '"', n) != nullptr;
  if (!comma && !quote) {
    out_.put(p, n);
    return;
  }
  out_.put('"');
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '"') out_.put('"');
    out_.put(p[i]);
  }
  out_.put('"');
}

bool RecordWriter::write(const std::vector<TransferField>& fields) {
  const char* record = engine::record_buffer();
  const int32_t recno = engine::table_recno();
  const int count = engine::field_count();
  for (size_t i = 0; i < fields.size(); ++i) {
    const TransferField& f = fields[i];
    const size_t width = f.width > 0 ? static_cast<size_t>(f.width) : 0;
    const engine::FieldDescriptor* d =
        f.table_field >= 0 && f.table_field < count ? engine::field_descriptor(f.table_field) : nullptr;
    if (!d) {
      value("", 0, width, 'C');
    } else if (d->type == 'M') {
      const int length =
          engine::memo_read(f.table_field, table_, static_cast<int>(memo_.size()), memo_.data(), recno);
      engine::table_select(table_);
      if (length < 0) return false;
      // As the form holds it: control characters as blanks, blanks after.
      for (int k = 0; k < length; ++k)
        if (static_cast<uint8_t>(memo_[static_cast<size_t>(k)]) < ' ') memo_[static_cast<size_t>(k)] = ' ';
      value(memo_.data(), static_cast<size_t>(length), width, 'M');
    } else {
      value(record + d->offset, static_cast<size_t>(d->length), width, d->type);
    }
    const bool last = i + 1 == fields.size();
    if (layout_.line_end_separates_fields) out_.put("\r\n", 2);
    else if (layout_.comma_separates_fields && !last) out_.put(',');
  }
  out_.put(layout_.record_end, std::strlen(layout_.record_end));
  return true;
}

// The stored records of a table never move while the run holds the lock,
// but a filter may change the record buffer while it looks at it.
int reread_if_filtered(const engine::TableHandle* t) {
  if (t->filters.empty()) return 0;
  return engine::table_go(engine::table_recno());
}

std::string on_disk(const std::string& path) {
  std::string found;
  return platform::files().find_existing(path, &found).ok() ? found : path;
}

bool same_file(const platform::FileId& id, const std::string& path) {
  platform::FileId other;
  return platform::files().identity_of(on_disk(path), &other).ok() && other == id;
}

}  // namespace

const TextLayout* text_layout(int number) {
  return number >= 1 && number <= LAYOUT_COUNT ? &LAYOUTS[number - 1] : nullptr;
}

std::vector<TransferField> form_export_fields() {
  const forms::Workspace& w = forms::workspace;
  std::vector<TransferField> fields;
  for (int i = 0; i < w.form_field_count; ++i) {
    const forms::FormField& f = w.form_fields[i];
    TransferField t;
    t.width = f.width;
    if (f.bound && f.table_field >= 0 && f.table_field < w.table_field_count) {
      t.table_field = f.table_field;
      t.type = w.table_fields[static_cast<size_t>(f.table_field)].type;
    }
    fields.push_back(t);
  }
  return fields;
}

std::vector<TransferField> form_import_fields() {
  std::vector<TransferField> fields = form_export_fields();
  std::erase_if(fields, [](const TransferField& f) { return f.type == 'M'; });
  return fields;
}

bool export_fields_from_text(const std::string& text, std::vector<TransferField>* fields, std::string* error) {
  const forms::Workspace& w = forms::workspace;
  fields->clear();
  error->clear();
  if (trim_blanks(text).empty()) {
    *fields = form_export_fields();
  } else {
    if (w.db_handle >= 0) engine::table_select(w.db_handle);
    int names = 0;
    for (size_t at = 0; at <= text.size() && names < EXPORT_NAMES_MAX;) {
      size_t end = text.find('/', at);
      if (end == std::string::npos) end = text.size();
      const std::string name = trim_blanks(text.substr(at, end - at));
      at = end + 1;
      if (name.empty()) continue;
      ++names;
      if (static_cast<int>(name.size()) > NAME_MAX) {
        *error = name + "\n This field name is too long";
        return false;
      }
      const int n = w.db_handle >= 0 ? engine::field_number(name.c_str()) : -1;
      if (n < 0) {
        *error = name + "\n This field is not in the database";
        return false;
      }
      TransferField f;
      f.table_field = static_cast<int16_t>(n);
      f.type = static_cast<char>(engine::field_type(n));
      if (f.type == 'M') {
        // Its text is the one the form holds, so the form must show it.
        bool on_form = false;
        for (int i = 0; i < w.form_field_count && !on_form; ++i)
          on_form = w.form_fields[i].bound && w.form_fields[i].table_field == n;
        if (!on_form) {
          *error = name + "\n For export, memo fields must be present in form";
          return false;
        }
        f.width = static_cast<int16_t>(forms::MEMO_VALUE_SIZE);
      } else {
        f.width = static_cast<int16_t>(engine::field_length(n));
      }
      fields->push_back(f);
    }
  }
  if (fields->empty()) {
    *error = "No valid field names specified";
    return false;
  }
  return true;
}

int ask_about_record(TransferMonitor& monitor, int table, const char* prompt, const char* all_notice, bool* all) {
  if (*all) return 'Y';
  const int answer = monitor.ask(prompt);
  engine::table_select(table);
  if (answer != 'A') return answer == 27 || answer == 'N' ? answer : 'Y';
  *all = true;
  monitor.notice(all_notice);
  return 'Y';
}

std::string transfer_summary(const TransferResult& result, const char* verb) {
  char text[120];
  std::snprintf(text, sizeof text, "%lu records found, %lu of them were %s...",
                static_cast<unsigned long>(result.found), static_cast<unsigned long>(result.done), verb);
  return text;
}

namespace {

TransferResult run_import(int table, TextReader& reader, int layout_number, const std::vector<TransferField>& fields,
                          TransferMonitor& monitor, const std::string& name) {
  TransferResult result;
  const TextLayout* layout = text_layout(layout_number);
  engine::table_select(table);
  const engine::TableHandle* t = engine::table_handle(table);
  if (!layout || !t) {
    result.status = -1;
    return result;
  }
  if (engine::lock_table_and_indexes() != 0) {
    result.status = -1;
    return result;
  }
  // The record buffer stays where it is while the table is open.
  char* record = engine::record_buffer();
  std::vector<ImportTarget> targets;
  for (const TransferField& f : fields) {
    if (f.type == 'M') continue;
    const engine::FieldDescriptor* d =
        f.table_field >= 0 && f.table_field < t->field_count ? engine::field_descriptor(f.table_field) : nullptr;
    if ((d && d->type == 'M') || f.width <= 0) continue;
    targets.push_back({d ? record + d->offset : nullptr, d ? d->length : 0, f.width});
  }
  if (targets.empty()) {
    engine::unlock(-1);
    return result;
  }
  // The cut at the record length is a guard: the characters stored into
  // the table's fields come to the record length less the deletion mark at
  // most, unless two form fields are bound to one table field.
  RecordReader records(reader, *layout, std::move(targets), t->record_length);
  bool all = false;
  for (;;) {
    engine::record_blank();
    const ReadEnd end = records.read();
    if (end == ReadEnd::failed) {
      monitor.error(MSG_CANNOT_READ, name);
      result.status = -1;
      break;
    }
    if (end == ReadEnd::end || end == ReadEnd::dropped) break;
    if (end == ReadEnd::record) {
      monitor.found(++result.found);
      const int answer = ask_about_record(monitor, table, "Import this record", "Importing all remaining records ...", &all);
      if (answer == 27) {
        result.status = -10;
        break;
      }
      if (answer == 'Y') {
        if (engine::table_write(0) != 0) {
          result.status = -1;
          break;
        }
        monitor.done(++result.done);
      }
    }
    if (records.at_end()) break;
    if (monitor.escape()) {
      result.status = -10;
      break;
    }
    engine::table_select(table);
  }
  engine::table_select(table);
  if (engine::unlock(-1) != 0 && result.status == 0) result.status = -1;
  return result;
}

}  // namespace

TransferResult import_from(int table, TextReader& reader, int layout, const std::vector<TransferField>& fields,
                           TransferMonitor& monitor) {
  return run_import(table, reader, layout, fields, monitor, std::string());
}

TransferResult import_records(int table, const std::string& path, int layout, const std::vector<TransferField>& fields,
                              TransferMonitor& monitor) {
  TextReader reader;
  if (!reader.open(path).ok()) {
    monitor.error(MSG_CANNOT_ACCESS, path);
    TransferResult result;
    result.status = -1;
    return result;
  }
  return run_import(table, reader, layout, fields, monitor, path);
}

TransferResult export_records(int table, const std::string& path, ExportTarget target, int layout_number,
                              const std::vector<TransferField>& fields, TransferMonitor& monitor) {
  TransferResult result;
  result.status = -1;
  const TextLayout* layout = text_layout(layout_number);
  engine::table_select(table);
  const engine::TableHandle* t = engine::table_handle(table);
  if (!layout || !t) return result;
  if (file_of_open_database(path)) {
    monitor.error(MSG_FILE_OF_DATABASE, path);
    return result;
  }
  TextWriter out;
  if (!out.open(path, target).ok()) {
    monitor.error(MSG_CANNOT_CREATE, path);
    return result;
  }
  engine::table_select(table);
  if (engine::lock_table_and_indexes() != 0) return result;
  result.status = 0;
  const int32_t start = engine::table_recno();
  int r = start > 0 ? engine::table_go(start) : engine::table_top_filtered();
  if (r == 0 && start > 0) {
    // The current record begins the run when it is one of the selection.
    const int accepted = engine::table_filtered();
    if (accepted < 0) r = -1;
    else if (accepted > 0) r = engine::table_skip_filtered(1);
    else r = reread_if_filtered(t);
  }
  RecordWriter writer(out, *layout, table);
  bool all = false;
  bool write_failed = false;
  while (r == 0) {
    monitor.found(++result.found);
    const int answer = ask_about_record(monitor, table, "Export this record", "Exporting all selected records ...", &all);
    if (answer == 27) {
      result.status = -10;
      break;
    }
    if (answer == 'Y') {
      if (!writer.write(fields)) {
        result.status = -1;
        break;
      }
      if (out.failed()) {
        write_failed = true;
        break;
      }
      monitor.done(++result.done);
    }
    if (monitor.escape()) {
      result.status = -10;
      break;
    }
    if (!all) monitor.notice("Searching ...");
    engine::table_select(table);
    r = engine::table_skip_filtered(1);
    if (r == 0) r = reread_if_filtered(t);
  }
  if (r == engine::MOVE_ESCAPED) result.status = -10;
  else if (r < 0) result.status = -1;
  if (!out.close()) write_failed = true;
  if (write_failed) {
    monitor.error(MSG_WRITE_ERROR, path);
    result.status = -1;
  }
  engine::table_select(table);
  if (start > 0) engine::table_go(start);
  engine::unlock(-1);
  return result;
}

bool file_of_open_database(const std::string& path) {
  platform::FileId id;
  if (!platform::files().identity_of(on_disk(path), &id).ok()) return false;
  for (const int n : engine::table_list()) {
    const engine::TableHandle* t = engine::table_handle(n);
    if (!t) continue;
    if (t->file_id == id || same_file(id, engine::memo_path(n))) return true;
    for (const int i : engine::index_list(n)) {
      const engine::IndexHandle* x = engine::index_handle(i);
      if (x && x->file_id == id) return true;
    }
  }
  const forms::Workspace& w = forms::workspace;
  for (const std::string* base : {&w.db_path, &w.form_path}) {
    if (base->empty()) continue;
    for (const char* ext : {".dbf", ".dbt", ".dbr", ".frm", ".fdb"})
      if (same_file(id, *base + ext)) return true;
  }
  return false;
}

}  // namespace database
