// Builds the manual files from their readable source: QUORL_HM.TXT holds
// the pages, QUORL_HM.INX the 250 six-byte entries that find them.
//
// Source: UTF-8 text files. A line "== N title" starts the page of help
// location N (the title is for the reader of the source only); the lines
// up to the next "==" are the page. "[[" and "]]" switch the text colour,
// "<<" and ">>" the background. Lines starting with "//" are comments.
//
// Tables (indented lines whose columns are set apart by two or more
// blanks) must line up as they are shown, without the colour switches: a
// description that could start in the column of the lines around it but
// does not is refused, and so is a continued description that misses it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "ui/manual.h"

namespace {

// The viewer's own names and codes, so that the two sides of the files agree.
constexpr int MAX_PAGES = ui::MANUAL_INDEX_ENTRIES;
constexpr int MAX_LINES = 22;  // the last line of the viewer is its status line
constexpr int MAX_COLUMNS = 77;

struct Page {
  int location = 0;
  std::string where;
  std::string text;  // code page 437
};

bool fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
  return false;
}

// One source line in code page 437 with the colour switches, and the line
// as it is shown (without them); false on a character the screen cannot
// show.
bool convert_line(const std::string& line, const std::string& where, std::string& out, std::string& shown) {
  std::string_view rest(line);
  while (!rest.empty()) {
    if (rest.substr(0, 2) == "[[" || rest.substr(0, 2) == "]]") {
      out += static_cast<char>(ui::MANUAL_FG_SWITCH);
      rest.remove_prefix(2);
      continue;
    }
    if (rest.substr(0, 2) == "<<" || rest.substr(0, 2) == ">>") {
      out += static_cast<char>(ui::MANUAL_BG_SWITCH);
      rest.remove_prefix(2);
      continue;
    }
    char32_t cp = 0;
    const int len = platform::decode_utf8(rest, cp);
    if (len <= 0) return fail(where, "not UTF-8");
    if (cp == '#') return fail(where, "'#' ends a page in the manual file and cannot be shown");
    const int byte = cp < 0x80 ? static_cast<int>(cp) : platform::unicode_to_cp437(cp);
    if (byte < 0 || (byte < 32 && cp < 0x80)) return fail(where, "a character the screen cannot show");
    out += static_cast<char>(byte);
    shown += static_cast<char>(byte);
    rest.remove_prefix(static_cast<size_t>(len));
  }
  return true;
}

// ---- table columns ----

// A run of shown text between blanks; single blanks belong to the run.
struct Segment {
  int start;
  int end;
};

struct ShownLine {
  std::string where;
  int indent = 0;
  std::vector<Segment> segments;
};

ShownLine shown_line(const std::string& where, const std::string& text) {
  ShownLine l{where, 0, {}};
  const int n = static_cast<int>(text.size());
  int i = 0;
  while (i < n && text[i] == ' ') ++i;
  l.indent = i;
  while (i < n) {
    const int start = i;
    while (i < n && !(text[i] == ' ' && (i + 1 >= n || text[i + 1] == ' '))) ++i;
    l.segments.push_back({start, i});
    while (i < n && text[i] == ' ') ++i;
  }
  return l;
}

// A line of a table: indented, with a key and at least one column after it.
bool is_table_line(const ShownLine& l) { return l.indent >= 2 && l.segments.size() >= 2; }

int description(const ShownLine& l) { return l.segments[1].start; }

// The description columns of a block of table lines: a column is one that
// two or more lines use, and at least half of the lines whose key ends
// before it.
std::vector<int> block_columns(const std::vector<const ShownLine*>& block) {
  std::map<int, int> uses;
  for (const ShownLine* l : block) ++uses[description(*l)];
  std::vector<int> columns;
  for (const auto& [column, count] : uses) {
    if (count < 2) continue;
    const auto could = std::count_if(block.begin(), block.end(),
                                     [&](const ShownLine* l) { return l->segments[0].end <= column - 2; });
    if (2 * count >= could) columns.push_back(column);
  }
  return columns;
}

// Whether the line's description could start at column instead: its key
// ends two blanks before it, and moved right it still keeps two blanks
// before the next column and fits the page.
bool could_start_at(const ShownLine& l, int column) {
  if (l.segments[0].end > column - 2) return false;
  const int shift = column - description(l);
  if (shift <= 0) return true;
  const int width = l.segments[1].end - l.segments[1].start;
  if (l.segments.size() > 2 && column + width > l.segments[2].start - 2) return false;
  return l.segments.back().end + shift <= MAX_COLUMNS;
}

bool misaligned(const ShownLine& l, int column) {
  return fail(l.where, "the description starts in column " + std::to_string(description(l) + 1) +
                           ", the lines around it in " + std::to_string(column + 1) +
                           ": align the table by the text as it is shown");
}

