// LOOKUP, RELATE and UPDATE over the related database and its indexes.
#include "database/relate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/companion.h"
#include "database/search.h"
#include "engine/convert.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/lock.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;

RelationCache relation_cache;
RunFlags run_flags;

namespace {

// Storage for a character value handed to the evaluator.
std::string delivered_text;

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

char normal_type(char t) { return t == 'F' ? 'N' : t; }

// A relational error: the name, then what is wrong with it.
int named_error(const std::string& name, const char* text) {
  ui::ui_push(1);
  ui::error_box2(name.c_str(), text);
  ui::ui_pop();
  return -1;
}

// The workspace's database and its active index current again.
void back_to_database() {
  if (workspace.db_handle < 0) return;
  engine::table_select(workspace.db_handle);
  engine::index_select(workspace.active_index);
}

// The text of field n of the current table, trailing blanks dropped unless
// it is all blanks.
std::string key_text(int n) {
  const char* p = engine::field_ptr(n);
  const int length = engine::field_length(n);
  if (!p || length <= 0) return std::string();
  std::string s(p, static_cast<size_t>(length));
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  if (e > 0) s.resize(e);
  return s;
}

// The record of a table kept while a look-up into that table moves it.
struct SavedRecord {
  int table = -1;
  int32_t recno = 0;
  std::vector<char> buffer;

