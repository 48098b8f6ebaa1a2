// Text files in and out of the form: the reading rules for code page 437
// and UTF-8, Read at the cursor and into the block, its errors, Write, and
// a form read from text and written again.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "editor/block.h"
#include "editor/text_file.h"
#include "platform/faulty_files.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

class TextFileTest : public EditorTest {
 protected:
  // Read with the file chosen and the keys answered in its window.
  void read(const std::string& file, std::initializer_list<uint16_t> keys = {}) {
    ui.files.push_back(file);
    ui.window_keys.insert(ui.window_keys.end(), keys);
    press(read_text);
  }
  // The lines of a text file the form wrote, without their padding.
  static std::vector<std::string> written_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      if (end == std::string::npos) break;
      std::string line = bytes.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      start = end + 2;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  std::string read_file(const std::string& name) {
    const std::vector<uint8_t> bytes = testing_support::file_bytes(path(name));
    return std::string(bytes.begin(), bytes.end());
  }
  void put_file(const std::string& name, const std::string& text) {
    testing_support::write_file(path(name), std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(TextFileTest, LinesAreReadInCodePage437OrInUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // code page 437
    bool utf8;
    long unknown;
  };
  const Case cases[] = {
      {"tabs and other controls are blanks", "a\tb\x01" "c\r\n", {"a b c"}, false, 0},
      {"carriage returns end a line only at its end", "ab\r\r\ncd\ref\n", {"ab", "cd ef"}, false, 0},
      {"a last line without a line feed counts", "one\n\ntwo", {"one", "", "two"}, false, 0},
      {"nothing after the last line feed is a line", "one\n", {"one"}, false, 0},
      {"line graphics in code page 437", "\xC9\xCD\xBB\n\xBA\x82\xBA", {"\xC9\xCD\xBB", "\xBA\x82\xBA"}, false, 0},
      {"the same in UTF-8", "╔═╗\n║é║", {"\xC9\xCD\xBB", "\xBA\x82\xBA"}, true, 0},
      {"a byte order mark is dropped", "\xEF\xBB\xBFname ½", {"name \xAB"}, true, 0},
      {"UTF-8 characters code page 437 lacks", "5 € ≠ ☺\n", {"5 ? ? ?"}, true, 3},
      {"one stray byte makes it code page 437", "é\x82", {"\xC3\xA9\x82"}, false, 0},
      {"plain ASCII is not UTF-8", "plain", {"plain"}, false, 0},
  };
  for (const Case& c : cases) {
    const TextLines text = decode_text_lines(c.bytes, 10);
    EXPECT_EQ(text.lines, c.lines) << c.what;
    EXPECT_EQ(text.utf8, c.utf8) << c.what;
    EXPECT_EQ(text.unknown, c.unknown) << c.what;
  }
}

TEST_F(TextFileTest, LongLinesAndLongFilesAreTakenOnlyAsFarAsNeeded) {
  std::string bytes = std::string(300, 'x') + "\n" + std::string(1100, 'y') + "é\n";
  for (int i = 0; i < 5; ++i) bytes += "more\n";
  // A line keeps its first 256 characters; the rest of it is not another line.
  TextLines text = decode_text_lines(bytes, 2);
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0], std::string(256, 'x'));
  EXPECT_EQ(text.lines[1], std::string(256, 'y'));
  // The "é" beyond what was kept does not decide how the text is read.
  EXPECT_FALSE(text.utf8);
  text = decode_text_lines(bytes, 4);
  EXPECT_EQ(text.lines.size(), 4u);
}

TEST_F(TextFileTest, ReadPutsTheLinesFromTheCursorToTheFormsRightEdge) {
  put_file("in.txt", "abcdefghijkl\n\n12\nlast\nnever\n");
  start({"", "..........", "..........", "..........", ".........."}, 10);
  go(1, 2);
  read(path("in.txt"));
  EXPECT_TRUE(ui.logged("file:Read File"));
  EXPECT_NE(ui.window_text.find("[ Read Text into Form ]\n Now reading " + path("in.txt") + " from disk."),
            std::string::npos);
  // An empty line leaves its form line alone, and so do the cells beyond
  // a short line; what does not fit on the form is not read.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "..abcdefgh", "..........", "..12......", "..last...."}));
  EXPECT_EQ(forms::form_attr(1, 2), 0);
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(ui.windows_open, 0);
}

