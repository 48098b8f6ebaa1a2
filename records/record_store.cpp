// Blanking and storing the record with its memo texts; the previous record.
#include "records/record_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/recording_reporter.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "records/entry_state.h"

namespace records {

namespace {

struct Previous {
  std::string record;  // empty: none
  int table = -1;
  std::string path;  // the table it was taken from
};
Previous previous;

bool previous_fits() {
  const forms::Workspace& w = forms::workspace;
  if (previous.record.empty() || w.db_handle < 0 || previous.table != w.db_handle) return false;
  const engine::TableHandle* t = engine::table_handle(w.db_handle);
  return t && t->path == previous.path && static_cast<int>(previous.record.size()) == t->record_length;
}

// A memo longer than a form can hold shows only its first part: the form
// and the memo editor work on that part, and the rest of the text (a memo
// another program wrote, or one written in full before) stays after it.
enum class LongMemo { no, keep, rest };

// keep: the record keeps its memo as it stands (the shown part is
// unchanged, or the memo cannot be read and the form shows nothing for it);
// rest: *rest is the text that follows the shown part; no: an ordinary memo.
LongMemo long_memo(const forms::FormField& f, int32_t recno, std::string* rest) {
  if (recno <= 0) return LongMemo::no;
  const char* reference = engine::field_ptr(f.table_field);
  if (!reference) return LongMemo::no;
  bool blank = true;
  for (int i = 0; i < 10 && blank; ++i) blank = reference[i] == ' ' || reference[i] == '\0';
  if (blank) return LongMemo::no;
  // Reading a memo reads its record again: the record as edited is kept.
  // The memo was read (and any failure told) when the record was shown.
  const std::string edited(engine::record_buffer(), static_cast<size_t>(engine::record_length()));
  std::vector<char> text(static_cast<size_t>(engine::MEMO_MAX_LENGTH) + 1);
  engine::RecordingReporter quiet;
  int length = -1;
  {
    engine::ScopedReporter scope(quiet);
    length = engine::memo_read(f.table_field, forms::workspace.db_handle, static_cast<int>(text.size()), text.data(),
                               recno);
  }
  engine::table_select(forms::workspace.db_handle);
  std::memcpy(engine::record_buffer(), edited.data(), edited.size());
  // A memo that cannot be read (one too long for this program) is not
  // replaced by the nothing the form showed for it.
  if (length < 0) {
    for (int i = 0; i < forms::MEMO_VALUE_SIZE; ++i)
      if (f.value[i] != ' ' && f.value[i] != '\0') return LongMemo::no;
    return LongMemo::keep;
  }
  if (length <= forms::MEMO_VALUE_SIZE) return LongMemo::no;
  if (std::memcmp(text.data(), f.value, static_cast<size_t>(forms::MEMO_VALUE_SIZE)) == 0) return LongMemo::keep;
  rest->assign(text.data() + forms::MEMO_VALUE_SIZE, static_cast<size_t>(length - forms::MEMO_VALUE_SIZE));
  return LongMemo::rest;
}

}  // namespace

void clear_record_buffers() {
  forms::Workspace& w = forms::workspace;
  if (w.db_handle >= 0) {
    engine::table_select(w.db_handle);
    engine::record_blank();
  }
  for (int i = 0; i < w.form_field_count; ++i) {
    forms::FormField& f = w.form_fields[i];
    if (f.bound && f.value && is_memo_field(f)) {
      std::memset(f.value, ' ', static_cast<size_t>(forms::MEMO_VALUE_SIZE));
      f.value[forms::MEMO_VALUE_SIZE] = '\0';
    }
  }
}

int save_record_with_memos(int32_t recno) {
  forms::Workspace& w = forms::workspace;
  if (w.db_handle < 0) return -1;
  engine::table_select(w.db_handle);
  // The memo references are written by the memo routines; the record goes
  // out without them so that a failed memo never points at another text.
  std::vector<std::pair<int, std::string>> memo_fields;  // the field, and the rest of a long memo
  for (int i = 0; i < w.form_field_count; ++i) {
    const forms::FormField& f = w.form_fields[i];
    if (!f.bound || !f.value || !is_memo_field(f)) continue;
    std::string rest;
    if (long_memo(f, recno, &rest) == LongMemo::keep) continue;
    char* block = engine::field_ptr(f.table_field);
    if (block) std::memset(block, ' ', 10);
    memo_fields.emplace_back(i, std::move(rest));
  }
  int result = engine::table_write(recno);
  if (result == 0) {
    const int32_t stored = engine::table_recno();
    for (const auto& [i, rest] : memo_fields) {
      const forms::FormField& f = w.form_fields[i];
      if (!rest.empty()) {
        // The shown part as the form holds it, then the rest as it was.
        const std::string whole = std::string(f.value, static_cast<size_t>(forms::MEMO_VALUE_SIZE)) + rest;
        if (engine::memo_write(f.table_field, w.db_handle, static_cast<int>(whole.size()), whole.data(), stored) < 0) {
          result = -1;
          break;
        }
        continue;
      }
      int length = static_cast<int>(strnlen(f.value, static_cast<size_t>(forms::MEMO_VALUE_SIZE)));
      while (length > 0 && f.value[length - 1] == ' ') --length;
      // A blank text is no memo in the older layout; the newer one keeps
      // an empty text.
      if (length == 0) {
        const engine::TableHandle* t = engine::table_handle(w.db_handle);
        const int layout = t && t->memo_layout ? t->memo_layout : engine::memo_type();
        if (layout == engine::MEMO_TYPE_III) continue;
      }
      if (engine::memo_write(f.table_field, w.db_handle, length, f.value, stored) < 0) {
        result = -1;
        break;
      }
    }
  }
  engine::table_select(w.db_handle);
  engine::unlock(-1);
  return result;
}

void remember_previous_record() {
  const forms::Workspace& w = forms::workspace;
  if (w.db_handle < 0) return;
  engine::table_select(w.db_handle);
  const engine::TableHandle* t = engine::table_handle(w.db_handle);
  if (!t || !t->record) return;
  previous.record.assign(t->record, static_cast<size_t>(t->record_length));
  previous.table = w.db_handle;
  previous.path = t->path;
}

bool has_previous_record() { return previous_fits(); }

const char* previous_record() { return previous_fits() ? previous.record.data() : nullptr; }

void forget_previous_record() { previous = Previous{}; }

}  // namespace records
