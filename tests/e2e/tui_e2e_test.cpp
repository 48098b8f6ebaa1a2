// Journeys through the keyboard features of the built program: a macro
// recorded, written to Shift+F1 and played after a restart; the start-up
// macro; F1 on the menu bar; Ctrl+X and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

// Each of these texts serves as a signal to wait for. The title shows that the program has drawn
// its screen, and each of the other three shows which title of the menu bar is selected, so a key
// is sent only once the one before it has had its effect.
const char* const MENU_TITLE = "Pendrix DataBase V2.63";
const char* const ON_DATABASE = "Create, modify or select an existing database.";
const char* const ON_FORM = "Create, modify or select an existing form.";
const char* const ON_REVISE = "Revise existing records in the database or add new ones.";

class TuiE2E : public e2e::Journey {
 protected:
  // Starts quorl at 80 x 25 with a macro file and a configuration of the
  // test's own directory.
  void start_quorl(const std::string& env = "") {
    // A second call in the same test keeps the terminal and the directory and only runs the
    // program again. The macro test needs this, as its second run must find the file that the
    // first one wrote.
    if (!session) start(80, 25);
    run_program(env);
    // A failed ASSERT leaves only this helper, not the test that called it, and it compiles only
    // because the helper returns void.
    ASSERT_TRUE(session->wait_for(MENU_TITLE));
  }
  // One 2060-byte record of the macro file.
  static std::string macro_record(uint16_t key, const std::string& description, const std::vector<uint16_t>& keys) {
    // The record starts as zeros and is filled in place: the key in bytes 4 and 5, low byte first,
    // the description from byte 6, the number of keystrokes in byte 58 and the keystrokes from
    // byte 60, two bytes each. Key 0x5D00 gives 0x00 then 0x5D. A description has to stay within
    // 52 bytes or it runs into the count, and the count written here is one byte, so at most 255
    // keystrokes.
    std::string r(2060, '\0');
    r[4] = static_cast<char>(key & 0xFF);
    r[5] = static_cast<char>(key >> 8);
    r.replace(6, description.size(), description);
    r[58] = static_cast<char>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      r[60 + 2 * i] = static_cast<char>(keys[i] & 0xFF);
      r[61 + 2 * i] = static_cast<char>(keys[i] >> 8);
    }
    return r;
  }
};

}  // namespace

TEST_F(TuiE2E, AMacroRecordedAndWrittenToShiftF1PlaysInTheNextRun) {
  start_quorl();
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  // Alt+= opens the macro menu here; pressed during a recording, it ends the recording and brings
  // the same menu back.
  session->keys({"M-="});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Press Alt+= to stop recording keystrokes."));
  ASSERT_TRUE(session->wait_gone("Macro Now Active"));
  // Two titles to the right, one key at a time (repeats of a cursor key
  // that pile up count once).
  session->keys({"Right"});
  ASSERT_TRUE(session->wait_for(ON_FORM));
  session->keys({"Right"});
  ASSERT_TRUE(session->wait_for(ON_REVISE));
  session->keys({"M-="});
  ASSERT_TRUE(session->wait_for("No further keystrokes will be recorded!"));
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"w"});
  ASSERT_TRUE(session->wait_for("Press the key to attach the macro to:"));
  // The plain digit is enough: the prompt then names the key as Shift+F1.
  session->keys({"1"});
  ASSERT_TRUE(session->wait_for("Press the key to attach the macro to: Shift+F1"));
  session->type("to the form menu");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"s"});
  ASSERT_TRUE(session->wait_for("Shift+F1               to the form menu"));
  session->keys({"Space"});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"e"});
  ASSERT_TRUE(session->wait_gone("Your selection"));
  quit_program();
  // One macro makes exactly one record, the same size that macro_record builds.
  EXPECT_EQ(std::filesystem::file_size(dir + "/quorl.mac"), 2060u);

  start_quorl();
  // The new run begins on the first title, so reaching the third one with a single key proves that
  // both recorded cursor keys were read back from the file.
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  session->keys({"S-F1"});
  ASSERT_TRUE(session->wait_for(ON_REVISE));
  quit_program();
}

TEST_F(TuiE2E, TheShiftF10MacroRunsAtStartUp) {
  // The file must be in place before the program starts. The record wanted is the second one, so a
  // program that simply played the first would send x and never open the pull-down.
  std::ofstream(dir + "/quorl.mac", std::ios::binary)
      << macro_record(0x5400, "other", {'x'}) << macro_record(0x5D00, "start", {'F'});
  start_quorl();
  ASSERT_TRUE(session->wait_for("Select an existing form."));  // the Form pull-down is open
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for(ON_FORM));
  quit_program();
}

