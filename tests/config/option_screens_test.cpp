// Config-Files, Config-Other and Config-Memory: their fields, what they
// refuse, and the bytes they leave in the saved settings file.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "config/option_screens.h"
#include "platform/keycodes.h"
#include "tests/config/config_screen_fixture.h"
#include "ui/screen.h"

using namespace config;
using namespace platform;
using testing_support::ConfigScreenTest;
using testing_support::KeyScript;
using testing_support::read_file;

namespace {

// Drives the configuration dialogs with scripted keys and checks what they leave behind: the
// screens drawn on the way, the bytes of the saved settings file and the configuration in memory.
// A dialog test queues its keys in a KeyScript, hands it over with use(), runs the dialog and then
// reads the file through the helpers below. File offsets are plain numbers, so a change to the
// record's layout has to be followed here.
class OptionScreensTest : public ConfigScreenTest {
 protected:
  // The saved file's bytes at offset.
  std::string saved(size_t offset, size_t n) const { return read_file(dir.file("quorl.cnf")).substr(offset, n); }
  // The cast keeps bytes above 127 positive. If the file ends before offset, substr throws
  // std::out_of_range, so a dialog that saved nothing fails the test here.
  int saved_byte(size_t offset) const { return static_cast<uint8_t>(saved(offset, 1)[0]); }
  // Low byte first: the bytes 44 and 1 read as 44 + 256 = 300.
  int saved_word(size_t offset) const { return saved_byte(offset) | saved_byte(offset + 1) << 8; }
};

// Moves to the next field, replaces its text with t (typing over it) and
// goes on.
KeyScript& field(KeyScript& s, const std::string& t) {
  // The cursor must already be in the field to fill. The Tab leaves it in the one after, so
  // successive calls fill successive fields.
  return s.key(KB_CTRL_BACKSPACE).text(t).key(KB_TAB);
}

}  // namespace

TEST_F(OptionScreensTest, FilesStoresTheDirectoryWithASlashAndTheAnswers) {
  KeyScript s(&clock);
  field(s, "/Data\\Sales");
  field(s, "n");
  field(s, "a");
  s.key(KB_F10).key(KB_ENTER);
  use(s);
  config_files_dialog();
  EXPECT_EQ(s.left(), 0u);
  // The screen wanted here holds the values from before the typing: descriptions still show Y
  // although the script answers A.
  const platform::Video* screen = shot_with(s.shots, "\x10 Configure File Options \x11");
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(shot_with({*screen}, "Database pathname: /tmp/"), nullptr);
  EXPECT_NE(shot_with({*screen}, "dBASE IV Memo files (Y/N): N"), nullptr);
  EXPECT_NE(shot_with({*screen}, "Include descriptions when listing files (Yes/No/Ask): Y"), nullptr);

  // Twelve characters and the closing zero byte make 13; the explicit length keeps std::string
  // from stopping at that zero. The typed backslash is stored as a slash, and one more is added at
  // the end.
  EXPECT_EQ(saved(3074, 13), std::string("/Data/Sales/\0", 13));  // database directory
  EXPECT_EQ(saved(2929, 13), std::string("/Data/Sales/\0", 13));  // form directory
  EXPECT_EQ(saved_byte(3229), 0);                                 // dBASE IV memo files
  EXPECT_EQ(saved_byte(3233), 2);                                 // descriptions: ask
  EXPECT_EQ(std::string(active_config.db_dir), "/Data/Sales/");

  struct Case { const char* typed; int stored; };
  // Both letter cases are taken. The memo answer was saved as N above and is now y, so its byte
  // has to turn from 0 to 1.
  for (const Case c : {Case{"Y", 1}, Case{"n", 0}, Case{"A", 2}}) {
    KeyScript t(&clock);
    t.key(KB_TAB).key(KB_CTRL_BACKSPACE).text("y").key(KB_TAB).key(KB_CTRL_BACKSPACE).text(c.typed);
    t.key(KB_F10).key(KB_ENTER);
    use(t);
    config_files_dialog();
    EXPECT_EQ(saved_byte(3233), c.stored) << c.typed;
    EXPECT_EQ(saved_byte(3229), 1) << c.typed;
  }
}

