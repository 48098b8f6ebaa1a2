// Form files: reading the three layouts, writing the tagged one, the
// plain-text export, descriptions for file lists and the shared auto number.
#include "forms/form_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/lock.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace forms {

// Loads and saves forms on disk and hands out the auto number that users of a form share.
// form_load picks a reader from the first bytes of the file, fills the global form and leaves the
// file open in workspace.frm_handle. form_save builds the whole image in memory, writes it to a
// temporary file and renames that over the old one. The open handle serves auto_number_reload,
// which locks and reads the digits, and auto_number_next, which writes the following number and
// unlocks; the lock has to be dropped before the handle closes.
const uint8_t DEFAULT_LINE_PALETTE[20] = {218, 191, 192, 217, 196, 179, 195, 180, 194, 193,
                                          197, 32,  176, 177, 178, 219, 221, 222, 223, 220};

// The hooks are optional: each one is tested before it is called, so an unset hook is skipped.
FormFileHooks form_file_hooks;

void form_file_hooks_reset() { form_file_hooks = FormFileHooks{}; }

namespace {

using platform::Access;
using platform::Create;
using platform::Share;

// In the old layouts the cells begin at this offset, whatever the header holds.
constexpr int OLD_HEADER_SIZE = 127;
// Bounds the record loop of read_tagged, so a file without an end record cannot keep it running
// for long.
constexpr int MAX_RECORDS = 200;
// Introduces a group of three bytes: this code, the value and the count. A cell that really holds
// 8 must therefore be written as a group as well.
constexpr uint8_t RLE_ESCAPE = 8;
constexpr uint8_t OLD_PROTECTED_MARK = 14;

// The path of a side file as it exists on disk (any case) in *full, else
// as named; true when it exists.
bool locate(const std::string& name, std::string* full) {
  // When nothing is found, the name itself is handed back, so that callers can use the result to
  // create the file.
  if (platform::files().find_existing(name, full).ok()) return true;
  *full = name;
  return false;
}

std::string existing_or(const std::string& name) {
  std::string full;
  locate(name, &full);
  return full;
}

// Reads a file from the start through a buffer, byte by byte.
class StreamReader {
 public:
  // Does not own the handle; the caller keeps it open while reading and closes it.
  explicit StreamReader(int handle) : handle_(handle) {}
  // The next byte, or -1 at the end or after a read error.
  int get() {
    if (pos_ >= len_) {
      // Moves past the buffer just used up. At the end of the file len_ is 0, so further calls ask
      // again at the same offset and return -1 again.
      offset_ += len_;
      pos_ = len_ = 0;
      size_t got = 0;
      if (!platform::files().read(handle_, offset_, buffer_, sizeof buffer_, &got).ok()) {
        // get() returns -1 both for the end and for a failure; this flag tells them apart, and
        // seek does not clear it.
        error_ = true;
        return -1;
      }
      if (got == 0) return -1;
      len_ = got;
    }
    return buffer_[pos_++];
  }
  void seek(uint64_t offset) {
    offset_ = offset;
    pos_ = len_ = 0;
  }
  // The file offset of the next byte get() will return, not of the buffer's end. read_tagged uses
  // it to note where the auto-number digits stand.
  uint64_t tell() const { return offset_ + pos_; }
  bool error() const { return error_; }

 private:
  int handle_;
  uint64_t offset_ = 0;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool error_ = false;
  uint8_t buffer_[4096];
};

// The body's run-length stream over a reader.
class BodyDecoder {
 public:
  explicit BodyDecoder(StreamReader& r) : r_(r) {}
  int get() {
    // The bytes 8, 'A', 5 give five 'A's, and a group with count 0 gives nothing, so the loop
    // reads on. What is left of a run carries over to the next call, so a run may cross from one
    // line into the next.
    while (count_ == 0) {
      const int b = r_.get();
      if (b != RLE_ESCAPE) return b;
      const int v = r_.get();
      const int n = r_.get();
      if (v < 0 || n < 0) return -1;
      byte_ = static_cast<uint8_t>(v);
      count_ = n;
    }
    --count_;
    return byte_;
  }

