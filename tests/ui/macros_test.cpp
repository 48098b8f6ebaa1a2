// Keystroke macros through their screens: recording, writing to a key,
// replacing a record in place, showing, sorting, the 1000-key limit, the
// start-up macro, another macro file and the file errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/faulty_files.h"
#include "platform/keycodes.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/macros.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::MacroDef;
using testing_support::shot_attr;
using testing_support::shot_row;
using testing_support::shot_text;
using testing_support::text_keys;

namespace {

// A fake clock that keeps the screen each time the program sleeps on it,
// to see what is shown only for a few ticks.
class SnapClock final : public Clock {
 public:
  uint32_t ticks() override { return ticks_; }
  DateTime now() override { return {2026, 12, 20, 12, 0, 0, 0}; }
  // The screen is saved before the time moves on, so a shot shows what stood there during the
  // wait. The call returns at once, and time passes only through these calls, which keeps a run
  // repeatable.
  void sleep_ticks(uint32_t n) override {
    shots.push_back(video());
    ticks_ += n;
  }
  std::vector<Video> shots;

 private:
  uint32_t ticks_ = 0;
};

// Valid for n from 1 to 10. The codes lie 0x100 apart from 0x5400, so shift_f(10) is 0x5400 + 9 *
// 0x100 = 0x5D00; an n of 11 would give 0x5E00, which is Ctrl+F1.
constexpr uint16_t shift_f(int n) { return static_cast<uint16_t>(KB_SHIFT_F1 + (n - 1) * 0x100); }

// The macro file starts out absent; a test that needs one writes it at path first. Scripted keys
// are put in with use() and taken out with done(), after which get_key() reads the fixture's own
// keys again, where type() and type_ahead() put theirs.
class MacrosTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    path = dir.file("quorl.mac");
    keyboard.macro_file_path = path;
    ui::settings.blank_minutes = 0;
  }
  // Only the address is handed over, so the script has to outlive its use: call done() or use()
  // another one before it goes out of scope.
  void use(KeyScript& s) { set_keys(&s); }
  void done() { set_keys(&keys); }
  // The shot in which a row shows text, or nullptr.
  static const Video* shot_with(const std::vector<Video>& shots, const std::string& text) {
    // The earliest matching shot wins. The result points into shots and is good only while that
    // vector lives; calls that pass a temporary such as {*menu} may therefore only compare it with
    // nullptr.
    for (const Video& v : shots)
      for (int r = 0; r < SCREEN_ROWS; ++r)
        if (shot_row(v, r).find(text) != std::string::npos) return &v;
    return nullptr;
  }
  testing_support::TempDir dir;
  std::string path;
};

}  // namespace

TEST(MacroKeys, TheTableHasTheHundredAndTwoKeysInOrderWithTheirNames) {
  const MacroKey* t = macro_key_table();
  // An entry with code 0 ends the table, so it is counted up to there.
  int n = 0;
  while (t[n].code) ++n;
  ASSERT_EQ(n, 102);
  struct Case {
    int at;
    uint16_t code;
    const char* name;
  };
  // The positions are the edges of the runs: 10 Shift+F keys, 10 digits, 26 letters, 10
  // Alt+digits, 26 Alt+letters, 10 Alt+F and 10 Ctrl+F keys, 102 together. Alt+0 comes before
  // Alt+1 in the table although its code is the higher one, so the order is not that of the codes.
  const Case cases[] = {{0, 0x5400, "Shift+F1"},          {9, 0x5D00, "Shift+F10"},
                        {10, '0', "Ctrl+O then 0"},        {20, 'A', "Ctrl+O then A"},
                        {46, 0x8100, "Ctrl+O then Alt+0"}, {47, 0x7800, "Ctrl+O then Alt+1"},
                        {56, 0x1E00, "Ctrl+O then Alt+A"}, {81, 0x2C00, "Ctrl+O then Alt+Z"},
                        {82, 0x6800, "Ctrl+O then Alt+F1"}, {92, 0x5E00, "Ctrl+O then Ctrl+F1"},
                        {101, 0x6700, "Ctrl+O then Ctrl+F10"}};
  for (const Case& c : cases) {
    EXPECT_EQ(t[c.at].code, c.code) << c.at;
    EXPECT_STREQ(t[c.at].name, c.name);
  }
  // A key that can hold no macro has no name; the null result is how callers tell it apart.
  EXPECT_EQ(macro_key_name(KB_F1), nullptr);
}

