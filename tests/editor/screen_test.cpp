// The form editor on the screen, through the keys a user presses: typing
// and attributes, the block commands with their boxes at each message
// level, lines and boxes in each palette set, Patch, lines inserted and
// deleted, walk mode, the menu, Abort, and the redraw of only what changed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "editor/character_chart.h"
#include "editor/editor_state.h"
#include "editor/form_editor.h"
#include "editor/screen_ui.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/colours.h"

namespace editor_test {
namespace {

using namespace editor;
using namespace platform;
using forms::form;
using testing_support::file_exists;
using testing_support::SnapshotKeys;

constexpr uint16_t CTRL_V = 22, CTRL_K = 11, CTRL_P = 16, CTRL_Y = 25, CTRL_J = 10, CTRL_L = 12, CTRL_R = 18,
                   CTRL_W = 23, CTRL_S = 19, CTRL_B = 2, CTRL_N = 14;

// Keys and texts in the order typed.
class Script {
 public:
  Script& operator<<(uint16_t key) {
    keys.push_back(key);
    return *this;
  }
  // Each character of a UTF-8 text as the key of its code page 437 character.
  Script& operator<<(const char* text) {
    for (char c : cp437(text)) keys.push_back(static_cast<uint8_t>(c));
    return *this;
  }
  // The message level set through Ctrl-V.
  Script& level(int n) { return *this << CTRL_V << static_cast<uint16_t>('0' + n); }
  std::vector<uint16_t> keys;
};

class EditorScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    previous_ = platform::set_keys(&keys_);
    forms::workspace.form_dir = dir + "/";
  }
  void TearDown() override {
    platform::set_keys(previous_);
    EditorTest::TearDown();
  }
  // Runs the editor on the form with the keys given; they must end it.
  void run(const Script& script) {
    keys_ = SnapshotKeys(script.keys);
    ScreenUi screen_ui;
    try {
      form_editor(screen_ui);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << "the editor was still running when the keys ran out:\n" << text(keys_.shots.back());
    }
    EXPECT_EQ(keys_.left(), 0u) << "the editor ended before its last keys";
  }
  // The screen before key i, and the last one the editor showed.
  const Video& before(size_t i) const { return keys_.before(i); }
  const Video& last() const { return keys_.shots.back(); }
  static std::string text(const Video& v) {
    std::string s;
    for (int r = 0; r < SCREEN_ROWS; ++r) s += SnapshotKeys::text(v, r, 0, SCREEN_COLS) + "\n";
    return s;
  }
  // A row as UTF-8, trailing blanks removed.
  static std::string row(const Video& v, int r) {
    std::string s = SnapshotKeys::text(v, r, 0, SCREEN_COLS);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return utf8(s);
  }
  // Whether some screen the editor showed held the text (UTF-8).
  bool shown(const std::string& t) const {
    const std::string want = cp437(t);
    for (const Video& v : keys_.shots)
      if (text(v).find(want) != std::string::npos) return true;
    return false;
  }
  static uint8_t colour(uint8_t bg, uint8_t fg) { return static_cast<uint8_t>(bg * 16 + fg); }

  SnapshotKeys keys_;

 private:
  KeySource* previous_ = nullptr;
};

