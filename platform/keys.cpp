// Key sources and the terminal key decoder.
#include "platform/keys.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keycodes.h"

namespace platform {

// Turns the bytes a terminal sends into key codes and mouse reports, and holds the key source the
// program reads from. decode_key takes one item from the front of a buffer; a leading Esc goes to
// decode_escape, which tries the sequence table, mouse reports and other control sequences before
// it decodes the rest as an Alt key through decode_key. A result carries the number of bytes it
// used, and a partial one uses none, so the same bytes must be offered again with more behind them
// or with delay_passed set. The key source stands apart from this: ScriptedKeys hands out ready
// key codes from a queue and never meets the decoder.
uint16_t alt_code_for(char c) { return alt_key(c); }

// Gives the key that a plain key becomes after the alternate prefix, or 0 when it has no such
// form.
uint16_t prefixed_key(uint16_t key) {
  // Function key codes rise in steps of 0x100, so the distance from F1 carries over: F3 is 0x3D00,
  // 0x200 above F1, and becomes 0x6000, Ctrl+F3. Shift+F2 becomes Alt+F2 in the same way.
  if (key >= KB_F1 && key <= KB_F10) return static_cast<uint16_t>(KB_CTRL_F1 + (key - KB_F1));
  if (key >= KB_SHIFT_F1 && key <= KB_SHIFT_F10) return static_cast<uint16_t>(KB_ALT_F1 + (key - KB_SHIFT_F1));
  switch (key) {
    case KB_LEFT: return KB_CTRL_LEFT;
    case KB_RIGHT: return KB_CTRL_RIGHT;
    case KB_UP: return KB_CTRL_UP;
    case KB_DOWN: return KB_CTRL_DOWN;
    case KB_HOME: return KB_CTRL_HOME;
    case KB_END: return KB_CTRL_END;
    case KB_PGUP: return KB_CTRL_PGUP;
    case KB_PGDN: return KB_CTRL_PGDN;
    // Tab, Enter and Backspace need their own cases because they are below 0x80 and alt_code_for
    // would give 0 for them.
    case KB_TAB: return KB_SHIFT_TAB;
    case KB_ENTER:
    case KB_CTRL_ENTER: return KB_CTRL_ENTER;
    case KB_BACKSPACE: return KB_CTRL_BACKSPACE;
    case KB_ALTERNATE_PREFIX: return KB_ALTERNATE_PREFIX;
    default: break;
  }
  // The bound keeps the cast to char from losing bits. The letter a (0x61) becomes Alt+A, 0x1E00.
  if (key < 0x80) return alt_code_for(static_cast<char>(key));
  return 0;
}

// ---- key sources ----

namespace {
ScriptedKeys no_keys;  // reading from it fails at once
// Never null, since set_keys puts no_keys in place of a null source; keys() can dereference it
// unchecked.
KeySource* current_keys = &no_keys;
}  // namespace

KeySource& keys() { return *current_keys; }

// The source is not owned: it must outlive its time here. The returned pointer can be passed back
// later to restore the earlier source.
KeySource* set_keys(KeySource* source) {
  KeySource* previous = current_keys;
  current_keys = source ? source : &no_keys;
  return previous;
}

// These keys are not reported by key_waiting until wait_input has marked them, as if they were
// pressed only once the program waits.
void ScriptedKeys::type(std::initializer_list<uint16_t> script) {
  for (uint16_t k : script) script_.push_back({k, false});
}

// The cast through uint8_t stops sign extension: byte 0xE1 becomes key 0x00E1, not 0xFFE1.
void ScriptedKeys::type_text(std::string_view text) {
  for (char c : text) script_.push_back({static_cast<uint8_t>(c), false});
}

void ScriptedKeys::type_ahead(std::initializer_list<uint16_t> script) {
  for (uint16_t k : script) script_.push_back({k, true});
}

// Ignores the timeout and never sleeps. Marking the front key makes the next key_waiting return
// true.
bool ScriptedKeys::wait_input(uint32_t) {
  if (script_.empty()) throw KeysExhausted();
  script_.front().waiting = true;
  return true;
}

// Looks at the front key alone, so a type-ahead key behind an ordinary one stays unseen until that
// one has been read.
bool ScriptedKeys::key_waiting() { return !script_.empty() && script_.front().waiting; }

uint16_t ScriptedKeys::read_key() {
  if (script_.empty()) throw KeysExhausted();
  const uint16_t key = script_.front().key;
  script_.pop_front();
  ++taken_;
  return key;
}

// ---- the decoder ----

namespace {

// Adjacent string literals join, so E "[A" is the three bytes Esc, [ and A.
#define E "\033"

// What xterm and the terminals that copy it (VTE, Konsole, kitty, st), tmux,
// rxvt-unicode and the Linux console send. Keys a terminal cannot send get
// alternates in the same row: Shift+Home and Shift+End stand in for
// Ctrl+Home and Ctrl+End; Shift with an arrow or page key is the plain key,
// as on the PC.
constexpr KeySequenceRow TABLE[] = {
    {KB_F1, "F1", {E "OP", E "[11~", E "[[A"}},
    {KB_F2, "F2", {E "OQ", E "[12~", E "[[B"}},
    {KB_F3, "F3", {E "OR", E "[13~", E "[[C"}},
    {KB_F4, "F4", {E "OS", E "[14~", E "[[D"}},
    {KB_F5, "F5", {E "[15~", E "[[E"}},
    {KB_F6, "F6", {E "[17~"}},
    {KB_F7, "F7", {E "[18~"}},
    {KB_F8, "F8", {E "[19~"}},
    {KB_F9, "F9", {E "[20~"}},
    {KB_F10, "F10", {E "[21~"}},
    // rxvt and the console send F11..F20 for Shift+F1..F10.
    {0x5400, "Shift+F1", {E "[1;2P", E "[23~", E "O2P"}},
    {0x5500, "Shift+F2", {E "[1;2Q", E "[24~", E "O2Q"}},
    {0x5600, "Shift+F3", {E "[1;2R", E "[25~", E "O2R"}},
    {0x5700, "Shift+F4", {E "[1;2S", E "[26~", E "O2S"}},
    {0x5800, "Shift+F5", {E "[15;2~", E "[28~"}},
    {0x5900, "Shift+F6", {E "[17;2~", E "[29~"}},
    {0x5A00, "Shift+F7", {E "[18;2~", E "[31~"}},
    {0x5B00, "Shift+F8", {E "[19;2~", E "[32~"}},
    {0x5C00, "Shift+F9", {E "[20;2~", E "[33~"}},
    {0x5D00, "Shift+F10", {E "[21;2~", E "[34~"}},
    {0x5E00, "Ctrl+F1", {E "[1;5P", E "[11^"}},
    {0x5F00, "Ctrl+F2", {E "[1;5Q", E "[12^"}},
    {0x6000, "Ctrl+F3", {E "[1;5R", E "[13^"}},
    {0x6100, "Ctrl+F4", {E "[1;5S", E "[14^"}},
    {0x6200, "Ctrl+F5", {E "[15;5~", E "[15^"}},
    {0x6300, "Ctrl+F6", {E "[17;5~", E "[17^"}},
    {0x6400, "Ctrl+F7", {E "[18;5~", E "[18^"}},
    {0x6500, "Ctrl+F8", {E "[19;5~", E "[19^"}},
    {0x6600, "Ctrl+F9", {E "[20;5~", E "[20^"}},
    {0x6700, "Ctrl+F10", {E "[21;5~", E "[21^"}},
    // rxvt sends Alt+Fn as Esc and Fn, which the Alt rule decodes.
    {0x6800, "Alt+F1", {E "[1;3P"}},
    {0x6900, "Alt+F2", {E "[1;3Q"}},
    {0x6A00, "Alt+F3", {E "[1;3R"}},
    {0x6B00, "Alt+F4", {E "[1;3S"}},
    {0x6C00, "Alt+F5", {E "[15;3~"}},
    {0x6D00, "Alt+F6", {E "[17;3~"}},
    {0x6E00, "Alt+F7", {E "[18;3~"}},
    {0x6F00, "Alt+F8", {E "[19;3~"}},
    {0x7000, "Alt+F9", {E "[20;3~"}},
    {0x7100, "Alt+F10", {E "[21;3~"}},
    {KB_UP, "Up", {E "[A", E "OA", E "[1;2A", E "[a"}},
    {KB_DOWN, "Down", {E "[B", E "OB", E "[1;2B", E "[b"}},
    {KB_RIGHT, "Right", {E "[C", E "OC", E "[1;2C", E "[c"}},
    {KB_LEFT, "Left", {E "[D", E "OD", E "[1;2D", E "[d"}},
    {KB_CTRL_UP, "Ctrl+Up", {E "[1;5A", E "Oa"}},
    {KB_CTRL_DOWN, "Ctrl+Down", {E "[1;5B", E "Ob"}},
    {KB_CTRL_RIGHT, "Ctrl+Right", {E "[1;5C", E "Oc", E "[5C"}},
    {KB_CTRL_LEFT, "Ctrl+Left", {E "[1;5D", E "Od", E "[5D"}},
    {KB_HOME, "Home", {E "[H", E "OH", E "[1~", E "[7~"}},
    {KB_END, "End", {E "[F", E "OF", E "[4~", E "[8~"}},
    {KB_CTRL_HOME, "Ctrl+Home", {E "[1;5H", E "[7^", E "[1;2H", E "[7$"}},
    {KB_CTRL_END, "Ctrl+End", {E "[1;5F", E "[8^", E "[1;2F", E "[8$"}},
    {KB_PGUP, "PgUp", {E "[5~", E "[5;2~", E "[5$"}},
    {KB_PGDN, "PgDn", {E "[6~", E "[6;2~", E "[6$"}},
    {KB_CTRL_PGUP, "Ctrl+PgUp", {E "[5;5~", E "[5^"}},
    {KB_CTRL_PGDN, "Ctrl+PgDn", {E "[6;5~", E "[6^"}},
    {KB_INS, "Ins", {E "[2~", E "[4h"}},
    {KB_DEL, "Del", {E "[3~", E "[P"}},
    {KB_SHIFT_TAB, "Shift+Tab", {E "[Z", E "\t", E "[9;2u", E "[27;2;9~"}},
    {KB_ENTER, "Enter", {E "OM", E "[13;2u", E "[27;2;13~"}},
    // Ctrl+J (byte 10) is Ctrl+Enter everywhere; these are the forms of a
    // real Ctrl+Enter where the terminal can tell it from Enter.
    {KB_CTRL_ENTER, "Ctrl+Enter", {E "[13;5u", E "[27;5;13~"}},
    {KB_CTRL_BACKSPACE, "Ctrl+Backspace", {E "[127;5u", E "[27;5;127~"}},
    {KB_ALT_BACKSPACE, "Alt+Backspace", {E "\177", E "\b"}},
    // The keypad in application mode.
    {'0', "Keypad 0", {E "Op"}},
    {'1', "Keypad 1", {E "Oq"}},
    {'2', "Keypad 2", {E "Or"}},
    {'3', "Keypad 3", {E "Os"}},
    {'4', "Keypad 4", {E "Ot"}},
    {'5', "Keypad 5", {E "Ou"}},
    {'6', "Keypad 6", {E "Ov"}},
    {'7', "Keypad 7", {E "Ow"}},
    {'8', "Keypad 8", {E "Ox"}},
    {'9', "Keypad 9", {E "Oy"}},
    {'*', "Keypad *", {E "Oj"}},
    {'+', "Keypad +", {E "Ok"}},
    {'-', "Keypad -", {E "Om"}},
    {'.', "Keypad .", {E "On"}},
    {'/', "Keypad /", {E "Oo"}},
    {'=', "Keypad =", {E "OX"}},
};

#undef E

constexpr char ESC = '\033';

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A table sequence at the start of bytes, or one that bytes has only begun.
const KeySequenceRow* match_table(std::string_view bytes, size_t& used, bool& prefix_of_longer) {
  prefix_of_longer = false;
  for (const auto& row : TABLE) {
    for (const char* seq : row.sequences) {
      // Rows with fewer sequences than the array holds are filled up with null pointers, so the
      // first null ends the row.
      if (!seq) break;
      const std::string_view s(seq);
      // The first match can be taken at once because no sequence in the table is the beginning of
      // another.
      if (starts_with(bytes, s)) {
        used = s.size();
        return &row;
      }
      // Esc [ 1 matches nothing yet but begins Esc [ 1 1 ~, so the caller learns that more bytes
      // may complete it.
      if (s.size() > bytes.size() && starts_with(s, bytes)) prefix_of_longer = true;
    }
  }
  return nullptr;
}

Decoded key(uint16_t code, size_t used) { return {Decoded::KEY, code, used, {}}; }
Decoded ignored(size_t used) { return {Decoded::IGNORED, 0, used, {}}; }
Decoded partial() { return {Decoded::PARTIAL, 0, 0, {}}; }

// Mouse reports: X10 (Esc [ M and three bytes) and SGR (Esc [ < b;x;y M/m).
bool decode_mouse(std::string_view b, bool delay_passed, Decoded& out) {
  if (starts_with(b, "\033[M")) {
    if (b.size() < 6) {
      out = delay_passed ? ignored(b.size()) : partial();
      return true;
    }
    MouseReport m;
    // Each of the three bytes is sent with 32 added. Reading it as unsigned keeps large
    // coordinates from turning negative.
    const int cb = static_cast<uint8_t>(b[3]) - 32;
    // Low bits 3 mean a release, which does not say which button, so 0 is reported. The mask 0x1C
    // drops the Shift, Alt and Ctrl bits: a wheel step with Shift, 68, becomes 64.
    m.button = (cb & 3) == 3 ? 0 : (cb & ~0x1C);
    m.press = (cb & 3) != 3;
    // Takes off the 32 and one more, as the terminal counts from 1: byte 33 is column 0.
    m.col = static_cast<uint8_t>(b[4]) - 33;
    m.row = static_cast<uint8_t>(b[5]) - 33;
    out = {Decoded::MOUSE, 0, 6, m};
    return true;
  }
  if (starts_with(b, "\033[<")) {
    int values[3] = {0, 0, 0};
    int n = 0;
    for (size_t i = 3; i < b.size(); ++i) {
      const char c = b[i];
      if (c >= '0' && c <= '9') {
        if (n < 3) values[n] = values[n] * 10 + (c - '0');
        if (values[n] > 100000) { out = ignored(i + 1); return true; }
      } else if (c == ';') {
        ++n;
      } else if ((c == 'M' || c == 'm') && n == 2) {
        MouseReport m;
        // Esc [ < 0;5;3M gives button 0 pressed at column 4, row 2. A final m is a release, and
        // here the button number is still known.
        m.button = values[0] & ~0x1C;
        m.col = values[1] - 1;
        m.row = values[2] - 1;
        m.press = c == 'M';
        out = {Decoded::MOUSE, 0, i + 1, m};
        return true;
      } else {
        out = ignored(i + 1);
        return true;
      }
    }
    out = delay_passed ? ignored(b.size()) : partial();
    return true;
  }
  return false;
}

Decoded decode_escape(std::string_view b, bool delay_passed, const DecoderOptions& options) {
  // A lone Esc may be the key itself or the start of a sequence; only the passing of the delay
  // tells them apart.
  if (b.size() == 1) return delay_passed ? key(KB_ESC, 1) : partial();

  size_t used = 0;
  bool longer = false;
  // The table comes before the Alt rule, or Esc O P would be read as Alt+O and a typed P instead
  // of F1.
  if (const KeySequenceRow* row = match_table(b, used, longer)) return key(row->code, used);
  // Once the delay has passed, an unfinished sequence falls through to the rules below, which drop
  // it or, for Esc O, take it as Alt+O.
  if (longer && !delay_passed) return partial();

  Decoded mouse;
  // Must run before the general rule for control sequences, which would end Esc [ M at the M and
  // let its three data bytes through as typing.
  if (decode_mouse(b, delay_passed, mouse)) return mouse;

  if (b[1] == '[') {
    // Any other control sequence is swallowed whole, so that its bytes never
    // arrive as typing.
    size_t i = 2;
    while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i == b.size()) return delay_passed ? ignored(b.size()) : partial();
    if (b[i] >= 0x40 && b[i] <= 0x7E) return ignored(i + 1);
    // The byte that breaks the sequence is left in place. In Esc [ 1 Esc [ A three bytes are
    // dropped, and the next call still finds Up.
    return ignored(i);
  }
  if (b[1] == 'O') {
    if (b.size() < 3) return delay_passed ? key(alt_code_for('O'), 2) : partial();
    return ignored(3);
  }