 private:
  StreamReader& r_;
  uint8_t byte_ = 0;
  int count_ = 0;
};

// The small window in which reading and saving report how far they are.
class FileWindow {
 public:
  // line is " Reading: " or " Saving: ": the path and a new line follow it.
  FileWindow(const char* title, const char* line, const std::string& path) {
    // The window lives as long as this object: it is shown here and taken down in the destructor,
    // so every way out of a load or save removes it.
    window_create(ui::OPEN_PLAIN, 8, 1, ui::message_border_attr(), ui::BORDER_DOUBLE, ui::message_attr(), 78, 15,
                  &win_);
    window_set_title(ui::TITLE_TOP_CENTRE, ui::box_title(title).c_str(), &win_);
    window_show(&win_);
    ui::window_select(&win_);
    ui::window_puts(line);
    ui::window_puts(path.c_str());
    ui::window_puts("\n");
  }
  ~FileWindow() {
    if (ui::window_alive(&win_)) {
      window_hide(&win_);
      window_free(&win_);
    }
  }
  // The object owns its window, and a copy would let two destructors take down the same one.
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  void puts(const char* text) {
    ui::window_select(&win_);
    ui::window_puts(text);
  }
  // Marks where the line count goes.
  void mark() { mark_ = ui::window_cursor(&win_); }
  void progress(int line, int lines) {
    if (mark_ < 0) return;
    ui::window_select(&win_);
    // The mark holds the row in its high byte and the column in its low byte. Each report goes to
    // that place and overwrites the one before.
    ui::window_goto(mark_ >> 8, mark_ & 0xFF, &win_);
    ui::window_printf("%d of %d", line, lines);
  }
  // The text, then a beep and a key.
  void fail(const char* text) {
    puts(text);
    ui::beep_error();
    puts("\n Press any key to continue ...");
    wait_key();
  }
  void wait_key() {
    // A running macro or keys typed ahead would otherwise answer the message before the user has
    // seen it.
    ui::stop_macro();
    ui::flush_keys();
    ui::get_key();
  }

 private:
  ui::Window win_;
  int mark_ = -1;
};

// One byte, or two with the low byte first when wide: 0x40 0x01 gives 320. The result is -1 if the
// file ends inside the number.
int read_number(StreamReader& r, bool wide) {
  const int lo = r.get();
  if (!wide || lo < 0) return lo;
  const int hi = r.get();
  if (hi < 0) return -1;
  return lo | (hi << 8);
}

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The size check made whenever a size is read: 0, or LOAD_TOO_BIG after the
// message and a key.
int check_size(FileWindow& w, int lines, int columns) {
  // The limit is the allocated capacity. This has to pass before line_count and column_count are
  // set, because the loops over the cells trust them.
  if (lines <= form.max_form_lines && columns <= form.max_form_columns) return 0;
  char text[260];
  std::snprintf(text, sizeof text,
                "\r ERROR: This %dL by %dC form is too big to fit in memory (%dL by %dC).\n"
                " Select larger size with Config-Memory.  Press any key to continue ...",
                lines, columns, form.max_form_lines, form.max_form_columns);
  w.puts(text);
  w.wait_key();
  return LOAD_TOO_BIG;
}

// A size below 1 is rejected as no form before the capacity is compared. The form's size changes
// only after both tests, so a refused form leaves the earlier size in place.
int set_size(FileWindow& w, int lines, int columns) {
  if (lines < 1 || columns < 1) return LOAD_NOT_A_FORM;
  if (const int r = check_size(w, lines, columns)) return r;
  form.line_count = static_cast<int16_t>(lines);
  form.column_count = static_cast<int16_t>(columns);
  return 0;
}

// The first two header bytes are the lines and columns. A master stores one byte per cell; a
// filled-out form stores the character followed by a mark that tells whether the cell is
// protected.
int read_old_series(FileWindow& w, StreamReader& r, const uint8_t* header, bool filled) {
  w.puts(" A-C old series form! ");
  form.source_format = filled ? SOURCE_OLD_FILLED : SOURCE_OLD_MASTER;
  if (const int s = set_size(w, header[0], header[1])) return s;
  form.kind = filled ? FORM_FILLED : FORM_MASTER;
  r.seek(OLD_HEADER_SIZE);
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) {
      const int ch = r.get();
      if (ch < 0) return LOAD_DISK_ERROR;
      form_char(l, c) = static_cast<uint8_t>(ch);
      // Clears what an earlier form may have left in the cell; the colour is computed below, once
      // the attribute is final.
      form_attr(l, c) = 0;
      if (filled) {
        const int mark = r.get();
        if (mark < 0) return LOAD_DISK_ERROR;
        if (mark == OLD_PROTECTED_MARK) form_attr(l, c) = ATTR_PROTECTED;
      }
      form_cell_colour(l, c);
    }
  return LOAD_OK;
}