TEST_F(OptionScreensTest, OtherStoresEachAnswerAtItsPlace) {
  KeyScript s(&clock);
  field(s, "y");          // use deleted records
  field(s, "N");          // beep on error
  field(s, "n");          // beep on record save
  field(s, "N");          // auto recalc
  field(s, "2");          // help level
  field(s, "15");         // blank time
  field(s, "dd.mm.yy");   // date format
  s.key(KB_CTRL_BACKSPACE).text("Y").key(KB_F10).key(KB_ENTER);
  use(s);
  config_other_dialog();
  EXPECT_EQ(s.left(), 0u);
  const platform::Video* screen = shot_with(s.shots, "\x10 Configure Other Options \x11");
  ASSERT_NE(screen, nullptr);
  // Every default shown differs from the answer typed for it, such as help level 4 against 2, so a
  // default left in place cannot pass for the answer in the checks below.
  for (const char* label : {"Use deleted records (Y/N): N", "Beep on error (Y/N): Y", "Beep on record save (Y/N): Y",
                            "Auto Recalc (Y/N): Y", "Help level (0=least help, to 4=most help): 4",
                            "Screen blank time (in minutes, 0=never): 5", "User date format: MM/DD/YY",
                            "Network: Display records even when locked (Y/N): N"})
    EXPECT_NE(shot_with({*screen}, label), nullptr) << label;

  EXPECT_EQ(saved_byte(3219), 1);
  EXPECT_EQ(saved_byte(3230), 0);
  EXPECT_EQ(saved_byte(3231), 0);
  EXPECT_EQ(saved_byte(2782), 0);
  EXPECT_EQ(saved_word(2780), 2);
  EXPECT_EQ(saved_word(3236), 15);
  EXPECT_EQ(saved(3220, 9), std::string("DD.MM.YY\0", 9));
  EXPECT_EQ(saved_byte(3232), 1);
  EXPECT_FALSE(ui::beep_on_error);
}

TEST_F(OptionScreensTest, FieldsRefuseCharactersTheyDoNotTake) {
  // Letters in the blank time, a 5 as help level, a blank in the date
  // format and an X as yes/no each beep and are left out.
  KeyScript s(&clock);
  // The old text is cleared before the x is refused, which leaves the field empty.
  field(s, "x");
  field(s, "Q");
  // Passes over beep on record save and auto recalc to reach the help level.
  s.key(KB_TAB).key(KB_TAB);
  field(s, "5");
  field(s, "1a2");
  field(s, "YY MM");
  s.key(KB_F10).key(KB_ENTER);
  use(s);
  config_other_dialog();
  EXPECT_EQ(s.left(), 0u);
  EXPECT_EQ(saved_byte(3219), 0) << "an emptied yes/no field is no";
  // Beep on error starts as Y, so this 0 comes from the emptied field and not from a kept default.
  EXPECT_EQ(saved_byte(3230), 0);
  EXPECT_EQ(saved_word(2780), 0) << "an emptied help level";
  EXPECT_EQ(saved_word(3236), 12);
  EXPECT_EQ(saved(3220, 5), std::string("YYMM\0", 5));
}

TEST_F(OptionScreensTest, EscLeavesEverythingAsItWas) {
  const ConfigRecord before = edit_config;
  for (void (*command)() : {config_files_dialog, config_other_dialog, config_memory_dialog}) {
    KeyScript s(&clock);
    s.text("9").key(KB_TAB).text("n").key(KB_ESC);
    use(s);
    command();
    EXPECT_EQ(s.left(), 0u);
    // The snapshot covers the whole record and is taken once, so a change by one dialog also shows
    // after the next.
    EXPECT_EQ(std::memcmp(&edit_config, &before, sizeof before), 0);
    EXPECT_EQ(read_file(dir.file("quorl.cnf")), "");
  }
}

