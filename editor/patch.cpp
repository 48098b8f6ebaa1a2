// Patching line graphics so that they connect.
#include "editor/patch.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace editor {

using forms::form;

namespace {

// The shape of a cell is the set of its neighbours' arms that point at it,
// one bit each: a single arm from the left, above, right, below gives 128,
// 64, 32, 16, a double arm 8, 4, 2, 1.
enum Arm : uint8_t { NO_ARM, SINGLE_ARM, DOUBLE_ARM };

using ArmTable = std::array<uint8_t, 256>;

// The arms a neighbour's character points at the cell, for characters from
// low to high: those listed as double give a double arm, those in listed a
// listed_arm, all others in the range other_arm.
constexpr ArmTable arm_table(int low, int high, std::initializer_list<int> doubles, std::initializer_list<int> listed,
                             Arm listed_arm, Arm other_arm) {
  ArmTable t{};
  for (int ch = low; ch <= high; ++ch) t[static_cast<size_t>(ch)] = other_arm;
  for (int ch : listed) t[static_cast<size_t>(ch)] = listed_arm;
  for (int ch : doubles) t[static_cast<size_t>(ch)] = DOUBLE_ARM;
  return t;
}

// A neighbour on the left points right at the cell; one above points down; and so on.
constexpr ArmTable LEFT_ARMS = arm_table(192, 218, {198, 200, 201, 202, 203, 204, 205, 206, 207, 209, 212, 213, 216},
                                         {217}, NO_ARM, SINGLE_ARM);
constexpr ArmTable UP_ARMS = arm_table(179, 218, {182, 183, 185, 186, 187, 199, 201, 203, 204, 206, 210, 214, 215},
                                       {179, 180, 181, 184, 191, 194, 195, 197, 198, 209, 213, 216, 218}, SINGLE_ARM,
                                       NO_ARM);
constexpr ArmTable RIGHT_ARMS = arm_table(180, 217, {181, 184, 185, 187, 188, 190, 202, 203, 205, 206, 207, 209, 216},
                                          {186, 192, 195, 198, 199, 200, 201, 204, 211, 212, 213, 214}, NO_ARM,
                                          SINGLE_ARM);
constexpr ArmTable DOWN_ARMS = arm_table(179, 217, {182, 185, 186, 188, 189, 199, 200, 202, 204, 206, 208, 211, 215},
                                         {179, 180, 181, 190, 192, 193, 195, 197, 198, 207, 212, 216, 217}, SINGLE_ARM,
                                         NO_ARM);

// The character of each shape; a blank means the cell keeps its own.
constexpr std::array<uint8_t, 256> shape_table() {
  constexpr std::pair<int, int> shapes[] = {
      {1, 186},   {2, 205},   {3, 201},   {4, 186},   {5, 186},   {6, 200},   {7, 204},   {8, 205},
      {9, 187},   {10, 205},  {11, 203},  {12, 188},  {13, 185},  {14, 202},  {15, 206},  {16, 179},
      {18, 213},  {24, 184},  {26, 209},  {32, 196},  {33, 214},  {36, 211},  {37, 199},  {48, 218},
      {64, 179},  {66, 212},  {72, 190},  {74, 207},  {80, 179},  {82, 198},  {88, 181},  {90, 216},
      {96, 192},  {112, 195}, {128, 196}, {129, 183}, {132, 189}, {133, 182}, {144, 191}, {160, 196},
      {161, 210}, {164, 208}, {165, 215}, {176, 194}, {192, 217}, {208, 180}, {224, 193}, {240, 197},
  };
  std::array<uint8_t, 256> t{};
  t.fill(' ');
  for (const auto& [shape, ch] : shapes) t[static_cast<size_t>(shape)] = static_cast<uint8_t>(ch);
  return t;
}
constexpr std::array<uint8_t, 256> SHAPES = shape_table();

constexpr uint8_t arm_bits(Arm arm, uint8_t single, uint8_t dbl) {
  return arm == SINGLE_ARM ? single : arm == DOUBLE_ARM ? dbl : 0;
}

uint8_t neighbour(int line, int column) { return inside_form(line, column) ? forms::form_char(line, column) : ' '; }

constexpr const char* PATCH_LINES[] = {
    "This command \"patches\" all the character graphic symbols",
    "in the form to try to connect them.  It scans the form",
    "and tries to make a logical guess as to what symbol to",
    "substitute for the current one to make everything solid.",
};
constexpr MessageBox PATCH_BOX{"Patch Form", PATCH_LINES, "Patch the form anyway", 3};

}  // namespace

uint8_t patch_character(uint8_t centre, uint8_t left, uint8_t up, uint8_t right, uint8_t down) {
  if (centre < 179 || centre > 218) return centre;
  const int shape = arm_bits(static_cast<Arm>(LEFT_ARMS[left]), 128, 8) | arm_bits(static_cast<Arm>(UP_ARMS[up]), 64, 4) |
                    arm_bits(static_cast<Arm>(RIGHT_ARMS[right]), 32, 2) |
                    arm_bits(static_cast<Arm>(DOWN_ARMS[down]), 16, 1);
  const uint8_t ch = SHAPES[static_cast<size_t>(shape)];
  return ch == ' ' ? centre : ch;
}

bool patch_cell(EditorState& st, int line, int column) {
  if (!writable(line, column)) return false;
  uint8_t& ch = forms::form_char(line, column);
  const uint8_t patched = patch_character(ch, neighbour(line, column - 1), neighbour(line - 1, column),
                                          neighbour(line, column + 1), neighbour(line + 1, column));
  if (patched == ch) return false;
  ch = patched;
  st.modified = true;
  return true;
}

void patch_form(EditorState& st, EditorUi& ui) {
  if (!confirmed(st, ui, PATCH_BOX)) return;
  ui.wait_begin(" Patching Form ", "   Please wait ... ");
  // In place, so that each patched cell is a neighbour of later ones: the
  // corners, then the outer columns, then the outer lines, then the inside
  // line by line.
  const int last_line = form.line_count - 1, last_column = form.column_count - 1;
  patch_cell(st, 0, 0);
  if (last_column > 0) patch_cell(st, 0, last_column);
  if (last_line > 0) {
    patch_cell(st, last_line, 0);
    if (last_column > 0) patch_cell(st, last_line, last_column);
  }
  for (int l = 1; l < last_line; ++l) {
    patch_cell(st, l, 0);
    if (last_column > 0) patch_cell(st, l, last_column);
  }
  for (int c = 1; c < last_column; ++c) {
    patch_cell(st, 0, c);
    if (last_line > 0) patch_cell(st, last_line, c);
  }
  for (int l = 1; l < last_line; ++l)
    for (int c = 1; c < last_column; ++c) patch_cell(st, l, c);
  ui.wait_end();
  st.damage.add_form();
}

}  // namespace editor