  void save(int t) {
    table = t;
    engine::table_select(t);
    recno = engine::table_recno();
    const char* b = engine::record_buffer();
    buffer.assign(b, b + engine::record_length());
  }
  void restore() {
    if (table < 0) return;
    engine::table_select(table);
    if (recno > 0) engine::table_go(recno);
    std::memcpy(engine::record_buffer(), buffer.data(), buffer.size());
    if (engine::TableHandle* h = engine::table_handle(table)) h->recno = recno;
  }
};

// Closes an index of the related database, never one of the workspace's
// own Index List.
void close_related_index() {
  RelationCache& c = relation_cache;
  if (c.related_index < 0) return;
  const engine::IndexHandle* x = engine::index_handle(c.related_index);
  if (x && (x->owner_table != workspace.db_handle || c.own_index_opened)) engine::index_close(c.related_index);
  c.related_index = -1;
  c.own_index_opened = false;
  c.remembered = false;
}

void close_related_table() {
  RelationCache& c = relation_cache;
  if (c.related_table >= 0 && c.related_table != workspace.db_handle && engine::table_handle(c.related_table)) {
    // Its indexes go with it.
    if (c.related_index >= 0) {
      const engine::IndexHandle* x = engine::index_handle(c.related_index);
      if (x && x->owner_table != c.related_table) close_related_index();
    }
    engine::table_select(c.related_table);
    engine::table_close();
  } else {
    close_related_index();
  }
  c.related_table = -1;
  c.related_index = -1;
  c.own_index_opened = false;
  c.remembered = false;
}

// Opens the index at path on the current table t. For an update every index
// of the related database's Index List is opened first, so that the record
// it writes keeps them all up to date. The index number, or -1.
int open_related_index(const std::string& path, int t, bool update, bool self) {
  RelationCache& c = relation_cache;
  int i = engine::index_find(path);
  if (i >= 0) {
    const engine::IndexHandle* x = engine::index_handle(i);
    if (!x || x->owner_table != t) {
      engine::engine_error(engine::ERR_SEEK_NO_INDEX, {path});
      return -1;
    }
    return i;
  }
  close_related_index();
  engine::table_select(t);
  if (update && !self) {
    const engine::TableHandle* h = engine::table_handle(t);
    const std::string base = base_of(h ? h->path : std::string());
    std::vector<std::string> list;
    read_index_list(base, &list);
    const std::string dir = directory_of(base);
    for (const std::string& name : list) {
      engine::table_select(t);
      if (engine::index_find(dir + name) < 0) engine::index_open(dir + name);
    }
    engine::table_select(t);
    i = engine::index_find(path);
    if (i >= 0) return i;
  }
  i = engine::index_open(path);
  if (i >= 0 && self) c.own_index_opened = true;
  return i;
}

// Puts the value of an UPDATE into field n of the current table.
int put_value(int n, const RelateRequest& r) {
  switch (r.value_type) {
    case 'C': {
      const std::string text(r.value_text);
      return engine::field_put_text(n, text.c_str());
    }
    case 'N':
      return engine::field_put_number(n, r.value_number);
    case 'D':
      return engine::field_put_text(n, engine::C3DT_DBF(r.value_number));
    case 'L':
      return engine::field_put_logical(n, r.value_logical ? 1 : 0);
    default:
      return -5;
  }
}

// The value into field n of the related record. A value the field cannot
// hold (a number too large, which would be stored as stars no dBASE
// program reads back, or no valid date) leaves the field as it was, and
// the user is told; false then.
bool store_value(int n, const RelateRequest& r) {
  const std::string old(engine::field_ptr(n), static_cast<size_t>(engine::field_length(n)));
  const int stored = put_value(n, r);
  if (stored == 0) return true;
  std::memcpy(engine::field_ptr(n), old.data(), old.size());
  const char* why = stored == -3 ? "Update value is too small or too large for the related field"
                                 : "Update value is not valid for the related field";
  named_error(engine::field_descriptor(n)->name, why);
  return false;
}

// What a look-up delivers from field n of the current table, or its
// no-match value.
void deliver(int n, char type, bool match, RelateValue& value) {
  value = RelateValue{};
  switch (type) {
    case 'N':
    case 'F':
      value.type = 'N';
      value.number = match ? engine::field_double(n) : null_number();
      break;
    case 'D':
      value.type = 'D';
      value.number = match ? engine::date_to_julian(engine::field_ptr(n)) : 0;
      break;
    case 'L':
      value.type = 'L';
      value.logical = match && engine::field_logical(n) == 1;
      break;
    default:
      value.type = 'C';
      if (match) {
        delivered_text.assign(engine::field_ptr(n), static_cast<size_t>(engine::field_length(n)));
      } else {
        delivered_text.clear();
      }
      value.text = delivered_text;
      break;
  }
}

// A record added for an UPDATE without a match: the key into the related
// field of the key field's name, and the value. 0 written, 1 the user
// declined, -1 after the engine's message.
int add_related_record(const std::string& key_field, const std::string& key, int field, const RelateRequest& r,
                       bool* key_stored) {
  *key_stored = false;
  engine::record_blank();
  const int k = engine::field_number(key_field.c_str());
  if (k < 0) {
    if (!ui::ask_yes_no("Index field name doesn't exist in related database\n Add new record without index field"))
      return 1;
  } else {
    const int type = engine::field_type(k);
    if (type == 'N' || type == 'F')
      engine::field_put_number(k, std::strtod(key.c_str(), nullptr));
    else
      engine::field_put_text(k, key.c_str());
    *key_stored = true;
  }
  if (!store_value(field, r)) return -1;
  return engine::table_write(0) < 0 ? -1 : 0;
}

class DatabaseRelations final : public Relations {
 public:
  int relate(const RelateRequest& request, RelateValue& value) override { return database::relate(request, value); }
};

}  // namespace

