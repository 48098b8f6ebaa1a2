// The pick list: a scrollable box of texts from which the user chooses
// one, with jumps by first letter and an optional hook for the caller's
// own keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

constexpr int PICK_ESCAPE = -10;
constexpr int PICK_HOOK_CLOSED = -15;

// What a key hook sees and may change.
struct PickListState {
  std::vector<std::string>* items;  // the caller's list
  int highlighted;                  // index into items
};

// Hook answers: reopen the list (it may have changed), beep and redraw,
// redraw, close with -15, close with -1; anything else: the list handles
// the key itself.
enum PickHookAnswer {
  PICK_REOPEN = 1,
  PICK_BEEP_REDRAW = 2,
  PICK_CLOSE_15 = 3,
  PICK_CLOSE_1 = 5,
  PICK_REDRAW = 6,
};
using PickKeyHook = std::function<int(uint16_t key, PickListState& state)>;

// Shows items (sorted with A-Z as a-z when sort is set) under the headers
// and the title; returns the index in items of the chosen text (copied to
// result), -10 on Esc, -1 with no items or without memory (message shown),
// or -15 / -1 when the hook closed the list.
int pick_list(bool sort, const PickKeyHook& key_hook, std::string* result, std::vector<std::string>& items,
              const char* header1, const char* header2, const char* title);

// The order of the sorted list: bytes as unsigned values, A-Z as a-z.
bool pick_less(const std::string& a, const std::string& b);

}  // namespace ui
