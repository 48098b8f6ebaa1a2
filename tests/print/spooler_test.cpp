// A print run through the real spooler: a private CUPS scheduler (its own
// configuration, directories and socket) with a queue that writes to a
// file, LPT1 without a setting, and the bytes the spooler wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <thread>

#include "forms/form.h"
#include "platform/child.h"
#include "print/output.h"
#include "print/print_job.h"
#include "tests/print/print_fixture.h"
#include "tests/print/type_tables.h"

// Runs a form print job through a real CUPS scheduler that lives wholly under one temporary
// directory, then compares the file its queue wrote with the expected bytes. SetUp finds the
// tools, makes the directories, writes the configuration and only then starts cupsd, which reads
// that configuration at start. The test body creates the queue, prints three records as one run
// and polls until the spooler is done. TearDown works from root_ and scheduler_, whose initial
// values mean that there is nothing to delete or stop, so it also copes with a SetUp that ended
// early.
extern char** environ;

namespace print_test {
namespace {

using namespace std::chrono_literals;

// A queue that hands the job unchanged to its device through the
// scheduler's own pass-through filter.
const char* const PASS_THROUGH_PPD =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASSTHRU.PPD\"\n*Manufacturer: \"quorl\"\n"
    "*Product: \"(Pass-through)\"\n*ModelName: \"Pass-through\"\n*ShortNickName: \"Pass-through\"\n"
    "*NickName: \"Pass-through\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
    "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n*DefaultPaperDimension: Letter\n"
    "*PaperDimension Letter: \"612 792\"\n";

class SpoolerTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    for (const char* tool : {"cupsd", "lpadmin", "lp", "lpstat"}) {
      std::string found;
      // The search does not stop at the first hit, so the last directory holding the tool wins: a
      // copy in /sbin/ replaces one found in /usr/sbin/.
      for (const std::string& dir : {std::string("/usr/sbin/"), std::string("/usr/bin/"), std::string("/sbin/")})
        if (access((dir + tool).c_str(), X_OK) == 0) found = dir + tool;
      // The skip returns from SetUp while root_ is still empty and scheduler_ is -1, so TearDown
      // has nothing of this class to undo.
      if (found.empty()) GTEST_SKIP() << "CUPS is not installed here (no " << tool << "); .ci/run installs it";
      tools_[tool] = found;
    }
    if (access("/usr/lib/cups/filter/gziptoany", X_OK) != 0)
      GTEST_SKIP() << "CUPS's filters are not installed here; .ci/run installs them";
    // A short path: the socket's name must fit a socket address.
    char tmpl[] = "/tmp/quorl-cups-XXXXXX";
    // mkdtemp replaces the X characters in tmpl itself and creates the directory for its owner
    // alone, hence the chmod below.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The scheduler's filters run as another user, who must reach the spool.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    // mkdir makes one level at a time, so "home" must stand before "home/.cups".
    for (const char* d : {"conf", "spool", "tmp", "cache", "state", "log", "out", "ssl", "home", "home/.cups"})
      ASSERT_EQ(mkdir((root_ + "/" + d).c_str(), 0755), 0) << d;
    // The mode given to mkdir is reduced by the umask, but chmod's is not. The queue's output file
    // is created in this directory, possibly by another user.
    ASSERT_EQ(chmod((root_ + "/out").c_str(), 0777), 0);
    write_configuration();
    start_scheduler();
  }

  void TearDown() override {
    // The check matters: kill with -1 would signal every process this user may signal.
    if (scheduler_ > 0) {
      kill(scheduler_, SIGTERM);
      int status = 0;
      bool gone = false;
      // Up to 100 waits of 50 ms give the scheduler about five seconds to end by itself before it
      // is killed.
      for (int i = 0; i < 100 && !gone; ++i) {
        // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
        // ended, which also reaps it.
        gone = waitpid(scheduler_, &status, WNOHANG) == scheduler_;
        if (!gone) std::this_thread::sleep_for(50ms);
      }
      if (!gone) {
        kill(scheduler_, SIGKILL);
        waitpid(scheduler_, &status, 0);
      }
    }
    if (!root_.empty()) {
      // The log lies under root_, so it has to be read before the directory is removed.
      if (HasFailure()) std::cerr << "The scheduler's log:\n" << testing_support::read_file(root_ + "/log/error_log");
      EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
    }
    PrintTest::TearDown();
  }