int read_size_record(FileWindow& w, StreamReader& r) {
  const int lines = read_number(r, form.wide_numbers);
  const int columns = read_number(r, form.wide_numbers);
  if (lines < 0 || columns < 0) return LOAD_DISK_ERROR;
  if (const int s = set_size(w, lines, columns)) return s;
  const int kind = r.get();
  if (kind < 0) return LOAD_DISK_ERROR;
  // 'M' is a master and any other letter counts as filled out, such as the 'C' that
  // form_file_image writes.
  form.kind = kind == 'M' ? FORM_MASTER : FORM_FILLED;
  return 0;
}

// Reads a sequence of records, each starting with a tag letter, until '*'. Every record has to be
// consumed to its last byte, even where its content is ignored, or the next tag would be read from
// the wrong place.
int read_tagged(FileWindow& w, StreamReader& r) {
  r.seek(0);
  form.source_format = SOURCE_TAGGED;
  // Numbers are one byte wide until a 'V' record says otherwise, so an 'S' file keeps to sizes
  // below 256.
  form.wide_numbers = 0;
  w.puts(" On line: ");
  w.mark();
  // One decoder serves all body and 'M' records, while tags and the other records are read
  // directly from r. Both share the same file position.
  BodyDecoder body(r);
  for (int record = 0; record < MAX_RECORDS; ++record) {
    const int tag = r.get();
    if (tag < 0) return LOAD_DISK_ERROR;
    switch (tag) {
      case '*':
        return LOAD_OK;
      case 'V': {
        const int flag = r.get();
        if (flag < 0) return LOAD_DISK_ERROR;
        form.source_format = SOURCE_TAGGED_VERSION;
        // Must be set before the size is read, since the flag decides whether the two numbers take
        // one byte or two.
        form.wide_numbers = flag != 0;
        if (const int s = read_size_record(w, r)) return s;
        break;
      }
      case 'S':
        if (const int s = read_size_record(w, r)) return s;
        break;
      case 'B':
        // Each line stores its characters first and its attributes after them, so the colours can
        // be computed only in the second loop.
        for (int l = 0; l < form.line_count; ++l) {
          w.progress(l + 1, form.line_count);
          for (int c = 0; c < form.column_count; ++c) {
            const int ch = body.get();
            if (ch < 0) return LOAD_DISK_ERROR;
            form_char(l, c) = static_cast<uint8_t>(ch);
          }
          for (int c = 0; c < form.column_count; ++c) {
            const int a = body.get();
            if (a < 0) return LOAD_DISK_ERROR;
            // The mark bit is dropped here and again when writing, so a set bit in a file does not
            // reach the grid.
            form_attr(l, c) = static_cast<CellAttr>(a & ~ATTR_MARK);
            form_cell_colour(l, c);
          }
        }
        break;
      case 'N': {
        AutoNumber& a = form.auto_number;
        const int line = read_number(r, form.wide_numbers);
        const int column = read_number(r, form.wide_numbers);
        const int width = r.get();
        if (line < 0 || column < 0 || width < 0) return LOAD_DISK_ERROR;
        // The digits are kept in a buffer of AUTO_NUMBER_MAX_WIDTH: a
        // wider record is no form of ours.
        if (width < 1 || width > AUTO_NUMBER_MAX_WIDTH) return LOAD_NOT_A_FORM;
        a.present = 1;
        a.line = static_cast<int16_t>(line);
        a.column = static_cast<int16_t>(column);
        a.width = static_cast<int16_t>(width);
        // Taken before the digits are read, so it points at the first of them. auto_number_reload
        // and auto_number_next use this offset to work on the file directly.
        a.file_position = static_cast<int32_t>(r.tell());
        std::memset(a.digits, 0, sizeof a.digits);
        for (int i = 0; i < width; ++i) {
          const int d = r.get();
          if (d < 0) return LOAD_DISK_ERROR;
          a.digits[i] = static_cast<char>(d);
        }
        break;
      }
      case 'I': {
        const int length = r.get();
        if (length < 0) return LOAD_DISK_ERROR;
        std::memset(form.description, 0, sizeof form.description);
        for (int i = 0; i < length; ++i) {
          const int ch = r.get();
          if (ch < 0) return LOAD_DISK_ERROR;
          // The text past 30 characters is read but not kept, so that the next tag is found; the
          // cleared buffer leaves a terminator after the last character.
          if (i < FORM_DESCRIPTION_MAX) form.description[i] = static_cast<char>(ch);
        }
        break;
      }
      case 'F': {
        uint8_t bytes[sizeof(FormPrintSettings)];
        for (uint8_t& b : bytes) {
          const int v = r.get();
          if (v < 0) return LOAD_DISK_ERROR;
          b = static_cast<uint8_t>(v);
        }
        // The struct is packed to 20 bytes with no gaps, so the record can be copied over it as it
        // stands in the file.
        std::memcpy(&form.print, bytes, sizeof bytes);
        if (form_file_hooks.print_settings_applied) form_file_hooks.print_settings_applied();
        break;
      }
      case 'D':
      case 'T':
        // Two numbers and one byte that are read past and not kept.
        if (read_number(r, form.wide_numbers) < 0 || read_number(r, form.wide_numbers) < 0 || r.get() < 0)
          return LOAD_DISK_ERROR;
        break;
      case 'E': {
        const int length = r.get();
        if (length < 0) return LOAD_DISK_ERROR;
        for (int i = 0; i < length; ++i)
          if (r.get() < 0) return LOAD_DISK_ERROR;
        // The record's content is skipped and reading goes on; form_load refuses the form
        // afterwards because of this flag.
        form.encrypted = 1;
        break;
      }
      // The only record besides the body that goes through the run-length decoder: one byte, a
      // count and that many bytes, all discarded.
      case 'M': {
        if (body.get() < 0) return LOAD_DISK_ERROR;
        const int count = body.get();
        if (count < 0) return LOAD_DISK_ERROR;
        for (int i = 0; i < count; ++i)
          if (body.get() < 0) return LOAD_DISK_ERROR;
        break;
      }
      default:
        return LOAD_NOT_A_FORM;
    }
  }
  return LOAD_OK;
}

