// Child programs: found on PATH and started with their arguments as they
// are, a script that is not executable run by /bin/sh, the failure
// messages, the swap command line, the shell on Ctrl+X; and the dialog
// reporter of the engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/keycodes.h"
#include "platform/os.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/colours.h"
#include "ui/dialog_reporter.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/run_program.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using testing_support::KeyScript;
using testing_support::shot_row;

namespace {

// The tests write small programs into a directory at the front of PATH and have the interface
// start them. A child reports what it saw by writing to the file named in OUT, and that file is
// compared with the expected text.
class RunProgramTest : public testing_support::ScreenTest {
 protected:
  // The test directory comes before the system ones, so a program written there wins over an
  // installed one of the same name. The old PATH is kept because the environment belongs to the
  // whole process.
  void SetUp() override {
    ScreenTest::SetUp();
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
    out = work.file("out.txt");
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    ScreenTest::TearDown();
  }
  // A file in the PATH directory; executable or not.
  void program(const std::string& name, const std::string& text, bool executable) {
    const std::string path = bin.file(name);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // program can be started.
    std::ofstream(path) << text;
    // The mode is set outright, so it does not depend on the umask.
    chmod(path.c_str(), executable ? 0755 : 0644);
  }
  // Runs and returns the result with the message the user saw, if any.
  int run(bool swap, const std::string& name, const std::vector<std::string>& args, std::string* message = nullptr) {
    // One blank is ready in case a message waits for a key. If none appears there is no shot, and
    // the caller's message string stays as it was.
    KeyScript s;
    s.key(' ');
    platform::set_keys(&s);
    const int r = ui::run_program(swap, name, args);
    // The script is a local, so the fixture's keys must be back before it goes out of scope.
    platform::set_keys(&keys);
    if (message && !s.shots.empty()) *message = shot_row(s.shots[0], 10);
    return r;
  }
  // bin holds the programs and stands on PATH; work takes what they write.
  testing_support::TempDir bin, work;
  std::string old_path, out;
};

}  // namespace

TEST_F(RunProgramTest, AProgramRunsWithItsArgumentsAsTheyAre) {
  // Each argument is printed in brackets on a line of its own, so one that was split, joined or
  // expanded on the way would change the output.
  program("show-args", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$OUT\"\n", true);
  setenv("OUT", out.c_str(), 1);
  ui::help_set({77});
  const int depth = ui::ui_depth();
  // These would come out differently if a shell read them: a blank, a semicolon, a variable and a
  // wildcard.
  EXPECT_EQ(run(false, "show-args", {"a b", "; rm -rf /tmp/nothing", "$HOME", "*"}), 0);
  EXPECT_EQ(testing_support::read_file(out), "[a b]\n[; rm -rf /tmp/nothing]\n[$HOME]\n[*]\n");
  // The terminal goes to the child once and comes back once; the help context and the depth below
  // must also be as before.
  EXPECT_EQ(display.hand_overs(), 1);
  EXPECT_EQ(display.take_backs(), 1);
  EXPECT_EQ(ui::help_context.locations[0], 77);
  EXPECT_EQ(ui::ui_depth(), depth);
  EXPECT_EQ(run(false, "false", {}), 0);  // started: its exit status does not matter
}

TEST_F(RunProgramTest, AScriptThatIsNotExecutableRunsThroughTheShell) {
  // No execute bit and no #! line, so the file cannot be started directly and has to be given to
  // /bin/sh with its arguments.
  program("memo", "echo \"memo $1\" > \"$OUT\"\n", false);
  setenv("OUT", out.c_str(), 1);
  EXPECT_EQ(run(false, "memo", {"notes.txt"}), 0);
  EXPECT_EQ(testing_support::read_file(out), "memo notes.txt\n");
}