TEST(MacroRecords, TheImageIsTheFileLayout) {
  MacroRecord r;
  r.key = 0x5400;
  std::snprintf(r.description, sizeof r.description, "%s", "hello");
  r.count = 2;
  r.keys[0] = 'h';
  r.keys[1] = KB_F10;
  uint8_t image[MACRO_RECORD_SIZE];
  macro_to_image(r, image);
  // Numbers are stored low byte first, so key 0x5400 becomes 00 54. The description starts at byte
  // 6, the count at 58 and the keys at 60, two bytes for a key; the second key is therefore at 62
  // and 63. Moving any of these would make existing macro files unreadable.
  EXPECT_EQ(image[4], 0x00);
  EXPECT_EQ(image[5], 0x54);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image + 6)), "hello");
  EXPECT_EQ(image[58], 2);
  EXPECT_EQ(image[59], 0);
  EXPECT_EQ(image[60], 'h');
  EXPECT_EQ(image[62], 0x00);
  EXPECT_EQ(image[63], 0x44);
  MacroRecord back;
  macro_from_image(image, back);
  EXPECT_EQ(back.key, r.key);
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.keys[1], KB_F10);
}

TEST_F(MacrosTest, RecordWriteToShiftF1AndPlayBack) {
  SnapClock snaps;
  // The recording notices stand only while the program sleeps and no key is read, so they are
  // caught by this clock and not by the key script.
  set_clock(&snaps);
  KeyScript s;
  s.key(KB_ALT_EQUALS).key('r');               // the menu, Record
  s.keys({'h', KB_DOWN, 'i'});                 // recorded and passed on
  s.key(KB_ALT_EQUALS);                        // stop: the menu again
  s.key('w').key('1').text("greeting").key(KB_ENTER);  // write to Shift+F1
  s.key('e').key('z');                         // leave the menu; an ordinary key
  use(s);
  // One call can use up several scripted keys: this one goes through the menu and its 'r' before
  // it returns the 'h'. The fourth call likewise stops the recording, fills in the write screen
  // and leaves the menu before it returns 'z'.
  EXPECT_EQ(get_key(), 'h');
  EXPECT_TRUE(keyboard.recording);
  EXPECT_EQ(get_key(), KB_DOWN);
  EXPECT_EQ(get_key(), 'i');
  EXPECT_EQ(get_key(), 'z');
  done();
  // The snapshot clock is a local of this test, so the fixture's clock goes back before it is
  // destroyed.
  set_clock(&clock);
  EXPECT_FALSE(keyboard.recording);

  const Video* menu = shot_with(s.shots, "Your selection (RWSCNE)?");
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(shot_with({*menu}, "\x10 Macro Menu \x11"), nullptr);
  EXPECT_NE(shot_with({*menu}, "R  Record a Macro"), nullptr);
  // The box counts from the first key recorded; the second keystroke is picked to show that the
  // number moves.
  const Video* box = shot_with(snaps.shots, "Recording keystroke 2 of 1000");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(shot_text(*box, 11, 22, 20), "\xC9\xCD Recording Macro \xCD");
  EXPECT_EQ(shot_text(*box, 12, 23, 30), " Recording keystroke 2 of 1000");
  EXPECT_NE(shot_with(snaps.shots, "Starting to record keystrokes for macro."), nullptr);
  EXPECT_NE(shot_with(snaps.shots, "No further keystrokes will be recorded!"), nullptr);
  const Video* write = shot_with(s.shots, "Press the key to attach the macro to: Shift+F1");
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(shot_text(*write, 4, 28, 25), " Write Macro Information ");
  EXPECT_EQ(shot_text(*write, 5, 1, 67), " Additional information is required before your macro can be saved.");
  EXPECT_EQ(shot_text(*write, 12, 1, 66), " Important!  For Shift F1-F10 press 123456789 or 0=10             ");
  EXPECT_EQ(shot_attr(*write, 12, 5), make_attr(ui::colours().second_bg, ui::colours().main_fg));

  const auto records = testing_support::read_macro_file(path);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].key, shift_f(1));
  EXPECT_STREQ(records[0].description, "greeting");
  // Neither the Alt+= that stopped the recording nor the menu keys after it belong to the macro,
  // so three keys are stored.
  EXPECT_EQ(std::vector<uint16_t>(records[0].keys, records[0].keys + records[0].count),
            (std::vector<uint16_t>{'h', KB_DOWN, 'i'}));

  // With the script gone, the macro key is typed on the fixture's keyboard. Shift+F1 itself is not
  // returned; its three keys come in its place, and 'x' follows once they are used up.
  keys.type_ahead({shift_f(1), 'x'});
  std::vector<uint16_t> played;
  for (int i = 0; i < 4; ++i) played.push_back(get_key());
  EXPECT_EQ(played, (std::vector<uint16_t>{'h', KB_DOWN, 'i', 'x'}));
}