// The auto-number digits are locked from a reload until the next number
// is taken; the lock must go before its handle does.
bool auto_number_locked = false;

// The flag makes this harmless when no lock is held, so error paths and closing can call it
// without asking first.
void release_auto_number_lock() {
  if (auto_number_locked) engine::side_unlock_part();
  auto_number_locked = false;
}

void close_frm_handle() {
  release_auto_number_lock();
  if (workspace.frm_handle >= 0) engine::share_close(workspace.frm_handle);
  workspace.frm_handle = -1;
}

void show_write_error(const std::string& path) { ui::msg_write_error(path.c_str()); }

}  // namespace

// Collects equal bytes and writes them when the value changes. The count must fit in one byte, so
// 300 blanks become a group of 255 and one of 45.
void BodyEncoder::add(uint8_t b) {
  if (count_ > 0 && b == byte_ && count_ < 255) {
    ++count_;
    return;
  }
  flush();
  byte_ = b;
  count_ = 1;
}

void BodyEncoder::flush() {
  if (count_ == 0) return;
  // A group takes three bytes, so it saves space from four equal bytes on and shorter runs stay
  // plain. The value 8 is written as a group even when it occurs once, as 8 8 1, because the
  // decoder would take a plain 8 for the start of a group.
  if (byte_ == RLE_ESCAPE || count_ >= 4) {
    out_.push_back(RLE_ESCAPE);
    out_.push_back(byte_);
    out_.push_back(static_cast<uint8_t>(count_));
  } else {
    out_.insert(out_.end(), static_cast<size_t>(count_), byte_);
  }
  count_ = 0;
}

// Puts the settings of a new form in place but keeps the grids and their capacity. Attributes are
// cleared and characters are not, which is why form_load calls form_fill_blank next.
void form_reset() {
  form.line_count = 64;
  form.column_count = 80;
  form.wide_numbers = 1;
  form.kind = FORM_MASTER;
  form.auto_number = AutoNumber{};
  form.source_format = SOURCE_NEW;
  for (int l = 0; l < form.max_form_lines; ++l) std::memset(form.attrs[l], 0, static_cast<size_t>(form.max_form_columns));
  form.first_column = form.first_line = form.cursor_column = form.cursor_line = 0;
  form.block_start_line = form.block_end_line = form.block_start_column = form.block_end_column = 0;
  form.block_visible = 0;
  form.insert_mode = 0;
  std::memset(&form.print, 0, sizeof form.print);
  std::memcpy(form.print.print_options, DEFAULT_PRINT_OPTIONS, sizeof form.print.print_options);
  form.print.copies = 1;
  form.print.lines_per_page = 66;
  if (form_file_hooks.print_settings_applied) form_file_hooks.print_settings_applied();
  form.encrypted = 0;
  std::memset(form.description, 0, sizeof form.description);
  std::memcpy(form.line_palette, DEFAULT_LINE_PALETTE, LINE_PALETTE_SIZE);
  // The default palette is 20 bytes without a terminator, so it is added here.
  form.line_palette[LINE_PALETTE_SIZE] = '\0';
  fit_window();
}

