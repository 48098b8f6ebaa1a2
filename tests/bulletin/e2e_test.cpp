// End to end: build/bulletin in a tmux pane. Every step is played both on
// the real program and on the viewer in memory, and the pane must show
// what the viewer's screen holds; the copy is compared with the text block.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bulletin/document.h"
#include "tests/bulletin/helpers.h"

namespace bulletin::test {
namespace {

// Drives the real program through tmux and a Viewer in memory with the same keys, and compares the
// two screens as text. Tmux owns the server and the pane, while BulletinInTmux holds the model and
// the script that starts the program. step() is the link: it sends the keys to the pane, plays
// them on the model, then polls until the pane matches. Both sides pass through pane_form, since
// tmux does not print the blanks at the end of a line. The tests also compare the terminal
// settings noted before and after the run.
std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The screen as lines without trailing blanks, as tmux prints a pane.
std::string pane_form(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) out += rstrip(line) + "\n";
  // The last call also drops the empty rows at the bottom, so only visible text is compared.
  return rstrip(out);
}

// A private tmux server with one 80-column session running a script.
class Tmux {
 public:
  explicit Tmux(const std::string& dir) : dir_(dir) {
    // The process id keeps test programs running side by side apart, and the counter does so for
    // the tests within one of them.
    socket_ = "bulletin-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    std::ofstream conf(dir + "/tmux.conf");
    // With the status line off, all the rows asked for belong to the pane; otherwise a window of
    // 25 rows would leave the program 24.
    conf << "set -g status off\nset -s escape-time 10\n"
            "set -g default-terminal tmux-256color\n";
  }
  // Ending the server also ends the pane's script, which would otherwise sleep on after the test.
  ~Tmux() { tmux("kill-server 2>/dev/null"); }

  std::string tmux(const std::string& args) const {
    return testing_support::shell_output("tmux -L " + socket_ + " -f '" + dir_ + "/tmux.conf' " + args);
  }
  void start(const std::string& script, int rows) {
    // The temporary stream closes at the end of this statement, so the script is complete before
    // tmux starts sh on it.
    std::ofstream(dir_ + "/pane.sh") << script;
    tmux("new-session -d -x 80 -y " + std::to_string(rows) + " -s main 'sh " + dir_ +
         "/pane.sh'");
  }
  std::string capture() const { return rstrip(tmux("capture-pane -p -t main")); }
  void send(const std::string& keys) const { tmux("send-keys -t main " + keys); }
  // With -l tmux takes the text literally, so a word such as Enter is typed and not pressed. The
  // text stands between single quotes in a shell command and must not contain one.
  void type(const std::string& text) const { tmux("send-keys -t main -l '" + text + "'"); }

  // Waits up to ten seconds for the pane to satisfy `ok`.
  bool wait_for(const std::function<bool(const std::string&)>& ok) const {
    for (int i = 0; i < 200; ++i) {
      if (ok(capture())) return true;
      // 200 tries with 50 ms between them make the ten seconds; the time for the captures comes on
      // top.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  std::string dir_;
  std::string socket_;
  static inline int count_ = 0;
};

// Returns nullptr for a key without an entry here; the caller then tries the function keys or
// types it as a character.
const char* tmux_name(int key) {
  switch (key) {
    case KB_PGDN: return "NPage";
    case KB_PGUP: return "PPage";
    case KB_HOME: return "Home";
    case KB_END: return "End";
    case KB_UP: return "Up";
    case KB_DOWN: return "Down";
    case KB_LEFT: return "Left";
    case KB_RIGHT: return "Right";
    case KB_ENTER: return "Enter";
    case KB_ESC: return "Escape";
    case KB_BACKSPACE: return "BSpace";
    case KB_INS: return "IC";
    case KB_DEL: return "DC";
    default: return nullptr;
  }
}

class BulletinInTmux : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test uses the null tmux
    // pointer.
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed";
    tmux = std::make_unique<Tmux>(dir);
    screen_reset(model_screen);
    viewer_init(model, builtin_document(), model_screen, model_keys);
    viewer_start(model);
  }
  void TearDown() override { tmux.reset(); }

