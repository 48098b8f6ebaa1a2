// Reading text files into the form and writing the form as text.
#include "editor/text_file.h"

#include <algorithm>

#include "forms/form_file.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/keycodes.h"

namespace editor {

using forms::form;

namespace {

// The bytes of a line kept: enough for TEXT_LINE_MAX characters of UTF-8.
constexpr size_t RAW_LINE_KEEP = 4 * TEXT_LINE_MAX;
constexpr size_t READ_CHUNK = 64 * 1024;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

struct RawLine {
  std::string bytes;
  bool cut = false;  // the line went on beyond what was kept
};

// Splits bytes into lines as they arrive, keeping the start of each, until
// enough lines are there.
class LineCollector {
 public:
  explicit LineCollector(int max_lines) : max_lines_(static_cast<size_t>(std::max(max_lines, 0))) {}
  bool full() const { return lines_.size() >= max_lines_; }

  void feed(std::string_view bytes) {
    while (!bytes.empty() && !full()) {
      const size_t end = bytes.find('\n');
      add(bytes.substr(0, end));
      if (end == std::string_view::npos) return;
      lines_.push_back(std::move(current_));
      current_ = RawLine{};
      started_ = false;
      bytes.remove_prefix(end + 1);
    }
  }
  // The last line, when the text does not end with a line feed.
  std::vector<RawLine> finish() {
    if (started_ && !full()) lines_.push_back(std::move(current_));
    return std::move(lines_);
  }

 private:
  void add(std::string_view part) {
    started_ = started_ || !part.empty();
    const size_t room = RAW_LINE_KEEP - std::min(RAW_LINE_KEEP, current_.bytes.size());
    if (part.size() > room) current_.cut = true;
    current_.bytes.append(part.substr(0, room));
  }

  size_t max_lines_;
  std::vector<RawLine> lines_;
  RawLine current_;
  bool started_ = false;
};

void drop_line_end(std::string& bytes) {
  while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) bytes.pop_back();
}

// Whether the line is UTF-8 (a line that was cut may end inside a
// character), and whether it holds any byte beyond ASCII.
bool valid_utf8(const RawLine& line, bool& beyond_ascii) {
  std::string_view rest(line.bytes);
  while (!rest.empty()) {
    char32_t cp = 0;
    const int n = platform::decode_utf8(rest, cp);
    if (n < 0 || (n == 0 && !line.cut)) return false;
    if (n == 0) break;
    if (cp >= 0x80) beyond_ascii = true;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string from_cp437(std::string_view bytes) {
  std::string out;
  for (char c : bytes.substr(0, TEXT_LINE_MAX)) out += static_cast<uint8_t>(c) < 32 ? ' ' : c;
  return out;
}

// A form cell holds the characters 32 to 255; a control character is a
// blank, and a character with no code page 437 glyph (or only the glyph of
// a control code) becomes "?" and is counted.
std::string from_utf8(std::string_view bytes, long& unknown) {
  std::string out;
  while (!bytes.empty() && out.size() < TEXT_LINE_MAX) {
    char32_t cp = 0;
    const int n = platform::decode_utf8(bytes, cp);
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
    if (cp < 32) {
      out += ' ';
      continue;
    }
    const int ch = platform::unicode_to_cp437(cp);
    if (ch < 32) {
      out += '?';
      ++unknown;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

TextLines decode(std::vector<RawLine> raw) {
  TextLines text;
  for (RawLine& line : raw) drop_line_end(line.bytes);
  bool utf8 = true, beyond_ascii = false;
  for (const RawLine& line : raw) utf8 = utf8 && valid_utf8(line, beyond_ascii);
  text.utf8 = utf8 && beyond_ascii;
  // The mark some editors put before UTF-8 text is not part of it.
  if (text.utf8 && raw[0].bytes.starts_with(BYTE_ORDER_MARK)) raw[0].bytes.erase(0, BYTE_ORDER_MARK.size());
  for (const RawLine& line : raw)
    text.lines.push_back(text.utf8 ? from_utf8(line.bytes, text.unknown) : from_cp437(line.bytes));
  return text;
}

}  // namespace

TextLines decode_text_lines(std::string_view bytes, int max_lines) {
  LineCollector collector(max_lines);
  collector.feed(bytes);
  return decode(collector.finish());
}

bool read_text_lines(const std::string& path, int max_lines, TextLines& out) {
  std::string full;
  if (!platform::files().find_existing(path, &full).ok()) return false;
  platform::FileHandle file;
  if (!platform::FileHandle::open(platform::files(), full, platform::Access::read, platform::Share::deny_none,
                                  platform::Create::open_existing, &file)
           .ok())
    return false;
  LineCollector collector(max_lines);
  std::string chunk(READ_CHUNK, '\0');
  uint64_t offset = 0;
  while (!collector.full()) {
    size_t got = 0;
    if (!platform::files().read(file.get(), offset, chunk.data(), chunk.size(), &got).ok()) return false;
    collector.feed(std::string_view(chunk.data(), got));
    if (got < chunk.size()) break;
    offset += got;
  }
  if (!file.close().ok()) return false;
  out = decode(collector.finish());
  return true;
}

void read_text(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  TextWindow w(ui, " Read Text into Form ", 11, 78);
  std::string path;
  if (!ui.choose_file("Read File", path) || path.empty()) return;
  bool into_block = false;
  if (block_marked()) {
    w.print("\n Read only into marked block (Y/N)? ");
    const uint16_t answer = w.choice("YN", true, 'Y');
    if (answer == platform::KB_ESC) return;
    into_block = answer == 'Y';
  }
  w.print(text_format("\n Now reading %s from disk.", path.c_str()));
  const int top = into_block ? form.block_start_line : cursor_form_line();
  const int left = into_block ? form.block_start_column : cursor_form_column();
  const int lines = into_block ? form.block_end_line - top + 1 : form.line_count - top;
  const int width = into_block ? form.block_end_column - left + 1 : form.column_count - left;
  // Everything is read before anything is placed, so that a file that
  // fails half way leaves the form as it was.
  TextLines text;
  if (!read_text_lines(path, lines, text)) {
    ui.beep();
    w.print(text_format("\n\n Error while trying to open/read %s", path.c_str()));
    w.print("\n Could not read file!  Press any key to continue.");
    w.key();
    return;
  }
  int bottom = top - 1;
  for (size_t n = 0; n < text.lines.size(); ++n) {
    const std::string& line = text.lines[n];
    const int count = std::min(static_cast<int>(line.size()), width);
    const int l = top + static_cast<int>(n);
    for (int i = 0; i < count; ++i) put_cell(st, l, left + i, static_cast<uint8_t>(line[static_cast<size_t>(i)]), 0);
    if (count > 0) bottom = l;
  }
  if (bottom >= top) st.damage.add(top, left, bottom, left + width - 1);
  if (text.unknown > 0) {
    w.print(text_format("\n\n %ld characters that code page 437 lacks were read as \"?\".", text.unknown));
    w.print("\n Press any key to continue.");
    w.key();
  }
}

void write_text(EditorState& st, EditorUi& ui) {
  std::string path;
  const bool chosen = ui.choose_file("Write ASCII Form", path);
  screen_covered(st);
  if (!chosen || path.empty()) return;
  forms::form_write_ascii(path);
}

}  // namespace editor