// The path comes without its extension and ".frm" is added. If the wait for another user fails,
// the form in memory is untouched; after that point it has been reset, so a later failure leaves a
// blank or partly read form.
int form_load(const std::string& path) {
  std::string full;
  if (locate(path + ".frm", &full)) {
    // Another user holding the file for himself is waited for here.
    const int h = engine::side_open_shared(path, "frm");
    if (h < 0) return LOAD_DISK_ERROR;
    engine::share_close(h);
  }
  // Has to come before form_reset, since it drops the lock on the old form's auto number along
  // with its handle.
  close_frm_handle();
  form_reset();
  form_fill_blank();

  int result = LOAD_OK;
  {
    ui::UiScope scope(1);
    FileWindow w(" Read Form ", " Reading: ", path);
    platform::FileHandle file;
    if (!platform::FileHandle::open(platform::files(), full, Access::read, Share::deny_none, Create::open_existing,
                                    &file)
             .ok()) {
      w.fail("\r Error reading form!  Couldn't find that file.");
      return LOAD_DISK_ERROR;
    }
    if (form_file_hooks.before_load) form_file_hooks.before_load();
    StreamReader r(file.get());
    uint8_t header[OLD_HEADER_SIZE] = {};
    int got = 0;
    // A tagged file may be shorter than the old header, so running out of bytes here is no error;
    // got tells how many are valid.
    for (; got < OLD_HEADER_SIZE; ++got) {
      const int b = r.get();
      if (b < 0) break;
      header[got] = static_cast<uint8_t>(b);
    }
    // The old layouts are tested first because their first byte is the number of lines: an old
    // form of 86 lines starts with the same byte as the letter 'V'.
    const bool old_master = got >= 9 && header[6] == 'F' && header[7] == 'R' && header[8] == 'M';
    const bool old_filled = got >= 9 && header[6] == 'F' && header[7] == 'O' && header[8] == 'F';
    if (r.error())
      result = LOAD_DISK_ERROR;
    else if (old_master || old_filled)
      result = read_old_series(w, r, header, old_filled);
    else if (got > 0 && (header[0] == 'V' || header[0] == 'S'))
      result = read_tagged(w, r);
    else
      result = LOAD_NOT_A_FORM;
    // The readers see -1 for a failed read as well as for the end of the file, so a real read
    // error overrides whatever result they gave.
    if (r.error()) result = LOAD_DISK_ERROR;
    file.close();

    // LOAD_TOO_BIG has already shown its message and waited for a key, so nothing more is said for
    // it. An encrypted form returns the same code, which callers therefore cannot tell apart from
    // a form that is too big.
    if (result != LOAD_TOO_BIG && form.encrypted) {
      w.fail("\r Cannot use encrypted form.  Use KELM to decrypt.");
      result = LOAD_TOO_BIG;
    } else if (result == LOAD_DISK_ERROR) {
      w.fail("\r Disk error occurred while reading form file.");
    } else if (result == LOAD_NOT_A_FORM) {
      w.fail(" Error reading form!  This is not a valid form file.");
    }
    // Done after the whole file is read, because the 'N' record comes before the body in the files
    // written here and the body would overwrite the digits.
    if (result == LOAD_OK) auto_number_to_cells();
    fit_window();
  }
  // Stays open after the load, because the auto-number functions read, lock and write the digits
  // through this handle.
  workspace.frm_handle = engine::side_open_shared(path, "frm");
  if (workspace.frm_handle < 0 && result != LOAD_OK) result = LOAD_DISK_ERROR;
  return result;
}

