// The input field's editing keys, and how it is drawn.
#include <gtest/gtest.h>

#include "bulletin/field.h"
#include "tests/bulletin/helpers.h"

namespace bulletin::test {
namespace {

// Checks the field's editing on two levels: field_key, fed directly from a table of key sequences,
// and edit_field, which reads scripted keys and draws on a screen. The text, the cursor position
// and the insert flag belong to the caller and are carried from key to key by reference. In the
// drawing test ScriptedKeys copies the screen before it hands out each key, so seen[n] shows the
// effect of the first n keys.
struct Edit {
  const char* name;
  int max;
  const char* start;           // field contents before the keys
  std::vector<int> keys;       // the cursor starts at 0
  const char* text;            // afterwards
  int pos;
  FieldStep last;
};

// Characters of a string as keys.
std::vector<int> typed(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
// Appends typed characters to a list of key codes. The left side has to be spelled
// std::vector<int>{...}, because a bare braced list cannot be an operand of +.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Field, EditingKeys) {
  const int L = KB_LEFT, R = KB_RIGHT;
  const Edit cases[] = {
      {"typing", 8, "", typed("abc"), "abc", 3, FieldStep::editing},
      {"over the old text", 8, "hello", typed("J"), "Jello", 1, FieldStep::editing},
      {"the maximum length holds", 4, "", typed("123456"), "1234", 4, FieldStep::editing},
      {"right turns the end into a blank", 8, "ab", {R, R, R}, "ab ", 3, FieldStep::editing},
      {"left takes the blank back", 8, "ab", {R, R, R, L}, "ab", 2, FieldStep::editing},
      {"right stops at the maximum", 3, "", {R, R, R, R, R}, "   ", 3, FieldStep::editing},
      {"left stops at the start", 8, "ab", {L, L}, "ab", 0, FieldStep::editing},
      {"insert shifts right and loses the last", 4, "abcd", std::vector<int>{R, R, KB_INS} + typed("X"),
       "abXc", 3, FieldStep::editing},
      {"insert into a short text", 8, "ac", std::vector<int>{R, KB_INS} + typed("b"), "abc", 2,
       FieldStep::editing},
      {"del closes the gap", 8, "abcd", {R, KB_DEL}, "acd", 1, FieldStep::editing},
      {"del at the end does nothing", 8, "ab", {R, R, KB_DEL}, "ab", 2, FieldStep::editing},
      {"backspace deletes to the left", 8, "abc", {R, R, R, KB_BACKSPACE}, "ab", 2,
       FieldStep::editing},
      {"backspace at the start does nothing", 8, "abc", {KB_BACKSPACE}, "abc", 0,
       FieldStep::editing},
      {"home clears", 8, "abc", {R, KB_HOME}, "", 0, FieldStep::editing},
      {"end clears", 8, "abc", {R, KB_END}, "", 0, FieldStep::editing},
      {"control keys and other keys are ignored", 8, "", {9, 10, 26, KB_UP, kb_function(1)},
       "", 0, FieldStep::editing},
      {"code 28 is a character", 8, "", {28}, "\x1c", 1, FieldStep::editing},
      {"a code page byte", 8, "", {0x82}, "\x82", 1, FieldStep::editing},
      {"enter accepts", 8, "ab", {KB_ENTER}, "ab", 0, FieldStep::accepted},
      {"esc clears and cancels", 8, "ab", {R, KB_ESC}, "", 0, FieldStep::cancelled},
  };
  for (const Edit& c : cases) {
    InputBuffer b = make_input_buffer(c.max);
    field_set(b, c.start);
    int pos = 0;
    // Each row starts in overtype mode. J typed at the start of "hello" gives "Jello" this way;
    // with insert on it would give "Jhello".
    bool insert = false;
    FieldStep step = FieldStep::editing;
    // Each key overwrites step, so the table's last field is compared with the result of the final
    // key alone.
    for (int k : c.keys) step = field_key(b, pos, insert, k);
    EXPECT_EQ(field_text(b), c.text) << c.name;
    EXPECT_EQ(pos, c.pos) << c.name;
    EXPECT_EQ(step, c.last) << c.name;
    // The counted layout: the length byte, the text, zeros to the end.
    EXPECT_EQ(b.bytes[0], c.max) << c.name;
    // With "abc" the text fills bytes 1 to 3 and the scan begins at byte 4. It catches characters
    // left behind when Del, Home or Esc shortens the text.
    for (std::size_t i = 1 + field_length(b); i < b.bytes.size(); ++i) {
      ASSERT_EQ(b.bytes[i], 0) << c.name << " byte " << i;
    }
  }
}

// The flag lives in the caller, so insert mode outlasts a single field_key call and a second Ins
// turns it off again.
TEST(Field, InsertModeIsToggledAndKept) {
  InputBuffer b = make_input_buffer(8);
  int pos = 0;
  bool insert = false;
  field_key(b, pos, insert, KB_INS);
  EXPECT_TRUE(insert);
  field_key(b, pos, insert, KB_INS);
  EXPECT_FALSE(insert);
}

TEST(Field, DrawnOverItsWidthWithTheCursorAtTheEditPoint) {
  Screen s;
  screen_reset(s);
  // A cell with its own colour directly left of the field; it must keep 0x1E, or the field was
  // drawn too far to the left.
  put_cell(s, 10, 4, 'q', 0x1E);
  // edit_field takes its place from the screen's cursor. With a maximum of 6 the field covers
  // columns 5 to 10, and column 11 is the first one outside.
  s.cursor_row = 10;
  s.cursor_col = 5;
  ScriptedKeys keys;
  keys.add({'a', 'b', KB_INS, KB_LEFT, KB_ENTER});
  InputBuffer b = make_input_buffer(6);
  bool insert = false;
  EXPECT_TRUE(edit_field(s, keys, b, insert));
  EXPECT_EQ(field_text(b), "ab");
  // One wait for each of the five keys. This is an ASSERT because the indexes into seen below
  // depend on it.
  ASSERT_EQ(keys.seen.size(), 5u);
  const Screen& first = keys.seen[0];
  for (int c = 5; c < 11; ++c) EXPECT_EQ(first.cells[10][c].attr, ATTR_FIELD) << c;
  EXPECT_EQ(first.cells[10][4].attr, 0x1E);
  EXPECT_EQ(first.cells[10][11].attr, ATTR_NORMAL);
  EXPECT_EQ(first.cursor_col, 5);
  EXPECT_EQ(first.cursor, CursorShape::underline);
  const Screen& typed2 = keys.seen[2];
  EXPECT_EQ(typed2.cells[10][5].ch, 'a');
  EXPECT_EQ(typed2.cells[10][6].ch, 'b');
  EXPECT_EQ(typed2.cursor_col, 7);
  EXPECT_EQ(keys.seen[3].cursor, CursorShape::block) << "insert mode shows a block";
  // Left was the fourth key: the cursor steps from column 7, behind "ab", back onto the b.
  EXPECT_EQ(keys.seen[4].cursor_col, 6);
  EXPECT_EQ(s.cursor, CursorShape::hidden) << "the cursor goes when the field closes";
}

}  // namespace
}  // namespace bulletin::test
