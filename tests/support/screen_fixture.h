// A clean screen for tests: headless display, scripted keys, a fake clock,
// the default colours, and helpers that read texts and attributes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace testing_support {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts again on the monochrome adapter (or back on colour).
  void use_monochrome(bool mono);
  // The settings a test starts with, after everything was reset for the
  // video mode: the interface's built-in ones here; fixtures of the layers
  // that own the settings record put its defaults in place.
  virtual void program_defaults() {}

  // CP437 text of len cells from row, col.
  static std::string text_at(int row, int col, int len);
  // The whole row as CP437 text, trailing blanks removed.
  static std::string row_text(int row);
  static uint8_t attr_at(int row, int col);
  static uint8_t char_at(int row, int col);
  // True when every cell of the rectangle has attribute attr.
  static bool attr_span(int row, int col, int len, uint8_t attr);
  // Fills the screen with a pattern of letters so that restores show.
  static void fill_pattern();
  // The whole screen as text.
  static std::string screen();

  platform::ScriptedKeys keys;
  platform::HeadlessDisplay display;
  platform::FakeClock clock;

 private:
  platform::KeySource* old_keys_ = nullptr;
  platform::Display* old_display_ = nullptr;
  platform::Clock* old_clock_ = nullptr;
};

}  // namespace testing_support
