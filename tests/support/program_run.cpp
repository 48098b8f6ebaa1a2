// Runs the whole program in a test.
#include "tests/support/program_run.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/shutdown.h"
#include "shell/shell.h"

namespace testing_support {

int run_program(std::vector<std::string> args, bool keep_commands) {
  platform::shutdown_reset();
  if (!keep_commands) shell::shell_reset();
  static char name[] = "quorl";
  std::vector<char*> argv{name};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = shell::quorl_main(static_cast<int>(argv.size() - 1), argv.data());
  platform::shutdown_reset();
  return status;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/quorl-test-XXXXXX";
  path_ = mkdtemp(tmpl) ? std::string(tmpl) : std::string("/tmp");
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

}  // namespace testing_support
