// The colour roles as the screen shows them: a configuration saved with
// new colours shows them at once on the menu, in a dialog and in the
// form's cells.
#include <gtest/gtest.h>

#include "config/config_record.h"
#include "config/config_save.h"
#include "forms/form.h"
#include "forms/form_memory.h"
#include "platform/keycodes.h"
#include "shell/menu.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/colours.h"
#include "ui/dialogs.h"

using namespace platform;
using testing_support::SnapshotKeys;

namespace {

class ConfigColoursTest : public forms_test::FormsTest {
 protected:
  // Runs f with the keys; the screens the user saw at each key.
  template <typename F>
  std::vector<Video> with_keys(std::initializer_list<uint16_t> k, F f) {
    SnapshotKeys s(k);
    platform::KeySource* old = platform::set_keys(&s);
    f();
    platform::set_keys(old);
    EXPECT_EQ(s.left(), 0u);
    return s.shots;
  }
  // The screen position of the form's cell at line, column (the form is
  // drawn from screen row 1).
  static uint8_t form_cell_attr(int line, int column) { return cell_attr(video().at(1 + line, column)); }
};

// A value for each role, all different.
void distinct_roles(config::ConfigRecord& r) {
  r.border_fg = 12;
  r.main_bg = 2;
  r.second_bg = 3;
  r.alt_bg = 5;
  r.form_protected_bg = 6;
  r.main_fg = 14;
  r.second_fg = 9;
  r.form_fg = 10;
  r.form_bold_fg = 13;
  r.form_underline_fg = 11;
  r.form_underline_bold_fg = 15;
  r.form_block_bg = 4;
}

}  // namespace

TEST_F(ConfigColoursTest, SavedColoursShowAtOnceOnTheMenuADialogAndTheForm) {
  using ui::make_attr;
  use_capacity(64, 80);
  set_form({"abcde"}, 80);
  forms::form_attr(0, 0) = forms::ATTR_PROTECTED;
  forms::form_attr(0, 1) = forms::ATTR_PROTECTED | forms::ATTR_BOLD;
  forms::form_attr(0, 2) = 0;
  forms::form_attr(0, 3) = forms::ATTR_UNDERLINE;
  forms::form_attr(0, 4) = forms::ATTR_PROTECTED | forms::ATTR_UNDERLINE | forms::ATTR_BOLD;
  forms::form_all_colours();
  forms::form_memory_follow_config();
  forms::show_form_screen();
  const auto& before = config::active_config;
  ASSERT_EQ(form_cell_attr(0, 0), make_attr(before.form_protected_bg, before.form_fg));

  config::paths.config_path = path("quorl.cnf");
  config::edit_config = config::active_config;
  distinct_roles(config::edit_config);
  with_keys({KB_ENTER}, [] { EXPECT_EQ(config::config_save(), 0); });

  // The form: each kind of cell in the colours its attributes choose.
  forms::show_form_screen();
  EXPECT_EQ(form_cell_attr(0, 0), make_attr(6, 10)) << "protected: form_protected_bg, form_fg";
  EXPECT_EQ(form_cell_attr(0, 1), make_attr(6, 13)) << "protected bold: form_bold_fg";
  EXPECT_EQ(form_cell_attr(0, 2), make_attr(2, 10)) << "unprotected: main_bg";
  EXPECT_EQ(form_cell_attr(0, 3), make_attr(2, 11)) << "underlined: form_underline_fg";
  EXPECT_EQ(form_cell_attr(0, 4), make_attr(6, 15)) << "underlined and bold: form_underline_bold_fg";
  forms::form.block_visible = 1;
  forms::form.block_start_line = forms::form.block_end_line = 0;
  forms::form.block_start_column = forms::form.block_end_column = 2;
  forms::form_cell_colour(0, 2);
  forms::show_form_screen();
  EXPECT_EQ(form_cell_attr(0, 2), make_attr(4, 10)) << "in the block: form_block_bg";

  // The menu: alt_bg with main_fg, the highlight on second_bg, borders in
  // border_fg.
  shell::fill_menu_bar();
  auto shots = with_keys({KB_ESC}, [] { shell::run_menu(shell::main_menu, 200); });
  EXPECT_EQ(SnapshotKeys::attr(shots[0], 1, 5), make_attr(5, 14));
  EXPECT_EQ(SnapshotKeys::attr(shots[0], 1, 14), make_attr(3, 14));
  EXPECT_EQ(SnapshotKeys::attr(shots[0], 0, 0), make_attr(5, 12));

  // A message box: second_bg with main_fg, its border in border_fg.
  shots = with_keys({' '}, [] { ui::error_box("Something went wrong"); });
  bool text_seen = false, border_seen = false;
  for (int c = 0; c < SCREEN_COLS; ++c) {
    text_seen |= SnapshotKeys::text(shots[0], 10, c, 6) == "Someth" && SnapshotKeys::attr(shots[0], 10, c) == make_attr(3, 14);
    border_seen |= SnapshotKeys::text(shots[0], 8, c, 1) == "\xC9" && SnapshotKeys::attr(shots[0], 8, c) == make_attr(3, 12);
  }
  EXPECT_TRUE(text_seen) << screen_text(shots[0]);
  EXPECT_TRUE(border_seen);
}