  std::string path(const std::string& name) const { return root_ + "/" + name; }

  void write_configuration() {
    const std::string socket = path("cups.sock");
    // No authentication type is set and the policy requires no user, so lpadmin can add the queue
    // without a password.
    testing_support::write_file(path("conf/cupsd.conf"),
                                testing_support::text("Listen " + socket +
                                                      "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                                      "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                                      "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                                      "    Order deny,allow\n  </Limit>\n</Policy>\n"));
    // Every directory and log is moved under root_, which keeps the run apart from an installed
    // scheduler. FileDevice Yes is needed because the test's queue prints to a file: URI, which
    // CUPS otherwise refuses.
    std::string files = "ServerRoot " + path("conf") + "\nRequestRoot " + path("spool") + "\nTempDir " +
                        path("tmp") + "\nCacheDir " + path("cache") + "\nStateDir " + path("state") +
                        "\nServerKeychain " + path("ssl") + "\nErrorLog " + path("log/error_log") + "\nAccessLog " +
                        path("log/access_log") + "\nPageLog " + path("log/page_log") + "\nPrintcap " +
                        path("printcap") + "\nFileDevice Yes\nSandboxing Relaxed\n";
    testing_support::write_file(path("conf/cups-files.conf"), testing_support::text(files));
    testing_support::write_file(path("passthru.ppd"), testing_support::text(PASS_THROUGH_PPD));
    // The clients find the scheduler through the user's client.conf, so
    // that no CUPS_SERVER is needed.
    testing_support::write_file(path("home/.cups/client.conf"), testing_support::text("ServerName " + socket + "\n"));
  }

  // Tells whether the scheduler listens yet: connecting fails while the socket is absent or nobody
  // accepts on it. Each try uses a new descriptor and closes it, so the start loop can repeat it
  // freely.
  bool socket_answers() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path("cups.sock");
    // snprintf cuts a longer name to fit and still ends it with a zero byte. With the template
    // used here the name has 32 characters: 22 for root_ and 10 for "/cups.sock".
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  void start_scheduler() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = path("log/cupsd.out");
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so descriptor 1 is already the log file when 2
    // is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string conf = path("conf/cupsd.conf"), files = path("conf/cups-files.conf");
    // The -f option keeps cupsd in the foreground, so the spawned pid stays the scheduler's own
    // and waitpid and kill work on it.
    std::vector<std::string> argv = {"cupsd", "-f", "-c", conf, "-s", files};
    std::vector<char*> args;
    // args only points into the strings of argv, so argv must stay unchanged until the spawn; the
    // closing null pointer marks the end of the list.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&scheduler_, tools_["cupsd"].c_str(), &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!socket_answers()) {
      int status = 0;
      if (waitpid(scheduler_, &status, WNOHANG) == scheduler_) {
        // The waitpid above has reaped the child, so its pid may be reused; -1 stops TearDown from
        // signalling it.
        scheduler_ = -1;
        FAIL() << "cupsd ended at start:\n"
               << testing_support::read_file(log) << testing_support::read_file(path("log/error_log"));
      }
      // The check sits inside the loop, so a scheduler that runs but stays silent fails the test
      // after 15 seconds instead of hanging it.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "cupsd does not answer on its socket";
      std::this_thread::sleep_for(50ms);
    }
  }

  // A command of the CUPS tools, as this test's user with the private
  // client.conf; its output and errors.
  static std::string tool(const std::string& command) { return testing_support::shell_output(command + " 2>&1"); }

