// Pools of equal elements with a free list: open tables, filters and (later)
// indexes are named by their element number, stable while in use.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/error.h"

namespace engine {

// No pool grows beyond this many bytes of elements.
constexpr size_t POOL_MAX_BYTES = 65504;

template <typename T>
class Pool {
 public:
  Pool(int initial, int growth) : initial_(initial), growth_(growth) {}

  // Takes a free element, reset to its defaults; -1 after code 920 when the
  // pool would grow past its limit.
  int h4create() {
    if (free_.empty()) {
      const int add = items_.empty() ? initial_ : growth_;
      if ((items_.size() + static_cast<size_t>(add)) * sizeof(T) > POOL_MAX_BYTES) {
        engine_error(ERR_ALLOCATION, {"h4create()"});
        return -1;
      }
      for (int i = add - 1; i >= 0; --i) free_.push_back(static_cast<int>(items_.size()) + i);
      // A deque grows without moving its elements, so handles stay put.
      items_.resize(items_.size() + static_cast<size_t>(add));
      used_.resize(items_.size(), 0);
    }
    const int n = free_.back();
    free_.pop_back();
    items_[static_cast<size_t>(n)] = T{};
    used_[static_cast<size_t>(n)] = 1;
    return n;
  }

  // Returns an element to the free list: 0, or -1 after code 950 for a
  // number that is not an element in use.
  int release(int n) {
    if (!in_use(n)) {
      engine_error(ERR_OVERWRITTEN, {"H4FREE"});
      return -1;
    }
    used_[static_cast<size_t>(n)] = 0;
    items_[static_cast<size_t>(n)] = T{};
    free_.push_back(n);
    return 0;
  }
  int H4FREE(int n) { return release(n); }

  bool in_use(int n) const {
    return n >= 0 && static_cast<size_t>(n) < used_.size() && used_[static_cast<size_t>(n)];
  }
  T* get(int n) { return in_use(n) ? &items_[static_cast<size_t>(n)] : nullptr; }
  // An element known to be in use (list links, a number just checked).
  T& at(int n) { return items_[static_cast<size_t>(n)]; }
  int capacity() const { return static_cast<int>(items_.size()); }
  int in_use_count() const { return static_cast<int>(items_.size() - free_.size()); }
  void clear() {
    items_.clear();
    used_.clear();
    free_.clear();
  }

 private:
  int initial_;
  int growth_;
  std::deque<T> items_;
  std::vector<char> used_;
  std::vector<int> free_;
};

}  // namespace engine
