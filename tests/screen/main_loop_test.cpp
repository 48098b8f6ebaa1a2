// The main loop with real keys: the menu, the dispatch of a code with its
// help locations and checks, and the exit question.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot_keys.h"
#include "ui/uistate.h"
#include "ui/window.h"

using namespace platform;
using testing_support::run_program;
using testing_support::SettingsTest;
using testing_support::SnapshotKeys;
using testing_support::TempDir;

namespace {

// The program's commands with some rows running a test's own function and
// the loop's support recorded; what the functions see goes to the test
// that runs.
struct TestProgram {
  std::vector<shell::Command> commands{shell::command_table().begin(), shell::command_table().end()};
  shell::CommandSupport support = shell::quorl_program().support;
  void set(int code, void (*run)()) {
    for (shell::Command& c : commands)
      if (c.code == code) c.run = run;
  }
  void set_check(int code, shell::Check check) {
    for (shell::Command& c : commands)
      if (c.code == code) c.check = check;
  }
  shell::Program program() const { return {commands, support}; }
};

class MainLoopTest : public SettingsTest {
 public:
  // Runs the program with keys; the configuration file named does not exist.
  int run(std::initializer_list<uint16_t> k) {
    snaps = SnapshotKeys(k);
    platform::set_keys(&snaps);
    const int status = run_program({"/C=" + dir.file("none.cnf")});
    platform::set_keys(&keys);
    EXPECT_EQ(snaps.left(), 0u);
    return status;
  }
  // Gives a command a function that records what the shell set up for it.
  template <int code>
  void record() {
    test_program.set(code, [] {
      MainLoopTest& t = *running;
      t.ran.push_back(code);
      t.help.assign(ui::help_context.locations, ui::help_context.locations + ui::help_context.count);
      t.depth = ui::ui_depth();
    });
  }
  void SetUp() override {
    SettingsTest::SetUp();
    running = this;
  }
  void TearDown() override {
    running = nullptr;
    SettingsTest::TearDown();
  }

  static MainLoopTest* running;
  TestProgram test_program;
  bool bar_highlights(const Video& s, int title_col) { return SnapshotKeys::attr(s, 1, title_col) == 0x7F; }

  TempDir dir;
  SnapshotKeys snaps;
  std::vector<int> ran;
  std::vector<int16_t> help;
  int depth = -1;
  std::vector<std::string> calls;
};

MainLoopTest* MainLoopTest::running = nullptr;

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
  // (Esc answers no to an existing form and leaves the automatic setup.)
  run({'D', 'N', KB_ESC, KB_ESC, KB_ESC, 'Y'});
  EXPECT_TRUE(bar_highlights(snaps.before(4), 14));
  EXPECT_EQ(V::text(snaps.before(4), 3, 12, 10), std::string(10, ' '));  // no pull-down
}

TEST_F(MainLoopTest, QuitPrgmItemsAskToExit) {
  run({'D', 'Q', 'Y'});
  EXPECT_EQ(V::text(snaps.before(2), 11, 17, 4), "Exit");
  run({'F', 'Q', 'n', KB_ESC, 'y'});
  EXPECT_EQ(V::text(snaps.before(2), 11, 17, 4), "Exit");
  EXPECT_TRUE(bar_highlights(snaps.before(3), 14));  // after N the menu opens on Database
}

TEST_F(MainLoopTest, CommandsRunWithTheirHelpLocationsBetweenPushAndPop) {
  record<201>();
  record<401>();
  record<205>();
  snaps = SnapshotKeys({'D', 'O', 'R', 'A', 'D', 'B', KB_ESC, 'Y'});
  platform::set_keys(&snaps);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}, test_program.program()), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(ran, (std::vector<int>{201, 401, 205}));
  EXPECT_EQ(help, (std::vector<int16_t>{240, 241, 242, 243, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(ui::ui_depth(), 0);
  EXPECT_TRUE(bar_highlights(snaps.before(4), 32));  // after Revise-Add: Revise on the bar
  EXPECT_EQ(V::text(snaps.before(4), 3, 30, 12), std::string(12, ' '));
}

TEST_F(MainLoopTest, ChecksAndIndexOrderingAroundACommand) {
  test_program.set(505, [] { running->calls.push_back("browse"); });
  test_program.set(403, [] { running->calls.push_back("delete"); });
  test_program.set_check(505, [] {
    running->calls.push_back("require_database");
    return false;
  });
  test_program.set_check(403, [] {
    running->calls.push_back("require_db_form");
    return true;
  });
  shell::CommandSupport& s = test_program.support;
  s.index_ordering_off = [] { running->calls.push_back("off"); };
  s.index_ordering_restore = [] { running->calls.push_back("restore"); };
  s.clear_last_status = [] { running->calls.push_back("clear"); };
  s.redraw_status_line = [] { running->calls.push_back("status"); };
  s.show_manual = [](int n, int first) { running->calls.push_back(std::to_string(n) + "@" + std::to_string(first)); };
  snaps = SnapshotKeys({'V', 'B', 'R', 'D', 'M', 'U', KB_ESC, KB_ESC, 'Y'});
  platform::set_keys(&snaps);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}, test_program.program()), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "require_database", "status", "clear", "require_db_form",
                                             "off", "delete", "restore", "status", "clear", "2@20200", "status",
                                             "clear", "status"}));
  shell::shell_reset();
}
