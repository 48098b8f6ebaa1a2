// Indexes shared with other dBASE programs: Perl XBase and libxbase64 read
// the indexes we build and keep up, and we use the ones libxbase64 builds.
#include <cstdio>

#include "../engine/index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

const std::string SOURCE = QUORL_INTEROP_SOURCE_DIR;

// Runs a command and gives its standard output (standard error goes to
// the test's log).
std::string run(const std::string& command) {
  std::string out = testing_support::shell_output(command);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The libxbase64 program, built into dir against Debian's i386 library (the
// amd64 build of the same version cannot use NDX files). Each test builds
// its own, as tests run side by side.
std::string xbase64_peer(const std::string& dir) {
  const std::string out = dir + "/index_xbase64_peer";
  const std::string cmd = "g++ -m32 -D_FILE_OFFSET_BITS=64 -O1 -w -o '" + out + "' '" + SOURCE +
                          "/index_xbase64_peer.cpp' /usr/lib/i386-linux-gnu/libxbase64.so.1 2>&1";
  const std::string errors = run(cmd);
  if (access(out.c_str(), X_OK) == 0) return out;
  ADD_FAILURE() << "cannot build the libxbase64 program (.ci/run installs libxbase64-1:i386, "
                   "libxbase64-dev and g++-multilib): " << errors;
  return "";
}

class IndexInteropTest : public IndexTest {
 protected:
  // NAME C 20, CITY C 15, AMOUNT N 10.2, BORN D: n rows from a fixed sequence.
  void make_rows(int n) {
    const FieldDescriptor f[] = {field("NAME", 'C', 20), field("CITY", 'C', 15),
                                 field("AMOUNT", 'N', 10, 2), field("BORN", 'D', 8)};
    ASSERT_GE(table_create(path("t"), f, 4), 0) << rec.last_error();
    for (int i = 0; i < n; ++i) ASSERT_EQ(put_row(0), 0) << rec.last_error();
  }

  // Fills the record buffer with the next row and writes it as recno (0 appends).
  int put_row(int32_t recno) {
    if (recno == 0) record_blank();
    else if (table_go(recno) != 0) return -1;
    static const char* const syllables[] = {"ka", "lo", "mer", "tan", "vi", "so", "ran", "del",
                                            "mu", "zo", "bi", "nes", "ta", "ri", "gol", "pe"};
    std::string name, city;
    for (int k = 0; k < 3; ++k) name += syllables[next() % 16];
    name += " ";
    for (int k = 0; k < 2; ++k) name += syllables[next() % 16];
    for (int k = 0; k < 2; ++k) city += syllables[next() % 16];
    char born[16];
    std::snprintf(born, sizeof born, "%04u%02u%02u", 1920 + next() % 90, 1 + next() % 12, 1 + next() % 28);
    field_put_text(0, name.c_str());
    field_put_text(1, city.c_str());
    field_put_number(2, static_cast<double>(static_cast<int>(next() % 2000000) - 1000000) / 100.0);
    field_put_text(3, born);
    return table_write(recno);
  }

  // Appends, rewrites and deletions through every open index.
  void maintain(int appends, int rewrites, int deletions) {
    for (int k = 0; k < appends; ++k) ASSERT_EQ(put_row(0), 0) << rec.last_error();
    const int32_t n = table_record_count();
    for (int k = 0; k < rewrites; ++k)
      ASSERT_EQ(put_row(1 + static_cast<int32_t>(next() % static_cast<uint32_t>(n))), 0);
    for (int k = 0; k < deletions; ++k)
      ASSERT_EQ(table_delete(1 + static_cast<int32_t>(next() % static_cast<uint32_t>(n))), 0);
    unlock(-1);
  }

  uint32_t next() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(seed >> 33);
  }

  std::string perl_walk(const std::string& ndx, const std::string& fieldname) {
    return run("perl '" + SOURCE + "/index_walk.pl' '" + path("t.dbf") + "' '" + path(ndx) + "' " +
               fieldname);
  }

  uint64_t seed = 20261220;
};

std::string clean_walk(int32_t keys) {
  return "keys=" + std::to_string(keys) + " order_bad=0 value_bad=0 records_twice=0 records_missing=0";
}

TEST_F(IndexInteropTest, PerlXBaseReadsOurIndexesBuiltAndKeptUp) {
  make_rows(6000);
  const char* const fields[] = {"NAME", "CITY", "AMOUNT", "BORN"};
  for (const char* f : fields) ASSERT_GE(index_create(path(f), f, false), 0) << rec.last_error();
  unlock(-1);
  for (const char* f : fields) {
    SCOPED_TRACE(f);
    EXPECT_EQ(perl_walk(std::string(f) + ".ndx", f), clean_walk(6000));
  }
  maintain(1500, 800, 300);
  for (int i : index_list(table_current_number())) EXPECT_EQ(tested(i), 0);
  engine_reset();
  for (const char* f : fields) {
    SCOPED_TRACE(f);
    EXPECT_EQ(perl_walk(std::string(f) + ".ndx", f), clean_walk(7500));
  }
}

