// What shows the screen to the user: the terminal, or a headless copy of
// the cells for tests. Output is presented when the program waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace platform {

class Display {
 public:
  virtual ~Display() = default;
  // Takes the terminal over for the screen (and gives it back at end).
  virtual void begin() {}
  virtual void end() {}
  // Shows what changed in v since the last call and clears its dirty marks.
  virtual void present(Video& v) = 0;
  virtual void bell() = 0;
  // False for a display without colours: the monochrome adapter.
  virtual bool colour() const = 0;
  // Text on the plain screen, outside the program's own screen (messages
  // before the screen starts); "\n" starts a new line.
  virtual void plain_write(std::string_view text) = 0;
  // Lends the terminal to a child program as the user's shell had it (the
  // screen as it is now stays up), and takes it back afterwards, drawing
  // the whole screen again.
  virtual void hand_over() {}
  virtual void take_back() {}
};

// The display in use; a HeadlessDisplay until the program installs another.
Display& display();
Display* set_display(Display* d);

// Presents the screen now.
void present();
// Presents when something changed and at least a clock tick passed since
// the last present: for loops that poll the keyboard while they work.
void present_if_due();
// The terminal bell.
void bell();

// Keeps the cells it was shown; prints them as text for test failures.
class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(bool colour = true) : colour_(colour) {}
  void present(Video& v) override;
  void bell() override { ++bells_; }
  bool colour() const override { return colour_; }
  void plain_write(std::string_view text) override { plain_.append(text); }
  void hand_over() override { ++hand_overs_; }
  void take_back() override { ++take_backs_; }
  int hand_overs() const { return hand_overs_; }
  int take_backs() const { return take_backs_; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  const std::string& plain_output() const { return plain_; }
  void clear_plain_output() { plain_.clear(); }

 private:
  bool colour_;
  int bells_ = 0;
  int presents_ = 0;
  int hand_overs_ = 0;
  int take_backs_ = 0;
  std::string plain_;
};

// The screen as 25 lines of UTF-8 text, each character as its glyph.
std::string screen_text(const Video& v);
// One row as CP437 text (80 bytes), for comparisons in tests.
std::string screen_row(const Video& v, int row);

}  // namespace platform