TEST_F(EditorScreenTest, TypingAndTheAttributeKeysShowAtOnce) {
  start_blank(3, 20);
  const auto& c = config::active_config;
  Script s;
  s << "Name" << KB_HOME << alt_key('B') << alt_key('U') << KB_INS << "X" << KB_INS << KB_HOME << KB_RIGHT
    << "─" << alt_key('Q') << 'y';
  run(s);
  EXPECT_EQ(line_text(0), "N─Xme");
  EXPECT_EQ(forms::form_attr(0, 0), forms::ATTR_BOLD);
  EXPECT_EQ(forms::form_attr(0, 1), 0);  // a line character over the underlined a takes attribute 0
  // After Alt-B the bold N shows in the bold colour and the cursor stands
  // on the next cell; the status line follows.
  const Video& after_bold = before(6);
  EXPECT_EQ(SnapshotKeys::attr(after_bold, 1, 0), colour(c.main_bg, c.form_bold_fg));
  EXPECT_EQ(SnapshotKeys::attr(after_bold, 1, 2), colour(c.main_bg, c.form_fg));
  EXPECT_EQ(after_bold.cursor_row, 1);
  EXPECT_EQ(after_bold.cursor_col, 1);
  EXPECT_EQ(row(after_bold, 24), "Line:  1  Column:  2  ASCII:  97  Attr: ub....  OVR   F1->Help  ESC->Editor Menu");
  const Video& after_underline = before(7);
  EXPECT_EQ(SnapshotKeys::attr(after_underline, 1, 1), colour(c.main_bg, c.form_underline_fg));
  EXPECT_EQ(row(before(6), 0), "Form name:   Size: 3Lx20C");
  // Insert mode: INS on the status line and the block cursor.
  const Video& inserting = before(8);
  EXPECT_EQ(SnapshotKeys::text(inserting, 24, 48, 3), "INS");
  EXPECT_EQ(inserting.cursor_start, 0);
  EXPECT_EQ(SnapshotKeys::text(before(9), 1, 0, 6), "NaXme ");
  EXPECT_EQ(SnapshotKeys::text(before(10), 24, 48, 3), "OVR");
  EXPECT_EQ(before(10).cursor_start, 6);
}

TEST_F(EditorScreenTest, BlockCommandsAskAtTheirMessageLevels) {
  // Each block command with its box and the level from which it asks.
  struct Case {
    uint16_t key;
    const char* title;
    int asks_from;
    std::vector<std::string> result;  // after the command on "ab/cd", the block 0,0-1,1, cursor at 2,2
  };
  const Case cases[] = {
      {alt_key('D'), "Delete Marked Block", 1, {"", "", ""}},
      {alt_key('C'), "Copy Marked Block", 2, {"ab", "cd", "  ab", "  cd"}},
      {alt_key('M'), "Move Marked Block", 2, {"", "", "  ab", "  cd"}},
  };
  for (const Case& k : cases) {
    for (int level = 0; level <= MESSAGE_LEVEL_MAX; ++level) {
      SCOPED_TRACE(std::string(k.title) + " at level " + std::to_string(level));
      start({"ab", "cd", "", ""}, 6);
      const bool asks = level >= k.asks_from;
      Script s;
      s.level(level) << alt_key('S') << KB_DOWN << KB_RIGHT << alt_key('E') << KB_DOWN << KB_RIGHT << k.key;
      if (asks) s << 'y';
      s << alt_key('Q') << 'y';
      run(s);
      std::vector<std::string> want = k.result;
      want.resize(4);
      EXPECT_EQ(form_text(), want);
      EXPECT_EQ(shown(k.title), asks);
      // The box answered N changes nothing.
      if (asks) {
        start({"ab", "cd", "", ""}, 6);
        Script no;
        no.level(level) << alt_key('S') << KB_DOWN << KB_RIGHT << alt_key('E') << KB_DOWN << KB_RIGHT << k.key
                        << 'n' << alt_key('Q');
        run(no);
        EXPECT_EQ(form_text(), (std::vector<std::string>{"ab", "cd", "", ""}));
      }
    }
  }
  // The block shows in the block colour while it is marked, and Ctrl-K H
  // hides it.
  start({"ab", "cd"}, 6);
  Script s;
  s << alt_key('S') << KB_RIGHT << alt_key('E') << CTRL_K << 'h' << alt_key('Q');
  run(s);
  const uint8_t block = config::active_config.form_block_bg;
  EXPECT_EQ(SnapshotKeys::attr(before(3), 1, 1) >> 4, block);
  EXPECT_EQ(SnapshotKeys::attr(before(3), 1, 2) >> 4, config::active_config.main_bg);
  EXPECT_TRUE(shown("Ctrl+K Block Menu"));
  EXPECT_EQ(SnapshotKeys::attr(before(5), 1, 1) >> 4, config::active_config.main_bg);
}