TEST_F(MacrosTest, WritingAKeyThatHasAMacroReplacesItsRecordInPlace) {
  // The record to be replaced is the middle one, so a write that landed at the start or at the end
  // of the file would show in its neighbours.
  testing_support::write_macro_file(path, {{shift_f(2), "two", {'2'}}, {shift_f(5), "old five", text_keys("old")},
                                           {'A', "ctrl-o a", {'a'}}});
  const auto size = std::filesystem::file_size(path);
  keyboard.recording_buffer[0] = 'n';
  keyboard.recording_buffer[1] = 'e';
  keyboard.recording_buffer[2] = 'w';
  // The recording buffer ends at a zero key, which is what gives the new record its count of 3.
  keyboard.recording_buffer[3] = 0;
  ASSERT_TRUE(macro_write(shift_f(5), "new five"));
  EXPECT_EQ(std::filesystem::file_size(path), size);
  const auto records = testing_support::read_macro_file(path);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].key, shift_f(2));
  EXPECT_EQ(records[1].key, shift_f(5));
  EXPECT_STREQ(records[1].description, "new five");
  EXPECT_EQ(records[1].count, 3);
  EXPECT_EQ(records[1].keys[0], 'n');
  EXPECT_EQ(records[2].key, 'A');

  ASSERT_TRUE(macro_write(0x1E00, "alt a"));  // a new key goes at the end
  EXPECT_EQ(std::filesystem::file_size(path), size + MACRO_RECORD_SIZE);
}

TEST_F(MacrosTest, TheWriteScreenRefusesOtherKeysAndGoesBackWithUp) {
  KeyScript s(&clock);
  s.key(KB_F1).key(' ');  // F1 itself opens the manual; then a key ends it
  s.key(KB_F2).key(' ');  // not a macro key: abandoned after a key
  use(s);
  uint16_t key = 0;
  std::string description;
  EXPECT_FALSE(macro_write_screen(key, description));
  const Video* invalid = shot_with(s.shots, "Press the key to attach the macro to: Invalid key!");
  ASSERT_NE(invalid, nullptr);
  EXPECT_NE(shot_with({*invalid}, "Press any key to abandon the operation."), nullptr);

  KeyScript t(&clock);
  // The 'b' picks Ctrl+O then B and moves on to the description. Up returns to the key, where '0'
  // picks Shift+F10 instead. The text typed before is kept, so End goes behind "first", " try"
  // completes it and F10 accepts the screen.
  t.key('b').text("first").key(KB_UP).key('0').key(KB_END).text(" try").key(KB_F10);
  use(t);
  description = "";
  EXPECT_TRUE(macro_write_screen(key, description));
  done();
  EXPECT_EQ(key, shift_f(10));
  EXPECT_EQ(description, "first try");
  EXPECT_NE(shot_with(t.shots, "Press the key to attach the macro to: Ctrl+O then B"), nullptr);
  EXPECT_NE(shot_with(t.shots, "Press the key to attach the macro to: Shift+F10"), nullptr);
}

