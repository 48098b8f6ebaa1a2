// The open tables: the engine's state and its reset, the list of open
// tables and the current one, and the names of table files.
#include "engine/table.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_hooks.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/pool.h"
#include "engine/table_internal.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace engine {

namespace {

// Keeps the open tables in a pool of handles, chained by number into a doubly linked list in
// opening order, with one of them current. table_open takes a handle from the pool, links it and
// makes it current; table_close unlinks and releases it, then falls back to the list head. The
// pool, the list ends and the current number have to change together, with -1 standing for none.
// File names are completed here too, and today's date is cached for table headers.
bool initialized = false;
Pool<TableHandle> tables(10, 5);
int list_head = -1;
int list_tail = -1;
int current = -1;
std::vector<char> expression_work;

}  // namespace

namespace tbl {

Pool<TableHandle>& pool() { return tables; }
int& current_number() { return current; }
int first_number() { return list_head; }

// The old tail goes into t.prev before list_tail moves on to n.
void link_table(int n) {
  TableHandle& t = tables.at(n);
  t.prev = static_cast<int16_t>(list_tail);
  t.next = -1;
  if (list_tail >= 0) tables.at(list_tail).next = static_cast<int16_t>(n);
  if (list_head < 0) list_head = n;
  list_tail = n;
}

// Has to run before the handle is released, because it reads the links stored there. With 0, 1 and
// 2 open, unlinking 1 sets the next of 0 to 2 and the prev of 2 to 0. The caller must move current
// itself.
void unlink_table(int n) {
  TableHandle& t = tables.at(n);
  if (t.prev >= 0) tables.at(t.prev).next = t.next;
  else list_head = t.next;
  if (t.next >= 0) tables.at(t.next).prev = t.prev;
  else list_tail = t.prev;
}

int find_completed(const std::string& path) {
  platform::FileId id;
  // Tables are matched by file identity, not by spelling, so two paths to one file find the same
  // table. A path that cannot be identified gives -1.
  if (!platform::files().identity_of(path, &id).ok()) return -1;
  for (int n = list_head; n >= 0; n = tables.at(n).next)
    if (tables.at(n).file_id == id) return n;
  return -1;
}

}  // namespace tbl

using tbl::find_completed;
using tbl::unlink_table;

// The wall-clock date is asked for at most once a second: every append
// stamps it, and the local-time conversion costs more than the write.
namespace {
uint32_t asked_at = 0;
platform::Clock* asked_of = nullptr;
uint8_t today[3] = {};
}  // namespace

void today_header_date(uint8_t date[3]) {
  platform::Clock& c = platform::clock();
  const uint32_t now_ticks = c.ticks();
  // Month 0 means that nothing is cached yet. The unsigned subtraction stays right when the tick
  // count wraps past zero.
  if (asked_of != &c || today[1] == 0 || now_ticks - asked_at >= 18) {
    const platform::DateTime now = c.now();
    today[0] = static_cast<uint8_t>(now.year - 1900);
    today[1] = static_cast<uint8_t>(now.month);
    today[2] = static_cast<uint8_t>(now.day);
    asked_at = now_ticks;
    asked_of = &c;
  }
  std::memcpy(date, today, 3);
}

int engine_init() {
  if (initialized) return 0;
  expression_work.assign(EXPRESSION_WORK_SIZE, 0);
  initialized = true;
  return 0;
}

char* expression_work_area() { return expression_work.empty() ? nullptr : expression_work.data(); }

void engine_reset() {
  while (current >= 0) {
    if (table_close() != 0 && current >= 0) {
      // A table that cannot close cleanly is dropped all the same.
      TableHandle& t = tables.at(current);
      share_close(t.dbf_fd);
      if (t.memo_fd >= 0) share_close(t.memo_fd);
      if (t.journal.handle >= 0) share_close(t.journal.handle);
      const int n = current;
      unlink_table(n);
      tables.release(n);
      current = list_head;
    }
  }
  tables.clear();
  list_head = list_tail = current = -1;
  expression_work.clear();
  initialized = false;
  locking_enabled = 1;
  // Makes the next today_header_date ask the clock again, even within the same second.
  asked_of = nullptr;
  memo_set_type(MEMO_TYPE_III);
}

void engine_forget() {
  for (int n = list_head; n >= 0; n = tables.at(n).next) {
    TableHandle& t = tables.at(n);
    ::close(t.dbf_fd);
    if (t.memo_fd >= 0) ::close(t.memo_fd);
    if (t.journal.handle >= 0) ::close(t.journal.handle);
  }
  // The links live in the handles, so the pool is emptied only after the walk.
  tables.clear();
  list_head = list_tail = current = -1;
  index_forget();
  set_index_hooks(nullptr);
}

void mem_free() {
  if (list_head >= 0) return;
  tables.clear();
  expression_work.clear();
  initialized = false;
}

bool complete_path(const std::string& name, const char* extension, int code, std::string* path) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t dot = s.rfind('.');
  const size_t slash = s.rfind('/');
  // A dot before the last slash belongs to a directory: "v1.2/cust" still gets its extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    s += '.';
    s += extension;
  }
  // The limit counts the added extension: a bare name of 140 characters becomes 144 with ".dbf"
  // and is refused. Code 0 refuses without a message, as table_find needs.
  if (s.size() > static_cast<size_t>(PATH_MAX_LENGTH)) {
    if (code) engine_error(code, {s});
    return false;
  }
  std::string found;
  *path = platform::files().find_existing(s, &found).ok() ? found : s;
  return true;
}
int table_close_all() {
  while (current >= 0)
    if (table_close() != 0) return -1;
  return 0;
}

int table_select(int n) {
  const int previous = current;
  // A number not in use leaves the selection unchanged, and the return value does not show it.
  if (tables.in_use(n)) current = n;
  return previous;
}

TableHandle* table_current() { return tables.get(current); }

TableHandle* table_needed() {
  TableHandle* t = table_current();
  if (!t) engine_error(ERR_NO_DATABASE);
  return t;
}
int table_current_number() { return current; }
TableHandle* table_handle(int n) { return tables.get(n); }

int table_find(const std::string& path) {
  std::string p;
  if (!complete_path(path, "dbf", 0, &p)) return -1;
  return find_completed(p);
}

std::vector<int> table_list() {
  std::vector<int> list;
  for (int n = list_head; n >= 0; n = tables.at(n).next) list.push_back(n);
  return list;
}

}  // namespace engine