TEST_F(EditorScreenTest, LinesAndBordersAreDrawnInTheChosenPaletteSet) {
  for (int set = 1; set <= PALETTE_SETS; ++set) {
    SCOPED_TRACE("set " + std::to_string(set));
    start_blank(6, 9);
    Script s;
    s << alt_key('L') << static_cast<uint16_t>('0' + set) << KB_F7 << 'y';
    // A vertical line down column 4 and a horizontal one across line 3
    // (inside the border, where the cursor now keeps).
    s << KB_CTRL_HOME << KB_RIGHT << KB_RIGHT << KB_RIGHT << KB_F5 << KB_DOWN << KB_DOWN << KB_DOWN << KB_F5;
    s << KB_CTRL_HOME << KB_DOWN << KB_DOWN << KB_F5 << KB_END << KB_F5 << alt_key('Q') << 'y';
    run(s);
    const uint8_t* p = PALETTE_SET_CHARACTERS[set - 1];
    auto cell = [](int l, int c) { return forms::form_char(l, c); };
    EXPECT_EQ(cell(0, 0), p[PAL_TOP_LEFT]);
    EXPECT_EQ(cell(0, 8), p[PAL_TOP_RIGHT]);
    EXPECT_EQ(cell(5, 0), p[PAL_BOTTOM_LEFT]);
    EXPECT_EQ(cell(5, 8), p[PAL_BOTTOM_RIGHT]);
    for (int c = 1; c < 8; ++c) {
      EXPECT_EQ(cell(0, c), p[PAL_HORIZONTAL]) << c;
      EXPECT_EQ(cell(5, c), p[PAL_HORIZONTAL]) << c;
      EXPECT_EQ(cell(3, c), p[PAL_HORIZONTAL]) << c;  // drawn last, over the crossing
      if (c != 4) {
        EXPECT_EQ(cell(2, c), ' ') << c;
      }
    }
    for (int l = 1; l < 5; ++l) {
      EXPECT_EQ(cell(l, 0), p[PAL_VERTICAL]) << l;
      EXPECT_EQ(cell(l, 8), p[PAL_VERTICAL]) << l;
      if (l != 3) {
        EXPECT_EQ(cell(l, 4), p[PAL_VERTICAL]) << l;
      }
    }
    EXPECT_EQ(palette_set_number(), set);
    // The palette dialog showed the characters it then used.
    EXPECT_TRUE(shown("Which graphics set do you want (1-4)?"));
    EXPECT_TRUE(shown(" Line Graphics Default Palette "));
  }
}

