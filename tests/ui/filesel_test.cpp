// The file selector on a real directory tree: the list lines, moving up and
// down the tree, choosing files, the prompt's fields, the limits, and the
// path routines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/keycodes.h"
#include "platform/os.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/filesel.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::shot_row;

namespace {

// Drives the file selector over a temporary directory tree with fixed sizes and times, so that
// whole list lines can be compared as text. A test scripts its keys, runs file_list or
// file_select, then reads the screens that KeyScript kept. shots[n] is the screen just before key
// n takes effect, so shots[0] is the first list, prompt or message. Asking for more keys than were
// scripted throws KeysExhausted instead of hanging.
class FileSelectTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setenv("TZ", "UTC", 1);
    // The list shows local time; without a fixed zone the expected 09:05 would depend on the
    // machine.
    tzset();
    ui::settings.list_descriptions = 0;
    root = dir.path() + "/";
    make_file("CUST.DBF", 100);
    make_file("orders.dbf", 2048);
    make_file("notes.txt", 5);
    make_file(".hidden.dbf", 1);
    make_file("a-very-long-name-for-a-file.dbf", 7);
    mkdir((root + "sub").c_str(), 0755);
    mkdir((root + ".git").c_str(), 0755);
    make_file("sub/inner.dbf", 3);
    // Creating inner.dbf changed the modification time of sub, so the directory is stamped after
    // it.
    set_time(root + "sub");
  }
  void make_file(const std::string& name, size_t size) {
    // The temporary stream is closed at the end of this statement, before set_time; a later flush
    // would replace the stamp with the current time.
    std::ofstream(root + name) << std::string(size, 'x');
    set_time(root + name);
  }
  // 1 March 2026, 09:05 UTC.
  static void set_time(const std::string& path) {
    // The first entry is the access time, the second the modification time.
    const timespec t[2] = {{1772355900, 0}, {1772355900, 0}};
    utimensat(AT_FDCWD, path.c_str(), t, 0);
  }
  // pattern goes in as directory plus wildcard and comes back as the chosen path, so callers pass
  // a variable they can check. The script is a member because its shots are read after this
  // returns.
  int list(std::string& pattern, const char* ext, std::initializer_list<uint16_t> ks) {
    script = KeyScript();
    script.keys(ks);
    set_keys(&script);
    const int r = file_list("Open", pattern, ext, nullptr);
    set_keys(&keys);
    return r;
  }
  // The list lines of a shot (between the separator and the bottom border).
  static std::vector<std::string> lines(const Video& v) {
    std::vector<std::string> out;
    bool in = false;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      const std::string row = shot_row(v, r);
      // In the screen's character set \xCD is the double horizontal line, and \xC9 and \xBC are
      // the top left and bottom right corners. A long run without either corner is therefore the
      // separator under the header, not the top or bottom border.
      if (row.find("\xCD\xCD\xCD\xCD\xCD\xCD") != std::string::npos && row.find("\xBC") == std::string::npos &&
          row.find("\xC9") == std::string::npos) {
        in = true;
        continue;
      }
      if (!in) continue;
      if (row.find("\xC8") != std::string::npos) break;
      // Takes the text between the first two vertical borders (\xBA). Blank rows are dropped
      // below, so an index into the result counts lines with text, not screen rows.
      std::string inside = row.substr(row.find('\xBA') + 1);
      inside = inside.substr(0, inside.find('\xBA'));
      while (!inside.empty() && inside.back() == ' ') inside.pop_back();
      if (!inside.empty()) out.push_back(inside);
    }
    return out;
  }
  testing_support::TempDir dir;
  std::string root;
  KeyScript script;
};

}  // namespace

