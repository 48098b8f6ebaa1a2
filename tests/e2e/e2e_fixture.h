// A test of the built program in tmux: a scratch directory of its own, the
// session started in it, and the terminal printed when the test fails.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/tmux_harness.h"

namespace e2e {

class E2ETest : public ::testing::Test {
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
  void start(int cols, int rows) {
    session = std::make_unique<TmuxSession>(cols, rows, dir);
    ASSERT_TRUE(session->started()) << "tmux did not start";
  }
  // A file of the scratch directory, as bytes in a string.
  std::string read_file(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir;
  std::unique_ptr<TmuxSession> session;
};

}  // namespace e2e
