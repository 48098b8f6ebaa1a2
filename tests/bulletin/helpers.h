// Test helpers for bulletin: scripted keys, small documents built from
// text, and running keys through a viewer on a screen of cells.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "bulletin/docbuild.h"
#include "bulletin/keys.h"
#include "bulletin/screen.h"
#include "bulletin/viewer.h"
#include "tests/support/files.h"

namespace bulletin::test {

// Keys from a script. Running out is a test failure (with the screen
// printed), answered with Esc so that every loop ends at once.
struct ScriptedKeys : Keyboard {
  std::deque<int> keys;
  std::vector<Screen> seen;  // the screen at every wait, oldest first

  void add(std::initializer_list<int> more) { keys.insert(keys.end(), more); }
  void type(const std::string& text) {
    for (unsigned char c : text) keys.push_back(c);
  }
  int next_key(const Screen& screen) override {
    seen.push_back(screen);
    if (keys.empty()) {
      ADD_FAILURE() << "the key script ran out; screen:\n" << screen_text(screen);
      return KB_ESC;
    }
    int k = keys.front();
    keys.pop_front();
    return k;
  }
};

// CP437 lines as they stand, each ended by CR LF, with their line table;
// for text the guide's builder would refuse.
inline BuiltDocument raw_document(const std::string& lines) {
  BuiltDocument d;
  d.title = std::string(TITLE_WIDTH, ' ');
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    d.lines.push_back(static_cast<std::uint16_t>(d.text.size()));
    d.text.insert(d.text.end(), lines.begin() + start, lines.begin() + end);
    d.text.push_back('\r');
    d.text.push_back('\n');
    start = end + 1;
  }
  d.lines.push_back(static_cast<std::uint16_t>(d.text.size()));
  d.ok = true;
  return d;
}

// A document from source text, kept alive with the viewer that shows it.
struct Fixture {
  BuiltDocument built;
  Document doc{};
  Screen screen;
  ScriptedKeys keys;
  Viewer viewer;

  explicit Fixture(const std::string& source) : Fixture(build_document(source)) {}
  explicit Fixture(BuiltDocument document) {
    built = std::move(document);
    EXPECT_TRUE(built.ok) << built.error;
    doc = built.view();
    screen_reset(screen);
    viewer_init(viewer, doc, screen, keys);
    viewer_start(viewer);
  }

  // Runs the queued keys as commands (fields take what they need).
  void run() {
    while (!keys.keys.empty()) {
      int k = keys.keys.front();
      keys.keys.pop_front();
      viewer_command(viewer, k);
    }
  }
  void press(std::initializer_list<int> more) {
    keys.add(more);
    run();
  }
  std::string row(int r) const { return row_text(screen, r); }
  std::string dump() const { return screen_text(screen); }
};

// "line 1" .. "line n", one per line.
inline std::string numbered_lines(int n, const std::string& prefix = "line ") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
  return s;
}

using testing_support::read_file;
using testing_support::TempDir;

// The row's text without its trailing blanks.
inline std::string trimmed_row(const std::string& row) {
  std::string r = row;
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

}  // namespace bulletin::test
