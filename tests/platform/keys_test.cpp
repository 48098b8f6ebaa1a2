// The terminal key decoder and the scripted key source.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/keycodes.h"
#include "platform/keys.h"

using namespace platform;

namespace {

// Decodes a whole byte string as it would arrive at once, with the escape
// delay passed at the end; returns the keys.
std::vector<uint16_t> decode_all(std::string bytes, const DecoderOptions& opt = {}) {
  std::vector<uint16_t> out;
  while (!bytes.empty()) {
    Decoded d = decode_key(bytes, false, opt);
    if (d.kind == Decoded::PARTIAL) d = decode_key(bytes, true, opt);
    EXPECT_NE(d.kind, Decoded::PARTIAL);
    EXPECT_GT(d.used, 0u);
    if (d.used == 0) break;
    if (d.kind == Decoded::KEY) out.push_back(d.key);
    bytes.erase(0, d.used);
  }
  return out;
}

}  // namespace

TEST(KeyTable, NoSequenceHasTwoCodesAndNoneIsThePrefixOfAnother) {
  size_t n = 0;
  const KeySequenceRow* rows = key_sequence_table(n);
  std::map<std::string, uint16_t> all;
  for (size_t i = 0; i < n; ++i) {
    for (const char* s : rows[i].sequences) {
      if (!s) break;
      auto [it, fresh] = all.emplace(s, rows[i].code);
      EXPECT_TRUE(fresh) << rows[i].name << ": sequence also in another row";
    }
  }
  for (const auto& [a, code_a] : all)
    for (const auto& [b, code_b] : all)
      if (a != b) {
        EXPECT_NE(b.rfind(a, 0), 0u) << "a sequence of " << code_a << " begins one of " << code_b;
      }
}

TEST(KeyDecoder, SequencesOfTheTerminalsInUse) {
  struct Case {
    const char* bytes;
    uint16_t code;
  };
  const Case cases[] = {
      // xterm, VTE, tmux
      {"\033OP", KB_F1}, {"\033[21~", KB_F10}, {"\033[1;2P", KB_SHIFT_F1}, {"\033[21;2~", KB_SHIFT_F10},
      {"\033[1;5Q", 0x5F00}, {"\033[15;3~", 0x6C00}, {"\033[A", KB_UP}, {"\033OB", KB_DOWN},
      {"\033[1;5D", KB_CTRL_LEFT}, {"\033[1;5C", KB_CTRL_RIGHT}, {"\033[H", KB_HOME}, {"\033[4~", KB_END},
      {"\033[1;5H", KB_CTRL_HOME}, {"\033[1;2F", KB_CTRL_END}, {"\033[5;5~", KB_CTRL_PGUP},
      {"\033[6~", KB_PGDN}, {"\033[2~", KB_INS}, {"\033[3~", KB_DEL}, {"\033[Z", KB_SHIFT_TAB},
      {"\033[13;5u", KB_CTRL_ENTER}, {"\033[27;5;13~", KB_CTRL_ENTER}, {"\033OM", KB_ENTER},
      // rxvt-unicode and the Linux console
      {"\033[11~", KB_F1}, {"\033[[E", KB_F5}, {"\033[23~", KB_SHIFT_F1}, {"\033[34~", KB_SHIFT_F10},
      {"\033[11^", KB_CTRL_F1}, {"\033\033[11~", KB_ALT_F1}, {"\033Od", KB_CTRL_LEFT}, {"\033[7~", KB_HOME},
      {"\033[8^", KB_CTRL_END}, {"\033\t", KB_SHIFT_TAB},
      // single bytes
      {"\r", KB_ENTER}, {"\n", KB_CTRL_ENTER}, {"\t", KB_TAB}, {"\x7f", KB_BACKSPACE},
      {"\x08", KB_CTRL_BACKSPACE}, {"a", 'a'}, {"\x0f", KB_CTRL_O}, {"\x18", KB_CTRL_X},
      // Alt as an Esc prefix
      {"\033a", 0x1E00}, {"\033Z", 0x2C00}, {"\0331", KB_ALT_1}, {"\0330", KB_ALT_0}, {"\033=", KB_ALT_EQUALS},
      // UTF-8 typing becomes code page 437
      {"\xC3\xA9", 0x82}, {"\xC2\xBD", 0xAB},
  };
  for (const auto& c : cases) {
    const auto got = decode_all(c.bytes);
    ASSERT_EQ(got.size(), 1u) << "bytes of key " << std::hex << c.code;
    EXPECT_EQ(got[0], c.code) << std::hex << "expected " << c.code << " got " << got[0];
  }
}

