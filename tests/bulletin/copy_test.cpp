// Copying the document: what a typed name means, and the file, port and
// command destinations with their failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bulletin/copy.h"
#include "tests/bulletin/helpers.h"

namespace bulletin {
namespace {

// Sets or unsets an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string, since the pointer from getenv may not survive the
    // setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, which is different from an empty value,
    // so it is removed again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

using test::read_file;

// Each test gets its own temporary folder, and copy() passes the text's bytes and length straight
// to copy_document.
class Copy : public ::testing::Test {
 protected:
  bool copy(const std::string& name, const std::string& text) {
    return copy_document(name, reinterpret_cast<const std::uint8_t*>(text.data()),
                         text.size());
  }
  // A stand-in for lp that records its arguments and its input.
  void fake_lp() {
    std::ofstream script(dir + "/lp");
    script << "#!/bin/sh\necho \"$@\" > '" << dir << "/lp.args'\ncat > '" << dir
           << "/lp.job'\n";
    // Closed before anything runs it, so the whole script is on disk.
    script.close();
    // Without the execute bit a search of PATH would not take it for a program.
    chmod((dir + "/lp").c_str(), 0755);
  }
  test::TempDir temp;
  // Declared after temp because its initial value is read from it.
  const std::string dir = temp.path();
};

// Each row gives a typed name, the two port variables and PATH, then the kind and target expected.
// Port names match in either case, a leading | makes the value a command, and an empty value
// counts as unset. An unset LPT1 falls back to lp only if PATH has one; an unset LPT2 resolves to
// nothing.
TEST_F(Copy, NamesAndPortsResolve) {
  fake_lp();
  struct Case {
    const char* name;
    std::optional<std::string> lpt1, lpt2, path;
    CopyKind kind;
    std::string target;
  };
  const std::string with_lp = dir + ":/usr/bin:/bin";
  const Case cases[] = {
      {"out.txt", std::nullopt, std::nullopt, with_lp, CopyKind::file, "out.txt"},
      {"  out.txt  ", std::nullopt, std::nullopt, with_lp, CopyKind::file, "out.txt"},
      {"sub\\out.txt", std::nullopt, std::nullopt, with_lp, CopyKind::file, "sub/out.txt"},
      {"caf\x82.txt", std::nullopt, std::nullopt, with_lp, CopyKind::file, "café.txt"},
      {"", std::nullopt, std::nullopt, with_lp, CopyKind::none, ""},
      {"   ", std::nullopt, std::nullopt, with_lp, CopyKind::none, ""},
      {"LPT1", "/dev/usb/lp0", std::nullopt, with_lp, CopyKind::device, "/dev/usb/lp0"},
      {"lpt1", "|lpr -P desk", std::nullopt, with_lp, CopyKind::command, "lpr -P desk"},
      {"Lpt2", std::nullopt, "/tmp/p.prn", with_lp, CopyKind::device, "/tmp/p.prn"},
      {"LPT1", std::nullopt, std::nullopt, with_lp, CopyKind::spooler, "lp"},
      {"LPT1", "", std::nullopt, with_lp, CopyKind::spooler, "lp"},
      {"LPT1", std::nullopt, std::nullopt, "/nonexistent", CopyKind::none, ""},
      {"LPT2", std::nullopt, std::nullopt, with_lp, CopyKind::none, ""},
      {"LPT3", std::nullopt, std::nullopt, with_lp, CopyKind::file, "LPT3"},
      {"LPT1.txt", "/x", std::nullopt, with_lp, CopyKind::file, "LPT1.txt"},
  };
  for (const Case& c : cases) {
    // The guards live for one pass of the loop, so no row sees the settings of the row before.
    ScopedEnv a("QUORL_LPT1", c.lpt1), b("QUORL_LPT2", c.lpt2), p("PATH", c.path);
    CopyTarget t = resolve_copy_target(c.name);
    EXPECT_EQ(t.kind, c.kind) << "\"" << c.name << "\"";
    EXPECT_EQ(t.path, c.target) << "\"" << c.name << "\"";
  }
}

TEST_F(Copy, FileIsCreatedOrReplacedWhole) {
  const std::string path = dir + "/guide.txt";
  // The CR LF pairs must arrive unchanged, with no line end translated on the way.
  const std::string text = "first\r\nsecond\r\n";
  ASSERT_TRUE(copy(path, text));
  EXPECT_EQ(read_file(path), text);
  { std::ofstream longer(path); longer << std::string(1000, 'x'); }
  ASSERT_TRUE(copy(path, text));
  EXPECT_EQ(read_file(path), text) << "no tail of the old file remains";
}

// Covers a missing folder, a folder given as the file, and a port without a setting.
TEST_F(Copy, FailuresReportFalseAndCreateNothing) {
  EXPECT_FALSE(copy(dir + "/missing/guide.txt", "x"));
  EXPECT_FALSE(copy(dir, "x")) << "a folder is not a file";
  ScopedEnv a("QUORL_LPT2", std::nullopt);
  EXPECT_FALSE(copy("LPT2", "x"));
  // A relative name, so this looks in the folder the test runs in, where a port mistaken for a
  // file would have appeared.
  EXPECT_FALSE(std::ifstream("LPT2").good()) << "an unset port is not a file";
}

// Unlike a named file, which is replaced, a port's path is appended to: the second job follows the
// first, also when the port is typed in lower case.
TEST_F(Copy, PortPathCollectsJobs) {
  const std::string printer = dir + "/printer.prn";
  ScopedEnv a("QUORL_LPT2", printer);
  ASSERT_TRUE(copy("LPT2", "one\r\n"));
  ASSERT_TRUE(copy("lpt2", "two\r\n"));
  EXPECT_EQ(read_file(printer), "one\r\ntwo\r\n");
}

TEST_F(Copy, PortCommandGetsTheJobOnItsInput) {
  const std::string out = dir + "/piped";
  // The command also writes to its output and its error stream; neither may spoil the job or the
  // result.
  ScopedEnv a("QUORL_LPT1", "|cat > '" + out + "'; echo noise; echo more >&2");
  std::string text(200000, 'q');  // more than a pipe holds at once
  ASSERT_TRUE(copy("LPT1", text));
  EXPECT_EQ(read_file(out), text);
}

TEST_F(Copy, FailingOrDeafCommandsAreFailuresNotCrashes) {
  {
    // cat reads the whole job, so the write succeeds and only the exit status 3 can make the copy
    // fail.
    ScopedEnv a("QUORL_LPT1", "|cat > /dev/null; exit 3");
    EXPECT_FALSE(copy("LPT1", "x"));
  }
  {
    // The command never reads: the write fails instead of killing us.
    ScopedEnv a("QUORL_LPT1", "|exit 0");
    // 1 << 20 is 1,048,576 bytes, too many to fit in the pipe's buffer, so the write cannot finish
    // unread even if the command is slow to exit.
    EXPECT_FALSE(copy("LPT1", std::string(1 << 20, 'x')));
  }
}

TEST_F(Copy, DefaultSpoolerIsLpRaw) {
  fake_lp();
  // The folder with the fake lp comes first in PATH, ahead of a real one.
  ScopedEnv a("QUORL_LPT1", std::nullopt), p("PATH", dir + ":/usr/bin:/bin");
  ASSERT_TRUE(copy("LPT1", "page\r\n"));
  EXPECT_EQ(read_file(dir + "/lp.args"), "-o raw\n");
  EXPECT_EQ(read_file(dir + "/lp.job"), "page\r\n");
}

}  // namespace
}  // namespace bulletin
