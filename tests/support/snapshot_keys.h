// A key source that records the screen each time the program waits for a
// key, so tests can look at what the user saw before each key.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/video.h"

namespace testing_support {

class SnapshotKeys final : public platform::KeySource {
 public:
  SnapshotKeys() = default;
  SnapshotKeys(std::vector<uint16_t> keys) : keys_(std::move(keys)) {}
  void type(std::initializer_list<uint16_t> keys) { keys_.insert(keys_.end(), keys); }
  bool key_waiting() override { return false; }
  uint16_t read_key() override {
    if (next_ >= keys_.size()) throw platform::KeysExhausted();
    shots.push_back(platform::video());
    return keys_[next_++];
  }
  size_t left() const { return keys_.size() - next_; }

  // The screen before key i.
  const platform::Video& before(size_t i) const { return shots.at(i); }
  static std::string text(const platform::Video& v, int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len && col + i < platform::SCREEN_COLS; ++i)
      s += static_cast<char>(platform::cell_char(v.at(row, col + i)));
    return s;
  }
  static uint8_t attr(const platform::Video& v, int row, int col) { return platform::cell_attr(v.at(row, col)); }

  std::vector<platform::Video> shots;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

}  // namespace testing_support
