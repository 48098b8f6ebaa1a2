// The main loop with real keys: the menu, the dispatch of a code with its
// help locations and checks, and the exit question.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/snapshot_keys.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace platform;
using testing_support::run_program;
using testing_support::ScreenTest;
using testing_support::SnapshotKeys;
using testing_support::TempDir;

namespace {

class MainLoopTest : public ScreenTest {
 protected:
  // Runs the program with keys; the configuration file named does not exist.
  int run(std::initializer_list<uint16_t> k) {
    snaps = SnapshotKeys(k);
    platform::set_keys(&snaps);
    const int status = run_program({"/C=" + dir.file("none.cnf")});
    platform::set_keys(&keys);
    EXPECT_EQ(snaps.left(), 0u);
    return status;
  }
  // Installs a command that records what the shell set up for it.
  void record(int code) {
    shell::set_command(code, [this, code] {
      ran.push_back(code);
      help.assign(ui::help_context.locations, ui::help_context.locations + ui::help_context.count);
      depth = ui::ui_depth();
    });
  }
  bool bar_highlights(const Video& s, int title_col) { return SnapshotKeys::attr(s, 1, title_col) == 0x7F; }

  TempDir dir;
  SnapshotKeys snaps;
  std::vector<int> ran;
  std::vector<int16_t> help;
  int depth = -1;
};

using V = SnapshotKeys;

}  // namespace

TEST_F(MainLoopTest, EscAsksToExitAndNReturnsToTheBar) {
  const Video before = platform::video();
  EXPECT_EQ(run({KB_ESC, 'N', KB_ESC, KB_ESC, KB_ESC, 'Y'}), 0);
  EXPECT_EQ(V::text(snaps.before(0), 1, 14, 8), "Database");
  EXPECT_TRUE(bar_highlights(snaps.before(0), 14));
  EXPECT_EQ(V::text(snaps.before(1), 11, 16, 45), " Exit Pendrix DataBase.  Are you sure (Y/N)? ");
  EXPECT_EQ(V::text(snaps.before(1), 1, 14, 8), "        ");  // the menu is away while asking
  EXPECT_TRUE(bar_highlights(snaps.before(2), 14));           // N: back, Database highlighted
  EXPECT_EQ(V::text(snaps.before(2), 11, 16, 10), std::string(10, ' '));
  EXPECT_TRUE(bar_highlights(snaps.before(4), 14));  // Esc answers no
  // The screen of the start is back after the exit.
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(platform::video().cells), std::end(platform::video().cells)));
  EXPECT_TRUE(platform::video().cursor_visible());
  EXPECT_EQ(ui::window_count(), 0);
  EXPECT_EQ(display.plain_output(), "");
}

TEST_F(MainLoopTest, WhereTheMenuReopensAfterACommand) {
  // Manual-Form shows its pages (Esc closes them) and keeps its item;
  // Database-New goes back to the title.
  run({'M', 'F', KB_ESC, 'X', KB_ESC, KB_ESC, 'Y'});
  EXPECT_EQ(V::text(snaps.before(2), 23, 3, 19), "Free system memory ");
  EXPECT_EQ(V::text(snaps.before(3), 7, 5, 8), "Form    ");
  EXPECT_EQ(V::attr(snaps.before(3), 7, 5), 0x7F);
  EXPECT_EQ(V::text(snaps.before(3), 23, 2, 8), "Describe");
  run({'D', 'N', KB_ESC, 'Y'});
  EXPECT_TRUE(bar_highlights(snaps.before(2), 14));
  EXPECT_EQ(V::text(snaps.before(2), 3, 12, 10), std::string(10, ' '));  // no pull-down
}

TEST_F(MainLoopTest, QuitPrgmItemsAskToExit) {
  run({'D', 'Q', 'Y'});
  EXPECT_EQ(V::text(snaps.before(2), 11, 17, 4), "Exit");
  run({'F', 'Q', 'n', KB_ESC, 'y'});
  EXPECT_EQ(V::text(snaps.before(2), 11, 17, 4), "Exit");
  EXPECT_TRUE(bar_highlights(snaps.before(3), 14));  // after N the menu opens on Database
}

TEST_F(MainLoopTest, CommandsRunWithTheirHelpLocationsBetweenPushAndPop) {
  shell::shell_reset();
  record(201);
  record(401);
  record(205);
  snaps = SnapshotKeys({'D', 'O', 'R', 'A', 'D', 'B', KB_ESC, 'Y'});
  platform::set_keys(&snaps);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}, true), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(ran, (std::vector<int>{201, 401, 205}));
  EXPECT_EQ(help, (std::vector<int16_t>{240, 241, 242, 243, 50, 51, 52, 53, 54, 55, 56, 57}));
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(ui::ui_depth(), 0);
  EXPECT_TRUE(bar_highlights(snaps.before(4), 32));  // after Revise-Add: Revise on the bar
  EXPECT_EQ(V::text(snaps.before(4), 3, 30, 12), std::string(12, ' '));
}

TEST_F(MainLoopTest, ChecksAndIndexOrderingAroundACommand) {
  std::vector<std::string> calls;
  auto install = [&] {
    shell::set_command(505, [&] { calls.push_back("browse"); });
    shell::set_command(403, [&] { calls.push_back("delete"); });
    shell::services.require_database = [&] {
      calls.push_back("require_database");
      return false;
    };
    shell::services.require_db_form = [&] {
      calls.push_back("require_db_form");
      return true;
    };
    shell::services.index_ordering_off = [&] { calls.push_back("off"); };
    shell::services.index_ordering_restore = [&] { calls.push_back("restore"); };
    shell::services.clear_last_status = [&] { calls.push_back("clear"); };
    shell::services.redraw_status_line = [&] { calls.push_back("status"); };
    shell::services.manual = [&](int n, int first) { calls.push_back(std::to_string(n) + "@" + std::to_string(first)); };
  };
  shell::shell_reset();
  install();
  snaps = SnapshotKeys({'V', 'B', 'R', 'D', 'M', 'U', KB_ESC, KB_ESC, 'Y'});
  platform::set_keys(&snaps);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}, true), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "require_database", "status", "clear", "require_db_form",
                                             "off", "delete", "restore", "status", "clear", "2@20200", "status",
                                             "clear", "status"}));
  shell::shell_reset();
}
