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

// The memory available and in all, in kB, from one reading of
// /proc/meminfo; -1 for a value it does not give.
void read_meminfo(long* available_kb, long* total_kb) {
  *available_kb = *total_kb = -1;
  FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return;
  char line[256];
  while ((*available_kb < 0 || *total_kb < 0) && std::fgets(line, sizeof line, f)) {
    long* value = std::strncmp(line, "MemAvailable:", 13) == 0 ? available_kb
                  : std::strncmp(line, "MemTotal:", 9) == 0    ? total_kb
                                                               : nullptr;
    if (value && *value < 0) *value = std::strtol(std::strchr(line, ':') + 1, nullptr, 10);
  }
  std::fclose(f);
}

}  // namespace

OsFacts os_facts() {
  if (injected) return *injected;
  OsFacts f;
  // Everything the program asks of DOS 5 (sharing, byte-range locks) the
  // Linux file layer provides.
  f.dos_major = 5;
  f.dos_minor = 0;
  read_meminfo(&f.free_kb, &f.total_kb);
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
