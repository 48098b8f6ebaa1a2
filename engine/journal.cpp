// The rollback journal of a table: saving the bytes a write overwrites,
// marking the write finished, and rolling back one that never finished.
#include "engine/journal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unistd.h>

#include "engine/error.h"
#include "engine/little_endian.h"
#include "engine/lock.h"
#include "engine/reporter.h"
#include "platform/files.h"

namespace engine {

namespace {

using platform::Access;
using platform::Create;
using platform::Err;
using platform::Share;
using platform::Status;

// The file starts with a header: the mark, the write's nonce and a check
// of both. Segments follow: a body length, the body (records that name a
// file or hold saved bytes), and a check of the nonce and the body, so that
// a segment of an earlier write left further on in the file is no part of
// this one. A finished write clears the header.
constexpr char MAGIC[8] = {'Q', 'R', 'L', 'J', 'R', 'N', 'L', '1'};
constexpr size_t HEADER_BYTES = 24;
constexpr uint8_t RECORD_FILE = 'F';
constexpr uint8_t RECORD_BYTES = 'B';
constexpr size_t MAX_FILES = 255;
// A journal grown past this by one large write is cut back when it ends.
constexpr uint64_t KEEP_BYTES = uint64_t{1} << 20;
// Saved bytes kept in memory before they go to the journal file.
constexpr size_t PENDING_BYTES = size_t{1} << 20;

bool sync_on = [] {
  const char* s = std::getenv("QUORL_SYNC");
  return !(s && std::strcmp(s, "0") == 0);
}();

uint64_t get64(const uint8_t* p) { return le::get32(p) | (static_cast<uint64_t>(le::get32(p + 4)) << 32); }
void put64(uint8_t* p, uint64_t v) {
  le::put32(p, static_cast<uint32_t>(v));
  le::put32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace

uint64_t journal_check(uint64_t nonce, const uint8_t* p, size_t n) {
  // Eight bytes a step: the check runs over every byte a write saves.
  uint64_t h = nonce ^ 0x243F6A8885A308D3ULL;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  for (; n > 0; ++p, --n) {
    h = (h ^ *p) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

namespace {

uint64_t check_of(uint64_t nonce, const uint8_t* p, size_t n) { return journal_check(nonce, p, n); }

uint64_t next_nonce() {
  static uint64_t state = [] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::getpid());
  }();
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return (z ^ (z >> 31)) | 1;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return path;
  return std::string(buffer) + "/" + path;
}

// How the journal names a file: by its name alone when it lies beside the
// table (so that a folder moved or shared under another path still finds
// its files), else by its whole path.
std::string stored_name(const std::string& table_path, const std::string& path) {
  if (directory_of(path) == directory_of(table_path)) return path.substr(directory_of(path).size());
  const std::string file = absolute(path);
  const std::string dir = directory_of(file);
  if (dir == directory_of(absolute(table_path))) return file.substr(dir.size());
  return file;
}

std::string path_of_stored(const std::string& table_path, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return directory_of(table_path) + name;
}

bool write_all(int handle, uint64_t offset, const void* data, size_t n) {
  size_t put = 0;
  return platform::files().write(handle, offset, data, n, &put).ok() && put == n;
}

// Opens the journal file, making it when there is none yet.
int open_journal(JournalState& j, const std::string& table_path, bool create) {
  if (j.handle >= 0) return 0;
  platform::Files& fs = platform::files();
  const std::string path = journal_path(table_path);
  Status s = fs.open(path, Access::read_write, Share::deny_none, Create::open_existing, &j.handle);
  if (s.is(Err::not_found) && create) {
    s = fs.open(path, Access::read_write, Share::deny_none, Create::create_new, &j.handle);
    if (s.is(Err::exists))
      s = fs.open(path, Access::read_write, Share::deny_none, Create::open_existing, &j.handle);
  }
  if (s.ok()) return 0;
  j.handle = -1;
  if (s.is(Err::not_found)) return 1;
  engine_error(create ? ERR_CREATE : ERR_OPEN, {path});
  return -1;
}

int file_slot(JournalState& j, int handle, const std::string& path, bool is_index,
              uint64_t known_size = UINT64_MAX) {
  for (size_t k = 0; k < j.files.size(); ++k)
    if (j.files[k].handle == handle) return static_cast<int>(k);
  if (j.files.size() >= MAX_FILES) {
    engine_error(ERR_WRITE, {journal_path(j.table_path), path});
    return -1;
  }
  JournalState::File f;
  f.handle = handle;
  f.path = path;
  f.is_index = is_index;
  if (known_size != UINT64_MAX) {
    f.size = known_size;
  } else if (!platform::files().size(handle, &f.size).ok()) {
    engine_error(ERR_READ, {path});
    return -1;
  }
  j.files.push_back(f);
  return static_cast<int>(j.files.size() - 1);
}

void reset(JournalState& j) {
  j.active = false;
  j.end = 0;
  j.named = 0;
  j.unsynced = false;
  j.pending.clear();
  // A large write leaves many buckets, which clearing would visit each time.
  if (j.saved.bucket_count() > 1024)
    j.saved = {};
  else
    j.saved.clear();
  j.files.clear();
}

uint64_t saved_key(int slot, uint64_t offset) { return (static_cast<uint64_t>(slot) << 56) | offset; }

// Writes the saved bytes of image back into its files and cuts each file
// to its length before the write. An index's change counter is then moved
// past every value a reader of the torn file may have seen, so that every
// user reads the index afresh.
bool roll_back(const JournalImage& image, const std::string& table_path, int dbf_handle,
               const JournalHandleOf& handle_of) {
  platform::Files& fs = platform::files();
  bool ok = true;
  const size_t n = image.files.size();
  std::vector<int> handles(n, -1);
  std::vector<bool> opened(n, false);
  std::vector<bool> locked_here(n, false);
  std::vector<uint16_t> torn_counter(n, 0);
  for (size_t k = 0; k < n && ok; ++k) {
    if (k == 0) {
      handles[k] = dbf_handle;
      continue;
    }
    const std::string path = path_of_stored(table_path, image.files[k].name);
    platform::FileId id;
    if (!fs.identity_of(path, &id).ok()) continue;  // the file is gone
    bool locked = false;
    const int mine = handle_of ? handle_of(id, &locked) : -1;
    if (mine >= 0) {
      handles[k] = mine;
    } else {
      int h = -1;
      if (!fs.open(path, Access::read_write, Share::deny_none, Create::open_existing, &h).ok()) {
        engine_error(ERR_OPEN, {path});
        ok = false;
        break;
      }
      handles[k] = h;
      opened[k] = true;
    }
    if (image.files[k].is_index && !locked) {
      // Someone reading the index lets go after one step.
      for (;;) {
        const int r = lock_region(handles[k], true, LOCK_BASE, 1);
        if (r == 0) break;
        if (r == -2 && reporter().network_wait(path, "This index is already in use") == WAIT_RETRY) continue;
        if (r == -2) reporter().network_wait("", "");
        ok = false;
        break;
      }
      if (!ok) break;
      locked_here[k] = true;
    }
    if (image.files[k].is_index) {
      uint8_t c[2] = {};
      size_t got = 0;
      if (fs.read(handles[k], 20, c, 2, &got).ok() && got == 2) torn_counter[k] = static_cast<uint16_t>(le::get16(c));
    }
  }
  if (!ok) {
    for (size_t k = 1; k < n; ++k) {
      if (locked_here[k]) unlock_region(handles[k], LOCK_BASE, 1);
      if (opened[k]) fs.close(handles[k]);
    }
    return false;
  }
  // The first bytes saved of a place are the ones it held before the write.
  for (auto e = image.saved.rbegin(); e != image.saved.rend(); ++e) {
    const int h = handles[e->file];
    if (h >= 0 && !write_all(h, e->offset, e->bytes.data(), e->bytes.size())) ok = false;
  }
  for (size_t k = 0; k < image.files.size(); ++k) {
    const int h = handles[k];
    if (h < 0) continue;
    uint64_t size = 0;
    if (fs.size(h, &size).ok() && size > image.files[k].size && !fs.resize(h, image.files[k].size).ok()) ok = false;
    if (image.files[k].is_index) {
      uint8_t c[2] = {};
      size_t got = 0;
      if (fs.read(h, 20, c, 2, &got).ok() && got == 2) {
        uint16_t next = static_cast<uint16_t>(torn_counter[k] + 1);
        if (next == le::get16(c)) ++next;
        le::put16(c, next);
        if (!write_all(h, 20, c, 2)) ok = false;
      }
    }
    if (sync_on && !fs.sync(h).ok()) ok = false;
    if (locked_here[k]) unlock_region(h, LOCK_BASE, 1);
    if (opened[k]) fs.close(h);
  }
  return ok;
}

// Writes what was saved and not yet written as one segment of the journal
// file (the first with the header), naming the files not named before.
int write_segment(JournalState& j, const std::string& table_path) {
  if (j.pending.empty() && j.named == j.files.size()) return 0;
  std::vector<uint8_t>& out = j.scratch;
  out.clear();
  const bool first = j.end == 0;
  if (first) {
    j.named = 0;
    out.resize(HEADER_BYTES);
    std::memcpy(out.data(), MAGIC, 8);
    put64(out.data() + 8, j.nonce);
    put64(out.data() + 16, check_of(j.nonce, out.data(), 8));
  }
  const size_t body_at = out.size() + 4;
  out.resize(body_at);
  for (size_t k = j.named; k < j.files.size(); ++k) {
    const std::string name = stored_name(table_path, k == 0 ? table_path : j.files[k].path);
    uint8_t rec[13];
    rec[0] = RECORD_FILE;
    rec[1] = static_cast<uint8_t>(k);
    rec[2] = j.files[k].is_index ? 1 : 0;
    put64(rec + 3, j.files[k].size);
    le::put16(rec + 11, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), rec, rec + 13);
    out.insert(out.end(), name.begin(), name.end());
  }
  out.insert(out.end(), j.pending.begin(), j.pending.end());
  const size_t body_length = out.size() - body_at;
  le::put32(out.data() + body_at - 4, static_cast<uint32_t>(body_length));
  uint8_t check[8];
  put64(check, check_of(j.nonce, out.data() + body_at, body_length));
  out.insert(out.end(), check, check + 8);
  if (open_journal(j, table_path, true) != 0) return -1;
  if (!write_all(j.handle, j.end, out.data(), out.size())) {
    engine_error(ERR_WRITE, {journal_path(table_path)});
    return -1;
  }
  j.end += out.size();
  j.named = j.files.size();
  j.unsynced = true;
  j.pending.clear();
  for (JournalState::File& f : j.files) {
    f.pending_low = UINT64_MAX;
    f.pending_high = 0;
  }
  if (out.capacity() > PENDING_BYTES * 2) std::vector<uint8_t>().swap(out);
  return 0;
}

}  // namespace

void journal_set_sync(bool on) { sync_on = on; }
bool journal_sync() { return sync_on; }

std::string journal_path(const std::string& table_path) { return table_path + "-journal"; }

bool parse_journal(const uint8_t* data, size_t n, JournalImage* out) {
  *out = JournalImage();
  if (n < HEADER_BYTES || std::memcmp(data, MAGIC, 8) != 0) return false;
  const uint64_t nonce = get64(data + 8);
  if (check_of(nonce, data, 8) != get64(data + 16)) return false;
  out->nonce = nonce;
  size_t pos = HEADER_BYTES;
  bool whole_segment = false;
  while (n - pos >= 4) {
    const size_t length = le::get32(data + pos);
    if (length > n - pos - 4 || n - pos - 4 - length < 8) break;
    const uint8_t* body = data + pos + 4;
    if (check_of(nonce, body, length) != get64(body + length)) break;
    // A segment is taken whole or not at all.
    JournalImage next = *out;
    bool sound = true;
    for (size_t at = 0; at < length && sound;) {
      const uint8_t kind = body[at];
      if (kind == RECORD_FILE && length - at >= 13) {
        const size_t slot = body[at + 1];
        const size_t name_length = le::get16(body + at + 11);
        if (slot != next.files.size() || length - at - 13 < name_length) {
          sound = false;
          break;
        }
        JournalImage::File f;
        f.is_index = body[at + 2] != 0;
        f.size = get64(body + at + 3);
        f.name.assign(reinterpret_cast<const char*>(body + at + 13), name_length);
        next.files.push_back(f);
        at += 13 + name_length;
      } else if (kind == RECORD_BYTES && length - at >= 14) {
        const size_t slot = body[at + 1];
        const uint64_t offset = get64(body + at + 2);
        const size_t count = le::get32(body + at + 10);
        if (slot >= next.files.size() || length - at - 14 < count || offset > (uint64_t{1} << 48)) {
          sound = false;
          break;
        }
        JournalImage::Saved s;
        s.file = static_cast<uint8_t>(slot);
        s.offset = offset;
        s.bytes.assign(body + at + 14, body + at + 14 + count);
        next.saved.push_back(std::move(s));
        at += 14 + count;
      } else {
        sound = false;
      }
    }
    if (!sound) break;
    *out = std::move(next);
    whole_segment = true;
    pos += 4 + length + 8;
  }
  return whole_segment && !out->files.empty();
}

int journal_recover(JournalState& j, const std::string& table_path, int dbf_handle,
                    const JournalHandleOf& handle_of) {
  if (j.active) return 0;  // our own write, under way
  const int r = open_journal(j, table_path, false);
  if (r != 0) return r < 0 ? -1 : 0;
  platform::Files& fs = platform::files();
  uint8_t head[HEADER_BYTES];
  size_t got = 0;
  if (!fs.read(j.handle, 0, head, HEADER_BYTES, &got).ok()) {
    engine_error(ERR_READ, {journal_path(table_path)});
    return -1;
  }
  if (got < HEADER_BYTES || std::memcmp(head, MAGIC, 8) != 0) return 0;
  uint64_t size = 0;
  if (!fs.size(j.handle, &size).ok()) return -1;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!fs.read(j.handle, 0, bytes.data(), bytes.size(), &got).ok()) {
    engine_error(ERR_READ, {journal_path(table_path)});
    return -1;
  }
  JournalImage image;
  int result = 0;
  if (parse_journal(bytes.data(), got, &image)) {
    if (!roll_back(image, table_path, dbf_handle, handle_of)) {
      // The journal stays, to be rolled back by the next one who can.
      engine_error(ERR_WRITE, {table_path});
      return -1;
    }
    result = 1;
  }
  // Nothing of a write whose journal is torn reached the files.
  const uint8_t cleared[HEADER_BYTES] = {};
  if (!write_all(j.handle, 0, cleared, HEADER_BYTES) || (sync_on && !fs.sync(j.handle).ok())) {
    engine_error(ERR_WRITE, {journal_path(table_path)});
    return -1;
  }
  return result;
}

void journal_begin(JournalState& j, const std::string& table_path, int dbf_handle, uint64_t dbf_size) {
  reset(j);
  j.active = true;
  j.table_path = table_path;
  j.nonce = next_nonce();
  static uint32_t serials = 0;
  j.serial = ++serials;
  file_slot(j, dbf_handle, table_path, false, dbf_size);
}

bool journal_saved_file(const JournalState& j, int handle) {
  return std::any_of(j.files.begin(), j.files.end(), [&](const JournalState::File& f) { return f.handle == handle; });
}

bool journal_file_written(const JournalState& j, int handle) {
  return std::any_of(j.files.begin(), j.files.end(),
                     [&](const JournalState::File& f) { return f.handle == handle && f.written; });
}

bool journal_saved(const JournalState& j, int handle, uint64_t offset) {
  for (size_t k = 0; k < j.files.size(); ++k)
    if (j.files[k].handle == handle) return j.saved.count(saved_key(static_cast<int>(k), offset)) != 0;
  return false;
}

int journal_save(JournalState& j, int handle, const std::string& path, bool is_index, uint64_t offset,
                 const void* original, size_t n, uint64_t known_size) {
  const int slot = file_slot(j, handle, path, is_index, known_size);
  if (slot < 0) return -1;
  const JournalState::File& f = j.files[static_cast<size_t>(slot)];
  if (offset >= f.size) return 0;
  if (!j.saved.insert(saved_key(slot, offset)).second) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, f.size - offset));
  std::vector<uint8_t> read_back;
  if (!original) {
    read_back.resize(n);
    size_t got = 0;
    if (!platform::files().read(handle, offset, read_back.data(), n, &got).ok() || got != n) {
      engine_error(ERR_READ, {path});
      return -1;
    }
    original = read_back.data();
  }
  uint8_t rec[14];
  rec[0] = RECORD_BYTES;
  rec[1] = static_cast<uint8_t>(slot);
  put64(rec + 2, offset);
  le::put32(rec + 10, static_cast<uint32_t>(n));
  j.pending.insert(j.pending.end(), rec, rec + 14);
  const uint8_t* p = static_cast<const uint8_t*>(original);
  j.pending.insert(j.pending.end(), p, p + n);
  JournalState::File& g = j.files[static_cast<size_t>(slot)];
  g.pending_low = std::min(g.pending_low, offset);
  g.pending_high = std::max(g.pending_high, offset + n);
  g.saved_low = std::min(g.saved_low, offset);
  g.saved_high = std::max(g.saved_high, offset + n);
  // A large write keeps little in memory: what it saved goes to the journal
  // file as it grows, to be synced before it is needed.
  if (j.pending.size() >= PENDING_BYTES) return write_segment(j, j.table_path);
  return 0;
}