TEST_F(MacrosTest, ShowNamesPagesAfterNineteenAndMarksUnknownKeys) {
  std::vector<MacroDef> macros;
  // The 20 macros sit on A to T. With the stray F1 after them there are 21 records: 19 on the
  // first page, rows 3 to 21, and 2 on the second.
  for (int i = 0; i < 20; ++i) macros.push_back({static_cast<uint16_t>('A' + i), "macro " + std::to_string(i), {'x'}});
  macros.push_back({KB_F1, "stray", {'x'}});
  testing_support::write_macro_file(path, macros);
  KeyScript s(&clock);
  s.key(' ').key(' ');
  use(s);
  macro_show_names();
  done();
  ASSERT_EQ(s.shots.size(), 2u);
  const Video& first = s.shots[0];
  // Builds a line as the list prints it: 2 blanks, 20 for the key, 3 blanks and 50 for the
  // description, 75 columns in all. The padding is compared too, so text left over from the page
  // before would be noticed.
  auto line = [](const char* key, const char* description) {
    char text[100];
    std::snprintf(text, sizeof text, "  %-20s   %-50s", key, description);
    return std::string(text);
  };
  EXPECT_EQ(shot_text(first, 0, 2, 24), " Show Macro Information ");
  EXPECT_EQ(shot_text(first, 1, 1, 59), "      Key To Press                     Description of Macro");
  EXPECT_EQ(shot_text(first, 3, 1, 75), line("Ctrl+O then A", "macro 0"));
  EXPECT_EQ(shot_text(first, 21, 1, 75), line("Ctrl+O then S", "macro 18"));
  EXPECT_EQ(shot_text(first, 23, 1, 51), "  Press any key to continue.  Press Esc to exit... ");
  const Video& second = s.shots[1];
  EXPECT_EQ(shot_text(second, 3, 1, 75), line("Ctrl+O then T", "macro 19"));
  // F1 can hold no macro and so has no name; the record is reported in its place and not skipped.
  EXPECT_EQ(shot_text(second, 4, 1, 41), " *** Unknown key stored in macro file ***");
  EXPECT_EQ(shot_text(second, 6, 1, 28), "  Press any key to continue.");
}

TEST_F(MacrosTest, SortOrdersTheFileByKeyInPlace) {
  // The records are out of order at both ends and in the middle, and their descriptions tell them
  // apart after sorting.
  testing_support::write_macro_file(path, {{shift_f(3), "s3", {'3'}}, {shift_f(1), "s1", {'1'}},
                                           {'A', "a", {'a'}}, {shift_f(2), "s2", {'2'}}, {0x1E00, "alt a", {'t'}}});
  KeyScript s(&clock);
  use(s);
  macro_sort();
  done();
  const auto records = testing_support::read_macro_file(path);
  std::vector<std::string> order;
  for (const auto& r : records) order.push_back(r.description);
  // The order is that of the key codes, not of the table of macro keys: 'A' is 0x41, Alt+A 0x1E00,
  // then 0x5400, 0x5500 and 0x5600 for Shift+F1 to F3. The table has the Shift+F keys first.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "alt a", "s1", "s2", "s3"}));
}

TEST_F(MacrosTest, TheThousandthKeyIsKeptAndTheNextEndsTheRecordingWithABeep) {
  KeyScript s(&clock);
  s.key(KB_ALT_EQUALS).key('r');
  for (int i = 0; i < 1000; ++i) s.key('a');
  s.key('b');    // the one too many: recording stops, the menu opens
  s.key(KB_ESC).key('c');
  use(s);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(get_key(), 'a') << i;
  // The bells are counted just before the call that meets the key too many, so a beep from earlier
  // cannot pass for the one expected.
  const int bells = display.bells();
  // This call takes the 'b', which is neither recorded nor returned, then the Esc that closes the
  // menu, and returns the 'c'.
  EXPECT_EQ(get_key(), 'c');
  done();
  EXPECT_FALSE(keyboard.recording);
  EXPECT_EQ(keyboard.recorded, 1000);
  EXPECT_GT(display.bells(), bells);
  EXPECT_NE(shot_with(s.shots, "Your selection (RWSCNE)?"), nullptr);
}

