// Revise-Merge: matching the fields of two tables by name and appending the
// records of one to the other with their memo texts.
#include "database/merge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/error.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/table.h"

namespace database {

namespace {

bool is_numeric(char type) { return type == 'N' || type == 'F'; }

bool blank(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\0') return false;
  return true;
}

// The fields of the source record put into the open table's record buffer.
void copy_fields(const engine::TableHandle& to, const engine::TableHandle& from, const std::vector<MergeField>& fields) {
  for (const MergeField& f : fields) {
    if (f.memo) continue;
    const engine::FieldDescriptor& d = to.fields[static_cast<size_t>(f.target)];
    const engine::FieldDescriptor& s = from.fields[static_cast<size_t>(f.source)];
    const char* value = from.record + s.offset;
    if (f.number) {
      // A number of another width or with other decimals: its bytes would
      // be cut from the wrong end, so its value is stored in this field's
      // form (stars when it does not fit). A text that is no number is
      // copied as it stands.
      if (blank(value, s.length)) continue;
      char text[64];
      const size_t n = std::min<size_t>(static_cast<size_t>(s.length), sizeof text - 1);
      std::memcpy(text, value, n);
      text[n] = '\0';
      char* end = nullptr;
      const double number = std::strtod(text, &end);
      while (end && (*end == ' ' || *end == '\0') && end < text + n) ++end;
      if (end == text + n) {
        engine::field_put_number(f.target, number);
        continue;
      }
    }
    std::memcpy(to.record + d.offset, value, static_cast<size_t>(f.bytes));
  }
}

}  // namespace

std::vector<MergeField> merge_fields(int table, int source) {
  std::vector<MergeField> fields;
  const engine::TableHandle* t = engine::table_handle(table);
  const engine::TableHandle* s = engine::table_handle(source);
  if (!t || !s) return fields;
  for (int i = 0; i < t->field_count; ++i) {
    const engine::FieldDescriptor& d = t->fields[static_cast<size_t>(i)];
    for (int j = 0; j < s->field_count; ++j) {
      const engine::FieldDescriptor& e = s->fields[static_cast<size_t>(j)];
      // Names as stored; other programs may store them in lower case.
      if (strncasecmp(d.name, e.name, sizeof d.name) != 0) continue;
      if ((d.type == 'M') != (e.type == 'M')) break;
      MergeField f;
      f.target = static_cast<int16_t>(i);
      f.source = static_cast<int16_t>(j);
      f.bytes = std::min(d.length, e.length);
      f.memo = d.type == 'M';
      f.number = is_numeric(d.type) && is_numeric(e.type) && (d.length != e.length || d.decimals != e.decimals);
      fields.push_back(f);
      break;
    }
  }
  return fields;
}

TransferResult merge_records(int table, const std::string& source_path, bool use_deleted, TransferMonitor& monitor) {
  TransferResult result;
  result.status = -1;
  engine::table_select(table);
  engine::TableHandle* t = engine::table_handle(table);
  if (!t) return result;
  std::string path;
  platform::FileId id;
  if (!engine::complete_path(source_path, "dbf", engine::ERR_OPEN, &path)) return result;
  if (!platform::files().identity_of(path, &id).ok()) {
    monitor.error(MSG_CANNOT_ACCESS, source_path);
    return result;
  }
  if (id == t->file_id) {
    monitor.error(MSG_MERGE_ITSELF, source_path);
    return result;
  }
  if (engine::lock_table_and_indexes() != 0) return result;

  // A table that is open already (a related database) is used as it is.
  int source = -1;
  for (const int n : engine::table_list()) {
    const engine::TableHandle* h = engine::table_handle(n);
    if (h && h->file_id == id) source = n;
  }
  const bool opened_here = source < 0;
  if (opened_here) source = engine::table_open(path);
  // Opening a table may move the handles.
  t = engine::table_handle(table);
  auto finish = [&] {
    if (source >= 0) {
      engine::table_select(source);
      engine::unlock(opened_here ? -1 : 0);
      if (opened_here) engine::table_close();
    }
    engine::table_select(table);
    engine::unlock(-1);
    return result;
  };
  if (source < 0) return finish();
  engine::table_select(source);
  if (engine::lock_record(0, true) != 0) return finish();
  if (engine::table_record_count() <= 0) {
    monitor.error(MSG_DATABASE_EMPTY, "");
    result.status = 0;
    return finish();
  }
  const std::vector<MergeField> fields = merge_fields(table, source);
  if (fields.empty()) {
    monitor.error(MSG_NO_FIELDS_MATCH, source_path);
    return finish();
  }
  const bool memos = std::any_of(fields.begin(), fields.end(), [](const MergeField& f) { return f.memo; });
  // Memo texts are copied whole, up to the longest the engine reads.
  std::vector<char> text(memos ? static_cast<size_t>(engine::MEMO_MAX_LENGTH) + 1 : 0);
  const engine::TableHandle* s = engine::table_handle(source);

  result.status = 0;
  bool all = false;
  engine::table_select(source);
  int r = engine::table_top();
  while (r == 0) {
    const int32_t from = engine::table_recno();
    monitor.source_record(from);
    if (!use_deleted && engine::table_is_deleted() == 1) {
      r = engine::table_skip(1);
      continue;
    }
    if (monitor.escape()) {
      result.status = -10;
      break;
    }
    engine::table_select(table);
    // Each record starts blank: the memo references of the one before
    // must not reach it.
    engine::record_blank();
    copy_fields(*t, *s, fields);
    monitor.found(++result.found);
    const int answer = ask_about_record(monitor, table, "Merge this record", "Merging all remaining records ...", &all);
    if (answer == 27) {
      result.status = -10;
      break;
    }
    if (answer == 'Y') {
      if (engine::table_write(0) != 0) {
        result.status = -1;
        break;
      }
      const int32_t recno = engine::table_recno();
      for (const MergeField& f : fields) {
        if (!f.memo) continue;
        int length = engine::memo_read(f.source, source, static_cast<int>(text.size()), text.data(), from);
        if (length < 0) {
          result.status = -1;
          break;
        }
        while (length > 0 && (text[static_cast<size_t>(length) - 1] == ' ' || text[static_cast<size_t>(length) - 1] == '\0'))
          --length;
        if (length == 0) continue;
        if (engine::memo_write(f.target, table, length, text.data(), recno) < 0) {
          result.status = -1;
          break;
        }
      }
      if (result.status != 0) break;
      monitor.done(++result.done);
    }
    engine::table_select(source);
    r = engine::table_skip(1);
  }
  if (r < 0 && result.status == 0) result.status = -1;
  return finish();
}

}  // namespace database
