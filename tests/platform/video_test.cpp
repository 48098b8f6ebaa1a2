// The video cells, BIOS scrolling and the terminal colours of attributes.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/terminal_colour.h"
#include "platform/video.h"

using namespace platform;

TEST(Video, ScrollMovesTheRectangleOnlyAndClearsTheFreedLine) {
  video_reset();
  Video& v = video();
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c) v.at(r, c) = make_cell(static_cast<uint8_t>('A' + r), 7);
  bios_scroll_up(1, 2, 10, 4, 20, 0x1F);
  EXPECT_EQ(cell_char(v.at(2, 10)), 'D');
  EXPECT_EQ(cell_char(v.at(3, 20)), 'E');
  EXPECT_EQ(v.at(4, 15), make_cell(' ', 0x1F));
  EXPECT_EQ(cell_char(v.at(2, 9)), 'C');   // outside the rectangle
  EXPECT_EQ(cell_char(v.at(5, 15)), 'F');
  bios_scroll_down(1, 2, 10, 4, 20, 0x2E);
  EXPECT_EQ(v.at(2, 10), make_cell(' ', 0x2E));
  EXPECT_EQ(cell_char(v.at(3, 10)), 'D');
  bios_scroll_up(0, 0, 0, 24, 79, 7);  // zero lines clears
  EXPECT_EQ(screen_row(v, 0), std::string(80, ' '));
}

TEST(TerminalColours, PcColoursBecomeTerminalColours) {
  // PC blue is 1 and red 4; terminals number them the other way round.
  EXPECT_EQ(terminal_colour(1), 4);
  EXPECT_EQ(terminal_colour(4), 1);
  EXPECT_EQ(terminal_colour(11), 14);  // light cyan
  EXPECT_EQ(terminal_colour(14), 11);  // yellow
  EXPECT_EQ(terminal_colour(7), 7);
}

TEST(TerminalColours, EveryAttributeHasItsOwnPairOnSixteenColours) {
  bool used[128] = {};
  for (int a = 0; a < 128; ++a) {
    const TermStyle s = style_for(static_cast<uint8_t>(a), ColourDepth::SIXTEEN);
    ASSERT_GE(s.pair, 0);
    ASSERT_LT(s.pair, pairs_needed(ColourDepth::SIXTEEN));
    EXPECT_FALSE(used[s.pair]) << a;
    used[s.pair] = true;
    EXPECT_FALSE(s.bold);
  }
  EXPECT_EQ(style_for(0x07, ColourDepth::SIXTEEN).pair, 0);  // the terminal's own default
  const TermStyle menu = style_for(0x1F, ColourDepth::SIXTEEN);  // white on blue
  EXPECT_EQ(menu.fg, 15);
  EXPECT_EQ(menu.bg, 4);
  EXPECT_TRUE(style_for(0x9F, ColourDepth::SIXTEEN).blink);
}

TEST(TerminalColours, EightColoursDrawBrightAsBoldAndMonochromeUsesVideoAttributes) {
  const TermStyle e = style_for(0x1E, ColourDepth::EIGHT);  // yellow on blue
  EXPECT_TRUE(e.bold);
  EXPECT_EQ(e.fg, 3);
  EXPECT_LT(e.pair, pairs_needed(ColourDepth::EIGHT));
  EXPECT_TRUE(style_for(0x00, ColourDepth::MONO).invisible);
  EXPECT_TRUE(style_for(0x70, ColourDepth::MONO).reverse);
  EXPECT_TRUE(style_for(0x01, ColourDepth::MONO).underline);
  const TermStyle bright = style_for(0x0F, ColourDepth::MONO);
  EXPECT_TRUE(bright.bold);
  EXPECT_FALSE(bright.reverse || bright.underline || bright.invisible);
  EXPECT_EQ(colour_depth(256, 65536), ColourDepth::SIXTEEN);
  EXPECT_EQ(colour_depth(8, 64), ColourDepth::EIGHT);
  EXPECT_EQ(colour_depth(0, 0), ColourDepth::MONO);
}