TEST_F(IndexInteropTest, Libxbase64ReadsOurIndexes) {
  const std::string peer = xbase64_peer(dir);
  ASSERT_FALSE(peer.empty());
  make_rows(6000);
  // A key of 20 bytes and a number: libxbase64 reads entries at a stride of
  // the key length + 8, which is our entry length only for such keys.
  for (const char* f : {"NAME", "AMOUNT"}) ASSERT_GE(index_create(path(f), f, false), 0);
  table_close();
  for (const char* f : {"NAME", "AMOUNT"}) {
    SCOPED_TRACE(f);
    const std::string ndx = path(std::string(f) + ".ndx");
    EXPECT_EQ(run(peer + " walk '" + path("t.dbf") + "' '" + ndx + "' " + f),
              "keys=6000 order_bad=0 records_twice=0 records_missing=0");
    EXPECT_EQ(run(peer + " seek '" + path("t.dbf") + "' '" + ndx + "' " + f), "seeks=6000 found=6000");
  }
  // And after our upkeep.
  ASSERT_GE(table_open(path("t")), 0);
  for (const char* f : {"NAME", "AMOUNT"}) ASSERT_GE(index_open(path(f)), 0);
  maintain(1000, 500, 0);
  for (int i : index_list(table_current_number())) EXPECT_EQ(tested(i), 0);
  table_close();
  for (const char* f : {"NAME", "AMOUNT"}) {
    SCOPED_TRACE(f);
    const std::string ndx = path(std::string(f) + ".ndx");
    EXPECT_EQ(run(peer + " walk '" + path("t.dbf") + "' '" + ndx + "' " + f),
              "keys=7000 order_bad=0 records_twice=0 records_missing=0");
    EXPECT_EQ(run(peer + " seek '" + path("t.dbf") + "' '" + ndx + "' " + f), "seeks=7000 found=7000");
  }
}

TEST_F(IndexInteropTest, WeUseIndexesLibxbase64Builds) {
  const std::string peer = xbase64_peer(dir);
  ASSERT_FALSE(peer.empty());
  // libxbase64 builds only small ones: on these names it crashes from
  // about 250 records (and from about 2,900 on other data).
  make_rows(200);
  table_close();
  for (const char* f : {"NAME", "AMOUNT", "BORN"})
    ASSERT_EQ(run(peer + " build '" + path("t.dbf") + "' " + f + " '" + path(std::string(f) + ".ndx") + "'"),
              "built");
  ASSERT_GE(table_open(path("t")), 0);
  // libxbase64 keeps dates as the text CCYYMMDD in a character index; we
  // keep them as day numbers, and refuse to mix the two in one file.
  EXPECT_LT(index_open(path("BORN")), 0);
  EXPECT_EQ(rec.last_error(), "Key Length or Type has Changed '" + path("BORN.ndx") + "'");
  const int name = index_open(path("NAME"));
  const int amount = index_open(path("AMOUNT"));
  ASSERT_GE(name, 0) << rec.last_error();
  ASSERT_GE(amount, 0) << rec.last_error();
  EXPECT_EQ(tested(name), 0);
  EXPECT_EQ(tested(amount), 0);
  // Every record is found by its own key, and the order is the keys' order.
  index_select(name);
  for (int32_t r = 1; r <= 200; ++r) {
    ASSERT_EQ(table_go(r), 0);
    const std::string key(field_ptr(0), 20);
    ASSERT_EQ(d4seek(key.c_str()), 0) << key;
    ASSERT_EQ(std::string(field_ptr(0), 20), key);
  }
  std::string previous;
  int seen = 0;
  for (int r = table_top(); r == 0; r = table_skip(1), ++seen) {
    const std::string k(field_ptr(0), 20);
    EXPECT_LE(previous, k);
    previous = k;
  }
  EXPECT_EQ(seen, 200);
  maintain(300, 100, 50);
  EXPECT_EQ(tested(name), 0);
  EXPECT_EQ(tested(amount), 0);
  table_close();
  for (const char* f : {"NAME", "AMOUNT"}) {
    SCOPED_TRACE(f);
    const std::string ndx = path(std::string(f) + ".ndx");
    EXPECT_EQ(run(peer + " walk '" + path("t.dbf") + "' '" + ndx + "' " + f),
              "keys=500 order_bad=0 records_twice=0 records_missing=0");
    EXPECT_EQ(perl_walk(std::string(f) + ".ndx", f), clean_walk(500));
  }
}

}  // namespace
