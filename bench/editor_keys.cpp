// Benchmark: one keystroke's work in the form editor (the command and the
// screen's redraw of what it changed, with the status line and cursor) on the largest forms the form memory allows,
// 999 x 65 and 258 x 254, against the smallest, 1 x 8, and a 64 x 60 form.
//
//   editor_keys [keys] [name]   (default: 20000 keys per measurement; only
//                               the keys whose name holds name)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "editor/block.h"
#include "editor/cursor.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/form_editor.h"
#include "editor/graphics.h"
#include "editor/lines.h"
#include "editor/patch.h"
#include "editor/search.h"
#include "editor/typing.h"
#include "editor/walk.h"
#include "editor/whole_form.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "platform/video.h"

namespace {

using namespace editor;
using forms::form;

// Says yes to every question and shows nothing.
class QuietUi final : public EditorUi {
 public:
  void beep() override {}
  bool confirm(const MessageBox&) override { return true; }
  void explain(const MessageBox&) override {}
  void error(const char*) override {}
  bool ask_yes_no(const char*) override { return true; }
  void out_of_memory() override {}
  bool ask_description(char*, int) override { return false; }
  bool choose_form_path(std::string&) override { return false; }
  bool ask_grid_steps(int&, int&) override { return false; }
  int ask_palette_set() override { return 0; }
  uint16_t ask_block_menu() override { return 27; }
  int pick_character(const char*) override { return -1; }
  void wait_begin(const char*, const char*) override {}
  void wait_end() override {}
  bool print_setup() override { return false; }
  void print_form_once() override {}
  void window_open(const char*, int, int) override {}
  void window_print(const std::string&) override {}
  uint16_t window_key() override { return 27; }
  bool window_line(std::string&, int, const char*) override { return false; }
  void window_close() override {}
  // Find looks for a text no form holds, so that it reads the whole form.
  bool ask_fields(const Prompt&, std::string* values) override {
    values[0] = "Nowhere";
    return true;
  }
  bool choose_file(const char*, std::string&) override { return false; }
  int resize_form() override { return -10; }
};

// What the screen does after a key: the editor's own drawing of the cells
// the command damaged, the status line's values and the cursor, into the
// video buffer. The cells of the form it draws are counted.
long cells_drawn = 0;
StatusShown shown;

void redraw(EditorState& st) {
  WindowRect areas[Damage::MAX_RECTS];
  const int n = damage_in_window(st.damage, areas);
  for (int i = 0; i < n; ++i) cells_drawn += long(areas[i].rows) * areas[i].columns;
  draw_editor(st, shown);
}

// A designed form: a border, rules across every fourth line and down every
// tenth column, labels between them, joined by Patch.
void design(EditorState& st, EditorUi& ui, int lines, int columns) {
  forms::form_reset();
  forms::form_fill_blank();
  form.line_count = static_cast<int16_t>(lines);
  form.column_count = static_cast<int16_t>(columns);
  forms::fit_window();
  editor_start(st);
  st.message_level = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(form.line_palette);
  if (lines >= 3 && columns >= 3) {
    draw_box(st, 0, 0, lines - 1, columns - 1, p);
    for (int l = 4; l < lines - 1; l += 4)
      for (int c = 1; c < columns - 1; ++c) put_cell(st, l, c, p[PAL_HORIZONTAL], 0);
    for (int c = 10; c < columns - 1; c += 10)
      for (int l = 1; l < lines - 1; ++l) put_cell(st, l, c, p[PAL_VERTICAL], 0);
    for (int l = 2; l < lines - 1; l += 4)
      for (int c = 2; c + 5 < columns - 1; c += 10) {
        static const char label[] = "Name:";
        for (int k = 0; k < 5; ++k) put_cell(st, l, c + k, static_cast<uint8_t>(label[k]), 0);
      }
    patch_form(st, ui);
  }
  editor_start(st);
  st.message_level = 0;
  st.damage = Damage{};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Workload {
  const char* name;
  // Puts the cursor where the keys act; called every `every` keys.
  void (*setup)(EditorState&, EditorUi&);
  int every;
  EditorCommand key;
  long keys_divisor;  // whole-form commands run fewer times
};

void middle(EditorState& st, EditorUi&) {
  place_cursor(st, form.line_count / 2, std::min(3, form.column_count - 1));
  form.insert_mode = 1;
}
void left_edge(EditorState& st, EditorUi& ui) {
  form_top(st, ui);
  form.insert_mode = 0;
}
void top_line(EditorState& st, EditorUi&) { place_cursor(st, 1, 1); }
// The block from line 1, column 1, ten lines by twenty columns (or what the
// form has), the cursor in the middle of the form.
void block_20x10(EditorState& st, EditorUi&) {
  form.block_start_line = static_cast<int16_t>(std::min(1, form.line_count - 1));
  form.block_start_column = 1;
  form.block_end_line = static_cast<int16_t>(std::min(10, form.line_count - 1));
  form.block_end_column = static_cast<int16_t>(std::min(20, form.column_count - 1));
  form.block_visible = 1;
  place_cursor(st, form.line_count / 2, form.column_count / 2);
}
void walking(EditorState& st, EditorUi& ui) {
  place_cursor(st, form.line_count / 2, 1);
  if (!st.walk_mode) walk_toggle(st, ui);
  walk_graphics(st, ui);
}
void insert_then_delete(EditorState& st, EditorUi& ui) {
  insert_line(st, ui);
  delete_line(st, ui);
}
void walk_there_and_back(EditorState& st, EditorUi& ui) {
  walk_right(st, ui);
  walk_left(st, ui);
}
void redraw_whole(EditorState& st, EditorUi&) { st.damage.view = true; }
void markers_in_and_out(EditorState& st, EditorUi& ui) {
  add_markers(st, ui);
  delete_markers(st, ui);
}

const Workload WORKLOADS[] = {
    {"type (insert mode)", middle, 50, [](EditorState& st, EditorUi& ui) { type_character(st, ui, 'x'); }, 1},
    {"Del", middle, 50, delete_character, 1},
    {"Right (scrolls)", left_edge, 400, cursor_right, 1},
    {"Alt-B", middle, 50, attribute_bold, 1},
    {"walk G step", walking, 1, walk_there_and_back, 2},
    {"block copy 10x20", block_20x10, 1, block_copy, 1},
    {"InsertLine+LineDelete", top_line, 1, insert_then_delete, 40},
    {"Patch (whole form)", top_line, 1, patch_form, 200},
    {"Find (not found)", top_line, 1, search_find, 200},
    {"AddMarkers+DeleteMark", top_line, 1, markers_in_and_out, 200},
    {"whole window redraw", top_line, 1, redraw_whole, 1},
};
constexpr int WORKLOAD_COUNT = sizeof WORKLOADS / sizeof WORKLOADS[0];

struct Size {
  int lines, columns;
};
const Size SIZES[] = {{1, 8}, {64, 60}, {999, 65}, {258, 254}};
constexpr int SIZE_COUNT = sizeof SIZES / sizeof SIZES[0];

}  // namespace

int main(int argc, char** argv) {
  const long keys = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000;
  const char* only = argc > 2 ? argv[2] : "";
  config::config_reset();
  config::config_defaults();
  config::active_config.help_level = 0;
  platform::video_reset();
  QuietUi ui;
  EditorState st;
  double ns[SIZE_COUNT][WORKLOAD_COUNT] = {};
  long drawn[SIZE_COUNT][WORKLOAD_COUNT] = {};

  for (int s = 0; s < SIZE_COUNT; ++s) {
    const Size& size = SIZES[s];
    // The form memory as Config-Memory allows it, at least the minimum.
    const int cap_lines = std::max(size.lines, forms::FORM_MIN_CAPACITY_LINES);
    const int cap_columns = std::max(size.columns, forms::FORM_MIN_CAPACITY_COLUMNS);
    if (!forms::form_memory_allocate(cap_lines, cap_columns)) {
      std::fprintf(stderr, "no memory for %d x %d\n", cap_lines, cap_columns);
      return 1;
    }
    for (int w = 0; w < WORKLOAD_COUNT; ++w) {
      const Workload& work = WORKLOADS[w];
      if (!std::strstr(work.name, only)) continue;
      design(st, ui, size.lines, size.columns);
      const long n = std::max(1L, keys / work.keys_divisor);
      cells_drawn = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (long k = 0; k < n; ++k) {
        if (k % work.every == 0) {
          work.setup(st, ui);
          st.damage = Damage{};
        }
        begin_key(st);
        work.key(st, ui);
        redraw(st);
      }
      ns[s][w] = seconds_since(t0) * 1e9 / double(n);
      drawn[s][w] = cells_drawn / n;
    }
  }

  std::printf("One keystroke's work: the command and the redraw of what it changed (ns per key,\n"
              "cells drawn per key in brackets); %ld keys per measurement.\n\n", keys);
  std::printf("%-24s", "key");
  for (const Size& size : SIZES) std::printf(" %17s", (std::to_string(size.lines) + " x " + std::to_string(size.columns)).c_str());
  std::printf("   largest / 64 x 60\n");
  for (int w = 0; w < WORKLOAD_COUNT; ++w) {
    if (!std::strstr(WORKLOADS[w].name, only)) continue;
    std::printf("%-24s", WORKLOADS[w].name);
    for (int s = 0; s < SIZE_COUNT; ++s) {
      char cell[40];
      std::snprintf(cell, sizeof cell, "%.0f (%ld)", ns[s][w], drawn[s][w]);
      std::printf(" %17s", cell);
    }
    std::printf("   %.1f x, %.1f x\n", ns[2][w] / ns[1][w], ns[3][w] / ns[1][w]);
  }
  return 0;
}
