// Pick lists: size and place, sorting, keys and scrolling, the key hook.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "platform/memory.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "ui/colours.h"
#include "ui/picklist.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::shot_attr;
using testing_support::shot_text;

namespace {

// run() feeds a list from a key script and keeps both the returned index and the chosen text. The
// shots show the list as it stood when each key was read, so shots[1] is the picture after the
// first key has been handled.
class PickListTest : public testing_support::ScreenTest {
 protected:
  // Numbers below 10 get a leading zero, so names up to 99 have the same length and keep the same
  // order when sorted as text.
  std::vector<std::string> numbered(int n, const std::string& prefix = "item") {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    return v;
  }
  // The result is emptied first, so that a text left from an earlier run cannot pass for this one.
  // The items go in by reference because a hook may add to them.
  int run(std::vector<std::string>& items, std::initializer_list<uint16_t> ks, const char* h1 = nullptr,
          const char* h2 = nullptr, bool sort = false, const PickKeyHook& hook = nullptr) {
    script = KeyScript();
    script.keys(ks);
    set_keys(&script);
    result.clear();
    const int r = pick_list(sort, hook, &result, items, h1, h2, "Pick");
    set_keys(&keys);
    return r;
  }
  // The highlighted row of a shot, by its attribute.
  int highlighted_row(const Video& v, int col) {
    // Looks at one column only, so the column given must lie inside the list. The topmost match
    // counts, and -1 means that no row has the highlight colours.
    for (int r = 0; r < SCREEN_ROWS; ++r)
      if (shot_attr(v, r, col) == make_attr(ui::colours().second_bg, ui::colours().main_fg)) return r;
    return -1;
  }
  KeyScript script;
  std::string result;
};

}  // namespace