TEST(KeyDecoder, SeveralKeysInOneReadAndSwallowedSequences) {
  // Keys arriving together are split; unknown sequences, mouse reports and
  // Ctrl+C leave nothing behind.
  EXPECT_EQ(decode_all("\033[Ax\033OP"), (std::vector<uint16_t>{KB_UP, 'x', KB_F1}));
  EXPECT_EQ(decode_all("a\033[27;5;9~b"), (std::vector<uint16_t>{'a', 'b'}));  // Ctrl+Tab
  EXPECT_EQ(decode_all("\033[<0;10;5Mq"), (std::vector<uint16_t>{'q'}));
  EXPECT_EQ(decode_all("\x03z"), (std::vector<uint16_t>{'z'}));
  // A pasted smiley must not act as Ctrl+A.
  EXPECT_EQ(decode_all("\xE2\x98\xBA"), std::vector<uint16_t>{});
}

TEST(KeyDecoder, EscapeWaitsForTheDelayThenStandsAlone) {
  EXPECT_EQ(decode_key("\033", false).kind, Decoded::PARTIAL);
  const Decoded alone = decode_key("\033", true);
  EXPECT_EQ(alone.kind, Decoded::KEY);
  EXPECT_EQ(alone.key, KB_ESC);
  // A sequence split across reads is put together.
  EXPECT_EQ(decode_key("\033[1;", false).kind, Decoded::PARTIAL);
  EXPECT_EQ(decode_key("\033O", false).kind, Decoded::PARTIAL);
  EXPECT_EQ(decode_key("\xE2\x95", false).kind, Decoded::PARTIAL);
  // Two Escapes are two keys, and Esc before a key with no Alt code is Esc.
  EXPECT_EQ(decode_all("\033\033"), (std::vector<uint16_t>{KB_ESC, KB_ESC}));
  EXPECT_EQ(decode_all("\033."), (std::vector<uint16_t>{KB_ESC, '.'}));
}

TEST(KeyDecoder, BackspaceFollowsTheTerminalsEraseCharacter) {
  DecoderOptions bs;
  bs.erase = 8;
  EXPECT_EQ(decode_all("\x08", bs), std::vector<uint16_t>{KB_BACKSPACE});
  EXPECT_EQ(decode_all("\x7f", bs), std::vector<uint16_t>{KB_CTRL_BACKSPACE});
}

TEST(KeyDecoder, MouseReports) {
  Decoded d = decode_key("\033[<2;30;7m", false);
  ASSERT_EQ(d.kind, Decoded::MOUSE);
  EXPECT_EQ(d.mouse.button, 2);
  EXPECT_EQ(d.mouse.col, 29);
  EXPECT_EQ(d.mouse.row, 6);
  EXPECT_FALSE(d.mouse.press);
  d = decode_key("\033[M !!", false);  // X10: left press at 1,1
  ASSERT_EQ(d.kind, Decoded::MOUSE);
  EXPECT_EQ(d.used, 6u);
  EXPECT_EQ(d.mouse.row, 0);
  EXPECT_TRUE(d.mouse.press);
}

TEST(ScriptedKeys, TypedKeysAreNotTypeAheadAndTheEndFailsAtOnce) {
  ScriptedKeys k{'a'};
  k.type_ahead({'b'});
  EXPECT_FALSE(k.key_waiting());  // 'a' comes when the program waits
  EXPECT_EQ(k.read_key(), 'a');
  EXPECT_TRUE(k.key_waiting());   // 'b' was typed ahead
  EXPECT_EQ(k.read_key(), 'b');
  EXPECT_THROW(k.read_key(), KeysExhausted);
}
