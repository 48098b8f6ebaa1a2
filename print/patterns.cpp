// The line-graphics drawings, made once from what each character shows:
// its line arms (none, single, double) towards each edge, a shade or a block.
#include "print/patterns.h"

#include <array>

namespace print {

namespace {

constexpr int ROWS = 12;
constexpr int CENTRE_ROW = 3;  // single horizontal lines run on this dot row

// The arms of the box characters 179 to 218: up, down, left, right, each
// 0 (none), 1 (single line) or 2 (double line).
struct Arms {
  uint8_t up, down, left, right;
};
constexpr Arms BOX_ARMS[218 - 179 + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},  // 179-184
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // 185-190
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},  // 191-196
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // 197-202
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // 203-208
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // 209-214
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                              // 215-218
};

template <int W>
struct Cell {
  uint8_t top[W] = {};
  uint8_t bottom[W] = {};
  constexpr void dot(int row, int col) {
    if (row < 8)
      top[col] = static_cast<uint8_t>(top[col] | (0x80 >> row));
    else
      bottom[col] = static_cast<uint8_t>(bottom[col] | (0x80 >> (row - 8)));
  }
};

// A single line is one dot wide on the centre row or column; a double
// line is two lines two dots apart, one either side of the single line's
// place. An arm runs from its edge to the centre, and on across the
// crossing lines when those are double, so that the lines join.
template <int W>
constexpr void draw_arms(Cell<W>& cell, const Arms& a) {
  constexpr int centre_col = W / 2 - 1;
  const int vertical = a.up > a.down ? a.up : a.down;
  const int horizontal = a.left > a.right ? a.left : a.right;
  const int reach_col = vertical == 2 ? 1 : 0;
  const int reach_row = horizontal == 2 ? 1 : 0;
  auto hline = [&](int weight, int from, int to) {
    for (int c = from; c <= to; ++c) {
      if (weight == 1) cell.dot(CENTRE_ROW, c);
      if (weight == 2) {
        cell.dot(CENTRE_ROW - 1, c);
        cell.dot(CENTRE_ROW + 1, c);
      }
    }
  };
  auto vline = [&](int weight, int from, int to) {
    for (int r = from; r <= to; ++r) {
      if (weight == 1) cell.dot(r, centre_col);
      if (weight == 2) {
        cell.dot(r, centre_col - 1);
        cell.dot(r, centre_col + 1);
      }
    }
  };
  hline(a.left, 0, centre_col + reach_col);
  hline(a.right, centre_col - reach_col, W - 1);
  vline(a.up, 0, CENTRE_ROW + reach_row);
  vline(a.down, CENTRE_ROW - reach_row, ROWS - 1);
}

template <int W>
constexpr Cell<W> draw(int c) {
  Cell<W> cell;
  if (c >= 179 && c <= 218) {
    draw_arms(cell, BOX_ARMS[c - 179]);
    return cell;
  }
  for (int r = 0; r < ROWS; ++r) {
    for (int col = 0; col < W; ++col) {
      bool on = false;
      switch (c) {
        case 176: on = r % 2 == 0 && (r / 2 + col) % 2 == 0; break;      // light shade: a quarter of the dots
        case 177: on = (r + col) % 2 == 0; break;                        // medium shade: alternate dots
        case 178: on = !(r % 2 == 0 && (r / 2 + col) % 2 == 1); break;   // dark shade: three dots in four
        case 219: on = true; break;                                      // full block
        case 220: on = r >= ROWS / 2; break;                             // lower half
        case 221: on = col < W / 2; break;                               // left half
        case 222: on = col >= W / 2; break;                              // right half
        case 223: on = r < ROWS / 2; break;                              // upper half
        default: break;
      }
      if (on) cell.dot(r, col);
    }
  }
  return cell;
}

// Entry 0 is the empty cell, entries 1 to 48 the characters 176 to 223.
template <int W, typename P>
constexpr std::array<P, 49> make_table() {
  std::array<P, 49> table{};
  for (int i = 1; i < 49; ++i) {
    const Cell<W> cell = draw<W>(175 + i);
    for (int col = 0; col < W; ++col) {
      table[i].top[col] = cell.top[col];
      table[i].bottom[col] = cell.bottom[col];
    }
  }
  return table;
}

constexpr std::array<Pattern6, 49> TABLE6 = make_table<6, Pattern6>();
constexpr std::array<Pattern8, 49> TABLE8 = make_table<8, Pattern8>();

constexpr int entry(uint8_t c) { return c >= 176 && c <= 223 ? c - 175 : 0; }

}  // namespace

const Pattern6& pattern6(uint8_t c) { return TABLE6[entry(c)]; }
const Pattern8& pattern8(uint8_t c) { return TABLE8[entry(c)]; }

}  // namespace print
