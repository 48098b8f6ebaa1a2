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
}

TEST(TerminalColours, TheDepthFollowsWhatTheTerminalDescriptionOffers) {
  struct Case {
    int colours, pairs;
    bool direct;
    ColourDepth depth;
  };
  const Case cases[] = {
      {0x1000000, 0x10000, true, ColourDepth::DIRECT}, {256, 0x10000, false, ColourDepth::PALETTE},
      {256, 0x7FFF, false, ColourDepth::PALETTE},       {256, 64, false, ColourDepth::EIGHT},
      {16, 256, false, ColourDepth::SIXTEEN},           {8, 64, false, ColourDepth::EIGHT},
      {0, 0, false, ColourDepth::MONO},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_depth(c.colours, c.pairs, c.direct), c.depth) << c.colours << " " << c.pairs;
}

TEST(TerminalColours, PcShadesComeFromTheFixedPaletteOrAsRgb) {
  // The nearest entries of the colour cube and the grey ramp: black,
  // blue, green, cyan, red, magenta, brown, light grey, dark grey, and the
  // bright ones.
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(palette_colour(pc), nearest[pc]) << pc;
  EXPECT_EQ(palette_rgb(248), 0xA8A8A8u);  // light grey #AAAAAA
  EXPECT_EQ(palette_rgb(240), 0x585858u);  // dark grey #555555
  EXPECT_EQ(palette_rgb(130), 0xAF5F00u);  // brown #AA5500
  EXPECT_EQ(palette_rgb(231), 0xFFFFFFu);
  // Direct colour is exact, but never a number the terminal would read as
  // a palette entry.
  EXPECT_EQ(direct_colour(7), 0xAAAAAA);
  EXPECT_EQ(direct_colour(6), 0xAA5500);
  EXPECT_EQ(direct_colour(0), 0x000100);
  EXPECT_EQ(direct_colour(1), 0x0001AA);

  for (ColourDepth depth : {ColourDepth::PALETTE, ColourDepth::DIRECT}) {
    bool used[129] = {};
    for (int a = 0; a < 128; ++a) {
      const TermStyle s = style_for(static_cast<uint8_t>(a), depth);
      ASSERT_GT(s.pair, 0);
      ASSERT_LT(s.pair, pairs_needed(depth));
      EXPECT_FALSE(used[s.pair]) << a;
      used[s.pair] = true;
      EXPECT_FALSE(s.bold);
    }
  }
  // White on light grey, the menu highlight and every status line.
  const TermStyle highlight = style_for(0x7F, ColourDepth::PALETTE);
  EXPECT_EQ(highlight.fg, 231);
  EXPECT_EQ(highlight.bg, 248);
  EXPECT_EQ(style_for(0x7F, ColourDepth::DIRECT).bg, 0xAAAAAA);
  EXPECT_TRUE(style_for(0xF0, ColourDepth::DIRECT).blink);
}

TEST(TerminalColours, ColortermAndTheFamilysDirectColourType) {
  for (const char* yes : {"truecolor", "24bit", "TrueColor"}) EXPECT_TRUE(colorterm_says_direct(yes)) << yes;
  for (const char* no : {"", "yes", "gnome-terminal", "256color"}) EXPECT_FALSE(colorterm_says_direct(no)) << no;
  EXPECT_FALSE(colorterm_says_direct(nullptr));
  EXPECT_EQ(direct_colour_type("xterm-256color"), "xterm-direct");
  EXPECT_EQ(direct_colour_type("tmux-256color"), "tmux-direct");
  EXPECT_EQ(direct_colour_type("foot"), "foot-direct");
}