TEST_F(FileSelectTest, TheListHasFilesOfTheExtensionThenSubdirectoriesThenTheParent) {
  std::string pattern = root + "*";
  // Esc in the list gives -10; the first shot still has the complete list because it was kept
  // before Esc was read.
  EXPECT_EQ(list(pattern, "dbf", {KB_ESC}), -10);
  const auto shown = lines(script.shots[0]);
  // The order ignores case: a-very, CUST, orders. The two dot names and notes.txt are left out,
  // and a name too long for its column is shown whole and pushes its size and date to the right.
  const std::vector<std::string> expected = {
      " a-very-long-name-for-a-file.dbf           7  03/01/26  09:05",
      " CUST.DBF             100  03/01/26  09:05",
      " orders.dbf          2048  03/01/26  09:05",
      " \xAF/                parent directory",
      " \xAF/sub             subdir  03/01/26  09:05",
  };
  EXPECT_EQ(shown, expected);
  bool path_shown = false, header_shown = false, title_shown = false;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    title_shown |= shot_row(script.shots[0], r).find("\x10 Open \x11") != std::string::npos;
    // The "*" passed in is shown with the fixed extension added.
    path_shown |= shot_row(script.shots[0], r).find(root + "*.dbf") != std::string::npos;
    header_shown |= shot_row(script.shots[0], r).find("  Filename        Size      Date    Time") != std::string::npos;
  }
  EXPECT_TRUE(path_shown);
  EXPECT_TRUE(header_shown);
  EXPECT_TRUE(title_shown);
}

TEST_F(FileSelectTest, ChoosingMovesThroughTheTreeAndReturnsTheName) {
  // Down to sub/ (the fifth line), choose inner.dbf there.
  std::string pattern = root + "*";
  // End goes to the last line, sub; the first Enter opens it and the second takes its first line,
  // inner.dbf. With a fixed extension the name comes back without ".dbf".
  EXPECT_EQ(list(pattern, "dbf", {KB_END, KB_ENTER, KB_ENTER}), 0);
  EXPECT_EQ(pattern, root + "sub/inner");
  EXPECT_EQ(lines(script.shots[2])[0], " inner.dbf              3  03/01/26  09:05");

  // Up from sub/ to the parent, then the long name.
  pattern = root + "sub/*";
  // In sub/ the parent line comes last, so End and Enter go up; Home then makes sure of the first
  // line of the new list.
  EXPECT_EQ(list(pattern, "dbf", {KB_END, KB_ENTER, KB_HOME, KB_ENTER}), 0);
  EXPECT_EQ(pattern, root + "a-very-long-name-for-a-file");

  // Without a fixed extension the whole name comes back, and the pattern
  // chooses the files.
  pattern = root + "*.TXT";
  // The pattern *.TXT finds notes.txt, so matching ignores case here too.
  EXPECT_EQ(list(pattern, "", {KB_ENTER}), 0);
  EXPECT_EQ(pattern, root + "notes.txt");
}

TEST_F(FileSelectTest, TheRootHasNoParentLine) {
  std::string pattern = "/*";
  // What the real root holds differs between machines, so the extension keeps files out and only
  // the absence of the parent line is checked.
  list(pattern, "no-such-extension", {KB_ESC});
  for (const std::string& l : lines(script.shots[0])) EXPECT_EQ(l.find("parent directory"), std::string::npos) << l;
}

TEST_F(FileSelectTest, TooManyFilesAndTooLongPathsAreRefused) {
  testing_support::TempDir many;
  for (int i = 0; i < 600; ++i) std::ofstream(many.file("f" + std::to_string(i) + ".dbf")) << "x";
  std::string pattern = many.path() + "/*";
  // The space answers the message; the refusal is -1, apart from the -10 of Esc.
  EXPECT_EQ(list(pattern, "dbf", {' '}), -1);
  bool said = false;
  for (int r = 0; r < SCREEN_ROWS; ++r)
    said |= shot_row(script.shots[0], r).find("Too many files to show.  Be more specific.") != std::string::npos;
  EXPECT_TRUE(said);

  std::string long_dir = "/" + std::string(150, 'd') + "/";
  std::string name = "x";
  script = KeyScript();
  script.key(' ');
  set_keys(&script);
  // The path has 1 + 150 + 1 = 152 characters. The single scripted key is spent on the message, so
  // the length is refused before the prompt reads anything.
  EXPECT_EQ(file_select("Open", long_dir, name, "dbf", nullptr), -1);
  set_keys(&keys);
  said = false;
  for (int r = 0; r < SCREEN_ROWS; ++r)
    said |= shot_row(script.shots[0], r).find("A path is at most 144 characters long") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(long_dir.size(), 152u);  // not cut
}