TEST_F(OptionScreensTest, MemoryChecksTheSizesInOrder) {
  struct Case { int height, width; const char* refusal; };
  // Height is checked first, then width, then the product: 0 x 0 is refused for its height, 999 x
  // 59 for its width. Near the limit, 258 x 254 = 65532 and 999 x 65 = 64935 pass, while 999 x 66
  // = 65934 is refused.
  const Case cases[] = {
      {63, 100, "Invalid Max Form Height"}, {1000, 60, "Invalid Max Form Height"}, {64, 59, "Invalid Max Form Width"},
      {64, 255, "Invalid Max Form Width"},  {0, 0, "Invalid Max Form Height"},     {999, 59, "Invalid Max Form Width"},
      {300, 254, "Invalid form dimensions.  Height x Width\n must be less than or equal to 65535"},
      {999, 66, "Invalid form dimensions.  Height x Width\n must be less than or equal to 65535"},
      {255, 254, nullptr}, {999, 65, nullptr}, {64, 60, nullptr}, {258, 254, nullptr},
  };
  for (const Case& c : cases) {
    const char* r = form_size_refusal(c.height, c.width);
    // A null result means the sizes are accepted. It is turned into an empty text because
    // std::string cannot be built from a null pointer.
    EXPECT_EQ(r ? std::string(r) : "", c.refusal ? c.refusal : "") << c.height << " x " << c.width;
  }
}

TEST_F(OptionScreensTest, MemoryRefusesTooLargeAFormAndKeepsTheTypedValues) {
  KeyScript s(&clock);
  field(s, "300");
  field(s, "254");
  s.key(KB_F10).key(' ');  // refused: the message, then back in the prompt
  // Filling two fields left the cursor in the third, so two steps back reach the height. The width
  // is not typed again: 254 has to survive the refusal, and 255 x 254 = 64770 is accepted.
  s.key(KB_SHIFT_TAB).key(KB_SHIFT_TAB);
  field(s, "255");
  s.key(KB_TAB).key(KB_CTRL_BACKSPACE).text("y");
  s.key(KB_TAB).key(KB_CTRL_BACKSPACE).text("Y");
  s.key(KB_TAB).key(KB_CTRL_BACKSPACE).text("n");
  s.key(KB_TAB).key(KB_CTRL_BACKSPACE).text("d");
  s.key(KB_F10).key(KB_ENTER);
  use(s);
  config_memory_dialog();
  EXPECT_EQ(s.left(), 0u);
  const platform::Video* refused = shot_with(s.shots, "ERROR: Invalid form dimensions.  Height x Width");
  ASSERT_NE(refused, nullptr);
  EXPECT_NE(shot_with({*refused}, "must be less than or equal to 65535."), nullptr);
  EXPECT_NE(shot_with({*refused}, "Max Form Height (64-999): 300"), nullptr);
  EXPECT_NE(shot_with({*refused}, "Max Form Width (60-254): 254"), nullptr);
  EXPECT_NE(shot_with(s.shots, "\x10 Configure Memory \x11"), nullptr);
  EXPECT_NE(shot_with(s.shots, "Swap QUORL out of memory before running memo editor (Y/N): N"), nullptr);
  EXPECT_NE(shot_with(s.shots, "Swap QUORL out of memory before running DOS shell (Y/N): N"), nullptr);
  EXPECT_NE(shot_with(s.shots, "Use Expanded Memory (EMS) for swapping (Y/N): Y"), nullptr);
  EXPECT_NE(shot_with(s.shots, "Swap drive: "), nullptr);

  // The record's order is not the screen's: EMS, shell, memo editor and drive take bytes 8 to 11,
  // and the two sizes follow as words.
  EXPECT_EQ(saved_word(12), 255);
  EXPECT_EQ(saved_word(14), 254);
  EXPECT_EQ(saved_byte(10), 1);   // swap before the memo editor
  EXPECT_EQ(saved_byte(9), 1);    // swap before the shell
  EXPECT_EQ(saved_byte(8), 0);    // EMS
  EXPECT_EQ(saved_byte(11), 'd'); // the drive letter as typed
  EXPECT_EQ(active_config.max_form_lines, 255);
}