  std::string root_;
  pid_t scheduler_ = -1;
  // Full path of each tool by its bare name, filled by SetUp for all four before anything is
  // started.
  std::map<std::string, std::string> tools_;
};

TEST_F(SpoolerTest, ARunIsOneSpoolerJobWithTheBytesOfTheRun) {
  const std::string home_dir = path("home");
  // HOME leads the CUPS clients to the client.conf written above. CUPS_SERVER would override that
  // file, and LPDEST or PRINTER would override the default queue chosen with lpadmin -d.
  EnvSetting home("HOME", home_dir.c_str()), server("CUPS_SERVER", nullptr), lpdest("LPDEST", nullptr),
      printer("PRINTER", nullptr), lpt1("QUORL_LPT1", nullptr);
  const std::string printed = path("out/printed.prn");
  // Placed after -p, -E enables the queue and makes it accept jobs; before it, the same option
  // would ask for encryption.
  tool(tools_["lpadmin"] + " -p quorltest -E -v file:" + printed + " -P " + path("passthru.ppd"));
  tool(tools_["lpadmin"] + " -d quorltest");
  ASSERT_NE(tool(tools_["lpstat"] + " -d").find("quorltest"), std::string::npos) << tool(tools_["lpstat"] + " -t");

  // Three records of a LaserJet form: bold text, a line character, and
  // the escape sequences of the printer type.
  use_type('D');
  set_form({"R1 \xC4 x"}, 6);
  attr(0, 0, forms::ATTR_BOLD);
  attr(0, 1, forms::ATTR_BOLD);
  print::PortOutput out(0);
  ASSERT_EQ(platform::printer_destination(0).kind, platform::PrinterDestination::Kind::spooler);
  print::PrintJob job(config::active_config, options, out, monitor);
  ASSERT_EQ(job.begin(), 0);
  for (int r = 1; r <= 3; ++r) {
    // Overwrites the digit of "R1" in the form itself, so the three records print R1, R2 and R3
    // and their order shows in the output.
    forms::form_char(0, 1) = static_cast<uint8_t>('0' + r);
    ASSERT_EQ(job.print_record(), 0);
    job.record_printed();
  }
  summary = job.end();
  EXPECT_FALSE(summary.failed) << summary.error;
  EXPECT_TRUE(monitor.not_ready.empty());
  // This is the line lp prints for an accepted job, so it proves that the run went to the private
  // queue.
  EXPECT_NE(out.command_output().find("request id is quorltest-"), std::string::npos) << out.command_output();

  Bytes expected = type_sequence('D', 1);
  for (int r = 1; r <= 3; ++r) {
    const std::string name = "R" + std::to_string(r);
    // Bold is expected as overprinting: the two bold characters and four blanks fill the line's
    // six columns, then a carriage return and the whole line again. That makes 16 bytes for each
    // record.
    expected += "\r" + name + "    \r" + name + " \xC4 x\r\n";
  }
  // Three printed lines and 63 empty ones fill the 66-line page before the closing reset.
  expected += repeat("\r\n", 63) + type_sequence('D', 2);

  const auto deadline = std::chrono::steady_clock::now() + 20s;
  Bytes written;
  while (std::chrono::steady_clock::now() < deadline) {
    written = testing_support::read_file(printed);
    // lp returns before the job is written, so both signs are needed: enough bytes in the file and
    // no job pending. Using >= lets surplus bytes through to the comparison, which then fails on
    // them.
    if (written.size() >= expected.size() && tool(tools_["lpstat"] + " -o quorltest").empty()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(same_bytes(written, expected));
  // One job for the whole run.
  const std::string done = tool(tools_["lpstat"] + " -W completed -o quorltest");
  // lpstat prints one line for each completed job, so a run split by record would give three.
  EXPECT_EQ(std::count(done.begin(), done.end(), '\n'), 1) << done;
}

}  // namespace
}  // namespace print_test
