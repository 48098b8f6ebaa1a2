// A clean engine with the index layer and real key expressions for each
// test, tables of names and numbers, and an independent reader of .ndx
// files that checks a tree's shape from its bytes alone.
#pragma once

#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/index.h"
#include "engine/journal.h"
#include "engine/index_key.h"
#include "engine_fixture.h"
#include "expr/index_keys.h"

namespace index_test_support {

// What an .ndx file holds, read straight from its bytes.
struct NdxTree {
  int32_t root = 0, next_block = 0;
  int key_length = 0, keys_per_block = 0, entry_length = 0;
  bool numeric = false, unique = false;
  uint16_t counter = 0;
  std::string expression;
  size_t file_blocks = 0;
  // Keys in tree order with their record numbers.
  std::vector<std::pair<std::string, int32_t>> entries;
  int depth = 0;               // levels from the root to the leaves
  int branches_of_one = 0;     // branches that hold only a rightmost child
  std::vector<int> leaf_counts;
  std::string problem;         // empty when the tree is sound
};

inline int32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(engine_test::le32(b, at));
}

// Walks the tree from its root: every block reached once, every leaf at one
// depth, keys in order, and each branch key the highest key of its child.
inline NdxTree read_ndx(const std::string& path) {
  NdxTree t;
  const std::vector<uint8_t> b = engine_test::file_bytes(path);
  if (b.size() < 512) {
    t.problem = "shorter than a header";
    return t;
  }
  t.root = get32(b, 0);
  t.next_block = get32(b, 4);
  t.key_length = engine_test::le16(b, 12);
  t.keys_per_block = engine_test::le16(b, 14);
  t.numeric = engine_test::le16(b, 16) != 0;
  t.entry_length = engine_test::le16(b, 18);
  t.counter = engine_test::le16(b, 20);
  t.unique = engine_test::le16(b, 22) != 0;
  t.expression = reinterpret_cast<const char*>(&b[24]);
  t.file_blocks = b.size() / 512;
  const int el = t.entry_length;
  std::set<int32_t> seen;
  auto less = [&](const std::string& x, const std::string& y) {
    if (!t.numeric) return x < y;
    double u, v;
    std::memcpy(&u, x.data(), 8);
    std::memcpy(&v, y.data(), 8);
    return u < v;
  };
  std::function<bool(int32_t, int, std::string*)> visit = [&](int32_t block, int depth,
                                                              std::string* highest) {
    if (block < 1 || static_cast<size_t>(block) >= t.file_blocks || !seen.insert(block).second) {
      t.problem = "block " + std::to_string(block) + " outside the file or reached twice";
      return false;
    }
    const size_t at = static_cast<size_t>(block) * 512;
    const int n = engine_test::le16(b, at);
    if (n < 0 || n > t.keys_per_block) {
      t.problem = "block " + std::to_string(block) + " holds " + std::to_string(n) + " keys";
      return false;
    }
    auto key_at = [&](int e) {
      return std::string(reinterpret_cast<const char*>(&b[at + 4 + e * el + 8]),
                         static_cast<size_t>(t.key_length));
    };
    const bool leaf = get32(b, at + 4) == 0;
    if (leaf) {
      if (t.depth == 0) t.depth = depth;
      if (depth != t.depth) {
        t.problem = "leaves at depths " + std::to_string(t.depth) + " and " + std::to_string(depth);
        return false;
      }
      if (n == 0 && block != t.root) {
        t.problem = "empty leaf " + std::to_string(block) + " below the root";
        return false;
      }
      t.leaf_counts.push_back(n);
      for (int e = 0; e < n; ++e) {
        if (get32(b, at + 4 + e * el) != 0) {
          t.problem = "leaf entry with a child";
          return false;
        }
        std::string k = key_at(e);
        if (!t.entries.empty() && less(k, t.entries.back().first)) {
          t.problem = "keys out of order in block " + std::to_string(block);
          return false;
        }
        t.entries.emplace_back(k, get32(b, at + 4 + e * el + 4));
      }
      if (n > 0) *highest = key_at(n - 1);
      return true;
    }
    if (n == 0) ++t.branches_of_one;
    for (int e = 0; e <= n; ++e) {
      std::string below;
      if (!visit(get32(b, at + 4 + e * el), depth + 1, &below)) return false;
      if (e < n && below != key_at(e)) {
        t.problem = "branch key " + std::to_string(e) + " of block " + std::to_string(block) +
                    " is not the highest key below it";
        return false;
      }
      *highest = below;
    }
    return true;
  };
  if (t.root < 1 || t.root >= t.next_block) {
    t.problem = "root outside the file";
    return t;
  }
  std::string highest;
  visit(t.root, 1, &highest);
  return t;
}

class IndexTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::index_limits() = {};
    expr_install_index_keys();
    // Thousands of writes a test: waiting for the disk at each would only
    // make them slow (the crash tests choose for themselves).
    engine::journal_set_sync(false);
    // The build puts its work file into the current directory.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home = here;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    testing_support::program_reset();
    engine::index_limits() = {};
    engine::set_key_evaluator(nullptr);
    engine::journal_set_sync(true);
    ASSERT_EQ(chdir(home.c_str()), 0);
    EngineTest::TearDown();
  }

  // A table of NAME C name_length, NUM N 10.2, BORN D, one record a name.
  int make_names(const std::string& name, const std::vector<std::string>& names,
                 int name_length = 10) {
    const engine::FieldDescriptor f[] = {engine_test::field("NAME", 'C', name_length),
                                         engine_test::field("NUM", 'N', 10, 2),
                                         engine_test::field("BORN", 'D', 8)};
    const int t = engine::table_create(path(name), f, 3);
    EXPECT_GE(t, 0) << rec.last_error();
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(append(names[i], static_cast<double>(i + 1)), 0) << rec.last_error();
    return t;
  }

  int append(const std::string& name, double num, const char* born = "19920229") {
    engine::record_blank();
    engine::field_put_text(0, name.c_str());
    engine::field_put_number(1, num);
    engine::field_put_text(2, born);
    return engine::table_write(0);
  }

  // Rewrites record recno with another name.
  int rename_record(int32_t recno, const std::string& name) {
    if (engine::table_go(recno) != 0) return -1;
    engine::field_put_text(0, name.c_str());
    return engine::table_write(recno);
  }

  // The index test with its locks let go again afterwards.
  int tested(int i) {
    const int r = engine::index_test(i);
    engine::unlock(-1);
    return r;
  }

  // The keys of index i in order, walked with i4skip from the top.
  std::vector<std::pair<std::string, int32_t>> walk(int i) {
    std::vector<std::pair<std::string, int32_t>> out;
    const engine::IndexHandle* x = engine::index_handle(i);
    if (engine::index_top(i) != 0) return out;
    do {
      const engine::IndexEntry* e = engine::index_current_entry(i);
      if (!e) break;
      out.emplace_back(std::string(reinterpret_cast<const char*>(e->key),
                                   static_cast<size_t>(engine::ndx_key_length(*x))),
                       e->recno);
    } while (engine::i4skip(i, 1) == 1);
    return out;
  }

  static std::string padded(const std::string& s, size_t n) {
    std::string p = s.substr(0, n);
    p.resize(n, ' ');
    return p;
  }

  std::string home;
};

}  // namespace index_test_support