TEST_F(FileSelectTest, ThePromptTakesANameAsItIsOrListsForAWildcard) {
  // The cursor starts in the file name field; a name without a wildcard
  // comes back at once, with a "/" added to the directory.
  std::string d = dir.path();
  std::string name = "";
  script = KeyScript();
  script.text("new.x").key(KB_ENTER);  // "." is refused when the extension is fixed
  set_keys(&script);
  EXPECT_EQ(file_select("Open Database", d, name, "dbf", nullptr), 0);
  set_keys(&keys);
  EXPECT_EQ(d, root);
  EXPECT_EQ(name, root + "newx");
  const Video& first = script.shots[0];
  EXPECT_NE(shot_row(first, 8).find("To select a file, enter its directory and file names.  To"), std::string::npos);
  EXPECT_NE(shot_row(first, 9).find("choose from a list of files, enter wildcard (* ?) for filename."), std::string::npos);
  // The directory is shown as it was passed; the "/" is added only to the value handed back.
  EXPECT_NE(shot_row(first, 11).find("Directory: " + dir.path()), std::string::npos);
  EXPECT_NE(shot_row(first, 13).find(" Filename: "), std::string::npos);

  // An empty name lists the files of the extension; a "\" typed is "/".
  d = "";
  name = "";
  script = KeyScript();
  // Up goes from the file name to the directory field, Tab goes back, the first Enter accepts the
  // empty name and the second takes inner.dbf from the list.
  script.key(KB_UP).text(dir.path() + "\\sub").key(KB_TAB).key(KB_ENTER).key(KB_ENTER);
  set_keys(&script);
  EXPECT_EQ(file_select("Open Database", d, name, "dbf", nullptr), 0);
  set_keys(&keys);
  EXPECT_EQ(d, root + "sub/");
  EXPECT_EQ(name, root + "sub/inner");

  // Esc leaves with -10.
  keys.type({KB_ESC});
  EXPECT_EQ(file_select("Open", d, name, "dbf", nullptr), -10);
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(FileSelectTest, DescriptionsFollowTheSettingAndTheHeaderGrows) {
  ui::settings.list_descriptions = 1;
  std::string pattern = root + "o*";
  // Scripted by hand because list() passes no description callback.
  script = KeyScript();
  script.key(KB_ESC);
  set_keys(&script);
  file_list("Open", pattern, "dbf", [](const std::string& p) { return "about " + path_file_part(p); });
  set_keys(&keys);
  EXPECT_EQ(lines(script.shots[0])[0], " orders.dbf          2048  03/01/26  09:05  about orders.dbf");
  bool header = false;
  for (int r = 0; r < SCREEN_ROWS; ++r)
    header |= shot_row(script.shots[0], r).find("Time             Description") != std::string::npos;
  EXPECT_TRUE(header);
}

TEST(PathRoutines, PartsOfPaths) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    const char* name;
  };
  // Only the last dot starts an extension, so my.data.dbf gives my.data, and a dot at the start of
  // a name starts none, so .profile stays whole.
  const Case cases[] = {
      {"/data/cust.dbf", "/data/", "cust.dbf", "cust"},
      {"/data/my.data.dbf", "/data/", "my.data.dbf", "my.data"},
      {"/data/", "/data/", "", ""},
      {"rel/x", "rel/", "x", "x"},
      {"/.profile", "/", ".profile", ".profile"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_dir_part(c.path), c.dir) << c.path;
    EXPECT_EQ(path_file_part(c.path), c.file) << c.path;
    EXPECT_EQ(path_name_part(c.path), c.name) << c.path;
  }
  // A bare file name belongs to the current directory, not to an empty one.
  EXPECT_EQ(path_dir_part("cust.dbf"), with_slash(current_dir()));
  EXPECT_EQ(path_from_user("a\\b\\c"), "a/b/c");
  EXPECT_TRUE(wildcard_match("c*.D?F", "cust.dbf"));
  EXPECT_FALSE(wildcard_match("c*.dbf", "cust.ndx"));

  testing_support::TempDir d;
  std::ofstream(d.file("CUST.DBF")) << "x";
  EXPECT_TRUE(file_exists(d.file("cust.dbf")));  // found without regard to case
  // The extension is joined to the name first, and Cust.dbf then finds CUST.DBF.
  EXPECT_TRUE(file_exists_ext(d.file("Cust"), "dbf"));
  EXPECT_FALSE(file_exists(d.file("orders.dbf")));
  EXPECT_FALSE(file_exists(d.path()));  // a directory is no file
}
