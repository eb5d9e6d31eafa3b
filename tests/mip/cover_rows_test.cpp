// The cover row pass over small binary MIPs, checked by brute force (optimum kept, postsolved
// point feasible and optimal) and for the agreement of both sparse copies with the counts and
// the activity data.
#include "mippresolve/mip_cover_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "tests/mip/gub_rows_fixture.h"

namespace {

struct CoverRowsFixture : GubRowsFixture {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    const int n = static_cast<int>(model.costs.size()), m = static_cast<int>(model.a.size());
    lp().col_class.assign(n + 1, 1);
    mip.ip.int_map.resize(static_cast<size_t>(n + m + 1), -1);
    ctx().graph = nullptr;
    std::vector<int> work(static_cast<size_t>(n) + 1, 0);
    int status = 0;
    ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
    ASSERT_EQ(status, 0);
  }
  int run() { return mipgub_cover_row_pass(&ctx(), &stack(), &counters()); }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  void expect_sound(int result, const std::string &label = "") {
    EXPECT_EQ(round_trip(result), "") << label;
    if (result != kPassInfeasible) {
      EXPECT_EQ(consistency(), "") << label;
    }
  }
};

TEST_F(CoverRowsFixture, RowsThatDifferInOneSignResolve) {
  // x1 + x2 + x3 >= 1 and x1 + x2 + (1 - x3) >= 1 (written x1 + x2 - x3 >= 0) say x1 + x2 >= 1.
  load_model(binaries({{1, 1, 1}, {1, 1, -1}}, "GG", {1, 0}, {1, 2, 3}));
  ASSERT_EQ(lp().row_class[0], kRowSetCovering);
  const int r = run();
  ASSERT_EQ(r, kPassRepeat);
  const int kept = deleted(0) ? 1 : 0;
  EXPECT_TRUE(deleted(1 - kept));
  EXPECT_EQ(row(kept), (std::map<int, double>{{0, 1}, {1, 1}}));
  EXPECT_EQ(ctx().rhs[kept], 1);
  expect_sound(r);
}

TEST_F(CoverRowsFixture, TwoLiteralRowsThatDifferInOneSignFixTheOther) {
  // x1 + x2 >= 1 and x1 - x2 >= 0: x1 = 1, both rows go.
  load_model(binaries({{1, 1}, {1, -1}}, "GG", {1, 0}, {3, 1}));
  const int r = run();
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_TRUE(ctx().col_status[0] < 0 && ctx().lower[0] == 1);
  EXPECT_TRUE(deleted(0) && deleted(1));
  expect_sound(r);
}

TEST_F(CoverRowsFixture, ARowHoldingAnothersLiteralsGoes) {
  const struct {
    std::vector<std::vector<double>> a;
    int gone;
  } cases[] = {{{{1, 1, 0}, {1, 1, 1}}, 1}, {{{1, 1, 1}, {1, 1, 0}}, 0}};
  for (const auto &c : cases) {
    load_model(binaries(c.a, "GG", {1, 1}, {1, 2, 3}));
    const int r = run();
    ASSERT_EQ(r, kPassRepeat);
    EXPECT_TRUE(deleted(c.gone));
    EXPECT_FALSE(deleted(1 - c.gone));
    expect_sound(r);
  }
}

TEST_F(CoverRowsFixture, RowsSharingAllButOneLiteralAreAbsorbed) {
  // p = x1 + x2 + x3 >= 1 with x1 + x2 + x4 >= 1 and x1 + x2 + x5 >= 1:
  // 3 x1 + 3 x2 + x3 + x4 + x5 >= 3.
  load_model(binaries({{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 0, 0, 1}}, "GGG", {1, 1, 1},
                      {3, 3, 1, 1, 1}));
  const int r = run();
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_FALSE(deleted(0));
  EXPECT_TRUE(deleted(1) && deleted(2));
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 3}, {1, 3}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(ctx().rhs[0], 3);
  EXPECT_EQ(lp().row_sense[0], kSenseGreater);
  EXPECT_EQ(lp().row_class[0], kRowBinaryKnapsack);
  expect_sound(r);
}

TEST_F(CoverRowsFixture, ANearRowJoinsTheAbsorption) {
  // p = x1 + x2 + x3 >= 1, x1 + x2 + x4 >= 1 and x1 + x2 + x5 + x6 >= 1:
  // 5 x1 + 5 x2 + 2 x3 + 2 x4 + x5 + x6 >= 5.
  load_model(binaries({{1, 1, 1, 0, 0, 0}, {1, 1, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 1}}, "GGG",
                      {1, 1, 1}, {4, 4, 1, 1, 1, 2}));
  const int r = run();
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_TRUE(deleted(1) && deleted(2));
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 5}, {1, 5}, {2, 2}, {3, 2}, {4, 1}, {5, 1}}));
  EXPECT_EQ(ctx().rhs[0], 5);
  expect_sound(r);
}