  // Esc followed by a key is Alt with that key.
  const Decoded inner = decode_key(b.substr(1), delay_passed, options);
  switch (inner.kind) {
    case Decoded::PARTIAL:
    case Decoded::NOTHING:
      // The inner key is not complete, so nothing is used and the leading Esc stays in the buffer
      // with it.
      return partial();
    case Decoded::IGNORED:
    case Decoded::MOUSE:
      return ignored(1 + inner.used);
    case Decoded::KEY:
      break;
  }
  const uint16_t k = inner.key;
  if (k < 0x80) {
    // Esc x gives Alt+X, 0x2D00, with two bytes used. For Esc Esc there is no Alt code, so one Esc
    // is returned and the second is decoded by the next call.
    if (const uint16_t alt = alt_code_for(static_cast<char>(k))) return key(alt, 1 + inner.used);
    // No Alt form: an Esc typed quickly before the key.
    return key(KB_ESC, 1);
  }
  // Esc Esc O R holds F3, 0x3D00, which becomes Alt+F3, 0x6A00, with four bytes used.
  if (k >= KB_F1 && k <= KB_F10) return key(static_cast<uint16_t>(KB_ALT_F1 + (k - KB_F1)), 1 + inner.used);
  if (k >= 0x100) return key(k, 1 + inner.used);  // Alt adds nothing to this key
  // Left over are characters from 0x80 to 0xFF: the Esc goes out alone and the character follows
  // on the next call.
  return key(KB_ESC, 1);
}

}  // namespace

