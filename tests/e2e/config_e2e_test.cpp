// Journeys through the Config commands: a colour kept in the settings
// file and found at the next start, and an installed copy run by a user
// who may not write its directory, whose settings and macros go to that
// user's own directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/e2e_fixture.h"

namespace {

const char* const MENU_TITLE = "Pendrix DataBase V2.63";
const char* const ON_DATABASE = "Create, modify or select an existing database.";
const char* const ON_FORM = "Create, modify or select an existing form.";
const char* const ON_MANUAL = "On-Line manual.  Use F1 in specific areas for more information.";
const char* const ON_CONFIG = "Configure Pendrix DataBase colors, printer, etc.";

class ConfigE2E : public e2e::Journey {
 protected:
  // Row row of the pane with its colours, as the terminal shows them.
  std::string coloured_row(int row) {
    const std::string r = std::to_string(row);
    return e2e::run_command({"tmux", "-L", session->socket(), "capture-pane", "-p", "-e", "-S", r, "-E", r});
  }
  // Config-Colors: the main background becomes colour, then the save
  // page saves to the file it offers.
  void change_main_background(const std::string& colour) {
    session->keys({"c"});
    ASSERT_TRUE(session->wait_for("Retain changes, save them to disk"));
    session->keys({"c"});
    ASSERT_TRUE(session->wait_for("Defined colors are (use F1 for more info):"));
    session->keys({"Down"});
    session->type(colour);
    session->keys({"F10"});
    ASSERT_TRUE(session->wait_for("Config file? "));
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_gone("Config file? "));
    ASSERT_TRUE(session->wait_for(ON_CONFIG));
  }
  // The screen beneath the menu starts as the terminal was; Database-Close
  // clears it in the main colours.
  void clear_with_database_close() {
    session->keys({"d"});
    ASSERT_TRUE(session->wait_for("Select an existing database"));
    session->keys({"c"});
    ASSERT_TRUE(session->wait_for("Close all files (Y/N)?"));
    session->keys({"y"});
    ASSERT_TRUE(session->wait_gone("Close all files (Y/N)?"));
  }
};

}  // namespace

TEST_F(ConfigE2E, AMainBackgroundKeptWithRetainIsThereAtTheNextStart) {
  start(80, 25);
  run_program();
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  const std::string before = coloured_row(12);
  change_main_background("4");
  const std::string red = coloured_row(12);
  EXPECT_NE(red, before) << "the new background shows at once";
  quit_program();
  ASSERT_EQ(std::filesystem::file_size(dir + "/quorl.cnf"), 3336u);
  EXPECT_EQ(read_file("quorl.cnf")[2768], 4);

  run_program();
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  clear_with_database_close();
  ASSERT_TRUE(session->wait_until([&] { return coloured_row(12) == red; })) << coloured_row(12);
  quit_program();
}

// CI runs as root: the program runs as nobody with a home of its own in
// the journey's directory (as any other user, the installed program
// directory is made read-only instead).
TEST_F(ConfigE2E, AnInstalledCopyKeepsAUsersSettingsAndMacrosInTheUsersOwnDirectory) {
  const std::string prefix = dir + "/prefix", home = dir + "/home", work = dir + "/work";
  int status = -1;
  e2e::run_command({"cmake", "--install", QUORL_BUILD_DIR, "--prefix", prefix}, &status);
  ASSERT_EQ(status, 0);
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(work);
  std::string as_user;
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  } else {
    ASSERT_EQ(chmod((prefix + "/lib/quorl").c_str(), 0555), 0);
  }
  const std::string command =
      "cd " + work + " && " + as_user + "env HOME=" + home + " XDG_CONFIG_HOME= " + prefix + "/bin/quorl";
  start(80, 25);
  session->type(command);
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  const std::string own = home + "/.config/quorl/";

  // The settings: offered in the user's own directory, which is made.
  session->keys({"c"});
  ASSERT_TRUE(session->wait_for("Retain changes, save them to disk"));
  session->keys({"c"});
  ASSERT_TRUE(session->wait_for("Defined colors are (use F1 for more info):"));
  session->keys({"Down"});
  session->type("4");
  session->keys({"F10"});
  ASSERT_TRUE(session->wait_for("Config file? " + own + "quorl.cnf"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for(ON_CONFIG));
  const std::string red = coloured_row(12);

  // A macro: Right once (from Config to Manual), written to Shift+F1, kept in the same directory
  // once the user agrees.
  session->keys({"M-="});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Press Alt+= to stop recording keystrokes."));
  ASSERT_TRUE(session->wait_gone("Macro Now Active"));
  session->keys({"Right"});
  ASSERT_TRUE(session->wait_for(ON_MANUAL));
  session->keys({"M-="});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"w"});
  ASSERT_TRUE(session->wait_for("Press the key to attach the macro to:"));
  session->keys({"1"});
  session->type("to the form menu");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("The program directory cannot be written:"));
  ASSERT_TRUE(session->wait_for(own + "quorl.mac (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_for("Your selection (RWSCNE)?"));
  session->keys({"e"});
  ASSERT_TRUE(session->wait_gone("Your selection"));
  quit_program();

  EXPECT_EQ(std::filesystem::file_size(own + "quorl.cnf"), 3336u);
  EXPECT_EQ(std::filesystem::file_size(own + "quorl.mac"), 2060u);
  EXPECT_FALSE(std::filesystem::exists(prefix + "/lib/quorl/quorl.cnf"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/lib/quorl/quorl.mac"));
  struct stat st;
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, 65534u);
  }

  // The next start finds both: the colour is on the screen, Shift+F1 plays.
  session->type(command);
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  session->keys({"S-F1"});
  ASSERT_TRUE(session->wait_for(ON_FORM));
  session->keys({"Left"});
  ASSERT_TRUE(session->wait_for(ON_DATABASE));
  clear_with_database_close();
  ASSERT_TRUE(session->wait_until([&] { return coloured_row(12) == red; })) << coloured_row(12);
  quit_program();
  if (geteuid() != 0) chmod((prefix + "/lib/quorl").c_str(), 0755);
}
