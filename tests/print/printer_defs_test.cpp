// Printer types: the defaults each type installs, the draft table and the
// line-graphics drawings.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "print/patterns.h"
#include "print/printer_defs.h"
#include "tests/print/type_tables.h"

namespace print_test {
namespace {

using print::install_type_defaults;
using print::sequence;
using print::sequence_bytes;

Bytes installed(const config::ConfigRecord& r, int n) { return Bytes(sequence_bytes(sequence(r, n))); }

TEST(TypeDefaults, EveryTypeInstallsItsSequencesAndNames) {
  for (char type : std::string("1234ABCDEFGHIJK")) {
    SCOPED_TRACE(std::string("type ") + type);
    config::ConfigRecord r{};
    // Names left from before show which types keep them.
    for (auto& name : r.user_function_names) config::set_text_field(name, sizeof name, "old");
    std::memset(r.command_sequences, 0x55, sizeof r.command_sequences);
    ASSERT_TRUE(install_type_defaults(r, type));
    EXPECT_EQ(r.printer_type, type);
    const TypeTable t = type_table(type);
    for (int n = 1; n <= 100; ++n) {
      SCOPED_TRACE("sequence " + std::to_string(n));
      EXPECT_EQ(installed(r, n), type_sequence(type, n));
      // Bytes beyond a sequence's length are zero, as the base leaves them.
      const config::PrinterSequence& s = sequence(r, n);
      for (int i = s.length; i < config::SEQUENCE_DATA; ++i) EXPECT_EQ(s.data[i], 0);
    }
    for (int i = 0; i < 4; ++i)
      EXPECT_STREQ(r.user_function_names[i], t.names[i].empty() ? "old" : t.names[i].c_str());
  }
}

TEST(TypeDefaults, TypeJCallsAPrintMacroForEachGreekMark) {
  config::ConfigRecord r{};
  install_type_defaults(r, 'J');
  EXPECT_EQ(installed(r, 69), bytes({0x1B, 0x26, 0x66, 0x30, 0x73, 0x30, 0x37, 0x79, 0x33, 0x78, 0x31, 0x53}));
  EXPECT_EQ(sequence(r, 70).length, 0);
  EXPECT_EQ(installed(r, 97), "\x1B&f0s15y3x1S");  // the last mark, character 238
}

TEST(TypeDefaults, AnUnknownLetterLeavesTheCommonBase) {
  config::ConfigRecord r{};
  install_type_defaults(r, 'A');
  EXPECT_FALSE(install_type_defaults(r, 'Z'));
  EXPECT_EQ(r.printer_type, 'Z');
  EXPECT_EQ(installed(r, 1), "");
  EXPECT_EQ(installed(r, 21 + (196 - 176)), "\xC4");
  EXPECT_EQ(installed(r, 69), " ");
}

TEST(TypeDefaults, TheConfiguredDefaultPrinterIsTypeA) {
  config::config_defaults();
  config::ConfigRecord a{};
  install_type_defaults(a, 'A');
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(installed(config::active_config, n), installed(a, n)) << n;
  EXPECT_EQ(config::active_config.printer_type, 'A');
}

TEST(DraftTable, GivesPlainCharactersForEveryCode) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    uint8_t want = ' ';
    if (c >= 33 && c <= 125) want = code;
    if (c >= 176 && c <= 223) want = static_cast<uint8_t>(DRAFT_GRAPHICS[static_cast<size_t>(c - 176)]);
    EXPECT_EQ(print::draft_char(code), want) << c;
  }
}

// The drawings: most significant bit at the top of a band; single lines
// one dot wide on dot row 3 and the centre column, double lines two dots
// apart around them, a block solid over the 12 dot rows.
TEST(Patterns, LineGraphicsAreDrawnInTheirCells) {
  struct Case {
    uint8_t ch;
    std::vector<int> top6, bottom6;
  };
  const Case cases[] = {
      {196, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {0, 0, 0, 0, 0, 0}},                   // ─
      {179, {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, {0, 0, 0xF0, 0, 0, 0}},                // │
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}}, // █
      {205, {0x28, 0x28, 0x28, 0x28, 0x28, 0x28}, {0, 0, 0, 0, 0, 0}},                   // ═ rows 2 and 4
      {186, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00}, {0, 0xF0, 0, 0xF0, 0, 0}},             // ║ columns 1 and 3
      {218, {0x00, 0x00, 0x1F, 0x10, 0x10, 0x10}, {0, 0, 0xF0, 0, 0, 0}},                // ┌ from row 3 down
      {197, {0x10, 0x10, 0xFF, 0x10, 0x10, 0x10}, {0, 0, 0xF0, 0, 0, 0}},                // ┼
      {223, {0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC}, {0, 0, 0, 0, 0, 0}},                   // ▀ rows 0-5
      {221, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, {0xF0, 0xF0, 0xF0, 0, 0, 0}},          // ▌
      {'A', {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},                                     // not a graphic
  };
  for (const Case& c : cases) {
    const print::Pattern6& p = print::pattern6(c.ch);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(p.top[k], c.top6[static_cast<size_t>(k)]) << int(c.ch) << " top " << k;
      EXPECT_EQ(p.bottom[k], c.bottom6[static_cast<size_t>(k)]) << int(c.ch) << " bottom " << k;
    }
  }
  // The 8-column cells put the centre column at column 3.
  const print::Pattern8& bar = print::pattern8(179);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(bar.top[k], k == 3 ? 0xFF : 0x00) << k;
    EXPECT_EQ(bar.bottom[k], k == 3 ? 0xF0 : 0x00) << k;
    EXPECT_EQ(print::pattern8(196).top[k], 0x10) << k;
  }
}

TEST(Patterns, ShadesGrowDarkerAndUseOnlyTheUpperBottomDots) {
  auto dots = [](uint8_t ch) {
    int n = 0;
    const print::Pattern6& p = print::pattern6(ch);
    for (int k = 0; k < 6; ++k) n += __builtin_popcount(p.top[k]) + __builtin_popcount(p.bottom[k]);
    return n;
  };
  EXPECT_EQ(dots(176), 72 / 4);
  EXPECT_EQ(dots(177), 72 / 2);
  EXPECT_EQ(dots(178), 72 * 3 / 4);
  for (int c = 176; c <= 223; ++c) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(print::pattern8(static_cast<uint8_t>(c)).bottom[k] & 0x0F, 0) << c;
      if (k < 6) {
        EXPECT_EQ(print::pattern6(static_cast<uint8_t>(c)).bottom[k] & 0x0F, 0) << c;
      }
    }
  }
}

}  // namespace
}  // namespace print_test