const KeySequenceRow* key_sequence_table(size_t& count) {
  count = sizeof(TABLE) / sizeof(TABLE[0]);
  return TABLE;
}

Decoded decode_key(std::string_view b, bool delay_passed, const DecoderOptions& options) {
  if (b.empty()) return {};
  const auto c = static_cast<uint8_t>(b[0]);
  if (c == static_cast<uint8_t>(ESC)) return decode_escape(b, delay_passed, options);
  if (c == 3) return ignored(1);  // Ctrl+C does nothing
  // Terminals differ in sending 8 or 127 for Backspace. The configured erase byte is tested first,
  // and the other one then means Ctrl+Backspace: with erase 127, byte 8 gives 127.
  if (c == options.erase) return key(KB_BACKSPACE, 1);
  if (c == 8 || c == 127) return key(KB_CTRL_BACKSPACE, 1);
  if (c < 0x80) return key(c, 1);
  char32_t cp = 0;
  const int len = decode_utf8(b, cp);
  // Zero means the UTF-8 character is cut short, so it waits for its other bytes until the delay
  // passes. A malformed one loses a single byte, and decoding starts afresh at the next.
  if (len == 0) return delay_passed ? ignored(b.size()) : partial();
  if (len < 0) return ignored(1);
  // The PC's symbol glyphs stand for control bytes; typed or pasted they
  // must not act as control keys.
  const int byte = unicode_to_cp437(cp);
  if (byte < 0x80) return ignored(static_cast<size_t>(len));
  // The two bytes of é come back as the one key 0x82, its CP437 code.
  return key(static_cast<uint16_t>(byte), static_cast<size_t>(len));
}

int escape_delay_ms() {
  if (const char* s = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // The whole value must be a number from 1 to 10000. 25 is taken, while 25ms, 0 and 20000 fall
    // back to 50.
    if (end != s && *end == '\0' && v > 0 && v <= 10000) return static_cast<int>(v);
  }
  return 50;
}

}  // namespace platform
