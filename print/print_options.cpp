// Print options and the form's stored print settings.
#include "print/print_options.h"

#include <cstring>

#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"

namespace print {

// Translates between the print settings stored in the form in memory, a row of option letters plus
// a few numbers, and the live options in print_options. reset_print_options reads the form into
// the global, and store_print_options writes the global back. install_print_defaults stores first
// and then rewrites the form's file.
PrintOptions print_options;

namespace {

// The option letters by their place in the stored settings.
constexpr int POS_DRAFT = 0;
constexpr int POS_CLEAR = 1;
constexpr int POS_MULTIPLE = 2;
constexpr int POS_SIX = 3;
constexpr int POS_EIGHT = 4;
constexpr int POS_LINES = 5;
constexpr int POS_SMALL = 6;
constexpr int POS_DARK = 7;

}  // namespace

void reset_print_options() {
  const forms::FormPrintSettings& s = forms::form.print;
  PrintOptions o;
  // A form file written elsewhere may hold 0 copies or a page of 0 lines;
  // neither can be printed (and a page of 0 lines cannot be counted), so
  // they mean the defaults.
  const int stored_copies = s.copies > 0 ? s.copies : 1;
  o.lines_per_page = s.lines_per_page > 0 ? s.lines_per_page : 66;
  o.orientation = s.orientation == 'L' ? 'L' : 'P';
  o.font_number = s.font_number;
  // Letters are recognised by value, not by place, and the scan ends at a NUL or the array's end,
  // so no terminator is needed. "D..6...." gives draft and six_lpi; the dots fall to default.
  for (size_t i = 0; i < sizeof s.print_options && s.print_options[i] != '\0'; ++i) {
    switch (s.print_options[i]) {
      case 'V': o.very_dark = true; break;
      case 'D': o.draft = true; break;
      case 'L': o.custom_lines = true; break;
      case 'M':
        o.multiple = true;
        // The stored count is used only when an M is present.
        o.copies = stored_copies;
        break;
      case 'S': o.small_text = true; break;
      case '6':
        // The two spacings exclude each other, so the later letter wins: "68" ends as eight_lpi.
        o.six_lpi = true;
        o.eight_lpi = false;
        break;
      case '8':
        o.eight_lpi = true;
        o.six_lpi = false;
        break;
      case 'C': o.clear_overlay = true; break;
      default: break;
    }
  }
  print_options = o;
}

void store_print_options() {
  forms::FormPrintSettings& s = forms::form.print;
  const PrintOptions& o = print_options;
  // Dots fill the whole array, clearing old letters and leaving no terminator.
  std::memset(s.print_options, '.', sizeof s.print_options);
  if (o.draft) s.print_options[POS_DRAFT] = 'D';
  if (o.clear_overlay) s.print_options[POS_CLEAR] = 'C';
  if (o.multiple) s.print_options[POS_MULTIPLE] = 'M';
  if (o.six_lpi) s.print_options[POS_SIX] = '6';
  if (o.eight_lpi) s.print_options[POS_EIGHT] = '8';
  if (o.custom_lines) s.print_options[POS_LINES] = 'L';
  if (o.small_text) s.print_options[POS_SMALL] = 'S';
  if (o.very_dark) s.print_options[POS_DARK] = 'V';
  s.copies = static_cast<uint8_t>(o.multiple && o.copies > 1 ? o.copies : 1);
  s.lines_per_page = static_cast<uint8_t>(o.lines_per_page);
  s.orientation = static_cast<uint8_t>(o.orientation);
  s.font_number = static_cast<uint8_t>(o.font_number);
}

int install_print_defaults() {
  store_print_options();
  const forms::Workspace& w = forms::workspace;
  const std::string& path = w.alt_form_in_use ? w.alt_form_path : w.form_path;
  // Without a path nothing is written to disk, but the form in memory already holds the new
  // settings.
  if (path.empty()) return -1;
  return forms::form_rewrite(path);
}

void print_options_follow_form() { forms::form_file_hooks.print_settings_applied = reset_print_options; }

// Restores the built-in defaults without consulting the form.
void print_options_reset() { print_options = PrintOptions{}; }

}  // namespace print
