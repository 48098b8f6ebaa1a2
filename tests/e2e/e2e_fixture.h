// What every journey starts with: a directory of its own and a tmux
// session in it, the terminal printed when the journey fails, both removed
// at the end; and the ways into and out of the built program (QUORL_BINARY,
// which every journey's build defines). With QUORL_E2E_KEEP naming a
// directory, each journey's files are copied there first (into a folder
// named after the journey), so the files two builds write can be compared.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "tests/e2e/tmux_harness.h"
#include "tests/support/files.h"

namespace e2e {

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorl-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (HasFailure() && session) std::cerr << "The terminal:\n" << session->screen_text();
    session.reset();
    keep_files();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A terminal of cols x rows with a shell in dir.
  void start(int cols, int rows) {
    session = std::make_unique<TmuxSession>(cols, rows, dir);
    ASSERT_TRUE(session->started()) << "tmux did not start";
  }
  // Starts the built program from the shell, after the settings env.
  void run_program(const std::string& env = "") {
    session->type(env + program_in(QUORL_BINARY, dir));
    session->keys({"Enter"});
  }
  // Leaves the program from the menu bar with Esc and Y, back at the shell.
  void quit_program() {
    session->keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Are you sure (Y/N)?"));
    session->keys({"y"});
    ASSERT_TRUE(session->wait_for_prompt());
  }
  // A file of dir, whole.
  std::string read_file(const std::string& name) const { return testing_support::read_file(dir + "/" + name); }

  std::string dir;
  std::unique_ptr<TmuxSession> session;

 private:
  void keep_files() const {
    const char* keep = getenv("QUORL_E2E_KEEP");
    if (!keep || !*keep) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path to = std::filesystem::path(keep) / (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(dir, to, std::filesystem::copy_options::recursive, ec);
  }
};

// The sample database and the table its look-up reads, copied from the
// pristine sample in from (the build makes one) into dir.
inline void copy_sample(const std::string& from, const std::string& dir) {
  for (const char* ext : {".dbf", ".dbt", ".frm", ".fdb", ".dbr"})
    std::filesystem::copy_file(from + "/people" + ext, dir + "/people" + ext);
  for (const char* ext : {".dbf", ".ndx", ".dbr"})
    std::filesystem::copy_file(from + "/cities" + ext, dir + "/cities" + ext);
}

// Leaves the program through Database-QuitPrgm and its question.
inline void quit_from_database_menu(TmuxSession& s) {
  s.keys({"d"});
  ASSERT_TRUE(s.wait_for("QuitPrgm"));
  s.keys({"q"});
  ASSERT_TRUE(s.wait_for("Are you sure"));
  s.keys({"y"});
  ASSERT_TRUE(s.wait_for_prompt());
}

}  // namespace e2e