TEST_F(TextFileTest, ReadIntoTheBlockStaysInsideIt) {
  put_file("in.txt", "abcdef\nghijkl\nmnopqr\n");
  const std::vector<std::string> dots(4, "........");
  start(dots, 8);
  mark(1, 2, 2, 5);
  go(0, 0);
  read(path("in.txt"), {platform::KB_ENTER});  // Enter counts as Y
  EXPECT_NE(ui.window_text.find("\n Read only into marked block (Y/N)? \n Now reading"), std::string::npos);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"........", "..abcd..", "..ghij..", "........"}));
  // N reads at the cursor instead; Escape reads nothing.
  start(dots, 8);
  mark(1, 2, 2, 5);
  go(3, 6);
  read(path("in.txt"), {'x', 'n'});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(form_text(), (std::vector<std::string>{"........", "........", "........", "......ab"}));
  start(dots, 8);
  mark(1, 2, 2, 5);
  read(path("in.txt"), {platform::KB_ESC});
  EXPECT_FALSE(st.modified);
  EXPECT_EQ(ui.window_text.find("Now reading", ui.window_text.rfind("[")), std::string::npos);
}

TEST_F(TextFileTest, ReadTellsHowManyCharactersBecameQuestionMarks) {
  put_file("euro.txt", "5 €\n€ and ≠\n");
  start_blank(3, 12);
  read(path("euro.txt"), {' '});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"5 ?", "? and ?", ""}));
  EXPECT_NE(ui.window_text.find("\n\n 3 characters that code page 437 lacks were read as \"?\"."), std::string::npos);
}

TEST_F(TextFileTest, AFileThatCannotBeReadChangesNothing) {
  start({"keep"}, 8);
  read(path("missing.txt"), {' '});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_NE(ui.window_text.find("\n\n Error while trying to open/read " + path("missing.txt") +
                                "\n Could not read file!  Press any key to continue."),
            std::string::npos);
  EXPECT_EQ(line_text(0), "keep");

  // A read that fails half way: nothing of the file is placed.
  std::string big;
  for (int i = 0; i < 100; ++i) big += "line of text" + std::string(2000, ' ') + "\n";
  put_file("big.txt", big);
  start_blank(100, 20);
  platform::FaultyFiles faulty(platform::files());
  platform::Files* previous = platform::set_files(&faulty);
  faulty.fail(platform::FileOp::read, 2, EINVAL);
  read(path("big.txt"), {' '});
  platform::set_files(previous);
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(line_text(0), "");
  EXPECT_FALSE(st.modified);
  // Escape in the file selector reads nothing.
  ui.files.push_back(std::nullopt);
  press(read_text);
  EXPECT_EQ(ui.windows_open, 0);
}

TEST_F(TextFileTest, WriteWritesTheWholeFormAsCodePage437Lines) {
  start({"ab", "┌─┐"}, 4);
  mark(0, 0, 0, 0);  // a block makes no difference
  ui.files.push_back(path("out.txt"));
  press(write_text);
  EXPECT_TRUE(ui.logged("file:Write ASCII Form"));
  EXPECT_EQ(read_file("out.txt"), "ab  \r\n\xDA\xC4\xBF \r\n");
  EXPECT_FALSE(st.modified);
  // The file is there: the overwrite question, answered N, then Y.
  form.cells[0][0] = 'X';
  keys({'N'});
  ui.files.push_back(path("out.txt"));
  press(write_text);
  EXPECT_EQ(read_file("out.txt").substr(0, 4), "ab  ");
  keys({'Y'});
  ui.files.push_back(path("out.txt"));
  press(write_text);
  EXPECT_EQ(read_file("out.txt").substr(0, 4), "Xb  ");
  ui.files.push_back(std::nullopt);
  press(write_text);
}

TEST_F(TextFileTest, AFormReadFromTextIsWrittenBackAsTheSameText) {
  const std::vector<std::string> picture = {
      "╔══════════════════╗",
      "║ Name: ~~~~~~~~~~ ║",
      "╟──────┬───────────╢",
      "║ Age  │ Café ½ ░▒ ║",
      "╚══════╧═══════════╝",
  };
  std::string utf8_text, cp437_text;
  for (const std::string& l : picture) {
    utf8_text += l + "\n";
    cp437_text += cp437(l) + "\r\n";
  }
  put_file("utf8.txt", utf8_text);
  put_file("cp437.txt", cp437_text);
  for (const char* name : {"cp437.txt", "utf8.txt"}) {
    start_blank(8, 24);
    read(path(name));
    ui.files.push_back(path(std::string("back-") + name));
    press(write_text);
    const std::vector<std::string> back = written_lines(read_file(std::string("back-") + name));
    ASSERT_EQ(back.size(), picture.size()) << name;
    for (size_t i = 0; i < picture.size(); ++i) EXPECT_EQ(utf8(back[i]), picture[i]) << name << " line " << i;
  }
}

}  // namespace
}  // namespace editor_test
