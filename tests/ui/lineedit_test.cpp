// The line editor's rules, the multi-field prompt's navigation and the
// one-field prompt.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/keycodes.h"
#include "platform/memory.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::shot_text;

namespace {

// Runs the line editor in a small window with scripted keys and checks the ending key, the text,
// the cursor position and the screens KeyScript kept. edit() does a whole round and cleans up, so
// it suits tables of cases; tests that need the screen afterwards call open_window and edit_line
// themselves. PromptTest builds on this fixture for the prompts made of several such fields.
class LineEditTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Turns the screen blanker off, so that it cannot change the screens being compared.
    ui::settings.blank_minutes = 0;
  }
  // A window whose inside starts at row 6, column 11; the field starts at
  // inside column 2 and has room columns to the right border.
  void open_window(int room) {
    // With room 30 the right border falls on 10 + 1 + 2 + 30 = column 43, which leaves columns 13
    // to 42 for the field. The field itself is on screen row 7.
    window_create(OPEN_PLAIN, 5, 10, 0x1F, BORDER_DOUBLE, 0x1E, 10 + 1 + 2 + room + 1 - 1, 9, &win);
    window_show(&win);
    window_goto(1, 2, &win);
  }
  struct Result {
    int key;
    std::string text;
    int pos;
  };
  // pos is the starting cursor position; edit_line updates this local copy, and the result carries
  // it back. The window is opened and freed within the call, so a test may call this repeatedly.
  Result edit(const std::string& start, std::initializer_list<uint16_t> ks, int max_len, int pos = 0,
              const char* allowed = nullptr, int room = 30) {
    open_window(room);
    char buffer[128] = {};
    // The buffer is zeroed and at most 127 characters are copied, so it always ends in a zero.
    // max_len has to stay below 128.
    std::strncpy(buffer, start.c_str(), sizeof buffer - 1);
    script = KeyScript();
    script.keys(ks);
    set_keys(&script);
    const int key = edit_line(max_len, pos, allowed, buffer);
    set_keys(&keys);
    window_hide(&win);
    window_free(&win);
    return {key, buffer, pos};
  }
  Window win;
  KeyScript script;
};

}  // namespace

TEST_F(LineEditTest, TypingRules) {
  struct Case {
    const char* start;
    std::initializer_list<uint16_t> keys;
    int max_len;
    const char* text;
    const char* why;
  };
  // The cursor starts at position 0 in each case, where the first typed character replaces the
  // whole text; cases that want other behaviour move first. In the full field of 3, both 'x' and
  // 'y' are ignored in insert mode, while overwriting turns the C into x.
  const Case cases[] = {
      {"ABC", {'x', KB_ENTER}, 10, "x", "the first key at the start types over the whole text"},
      {"ABC", {KB_RIGHT, 'x', KB_ENTER}, 10, "AxC", "after a move it overwrites one character"},
      {"ABC", {KB_END, 'x', 'y', KB_ENTER}, 10, "ABCxy", "at the end it appends"},
      {"ABC", {KB_INS, KB_RIGHT, 'x', KB_ENTER}, 10, "AxBC", "insert mode inserts"},
      {"ABC", {KB_INS, KB_END, 'x', KB_HOME, 'y', KB_ENTER}, 3, "ABC", "insert mode ignores keys on a full field"},
      {"ABC", {KB_END, 'x', KB_ENTER}, 3, "ABx", "overwrite at the end of a full field replaces the last"},
      {"ABC", {KB_END, KB_BACKSPACE, KB_ENTER}, 10, "AB", "Backspace deletes before the cursor"},
      {"ABC", {KB_BACKSPACE, KB_ENTER}, 10, "ABC", "Backspace at the start does nothing"},
      {"ABC", {KB_DEL, KB_ENTER}, 10, "BC", "Del deletes under the cursor"},
      {"ABC", {KB_END, KB_DEL, KB_ENTER}, 10, "ABC", "Del at the end does nothing"},
      {"ABCD", {KB_RIGHT, KB_CTRL_ENTER, KB_ENTER}, 10, "A", "Ctrl+Enter deletes to the end"},
      {"ABCD", {KB_END, KB_CTRL_BACKSPACE, 'z', KB_ENTER}, 10, "z", "Ctrl+Backspace deletes all"},
      {"AB", {KB_RIGHT, KB_RIGHT, KB_RIGHT, 'c', KB_ENTER}, 10, "ABc", "Right stops at the end of the text"},
      {"", {0xB3, 0xEE, KB_ENTER}, 10, "\xB3\xEE", "line graphics and Greek are typing"},
  };
  for (const Case& c : cases) {
    const Result r = edit(c.start, c.keys, c.max_len);
    EXPECT_EQ(r.key, KB_ENTER) << c.why;
    EXPECT_EQ(r.text, c.text) << c.why;
  }
  // Codes outside the printable ranges end editing with the key.
  for (uint16_t k : {uint16_t{0x80}, uint16_t{0xAF}, uint16_t{0xEF}, uint16_t{0xFF}, uint16_t{KB_F2}}) {
    // 0xEF is the neighbour of 0xEE, which the table above accepts as typing. Unlike Esc, these
    // keys keep what was typed, so the 'c' stays.
    const Result r = edit("ab", {KB_END, 'c', k}, 10);
    EXPECT_EQ(r.key, k);
    EXPECT_EQ(r.text, "abc");
  }
}

