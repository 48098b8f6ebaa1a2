// The key table of a screen: one row a key, naming the key, the condition
// under which it works and the action it runs on the screen's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/screen.h"

namespace ui {

// What an action tells the loop of its screen.
enum class KeyResult : uint8_t {
  stay,   // the screen goes on with the next key
  leave,  // the screen ends
};

// One row of the table of screen state S. A row whose condition does not
// hold, or that has no action yet (a command of a later layer), beeps.
template <class S, class Result = KeyResult>
struct KeyBinding {
  uint16_t key;
  const char* name;                          // the key as the manual names it
  bool (*when)(const S& state);              // null: always
  Result (*action)(S& state, uint16_t key);  // null: not built yet
};

// The row of key in table, or nullptr.
template <class S, class Result, size_t N>
constexpr const KeyBinding<S, Result>* find_binding(const KeyBinding<S, Result> (&table)[N], uint16_t key) {
  for (const KeyBinding<S, Result>& b : table)
    if (b.key == key) return &b;
  return nullptr;
}

// Runs the row of key on the screen's state: the action's result, or
// refused after a beep when the row's condition fails or it has no action.
// Nothing when no row names the key: the screen then treats the key itself
// (typing, say).
template <class S, class Result, size_t N>
std::optional<Result> dispatch_key(const KeyBinding<S, Result> (&table)[N], S& state, uint16_t key, Result refused) {
  const KeyBinding<S, Result>* b = find_binding(table, key);
  if (!b) return std::nullopt;
  if (!b->action || (b->when && !b->when(state))) {
    beep_error();
    return refused;
  }
  return b->action(state, key);
}

// True when no two rows of table name one key: each table is checked with
// static_assert beside it.
template <class S, class Result, size_t N>
constexpr bool keys_distinct(const KeyBinding<S, Result> (&table)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (table[i].key == table[j].key) return false;
  return true;
}

}  // namespace ui
