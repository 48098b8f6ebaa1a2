// The built program in a terminal: the menu, the exit that gives the
// terminal back as it was, the request for a larger terminal, and the end
// on a termination signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

class TerminalE2E : public e2e::Journey {
 protected:
  // Runs a shell command line and waits for the prompt after it.
  void shell(const std::string& line) {
    session->type(line);
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_for_prompt());
  }
  // The pane's modes that a program may change.
  std::string modes() {
    return session->format("#{alternate_on} #{cursor_flag} #{insert_flag} #{keypad_cursor_flag} #{keypad_flag} "
                           "#{mouse_any_flag} #{wrap_flag} #{origin_flag}");
  }
};

const std::string MENU_TITLE = "Pendrix DataBase V2.63";

}  // namespace

TEST_F(TerminalE2E, TheMenuWorksAndTheExitGivesTheTerminalBackAsItWas) {
  start(80, 25);
  shell("stty -g > before.stty; echo ready");
  session->type(e2e::program_in(QUORL_BINARY, dir));
  // The shell's screen once the command line is on it (its end, as a long
  // line wraps).
  ASSERT_TRUE(session->wait_for("quorl.cnf"));
  const auto shell_screen = session->screen();
  const std::string shell_modes = modes();
  const std::string cursor = session->format("#{cursor_x},#{cursor_y}");
  session->keys({"Enter"});

  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  auto s = session->screen();
  EXPECT_NE(s[1].find("Manual   Database Form     Revise"), std::string::npos);
  EXPECT_NE(s[23].find("Create, modify or select an existing database."), std::string::npos);
  EXPECT_EQ(session->format("#{alternate_on}"), "1");

  session->keys({"C-c"});  // does nothing
  session->keys({"F"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  s = session->screen();
  EXPECT_NE(session->screen_text().find("\xE2\x95\x91 Open     \xE2\x95\x91"), std::string::npos);
  // One key at a time: repeats of a cursor key that pile up count once.
  session->keys({"Down"});
  ASSERT_TRUE(session->wait_for("Print the current form."));
  session->keys({"Down"});
  ASSERT_TRUE(session->wait_for("View the current form."));
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing form."));
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Exit Pendrix DataBase.  Are you sure (Y/N)?"));
  session->keys({"n"});
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));
  ASSERT_TRUE(session->wait_gone("Are you sure"));
  ASSERT_NO_FATAL_FAILURE(quit_program());

  // The shell's screen is as it was, with the prompt after the command.
  const auto after = session->screen();
  const int command_row = std::stoi(cursor.substr(cursor.find(',') + 1));
  for (int r = 0; r <= command_row; ++r) EXPECT_EQ(after[r], shell_screen[r]) << "row " << r;
  EXPECT_EQ(after[command_row + 1], "$");
  EXPECT_EQ(modes(), shell_modes);
  shell("stty -g > after.stty");
  EXPECT_EQ(read_file("after.stty"), read_file("before.stty"));
  EXPECT_FALSE(read_file("before.stty").empty());
}

TEST_F(TerminalE2E, ASmallTerminalIsAskedToGrowAndTheProgramWaits) {
  start(80, 24);
  shell("stty -g > before.stty");
  run_program();
  ASSERT_TRUE(session->wait_for("Please make this terminal at least 80 columns by 25 lines (it is 80 x 24)."));
  EXPECT_EQ(session->screen_text().find(MENU_TITLE), std::string::npos);
  session->keys({"F"});  // unseen keys do nothing
  // tmux may pass the key on after it has resized the window; give the key
  // time to arrive while the terminal is still small.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session->resize(80, 25);
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));
  EXPECT_EQ(session->screen_text().find("Please make"), std::string::npos);
  // Smaller again, and back: the screen comes back whole.
  session->resize(79, 30);
  ASSERT_TRUE(session->wait_for("(it is 79 x 30)"));
  session->resize(100, 30);
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));
  auto s = session->screen();
  EXPECT_EQ(s[1].substr(s[1].size() - 3), "\xE2\x95\x91");  // the bar ends at column 79
  ASSERT_NO_FATAL_FAILURE(quit_program());
  shell("stty -g > after.stty");
  EXPECT_EQ(read_file("after.stty"), read_file("before.stty"));
}

TEST_F(TerminalE2E, EscOrCtrlCLeavesTheSizeNoticeWithTheTerminalGivenBack) {
  for (const char* key : {"Escape", "C-c"}) {
    start(80, 24);
    shell("stty -g > before.stty");
    const std::string shell_modes = modes();
    run_program();
    ASSERT_TRUE(session->wait_for("Esc or Ctrl+C leaves Pendrix DataBase without saving what is being typed.")) << key;
    session->keys({key});
    ASSERT_TRUE(session->wait_for_prompt()) << key;
    EXPECT_NE(session->screen_text().find("quorl: left while the terminal was smaller than 80 x 25"), std::string::npos)
        << key;
    EXPECT_EQ(modes(), shell_modes) << key;
    shell("stty -g > after.stty");
    EXPECT_EQ(read_file("after.stty"), read_file("before.stty")) << key;
  }
}

