// Building the guide's text block and line table from its readable source.
#include "bulletin/docbuild.h"

#include <cstdio>

#include "bulletin/cp437.h"

namespace bulletin {
namespace {

bool is_hex(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
         (c >= 'a' && c <= 'f');
}

// Decodes one UTF-8 character at `pos`; -1 for a malformed sequence.
long decode_utf8(const std::string& s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  int extra;
  long ch;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    ch = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    ch = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    ch = b0 & 0x07;
  } else {
    return -1;
  }
  if (pos + extra >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = byte(pos + k);
    if ((b & 0xC0) != 0x80) return -1;
    ch = (ch << 6) | (b & 0x3F);
  }
  pos += extra + 1;
  return ch;
}

std::string line_error(std::size_t line_number, const std::string& what) {
  return "line " + std::to_string(line_number) + ": " + what;
}

// Converts one source line to CP437; false with `error` set on a fault.
bool convert_line(const std::string& line, std::size_t line_number,
                  std::vector<std::uint8_t>& out, std::string& error) {
  std::size_t pos = 0;
  std::size_t column = 1;
  while (pos < line.size()) {
    long ch = decode_utf8(line, pos);
    if (ch < 0) {
      error = line_error(line_number, "not valid UTF-8 at column " +
                                          std::to_string(column));
      return false;
    }
    if (ch == '\t') {
      error = line_error(line_number, "a tab at column " +
                                          std::to_string(column) +
                                          "; use blanks");
      return false;
    }
    int byte = ch < 0x20 ? -1 : unicode_to_cp437(static_cast<char32_t>(ch));
    if (byte == '\r' || byte == '\n') {
      error = line_error(line_number, "the glyph at column " +
                                          std::to_string(column) +
                                          " is a line end in code page 437");
      return false;
    }
    if (byte < 0) {
      char code[24];
      std::snprintf(code, sizeof code, "U+%04lX", ch);
      error = line_error(line_number, std::string("character ") + code +
                                          " at column " +
                                          std::to_string(column) +
                                          " is not in code page 437");
      return false;
    }
    out.push_back(static_cast<std::uint8_t>(byte));
    ++column;
  }
  return true;
}

// Refuses tilde codes that the viewer would swallow by surprise.
bool check_tildes(const std::uint8_t* text, std::size_t length,
                  std::size_t line_number, std::string& error) {
  std::size_t i = 0;
  while (i < length) {
    if (text[i] != '~') {
      ++i;
      continue;
    }
    std::uint8_t next = i + 1 < length ? text[i + 1] : 0;
    if (next == '~') {
      i += 2;
    } else if (is_hex(next)) {
      if (i + 2 >= length || !is_hex(text[i + 2])) {
        error = line_error(line_number,
                           "a tilde and a single hexadecimal digit at column " +
                               std::to_string(i + 1) +
                               " would be dropped; write ~~ for a tilde or "
                               "two digits for a colour");
        return false;
      }
      i += 3;
    } else if (next == '#') {
      if (i + 2 >= length) {
        error = line_error(line_number, "a bookmark at column " +
                                            std::to_string(i + 1) +
                                            " has no bookmark character");
        return false;
      }
      i += 3;
    } else {
      ++i;
    }
  }
  return true;
}

std::string centred_title(const std::vector<std::uint8_t>& text) {
  std::string title(TITLE_WIDTH, ' ');
  std::size_t n = text.size() < TITLE_WIDTH ? text.size() : TITLE_WIDTH;
  std::size_t left = (TITLE_WIDTH - n) / 2;
  for (std::size_t i = 0; i < n; ++i) title[left + i] = static_cast<char>(text[i]);
  return title;
}

}  // namespace

Document BuiltDocument::view() const {
  return Document{text.data(), static_cast<std::uint16_t>(text.size()),
                  lines.data(), static_cast<std::uint16_t>(lines.size()),
                  title.c_str()};
}

BuiltDocument build_document(const std::string& source) {
  BuiltDocument doc;
  doc.title = std::string(TITLE_WIDTH, ' ');
  std::size_t start = 0;
  std::size_t line_number = 0;
  bool first = true;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    std::size_t next = end == std::string::npos ? source.size() : end + 1;
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = next;
    ++line_number;

    if (first && line.rfind("@title", 0) == 0) {
      first = false;
      std::string words = line.substr(6);
      while (!words.empty() && words.front() == ' ') words.erase(0, 1);
      std::vector<std::uint8_t> title;
      if (!convert_line(words, line_number, title, doc.error)) return doc;
      if (title.size() > TITLE_WIDTH) {
        doc.error = line_error(line_number, "the title is wider than 80 columns");
        return doc;
      }
      doc.title = centred_title(title);
      continue;
    }
    first = false;

    std::size_t line_start = doc.text.size();
    if (!convert_line(line, line_number, doc.text, doc.error)) return doc;
    if (!check_tildes(doc.text.data() + line_start,
                      doc.text.size() - line_start, line_number, doc.error)) {
      return doc;
    }
    doc.text.push_back('\r');
    doc.text.push_back('\n');
    // Past the 16-bit range the start is not kept; the size is reported below.
    if (line_start <= DOC_MAX_TEXT) {
      doc.lines.push_back(static_cast<std::uint16_t>(line_start));
    }
  }
  if (doc.text.size() > DOC_MAX_TEXT) {
    doc.lines.clear();
    doc.error = "the document is " + std::to_string(doc.text.size()) +
                " bytes in code page 437, more than the " +
                std::to_string(DOC_MAX_TEXT) +
                " that 16-bit line offsets can address; shorten it";
    return doc;
  }
  doc.lines.push_back(static_cast<std::uint16_t>(doc.text.size()));
  doc.ok = true;
  return doc;
}

std::string document_source_code(const BuiltDocument& doc,
                                 const std::string& origin) {
  std::string out;
  out += "// Generated at build time from " + origin + "; do not edit.\n";
  out += "#include \"bulletin/document.h\"\n\nnamespace bulletin {\nnamespace {\n\n";
  out += "const std::uint8_t TEXT[] = {";
  char buf[16];
  for (std::size_t i = 0; i < doc.text.size(); ++i) {
    out += i % 16 == 0 ? "\n   " : "";
    std::snprintf(buf, sizeof buf, " 0x%02x,", doc.text[i]);
    out += buf;
  }
  // An empty document still needs an array to point at.
  if (doc.text.empty()) out += " 0";
  out += "\n};\n\nconst std::uint16_t LINES[] = {";
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    out += i % 10 == 0 ? "\n   " : "";
    std::snprintf(buf, sizeof buf, " %u,", static_cast<unsigned>(doc.lines[i]));
    out += buf;
  }
  out += "\n};\n\nconst char TITLE[] = \"";
  for (unsigned char c : doc.title) {
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  }
  out += "\";\n\n";
  out += "const Document DOCUMENT = {TEXT, " + std::to_string(doc.text.size()) +
         ", LINES, " + std::to_string(doc.lines.size()) + ", TITLE};\n\n";
  out += "}  // namespace\n\nconst Document& builtin_document() { return DOCUMENT; }\n\n";
  out += "}  // namespace bulletin\n";
  return out;
}

}  // namespace bulletin
