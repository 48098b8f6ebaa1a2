// A key source for screen tests that also knows time and the mouse: keys
// typed when the program waits (or already waiting), stretches without a
// key that advance the fake clock, mouse reports; the screen is kept at
// every key read so a test can look at what the user saw.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/support/snapshot_keys.h"

namespace testing_support {

class KeyScript final : public platform::KeySource {
 public:
  explicit KeyScript(platform::FakeClock* clock = nullptr) : clock_(clock) {}
  KeyScript& key(uint16_t k) { return add({Kind::KEY, k, false, 0, {}}); }
  KeyScript& keys(std::initializer_list<uint16_t> ks) {
    for (uint16_t k : ks) key(k);
    return *this;
  }
  KeyScript& ahead(uint16_t k) { return add({Kind::KEY, k, true, 0, {}}); }
  KeyScript& text(std::string_view s) {
    for (char c : s) key(static_cast<uint8_t>(c));
    return *this;
  }
  KeyScript& idle(uint32_t ticks) { return add({Kind::IDLE, 0, false, ticks, {}}); }
  KeyScript& mouse(platform::MouseReport m) { return add({Kind::MOUSE, 0, false, 0, m}); }

  bool key_waiting() override { return !script_.empty() && script_.front().kind == Kind::KEY && script_.front().waiting; }
  uint16_t read_key() override {
    while (!script_.empty() && script_.front().kind != Kind::KEY) {
      if (script_.front().kind == Kind::IDLE && clock_) clock_->advance(script_.front().ticks);
      script_.pop_front();
    }
    if (script_.empty()) throw platform::KeysExhausted();
    shots.push_back(platform::video());
    const uint16_t k = script_.front().key;
    script_.pop_front();
    return k;
  }
  bool wait_input(uint32_t ticks) override {
    waits.push_back(platform::video());
    if (script_.empty()) throw platform::KeysExhausted();
    Entry& e = script_.front();
    switch (e.kind) {
      case Kind::KEY:
        e.waiting = true;
        return true;
      case Kind::MOUSE:
        return true;
      case Kind::IDLE: {
        const uint32_t step = ticks < e.ticks ? ticks : e.ticks;
        if (clock_) clock_->advance(step);
        e.ticks -= step;
        if (e.ticks == 0) script_.pop_front();
        return false;
      }
    }
    return false;
  }
  bool take_mouse(platform::MouseReport& m) override {
    if (script_.empty() || script_.front().kind != Kind::MOUSE) return false;
    m = script_.front().report;
    script_.pop_front();
    return true;
  }
  bool has_mouse() override { return true; }
  size_t left() const { return script_.size(); }

  std::vector<platform::Video> shots;  // at every key read
  std::vector<platform::Video> waits;  // at every wait for input

 private:
  enum class Kind { KEY, IDLE, MOUSE };
  struct Entry {
    Kind kind;
    uint16_t key;
    bool waiting;
    uint32_t ticks;
    platform::MouseReport report;
  };
  KeyScript& add(Entry e) {
    script_.push_back(e);
    return *this;
  }
  platform::FakeClock* clock_;
  std::deque<Entry> script_;
};

// Text and attributes of a screen kept by KeyScript.
inline constexpr auto& shot_text = SnapshotKeys::text;
inline constexpr auto& shot_attr = SnapshotKeys::attr;
// Row text without trailing blanks.
inline std::string shot_row(const platform::Video& v, int row) {
  std::string s = shot_text(v, row, 0, platform::SCREEN_COLS);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace testing_support
