// The manual viewer: the index file, the page rendering with its colour
// switches, paging and its status line, the missing-file texts, F1, and
// the manual files the build makes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/child.h"
#include "platform/faulty_files.h"
#include "platform/keycodes.h"
#include "platform/os.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/manual.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::shot_attr;
using testing_support::shot_text;

namespace {

// One page for write_manual. The location is the number a page is looked up by, and it has to fit
// the two bytes the index gives it. The text goes without the '#' that ends a page, since
// write_manual adds it.
struct TestPage {
  int location;
  std::string text;
};

// Shows manual pages from files written into a temporary program directory. The system facts are
// fixed, which makes the status line predictable: 480 free kilobytes read as "480k". A test writes
// its pages with write_manual, picks the locations with help_set or manual_set_topics, and gets
// from view() one screen for each key read.
class ManualTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    facts.dos_major = 3;
    facts.dos_minor = 30;
    facts.free_kb = 480;
    set_os_facts(&facts);
    ui::settings.program_dir = dir.path() + "/";
  }
  void TearDown() override {
    // The facts are a member of this fixture, so the pointer to them is withdrawn before the
    // fixture is destroyed.
    set_os_facts(nullptr);
    ScreenTest::TearDown();
  }
  // Writes both files and loads the index. An entry takes six bytes: the location in two and the
  // page's offset in the text in four, low byte first; unused entries stay zero. A smaller
  // index_size cuts the index file short. The pages must not outnumber MANUAL_INDEX_SIZE / 6.
  void write_manual(const std::vector<TestPage>& pages, size_t index_size = MANUAL_INDEX_SIZE) {
    std::string text;
    std::vector<uint8_t> index(MANUAL_INDEX_SIZE, 0);
    for (size_t i = 0; i < pages.size(); ++i) {
      const uint32_t at = static_cast<uint32_t>(text.size());
      // For example 20050 is 0x4E52 and is stored as 52 4E.
      index[i * 6] = static_cast<uint8_t>(pages[i].location);
      index[i * 6 + 1] = static_cast<uint8_t>(pages[i].location >> 8);
      for (int b = 0; b < 4; ++b) index[i * 6 + 2 + b] = static_cast<uint8_t>(at >> (8 * b));
      text += pages[i].text + "#\r\n";
    }
    // Both streams are temporaries and close at the end of their statements, so the files are
    // complete on disk when the index is loaded below.
    std::ofstream(dir.file(MANUAL_TEXT_NAME), std::ios::binary) << text;
    std::ofstream(dir.file(MANUAL_INDEX_NAME), std::ios::binary)
        .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index_size));
    manual_load_index();
  }
  // Shows the manual while it reads ks, which has to end with a key that leaves it. With use_help
  // 1 the locations come from help_set, with 0 from manual_set_topics. The check on left() makes
  // sure the viewer read all the keys and did not close early.
  std::vector<Video> view(std::initializer_list<uint16_t> ks, int use_help = 1) {
    KeyScript s;
    s.keys(ks);
    set_keys(&s);
    show_manual(use_help);
    set_keys(&keys);
    EXPECT_EQ(s.left(), 0u);
    return s.shots;
  }
  // The text at row, col as long as expected.
  static std::string at(const Video& v, int row, int col, const std::string& expected) {
    return shot_text(v, row, col, static_cast<int>(expected.size()));
  }
  static std::string status(const Video& v) {
    // The status line is padded to its width; the blanks at the end are cut off so that tests can
    // compare the bare text.
    std::string s = shot_text(v, 23, 3, 75);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  OsFacts facts;
  testing_support::TempDir dir;
};

}  // namespace