// Builds the complete file in memory, so that form_save can write it in a single call. A 64 by 80
// master starts with 'V', 1, 64, 0, 80, 0, 'M'; an 'N' record after that puts its first digit at
// offset 13, which is returned through digit_position.
std::vector<uint8_t> form_file_image(int32_t* digit_position) {
  std::vector<uint8_t> out;
  out.push_back('V');
  out.push_back(1);
  put16(out, form.line_count);
  put16(out, form.column_count);
  out.push_back(form.kind == FORM_MASTER ? 'M' : 'C');
  const AutoNumber& a = form.auto_number;
  if (a.present) {
    out.push_back('N');
    put16(out, a.line);
    put16(out, a.column);
    out.push_back(static_cast<uint8_t>(a.width));
    if (digit_position) *digit_position = static_cast<int32_t>(out.size());
    const int line = a.line - 1;
    for (int i = 0; i < a.width; ++i) {
      const int col = a.column - 1 + i;
      // The digits come from the cells, not from form.auto_number. A position outside the form or
      // a cell without a digit is written as '0', so the record keeps its full width.
      uint8_t d = '0';
      if (line >= 0 && line < form.line_count && col >= 0 && col < form.column_count) {
        const uint8_t ch = form_char(line, col);
        if (ch >= '0' && ch <= '9') d = ch;
      }
      out.push_back(d);
    }
  }
  const size_t dlen = strnlen(form.description, FORM_DESCRIPTION_MAX);
  out.push_back('I');
  out.push_back(static_cast<uint8_t>(dlen));
  out.insert(out.end(), form.description, form.description + dlen);
  out.push_back('F');
  const auto* settings = reinterpret_cast<const uint8_t*>(&form.print);
  out.insert(out.end(), settings, settings + sizeof form.print);
  out.push_back('B');
  BodyEncoder enc(out);
  for (int l = 0; l < form.line_count; ++l) {
    for (int c = 0; c < form.column_count; ++c) enc.add(form_char(l, c));
    for (int c = 0; c < form.column_count; ++c) enc.add(static_cast<uint8_t>(form_attr(l, c) & ~ATTR_MARK));
  }
  // The last run is still held in the encoder and would be missing from the body if '*' were added
  // first.
  enc.flush();
  out.push_back('*');
  return out;
}

// Returns 0 when saved, -1 when the user declines to overwrite, and 1 on failure. The form's kind
// picks the extension, so a filled-out form goes into a "fof" file and leaves the master alone.
int form_save(const std::string& path, bool overwrite) {
  const char* ext = form.kind == FORM_MASTER ? "frm" : "fof";
  std::string full;
  const bool exists = locate(path + "." + ext, &full);
  if (exists && !overwrite && !ui::confirm_overwrite(full.c_str())) return -1;
  close_frm_handle();
  // While the old file is replaced nobody else may hold it: a user who kept
  // it open would go on counting auto numbers in a file that no longer has
  // a name. Holding it denying write access keeps others out until the new
  // form has taken its name (the engine shows the wait and any refusal).
  platform::FileHandle old_file;
  if (exists) {
    const int h = engine::side_open_update(path, ext);
    if (h < 0) return 1;
    // From here the handle closes itself on the early returns below.
    old_file = platform::FileHandle(platform::files(), h);
  }
  // The form is written beside the old one and takes its name only when
  // it is complete, so that a full disk never costs the form on file.
  const size_t slash = full.rfind('/');
  // The temporary file goes into the target's own directory, so that the rename stays within one
  // file system.
  const std::string directory = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
  std::string temp;
  int h = -1;
  if (!platform::create_temp(platform::files(), directory, "frm", 6, &temp, &h).ok()) {
    show_write_error(full);
    return 1;
  }
  platform::FileHandle file(platform::files(), h);
  // The new file takes the old one's permissions: made with this user's
  // umask, it could keep the other users of a shared directory from
  // opening the form for update.
  struct stat old_mode {};
  if (exists && ::stat(full.c_str(), &old_mode) == 0) (void)::chmod(temp.c_str(), old_mode.st_mode & 07777);
  ui::ui_push(1);
  bool ok = true;
  int32_t digits = 0;
  {
    FileWindow w(" Save Form ", " Saving: ", path);
    w.puts(" On line: ");
    w.mark();
    w.progress(form.line_count, form.line_count);
    const std::vector<uint8_t> image = form_file_image(&digits);
    size_t put = 0;
    ok = platform::files().write(file.get(), 0, image.data(), image.size(), &put).ok();
    // close() stands before the && so that it runs even after a failed write. Its own result
    // counts too, because a write error may not show up until then.
    ok = file.close().ok() && ok;
    ok = ok && platform::files().rename(temp, full).ok();
  }
  // Held until the rename is done, so nobody can take a number from the old file in between.
  old_file.close();
  ui::ui_pop();
  if (!ok) {
    platform::files().remove(temp);
    show_write_error(full);
    // The form on file is the old one, still whole: the auto number goes
    // on with it.
    if (exists) workspace.frm_handle = engine::side_open_shared(path, ext);
    return 1;
  }
  // Updated only after the rename succeeded; until then the old file is in use and the old offset
  // is the right one.
  if (form.auto_number.present) form.auto_number.file_position = digits;
  workspace.frm_handle = engine::side_open_shared(path, ext);
  return 0;
}

