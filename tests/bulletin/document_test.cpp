// Building the document from its source, the generator's refusal of a text
// too long for 16-bit offsets, and the shape of the built-in guide.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "bulletin/docbuild.h"
#include "bulletin/document.h"
#include "tests/bulletin/helpers.h"

namespace bulletin {
namespace {

// Checks build_document on small sources, at its size limit and through the generator program,
// then checks the built-in guide against the real viewer. A built document is a block of bytes
// with CR LF line ends plus a table of line offsets, whose last entry is the length of the text;
// most expected numbers here follow from that. The guide is first scanned as raw bytes for marks
// and widths, then paged through in memory to see the headings and colours the viewer makes of it.
std::string bytes(const BuiltDocument& d) {
  return std::string(d.text.begin(), d.text.end());
}

// The lines take 4, 2, 7 and 6 bytes with their CR LF, so they start at 0, 4, 6 and 13 and the
// text ends at 19. A lone LF, a CR LF and a missing last line end all come out as CR LF, and each
// special character becomes a single byte.
TEST(DocumentBuild, TextLineTableAndTitle) {
  BuiltDocument d = build_document("@title Quick guide\nab\r\n\n─↑é~~\nlast");
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(bytes(d), "ab\r\n\r\n\xc4\x18\x82~~\r\nlast\r\n");
  EXPECT_EQ(d.lines, (std::vector<std::uint16_t>{0, 4, 6, 13, 19}));
  EXPECT_EQ(d.title.size(), 80u);
  // The title has 11 characters, which leaves 69 blanks: 34 before it and the odd one after it,
  // 35.
  EXPECT_EQ(d.title, std::string(34, ' ') + "Quick guide" + std::string(35, ' '));
  Document v = d.view();
  EXPECT_EQ(v.text_length, 19);
  EXPECT_EQ(v.line_entries, 5) << "one entry more than there are lines";

  BuiltDocument empty = build_document("");
  ASSERT_TRUE(empty.ok);
  EXPECT_TRUE(empty.text.empty());
  // Even an empty text has the closing entry, its length 0.
  EXPECT_EQ(empty.lines, (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(empty.title, std::string(80, ' '));
}

// Each source must be refused with a message holding the given part. The note is refused because
// its code in the PC character set is 13, the same as CR.
TEST(DocumentBuild, RefusesWhatTheViewerWouldMisread) {
  struct Case {
    const char* source;
    const char* error_part;
  } cases[] = {
      {"ok\na\tb\n", "line 2: a tab"},
      {"€uro\n", "U+20AC"},
      {"bad \xff byte\n", "not valid UTF-8"},
      {"cut \xe2\x94\n", "not valid UTF-8"},
      {"a ♪ note\n", "line end"},
      {"colour ~1 half\n", "single hexadecimal digit"},
      {"at the end ~A\n", "single hexadecimal digit"},
      {"mark ~#\n", "no bookmark character"},
      {"@title " "0123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789X\n", "wider than 80"},
  };
  for (const Case& c : cases) {
    BuiltDocument d = build_document(c.source);
    EXPECT_FALSE(d.ok) << c.source;
    EXPECT_NE(d.error.find(c.error_part), std::string::npos) << c.source << ": " << d.error;
  }
  // Tildes the viewer shows are fine.
  EXPECT_TRUE(build_document("~~ ~x ~ ~#1 ~1E\n").ok);
}

// Lines of `width` characters (plus CR LF) up to a text of exactly `size`.
std::string source_of_size(std::size_t size) {
  std::string src;
  std::size_t total = 0;
  while (total + 100 <= size) {
    // 98 characters and an LF in the source make 100 bytes in the document, where the LF becomes
    // CR LF.
    src += std::string(98, 'x') + "\n";
    total += 100;
  }
  // Fills up the rest with one shorter line: 65535 leaves 35 bytes after 655 full lines, so 33
  // characters and the line end. 70000 divides evenly and needs no such line.
  if (size > total) src += std::string(size - total - 2, 'y') + "\n";
  return src;
}

// 65535 is the largest offset a 16-bit entry can hold, and the closing entry needs it; one byte
// more must be refused.
TEST(DocumentBuild, SixteenBitLimit) {
  BuiltDocument fits = build_document(source_of_size(65535));
  ASSERT_TRUE(fits.ok) << fits.error;
  EXPECT_EQ(fits.text.size(), 65535u);
  EXPECT_EQ(fits.lines.back(), 65535);
  BuiltDocument over = build_document(source_of_size(65536));
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.error.find("65536 bytes"), std::string::npos) << over.error;
  EXPECT_NE(over.error.find("16-bit"), std::string::npos) << over.error;
}

int run(const std::string& command) {
  int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code; -1 stands for a command that did not exit
  // by itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DocumentGenerator, FailsTheBuildWithAClearMessageWhenTooLong) {
  test::TempDir temp;
  const std::string& dir = temp.path();
  { std::ofstream(dir + "/big.txt") << source_of_size(70000); }
  { std::ofstream(dir + "/small.txt") << "@title T\n~17hello\n"; }
  const std::string gen = BULLETIN_DOCGEN;
  EXPECT_EQ(run(gen + " " + dir + "/big.txt " + dir + "/big.cpp 2> " + dir + "/err"), 1);
  const std::string message = test::read_file(dir + "/err");
  EXPECT_NE(message.find("big.txt: the document is 70000 bytes"), std::string::npos) << message;
  EXPECT_FALSE(std::ifstream(dir + "/big.cpp").good()) << "no output is left behind";

  EXPECT_EQ(run(gen + " " + dir + "/small.txt " + dir + "/small.cpp"), 0);
  const std::string code = test::read_file(dir + "/small.cpp");
  // These bytes are "~17h": the colour code stays in the text for the viewer to interpret.
  EXPECT_NE(code.find("0x7e, 0x31, 0x37, 0x68"), std::string::npos);
  // "~17hello" is 8 bytes and CR LF makes 10; one line needs 2 entries. The title line adds
  // nothing to the text.
  EXPECT_NE(code.find("const Document DOCUMENT = {TEXT, 10, LINES, 2, TITLE};"),
            std::string::npos)
      << code;
}

// The guide must work with the viewer: it starts with its colour, every
// chapter key finds a mark at the start of a heading, no line is wider
// than the screen, and no line leaves its colour to the lines below.
TEST(BuiltinGuide, ChaptersColoursAndWidths) {
  const Document& g = builtin_document();
  ASSERT_GT(g.line_entries, 200);
  ASSERT_EQ(g.lines[g.line_entries - 1], g.text_length);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(g.text), 3), "~17");
  EXPECT_NE(std::string(g.title, 80).find("Quick Guide"), std::string::npos);

