// Printer ports: where LPT1 to LPT4 send a job, one job a run, and the
// printer-not-ready cases (a destination that cannot be opened, a command
// that fails or stops reading, a printer that takes nothing).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "forms/form.h"
#include "platform/faulty_files.h"
#include "platform/printer_port.h"
#include "print/output.h"
#include "print/print_job.h"
#include "print/printer_defs.h"
#include "tests/print/print_fixture.h"

namespace print_test {
namespace {

using platform::PortResult;
using platform::PrinterDestination;
using Kind = PrinterDestination::Kind;

// The body goes below a "#!/bin/sh" line and the file is made executable, so the code under test
// can start it directly as a program. The ASSERT returns from this helper and not from the test
// that called it.
void write_script(const std::string& path, const std::string& body) {
  testing_support::write_file(path, testing_support::text("#!/bin/sh\n" + body));
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// For the tests that expect the stream to come to an end by itself: the waiting is not cut short
// from outside.
const platform::GiveUp never = [] { return false; };

TEST(PrinterDestinations, FromTheSettingsOfEachPort) {
  testing_support::TempDir bin;
  write_script(bin.file("lp"), "cat >/dev/null\n");
  // PATH holds just the test's own directory, so the lp that is found is the script written above,
  // whatever the machine has installed.
  EnvSetting path("PATH", bin.path().c_str());
  EnvSetting lpt1("QUORL_LPT1", nullptr);
  EnvSetting lpt2("QUORL_LPT2", "|lpr -P office");
  EnvSetting lpt3("QUORL_LPT3", "/dev/usb/lp0");
  EnvSetting lpt4("QUORL_LPT4", nullptr);
  struct Case {
    int port;
    Kind kind;
    std::string described;
  };
  // Ports count from 0, so 0 is LPT1. A leading "|" makes the setting a command and stays in the
  // description; other text is a path. Without a setting LPT1 falls back to lp, while LPT4 has no
  // destination at all.
  const Case cases[] = {{0, Kind::spooler, "LPT1 (lp -o raw)"},
                        {1, Kind::command, "LPT2 (|lpr -P office)"},
                        {2, Kind::path, "LPT3 (/dev/usb/lp0)"},
                        {3, Kind::none, "LPT4"}};
  for (const Case& c : cases) {
    const PrinterDestination d = platform::printer_destination(c.port);
    EXPECT_EQ(d.kind, c.kind) << c.port;
    EXPECT_EQ(d.describe(), c.described);
  }
  // The target is the full path of the lp found on PATH, not the bare name.
  EXPECT_EQ(platform::printer_destination(0).target, bin.file("lp"));
  EXPECT_EQ(platform::printer_destination(3).reason, "QUORL_LPT4 is not set");
  // This later setting of PATH overrides the one above while LPT1 is still unset, so the fallback
  // to lp finds nothing and the reason names both causes.
  EnvSetting no_lp("PATH", "/nonexistent");
  EXPECT_EQ(platform::printer_destination(0).kind, Kind::none);
  EXPECT_EQ(platform::printer_destination(0).reason, "QUORL_LPT1 is not set and there is no lp command");
}

TEST(PrinterStream, APathIsAppendedTo) {
  testing_support::TempDir tmp;
  tmp.write("printer", "before;");
  PrinterDestination d;
  d.kind = Kind::path;
  d.target = tmp.file("printer");
  platform::PrinterStream s;
  ASSERT_EQ(s.open(d), PortResult::ok);
  ASSERT_EQ(s.write("job", 3, never), PortResult::ok);
  ASSERT_EQ(s.finish(never), PortResult::ok);
  EXPECT_EQ(testing_support::read_file(tmp.file("printer")), "before;job");

  // The same stream is opened again after its finish. The error text joins the target with the
  // system's message for the error.
  d.target = tmp.file("no/such/dir");
  EXPECT_EQ(s.open(d), PortResult::failed);
  EXPECT_EQ(s.error_text(), "cannot open " + d.target + ": No such file or directory");
  // A directory exists but cannot be opened for writing, so an existing path alone is not enough
  // for ok.
  d.target = tmp.path();
  EXPECT_EQ(s.open(d), PortResult::failed);
}

TEST(PrinterStream, ACommandGetsTheWholeJobOnItsInput) {
  testing_support::TempDir tmp;
  PrinterDestination d;
  d.kind = Kind::command;
  // "runs" is appended to, so each start of the command leaves a line there and a second start
  // would show.
  d.target = "echo run >> '" + tmp.file("runs") + "'; cat > '" + tmp.file("out") + "'; echo done";
  platform::PrinterStream s;
  ASSERT_EQ(s.open(d), PortResult::ok);
  std::string job;
  for (int i = 0; i < 2000; ++i) job += "line " + std::to_string(i) + "\r\n";
  // The job is 20890 bytes, sent as 209 writes with 90 bytes in the last one. The single "run"
  // line below proves that they all reach one process.
  for (size_t at = 0; at < job.size(); at += 100) ASSERT_EQ(s.write(job.data() + at, std::min<size_t>(100, job.size() - at), never), PortResult::ok);
  ASSERT_EQ(s.finish(never), PortResult::ok);
  EXPECT_EQ(testing_support::read_file(tmp.file("out")), job);
  EXPECT_EQ(testing_support::read_file(tmp.file("runs")), "run\n");
  // What the command said is kept, never shown on the terminal.
  EXPECT_EQ(s.command_output(), "done\n");
}

TEST(PrinterStream, ACommandThatFailsIsAnErrorAndARetryRunsItAgainWithTheWholeJob) {
  testing_support::TempDir tmp;
  PrinterDestination d;
  d.kind = Kind::command;
  // Fails the first time, takes the job the second.
  d.target = "if [ -e '" + tmp.file("ready") + "' ]; then cat > '" + tmp.file("out") +
             "'; else cat >/dev/null; echo 'printer offline' >&2; exit 3; fi";
  platform::PrinterStream s;
  ASSERT_EQ(s.open(d), PortResult::ok);
  // The failing branch still reads all its input, so both writes succeed and the failure first
  // shows in finish, through the exit status.
  ASSERT_EQ(s.write("part one,", 9, never), PortResult::ok);
  ASSERT_EQ(s.write("part two", 8, never), PortResult::ok);
  ASSERT_EQ(s.finish(never), PortResult::failed);
  EXPECT_EQ(s.error_text(), "LPT1 (|" + d.target + ") ended with exit status 3: printer offline");
  // The file's existence alone switches the command to its working branch.
  tmp.write("ready", "");
  // Nothing is written between restart and finish, so both parts must come from what the stream
  // itself kept of the job.
  ASSERT_EQ(s.restart(never), PortResult::ok);
  ASSERT_EQ(s.finish(never), PortResult::ok);
  EXPECT_EQ(testing_support::read_file(tmp.file("out")), "part one,part two");
}

TEST(PrinterStream, ACommandThatStopsReadingEndsTheJobNotTheProgram) {
  testing_support::TempDir tmp;
  // The default disposition: an unguarded write would end this test.
  struct sigaction plain {}, old {};
  plain.sa_handler = SIG_DFL;
  // The earlier disposition is kept in old and put back below, since it belongs to the whole
  // process and later tests share it.
  sigaction(SIGPIPE, &plain, &old);
  PrinterDestination d;
  d.kind = Kind::command;
  d.target = "head -c 10 > '" + tmp.file("out") + "'";
  platform::PrinterStream s;
  ASSERT_EQ(s.open(d), PortResult::ok);
  const std::string block(65536, 'x');
  PortResult r = PortResult::ok;
  // The command leaves after ten bytes, but a pipe can still take data that nobody will read, so
  // the first write may succeed. Up to 4 MiB is offered, far more than a pipe holds, until a write
  // reports the failure.
  for (int i = 0; i < 64 && r == PortResult::ok; ++i) r = s.write(block.data(), block.size(), never);
  EXPECT_EQ(r, PortResult::failed);
  EXPECT_NE(s.error_text().find("stopped reading the print job"), std::string::npos) << s.error_text();
  s.abort();
  sigaction(SIGPIPE, &old, nullptr);
  EXPECT_EQ(testing_support::read_file(tmp.file("out")), std::string(10, 'x'));
  // A SIGPIPE that was blocked during the write, but not consumed, would still be pending here and
  // could strike later.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(PrinterStream, APrinterThatTakesNothingCanBeGivenUp) {
  PrinterDestination d;
  d.kind = Kind::command;
  d.target = "sleep 30";
  platform::PrinterStream s;
  ASSERT_EQ(s.open(d), PortResult::ok);
  int asked = 0;
  // The third question is answered with yes. The count of exactly 3 checked below shows that the
  // write goes on waiting after a no and asks nothing more after the yes.
  const platform::GiveUp after_three = [&asked] { return ++asked >= 3; };
  const auto start = std::chrono::steady_clock::now();
  // 1 MiB is more than the pipe takes at once, so with a command that does not read, the write has
  // to wait.
  const std::string block(1 << 20, 'x');
  EXPECT_EQ(s.write(block.data(), block.size(), after_three), PortResult::abandoned);
  EXPECT_EQ(asked, 3);
  // A command still running at the end is waited for the same way.
  asked = 0;
  EXPECT_EQ(s.finish(after_three), PortResult::abandoned);
  // Well under the 30 seconds of the sleep, so neither call waited for the command to end by
  // itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(RunForOutput, HandsOverTheOutputAndKeepsTheErrors) {
  std::string got, errors, why;
  const auto sink = [&got](const uint8_t* data, size_t n) {
    got.append(reinterpret_cast<const char*>(data), n);
    return true;
  };
  // After the script, "x" becomes $0 and "lpt1: two" is $1, so $# is 1. An argument split at its
  // blank would give 2. Standard output goes to the sink, standard error to errors.
  EXPECT_EQ(platform::run_for_output("/bin/sh", {"sh", "-c", "printf 'a b'; echo oops >&2; printf '%s' \"$#\"", "x", "lpt1: two"},
                                     sink, never, &errors, &why),
            PortResult::ok);
  EXPECT_EQ(got, "a b1");
  EXPECT_EQ(errors, "oops\n");
  EXPECT_EQ(platform::run_for_output("/bin/sh", {"sh", "-c", "echo bad font >&2; exit 2"}, sink, never, &errors, &why),
            PortResult::failed);
  // The reason joins the exit status with the error output, without its final line break.
  EXPECT_EQ(why, "/bin/sh ended with exit status 2: bad font");
  EXPECT_EQ(platform::run_for_output("/nonexistent/Font1", {"Font1"}, sink, never, &errors, &why), PortResult::failed);
}

// ---- the printer-not-ready cases of a print job ----

class PortJobTest : public PrintTest {
 protected:
  // The two lines of three columns set here are what expected_job spells out, so the two must
  // change together.
  void SetUp() override {
    PrintTest::SetUp();
    use_type('A');
    set_form({"one", "two"}, 3);
  }
  // The run of the sample form through port (0 = LPT1).
  int run(int port, int records = 1) {
    print::PortOutput out(port);
    print::PrintJob job(config::active_config, options, out, monitor);
    const int begun = job.begin();
    // When begin refuses, no record is printed and end is not called; summary then keeps its
    // former value.
    if (begun != 0) return begun;
    // The results of the records are not looked at here; tests find a failure in summary.
    for (int i = 0; i < records; ++i) job.print_record();
    summary = job.end();
    return 0;
  }
  // Each record takes two lines and the 66-line page is filled with empty ones: 64 after one
  // record, 60 after three. This describes a single page, so it holds for at most 33 records.
  static Bytes expected_job(int records) {
    Bytes one = "\rone\r\n\rtwo\r\n";
    Bytes b = repeat(one, records);
    return b + repeat(CRLF(), 66 - 2 * records);
  }
  static Bytes CRLF() { return "\r\n"; }
};

TEST_F(PortJobTest, ADestinationThatCannotBeOpenedIsAskedAboutUntilItCan) {
  const std::string dir = tmp.file("spool");
  EnvSetting lpt2("QUORL_LPT2", (dir + "/printer").c_str());
  monitor.answers = {print::NotReadyChoice::retry, print::NotReadyChoice::retry};
  int asked = 0;
  // The hook runs before each answer is given. The directory appears before the second one, so the
  // first retry fails again and the second succeeds, which makes two questions.
  monitor.before_answer = [&] {
    if (++asked == 2) mkdir(dir.c_str(), 0755);
  };
  ASSERT_EQ(run(1), 0);
  ASSERT_EQ(monitor.not_ready.size(), 2u);
  EXPECT_EQ(monitor.not_ready[0],
            "LPT2 (" + dir + "/printer) | cannot open " + dir + "/printer: No such file or directory");
  EXPECT_FALSE(summary.failed);
  EXPECT_TRUE(same_bytes(testing_support::read_file(dir + "/printer"), expected_job(1)));
}

TEST_F(PortJobTest, AbandonBeforeTheStartSendsNothingAndIgnoreRunsWithoutAPrinter) {
  EnvSetting lpt3("QUORL_LPT3", nullptr);
  monitor.answers = {print::NotReadyChoice::abandon};
  EXPECT_EQ(run(2), -1);
  EXPECT_EQ(monitor.not_ready.at(0), "LPT3 | QUORL_LPT3 is not set");

  monitor.not_ready.clear();
  // With ignore the run goes through to its end and returns 0, yet the summary still counts as
  // failed and keeps the reason. The single question shows that the records and the end do not ask
  // again.
  monitor.answers = {print::NotReadyChoice::ignore};
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(monitor.not_ready.size(), 1u);
  EXPECT_TRUE(summary.failed);
  EXPECT_EQ(summary.error, "QUORL_LPT3 is not set");
}

TEST_F(PortJobTest, ACommandThatFailsAtTheEndIsRetriedWithTheWholeJob) {
  const std::string out = tmp.file("out"), ready = tmp.file("ready");
  // The output is appended to, so a job sent twice would appear twice in the file.
  const std::string command = "|if [ -e '" + ready + "' ]; then cat >> '" + out + "'; else cat >/dev/null; exit 1; fi";
  EnvSetting lpt1("QUORL_LPT1", command.c_str());
  monitor.answers = {print::NotReadyChoice::retry};
  monitor.before_answer = [&] { tmp.write("ready", ""); };
  ASSERT_EQ(run(0, 3), 0);
  ASSERT_EQ(monitor.not_ready.size(), 1u);
  EXPECT_NE(monitor.not_ready[0].find("ended with exit status 1"), std::string::npos);
  EXPECT_FALSE(summary.failed);
  // The job arrived once, whole.
  EXPECT_TRUE(same_bytes(testing_support::read_file(out), Bytes("\rone\r\n\rtwo\r\n\rone\r\n\rtwo\r\n\rone\r\n\rtwo\r\n") +
                                                              repeat("\r\n", 60)));
}

TEST_F(PortJobTest, AbandonWhileThePrinterTakesNothingEndsTheRun) {
  EnvSetting lpt1("QUORL_LPT1", "|sleep 30");
  // A record is 60 lines of 103 bytes with their control characters, 6180 bytes. The hundred
  // records below come to some 618000, enough to fill the pipe of a command that reads nothing.
  std::vector<std::string> lines(60, std::string(100, 'x'));
  set_form(lines, 100);
  const auto start = std::chrono::steady_clock::now();
  // The clock starts before the job, and after one second the waiting for the printer is given up.
  monitor.abandon_if = [start] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(1); };
  print::PortOutput out(0);
  print::PrintJob job(config::active_config, options, out, monitor);
  ASSERT_EQ(job.begin(), 0);
  int result = 0;
  // A record that meets the abandonment returns 1, which ends the loop; end is still called to get
  // the summary.
  for (int i = 0; i < 100 && result == 0; ++i) result = job.print_record();
  EXPECT_EQ(result, 1);
  summary = job.end();
  EXPECT_TRUE(summary.abandoned);
  EXPECT_TRUE(summary.failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// With no setting for LPT1 the run is one job of the spooler's lp.
TEST_F(PortJobTest, LptOneWithoutASettingIsOneSpoolerJobARun) {
  testing_support::TempDir bin;
  // Arguments and input are both appended, so a second start of lp would add a line to "calls".
  write_script(bin.file("lp"), "echo \"$@\" >> '" + tmp.file("calls") + "'\ncat >> '" + tmp.file("spooled") +
                                   "'\necho 'request id is office-7 (1 file(s))'\n");
  // The test's directory comes first so that its lp wins; the system directories stay because the
  // script needs cat.
  EnvSetting path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
  EnvSetting lpt1("QUORL_LPT1", nullptr);
  ASSERT_EQ(run(0, 3), 0);
  EXPECT_FALSE(summary.failed);
  EXPECT_EQ(testing_support::read_file(tmp.file("calls")), "-o raw\n");
  EXPECT_TRUE(same_bytes(testing_support::read_file(tmp.file("spooled")), expected_job(3)));
}

TEST_F(PortJobTest, PrintFileErrorsAreToldOnceAtTheEnd) {
  platform::FaultyFiles faulty(platform::files());
  platform::Files* previous = platform::set_files(&faulty);
  print::FileOutput out;
  ASSERT_TRUE(out.open_file(tmp.file("job.prn"), false));
  // Set after the file was opened, so the open succeeds and it is the writing that meets the full
  // disk.
  faulty.fail(platform::FileOp::write, 1, ENOSPC, true);
  print::PrintJob job(config::active_config, options, out, monitor);
  ASSERT_EQ(job.begin(), 0);
  job.print_record();
  summary = job.end();
  // faulty is local to this test, so the former files must be back in place before it goes out of
  // scope.
  platform::set_files(previous);
  EXPECT_TRUE(summary.failed);
  EXPECT_EQ(summary.error, "Errors in printing to file");
  // Trouble with a print file is reported through the summary and raises no printer-not-ready
  // question.
  EXPECT_TRUE(monitor.not_ready.empty());
}

TEST_F(PortJobTest, AppendingToAPrintFileKeepsWhatItHeld) {
  tmp.write("job.prn", "earlier run");
  print::FileOutput out;
  ASSERT_TRUE(out.open_file(tmp.file("job.prn"), true));
  print::PrintJob job(config::active_config, options, out, monitor);
  ASSERT_EQ(job.begin(), 0);
  job.print_record();
  EXPECT_FALSE(job.end().failed);
  EXPECT_EQ(testing_support::read_file(tmp.file("job.prn")), "earlier run" + expected_job(1));
  EXPECT_FALSE(out.open_file(tmp.file("no/dir/job.prn"), false));
}

// ---- the soft font of type H ----

class FontTest : public PortJobTest {
 protected:
  void SetUp() override {
    PortJobTest::SetUp();
    // The current directory belongs to the whole process, so it is remembered here for TearDown to
    // return to.
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    use_type('H');
    options.font_number = 3;
  }
  void TearDown() override {
    // Leaves the temporary directory before the base class takes the fixture down.
    EXPECT_EQ(chdir(old_dir_), 0);
    PortJobTest::TearDown();
  }
  Bytes file_run() { return print_run(1); }

 private:
  char old_dir_[4096] = {};
};

TEST_F(FontTest, TheFontProgramOfTheCurrentDirectorySendsTheFontIntoTheJob) {
  // Any case; its one argument is the port, passed without a shell.
  write_script(tmp.file("FONT3"), "printf 'SOFTFONT(%s,%s)' \"$#\" \"$1\"; echo 'loading' >&2\n");
  // Counted from 0 as well, so 1 reaches the font program as "lpt2:".
  config::active_config.printer_port = 1;
  const Bytes run = file_run();
  // 17 characters from the font program, then the first line of the form. What the program writes
  // to standard error stays out of the job, and with exit status 0 it raises no notice.
  EXPECT_EQ(run.substr(0, 21), "SOFTFONT(1,lpt2:)\rone");
  EXPECT_EQ(monitor.downloads, (std::vector<std::string>{"Font3"}));
  EXPECT_TRUE(monitor.notices.empty());
}

TEST_F(FontTest, AFontProgramOnThePathIsUsedAndAMissingOneIsToldAbout) {
  testing_support::TempDir bin;
  write_script(bin.file("font3"), "printf 'PATHFONT'\n");
  {
    // The current directory holds no font program in this test, so the one found comes from PATH.
    // The setting lasts for this block.
    EnvSetting path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    EXPECT_EQ(file_run().substr(0, 8), "PATHFONT");
  }
  EnvSetting path("PATH", "/usr/bin:/bin");
  const Bytes run = file_run();
  EXPECT_EQ(run.substr(0, 6), "\rone\r\n");
  // One notice after two runs: the first run, which found its program, added none. The size is
  // asserted before the element is read.
  ASSERT_EQ(monitor.notices.size(), 1u);
  EXPECT_NE(monitor.notices[0].find("Font3 was not found"), std::string::npos);
}

TEST_F(FontTest, AFailingFontProgramIsToldAboutAndTheJobGoesOn) {
  // The program writes nothing to standard output, so the job starts directly with the form, and
  // the notice carries its exit status and message.
  write_script(tmp.file("font3"), "echo 'no such font' >&2; exit 4\n");
  const Bytes run = file_run();
  EXPECT_EQ(run.substr(0, 6), "\rone\r\n");
  ASSERT_EQ(monitor.notices.size(), 1u);
  EXPECT_NE(monitor.notices[0].find("exit status 4: no such font"), std::string::npos);
}

}  // namespace
}  // namespace print_test