TEST_F(TerminalE2E, TerminationAndEvenACrashGiveTheTerminalBack) {
  // SIGTERM ends the program through its orderly exit; SIGABRT stands for
  // a crash, after which the terminal must still be usable.
  for (int sig : {SIGTERM, SIGABRT}) {
    start(80, 25);
    shell("stty -g > before.stty");
    const std::string shell_modes = modes();
    run_program();
    ASSERT_TRUE(session->wait_for(MENU_TITLE)) << sig;
    const int pid = session->child_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(session->wait_for_prompt()) << sig;
    EXPECT_EQ(modes(), shell_modes) << sig;
    shell("stty -g > after.stty");
    EXPECT_EQ(read_file("after.stty"), read_file("before.stty")) << sig;
  }
}

TEST_F(TerminalE2E, AnInstalledProgramRunsFromAnywhereWithItsFilesBesideIt) {
  const std::string prefix = dir + "/prefix";
  int status = -1;
  e2e::run_command({"cmake", "--install", QUORL_BUILD_DIR, "--prefix", prefix}, &status);
  ASSERT_EQ(status, 0);
  // The program directory is the one the binary is installed in, even when
  // it is started through the link in bin/: its quorl.cnf is the one read.
  std::ofstream(prefix + "/lib/quorl/quorl.cnf") << "not a configuration";
  std::filesystem::create_directory(dir + "/elsewhere");
  start(80, 25);
  shell("cd elsewhere");
  session->type(prefix + "/bin/quorl");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("INVALID CONFIG FILE: " + prefix + "/lib/quorl/quorl.cnf"));
  session->keys({"Space"});
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  ASSERT_NO_FATAL_FAILURE(quit_program());
}

TEST_F(TerminalE2E, ATerminalWithoutColoursIsTheMonochromeAdapter) {
  e2e::copy_sample(QUORL_DEMO_DIR, dir);
  start(80, 25);
  shell("clear; echo before");
  run_program("TERM=vt100 ");
  ASSERT_TRUE(session->wait_for(MENU_TITLE));
  // The highlight is reverse video, not a colour.
  const auto row_of = [&](const std::string& text) {
    const auto lines = e2e::run_command({"tmux", "-L", session->socket(), "capture-pane", "-p", "-e", "-t", "e2e"});
    const size_t at = lines.find(text);
    const size_t start = at == std::string::npos ? lines.size() : lines.rfind('\n', at) + 1;
    return lines.substr(start, lines.find('\n', start) - start);
  };
  const std::string bar = row_of("Manual");
  EXPECT_NE(bar.find("\033[7mDatabase"), std::string::npos) << bar;
  EXPECT_EQ(bar.find("\033[44m"), std::string::npos) << bar;  // no colours
  EXPECT_EQ(bar.find("\033[47m"), std::string::npos) << bar;

  // The input fields of a form are underlined, what is typed in them too.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database ("));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Filename:"));
  session->type("people");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Name .........:"));
  session->keys({"r"});
  ASSERT_TRUE(session->wait_for("Undelete"));
  session->keys({"a"});
  ASSERT_TRUE(session->wait_for("Add Database Record"));
  session->type("Ada");
  ASSERT_TRUE(session->wait_for("Name .........:  Ada"));
  const std::string name = row_of("Name .........:");
  EXPECT_NE(name.find("Name .........:  \033[4mAda      "), std::string::npos) << name;
  const std::string born = row_of("Member (Y/N):");
  EXPECT_NE(born.find("Born .........:  \033[4m        \033[0m"), std::string::npos) << born;
  EXPECT_NE(born.find("Member (Y/N):  \033[4m \033[0m"), std::string::npos) << born;
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Discard changes (Y/N)?"));
  session->keys({"y"});
  ASSERT_TRUE(session->wait_gone("Add Database Record"));
  ASSERT_NO_FATAL_FAILURE(quit_from_database_menu(*session));

  // Without an alternate screen the program's screen is cleared at the
  // end: the shell's prompt is back at the top and nothing of it stays.
  const auto after = session->screen();
  EXPECT_EQ(after[0], "$");
  for (size_t r = 1; r < after.size(); ++r) EXPECT_EQ(after[r], "") << "row " << r;
  EXPECT_EQ(session->format("#{cursor_y}"), "0");
}

namespace {

// The cursor-style sequences (ESC [ n SP q) in what a program wrote, as
// their numbers in order.
std::vector<int> cursor_styles(const std::string& bytes) {
  std::vector<int> styles;
  static const std::regex style("\033\\[([0-9]*) q");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), style); it != std::sregex_iterator(); ++it)
    styles.push_back(std::atoi((*it)[1].str().c_str()));
  return styles;
}

}  // namespace