  std::set<char> marks;
  for (int i = 0; i + 1 < g.line_entries; ++i) {
    // The table gives both ends of the line; the 2 taken off are its CR LF.
    std::string line(reinterpret_cast<const char*>(g.text) + g.lines[i],
                     g.lines[i + 1] - g.lines[i] - 2);
    int width = 0;
    for (std::size_t p = 0; p < line.size(); ++p) {
      // Counts screen columns: a plain character takes one, ~# with its mark character none, ~~
      // one for the tilde it shows, and any other tilde is taken as a colour code of three bytes
      // without width.
      if (line[p] != '~') {
        ++width;
      } else if (line[p + 1] == '#') {
        EXPECT_EQ(p, 0u) << "line " << i << ": a chapter mark starts its line";
        // insert() reports false in second for a mark already seen, so a duplicate fails here.
        EXPECT_TRUE(marks.insert(line[p + 2]).second) << "mark " << line[p + 2] << " twice";
        p += 2;
      } else if (line[p + 1] == '~') {
        ++width;
        ++p;
      } else {
        p += 2;
      }
    }
    EXPECT_LE(width, 80) << "line " << i << ": " << line;
  }
  EXPECT_EQ(marks, (std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

  test::ScriptedKeys keys;
  Screen screen;
  screen_reset(screen);
  Viewer v;
  viewer_init(v, g, screen, keys);
  viewer_start(v);
  for (int n = 1; n <= 10; ++n) {
    viewer_command(v, kb_function(n));
    EXPECT_EQ(v.offset, 0) << "F" << n;
    std::string heading = test::trimmed_row(row_text(screen, 1));
    // rfind with position 0 only matches at the start, so the heading must begin with the number
    // of its function key.
    EXPECT_EQ(heading.rfind(" " + std::to_string(n) + "  ", 0), 0u) << "F" << n << ": " << heading;
    EXPECT_EQ(screen.cells[1][0].attr, 0x1E) << "F" << n << " heading colour";
  }
  viewer_command(v, KB_HOME);
  EXPECT_EQ(screen.cells[1][0].attr, 0x1F) << "the banner";
  EXPECT_EQ(screen.cells[2][0].attr, 0x17);
  // The screen shows 23 lines, top_line to top_line + 22. With 224 entries there are 223 lines,
  // and the loop stops at 200, where the last line is in view.
  while (v.top_line < g.line_entries - 24) {
    viewer_command(v, KB_DOWN);
    ASSERT_EQ(v.colour, 0x17) << "line " << v.top_line + 22 << " leaves its colour behind";
  }
}

}  // namespace
}  // namespace bulletin