TEST_F(MacrosTest, TheStartUpMacroPlaysWhenTheFileHasOne) {
  // The start-up macro is the one on Shift+F10. The Shift+F1 record ahead of it shows that it is
  // found by its key and not by its place in the file.
  testing_support::write_macro_file(path, {{shift_f(1), "one", {'1'}}, {shift_f(10), "start", text_keys("go")}});
  macro_autostart();
  EXPECT_EQ(get_key(), 'g');
  EXPECT_EQ(get_key(), 'o');
  std::filesystem::remove(path);
  macro_autostart();  // no file: nothing, no message
  keys.type({'q'});
  EXPECT_EQ(get_key(), 'q');
}

TEST_F(MacrosTest, NewMacroFileKeepsTheCaseOfThePath) {
  KeyScript s(&clock);
  s.key(KB_ALT_EQUALS).key('n').key(KB_CTRL_BACKSPACE).text("/tmp/Work\\Sales.mac").key(KB_ENTER).key('e').key('k');
  use(s);
  EXPECT_EQ(get_key(), 'k');
  done();
  // The backslash has become a slash, while the capitals of "Work" and "Sales" stay, since they
  // matter in file names on Linux.
  EXPECT_EQ(keyboard.macro_file_path, "/tmp/Work/Sales.mac");
  EXPECT_NE(shot_with(s.shots, "Macro file? "), nullptr);
}

TEST_F(MacrosTest, FileErrorsShowTheirPages) {
  keyboard.macro_file_path = dir.file("missing-dir/quorl.mac");
  KeyScript s(&clock);
  s.key(' ');
  use(s);
  EXPECT_FALSE(macro_write(shift_f(1), "x"));
  const Video* page = shot_with(s.shots, "File error while trying to save to macro file.  Operation unsuccessful!");
  ASSERT_NE(page, nullptr);
  EXPECT_NE(shot_with({*page}, "\x10 File Error \x11"), nullptr);
  // The page names the file that failed, so the path is checked along with the message.
  EXPECT_NE(shot_with({*page}, "File: " + keyboard.macro_file_path), nullptr);

  keyboard.macro_file_path = dir.path();  // a directory cannot be read as records
  KeyScript t(&clock);
  t.key(' ');
  use(t);
  MacroRecord r;
  EXPECT_FALSE(macro_load(shift_f(1), r));
  done();
  EXPECT_NE(shot_with(t.shots, "File error while trying to read macro file."), nullptr);
}