TEST_F(TerminalE2E, TheCursorShapeFollowsInsertModeAndTheTerminalsOwnComesBack) {
  // tmux-256color takes the cursor style (its reset is a steady block);
  // screen does not, and is sent none.
  struct Case {
    const char* term;
    std::vector<int> styles;
  };
  const Case cases[] = {{"tmux-256color", {4, 2, 4, 2}}, {"screen", {}}};
  for (const Case& c : cases) {
    start(80, 25);
    session->record(dir + "/out.bin");
    run_program(std::string("TERM=") + c.term + " ");
    ASSERT_TRUE(session->wait_for(MENU_TITLE)) << c.term;
    session->keys({"d"});
    ASSERT_TRUE(session->wait_for("Select an existing database (")) << c.term;
    session->keys({"o"});
    ASSERT_TRUE(session->wait_for("Filename:")) << c.term;
    // Insert mode and back, each step seen before the next.
    const auto styles_now = [&] { return cursor_styles(read_file("out.bin")); };
    for (size_t step = 1; step <= 3 && !c.styles.empty(); ++step) {
      if (step > 1) session->keys({"IC"});
      EXPECT_TRUE(session->wait_until([&] { return styles_now().size() >= step; })) << c.term << " step " << step;
    }
    if (c.styles.empty()) {
      session->keys({"IC"});
      session->keys({"IC"});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    session->keys({"Escape"});
    ASSERT_TRUE(session->wait_gone("Filename:")) << c.term;
    ASSERT_TRUE(session->wait_for("Create, modify or select an existing database.")) << c.term;
    ASSERT_NO_FATAL_FAILURE(quit_program()) << c.term;
    session->wait_until([&] { return styles_now() == c.styles; }, std::chrono::seconds(2));
    session->stop_recording();
    EXPECT_EQ(styles_now(), c.styles) << c.term;
  }
}

TEST_F(TerminalE2E, ThePcColoursAreSentAsTheTerminalCanShowThem) {
  // The menu bar: white on blue, the highlighted title white on light
  // grey, as tmux keeps what the program sent for each cell.
  struct Case {
    const char* env;
    const char* bar;
  };
  const Case cases[] = {
      {"", "\033[38;5;231m    Manual   \033[48;5;248mDatabase\033[48;5;19m Form"},
      {"COLORTERM=truecolor ", "\033[38;2;255;255;255m    Manual   \033[48;2;170;170;170mDatabase\033[48;2;0;1;170m Form"},
      {"TERM=tmux-direct ", "\033[38;2;255;255;255m    Manual   \033[48;2;170;170;170mDatabase\033[48;2;0;1;170m Form"},
      // No direct-colour type of screen's family: 256 colours stay.
      {"COLORTERM=24bit TERM=screen-256color ", "\033[38;5;231m    Manual   \033[48;5;248mDatabase\033[48;5;19m Form"},
      {"TERM=xterm-16color ", "\033[97m    Manual   \033[47mDatabase\033[44m Form"},
      // Eight colours: bright white is bold light grey.
      {"TERM=screen ", "\033[37m    Manual   \033[47mDatabase\033[44m Form"},
      {"TERM=xterm ", "\033[37m    Manual   \033[47mDatabase\033[44m Form"},
      // But xterm, which calls itself "xterm", and tmux, which gives its
      // panes "screen", take 256 colours.
      {"TERM=xterm XTERM_VERSION='XTerm(379)' ", "\033[38;5;231m    Manual   \033[48;5;248mDatabase\033[48;5;19m Form"},
      {"TERM=screen TMUX=/tmp/tmux-0/default,1,0 ", "\033[38;5;231m    Manual   \033[48;5;248mDatabase\033[48;5;19m Form"},
  };
  for (const Case& c : cases) {
    start(80, 25);
    // Nothing of the environment the tests run in plays a part (the pane's
    // own TMUX included).
    run_program(std::string("COLORTERM= XTERM_VERSION= TMUX= ") + c.env);
    ASSERT_TRUE(session->wait_for(MENU_TITLE)) << c.env;
    // The first two rows with their attributes, once the bar is drawn.
    std::string bar;
    const auto bar_shown = [&] {
      const std::string shown =
          e2e::run_command({"tmux", "-L", session->socket(), "capture-pane", "-p", "-e", "-t", "e2e"});
      bar = shown.substr(0, shown.find('\n', shown.find('\n') + 1));
      return bar.find("Config") != std::string::npos;
    };
    ASSERT_TRUE(session->wait_until(bar_shown)) << c.env;
    EXPECT_NE(bar.find(c.bar), std::string::npos) << c.env << "\n" << bar;
    if (std::string(c.env) == "TERM=screen " || std::string(c.env) == "TERM=xterm ") {
      EXPECT_EQ(bar.find("\033[1m"), 0u) << bar;
    }
    ASSERT_NO_FATAL_FAILURE(quit_program()) << c.env;
  }
}