// Saves the form's settings back into its file while a filled-out form may be on the screen. Cells
// and attributes are copied aside, the form is turned into a master and saved, and everything is
// put back whether or not that worked.
int form_rewrite(const std::string& path) {
  const int lines = form.line_count;
  const auto cols = static_cast<size_t>(form.column_count);
  std::vector<uint8_t> cells, attrs;
  cells.reserve(static_cast<size_t>(lines) * cols * 2);
  attrs.reserve(static_cast<size_t>(lines) * cols);
  for (int l = 0; l < lines; ++l) {
    // Lines are reached through separate pointers, so they are copied one at a time; the cells
    // take two bytes per column, the character and its colour.
    cells.insert(cells.end(), form.cells[l], form.cells[l] + 2 * cols);
    attrs.insert(attrs.end(), form.attrs[l], form.attrs[l] + cols);
  }
  const int16_t kind = form.kind;
  int result = 0;
  if (kind == FORM_FILLED) {
    // A master holds no record values, and its auto number is the one in
    // the file now: the digits on the screen may be behind another user's.
    clear_field_cells();
    // Comes after the input cells are cleared, which would have blanked the digits too. It puts
    // the current digits back into the cells, from which form_file_image takes them.
    if (auto_number_reload(path) != 0)
      result = 1;
    else
      form_restore_master();
  }
  if (result == 0) result = form_save(path, true);
  // Passing false counts nothing and just drops the lock that the reload may still hold. After a
  // successful save the lock is already gone, because form_save closes the handle.
  if (result != 0) auto_number_next(false);
  for (int l = 0; l < lines; ++l) {
    std::memcpy(form.cells[l], cells.data() + static_cast<size_t>(l) * cols * 2, 2 * cols);
    std::memcpy(form.attrs[l], attrs.data() + static_cast<size_t>(l) * cols, cols);
  }
  form.kind = kind;
  fit_window();
  if (kind == FORM_FILLED) show_form_window();
  return result;
}

// Writes the characters alone, without attributes or colours. A user who declines to overwrite
// gets 0, the same as a successful export.
int form_write_ascii(const std::string& path) {
  std::string full;
  if (locate(path, &full) && !ui::confirm_overwrite(full.c_str())) return 0;
  std::string text;
  // The two extra columns are for the line ending: 64 lines of 80 columns need 64 * 82 = 5248
  // bytes.
  text.reserve(static_cast<size_t>(form.line_count) * static_cast<size_t>(form.column_count + 2));
  for (int l = 0; l < form.line_count; ++l) {
    for (int c = 0; c < form.column_count; ++c) text += static_cast<char>(form_char(l, c));
    text += "\r\n";
  }
  platform::FileHandle file;
  bool ok = platform::FileHandle::open(platform::files(), full, Access::read_write, Share::deny_write,
                                       Create::create_or_truncate, &file)
                .ok();
  if (ok) {
    size_t put = 0;
    ok = platform::files().write(file.get(), 0, text.data(), text.size(), &put).ok();
    ok = file.close().ok() && ok;
  }
  if (!ok) {
    show_write_error(full);
    return -1;
  }
  return 0;
}

// Walks the records as read_tagged does but leaves the global form alone, so it can serve file
// lists while another form is open. It stops at the description, or at the body or end record if
// those come first, and gives a fixed text when there is nothing to show.
std::string form_read_description(const std::string& file_name) {
  std::string text = "Unable to get description";
  platform::FileHandle file;
  if (!platform::FileHandle::open(platform::files(), existing_or(file_name), Access::read, Share::deny_none,
                                  Create::open_existing, &file)
           .ok())
    return text;
  StreamReader r(file.get());
  const int first = r.get();
  if (first != 'S' && first != 'V') return text;
  r.seek(0);
  bool wide = false;
  BodyDecoder body(r);
  auto skip = [&r](int n) {
    for (int i = 0; i < n; ++i)
      if (r.get() < 0) return false;
    return true;
  };
  for (int record = 0; record < 10; ++record) {
    const int tag = r.get();
    // Computed again for each record, because a 'V' record changes the width of the numbers after
    // it. The 'V' case works out its own width, since its flag is read after this line.
    const int n = wide ? 2 : 1;
    bool ok = true;
    switch (tag) {
      case 'V': {
        const int flag = r.get();
        wide = flag > 0;
        // Skips the two sizes and the kind letter: five bytes with wide numbers, three without.
        ok = flag >= 0 && skip(2 * (wide ? 2 : 1) + 1);
        break;
      }
      case 'S': case 'D': case 'T':
        ok = skip(2 * n + 1);
        break;
      case 'N': {
        ok = skip(2 * n);
        const int width = r.get();
        ok = ok && width >= 0 && skip(width);
        break;
      }
      case 'F':
        ok = skip(sizeof(FormPrintSettings));
        break;
      case 'E': {
        const int length = r.get();
        ok = length >= 0 && skip(length);
        break;
      }
      case 'M': {
        ok = body.get() >= 0;
        const int count = ok ? body.get() : -1;
        for (int i = 0; ok && i < count; ++i) ok = body.get() >= 0;
        ok = ok && count >= 0;
        break;
      }
      case 'I': {
        const int length = r.get();
        if (length < 0) return text;
        std::string d;
        for (int i = 0; i < length; ++i) {
          const int ch = r.get();
          // A description cut off by the end of the file is returned as far as it goes.
          if (ch < 0) break;
          if (i < FORM_DESCRIPTION_MAX) d += static_cast<char>(ch);
        }
        return d;
      }
      case 'B': case '*':
        return text;
      default:
        return "Error reading form file";
    }
    if (!ok) return text;
  }
  return text;
}