TEST_F(PickListTest, ThirtyItemsShowEighteenRowsFewerWithHeaders) {
  auto items = numbered(30);
  EXPECT_EQ(run(items, {KB_ENTER}), 0);
  const Video& plain = script.shots[0];
  // Width 6 + 5 = 11, at least 16: columns 32..48; rows 0..21.
  EXPECT_EQ(platform::cell_char(plain.at(0, 32)), 0xC9);
  EXPECT_EQ(platform::cell_char(plain.at(21, 48)), 0xBC);
  // Eighteen items fill rows 2 to 19, so the last one in view is item17.
  EXPECT_EQ(shot_text(plain, 2, 33, 7), " item00");
  EXPECT_EQ(shot_text(plain, 19, 33, 7), " item17");
  EXPECT_EQ(highlighted_row(plain, 34), 2);
  EXPECT_EQ(result, "item00");

  auto again = numbered(30);
  EXPECT_EQ(run(again, {KB_ESC}, "  Name", "/some/where/*.dbf"), PICK_ESCAPE);
  const Video& headed = script.shots[0];
  // The search path makes it 17 + 5 wide: columns 29..51.
  EXPECT_EQ(shot_text(headed, 2, 30, 18), " /some/where/*.dbf");
  EXPECT_EQ(shot_text(headed, 3, 30, 6), "  Name");
  // A double line closes the headers. It is the third of the header lines taken from the 18 rows.
  EXPECT_EQ(platform::cell_char(headed.at(4, 30)), 0xCD);
  EXPECT_EQ(platform::cell_char(headed.at(4, 50)), 0xCD);
  EXPECT_EQ(shot_text(headed, 5, 30, 7), " item00");
  EXPECT_EQ(shot_text(headed, 19, 30, 7), " item14");  // 18 - 3 header lines = 15 rows
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(PickListTest, MovesScrollAndLetters) {
  struct Case {
    std::initializer_list<uint16_t> keys;
    int chosen;
  };
  // The numbers are places in a list of 22 item names followed by 8 mark names, which makes the
  // first M number 22. End and then PgUp goes back one page: 29 - 18 = 11.
  const Case cases[] = {
      {{KB_DOWN, KB_DOWN, KB_ENTER}, 2},
      {{KB_UP, KB_ENTER}, 0},                  // stops at the first
      {{KB_END, KB_DOWN, KB_ENTER}, 29},       // and at the last
      {{KB_END, KB_HOME, KB_ENTER}, 0},
      {{KB_PGDN, KB_ENTER}, 18},               // a page of 18 rows
      {{KB_PGDN, KB_PGDN, KB_ENTER}, 29},      // the view can move only to 12: then the last
      {{KB_END, KB_PGUP, KB_ENTER}, 11},
      {{KB_DOWN, KB_PGUP, KB_ENTER}, 0},       // the view cannot move up: the first
      {{'M', KB_ENTER}, 22},                   // the first starting with M
      {{KB_LEFT, KB_RIGHT, KB_ENTER}, 0},
  };
  for (const Case& c : cases) {
    // Built anew for each case, as the list is handed over by reference.
    auto items = numbered(22, "item");
    auto more = numbered(8, "mark");
    items.insert(items.end(), more.begin(), more.end());
    EXPECT_EQ(run(items, c.keys), c.chosen);
  }
  auto items = numbered(30);
  const int bells = display.bells();
  // Both keys leave the highlight where it was, so Enter still picks the first item.
  EXPECT_EQ(run(items, {'Z', KB_F5, KB_ENTER}), 0);  // no such letter, no such key: beeps
  EXPECT_EQ(display.bells(), bells + 2);

  items = numbered(30);
  run(items, {KB_END, KB_ENTER});
  // shots[1] was taken when Enter was read, after End had scrolled the view. The last item is on
  // the lowest row and highlighted.
  EXPECT_EQ(shot_text(script.shots[1], 19, 33, 7), " item29");  // scrolled to show the last
  EXPECT_EQ(highlighted_row(script.shots[1], 34), 19);
}

TEST_F(PickListTest, SortingFoldsCapitalsAndPutsHighBytesLast) {
  // 0xAF has to be compared as 175, above the letters; as a signed char it would be negative and
  // come first.
  std::vector<std::string> items = {"beta", "\xAF/dir", "Alpha", "gamma", "alpha2", "Beta1"};
  // Three steps down reach the fourth name shown, Beta1. The result is 5, its place in the
  // unsorted vector, so a caller can use it as an index there.
  EXPECT_EQ(run(items, {KB_DOWN, KB_DOWN, KB_DOWN, KB_ENTER}, nullptr, nullptr, true), 5);  // the index in items
  EXPECT_EQ(result, "Beta1");
  const Video& v = script.shots[0];
  std::vector<std::string> shown;
  for (int r = 8; r < 14; ++r) shown.push_back(shot_text(v, r, 34, 6));  // six rows from row 6
  EXPECT_EQ(shown, (std::vector<std::string>{"Alpha ", "alpha2", "beta  ", "Beta1 ", "gamma ", "\xAF/dir "}));
}

TEST_F(PickListTest, TheKeyHookSeesOtherKeysAndCanReopenOrClose) {
  std::vector<std::string> items = {"one", "two"};
  std::vector<uint16_t> seen;
  // The casts give the returns the same type, int, which a lambda without a written return type
  // needs.
  const PickKeyHook hook = [&seen](uint16_t k, PickListState& s) {
    seen.push_back(k);
    if (k == 'A') {
      // This changes the caller's own vector through the state. PICK_REOPEN then has the list
      // shown again with the new item in it.
      s.items->push_back("added");
      return static_cast<int>(PICK_REOPEN);
    }
    if (k == 'X') return static_cast<int>(PICK_CLOSE_15);
    if (k == 'Q') return static_cast<int>(PICK_CLOSE_1);
    return 0;
  };
  // After the reopening, End reaches number 2, the added item. The vector keeps its three items
  // for the runs below.
  EXPECT_EQ(run(items, {KB_DOWN, 'A', KB_END, KB_ENTER}, nullptr, nullptr, false, hook), 2);
  EXPECT_EQ(result, "added");
  EXPECT_EQ(seen, (std::vector<uint16_t>{'A'}));  // the movement keys never reach the hook
  EXPECT_EQ(run(items, {'X'}, nullptr, nullptr, false, hook), PICK_HOOK_CLOSED);
  EXPECT_EQ(run(items, {'Q'}, nullptr, nullptr, false, hook), -1);
  std::vector<std::string> none;
  // With no items there is nothing to wait for: -1 comes back without a key.
  EXPECT_EQ(pick_list(false, nullptr, &result, none, nullptr, nullptr, "Empty"), -1);
  keys.type({' '});  // for the message
  // Allocations fail from the first one on until the call with 0. The list reports this in a
  // message, which uses up the blank queued above, and returns -1.
  platform::mem_fail_from(1);
  EXPECT_EQ(pick_list(false, nullptr, &result, items, nullptr, nullptr, "No memory"), -1);
  platform::mem_fail_from(0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(ui_depth(), 0);
}
