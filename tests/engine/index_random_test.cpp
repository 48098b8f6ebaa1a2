// Tens of thousands of random insertions and removals against a plain
// sorted model: after every batch the keys come out in the model's order,
// seeks land where the model says, and the index test finds nothing wrong.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;

namespace {

class IndexRandomTest : public IndexTest {
 protected:
  using Model = std::multiset<std::pair<std::string, int32_t>>;

  // The index's keys must be the model's keys in order, and its entries the
  // model's entries (equal keys may stand in any order of records).
  void expect_matches(int i, const Model& model) {
    const auto keys = walk(i);
    ASSERT_EQ(keys.size(), model.size());
    auto m = model.begin();
    for (size_t k = 0; k < keys.size(); ++k, ++m) ASSERT_EQ(keys[k].first, m->first) << k;
    const Model got(keys.begin(), keys.end());
    ASSERT_TRUE(got == model);
  }

  // A seek lands on the first key not below the text; the result says how.
  void expect_seek(const Model& model, const std::string& text, size_t key_length) {
    const std::string search = text.substr(0, key_length);
    auto it = model.lower_bound({search, 0});
    const int r = d4seek(search.c_str());
    if (it == model.end()) {
      ASSERT_EQ(r, 3) << search;
      ASSERT_EQ(table_recno(), 0);
      return;
    }
    const bool begins = it->first.compare(0, search.size(), search) == 0;
    ASSERT_EQ(r, !begins ? 2 : (search.size() == key_length ? 0 : 1)) << search;
    ASSERT_EQ(std::string(field_ptr(0), key_length), it->first) << search;
  }
};

TEST_F(IndexRandomTest, AppendsAndRewritesAgainstAModel) {
  constexpr size_t LEN = 12;
  make_names("t", {}, static_cast<int>(LEN));
  const int name = index_create(path("name"), "NAME", false);
  const int num = index_create(path("num"), "NUM", false);
  ASSERT_GE(name, 0);
  ASSERT_GE(num, 0);
  index_select(name);
  std::mt19937 gen(20261220);
  Model model;
  std::vector<std::string> key_of(1, "");  // by record number
  // Keys drawn from a window of first letters that moves on batch by batch,
  // so that rewrites empty the low end of the tree while the high end fills.
  auto random_key = [&](int batch) {
    std::string k(1, static_cast<char>('A' + (batch / 2 + gen() % 6) % 26));
    const int digits = 1 + static_cast<int>(gen() % 5);
    for (int d = 0; d < digits; ++d) k += static_cast<char>('0' + gen() % 10);
    return padded(k, LEN);
  };
  int operations = 0;
  for (int batch = 0; batch < 24; ++batch) {
    SCOPED_TRACE(batch);
    for (int op = 0; op < 1500; ++op, ++operations) {
      const int32_t count = table_record_count();
      if (count < 50 || gen() % 3 == 0) {
        const std::string k = random_key(batch);
        ASSERT_EQ(append(k, static_cast<double>(gen() % 1000)), 0) << rec.last_error();
        key_of.push_back(k);
        model.insert({k, count + 1});
      } else {
        const int32_t r = 1 + static_cast<int32_t>(gen() % static_cast<uint32_t>(count));
        const std::string k = random_key(batch);
        ASSERT_EQ(table_go(r), 0);
        field_put_text(0, k.c_str());
        if (gen() % 4 == 0) field_put_number(1, static_cast<double>(gen() % 1000));
        ASSERT_EQ(table_write(r), 0) << rec.last_error();
        model.erase(model.find({key_of[static_cast<size_t>(r)], r}));
        model.insert({k, r});
        key_of[static_cast<size_t>(r)] = k;
      }
      if (gen() % 500 == 0) unlock(-1);  // as commands end now and then
    }
    unlock(-1);
    expect_matches(name, model);
    for (int s = 0; s < 60; ++s) {
      std::string probe = random_key(batch + static_cast<int>(gen() % 5) * 2 - 4);
      if (gen() % 2) probe = probe.substr(0, 1 + gen() % 4);  // a shorter search text
      expect_seek(model, probe, LEN);
    }
    rec.clear();
    ASSERT_EQ(tested(name), 0);
    ASSERT_EQ(tested(num), 0);
    index_select(name);
    const NdxTree t = read_ndx(path("name.ndx"));
    ASSERT_EQ(t.problem, "");
  }
  EXPECT_GE(operations, 30000);
}

TEST_F(IndexRandomTest, RemovingAndAddingBackEveryKey) {
  // A built index loses its keys in random order until it is empty, and
  // gets them back in another order; the index test needs them all.
  constexpr int N = 12000;
  std::mt19937 gen(7);
  std::vector<std::string> names;
  for (int r = 0; r < N; ++r) names.push_back("V" + std::to_string(gen() % 3000));
  make_names("t", names);
  const int i = index_create(path("t"), "NAME", false);
  ASSERT_GE(i, 0);
  Model model;
  for (int r = 1; r <= N; ++r) model.insert({padded(names[static_cast<size_t>(r - 1)], 10), r});
  std::vector<int32_t> order(N);
  for (int r = 0; r < N; ++r) order[static_cast<size_t>(r)] = r + 1;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::shuffle(order.begin(), order.end(), gen);
    for (size_t k = 0; k < order.size(); ++k) {
      const int32_t r = order[k];
      const std::string key = padded(names[static_cast<size_t>(r - 1)], 10);
      ASSERT_EQ(I3REMOVE(i, r, reinterpret_cast<const uint8_t*>(key.data())), 0) << r;
      model.erase(model.find({key, r}));
      if (k % 1500 == 1499 || model.empty()) {
        index_flush(i);
        expect_matches(i, model);
        const NdxTree t = read_ndx(path("t.ndx"));
        ASSERT_EQ(t.problem, "");
      }
    }
    EXPECT_EQ(index_top(i), SEEK_EOF);
    std::shuffle(order.begin(), order.end(), gen);
    for (size_t k = 0; k < order.size(); ++k) {
      const int32_t r = order[k];
      const std::string key = padded(names[static_cast<size_t>(r - 1)], 10);
      ASSERT_EQ(index_add_key(i, r, reinterpret_cast<const uint8_t*>(key.data())), 0) << r;
      model.insert({key, r});
      if (k % 1500 == 1499) {
        index_flush(i);
        expect_matches(i, model);
      }
    }
    ASSERT_EQ(tested(i), 0);
    const NdxTree t = read_ndx(path("t.ndx"));
    ASSERT_EQ(t.problem, "");
  }
}

}  // namespace