TEST_F(TuiE2E, F1OnTheMenuBarShowsThePagesOfTheMenu) {
  start_quorl();
  session->keys({"F1"});
  ASSERT_TRUE(session->wait_for("Location 20 page 1 of 5.  Press any key."));
  EXPECT_NE(session->screen_text().find("THE MENU BAR"), std::string::npos);
  EXPECT_NE(session->screen_text().find("Help/Manual -- Use Home, End, PgUp, and PgDn to move around"),
            std::string::npos);
  session->keys({"PageDown"});
  ASSERT_TRUE(session->wait_for("Location 21 page 2 of 5."));
  session->keys({"End"});
  // Page numbers and location numbers run separately: page 2 is location 21, but the last page is
  // location 1.
  ASSERT_TRUE(session->wait_for("Location 1 page 5 of 5."));
  EXPECT_NE(session->screen_text().find("GETTING HELP"), std::string::npos);
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  EXPECT_EQ(session->screen_text().find("Help/Manual"), std::string::npos);
  quit_program();
}

TEST_F(TuiE2E, CtrlXRunsAShellAndComesBackToTheSameScreen) {
  // The prompt is set to a text of its own so that the shell started by Ctrl+X can be told from
  // the shell that runs the program.
  start_quorl("SHELL=/bin/sh PS1='inner> ' ");
  session->keys({"F"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  // Taken with the pull-down open, so the comparison after the return also covers the menu window
  // and not just the bar.
  const auto before = session->screen();
  session->keys({"C-x"});
  ASSERT_TRUE(session->wait_for("Type exit to return to Pendrix DataBase"));
  ASSERT_TRUE(session->wait_for("inner>"));
  EXPECT_EQ(session->screen()[1], "                   Type exit to return to Pendrix DataBase");
  // The shell works out the sum, so shell-42 can come only from its output and not from the echo
  // of the typed line.
  session->type("cd / && echo shell-$((6*7))");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("shell-42"));
  session->type("exit");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  // The old shell text has to be gone before the screens are compared, or a half-finished redraw
  // could be read.
  ASSERT_TRUE(session->wait_gone("shell-42"));
  EXPECT_EQ(session->screen(), before);
  EXPECT_EQ(session->format("#{alternate_on}"), "1");
  // The keys work as before: the pull-down still answers.
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for(ON_FORM));
  quit_program();
}

TEST_F(TuiE2E, TheMouseGivesEnterEscAndArrows) {
  start_quorl();
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  // The pointer moves right by more than a title's width: the next title.
  session->type("\x1b[<35;20;12M");
  // A mouse report is ESC [ < button ; column ; row, then M. Button 35 is movement with no button
  // held, so the first report sets a position and this one is ten columns to its right.
  session->type("\x1b[<35;30;12M");
  ASSERT_TRUE(session->wait_for(ON_FORM));
  // A left click opens the pull-down, a right click closes it again.
  session->type("\x1b[<0;30;12M");
  // The small m reports the release of the button. Button 0 is the left one, button 2 below the
  // right one.
  session->type("\x1b[<0;30;12m");
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  session->type("\x1b[<2;30;12M");
  ASSERT_TRUE(session->wait_for(ON_FORM));
  quit_program();
}

TEST_F(TuiE2E, TheInstalledProgramHasItsManualBesideIt) {
  const std::string prefix = dir + "/prefix";
  // The value is not zero beforehand, so the check cannot pass unless the command reports success.
  int status = -1;
  e2e::run_command({"cmake", "--install", QUORL_BUILD_DIR, "--prefix", prefix}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::filesystem::file_size(prefix + "/lib/quorl/QUORL_HM.INX"), 1500u);
  EXPECT_GT(std::filesystem::file_size(prefix + "/lib/quorl/QUORL_HM.TXT"), 10000u);
  // The terminal is opened without start_quorl because the command line must name the installed
  // binary. The manual can then be found only by way of the installation, and the help page below
  // shows that it was.
  start(80, 25);
  session->type(prefix + "/bin/quorl /C=" + dir + "/none.cnf");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  session->keys({"F1"});
  ASSERT_TRUE(session->wait_for("Location 20 page 1 of 5."));
  EXPECT_NE(session->screen_text().find("THE MENU BAR"), std::string::npos);
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  quit_program();
}