bool check_block(const std::vector<const ShownLine*>& block) {
  if (block.size() < 2) return true;
  // Two lines that disagree: each is measured against the other.
  if (block.size() == 2) {
    const ShownLine& a = *block[0];
    const ShownLine& b = *block[1];
    if (description(a) == description(b)) return true;
    if (could_start_at(b, description(a))) return misaligned(b, description(a));
    if (could_start_at(a, description(b))) return misaligned(a, description(b));
    return true;
  }
  const std::vector<int> columns = block_columns(block);
  for (const ShownLine* l : block) {
    if (std::find(columns.begin(), columns.end(), description(*l)) != columns.end()) continue;
    for (int column : columns)
      if (could_start_at(*l, column)) return misaligned(*l, column);
  }
  return true;
}

// A continued description (a deeper line of one run of text under a table
// line) starts where the description above it does, unless it is set far
// apart on purpose.
bool check_continuation(const ShownLine& above, const ShownLine& l) {
  const int want = description(above);
  if (l.indent == want || std::abs(l.indent - want) > 8) return true;
  return fail(l.where, "the continued description starts in column " + std::to_string(l.indent + 1) +
                           ", the description above in " + std::to_string(want + 1));
}

// Blocks are runs of table lines of one indentation; continuation lines
// stay in the block of the line they continue.
bool check_tables(const std::vector<ShownLine>& lines) {
  std::vector<const ShownLine*> block;
  const ShownLine* last = nullptr;
  for (const ShownLine& l : lines) {
    if (last && l.segments.size() == 1 && l.indent > block.front()->indent) {
      if (!check_continuation(*last, l)) return false;
      continue;
    }
    if (!is_table_line(l) || (!block.empty() && l.indent != block.front()->indent)) {
      if (!check_block(block)) return false;
      block.clear();
      last = nullptr;
    }
    if (is_table_line(l)) {
      block.push_back(&l);
      last = &l;
    }
  }
  return check_block(block);
}

bool read_source(const std::string& file, std::vector<Page>& pages) {
  std::ifstream in(file);
  if (!in) return fail(file, "cannot be read");
  std::string line;
  int number = 0;
  Page* page = nullptr;
  int lines = 0;
  std::vector<ShownLine> shown_lines;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = file + ":" + std::to_string(number);
    if (line.rfind("//", 0) == 0) continue;
    if (line.rfind("== ", 0) == 0) {
      std::istringstream head(line.substr(3));
      int location = -1;
      if (!(head >> location) || location < 0 || location > 65535) return fail(where, "a page needs its location number");
      if (!check_tables(shown_lines)) return false;
      shown_lines.clear();
      pages.push_back({location, where, ""});
      page = &pages.back();
      lines = 0;
      continue;
    }
    if (!page) {
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      return fail(where, "text before the first page");
    }
    std::string converted, shown;
    if (!convert_line(line, where, converted, shown)) return false;
    shown_lines.push_back(shown_line(where, shown));
    if (static_cast<int>(shown.size()) > MAX_COLUMNS) return fail(where, "line longer than " + std::to_string(MAX_COLUMNS) + " columns");
    page->text += converted + "\n";
    if (++lines > MAX_LINES) return fail(where, "page longer than " + std::to_string(MAX_LINES) + " lines");
  }
  return check_tables(shown_lines);
}

void trim_trailing_blank_lines(std::string& text) {
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mkmanual OUTPUT_DIR SOURCE...\n";
    return 2;
  }
  const std::string out_dir = argv[1];
  std::vector<Page> pages;
  for (int i = 2; i < argc; ++i)
    if (!read_source(argv[i], pages)) return 1;
  if (pages.size() > static_cast<size_t>(MAX_PAGES)) {
    std::cerr << "the index holds at most " << MAX_PAGES << " pages, the source has " << pages.size() << "\n";
    return 1;
  }
  std::map<int, std::string> seen;
  for (const Page& p : pages) {
    auto [it, fresh] = seen.emplace(p.location, p.where);
    if (!fresh) {
      std::cerr << p.where << ": location " << p.location << " already has a page at " << it->second << "\n";
      return 1;
    }
  }

  std::string text;
  std::vector<uint8_t> index(ui::MANUAL_INDEX_SIZE, 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string body = pages[i].text;
    trim_trailing_blank_lines(body);
    const uint32_t offset = static_cast<uint32_t>(text.size());
    uint8_t* e = &index[i * 6];
    e[0] = static_cast<uint8_t>(pages[i].location);
    e[1] = static_cast<uint8_t>(pages[i].location >> 8);
    for (int b = 0; b < 4; ++b) e[2 + b] = static_cast<uint8_t>(offset >> (8 * b));
    // Pages end at '#'; CR LF keeps the file readable in any editor.
    std::string page;
    for (char c : body) {
      if (c == '\n') page += '\r';
      page += c;
    }
    text += page + "#\r\n";
  }
  const std::string text_path = out_dir + "/" + ui::MANUAL_TEXT_NAME;
  const std::string index_path = out_dir + "/" + ui::MANUAL_INDEX_NAME;
  std::ofstream t(text_path, std::ios::binary);
  t.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::ofstream x(index_path, std::ios::binary);
  x.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
  if (!t || !x) {
    std::cerr << "cannot write " << text_path << " or " << index_path << "\n";
    return 1;
  }
  return 0;
}
