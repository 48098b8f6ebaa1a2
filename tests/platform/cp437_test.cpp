// Code page 437 glyphs and UTF-8.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

using namespace platform;

TEST(Cp437, EveryByteButZeroRoundTripsThroughItsGlyph) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "two bytes share the glyph of " << b;
    EXPECT_EQ(unicode_to_cp437(u), b) << "byte " << b;
  }
  // 0 is drawn as a blank; a typed blank is 32.
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  EXPECT_EQ(unicode_to_cp437(U' '), 32);
}

TEST(Cp437, KnownGlyphs) {
  struct Case { uint8_t byte; char32_t glyph; };
  const Case cases[] = {
      {0x01, 0x263A}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x7F, 0x2302}, {0x82, 0x00E9},
      {0xB3, 0x2502}, {0xBA, 0x2551}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xCB, 0x2566},
      {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFA, 0x00B7}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
  EXPECT_EQ(unicode_to_cp437(0x20AC), -1);  // the euro sign is not in the page
}

TEST(Cp437, Utf8EncodeAndDecode) {
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB A"), "\u2554\u2550\u2557 A");
  char32_t cp = 0;
  EXPECT_EQ(decode_utf8("\xC3\xA9x", cp), 2);
  EXPECT_EQ(cp, 0xE9u);
  EXPECT_EQ(decode_utf8("\xE2\x95", cp), 0);       // incomplete
  EXPECT_EQ(decode_utf8("\x80", cp), -1);          // continuation byte first
  EXPECT_EQ(decode_utf8("\xE0\x80\x80", cp), -1);  // overlong
  EXPECT_EQ(decode_utf8("\xED\xA0\x80", cp), -1);  // surrogate
}
