// Facts about the system.
#include "platform/os.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

namespace {

std::optional<OsFacts> injected;

// A value in kB from /proc/meminfo.
long meminfo_kb(const char* name) {
  FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      value = std::strtol(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return value;
}

}  // namespace

OsFacts os_facts() {
  if (injected) return *injected;
  OsFacts f;
  // Everything the program asks of DOS 5 (sharing, byte-range locks) the
  // Linux file layer provides.
  f.dos_major = 5;
  f.dos_minor = 0;
  f.free_kb = meminfo_kb("MemAvailable");
  f.total_kb = meminfo_kb("MemTotal");
  const long page_kb = sysconf(_SC_PAGESIZE) / 1024;
  if (f.free_kb < 0) f.free_kb = sysconf(_SC_AVPHYS_PAGES) * page_kb;
  if (f.total_kb < 0) f.total_kb = sysconf(_SC_PHYS_PAGES) * page_kb;
  return f;
}

void set_os_facts(const OsFacts* facts) {
  if (facts)
    injected = *facts;
  else
    injected.reset();
}

std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string program_dir() {
  char buf[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return current_dir();
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return current_dir();
  return path.substr(0, slash + 1);
}

std::string current_dir() {
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) return "";
  return with_slash(cwd.get());
}

}  // namespace platform