// Locks the digits in the file, reads them and shows them in the form. On success the lock stays
// held, so no other user can take the same number before auto_number_next or close_frm_handle
// releases it. A form without an auto number returns 0 and locks nothing.
int auto_number_reload(const std::string& form_path) {
  AutoNumber& a = form.auto_number;
  if (!a.present) return 0;
  const std::string name = form_path + ".frm";
  if (workspace.frm_handle < 0) {
    ui::error_box2("File error occured while re-reading auto-number field from this form", name.c_str());
    return -1;
  }
  if (engine::side_lock_part(workspace.frm_handle, static_cast<uint64_t>(a.file_position),
                             static_cast<uint64_t>(a.width), form_path, "frm") != 0)
    return -1;
  // Set as soon as the lock is held, so that the failure path below can release it.
  auto_number_locked = true;
  char digits[AUTO_NUMBER_MAX_WIDTH + 1] = {};
  size_t got = 0;
  if (!platform::files()
           .read(workspace.frm_handle, static_cast<uint64_t>(a.file_position), digits, static_cast<size_t>(a.width),
                 &got)
           .ok() ||
      got != static_cast<size_t>(a.width)) {
    ui::error_box2("File error occured while re-reading auto-number field from this form", name.c_str());
    release_auto_number_lock();
    return -1;
  }
  // Both buffers are zero past the field's width, so comparing them whole is the same as comparing
  // the digits.
  const bool changed = std::memcmp(digits, a.digits, sizeof digits) != 0;
  std::memcpy(a.digits, digits, sizeof digits);
  auto_number_to_cells();
  if (changed && form.kind == FORM_FILLED) show_form_window();
  return 0;
}

// With increment, writes the number after the one last reloaded and then unlocks; without it, just
// unlocks. auto_number_reload must come first, or the count would go on from digits that another
// user may have moved past.
int auto_number_next(bool increment) {
  AutoNumber& a = form.auto_number;
  if (!a.present) return 0;
  if (workspace.frm_handle < 0) return -1;
  if (increment) {
    // Ten to the power of the width, which makes the number wrap within its digits: with width 5,
    // 99999 is followed by 00000. A width of 10 exceeds 32 bits, hence long long.
    long long modulus = 1;
    for (int i = 0; i < a.width; ++i) modulus *= 10;
    long long value = 0;
    for (int i = 0; i < a.width && a.digits[i]; ++i)
      if (a.digits[i] >= '0' && a.digits[i] <= '9') value = value * 10 + (a.digits[i] - '0');
    const long long next = (value + 1) % modulus;
    char digits[AUTO_NUMBER_MAX_WIDTH + 1] = {};
    long long rest = next;
    // Fills from the right and keeps leading zeros, so 43 in a field of width 5 becomes "00043".
    for (int i = a.width - 1; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
    size_t put = 0;
    if (!platform::files()
             .write(workspace.frm_handle, static_cast<uint64_t>(a.file_position), digits,
                    static_cast<size_t>(a.width), &put)
             .ok()) {
      ui::error_box2("File error occured while updating", "auto-number field in current form");
      release_auto_number_lock();
      return -1;
    }
    // The copy in memory changes only after the file was written, so a failed write leaves both at
    // the old number. The cells are not touched here; the next reload brings them up to date.
    std::memcpy(a.digits, digits, static_cast<size_t>(a.width));
    a.digits[a.width] = '\0';
  }
  if (!auto_number_locked) return 0;
  // Cleared before the unlock call, so a failed unlock is reported once and not tried again when
  // the handle closes.
  auto_number_locked = false;
  return engine::side_unlock_part() == 0 ? 0 : -1;
}

// Gives up the lock and the handle, while the form itself stays in memory.
void form_file_close() { close_frm_handle(); }

}  // namespace forms
