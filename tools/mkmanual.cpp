// Builds the manual files from their readable source: QUORL_HM.TXT holds
// the pages, QUORL_HM.INX the 250 six-byte entries that find them.
//
// Source: UTF-8 text files. A line "== N title" starts the page of help
// location N (the title is for the reader of the source only); the lines
// up to the next "==" are the page. "[[" and "]]" switch the text colour,
// "<<" and ">>" the background. Lines starting with "//" are comments.
#include <cstdint>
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

// One source line in code page 437 with the colour switches; false on a
// character the screen cannot show.
bool convert_line(const std::string& line, const std::string& where, std::string& out, int& columns) {
  columns = 0;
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
    ++columns;
    rest.remove_prefix(static_cast<size_t>(len));
  }
  return true;
}

bool read_source(const std::string& file, std::vector<Page>& pages) {
  std::ifstream in(file);
  if (!in) return fail(file, "cannot be read");
  std::string line;
  int number = 0;
  Page* page = nullptr;
  int lines = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = file + ":" + std::to_string(number);
    if (line.rfind("//", 0) == 0) continue;
    if (line.rfind("== ", 0) == 0) {
      std::istringstream head(line.substr(3));
      int location = -1;
      if (!(head >> location) || location < 0 || location > 65535) return fail(where, "a page needs its location number");
      pages.push_back({location, where, ""});
      page = &pages.back();
      lines = 0;
      continue;
    }
    if (!page) {
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      return fail(where, "text before the first page");
    }
    int columns = 0;
    std::string converted;
    if (!convert_line(line, where, converted, columns)) return false;
    if (columns > MAX_COLUMNS) return fail(where, "line longer than " + std::to_string(MAX_COLUMNS) + " columns");
    page->text += converted + "\n";
    if (++lines > MAX_LINES) return fail(where, "page longer than " + std::to_string(MAX_LINES) + " lines");
  }
  return true;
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
