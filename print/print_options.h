// The print options of a run: draft, overlay, copies, line spacing, page
// length, text size, darkness, orientation and font, kept with the form as its defaults.
#pragma once

#include <cstdint>
#include <string>

namespace print {

constexpr int MAX_COPIES = 255;
constexpr int MAX_LINES_PER_PAGE = 255;

struct PrintOptions {
  bool draft = false;          // D: plain characters, draft quality
  bool clear_overlay = false;  // C: protected cells print as blanks
  bool multiple = false;       // M: copies > 1 was chosen
  int copies = 1;              // 1 to 255
  bool six_lpi = true;         // exactly one of six_lpi and eight_lpi is set
  bool eight_lpi = false;
  bool custom_lines = false;   // L: lines_per_page set by hand
  int lines_per_page = 66;     // 1 to 255
  bool small_text = false;     // S: 17 cpi
  bool very_dark = false;      // V: double-density graphics
  char orientation = 'P';      // 'P' portrait or 'L' landscape
  int font_number = 0;         // the soft font of type H, 0 none
};

// The one set of options of the program.
extern PrintOptions print_options;

// The options from the loaded form's stored print settings.
void reset_print_options();
// The loaded form's stored print settings from the options.
void store_print_options();

// Makes the options the form's defaults in its file: stores them and
// writes the form file again (the alternate form's while one is in use),
// as a master form. 0 written, 1 error (the message shown), -1 no form file.
int install_print_defaults();

// Makes every read or reset of a form's print settings reset the options
// from them (installed once at start-up).
void print_options_follow_form();

// The options back to their start, for tests.
void print_options_reset();

}  // namespace print