int relate(const RelateRequest& request, RelateValue& value) {
  RelationCache& c = relation_cache;
  const bool update = request.mode != 0;
  const std::string key_field = trimmed(request.key_field);

  // The key comes from the current record of the expression's table.
  const int key_table = engine::table_current_number();
  const int kf = engine::field_number(key_field.c_str());
  if (key_table < 0 || key_field.empty() || kf < 0) {
    back_to_database();
    return named_error(key_field, "Controlling index field name is invalid");
  }
  const std::string key = key_text(kf);

  // The related database: found among the open tables, or opened.
  const std::string dir = workspace.db_dir;
  std::string dbf_path;
  if (!engine::complete_path(dir + trimmed(request.database), "dbf", engine::ERR_OPEN, &dbf_path)) {
    back_to_database();
    return -1;
  }
  const int previous_table = c.related_table;
  const int previous_index = c.related_index;
  int t = engine::table_find(dbf_path);
  const bool self = t >= 0 && t != c.related_table;
  if (t < 0) {
    close_related_table();
    t = engine::table_open(dbf_path);
    if (t < 0) {
      back_to_database();
      return -1;
    }
    c.related_table = t;
  }
  SavedRecord saved;
  if (self) saved.save(t);
  engine::table_select(t);

  auto fail = [&](int result) {
    if (self) {
      saved.restore();
    } else {
      // A failed write leaves no lock of the related database behind.
      engine::table_select(t);
      engine::unlock(-1);
    }
    back_to_database();
    return result;
  };

  // The field to read or write, of a type the target field can hold.
  const std::string field_name = trimmed(request.field);
  const int rf = field_name.empty() ? -1 : engine::field_number(field_name.c_str());
  if (rf < 0) return fail(named_error(field_name, "Related database field name is invalid"));
  const char rtype = static_cast<char>(engine::field_type(rf));
  if (rtype == 'M') return fail(named_error(field_name, "Related database field cannot be of memo type"));
  if (update) {
    const int target = run_flags.target_field;
    const char ttype = target >= 0 && static_cast<size_t>(target) < workspace.table_fields.size()
                           ? workspace.table_fields[static_cast<size_t>(target)].type
                           : 0;
    if (normal_type(ttype) != normal_type(rtype))
      return fail(named_error(field_name, "Related database fields are of different type"));
  }

  // The related index, selected on the related database.
  std::string ndx_path;
  if (!engine::complete_path(dir + trimmed(request.index), "ndx", engine::ERR_OPEN, &ndx_path)) return fail(-1);
  const int i = open_related_index(ndx_path, t, update, self);
  if (i < 0) return fail(-1);
  engine::table_select(t);
  engine::index_select(i);
  c.related_index = i;

  // One search per key while the related database and index stay.
  int result;
  const bool unchanged = !self && previous_table == t && previous_index == i;
  if (unchanged && c.remembered && c.last_key == key) {
    result = c.last_result;
  } else {
    result = seek_in_current_table(key);
    if (result < 0) return fail(-1);
    if (!self) {
      c.last_key = key;
      c.last_result = result;
      c.remembered = true;
    }
  }
  const bool match = result == 0 || result == 1;

  // What LOOKUP and RELATE give.
  if (!update) deliver(rf, rtype, match, value);

  // UPDATE writes the matching record, or adds one as its mode says.
  const int update_mode = request.mode >> 1;
  if (update && run_flags.updates_allowed && (update_mode < 4 || run_flags.adding_record)) {
    engine::table_select(t);
    if (match) {
      if (!store_value(rf, request) || engine::table_write(engine::table_recno()) < 0) return fail(-1);
      if (!self) {
        c.last_key = key;
        c.last_result = 0;
        c.remembered = true;
      }
    } else {
      bool add = false;
      switch (update_mode & 3) {
        case 0:
          add = ui::ask_yes_no("No match exists in related database for update.\n Add new record") != 0;
          break;
        case 1:
          add = true;
          break;
        case 2:
          break;
        default:
          ui::error_box("No match exists in related database for update");
          return fail(-1);
      }
      if (add) {
        engine::table_select(t);
        bool key_stored = false;
        const int r = add_related_record(key_field, key, rf, request, &key_stored);
        if (r < 0) return fail(-1);
        // A second update of the key in this run finds the new record.
        if (!self && r == 0) {
          c.last_key = key;
          c.last_result = 0;
          c.remembered = key_stored;
        }
      }
    }
  }

  // Locks of the related database go; the workspace's record and index
  // come back.
  if (!self) {
    engine::table_select(t);
    engine::unlock(-1);
  } else {
    saved.restore();
  }
  back_to_database();
  return result;
}

void reset_relations() { relation_cache = RelationCache{}; }

void end_relations() {
  close_related_table();
  back_to_database();
  reset_relations();
}

Relations& database_relations() {
  static DatabaseRelations relations;
  return relations;
}

}  // namespace database