TEST_F(CoverRowsFixture, NearRowsAggregateOnlyInTheSecondSweep) {
  // x1 + x2 >= 1 and x1 + x3 + x4 >= 1 share x1; the first holds one literal outside the
  // second: 3 x1 + x3 + x4 + 2 x2 >= 3. With a third row that the first sweep resolves, the
  // pair is left for a later call.
  load_model(binaries({{1, 1, 0, 0}, {1, 0, 1, 1}}, "GG", {1, 1}, {2, 1, 1, 1}));
  int r = run();
  ASSERT_EQ(r, kPassRepeat);
  const int kept = deleted(0) ? 1 : 0;
  EXPECT_TRUE(deleted(1 - kept));
  EXPECT_EQ(row(kept), (std::map<int, double>{{0, 3}, {1, 2}, {2, 1}, {3, 1}}));
  EXPECT_EQ(ctx().rhs[kept], 3);
  expect_sound(r);
  load_model(binaries({{1, 1, 0, 0, 0}, {1, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 1, -1}}, "GGGG",
                      {1, 1, 1, 0}, {2, 1, 1, 1, 1}));
  r = run();
  ASSERT_EQ(r, kPassRepeat);
  EXPECT_FALSE(deleted(0) || deleted(1));
  expect_sound(r);
}

TEST_F(CoverRowsFixture, EquationsAndLoneRowsAreLeftAlone) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    const char *types;
    std::vector<double> rhs;
  } cases[] = {
      {"an equation", {{1, 1, 1, 0}, {1, 1, -1, 0}}, "EG", {1, 0}},
      {"columns in one cover row each", {{1, 1, 0, 0}, {0, 0, 1, 1}}, "GG", {1, 1}},
  };
  for (const auto &c : cases) {
    load_model(binaries(c.a, c.types, c.rhs, {1, 2, 3, 4}));
    const int r = run();
    EXPECT_EQ(r, kPassNoChange) << c.name;
  }
}

// Random cover models: rows over random literals of 5 to 8 binaries, many of them neighbours of
// one another (one literal changed, dropped, added or complemented), and one general row.
DenseLp random_cover_model(std::mt19937 *rng) {
  std::uniform_int_distribution<int> cols(5, 8), cost(-2, 6);
  const int n = cols(*rng);
  DenseLp lp = binaries({}, "", {}, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) lp.costs[j] = cost(*rng);
  std::vector<std::vector<int>> base;  // literal signs per column, 0 absent
  const int seeds = 1 + static_cast<int>((*rng)() % 2);
  for (int s = 0; s < seeds; ++s) {
    std::vector<int> r(n, 0);
    for (int j = 0; j < n; ++j)
      if ((*rng)() % 2) r[j] = (*rng)() % 5 == 0 ? -1 : 1;
    base.push_back(r);
  }
  std::vector<std::vector<int>> rows;
  for (const auto &b : base) {
    rows.push_back(b);
    const int variants = 2 + static_cast<int>((*rng)() % 3);
    for (int v = 0; v < variants; ++v) {
      std::vector<int> r = b;
      const int j = static_cast<int>((*rng)() % n), k = static_cast<int>((*rng)() % n);
      switch ((*rng)() % 4) {
        case 0:
          r[j] = 0;
          r[k] = r[k] ? r[k] : 1;
          break;  // one literal for another
        case 1:
          r[j] = 0;
          break;
        case 2:
          r[j] = r[j] ? r[j] : 1;
          break;
        default:
          r[j] = -r[j];
          break;
      }
      rows.push_back(r);
    }
  }
  for (const auto &r : rows) {
    std::vector<double> a(n, 0.0);
    int negatives = 0, size = 0;
    for (int j = 0; j < n; ++j) {
      a[j] = r[j];
      negatives += r[j] < 0;
      size += r[j] != 0;
    }
    if (size == 0) continue;
    lp.a.push_back(a);
    lp.rhs.push_back(1 - negatives);
    lp.types += 'G';
  }
  std::vector<double> a(n, 0.0);
  double hi = 0;
  for (int j = 0; j < n; ++j) {
    a[j] = static_cast<double>((*rng)() % 4);
    hi += a[j];
  }
  lp.a.push_back(a);
  lp.rhs.push_back(std::floor(hi / 2));
  lp.types += 'L';
  return lp;
}

TEST_F(CoverRowsFixture, RandomCoverModelsKeepTheirOptimum) {
  std::mt19937 rng(20261221);
  int changed = 0;
  for (int t = 0; t < 800; ++t) {
    load_model(random_cover_model(&rng));
    int r = run();
    ASSERT_TRUE(r == kPassNoChange || r == kPassRepeat || r == kPassInfeasible)
        << "model " << t << " result " << r;
    changed += r == kPassRepeat;
    expect_sound(r, "model " + std::to_string(t));
    for (int again = 0; again < 3 && r == kPassRepeat; ++again) {
      std::vector<int> work(static_cast<size_t>(lp().col_count) + 1, 0);
      int status = 0;
      ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
      if (status < 0) break;
      r = run();
      expect_sound(r, "model " + std::to_string(t) + ", call " + std::to_string(again + 2));
    }
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
