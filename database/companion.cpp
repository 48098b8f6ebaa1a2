// The companion file: written whole, read whole, held open shared between.
#include "database/companion.h"

#include <algorithm>
#include <cstring>

#include "engine/lock.h"
#include "forms/side_file.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "ui/dialogs.h"

namespace database {

namespace {

using forms::workspace;

// Keeps a database's description, field calculations and index list in a .dbr file beside it.
// companion_image lays out the bytes and write_companion saves them; parse_companion reads them
// back in the same order, for read_companion in full and for read_index_list when only the index
// names are wanted. The layout is a signature, a 16-bit version, the description, reserved bytes,
// a count with pairs of field name and calculation, then a count with index names. The open file's
// handle is kept in workspace.dbr_handle, while peek_description reads the start of a file through
// a handle of its own.
constexpr char DBR_SIGNATURE[3] = {'Q', 'V', 'A'};
constexpr int DESCRIPTION_SIZE = 30;
constexpr int RESERVED_SIZE = 65;
// Versions below DBR_DESCRIBED_FROM have these 15 bytes straight after the version and no
// description.
constexpr int OLD_RESERVED_SIZE = 15;
constexpr int CALC_NAME_READ_MAX = 12;   // 11 characters and the NUL
constexpr int CALC_TEXT_READ_MAX = 256;  // 255 characters and the NUL
constexpr int INDEX_NAME_READ_MAX = 11;  // 10 characters and the NUL

// Low byte first, which the readers rely on: 300 is stored as 44 and 1. Both bytes must already
// exist in out.
void put16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// No length is stored; the NUL alone separates one string from the next.
void append_string(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

bool exists(const std::string& full) {
  std::string found;
  return platform::files().find_existing(full, &found).ok();
}

// The -1 makes a second call do nothing, so a handle is not closed twice.
void close_dbr() {
  if (workspace.dbr_handle >= 0) engine::share_close(workspace.dbr_handle);
  workspace.dbr_handle = -1;
}

}  // namespace

// Only the ending .dbf is removed, in any mix of case: data/STOCK.DBF gives data/STOCK, and
// data/stock.txt comes back whole. Paths of four characters or fewer are not examined, so a bare
// .dbf stays.
std::string base_of(const std::string& path) {
  if (path.size() > 4) {
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dbf") return path.substr(0, path.size() - 4);
  }
  return path;
}

// The slash is kept, so a file name can be added directly: data/stock gives data/, and a name
// without a slash gives an empty string.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<uint8_t> companion_image(const char* description, int field_count,
                                     const std::vector<std::string>& index_list,
                                     const std::vector<std::string>& calcs,
                                     const std::vector<engine::FieldDescriptor>& fields) {
  // The fixed part is 3 + 2 + 30 + 65 = 100 zero bytes, so the calculation count lands at offset
  // 100.
  std::vector<uint8_t> out(3 + 2 + DESCRIPTION_SIZE + RESERVED_SIZE, 0);
  std::memcpy(out.data(), DBR_SIGNATURE, 3);
  put16(out, 3, DBR_VERSION);
  // Up to the 30 bytes of the field: a shorter text leaves zeros.
  if (description) std::memcpy(out.data() + 5, description, strnlen(description, DESCRIPTION_SIZE));
  // Room for a count that is known only after the loop, since empty calculations are skipped:
  // three fields with one calculation give 1. An offset is kept because out may move as it grows.
  size_t at = out.size();
  out.resize(at + 2);
  int count = 0;
  // The smallest of the three sizes keeps i valid in both vectors.
  const int n = std::min({field_count, static_cast<int>(calcs.size()), static_cast<int>(fields.size())});
  for (int i = 0; i < n; ++i) {
    const std::string& calc = calcs[static_cast<size_t>(i)];
    if (calc.empty()) continue;
    const engine::FieldDescriptor& d = fields[static_cast<size_t>(i)];
    // A calculation is stored under its field's name, not its number, so the reader can find the
    // field again when the table's fields have changed places.
    append_string(out, std::string(d.name, strnlen(d.name, sizeof d.name)));
    append_string(out, calc);
    ++count;
  }
  put16(out, at, count);
  at = out.size();
  out.resize(at + 2);
  for (const std::string& name : index_list) append_string(out, name);
  put16(out, at, static_cast<int>(index_list.size()));
  return out;
}

int write_companion(int field_count, const std::vector<std::string>& index_list,
                    const std::vector<std::string>& calcs, const std::vector<engine::FieldDescriptor>& fields,
                    const std::string& base) {
  const std::vector<uint8_t> image = companion_image(workspace.db_description, field_count, index_list, calcs, fields);
  return forms::side_file_write(base, "dbr", true, image, &workspace.dbr_handle);
}

namespace {

// Reads an open companion file from its start: the description into
// description (30 bytes), calculations into calcs when given, and the
// Index List. 0, -8 read error, -11 not a companion file (after the
// message).
int parse_companion(int h, char* description, int field_count, std::vector<std::string>* index_list,
                    std::vector<std::string>* calcs) {
  engine::SideReader r;
  engine::side_read_begin(&r, h);
  char sig[3] = {};
  if (engine::side_read_bytes(&r, sig, 3) != 0 || std::memcmp(sig, DBR_SIGNATURE, 3) != 0) {
    ui::error_box("Invalid .dbr file");
    return -11;
  }
  uint8_t word[2] = {};
  // A version that cannot be read counts as 0, and so as the old layout.
  const int version = engine::side_read_bytes(&r, word, 2) == 0 ? word[0] | (word[1] << 8) : 0;
  char skip[RESERVED_SIZE];
  // Cleared first, so the old layout or a failed read leaves an empty description.
  std::memset(description, 0, DESCRIPTION_SIZE);
  if (version < DBR_DESCRIBED_FROM) {
    engine::side_read_bytes(&r, skip, OLD_RESERVED_SIZE);
  } else {
    char text[DESCRIPTION_SIZE] = {};
    if (engine::side_read_bytes(&r, text, DESCRIPTION_SIZE) == 0) std::memcpy(description, text, DESCRIPTION_SIZE);
    engine::side_read_bytes(&r, skip, RESERVED_SIZE);
  }
  auto read_error = [] {
    ui::error_box("Error reading from .dbr file");
    return -8;
  };
  auto read_count = [&r] {
    uint8_t b[2] = {};
    // A count that cannot be read is 0, and one from 32768 up turns negative; either way its loop
    // is not entered.
    return engine::side_read_bytes(&r, b, 2) == 0 ? static_cast<int16_t>(b[0] | (b[1] << 8)) : 0;
  };
  const int calc_count = read_count();
  for (int i = 0; i < calc_count; ++i) {
    char name[CALC_NAME_READ_MAX];
    int got = engine::side_read_string(&r, name, CALC_NAME_READ_MAX);
    // A file that ends early is no error: what was read so far is kept.
    if (got == engine::SIDE_END) break;
    if (got != 0) return read_error();
    if (!name[0]) continue;
    char text[CALC_TEXT_READ_MAX];
    got = engine::side_read_string(&r, text, CALC_TEXT_READ_MAX);
    if (got == engine::SIDE_END) break;
    if (got != 0) return read_error();
    // The text has been read by now even when calcs is null, because the index list can only be
    // reached by passing over the pairs.
    if (!text[0] || !calcs) continue;
    // A name the table does not have is dropped. The upper bound matches the size read_companion
    // gave calcs.
    const int n = engine::field_number(name);
    if (n >= 0 && n < field_count) (*calcs)[static_cast<size_t>(n)] = text;
  }
  const int names = read_count();
  for (int i = 0; i < names; ++i) {
    char name[INDEX_NAME_READ_MAX];
    const int got = engine::side_read_string(&r, name, INDEX_NAME_READ_MAX);
    if (got == engine::SIDE_END) break;
    if (got != 0) return read_error();
    // Names past INDEX_LIST_MAX are still read, but not kept.
    if (index_list->size() < static_cast<size_t>(forms::INDEX_LIST_MAX)) index_list->emplace_back(name);
  }
  return 0;
}

}  // namespace

int read_companion(int field_count, int16_t* index_count, std::vector<std::string>* index_list,
                   std::vector<std::string>* calcs, const std::string& base) {
  // The outputs are emptied before the file is looked for, so a missing one leaves nothing from
  // the database read before.
  if (calcs) calcs->assign(static_cast<size_t>(std::max(field_count, 0)), std::string());
  index_list->clear();
  *index_count = 0;
  // A database without a (valid) companion file has no description: none
  // of another database's stays.
  std::memset(workspace.db_description, 0, sizeof workspace.db_description);
  // The earlier file is closed before the new handle is stored, or its handle would be lost.
  close_dbr();
  if (!exists(base + ".dbr")) return -11;
  const int h = engine::side_open_shared(base, "dbr");
  if (h < 0) return -11;
  workspace.dbr_handle = h;
  const int r = parse_companion(h, workspace.db_description, field_count, index_list, calcs);
  if (r == -11) close_dbr();
  // The count is set only after a complete read; after an error it stays 0.
  if (r == 0) *index_count = static_cast<int16_t>(index_list->size());
  return r;
}

int read_index_list(const std::string& base, std::vector<std::string>* index_list) {
  index_list->clear();
  if (!exists(base + ".dbr")) return -11;
  const int h = engine::side_open_shared(base, "dbr");
  if (h < 0) return -11;
  char description[DESCRIPTION_SIZE];
  // With field_count 0 and no calcs the calculations are passed over, and the description goes
  // into a local buffer. The handle is closed here too, so the workspace is left untouched.
  const int r = parse_companion(h, description, 0, index_list, nullptr);
  engine::share_close(h);
  return r;
}

std::string peek_description(const std::string& dbf_path) {
  std::string full = base_of(dbf_path) + ".dbr";
  std::string found;
  if (platform::files().find_existing(full, &found).ok()) full = found;
  platform::FileHandle file;
  if (!platform::FileHandle::open(platform::files(), full, platform::Access::read, platform::Share::deny_none,
                                  platform::Create::open_existing, &file)
           .ok())
    return "Unable to get description";
  // These 35 bytes reach to the end of the description, which is all that is needed.
  uint8_t head[3 + 2 + DESCRIPTION_SIZE] = {};
  size_t got = 0;
  if (!platform::files().read(file.get(), 0, head, sizeof head, &got).ok() || got < 3)
    return "Unable to get description";
  if (std::memcmp(head, DBR_SIGNATURE, 3) != 0) return "-- Invalid .dbr file --";
  if (got < 5) return "Unable to get description";
  if ((head[3] | (head[4] << 8)) < DBR_DESCRIBED_FROM) return "";
  const char* d = reinterpret_cast<const char*>(head + 5);
  // A file cut short gives what it has: with 20 bytes read, at most 15 characters are taken.
  return std::string(d, strnlen(d, std::min<size_t>(DESCRIPTION_SIZE, got - 5)));
}

}  // namespace database