TEST_F(ManualTest, TopicsPageWithTheirStatusLine) {
  write_manual({{20050, "\r\n First page"}, {20051, "\n Second"}, {20052, "\n Third"}, {20053, "\n Fourth"}});
  manual_set_topics(4, 20050);
  // A shot is taken when a key is read, before the key acts, so shots[n] shows the result of the
  // key before it. The fourth PgDn finds the last page and stays there, which is why shots 3 and 4
  // both show page 4; PgUp then gives page 3 in shot 5 and Home page 1 in shot 7.
  const auto shots = view({KB_PGDN, KB_PGDN, KB_PGDN, KB_PGDN, KB_PGUP, KB_END, KB_HOME, KB_END, KB_ENTER}, 0);
  ASSERT_EQ(shots.size(), 9u);
  EXPECT_EQ(status(shots[0]), "Free system memory 480k.  Location 20050 page 1 of 4.  Press any key.");
  EXPECT_EQ(at(shots[0], 2, 1, " First page"), " First page");
  EXPECT_EQ(status(shots[3]), "Free system memory 480k.  Location 20053 page 4 of 4.  Press any key.");
  EXPECT_EQ(status(shots[4]), "Free system memory 480k.  Location 20053 page 4 of 4.  Press any key.");
  EXPECT_EQ(status(shots[5]), "Free system memory 480k.  Location 20052 page 3 of 4.  Press any key.");
  EXPECT_EQ(status(shots[7]), "Free system memory 480k.  Location 20050 page 1 of 4.  Press any key.");
  EXPECT_EQ(at(shots[3], 2, 1, " Fourth"), " Fourth");
  EXPECT_EQ(shot_text(shots[3], 3, 1, 11), std::string(11, ' '));  // the old page is gone
  EXPECT_EQ(at(shots[0], 0, 10, " Help/Manual -- Use Home, End, PgUp, and PgDn to move around "), " Help/Manual -- Use Home, End, PgUp, and PgDn to move around ");
  EXPECT_EQ(shot_attr(shots[0], 23, 3), make_attr(ui::colours().alt_bg, ui::colours().second_fg));
  EXPECT_TRUE(shots[0].cursor_visible());
  EXPECT_FALSE(manual_help_active);
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(ManualTest, ColourSwitchesInAPage) {
  // The switches turn a colour on and off again and take no column, so "bright" starts at column 8
  // and "back" at 21. The string is split after \x1E because the 'b' that follows would be read as
  // another hex digit.
  write_manual({{7, "\n plain \x1E" "bright\x1E plain \x1F" "back\x1F end"}});
  help_set({7});
  const auto shots = view({KB_ESC});
  const auto& c = ui::colours();
  const Video& v = shots[0];
  EXPECT_EQ(at(v, 2, 1, " plain bright plain back"), " plain bright plain back");
  EXPECT_EQ(shot_attr(v, 2, 2), make_attr(c.alt_bg, c.main_fg));
  EXPECT_EQ(shot_attr(v, 2, 8), make_attr(c.alt_bg, c.second_fg));
  EXPECT_EQ(shot_attr(v, 2, 15), make_attr(c.alt_bg, c.main_fg));
  EXPECT_EQ(shot_attr(v, 2, 21), make_attr(c.second_bg, c.main_fg));
  EXPECT_EQ(shot_attr(v, 2, 26), make_attr(c.alt_bg, c.main_fg));
}

TEST_F(ManualTest, ALongPageScrollsAndTheStatusLineTakesTheLastLine) {
  std::string text;
  for (int i = 1; i <= 26; ++i) text += "\n line " + std::to_string(i);
  write_manual({{9, text}});
  help_set({9});
  const auto shots = view({KB_ESC});
  EXPECT_EQ(at(shots[0], 1, 1, " line 4 "), " line 4 ");
  EXPECT_EQ(at(shots[0], 22, 1, " line 25"), " line 25");
  EXPECT_EQ(status(shots[0]).substr(0, 18), "Free system memory");
}

TEST_F(ManualTest, MissingFilesAndPagesSayWhatIsWrong) {
  help_set({1234});
  auto shots = view({KB_ESC});  // no index at all
  EXPECT_EQ(at(shots[0], 5, 1, "   No help available for this help/manual location."), "   No help available for this help/manual location.");
  EXPECT_EQ(at(shots[0], 6, 1, "   Please ensure QUORL_HM.TXT and QUORL_HM.INX are in default directory."), "   Please ensure QUORL_HM.TXT and QUORL_HM.INX are in default directory.");
  // The width is the 19 columns of the label, the path and one more for the slash at its end.
  EXPECT_EQ(shot_text(shots[0], 8, 1, 19 + static_cast<int>(dir.path().size()) + 1),
            "   Installed path: " + dir.path() + "/");

  write_manual({{1234, "page"}});
  // The index is in memory already, so the page is still found and it is the opening of the text
  // file that fails.
  std::remove(dir.file(MANUAL_TEXT_NAME).c_str());
  shots = view({KB_ESC});
  EXPECT_EQ(at(shots[0], 5, 1, "   Error opening QUORL_HM.TXT!  Both QUORL_HM.TXT AND QUORL_HM.INX must"), "   Error opening QUORL_HM.TXT!  Both QUORL_HM.TXT AND QUORL_HM.INX must");
  EXPECT_EQ(at(shots[0], 6, 1, "   be available in the installed path before it can be accessed!"), "   be available in the installed path before it can be accessed!");

  // With no locations set the viewer still shows one page, as location 0, page 1 of 1.
  help_clear();
  shots = view({' '});
  EXPECT_EQ(at(shots[0], 5, 1, "     Sorry no help/manual has been defined for this location."), "     Sorry no help/manual has been defined for this location.");
  EXPECT_EQ(status(shots[0]), "Free system memory 480k.  Location 0 page 1 of 1.  Press any key.");
}

TEST_F(ManualTest, AShortIndexReadsAsFFBytes) {
  std::vector<TestPage> pages;
  for (int i = 0; i < 200; ++i) pages.push_back({100 + i, "p" + std::to_string(i)});
  // The 200 entries need 1200 bytes and the file is cut at 1000. Entry 166, for location 266, lies
  // across the cut at bytes 996 to 1001, so the checks use its neighbours.
  write_manual(pages, 1000);
  EXPECT_GE(manual_page_offset(100), 0);
  EXPECT_GE(manual_page_offset(265), 0);  // entry 165 ends at byte 996
  EXPECT_EQ(manual_page_offset(267), -1);  // entry 167 lies past the end: 0xFFFF
  EXPECT_EQ(manual_index[1000], 0xFF);
  EXPECT_EQ(manual_index[1499], 0xFF);
}

TEST_F(ManualTest, F1OpensTheManualOnceAndIsAnOrdinaryKeyInside) {
  write_manual({{20, "\n menu page one"}, {21, "\n menu page two"}});
  help_set({20, 21});
  KeyScript s;
  // The first F1 is taken by get_key() and opens the manual; the second F1 and the Esc are read
  // inside it, and 'x' is what get_key() returns. The shots follow these four keys, so the first
  // one is from before the manual opened.
  s.keys({KB_F1, KB_F1, KB_ESC, 'x'});
  set_keys(&s);
  EXPECT_EQ(get_key(), 'x');
  set_keys(&keys);
  ASSERT_EQ(s.shots.size(), 4u);
  EXPECT_EQ(at(s.shots[1], 2, 1, " menu page one"), " menu page one");
  EXPECT_EQ(at(s.shots[2], 2, 1, " menu page two"), " menu page two");  // F1 inside turned the page
  EXPECT_EQ(help_context.count, 2);
}

TEST(ManualFiles, TheBuiltManualHasThePagesOfTheMenusTopicsMacrosAndNotices) {
  const std::string dir = QUORL_BUILD_DIR;
  const std::string index = testing_support::read_file(dir + "/QUORL_HM.INX");
  ASSERT_EQ(index.size(), MANUAL_INDEX_SIZE);
  const std::string text = testing_support::read_file(dir + "/QUORL_HM.TXT");
  // The built index is copied straight into the viewer's table, so manual_page_offset searches it
  // without a program directory being set. The table is shared by the whole program, hence the
  // manual_reset() at the end.
  std::memcpy(manual_index, index.data(), MANUAL_INDEX_SIZE);
  std::vector<int> wanted = {0, 1, 20, 21, 22, 23, 900, 901, 910, 930, 960, 1000, 1001, 1002};
  const std::pair<int, int> topics[] = {{20050, 4}, {20100, 3}, {20200, 2}, {20300, 6},
                                        {20400, 6}, {20500, 5}, {50, 8},    {20700, 9}};
  // Adds the runs of pages that belong together: {20050, 4} stands for 20050 to 20053.
  for (auto [first, n] : topics)
    for (int i = 0; i < n; ++i) wanted.push_back(first + i);
  for (int loc : wanted) {
    const long at = manual_page_offset(loc);
    ASSERT_GE(at, 0) << "no page for location " << loc;
    const size_t end = text.find('#', static_cast<size_t>(at));
    ASSERT_NE(end, std::string::npos) << loc;
    const std::string page = text.substr(static_cast<size_t>(at), end - static_cast<size_t>(at));
    // Counts one line more than there are line breaks, as text after the last break takes a line
    // too. A page over 22 lines would scroll its top out of the window.
    int lines = 1;
    for (char c : page) lines += c == '\n';
    EXPECT_LE(lines, 22) << loc;
    EXPECT_GT(page.size(), 40u) << loc;
  }
  manual_reset();
}

namespace {

// Runs the manual generator on one source text; its exit status.
int make_manual(const std::string& out_dir, const std::string& source) {
  const std::string path = out_dir + "/source.txt";
  std::ofstream(path, std::ios::binary) << source;
  // The program's own path comes first in its arguments, as is usual. A generator that could not
  // be started gives -1, so 0 can only mean that it ran and succeeded.
  const platform::SpawnResult r = platform::spawn_and_wait(MKMANUAL, {MKMANUAL, out_dir, path});
  return r.error == platform::SpawnError::none ? r.exit_status : -1;
}

}  // namespace

TEST(ManualGenerator, WritesTheTwoFilesInTheirLayout) {
  testing_support::TempDir out;
  // The comment line and the page titles do not reach the output. Double square brackets become
  // the 1E switch, double angle brackets the 1F switch, and the UTF-8 character U+00BB its code
  // page 437 byte AF.
  ASSERT_EQ(make_manual(out.path(), "// a comment\n== 20050 first\n A [[bright]] <<back>> \xC2\xBB\n\n\n== 7 second\n two\n"),
            0);
  const std::string text = testing_support::read_file(out.file("QUORL_HM.TXT"));
  // Each page keeps its last line break; blank lines after it are dropped.
  EXPECT_EQ(text, std::string(" A \x1E" "bright\x1E \x1F" "back\x1F \xAF\r\n#\r\n two\r\n#\r\n"));
  const std::string index = testing_support::read_file(out.file("QUORL_HM.INX"));
  ASSERT_EQ(index.size(), MANUAL_INDEX_SIZE);
  // The length is given because the bytes contain zeros, where a plain C string would end.
  const std::string first("\x52\x4E\x00\x00\x00\x00", 6);  // 20050, offset 0
  EXPECT_EQ(index.substr(0, 6), first);
  // The second page starts behind the first page's 22 bytes and the 3 of its end mark, at 25. That
  // fits one byte, so the other three bytes of the offset are zero.
  const uint32_t second = static_cast<uint32_t>(text.find(" two"));
  EXPECT_EQ(index.substr(6, 6), std::string("\x07\x00", 2) + std::string(1, static_cast<char>(second)) +
                                    std::string("\x00\x00\x00", 3));
  EXPECT_EQ(index.substr(12), std::string(MANUAL_INDEX_SIZE - 12, '\0'));
}

TEST(ManualGenerator, RefusesWhatTheViewerCannotShow) {
  struct Case {
    std::string source;
    const char* why;
  };
  // The cases have a single thing wrong, so a refusal points to that rule. The line of 78 letters
  // is tested for its width alone, and the 23 line breaks for their number alone.
  const Case cases[] = {
      {"== 1 x\n a # in the text\n", "'#' ends a page"},
      {"== 1 x\n" + std::string(78, 'w') + "\n", "a line wider than the window"},
      {"== 1 x\n" + std::string(23, '\n'), "more lines than the window"},
      {"== 1 x\n a\n== 1 y\n b\n", "two pages for one location"},
      {"loose text\n== 1 x\n a\n", "text before the first page"},
      {"== 1 x\n \xE2\x82\xAC\n", "a character code page 437 has not"},
      {"== x\n a\n", "a page without its location"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir out;
    EXPECT_NE(make_manual(out.path(), c.source), 0) << c.why;
  }
}

TEST(ManualGenerator, TablesLineUpAsTheyAreShown) {
  struct Case {
    std::string table;
    bool accepted;
    const char* why;
  };
  // Columns count as shown, without the brackets. In the first table "move" and "run" both start
  // at column 15 on the screen. In the second they line up in the source at column 23, but on the
  // screen "run" would stand at 19 and "move" at 15, so it is refused.
  const Case cases[] = {
      {"   [[Left]] [[Right]]  move\n   [[Enter]]       run\n", true, "the colour switches take no columns"},
      {"   [[Left]] [[Right]]  move\n   [[Enter]]           run\n", false, "aligned with the switches counted"},
      {"   [[Esc]]      leave\n   [[Ins]]   insert\n   [[F10]]      accept\n", false, "one description too far left"},
      {"   F1     help\n   Shift+F1 .. Shift+F10  macros\n   F10    accept\n", true, "a key too long for the column"},
      {"   DATE()  TIME()     today\n   CTOD(c)  DTOC(d)   dates\n   ABS(n)             sign\n", true,
       "two names in one key"},
      {"   [[Tab]]     next, moved\n           on to the right\n", true, "a continued description"},
      {"   [[Tab]]     next, moved\n             on to the right\n", false, "a continued description astray"},
      {"   [[Ctrl+]]] then a key  prefix\n       F1..F10 give Ctrl+F1..F10 and more\n", true, "a note set apart under a key"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir out;
    // The table stands between blank lines with ordinary text around it, as in a real page, so
    // only its own columns decide the outcome.
    const int status = make_manual(out.path(), "== 1 x\n KEYS\n\n" + c.table + "\n after\n");
    EXPECT_EQ(status == 0, c.accepted) << c.why;
  }
}

// The manual's files are read through the files layer: a read that fails
// there leaves no index, and a page that cannot be read shows nothing of
// itself.
TEST_F(ManualTest, FaultsOfTheFilesLayerReachTheManual) {
  write_manual({{1234, "the page"}});
  ASSERT_GE(manual_page_offset(1234), 0);
  FaultyFiles faulty(files());
  Files* previous = set_files(&faulty);
  // A good index is in memory at this point. The failed load must not leave it there, or the
  // lookup below would still find the page.
  faulty.fail(FileOp::read, 1, EACCES);
  manual_load_index();
  EXPECT_EQ(manual_page_offset(1234), -1);

  // The index is loaded again through the working layer, so that the next fault strikes the
  // reading of the page text and not the lookup.
  set_files(previous);
  manual_load_index();
  set_files(&faulty);
  faulty.fail(FileOp::read, 1, EACCES);
  help_set({1234});
  const auto shots = view({KB_ESC});
  // The wrapper is a local of this test, so the previous layer goes back in before the test ends.
  set_files(previous);
  EXPECT_EQ(platform::screen_text(shots[0]).find("the page"), std::string::npos);
}