int journal_before_write(JournalState& j, int handle, const std::string& table_path, uint64_t offset,
                         uint64_t length) {
  if (!j.active) return 0;
  // The journal must be in its file first when the write covers saved bytes
  // not yet there, or reaches a file it does not name yet (whose old length
  // it must know); when syncing, it must also be on the disk before any
  // saved byte is overwritten. Writes past what the files held before need
  // nothing.
  bool write = false;
  bool covers_saved = false;
  for (size_t k = 0; k < j.files.size(); ++k) {
    JournalState::File& f = j.files[k];
    if (f.handle != handle) continue;
    f.written = true;
    write = k >= j.named || (f.pending_low < offset + length && offset < f.pending_high);
    covers_saved = f.saved_low < offset + length && offset < f.saved_high;
  }
  if (write && write_segment(j, table_path) != 0) return -1;
  if (sync_on && j.unsynced && (write || covers_saved)) {
    if (!platform::files().sync(j.handle).ok()) {
      engine_error(ERR_WRITE, {journal_path(table_path)});
      return -1;
    }
    j.unsynced = false;
  }
  return 0;
}

int journal_commit(JournalState& j, const std::string& table_path) {
  if (!j.active) return 0;
  int result = 0;
  if (j.end > 0) {
    platform::Files& fs = platform::files();
    if (sync_on)
      for (const JournalState::File& f : j.files)
        if (f.written && !fs.sync(f.handle).ok()) result = -1;
    if (result == 0) {
      const uint8_t cleared[HEADER_BYTES] = {};
      if (!write_all(j.handle, 0, cleared, HEADER_BYTES) || (sync_on && !fs.sync(j.handle).ok())) result = -1;
      if (result == 0 && j.end > KEEP_BYTES) fs.resize(j.handle, 0);
    }
    if (result != 0) engine_error(ERR_WRITE, {journal_path(table_path)});
  }
  reset(j);
  return result;
}

void journal_abort(JournalState& j, const std::string& table_path, int dbf_handle,
                   const JournalHandleOf& handle_of) {
  if (!j.active) return;
  const bool written = j.end > 0;
  reset(j);
  if (written) journal_recover(j, table_path, dbf_handle, handle_of);
}

void journal_close(JournalState& j, const std::string& table_path) {
  reset(j);
  platform::Files& fs = platform::files();
  if (j.handle >= 0) fs.close(j.handle);
  j.handle = -1;
  // While the table is ours alone nobody can be using its journal: a
  // finished one is removed, so that only a table in use has one.
  int only = -1;
  if (!fs.open(table_path, Access::read, Share::exclusive, Create::open_existing, &only).ok()) return;
  const std::string path = journal_path(table_path);
  int h = -1;
  if (fs.open(path, Access::read, Share::deny_none, Create::open_existing, &h).ok()) {
    uint8_t head[HEADER_BYTES] = {};
    size_t got = 0;
    const bool finished = fs.read(h, 0, head, HEADER_BYTES, &got).ok() &&
                          (got < HEADER_BYTES || std::memcmp(head, MAGIC, 8) != 0);
    fs.close(h);
    if (finished) fs.remove(path);
  }
  fs.close(only);
}

}  // namespace engine
