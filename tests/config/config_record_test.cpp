// The settings record: its defaults as the bytes of quorl.cnf.
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_record.h"
#include "tests/config/settings_fixture.h"

using namespace config;
using testing_support::SettingsTest;

namespace {

// Checks the settings record byte by byte at fixed offsets of its file image, so that a shifted
// field fails here. word_at joins two bytes with the low one first, so 7 and 1 give 7 + 256 = 263,
// and field_at reads a text up to its zero byte. The tests set what the defaults depend on, build
// them, and compare the bytes.
uint16_t word_at(const uint8_t* b, size_t off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); }
std::string field_at(const uint8_t* b, size_t off) { return reinterpret_cast<const char*>(b + off); }

using ConfigRecordTest = SettingsTest;

}  // namespace

TEST_F(ConfigRecordTest, DefaultsAsTheFileImage) {
  paths.start_dir = "/home/user/data/";
  set_text_field(active_config.program_dir, CONFIG_DIR_SIZE, "/opt/quorl/lib/quorl/");
  // Has to follow the two lines above: the defaults take the data directories from start_dir and
  // leave program_dir as it was set.
  config_defaults();
  uint8_t b[CONFIG_RECORD_SIZE];
  config_to_image(active_config, b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 1), 4), "QRLM");
  EXPECT_EQ(word_at(b, 6), 263);
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(b[9], 0);
  EXPECT_EQ(b[11], 0);
  EXPECT_EQ(word_at(b, 12), 132);
  EXPECT_EQ(word_at(b, 14), 132);
  EXPECT_EQ(b[16], 'A');
  // Printer type A: sequences 1-20 empty, 21-68 the draft characters,
  // 69-98 a blank, 99 and 100 empty.
  auto seq = [&](int n) { return b + 17 + 25 * (n - 1); };
  EXPECT_EQ(seq(1)[0], 0);
  // Sequence 21 starts at 17 + 25 * 20 = 517. A sequence of one character has 1 in its first byte
  // and the character next; an empty one has 0. The hundredth ends at 2517, where the printer name
  // begins.
  EXPECT_EQ(seq(21)[0], 1);
  EXPECT_EQ(seq(21)[1], '*');    // 176
  EXPECT_EQ(seq(24)[1], '|');    // 179, the single vertical line
  EXPECT_EQ(seq(68)[1], '^');    // 223
  EXPECT_EQ(seq(69)[0], 1);
  EXPECT_EQ(seq(98)[1], ' ');
  EXPECT_EQ(seq(99)[0], 0);
  EXPECT_EQ(field_at(b, 2517), "Generic (Plain ASCII)");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(field_at(b, 2567 + 50 * i), "Not installed yet");
  const uint8_t colours[12] = {11, 0, 7, 1, 1, 15, 14, 7, 14, 2, 11, 6};
  EXPECT_EQ(std::memcmp(b + 2767, colours, 12), 0);
  EXPECT_EQ(word_at(b, 2780), 4);
  EXPECT_EQ(b[2782], 1);
  EXPECT_EQ(b[2783], 0);
  EXPECT_EQ(field_at(b, 2784), "/opt/quorl/lib/quorl/");
  EXPECT_EQ(field_at(b, 2929), "/home/user/data/");
  EXPECT_EQ(field_at(b, 3074), "/home/user/data/");
  EXPECT_EQ(b[3219], 0);
  EXPECT_EQ(field_at(b, 3220), "MM/DD/YY");
  EXPECT_EQ(b[3229], 0);  // new memo files in the dBASE III layout
  EXPECT_EQ(b[3230], 1);
  EXPECT_EQ(b[3231], 1);
  EXPECT_EQ(b[3232], 0);
  EXPECT_EQ(b[3233], 1);
  EXPECT_EQ(word_at(b, 3234), 1);
  EXPECT_EQ(word_at(b, 3236), 5);
  for (size_t i = 3238; i < CONFIG_RECORD_SIZE; ++i) EXPECT_EQ(b[i], 0) << i;

  ConfigRecord back{};
  config_from_image(b, back);
  uint8_t again[CONFIG_RECORD_SIZE];
  // The round trip is compared as two images, since padding inside the structs could differ.
  config_to_image(back, again);
  EXPECT_EQ(std::memcmp(b, again, CONFIG_RECORD_SIZE), 0);
}

TEST_F(ConfigRecordTest, MonochromeDefaultColours) {
  use_monochrome(true);
  const uint8_t mono[12] = {15, 1, 7, 1, 7, 8, 0, 0, 10, 1, 9, 7};
  // Needs the twelve colours to stay adjacent single bytes, with border_fg first.
  EXPECT_EQ(std::memcmp(&active_config.border_fg, mono, 12), 0);
}

TEST_F(ConfigRecordTest, APathTooLongForItsFieldIsLeftOutNotCut) {
  // 152 characters, too many for a field of 145.
  paths.start_dir = "/" + std::string(150, 'd') + "/";
  config_defaults();
  EXPECT_EQ(active_config.db_dir[0], 0);
  EXPECT_EQ(active_config.form_dir[0], 0);
  // 144 characters and the closing zero just fill the field; 145 leave no room for the zero.
  EXPECT_TRUE(set_text_field(active_config.db_dir, CONFIG_DIR_SIZE, std::string(144, 'x')));
  EXPECT_FALSE(set_text_field(active_config.db_dir, CONFIG_DIR_SIZE, std::string(145, 'x')));
}