TEST_F(LineEditTest, KeysItDoesNotHandleEndItAndEscKeepsTheText) {
  // A character outside the allowed set is not swallowed: it ends the edit and is returned, so the
  // caller can act on it.
  Result r = edit("12", {KB_END, 'a'}, 5, 0, "0123456789");
  EXPECT_EQ(r.key, 'a');
  EXPECT_EQ(r.text, "12");
  EXPECT_EQ(r.pos, 2);
  r = edit("12", {KB_END, '3', KB_F2}, 5, 0, "0123456789");
  EXPECT_EQ(r.key, KB_F2);
  EXPECT_EQ(r.text, "123");

  open_window(30);
  char text[11] = "ABC";
  int pos = 0;
  script = KeyScript();
  script.keys({'x', 'y', KB_ESC});
  set_keys(&script);
  // On screen the 'x' replaces ABC and the 'y' follows it, but Esc must leave the caller's text as
  // it was.
  EXPECT_EQ(edit_line(10, pos, nullptr, text), KB_ESC);
  set_keys(&keys);
  EXPECT_STREQ(text, "ABC");
  EXPECT_EQ(text_at(7, 13, 11), std::string(11, ' '));  // shown blank after Esc
  // The test's own window is still shown here, so ui_depth does not count it.
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(LineEditTest, TheFieldShowsItsFreeRoomAndTheInsertCursor) {
  open_window(30);
  char text[11] = "AB";
  int pos = 0;
  script = KeyScript();
  script.keys({KB_INS, KB_ENTER});
  set_keys(&script);
  edit_line(10, pos, nullptr, text);
  set_keys(&keys);
  const Video& first = script.shots[0];
  // Two characters and eight filler marks make up the ten positions of max_len; the eleventh
  // column stays blank.
  EXPECT_EQ(shot_text(first, 7, 13, 11), "AB\x16\x16\x16\x16\x16\x16\x16\x16 ");
  EXPECT_EQ(testing_support::shot_attr(first, 7, 13), 0x1E);
  EXPECT_EQ(first.cursor_row, 7);
  EXPECT_EQ(first.cursor_col, 13);
  EXPECT_TRUE(first.cursor_visible());
  // The second shot is taken when Enter is read, after Ins has taken effect.
  EXPECT_EQ(script.shots[1].cursor_start, 0);  // block cursor in insert mode
  EXPECT_EQ(text_at(7, 13, 11), "AB         ");  // drawn plain at the end
}

TEST_F(LineEditTest, LongTextsScrollToKeepTheCursorVisible) {
  const std::string long_text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";  // 60
  open_window(21);  // 20 visible columns
  char text[81];
  std::strcpy(text, long_text.c_str());
  int pos = 0;
  script = KeyScript();
  script.keys({KB_END, KB_HOME, KB_ENTER});
  set_keys(&script);
  edit_line(80, pos, nullptr, text);
  set_keys(&keys);
  const Video& at_end = script.shots[1];
  // At the end the cursor stands at position 60, after the last character. The 20 columns then
  // show positions 41 to 60: 19 characters and one filler mark, with the cursor in the last
  // column.
  EXPECT_EQ(shot_text(at_end, 7, 13, 20), long_text.substr(41) + "\x16");
  EXPECT_EQ(at_end.cursor_col, 13 + 19);
  const Video& at_home = script.shots[2];
  EXPECT_EQ(shot_text(at_home, 7, 13, 20), long_text.substr(0, 20));
  EXPECT_EQ(at_home.cursor_col, 13);
}

TEST_F(LineEditTest, WordMoves) {
  struct Case {
    int start;
    std::initializer_list<uint16_t> keys;
    int pos;
  };
  // The words of "alpha beta" start at 0 and 6, and the text ends at 10. From 8, Ctrl+Left first
  // goes to the start of the same word; Ctrl+Right from the last word goes to the end of the text.
  const Case cases[] = {
      {8, {KB_CTRL_LEFT, KB_ENTER}, 6},
      {8, {KB_CTRL_LEFT, KB_CTRL_LEFT, KB_ENTER}, 0},
      {0, {KB_CTRL_RIGHT, KB_ENTER}, 6},
      {0, {KB_CTRL_RIGHT, KB_CTRL_RIGHT, KB_ENTER}, 10},
      {3, {KB_HOME, KB_END, KB_ENTER}, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(edit("alpha beta", c.keys, 20, c.start).pos, c.pos) << c.start;
}

TEST_F(LineEditTest, EditUntilDropsOtherKeys) {
  open_window(30);
  char text[11] = "ab";
  script = KeyScript();
  script.keys({KB_F2, KB_END, 'c', KB_F3, KB_UP});
  set_keys(&script);
  // F2 and F3 would end edit_line; here they are dropped and editing goes on with the text kept,
  // until Up.
  EXPECT_EQ(edit_line_until(10, 1, KB_UP, 0, 0, 0, nullptr, text), KB_UP);
  set_keys(&keys);
  EXPECT_STREQ(text, "abc");
}

namespace {

class PromptTest : public LineEditTest {
 protected:
  char a[11] = "one";
  char b[11] = "two";
  char c[11] = "three";
  // dialog_open gets no count, so the fourth element stays unfilled to end the list.
  DialogField fields[4];
  void SetUp() override {
    LineEditTest::SetUp();
    DialogField* f = fields;
    f[0].row = 1, f[0].col = 1, f[0].max_len = 10, f[0].label = "First", f[0].value = a;
    f[1].row = 2, f[1].col = 1, f[1].max_len = 10, f[1].label = "Second", f[1].value = b;
    // This field has no label, so its value starts right at the field's column.
    f[2].row = 3, f[2].col = 1, f[2].max_len = 10, f[2].value = c;
  }
};

}  // namespace

TEST_F(PromptTest, OpensCentredWithLabelsValuesAndTheBorderHint) {
  fill_pattern();
  ASSERT_EQ(dialog_open(5, 50, fields, "Names"), 0);
  // Rows 6..14, columns 14..65.
  EXPECT_EQ(char_at(6, 14), 0xC9);
  EXPECT_EQ(char_at(14, 65), 0xBC);
  EXPECT_EQ(text_at(6, 36, 9), "\x10 Names \x11");
  // Field row 1, column 1 lands on screen row 8, column 16; the value follows the label and ": ".
  EXPECT_EQ(text_at(8, 16, 10), "First: one");
  EXPECT_EQ(text_at(9, 16, 11), "Second: two");
  EXPECT_EQ(text_at(10, 16, 5), "three");
  EXPECT_EQ(text_at(14, 16, 28), " ESC to abort, F10 to enter ");
  EXPECT_EQ(attr_at(8, 16), message_attr());
  // 3 is the row of the last field.
  EXPECT_EQ(message_row, 3);

  const Video before = video();
  DialogField other[2];
  char v[5] = "";
  other[0].max_len = 4, other[0].value = v;
  // Only one prompt can be up at a time: a second is refused with -1 and must not touch a single
  // screen cell.
  EXPECT_EQ(dialog_open(3, 40, other, "Other"), -1);
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(video().cells), std::end(video().cells)));

  // A message while the prompt is up goes below its fields.
  keys.type({' '});
  error_box("Nothing there");
  EXPECT_EQ(attr_at(6, 14), message_border_attr());
  dialog_close(fields);
  EXPECT_FALSE(work_window_shown());
}

TEST_F(PromptTest, FieldsAreWalkedWithTabArrowsAndControlKeys) {
  struct Case {
    std::initializer_list<uint16_t> keys;
    int result;
    const char* a;
    const char* b;
    const char* c;
  };
  // In the first case Up wraps to the third field, 'z' replaces "three", and Enter on that last
  // field accepts. In the last case Tab has already left the first field with 'x' in it, so Esc
  // must restore fields left earlier, not just the current one.
  const Case cases[] = {
      {{KB_UP, 'z', KB_ENTER}, 0, "one", "two", "z"},                    // Up from the first wraps to the last
      {{KB_ENTER, KB_ENTER, KB_ENTER}, 0, "one", "two", "three"},        // Enter on the last accepts
      {{KB_TAB, KB_TAB, KB_TAB, 'q', KB_F10}, 0, "q", "two", "three"},  // Tab from the last to the first
      {{KB_CTRL_END, KB_SHIFT_TAB, 'm', KB_F10}, 0, "one", "m", "three"},
      {{KB_DOWN, KB_CTRL_HOME, 'h', KB_F10}, 0, "h", "two", "three"},
      {{'x', KB_TAB, 'y', KB_ESC}, 27, "one", "two", "three"},           // Esc puts every value back
  };
  // The prompt edits these buffers in place, so they are refilled before each case.
  for (const Case& cs : cases) {
    std::strcpy(a, "one");
    std::strcpy(b, "two");
    std::strcpy(c, "three");
    ASSERT_EQ(dialog_open(5, 50, fields, "Names"), 0);
    script = KeyScript();
    script.keys(cs.keys);
    set_keys(&script);
    const int r = dialog_run(fields);
    set_keys(&keys);
    EXPECT_EQ(r, cs.result);
    EXPECT_STREQ(a, cs.a);
    EXPECT_STREQ(b, cs.b);
    EXPECT_STREQ(c, cs.c);
    // After Esc dialog_run has already closed the prompt; only after 0 does the caller close it.
    if (r == 0) dialog_close(fields);
    EXPECT_FALSE(work_window_shown());
  }
}

TEST_F(PromptTest, OtherKeysReturnFromEditAndBeepInRun) {
  ASSERT_EQ(dialog_open(5, 50, fields, "Names"), 0);
  keys.type({KB_TAB, KB_F3});
  EXPECT_EQ(dialog_edit(fields), KB_F3);
  EXPECT_EQ(dialog_current_field(), 1);  // the caller calls again on the same field
  // dialog_run goes on in the second field, where dialog_edit stopped: F4 only rings the bell, and
  // 'w' replaces "two".
  keys.type({KB_F4, 'w', KB_F10});
  const int bells = display.bells();
  EXPECT_EQ(dialog_run(fields), 0);
  EXPECT_EQ(display.bells(), bells + 1);
  EXPECT_STREQ(b, "w");
  dialog_close(fields);
}

TEST_F(PromptTest, PromptLineAcceptsTrimsAndEscapes) {
  char value[21] = "old   ";
  script = KeyScript();
  // The trailing blanks are trimmed before editing, so End stands right after "old"; otherwise the
  // result would be "old   s".
  script.keys({KB_END, 's', KB_ENTER});
  set_keys(&script);
  EXPECT_EQ(prompt_line(20, value, "New name of the thing", "Rename"), 0);
  set_keys(&keys);
  EXPECT_STREQ(value, "olds");
  const Video& shown = script.shots[0];
  // Width 40: rows 6..14, columns 18..59; label at row 1, field at row 3.
  EXPECT_EQ(shot_text(shown, 8, 21, 21), "New name of the thing");
  EXPECT_EQ(shot_text(shown, 10, 21, 3), "old");
  EXPECT_EQ(shot_text(shown, 6, 35, 10), "\x10 Rename \x11");

  keys.type({'x', KB_ESC});
  // Esc gives -10 here, not the 27 of dialog_run, and the 'x' is dropped.
  EXPECT_EQ(prompt_line(20, value, "Name", "Rename"), -10);
  EXPECT_STREQ(value, "olds");
  EXPECT_FALSE(work_window_shown());
}

TEST_F(PromptTest, WithoutMemoryTheEditorAndThePromptSaySoAndLeaveNothingOpen) {
  open_window(30);
  char text[11] = "ABC";
  int pos = 0;
  keys.type({' '});  // the key that ends the message
  // Switched on only after the window is up, so that the failure hits the editor. The message has
  // to appear while allocation still fails.
  platform::mem_fail_from(1);
  EXPECT_EQ(edit_line(10, pos, nullptr, text), -6);
  platform::mem_fail_from(0);
  EXPECT_STREQ(text, "ABC");
  window_hide(&win);
  window_free(&win);

  keys.type({' '});
  platform::mem_fail_from(2);  // the first backup is had, the second not
  EXPECT_EQ(dialog_open(5, 50, fields, "Names"), -6);
  platform::mem_fail_from(0);
  EXPECT_FALSE(work_window_shown());
  // The first field did get its backup, so this shows that the failure path clears the pointer
  // again.
  EXPECT_EQ(fields[0].backup, nullptr);
  EXPECT_EQ(ui_depth(), 0);
  // Both spaces were read, so both failures really showed a message.
  EXPECT_EQ(keys.left(), 0u);
}
