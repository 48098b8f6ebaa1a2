// A clean engine for each test: a scratch directory, a fake clock, a
// recording reporter, and helpers to look at the bytes of files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/recording_reporter.h"
#include "engine/table.h"
#include "platform/clock.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/program_reset.h"

namespace engine_test {

// The precision in the format keeps at most ten characters of the name, and snprintf always ends
// it with a zero byte.
inline engine::FieldDescriptor field(const char* name, char type, int length, int decimals = 0) {
  engine::FieldDescriptor f;
  std::snprintf(f.name, sizeof f.name, "%.10s", name);
  f.type = type;
  f.length = static_cast<int16_t>(length);
  f.decimals = static_cast<int16_t>(decimals);
  return f;
}

using testing_support::file_bytes;
using testing_support::write_file;

// The lowest byte comes first, so 2, 0, 0, 0 reads as 2. The top byte is widened to unsigned
// before its shift, since 0x80 or more would reach the sign bit of an int. Nothing checks the
// range: at + 3 must lie inside b.
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorl-engine-XXXXXX";
    // mkdtemp replaces the X's in place, which is why the template is a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    previous_clock = platform::set_clock(&clock);
    previous_reporter = engine::set_reporter(&rec);
    testing_support::program_reset();
  }
  void TearDown() override {
    testing_support::program_reset();
    // Tests may install a files layer that is a member of their fixture; it is unhooked here,
    // before that member is destroyed.
    platform::set_files(nullptr);
    engine::set_reporter(previous_reporter);
    platform::set_clock(previous_clock);
    // This global outlives a test, and a provoked critical error can leave it at 1.
    platform::critical_abort = 0;
    const std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // A table of NAME C 10, AMOUNT N 8.2 with n records NAME1.. and amounts 1.5 * i.
  int make_people(const std::string& name, int n) {
    const engine::FieldDescriptor f[] = {field("NAME", 'C', 10), field("AMOUNT", 'N', 8, 2)};
    const int t = engine::table_create(path(name), f, 2);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function returning
    // int.
    EXPECT_GE(t, 0) << rec.last_error();
    for (int i = 1; i <= n; ++i) {
      engine::record_blank();
      engine::field_put_text(0, ("NAME" + std::to_string(i)).c_str());
      engine::field_put_number(1, 1.5 * i);
      // Record number 0 appends, so the third pass writes NAME3 with 4.5.
      EXPECT_EQ(engine::table_write(0), 0) << rec.last_error();
    }
    return t;
  }

  std::string name_of_current() const {
    std::string s = engine::field_string(0);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  platform::FakeClock clock{{2026, 12, 20, 12, 0, 0, 0}};
  engine::RecordingReporter rec;
  std::string dir;

 private:
  platform::Clock* previous_clock = nullptr;
  engine::Reporter* previous_reporter = nullptr;
};

}  // namespace engine_test
