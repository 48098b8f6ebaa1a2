// Print options: taken from the form's stored settings, stored back, and
// made the defaults in the form file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "print/print_options.h"
#include "tests/print/print_fixture.h"

namespace print_test {
namespace {

using print::print_options;

// Checks the traffic between the settings stored in the form and the global print_options.
// Resetting reads the form's letters and numbers into the options, storing writes them back, and
// installing puts them into a form file on disk. The helper here builds raw settings by hand, so
// reading is tested without relying on the code that writes them. Because the options and the form
// are global, tests set up what they depend on before they act.
void stored(const char* letters, int copies, int lines, uint8_t orientation = 0, int font = 0) {
  forms::FormPrintSettings& s = forms::form.print;
  std::memset(&s, 0, sizeof s);
  // The copy is bounded by the field, which may be filled to its last byte and then has no NUL at
  // its end; shorter texts are followed by the zeros from memset.
  std::memcpy(s.print_options, letters, std::min<size_t>(std::strlen(letters), sizeof s.print_options));
  s.copies = static_cast<uint8_t>(copies);
  s.lines_per_page = static_cast<uint8_t>(lines);
  s.orientation = orientation;
  s.font_number = static_cast<uint8_t>(font);
}

using PrintOptionsTest = PrintTest;

TEST_F(PrintOptionsTest, ResetTakesEveryLetterOfTheStoredSettings) {
  stored("DCM.8LSV..", 3, 88, 'L', 7);
  print::reset_print_options();
  const print::PrintOptions& o = print_options;
  EXPECT_TRUE(o.draft && o.clear_overlay && o.multiple && o.eight_lpi && o.custom_lines && o.small_text && o.very_dark);
  EXPECT_FALSE(o.six_lpi);
  EXPECT_EQ(o.copies, 3);
  EXPECT_EQ(o.lines_per_page, 88);
  EXPECT_EQ(o.orientation, 'L');
  EXPECT_EQ(o.font_number, 7);

  // Without letters: 6 lines per inch, one copy whatever the stored count,
  // portrait for anything but "L"; letters after a NUL are not read.
  stored("..\0D", 4, 66, 'x');
  print::reset_print_options();
  EXPECT_TRUE(print_options.six_lpi);
  EXPECT_FALSE(print_options.eight_lpi || print_options.draft || print_options.multiple);
  // The stored count is 4, but without an "M" it is ignored.
  EXPECT_EQ(print_options.copies, 1);
  EXPECT_EQ(print_options.orientation, 'P');

  // The later of "6" and "8" holds.
  stored("8..6", 1, 66);
  print::reset_print_options();
  // The "8" stands first here and the "6" fourth, so reading goes by letter and not by position,
  // and the later letter must clear the earlier choice.
  EXPECT_TRUE(print_options.six_lpi);
  EXPECT_FALSE(print_options.eight_lpi);
}

TEST_F(PrintOptionsTest, SettingsThatCannotBePrintedMeanTheDefaults) {
  // The "M" makes the copy count matter, so this shows a stored 0 turning into 1 copy, and 0 lines
  // into 66.
  stored("..M", 0, 0);
  print::reset_print_options();
  EXPECT_EQ(print_options.copies, 1);
  EXPECT_EQ(print_options.lines_per_page, 66);
}

TEST_F(PrintOptionsTest, StoreWritesLettersByPositionAndTheCopiesOnlyWhenMultiple) {
  stored("garbage!!!", 9, 1, 'L', 3);
  // A marker in a byte that is no print option; storing must leave it alone.
  forms::form.print.reserved[2] = 0x77;
  print_options = print::PrintOptions{};
  print_options.draft = true;
  print_options.very_dark = true;
  print_options.copies = 5;  // but multiple copies is off
  print_options.lines_per_page = 70;
  print_options.custom_lines = true;
  print::store_print_options();
  // A reference, so the checks after the second store see the new contents without fetching them
  // again.
  const forms::FormPrintSettings& s = forms::form.print;
  // Each option has its own place: D at 0, 6 at 3, L at 5, V at 7. Dots overwrite whatever else
  // was there, so nothing of "garbage!!!" remains.
  EXPECT_EQ(std::string(s.print_options, 10), "D..6.L.V..");
  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(s.lines_per_page, 70);
  EXPECT_EQ(s.orientation, 'P');
  EXPECT_EQ(s.font_number, 0);
  EXPECT_EQ(s.reserved[2], 0x77);

  print_options.multiple = true;
  print::store_print_options();
  EXPECT_EQ(std::string(s.print_options, 10), "D.M6.L.V..");
  EXPECT_EQ(s.copies, 5);
  // And back: the same options.
  const print::PrintOptions before = print_options;
  // Resetting overwrites the global options, which is why they were copied to before first.
  print::reset_print_options();
  EXPECT_EQ(print_options.copies, before.copies);
  EXPECT_EQ(print_options.draft, before.draft);
  EXPECT_EQ(print_options.custom_lines, before.custom_lines);
  EXPECT_EQ(print_options.lines_per_page, before.lines_per_page);
}

// The form file's settings after the defaults were installed, read back
// by loading the file again.
forms::FormPrintSettings settings_in_file(const std::string& base) {
  // Loading replaces the form in memory, so whatever a test wants to check there must be checked
  // before this is called.
  forms::form_file_close();
  EXPECT_EQ(forms::form_load(base), forms::LOAD_OK);
  return forms::form.print;
}

TEST_F(PrintOptionsTest, InstallWritesTheDefaultsIntoTheFormInUse) {
  const std::string own = tmp.file("own"), other = tmp.file("other");
  set_form({"Name: ~~~~~~", "     ______"}, 12);
  forms::form.kind = forms::FORM_MASTER;
  ASSERT_EQ(forms::form_save(own, true), 0);
  ASSERT_EQ(forms::form_save(other, true), 0);
  // Kept to prove later that installing did not touch this file.
  const auto own_before = testing_support::file_bytes(own + ".frm");
  forms::workspace.form_path = own;
  forms::form_prepare_for_data();
  forms::form_char(0, 5) = 'X';  // a value typed into the field is not stored

  print_options = print::PrintOptions{};
  print_options.eight_lpi = true;
  print_options.six_lpi = false;
  print_options.lines_per_page = 88;
  // From here the alternate form is the one in use, so the defaults must go to other although
  // form_path still names own.
  forms::workspace.alt_form_in_use = 1;
  forms::workspace.alt_form_path = other;
  ASSERT_EQ(print::install_print_defaults(), 0);
  // The form in memory is as it was, filled in.
  EXPECT_EQ(forms::form.kind, forms::FORM_FILLED);
  EXPECT_EQ(forms::form_char(0, 5), 'X');
  EXPECT_EQ(testing_support::file_bytes(own + ".frm"), own_before);
  const forms::FormPrintSettings s = settings_in_file(other);
  // Eight lines per inch is written at position 4, while "6" has position 3, which is now a dot.
  EXPECT_EQ(std::string(s.print_options, 10), "....8.....");
  EXPECT_EQ(s.lines_per_page, 88);
  EXPECT_EQ(forms::form.kind, forms::FORM_MASTER);
  // Column 5 is the blank after "Name:" and column 6 the first tilde. The file therefore holds the
  // master form, without the X or the preparation for data done in memory.
  EXPECT_EQ(forms::form_char(0, 5), ' ');
  EXPECT_EQ(forms::form_char(0, 6), '~');
}

TEST_F(PrintOptionsTest, LoadingAFormResetsTheOptionsFromIt) {
  set_form({"x"}, 8);
  forms::form.kind = forms::FORM_MASTER;
  stored("D...8.....", 1, 88);
  ASSERT_EQ(forms::form_save(tmp.file("f"), true), 0);
  print::print_options_follow_form();
  // Differs from the stored "D", so a true value below can only come from loading the form.
  print_options.draft = false;
  ASSERT_EQ(forms::form_load(tmp.file("f")), forms::LOAD_OK);
  EXPECT_TRUE(print_options.draft);
  EXPECT_TRUE(print_options.eight_lpi);
  EXPECT_EQ(print_options.lines_per_page, 88);
}

TEST_F(PrintOptionsTest, InstallWithoutAFormFileWritesNothing) {
  forms::workspace.form_path.clear();
  EXPECT_EQ(print::install_print_defaults(), -1);
}

}  // namespace
}  // namespace print_test
