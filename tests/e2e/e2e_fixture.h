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

}  // namespace e2e
