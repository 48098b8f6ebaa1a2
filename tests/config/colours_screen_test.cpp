// Config-Colors: the screen, the values it keeps and refuses, the sample
// window, and colours that become active only when saved.
#include <gtest/gtest.h>

#include "config/colours_screen.h"
#include "config/config_record.h"
#include "platform/keycodes.h"
#include "tests/config/config_screen_fixture.h"
#include "ui/colours.h"

using namespace config;
using namespace platform;
using testing_support::ConfigScreenTest;
using testing_support::KeyScript;
using testing_support::shot_attr;
using testing_support::shot_text;

namespace {

constexpr uint16_t CTRL_D = 4;

using ColoursScreenTest = ConfigScreenTest;

}  // namespace

TEST_F(ColoursScreenTest, TheScreenListsTheRolesAndTheColourTable) {
  KeyScript s(&clock);
  s.key(KB_F10).key(KB_ESC);
  use(s);
  colours_dialog();
  const Video& v = s.shots.at(0);
  EXPECT_EQ(shot_text(v, 0, 31, 18), " Configure Colors ");
  EXPECT_EQ(shot_text(v, 1, 1, 44), "  Defined colors are (use F1 for more info):");
  EXPECT_EQ(shot_text(v, 3, 1, 64), "  Function of color                    Color         Color table");
  // Role n on inside row n + 3, the marker around the first one's value.
  EXPECT_EQ(shot_text(v, 5, 1, 45), "  Window border text color             \x10 11 \x11");
  EXPECT_EQ(shot_text(v, 6, 1, 42), "  Main background color                  0");
  EXPECT_EQ(shot_text(v, 11, 1, 42), "  Form protected background color        1");
  EXPECT_EQ(shot_text(v, 16, 1, 42), "  Form block background color            6");
  // The colour table, each entry with a swatch in its colour.
  EXPECT_EQ(shot_text(v, 5, 54, 17), " 0 Black         ");
  EXPECT_EQ(shot_text(v, 20, 54, 19), "15 White         **");
  EXPECT_EQ(shot_attr(v, 18, 71), ui::make_attr(1, 13));
  EXPECT_EQ(shot_text(v, 21, 3, 29), "over the desired color.  When");
  EXPECT_EQ(shot_text(v, 21, 40, 25), "(Background range is 0-7)");
  EXPECT_EQ(shot_text(v, 22, 14, 6), "Ctrl+D");
  EXPECT_EQ(shot_attr(v, 22, 14), ui::message_attr());
  EXPECT_EQ(shot_text(v, 23, 40, 18), "Press F10 to exit.");
  EXPECT_EQ(shot_text(v, 20, 24, 6), "\x10    \x11");
}

TEST_F(ColoursScreenTest, ValuesOutsideTheirRangeBeepAndKeepTheOldOne) {
  // Main background 9: refused; 7: kept. Up from the first role goes to
  // the last, the form block background, where 8 is refused; the border
  // text refuses 16 and takes 15.
  KeyScript s(&clock);
  s.key(KB_DOWN).text("9").key(KB_ENTER);
  s.key(KB_UP).text("7").key(KB_DOWN);
  s.key(KB_UP).key(KB_UP).key(KB_UP).text("8").key(KB_ENTER);
  s.text("16").key(KB_ENTER);
  s.key(KB_UP).key(KB_UP).text("3").key(KB_ENTER);
  s.text("15").key(KB_F10).key(KB_ESC);
  use(s);
  const int bells = display.bells();
  colours_dialog();
  EXPECT_EQ(s.left(), 0u);
  EXPECT_EQ(display.bells() - bells, 3);
  EXPECT_EQ(edit_config.main_bg, 7);
  EXPECT_EQ(edit_config.form_block_bg, 3);
  EXPECT_EQ(edit_config.border_fg, 15);
  EXPECT_NE(shot_with(s.shots, "Form block background color          \x10 6  \x11"), nullptr);
  // Esc on the save page: the new numbers wait in edit_config, the
  // screen keeps the colours in use.
  EXPECT_EQ(active_config.main_bg, 0);
  EXPECT_EQ(ui::colours().main_bg, 0);
  KeyScript t(&clock);
  t.key(KB_F10).key(KB_ESC);
  use(t);
  colours_dialog();
  EXPECT_NE(shot_with(t.shots, "Main background color                  7"), nullptr);
  EXPECT_EQ(shot_attr(t.shots.at(0), 6, 5), ui::make_attr(1, 15)) << "drawn in the colours in use";
}

TEST_F(ColoursScreenTest, TheSampleShowsTheColoursBeingEdited) {
  KeyScript s(&clock);
  s.key(KB_DOWN).text("4").key(KB_ENTER).key(CTRL_D).key(' ').key(KB_ESC).key(KB_ESC);
  use(s);
  colours_dialog();
  EXPECT_EQ(s.left(), 0u);
  const Video* sample = shot_with(s.shots, " Configured Colors Will Look Like This ");
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(shot_text(*sample, 0, 1, 40), "\xCD Configured Colors Will Look Like This ");
  EXPECT_EQ(shot_text(*sample, 2, 2, 33), "Main Pendrix DataBase colors (6):");
  EXPECT_EQ(shot_text(*sample, 4, 2, 59), "1) This is the main text color on the main background color");
  EXPECT_EQ(shot_attr(*sample, 4, 2), ui::make_attr(4, 15)) << "main_bg as edited, not yet active";
  EXPECT_EQ(shot_attr(*sample, 7, 2), ui::make_attr(4, 14)) << "second_fg on main_bg";
  EXPECT_EQ(shot_text(*sample, 11, 2, 16), "Form colors (9):");
  EXPECT_EQ(shot_attr(*sample, 17, 2), ui::make_attr(6, 7)) << "form_fg on the block background";
  EXPECT_EQ(shot_attr(*sample, 21, 2), ui::make_attr(1, 11)) << "underlined and bold on protected";
  EXPECT_EQ(shot_text(*sample, 24 - 1, 2, 26), "Press any key to continue.");
  EXPECT_EQ(active_config.main_bg, 0);
}