namespace {

// Macros that lead back to their own key: each plays once where its key is
// met inside itself, as deep as macros may nest, and the program goes on
// with what the user types.
TEST_F(MacrosTest, AMacroThatPlaysItselfIsNotStartedAgainInsideItself) {
  const uint16_t CTRL_O_A = 'A';
  struct Case {
    const char* what;
    std::vector<MacroDef> file;
    uint16_t start;                  // the macro key typed (0: the start-up macro)
    std::vector<uint16_t> expected;  // the keys read, then what was typed after
  };
  // The remainder closes the ring: n = 9 gives '9' and Shift+F10, n = 10 gives '0' and Shift+F1.
  // Without a limit on nesting this chain would never end.
  std::vector<MacroDef> chain;  // Shift+F1 .. Shift+F10, each a digit and the next key
  for (int n = 1; n <= 10; ++n)
    chain.push_back({shift_f(n), "chain", {static_cast<uint16_t>('0' + n % 10), shift_f(n % 10 + 1)}});
  const Case cases[] = {
      {"Shift+F10 holding only Shift+F10, at start-up", {{shift_f(10), "self", {shift_f(10)}}}, 0, {'z'}},
      {"Shift+F10 holding itself between keys, at start-up",
       {{shift_f(10), "self", {'a', shift_f(10), 'b'}}},
       0,
       {'a', 'b', 'z'}},
      {"a cycle through two keys",
       {{shift_f(1), "one", {'1', shift_f(2)}}, {shift_f(2), "two", {'2', shift_f(1)}}},
       shift_f(1),
       {'1', '2', 'z'}},
      {"a cycle through a Ctrl+O macro", {{CTRL_O_A, "a", {'x', KB_CTRL_O, 'a'}}}, KB_CTRL_O, {'x', 'z'}},
      // Ten macros each starting the next: eight play, one inside the
      // other, and the ninth key is not expanded.
      {"a chain deeper than macros may nest", chain, shift_f(1), {'1', '2', '3', '4', '5', '6', '7', '8', 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::write_macro_file(path, c.file);
    // The macro is started in one of three ways: at start-up, by Ctrl+O and its letter as two
    // keys, or by a single Shift+F key.
    if (c.start == 0) {
      macro_autostart();
    } else if (c.start == KB_CTRL_O) {
      keys.type_ahead({KB_CTRL_O, 'a'});
    } else {
      keys.type_ahead({c.start});
    }
    std::vector<uint16_t> got;
    // Reads all the expected keys but the last. The 'z' is typed only after that, so the last read
    // shows whether the macro really is finished: a key still to come from it would turn up in
    // place of the 'z'. Where only 'z' is expected, this loop reads nothing.
    for (size_t i = 0; i + 1 < c.expected.size(); ++i) got.push_back(get_key());
    keys.type({'z'});
    got.push_back(get_key());
    EXPECT_EQ(got, c.expected);
    EXPECT_FALSE(keyboard.playing);
    // The macros cut short must also have given back their nesting levels; a level left over would
    // lower the depth open to the next case.
    EXPECT_EQ(keyboard.nesting, 0);
  }
}

// Only the real Shift+F keys are macro keys: a code between them that no
// key sends (one a macro file may hold) is read as it is.
TEST_F(MacrosTest, OnlyTheRealShiftFKeysPlayMacros) {
  // 0x5441 lies between Shift+F1 at 0x5400 and Shift+F2 at 0x5500. It gets a record of its own, so
  // a plain range check on the codes would play it and return 'n'.
  testing_support::write_macro_file(path, {{shift_f(1), "odd", {0x5441, 'x'}}, {0x5441, "never", {'n'}}});
  keys.type_ahead({shift_f(1)});
  EXPECT_EQ(get_key(), 0x5441);
  EXPECT_EQ(get_key(), 'x');
  EXPECT_FALSE(keyboard.playing);
}

// A macro that opens the macro menu stops playing there: the menu reads
// the user's keys, and the rest of the macro is dropped.
TEST_F(MacrosTest, AMacroThatOpensTheMacroMenuStopsPlayingThere) {
  testing_support::write_macro_file(path, {{shift_f(1), "menu", {'a', KB_ALT_EQUALS, 'r', 'b'}}});
  KeyScript s(&clock);
  // The user's 'e' leaves the menu and 'z' is the next ordinary key. Had the macro gone on, its
  // 'r' would have started a recording.
  s.key(shift_f(1)).key('e').key('z');
  use(s);
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), 'z');
  done();
  EXPECT_FALSE(keyboard.recording);
  EXPECT_FALSE(keyboard.playing);
  EXPECT_NE(shot_with(s.shots, "Your selection (RWSCNE)?"), nullptr);
}

}  // namespace

namespace {

// The macro file is read and written through the files layer: a call that
// fails there shows the File Error page of reading or of saving.
TEST_F(MacrosTest, FaultsOfTheFilesLayerReachTheMacroFile) {
  testing_support::write_macro_file(path, {{shift_f(1), "one", {'1'}}});
  struct Case {
    FileOp op;
    const char* message;
  };
  const Case cases[] = {
      {FileOp::read, "File error while trying to read macro file."},
      {FileOp::write, "File error while trying to save to macro file.  Operation unsuccessful!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The wrapper stands in front of the files layer in use and is made anew for each case, so a
    // fault set in one case cannot reach the next.
    FaultyFiles faulty(files());
    Files* previous = set_files(&faulty);
    faulty.fail(c.op, 1, EACCES);
    KeyScript s(&clock);
    s.key(' ');
    use(s);
    MacroRecord r;
    // The write goes to Shift+F2, which has no record in the file, so it is the adding of a record
    // that fails here.
    EXPECT_FALSE(c.op == FileOp::read ? macro_load(shift_f(1), r) : macro_write(shift_f(2), "two"));
    done();
    // The wrapper ends with this pass of the loop, so the previous layer has to be back before
    // then.
    set_files(previous);
    EXPECT_NE(shot_with(s.shots, c.message), nullptr);
  }
}

}  // namespace