  // The pane script: note the terminal settings, run bulletin, note them
  // again and say how it ended.
  std::string script(const std::string& term) const {
    // The inner sh writes its own process id and then becomes bulletin through exec, so the file
    // holds the id of the program itself. The final sleep keeps the pane open for captures after
    // the program has ended.
    return "cd '" + dir + "'\n"
           "stty -g > stty.before\n"
           "echo 'MARKER before bulletin'\n"
           "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + (term.empty() ? "" : "TERM=" + term + " ") +
           "sh -c 'echo $$ > bulletin.pid; exec " BULLETIN_PROGRAM "'\n"
           "echo \"EXITED=$?\"\n"
           "stty -g > stty.after\n"
           "exec sleep 600\n";
  }

  // Plays keys on both, then waits for the pane to show the model screen.
  void step(std::vector<int> keys, const std::string& what) {
    for (int k : keys) {
      if (const char* name = tmux_name(k)) {
        tmux->send(name);
      } else if (k >= KB_F1 && k <= KB_F10) {
        // Function key codes lie 0x100 apart: F3 is 0x200 above F1, and 2 + 1 gives the name F3.
        tmux->send("F" + std::to_string((k - KB_F1) / 0x100 + 1));
      } else {
        tmux->type(std::string(1, static_cast<char>(k)));
      }
      model_keys.keys.push_back(k);
    }
    // The model reads from this same queue, so a command that asks for text, such as find, can
    // take the keys after it during its call. That is why the keys are all queued first and the
    // queue is looked at again after each command.
    while (!model_keys.keys.empty()) {
      int k = model_keys.keys.front();
      model_keys.keys.pop_front();
      viewer_command(model, k);
    }
    const std::string want = pane_form(screen_text(model_screen));
    // The program draws in its own time, so the pane is polled until it matches and not compared
    // just once.
    bool same = tmux->wait_for([&](const std::string& s) { return pane_form(s) == want; });
    ASSERT_TRUE(same) << what << "\nwanted:\n" << want << "\npane:\n" << tmux->capture();
  }
  static std::vector<int> chars(const std::string& s) {
    return std::vector<int>(s.begin(), s.end());
  }
  static std::vector<int> join(std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  TempDir temp;
  // Must stay below temp, from which it is initialised.
  const std::string dir = temp.path();
  std::unique_ptr<Tmux> tmux;
  Screen model_screen;
  ScriptedKeys model_keys;
  Viewer model;
};

TEST_P(BulletinInTmux, ReadFindJumpCopyAndQuit) {
  tmux->start(script(GetParam()), 25);
  // Keys are sent only once the first page is up.
  ASSERT_TRUE(tmux->wait_for_text("Row=0001,Col=001")) << tmux->capture();
  step({}, "the first page");
  step({KB_PGDN, KB_DOWN, KB_DOWN}, "page down and two lines");
  // The page moves 22 lines and each Down one more: 22 + 1 + 1 = 24, counted from 0.
  EXPECT_EQ(model.top_line, 24);
  step({KB_RIGHT, KB_RIGHT, KB_LEFT}, "sideways");
  step(join({{'f'}, chars("laserjet"), {KB_ENTER}}), "find");
  const int found = model.top_line;
  EXPECT_GT(found, 24);
  step({'c'}, "continue");
  // The next match must lie elsewhere, which shows that the search went on from the first.
  EXPECT_NE(model.top_line, found);
  step({kb_function(3)}, "bookmark of chapter 3");
  EXPECT_NE(tmux->capture().find("3  The menu bar"), std::string::npos);
  step({KB_END, KB_UP, KB_HOME, KB_END}, "End, Up, Home and End");
  step(join({{'N'}, chars("150"), {KB_ENTER}}), "go to line 150");
  // The user counts lines from 1 and top_line from 0.
  EXPECT_EQ(model.top_line, 149);

  // The copy: the real program writes copy.txt; the model writes its own.
  const std::string copy = dir + "/copy.txt";
  // These keys go to the program alone and not through step(), so the file compared below cannot
  // be the model's work.
  for (int k : join({{'t'}, chars(copy), {KB_ENTER}})) {
    if (const char* name = tmux_name(k)) {
      tmux->send(name);
    } else {
      tmux->type(std::string(1, static_cast<char>(k)));
    }
  }
  const Document& doc = builtin_document();
  const std::string text(reinterpret_cast<const char*>(doc.text), doc.text_length);
  bool written = false;
  for (int i = 0; i < 200 && !written; ++i) {
    // The file may be missing or half written at first, so its whole content is compared again
    // until it agrees.
    written = read_file(copy) == text;
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(written) << "the copy holds the text block";
  // The model took no part in the first copy; this one is played on both sides, after which their
  // screens can be compared again.
  step(join({{'T'}, chars(dir + "/model.txt"), {KB_ENTER}}), "the page after the copy");

  // Sent directly, because after the exit the pane shows the shell's screen and no longer matches
  // the model.
  tmux->send("Escape");
  ASSERT_TRUE(tmux->wait_for_text("EXITED=0")) << tmux->capture();
  const std::string after = tmux->capture();
  EXPECT_NE(after.find("MARKER before bulletin"), std::string::npos) << after;
  EXPECT_EQ(after.find("Row="), std::string::npos) << "the shell's screen is back:\n" << after;
  EXPECT_EQ(read_file(dir + "/stty.before"), read_file(dir + "/stty.after"));
}

INSTANTIATE_TEST_SUITE_P(Terms, BulletinInTmux,
                         ::testing::Values("", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // Tests the first character: the empty string is the run with tmux's
                           // own terminal type. Test names allow no hyphen, hence the underscore.
                           return std::string(p.param[0] ? "xterm_256color" : "tmux_default");
                         });

// A TEST_F has no parameter, so script() gets an empty string and leaves TERM as tmux set it.
TEST_F(BulletinInTmux, SmallTerminalAsksForTheSizeThenShowsTheGuide) {
  tmux->start(script(""), 24);
  ASSERT_TRUE(tmux->wait_for_text("bulletin needs a terminal of 80 x 25; this one is 80 x 24."))
      << tmux->capture();
  EXPECT_EQ(tmux->capture().find("Row="), std::string::npos);
  tmux->send("NPage");  // swallowed while the guide cannot be shown
  tmux->tmux("resize-window -t main -x 80 -y 25");
  // No keys are played, so the model is still on its first page; the pane matches only if the
  // earlier Page Down had no effect.
  step({}, "the first page after the resize");
  tmux->send("Escape");
  ASSERT_TRUE(tmux->wait_for_text("EXITED=0")) << tmux->capture();
  EXPECT_EQ(read_file(dir + "/stty.before"), read_file(dir + "/stty.after"));
}

TEST_F(BulletinInTmux, TerminationGivesTheTerminalBack) {
  tmux->start(script(""), 25);
  ASSERT_TRUE(tmux->wait_for_text("Row=0001")) << tmux->capture();
  const int pid = std::atoi(read_file(dir + "/bulletin.pid").c_str());
  // A missing or empty file would give 0, and kill() with 0 signals the test's own process group.
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Only the end is awaited, without asking for a certain exit status.
  ASSERT_TRUE(tmux->wait_for_text("EXITED=")) << tmux->capture();
  EXPECT_EQ(tmux->capture().find("Row="), std::string::npos) << tmux->capture();
  EXPECT_EQ(read_file(dir + "/stty.before"), read_file(dir + "/stty.after"));
}

}  // namespace
}  // namespace bulletin::test
