// The auto-number setup and its limits, the message level and the form
// information window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "editor/settings.h"
#include "forms/form_file.h"
#include "platform/keycodes.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {
namespace {

using namespace editor;
using forms::form;

// The setup window's answers are queued in ui.window_keys before the command is pressed, and what
// it printed is read back from ui.window_text.
class SettingsTest : public EditorTest {
 protected:
  // Clears the window text first, so a later find sees this command's output alone. The keys go
  // behind those still queued, so a key that an earlier command left unread would be taken first.
  void auto_number(std::initializer_list<uint16_t> keys) {
    ui.window_text.clear();
    ui.window_keys.insert(ui.window_keys.end(), keys);
    press(auto_number_setup);
  }
  // The digits a save would store for the counter.
  static std::string saved_digits() {
    // form_file_image sets at to the digits' offset in the image, so it has to run before the
    // string is cut out.
    int32_t at = 0;
    const std::vector<uint8_t> image = forms::form_file_image(&at);
    return std::string(image.begin() + at, image.begin() + at + form.auto_number.width);
  }
};

TEST_F(SettingsTest, UsePlacesTheAutoNumberAtTheCursorWhenItFits) {
  start({"", "No.       ", ""}, 10);
  go(1, 4);
  auto_number({'u', 'U'});  // upper-case only
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_NE(ui.window_text.find("\n L Change the default length from 5"
                                "\n\n Status: Auto number function is not active."
                                "\n\n Press your selection (U, C, or L)? "),
            std::string::npos);
  // A reference, not a copy: the checks after C and Escape below see the form as it is then.
  const forms::AutoNumber& a = form.auto_number;
  EXPECT_EQ(a.present, 1);
  EXPECT_EQ(a.line, 2);
  EXPECT_EQ(a.column, 5);
  EXPECT_STREQ(a.digits, "00001");
  EXPECT_EQ(line_text(1), "No. 00001");
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(saved_digits(), "00001");

  auto_number({'C'});
  // The status is printed before the key is read, so it still says active although C has cleared
  // the number by the time present is checked.
  EXPECT_NE(ui.window_text.find("Status: Auto number is active at line 2 column 5 with 00001."), std::string::npos);
  EXPECT_EQ(a.present, 0);
  auto_number({platform::KB_ESC});
  EXPECT_EQ(a.present, 0);
}

TEST_F(SettingsTest, UseRefusesAPlaceTooCloseToTheRightEdge) {
  start_blank(2, 10);
  // Five digits fit from column 5 (the last five), not from column 6.
  go(0, 6);
  // U is refused, since 6 + 5 = 11 columns are more than the form's 10; the blank answers the "any
  // key" prompt.
  auto_number({'U', ' '});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_NE(ui.window_text.find("\n\n  Not enough space to place auto number here!\n\n  Press any key to continue."),
            std::string::npos);
  EXPECT_EQ(form.auto_number.present, 0);
  EXPECT_FALSE(st.modified);
  go(0, 5);
  auto_number({'U'});
  EXPECT_EQ(form.auto_number.present, 1);
  EXPECT_EQ(line_text(0), "     00001");
}

TEST_F(SettingsTest, LengthTakesTwoToNineDigits) {
  start_blank(2, 12);
  struct Case {
    uint16_t key;
    int width;
    const char* digits;
  };
  // The order matters to the check after the loop: 9 comes just before 4, so the last window
  // reports an old width of 9. In each round 0, 1 and x are refused with a beep before the valid
  // digit.
  for (const Case c : {Case{'2', 2, "01"}, Case{'9', 9, "000000001"}, Case{'4', 4, "0001"}}) {
    auto_number({'L', '0', '1', 'x', c.key});
    EXPECT_EQ(ui.beeps, 3);
    ui.beeps = 0;
    EXPECT_EQ(form.auto_number.width, c.width);
    EXPECT_STREQ(form.auto_number.digits, c.digits);
  }
  EXPECT_NE(ui.window_text.find("\n\n  Old auto number field width was 9.\n  New auto number width (2-9)? "),
            std::string::npos);
  // Without an auto number in the form no cell changes.
  EXPECT_EQ(form_text(), (std::vector<std::string>{"", ""}));
  auto_number({'L', platform::KB_ESC});
  EXPECT_EQ(form.auto_number.width, 4);
}

TEST_F(SettingsTest, ANewLengthOfANumberInUseGoesWhereTheNumberStands) {
  start({"Invoice", "text after"}, 14);
  // "Invoice " fills columns 0 to 7, so five digits from column 8 end at column 12 of a form whose
  // last column is 13.
  go(0, 8);
  auto_number({'U'});
  EXPECT_EQ(line_text(0), "Invoice 00001");
  EXPECT_EQ(form.auto_number.column, 9);
  // Shorter: the new digits where the number is, the rest of the old ones
  // blanked; the digits a save takes are the ones shown.
  go(1, 0);
  auto_number({'L', '3'});
  EXPECT_EQ(form_text(), (std::vector<std::string>{"Invoice 001", "text after"}));
  EXPECT_EQ(saved_digits(), "001");
  // Longer than the line leaves room for: refused, nothing changes.
  auto_number({'L', '7', ' '});
  // Seven digits from column 8 would need 15 columns and the form has 14; the blank in the keys
  // dismisses the refusal.
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(form.auto_number.width, 3);
  EXPECT_EQ(line_text(0), "Invoice 001");
  auto_number({'L', '4'});
  EXPECT_EQ(line_text(0), "Invoice 0001");
  EXPECT_EQ(saved_digits(), "0001");
}

TEST_F(SettingsTest, TheMessageLevelIsOneKeyFromZeroToFour) {
  start_blank(2, 8);
  st.message_level = 4;
  ui.window_keys = {'5', '2'};
  press(message_level);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(st.message_level, 2);
  // The window names 4 as the current default because it is printed before the 2 is taken.
  EXPECT_EQ(ui.window_text,
            "[ Alter Default Message Level ] Available message levels:\n   0 Limited help for commands"
            "\n   1-3 Increased help messages\n   4 Maximum help for commands\n Current default is: 4"
            "\n Which message level (0-4)? ");
  ui.window_keys = {platform::KB_ESC};
  press(message_level);
  EXPECT_EQ(st.message_level, 2);
}

TEST_F(SettingsTest, TheFormInformationTellsTheBlockTheLevelTheNumberAndThePrinter) {
  start_blank(10, 20);
  st.message_level = 3;
  std::strcpy(config::active_config.printer_name, "Generic (Plain ASCII)");
  config::active_config.printer_type = 'A';
  // Ports count from 0, so 1 is shown as LPT2.
  config::active_config.printer_port = 1;
  for (int i = 0; i < 4; ++i)
    std::snprintf(config::active_config.user_function_names[i], 50, "Function %d", i + 1);
  std::memcpy(form.print.print_options, "...6......", 10);
  form.print.copies = 2;
  form.print.lines_per_page = 66;
  form.print.font_number = 3;
  // Called directly, with no block and no number yet: the block line then says so, while the auto
  // number line is left out altogether.
  std::string text = form_information(st);
  EXPECT_NE(text.find("\n Block defaults are:  Block is not enabled."), std::string::npos);
  EXPECT_EQ(text.find("Auto number is set"), std::string::npos);
  mark(2, 3, 4, 5);
  go(1, 1);
  // Both commands read from this one queue: U places the number, and the blank is left for the
  // closing prompt of show_defaults.
  ui.window_keys = {'U', ' '};
  press(auto_number_setup);
  press(show_defaults);
  // The setup window's text comes first in window_text. The title is 20 characters long, so the
  // comparison starts right after it.
  text = ui.window_text.substr(ui.window_text.find("[ Form Information ]") + 20);
  EXPECT_EQ(text,
            "\n Block defaults are:  Block is enabled."
            "\n                      Block start:  line 3 column 4."
            "\n                      Block end:  line 5 column 6."
            "\n Help/message level is set at 3.  Range is 0=limited to 4=all messages."
            "\n Auto number is set at line 2 column 2 width of 5 and contains 00001."
            "\n Default printer is A. Generic (Plain ASCII), on port LPT2."
            "\n Current printer related defaults are:"
            "\n     User 1 name:  Function 1"
            "\n     User 2 name:  Function 2"
            "\n     User 3 name:  Function 3"
            "\n     User 4 name:  Function 4"
            "\n     Form print attributes:  ...6......  (see print option menu for breakout)"
            "\n                             Number copies:  2     Lines per page:  66"
            "\n                             Font number:  3"
            "\n Default set of graphics drawing characters:  " +
                std::string(form.line_palette, 20) + "\n\n Press any key to continue ...");
}

}  // namespace
}  // namespace editor_test
