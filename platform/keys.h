// Where keys come from: the terminal's bytes decoded into BIOS key codes,
// or a script of keys for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct MouseReport {
  int button = 0;     // 0 left, 1 middle, 2 right, 64/65 wheel; +32 motion
  int row = 0;        // 0-based
  int col = 0;
  bool press = true;  // false for a release
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key can be read without waiting.
  virtual bool key_waiting() = 0;
  // Waits for the next key.
  virtual uint16_t read_key() = 0;
  // Waits at most ticks clock ticks (WAIT_FOREVER: no limit) for a key or a
  // mouse report; true when one has come. A source that cannot tell only
  // answers true, and read_key then waits.
  virtual bool wait_input(uint32_t ticks) {
    (void)ticks;
    return true;
  }
  // The next mouse report received, if any.
  virtual bool take_mouse(MouseReport& report) {
    (void)report;
    return false;
  }
  // True when this source reports a mouse.
  virtual bool has_mouse() { return false; }
};

constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFF;

// The key that the alternate prefix (Ctrl+], 29) followed by key stands
// for, on terminals that cannot send it: F1-F10 give Ctrl+F1-F10,
// Shift+F1-F10 give Alt+F1-F10, the cursor keys their Ctrl forms, Tab
// Shift+Tab, Ctrl+J and Enter Ctrl+Enter, Backspace Ctrl+Backspace, a
// letter, a digit or = its Alt form. 0 when key has no such meaning (Esc
// drops the prefix); the prefix twice is the key 29 itself.
uint16_t prefixed_key(uint16_t key);
constexpr uint16_t KB_ALTERNATE_PREFIX = 29;

// The key source in use; installed by the program or a test.
KeySource& keys();
KeySource* set_keys(KeySource* source);

// Thrown by ScriptedKeys when a test reads past the end of its script, so
// that the test fails at once instead of waiting for a key.
class KeysExhausted : public std::runtime_error {
 public:
  KeysExhausted() : std::runtime_error("the key script ran out") {}
};

// Keys for tests. Keys added with type() arrive one at a time, each when
// the program waits for a key, as a person types them; keys added with
// type_ahead() are already waiting, so routines that discard type-ahead
// drop them.
class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<uint16_t> script) { type(script); }
  void type(std::initializer_list<uint16_t> script);
  void type(uint16_t key) { script_.push_back({key, false}); }
  // Each character of text as its key.
  void type_text(std::string_view text);
  void type_ahead(std::initializer_list<uint16_t> script);
  bool key_waiting() override;
  uint16_t read_key() override;
  // The next typed key arrives now: a script never waits for time to pass.
  bool wait_input(uint32_t ticks) override;
  size_t left() const { return script_.size(); }
  size_t taken() const { return taken_; }

 private:
  struct Entry {
    uint16_t key;
    bool waiting;
  };
  std::deque<Entry> script_;
  size_t taken_ = 0;
};

// The terminal key decoder: a pure function of the bytes received so far
// and whether the escape delay has passed since the last of them.


struct Decoded {
  enum Kind {
    NOTHING,   // no bytes
    KEY,       // a key: code, from used bytes
    PARTIAL,   // the start of a sequence: wait for more (up to the escape delay)
    IGNORED,   // used bytes are no key (an unknown sequence, Ctrl+C): drop them
    MOUSE,     // a mouse report in used bytes
  };
  Kind kind = NOTHING;
  uint16_t key = 0;
  size_t used = 0;
  MouseReport mouse{};
};

struct DecoderOptions {
  // The terminal's erase character (termios VERASE): it is Backspace, and
  // the other of 8 and 127 is Ctrl+Backspace.
  uint8_t erase = 127;
};

Decoded decode_key(std::string_view bytes, bool delay_passed, const DecoderOptions& options = {});

// One row of the decoder's table: a key and the byte sequences terminals
// send for it. Exposed so that tests can check the table as a whole.
struct KeySequenceRow {
  uint16_t code;
  const char* name;
  const char* sequences[6];
};
const KeySequenceRow* key_sequence_table(size_t& count);

// Escape delay in milliseconds: ESCDELAY from the environment, else 50.
int escape_delay_ms();

}  // namespace platform