TEST_F(RunProgramTest, FailuresSayWhy) {
  // Found on PATH and marked executable, but its contents are no program format the system can
  // load. This separates a failed start from a failed search.
  program("garbage", std::string("\x01\x02\x03\x04 not a program"), true);
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"no-such-program-here", " Unable to find the 'no-such-program-here' program."},
      {"garbage", " 'garbage' has an invalid format and is not executable."},
  };
  for (const Case& c : cases) {
    std::string message;
    // Unlike a program that ran and exited with an error, one that could not be started gives -1.
    EXPECT_EQ(run(false, c.name, {}, &message), -1) << c.name;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(RunProgramTest, AChildCannotMoveTheProgramsDirectory) {
  const std::string here = platform::current_dir();
  // With sh -c, the argument after the command text becomes $0, so the child writes to the out
  // file. Its cd affects its own process and not this one.
  EXPECT_EQ(run(false, "sh", {"-c", "cd / && pwd > \"$0\"", out}), 0);
  EXPECT_EQ(testing_support::read_file(out), "/\n");
  EXPECT_EQ(platform::current_dir(), here);
}

TEST_F(RunProgramTest, SwappingRunsTheSwapProgramThroughTheShell) {
  ui::settings.swap_drive = 'D';
  ui::settings.swap_use_ems = false;
  // -l carries the swap drive and -d appears while EMS is not used. The name \"command\" stands
  // for the plain shell, so no program follows the options.
  EXPECT_EQ(ui::swap_command_line("command", {}), "swap -lD -d  ");
  // The quote inside the name ends the quoted part, is written as \\' and starts a new quoted
  // part, so the shell joins it's.txt into one word again.
  EXPECT_EQ(ui::swap_command_line("memo", {"it's.txt"}), "swap -lD -d 'memo' 'it'\\''s.txt'");
  ui::settings.swap_drive = 0;
  ui::settings.swap_use_ems = true;
  // A drive of 0 drops -l and the use of EMS drops -d. \"Command\" is recognised whatever its
  // capitals.
  EXPECT_EQ(ui::swap_command_line("Command", {}), "swap  ");

  program("swap", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$OUT\"\n", true);
  setenv("OUT", out.c_str(), 1);
  ui::settings.swap_drive = 'd';
  ui::settings.swap_use_ems = false;
  // The line goes through the shell, which takes the quotes off again: four arguments arrive, and
  // the name with a blank in it is still one. The drive letter is passed in the case it was set.
  EXPECT_EQ(run(true, "memo", {"a b.txt"}), 0);
  EXPECT_EQ(testing_support::read_file(out), "[-ld]\n[-d]\n[memo]\n[a b.txt]\n");
}

TEST_F(RunProgramTest, TheShellKeyShowsTheBannerAndGivesTheScreenBack) {
  // Writes the number of its arguments, to show that the shell is started with none.
  program("fake-shell", "#!/bin/sh\necho \"args:$#\" > \"$OUT\"\n", true);
  setenv("OUT", out.c_str(), 1);
  const std::string old_shell = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  setenv("SHELL", bin.file("fake-shell").c_str(), 1);
  EXPECT_EQ(ui::command_interpreter(), bin.file("fake-shell"));
  // A filled screen makes the later comparison count; on a blank one a lost screen would go
  // unnoticed.
  fill_pattern();
  const platform::Video before = platform::video();
  ui::install_interface();
  keys.type({platform::KB_CTRL_X, 'k'});
  // The shell runs inside get_key(), which then waits for the next key and returns that one.
  EXPECT_EQ(ui::get_key(), 'k');  // Ctrl+X is not passed on
  EXPECT_EQ(testing_support::read_file(out), "args:0\n");
  EXPECT_EQ(display.hand_overs(), 1);
  EXPECT_EQ(std::vector<uint16_t>(std::begin(before.cells), std::end(before.cells)),
            std::vector<uint16_t>(std::begin(platform::video().cells), std::end(platform::video().cells)));
  // A SHELL that does not exist falls back to /bin/sh instead of failing when the key is pressed.
  setenv("SHELL", "/nonexistent/shell", 1);
  EXPECT_EQ(ui::command_interpreter(), "/bin/sh");
  setenv("SHELL", old_shell.c_str(), 1);
  // The reporter is global, so it is cleared for the tests that follow.
  engine::set_reporter(nullptr);
}

namespace {

// A display that keeps the screen when the terminal is handed over, to see
// what the child starts on.
class WatchingDisplay final : public platform::Display {
 public:
  void present(platform::Video& v) override { v.dirty_rows = 0; }
  void bell() override {}
  bool colour() const override { return true; }
  void plain_write(std::string_view) override {}
  // Copies the whole screen at the moment of the hand-over, before the program restores its own.
  void hand_over() override { seen = platform::video(); }
  platform::Video seen{};
};

}  // namespace

TEST_F(RunProgramTest, TheShellStartsOnABlankScreenUnderItsBanner) {
  program("fake-shell", "#!/bin/sh\nexit 0\n", true);
  const std::string old_shell = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  setenv("SHELL", bin.file("fake-shell").c_str(), 1);
  fill_pattern();
  WatchingDisplay watching;
  platform::Display* old = platform::set_display(&watching);
  ui::command_shell();
  // The old display must be back before watching goes out of scope, since set_display() was given
  // its address.
  platform::set_display(old);
  setenv("SHELL", old_shell.c_str(), 1);
  // The pattern filled in above has to be gone from the rows around the banner.
  EXPECT_EQ(shot_row(watching.seen, 0), "");
  EXPECT_EQ(shot_row(watching.seen, 1), "                   Type exit to return to Pendrix DataBase");
  EXPECT_EQ(shot_row(watching.seen, 2), "");
  EXPECT_EQ(testing_support::shot_attr(watching.seen, 1, 20), 7);
  // The cursor waits at the start of the row below the banner, where the shell's output begins.
  EXPECT_EQ(watching.seen.cursor_row, 2);
  EXPECT_EQ(watching.seen.cursor_col, 0);
}

TEST_F(RunProgramTest, TheDialogReporterShowsTheEngineReports) {
  ui::DialogReporter r;
  KeyScript s;
  // One blank for each of the two boxes.
  s.key(' ').key(' ');
  platform::set_keys(&s);
  r.error_box("Record is locked");
  r.error_box2("/data/cust.dbf", "This is not a database file");
  platform::set_keys(&keys);
  // An ASSERT, because the lines below index both shots and must not run if a box did not wait.
  ASSERT_EQ(s.shots.size(), 2u);
  EXPECT_NE(shot_row(s.shots[0], 10).find(" Record is locked."), std::string::npos);
  EXPECT_NE(shot_row(s.shots[1], 10).find(" /data/cust.dbf"), std::string::npos);
  EXPECT_NE(shot_row(s.shots[1], 11).find(" This is not a database file."), std::string::npos);
  EXPECT_EQ(ui::ui_depth(), 0);

  r.show_record_number(1234);
  // The ten blanks after the number wipe what a longer number would have left.
  EXPECT_EQ(text_at(0, 65, 14), "1234          ");
  EXPECT_EQ(r.check_escape(), 0);
  EXPECT_EQ(r.network_wait("cust.dbf", "In use"), 0);
  // Takes down the notice put up by the line before; -10 is the normal result of the empty call.
  EXPECT_EQ(r.network_wait("", ""), -10);
}
