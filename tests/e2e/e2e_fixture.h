// What every journey starts with: a directory of its own and a tmux
// session in it, the terminal printed when the journey fails, both removed
// at the end.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "tests/e2e/tmux_harness.h"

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
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A terminal of cols x rows with a shell in dir.
  void start(int cols, int rows) {
    session = std::make_unique<TmuxSession>(cols, rows, dir);
    ASSERT_TRUE(session->started()) << "tmux did not start";
  }

  std::string dir;
  std::unique_ptr<TmuxSession> session;
};

// The sample database and the table its look-up reads, copied from the
// pristine sample in from (the build makes one) into dir.
inline void copy_sample(const std::string& from, const std::string& dir) {
  for (const char* ext : {".dbf", ".dbt", ".frm", ".fdb", ".dbr"})
    std::filesystem::copy_file(from + "/people" + ext, dir + "/people" + ext);
  for (const char* ext : {".dbf", ".ndx", ".dbr"})
    std::filesystem::copy_file(from + "/cities" + ext, dir + "/cities" + ext);
}

}  // namespace e2e