TEST_F(EditorScreenTest, PatchJoinsTheLinesAfterItsBoxAtLevelThree) {
  start_blank(5, 7);
  Script s;
  s.level(3) << KB_F7 << 'y' << KB_DOWN << KB_DOWN << KB_F5 << KB_END << KB_F5 << KB_HOME << KB_UP
             << KB_RIGHT << KB_RIGHT << KB_F5 << KB_DOWN << KB_DOWN << KB_F5 << CTRL_P << 'y' << alt_key('Q') << 'y';
  run(s);
  EXPECT_TRUE(shown("Patch Form"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌──┬──┐", "│  │  │", "├──┼──┤", "│  │  │", "└──┴──┘"}));
  // Below level 3 Patch acts at once.
  start({"┌┐", "└┘"}, 2);
  Script quiet;
  quiet.level(2) << CTRL_P << alt_key('Q');
  run(quiet);
  EXPECT_FALSE(shown("Patch the form anyway"));
}

TEST_F(EditorScreenTest, InsertAndDeleteLineMoveTheFieldAreasBelow) {
  start({"Name:", "~~~~~~~~", "Town:", "~~~~~~~~", "~~~~~~~~"}, 8);
  Script s;
  // Ctrl-J is the key terminals send for Ctrl-Enter.
  s.level(2) << KB_DOWN << CTRL_J << 'y' << "New:" << KB_DOWN << CTRL_Y << 'y' << alt_key('Q') << 'y';
  run(s);
  EXPECT_TRUE(shown("Insert a line anyway"));
  EXPECT_TRUE(shown("Delete the line anyway"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Name:", "New:", "Town:", "~~~~~~~~", ""}));
  // Made into a form for data, the blanks after the labels are its fields.
  forms::form_prepare_for_data();
  ASSERT_EQ(forms::form_find_fields(), 0);
  ASSERT_EQ(forms::workspace.form_field_count, 4);
  const int lines[] = {0, 1, 2, 4}, columns[] = {5, 4, 5, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(forms::workspace.form_fields[i].line, lines[i]) << i;
    EXPECT_EQ(forms::workspace.form_fields[i].column, columns[i]) << i;
  }
}

TEST_F(EditorScreenTest, WalkModeDrawsAlongTheCursorsPath) {
  start_blank(4, 10);
  Script s;
  s << KB_DOWN << KB_RIGHT << alt_key('G') << 'g' << KB_RIGHT << KB_RIGHT << KB_DOWN << 'x' << KB_ESC << KB_RIGHT
    << 'A' << alt_key('Q') << 'y';
  run(s);
  EXPECT_EQ(line_text(1), " ──┐");
  EXPECT_EQ(line_text(2), "   │A");
  // The walk's status line, its mode on line 0 beside the palette cross,
  // and the block cursor; the normal status line comes back on Escape.
  const Video& walking = before(3);
  EXPECT_EQ(row(walking, 24), "Graphic Walk-Around: G=Graphics E=Erase N=Neutral D=Drag P=Pick  Move ↑ ↓ → ←  ┼");
  EXPECT_EQ(SnapshotKeys::text(walking, 0, 46, 34), cp437("  Press Escape to exit.  Mode:  N┼"));
  EXPECT_EQ(SnapshotKeys::text(before(4), 0, 78, 1), "G");
  EXPECT_EQ(walking.cursor_start, 0);
  EXPECT_EQ(SnapshotKeys::text(before(9), 24, 0, 5), "Line:");
  EXPECT_EQ(SnapshotKeys::text(before(9), 0, 46, 10), std::string(10, ' '));
}

TEST_F(EditorScreenTest, TheMenuRunsTheCommandOfTheItemChosen) {
  start_blank(3, 10);
  Script s;
  // Graphics, then BorderDraw by its letter; the box answered Y.
  s << KB_ESC << 'g' << 'b' << 'y';
  // Esc twice leaves the menu; Exit, ResumeEd goes back to editing.
  s << KB_ESC << KB_ESC << KB_ESC << 'e' << 'r' << KB_CTRL_HOME << "x";
  // Exit, Abort: the question, answered Y.
  s << KB_ESC << 'e' << 'a' << 'y';
  run(s);
  EXPECT_TRUE(shown("► Form Editor Menu ◄"));
  EXPECT_TRUE(shown("Draw a line.  Do once for each end of line.  (F5)"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"┌────────┐", "│x       │", "└────────┘"}));
  // Every item sends the key of the command it names.
  struct Case {
    int code;
    uint16_t key;
  };
  const Case items[] = {{201, alt_key('S')}, {301, CTRL_S}, {406, KB_CTRL_ENTER}, {505, CTRL_L},
                        {607, CTRL_B},       {704, CTRL_N}, {801, alt_key('X')},  {802, 0}, {101, 0}};
  for (const Case& c : items) EXPECT_EQ(editor_menu_key(c.code), c.key) << c.code;
  const ui::MenuBar& bar = editor_menu_bar();
  EXPECT_EQ(bar.item_count[0], 8);
  EXPECT_EQ(bar.item_count[6], 10);
  EXPECT_EQ(bar.item_width[4], 10);
  EXPECT_STREQ(bar.item_name[8][2], "Abort   ");
}

TEST_F(EditorScreenTest, AbortAsksOnlyWhenTheFormChangedAndGivesTheScreenBack) {
  start({"same"}, 8);
  fill_pattern();
  const std::string under = screen();
  Script s;
  s << alt_key('Q');
  run(s);
  EXPECT_FALSE(shown("Abort (Y/N)?"));
  EXPECT_EQ(screen(), under);
  EXPECT_EQ(row(last(), 1).substr(0, 4), "same");

  start({"same"}, 8);
  Script changed;
  changed << "x" << alt_key('Q') << 'n' << "y" << alt_key('Q') << 'y';
  run(changed);
  EXPECT_TRUE(shown("Form has been changed.  Abort (Y/N)?"));
  EXPECT_EQ(line_text(0), "xyme");
}

TEST_F(EditorScreenTest, TheTextCommandsWorkThroughTheirDialogs) {
  start({"cat dog cat", "", "ab", "  cd", "", "", "", "", "", "", "", ""}, 40);
  Script s;
  // Find twice: after each match the cursor stands after it.
  s << alt_key('F') << "cat" << KB_ENTER << alt_key('F') << KB_ENTER;
  // Replace from the start: a longer word runs over what follows.
  s << KB_HOME << alt_key('R') << KB_ENTER << "bird" << KB_ENTER;
  // A text the form does not hold.
  s << alt_key('F') << KB_CTRL_BACKSPACE << "zebra" << KB_ENTER << KB_ENTER;
  // Justify both lines of a block to its centre.
  s << KB_DOWN << KB_DOWN << KB_HOME << alt_key('S') << KB_DOWN;
  for (int i = 0; i < 9; ++i) s << KB_RIGHT;
  s << alt_key('E') << alt_key('J') << 'C' << 'B';
  // A large A drawn with #, chosen from the chart by typing it.
  s << KB_DOWN << KB_HOME << CTRL_L << "A" << KB_ENTER << '#' << KB_ENTER;
  // Vertical text at column 20, then printer marker 5 beside it.
  s << KB_TAB << KB_TAB << KB_RIGHT << KB_RIGHT << KB_RIGHT << KB_RIGHT << KB_RIGHT << alt_key('T') << "XYZ"
    << KB_ENTER << KB_RIGHT << alt_key('Z') << "5" << KB_ENTER << alt_key('Q') << 'y';
  run(s);
  for (const char* t : {"Find Text", "Search from cursor location thru form", "Find and Replace Text",
                        "Find string not found", " Justify Text -- Left, Right, or Center ",
                        "Justify entire block or just line cursor is on (B or L)?", " Large Character Lookup ",
                        " Draw outline using what character? ", "Vertical Text",
                        "Add which command/greek character (1-15)?"})
    EXPECT_TRUE(shown(t)) << t;
  EXPECT_EQ(line_text(0), "birddog cat");
  EXPECT_EQ(line_text(2), "    ab");
  EXPECT_EQ(line_text(3), "    cd");
  // The rows of A: 30 78 CC CC FC CC CC 00.
  EXPECT_EQ(line_text(4), "  ##                XΣ");
  EXPECT_EQ(line_text(5), " ####               Y");
  EXPECT_EQ(line_text(6), "##  ##              Z");
  EXPECT_EQ(line_text(8), "######");
  EXPECT_EQ(line_text(11), "");
  // The message line showed "Searching ..." and the status line came back.
  EXPECT_TRUE(shown(" Searching ..."));
  EXPECT_EQ(row(last(), 24).substr(0, 5), "Line:");
}

TEST_F(EditorScreenTest, ReadAndWriteGoThroughTheFileSelector) {
  const std::string in = "╔═╗ café\n║x║\r\n";
  testing_support::write_file(path("in.txt"), std::vector<uint8_t>(in.begin(), in.end()));
  start_blank(4, 10);
  Script s;
  s << KB_DOWN << CTRL_R << "in.txt" << KB_ENTER << CTRL_W << "out.txt" << KB_ENTER << alt_key('Q') << 'y';
  run(s);
  EXPECT_TRUE(shown("Read File"));
  EXPECT_TRUE(shown("Write ASCII Form"));
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", "╔═╗ café", "║x║", ""}));
  std::string blank(10, ' ');
  EXPECT_EQ(testing_support::read_file(path("out.txt")), blank + "\r\n" + cp437("╔═╗ café  ") + "\r\n" + cp437("║x║       ") + "\r\n" +
                                      blank + "\r\n");
}

TEST_F(EditorScreenTest, TheOtherCommandsOpenTheirWindowsAndAct) {
  struct Case {
    const char* what;
    Script keys;        // after the cursor went to line 1, column 2
    const char* title;  // shown on the way
    std::vector<std::string> form;
    bool changes = true;  // Alt-Q then asks before it leaves
  };
  const std::vector<std::string> start_form = {"Name:", "", "", ""};
  std::vector<Case> cases;
  cases.push_back({"field markers in", Script() << KB_F3 << 'y', "Insert Field Markers",
                   {"Name:~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~"}});
  cases.push_back({"auto number here", Script() << CTRL_N << 'U', " Modify Auto Number ", {"Name:", "  00001"}});
  cases.push_back({"the date", Script() << KB_HOME << 6 << 'd' << '0', "Select Date Format", {"Name:", "12/20/26"}});
  cases.push_back({"notepad copy and paste",
                   Script() << KB_UP << KB_HOME << alt_key('S') << KB_RIGHT << alt_key('E') << alt_key('N') << 'c'
                            << KB_DOWN << KB_DOWN << alt_key('N') << 'f',
                   "Notepad", {"Name:", "", " Na"}});
  cases.push_back({"overlay grid", Script() << alt_key('Y') << 'y', "Add CFO Grid",
                   {"........", "........", "........", "........"}});
  cases.push_back({"clear", Script() << KB_F9 << 'y', "Clear Form", {"", "", "", ""}});
  cases.push_back({"resize", Script() << KB_F2 << KB_CTRL_BACKSPACE << "2" << KB_ENTER << KB_ENTER, "Resize Form",
                   {"Name:", ""}});
  cases.push_back({"box around a block",
                   Script() << alt_key('S') << KB_DOWN << KB_DOWN << KB_RIGHT << KB_RIGHT << alt_key('E') << CTRL_B
                            << 'y',
                   "Draw Box Using Marked Block", {"Name:", "  ┌─┐", "  │ │", "  └─┘"}});
  cases.push_back({"grid in a block",
                   Script() << alt_key('S') << KB_DOWN << KB_DOWN << KB_RIGHT << KB_RIGHT << KB_RIGHT << KB_RIGHT
                            << alt_key('E') << alt_key('K') << KB_CTRL_BACKSPACE << "1" << KB_ENTER
                            << KB_CTRL_BACKSPACE << "2" << KB_ENTER,
                   "Draw Grid Using Marked Block", {"Name:", "  ┌─┬─┐", "  ├─┼─┤", "  └─┴─┘"}});
  cases.push_back({"underline a block",
                   Script() << KB_UP << KB_HOME << alt_key('S') << KB_RIGHT << alt_key('E') << 1 << "u" << KB_ENTER,
                   " Add Attributes to Marked Block ", {"Name:"}});
  cases.push_back({"form information", Script() << alt_key('I') << KB_ENTER, " Form Information ", {"Name:"}, false});
  cases.push_back({"message level", Script() << CTRL_V << '0' << alt_key('D'), " Alter Default Message Level ",
                   {"Name:"}, false});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(start_form, 8);
    Script s;
    s << KB_DOWN << KB_RIGHT << KB_RIGHT;
    s.keys.insert(s.keys.end(), c.keys.keys.begin(), c.keys.keys.end());
    s << alt_key('Q');
    if (c.changes) s << 'y';
    run(s);
    EXPECT_TRUE(shown(c.title)) << c.title;
    std::vector<std::string> want = c.form;
    want.resize(static_cast<size_t>(form.line_count));
    EXPECT_EQ(form_text(), want);
  }
  // Ctrl-A put the underline on the two letters of the block, and only there.
  start(start_form, 8);
  Script underline;
  underline << alt_key('S') << KB_RIGHT << alt_key('E') << 1 << "u" << KB_ENTER << alt_key('Q') << 'y';
  run(underline);
  EXPECT_EQ(forms::form_attr(0, 0), forms::ATTR_UNDERLINE);
  EXPECT_EQ(forms::form_attr(0, 1), forms::ATTR_UNDERLINE);
  EXPECT_EQ(forms::form_attr(0, 2), 0);
}

TEST_F(EditorScreenTest, SaveExitAsksTheDescriptionAndTheFileName) {
  start({"Name:"}, 10);
  Script s;
  // Unchanged: "Save anyway", answered N, leaves without saving.
  s << KB_F10 << 'n';
  run(s);
  EXPECT_TRUE(shown("Form was not changed.  Save anyway"));
  EXPECT_FALSE(file_exists(path("people.frm")));

  // Ctrl-S: the description and the file selector; editing goes on.
  start({"Name:"}, 10);
  Script save;
  save << KB_END << "!" << CTRL_S << "People" << KB_ENTER << "people" << KB_ENTER << alt_key('Q');
  run(save);
  EXPECT_TRUE(shown("Enter form description:"));
  EXPECT_TRUE(shown("Save Form File"));
  ASSERT_TRUE(file_exists(path("people.frm")));
  EXPECT_EQ(forms::form_read_description(path("people.frm")), "People");
  EXPECT_EQ(forms::workspace.form_path, path("people"));
  // Once saved, the form's name stands on line 0.
  EXPECT_EQ(row(last(), 0), "Form name: people  Size: 1Lx10C");
  // F10 on the changed form: both answers as offered save it under its
  // own name, without the question for a file that exists, and end.
  Script again;
  again << KB_HOME << "?" << KB_F10 << KB_ENTER << KB_ENTER;
  run(again);
  forms::form_file_close();
  ASSERT_EQ(forms::form_load(path("people")), forms::LOAD_OK);
  EXPECT_EQ(line_text(0), "?ame:    !");
}

TEST_F(EditorScreenTest, OnlyTheCellsAKeyChangedAreDrawnAgain) {
  start_blank(40, 100);
  ScreenUi screen_ui;
  EditorScreen screen(screen_ui);
  screen.start();
  screen.draw();
  // A mark on the screen that no command drew: it stays until the view moves.
  video().at(10, 50) = make_cell('#', 7);
  EXPECT_TRUE(screen.key('x'));
  screen.draw();
  EXPECT_EQ(cell_char(video().at(1, 0)), 'x');
  EXPECT_EQ(cell_char(video().at(10, 50)), '#');
  EXPECT_EQ(SnapshotKeys::text(video(), 24, 0, 22), "Line:  1  Column:  2  ");
  for (int i = 0; i < 79; ++i) screen.key(KB_RIGHT);
  screen.draw();
  EXPECT_NE(form.first_column, 0);
  EXPECT_EQ(cell_char(video().at(10, 50)), ' ');
  EXPECT_EQ(SnapshotKeys::text(video(), 24, 17, 3), " 81");
}

TEST_F(EditorScreenTest, TheCharacterChartFitsTheScreenWithItsHelpAndValue) {
  start_blank(2, 10);
  Script s;
  s << alt_key('A') << KB_RIGHT << KB_DOWN << KB_F2 << KB_ENTER << alt_key('Q') << 'y';
  run(s);
  // ! moved to " (34), then down a row to 45 (-).
  EXPECT_EQ(line_text(0), "-");
  const Video& chart = before(2);
  EXPECT_NE(row(chart, 0).find("Alternate Character Lookup"), std::string::npos);
  // Row 1 holds ! to +, one every seven columns; the last row 253 to 255.
  EXPECT_EQ(SnapshotKeys::text(chart, 1, 4, 1), "!");
  EXPECT_EQ(SnapshotKeys::text(chart, 1, 10, 3), cp437("│\"│"));
  EXPECT_EQ(SnapshotKeys::text(chart, 2, 10, 3), cp437(" - "));
  EXPECT_EQ(SnapshotKeys::text(chart, 21, 4, 1), "\xFD");
  EXPECT_EQ(SnapshotKeys::text(chart, 21, 18, 1), "\xFF");
  EXPECT_EQ(row(chart, 22), "║ Move the box over a character using the keypad cursor keys and press enter   ║");
  EXPECT_EQ(row(chart, 23), "║ to select it.  Use Escape to exit without making a selection.  F1 for help.  ║");
  EXPECT_NE(row(chart, 24).find("Selected ASCII character's decimal value: 34 "), std::string::npos);
  EXPECT_NE(row(chart, 24).find("hex value: 22"), std::string::npos);
  EXPECT_NE(row(before(3), 24).find("decimal value: 45 "), std::string::npos);
  // The selected character's box is in the highlight colour.
  EXPECT_EQ(SnapshotKeys::attr(chart, 1, 12) >> 4, ui::colours().second_bg);
  EXPECT_EQ(SnapshotKeys::attr(chart, 1, 4) >> 4, ui::colours().alt_bg);
}

}  // namespace
}  // namespace editor_test
