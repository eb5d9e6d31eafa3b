// The refresh of the pool's disaggregation and implied-bound cuts: a slack pair cut x - 4 y <= 0
// is written again as x - 2 y <= 0 over x's present range at the root, and below the root it
// stays while the refreshed cut goes to the pool as a new cut local to the node; a pair of two
// binaries is never touched; without the first pass and a record nothing is listed; an
// implied-bound cut whose refresh the generator tags "DISAGG" comes back as a disaggregation
// cut. Every cut in the pool holds where its flags say (the enumeration oracle).
#include "mip/cuts/pool_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/disagg_cuts.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

// x in [0, u] continuous, y and w binaries; x <= 4 y.
DenseLp switched(double u) {
  DenseLp d;
  d.costs.assign(3, 0);
  d.lower.assign(3, 0);
  d.upper = {u, 1, 1};
  d.var_types = "CBB";
  d.a = {{1, -4, 0}};
  d.types = "L";
  d.rhs = {0};
  return d;
}

struct RefreshTest : ::testing::Test {
  AggregationFixture f;
  std::vector<int> list = std::vector<int>(16);
  int cut_count = 0;

  PoolRefreshCall call(bool first_pass, CutCandidate *record = nullptr) {
    PoolRefreshCall c;
    c.ctx = &f.mip.ctx;
    c.ws = &f.ws;
    c.record = record;
    c.x = f.x.data();
    c.tol = 1e-6;
    c.list = list.data();
    c.first_pass = first_pass;
    c.max_cuts = 10;
    c.cut_count = &cut_count;
    return c;
  }
  int pair_cut(int j, int y, double u) {
    std::vector<double> a(f.mip.cols(), 0);
    a[j] = 1;
    a[y] = -u;
    const int k = f.add_pool_cut(a, 'L', 0, 0, 0);
    const uint8_t type = kCutTypeDisaggregation;
    cutpool_set_types(f.mip.model, 1, &k, &type);
    return k;
  }
};

TEST_F(RefreshTest, SlackPairCutTakesThePresentRangeAtTheRoot) {
  f.load(switched(2), {{0, 1}});
  f.at({1.5, 0.5, 0});
  const int k = pair_cut(0, 1, 4);
  EXPECT_EQ(divbandb_refresh_pool_cuts(call(true)), 1);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[k].cols, (std::vector<int>{0, 1}));
  EXPECT_EQ(cuts[k].coefs, (std::vector<double>{1, -2}));
  EXPECT_EQ(cuts[k].rhs, 0);
  EXPECT_TRUE(f.mip.ctx.lpdata.col_flags[0] & kColDisaggUsed);
  EXPECT_EQ(f.pool_verdict(), "");
}

// Below the root the range 2 is the node's: the pool cut stays x - 4 y <= 0 (it must hold where
// x reaches 4) and x - 2 y <= 0 is a new cut of the node's subtree.
TEST_F(RefreshTest, BelowTheRootTheRefreshIsANewLocalCut) {
  f.load(switched(4), {{0, 1}});
  f.upper[0] = 2;
  f.mip.at_node(1, 0);
  f.at({1.5, 0.5, 0});
  pair_cut(0, 1, 4);
  EXPECT_EQ(divbandb_refresh_pool_cuts(call(true)), 1);
  EXPECT_EQ(oracle_check_pool(f.mip, f.lower, f.upper), "");
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].coefs, (std::vector<double>{1, -4}));
  EXPECT_EQ(cuts[1].coefs, (std::vector<double>{1, -2}));
  EXPECT_TRUE(cuts[1].flags & kCutFlagLocal);
}

TEST_F(RefreshTest, PairOfBinariesAndPassesSwitchedOff) {
  f.load(switched(2), {{0, 1}});
  f.at({1.5, 0.5, 0.2});
  std::vector<double> a = {0, 1, -1};
  const int k = f.add_pool_cut(a, 'L', 0, 0, 0);
  const uint8_t type = kCutTypeDisaggregation;
  cutpool_set_types(f.mip.model, 1, &k, &type);
  EXPECT_EQ(divbandb_refresh_pool_cuts(call(true)), 0);
  pair_cut(0, 1, 4);
  EXPECT_EQ(divbandb_refresh_pool_cuts(call(false)), 0);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  EXPECT_EQ(cuts[0].coefs, (std::vector<double>{1, -1}));
  EXPECT_EQ(cuts[1].coefs, (std::vector<double>{1, -4}));
}

// Columns x1 in [0, 5], x2 in [0, 4], w in [0, 6], y binary; x1 <= 5 y, x2 <= 4 y; the pool's
// implied-bound cut 2 x1 + 3 x2 + w <= 6 at x1 = 1.5, x2 = 1, y = 0.5 is derived again as the
// link-binary cut 2 x1 + 3 x2 - 6 y <= 0 (violated by 3), which takes its place at the root
// and is a new local cut below it.
TEST_F(RefreshTest, ImpliedBoundCutIsDerivedAgain) {
  for (const bool node : {false, true}) {
    SCOPED_TRACE(node ? "node" : "root");
    AggregationFixture g;
    DenseLp d;
    d.costs.assign(4, 0);
    d.lower.assign(4, 0);
    d.upper = {5, 4, 6, 1};
    d.var_types = "CCCB";
    d.a = {{1, 0, 0, -5}, {0, 1, 0, -4}, {2, 3, 1, 0}};
    d.types = "LLL";
    d.rhs = {0, 0, 6};
    g.load(d, {{0, 3}, {1, 3}});
    if (node) g.mip.at_node(1, 0);
    g.at({1.5, 1, 0, 0.5});
    const int k = g.add_pool_cut({2, 3, 1, 0}, 'L', 6, 0, 0);
    const uint8_t type = kCutTypeImpliedBound;
    cutpool_set_types(g.mip.model, 1, &k, &type);
    g.clear_candidate();
    PoolRefreshCall c = call(false, &g.cand);
    c.ctx = &g.mip.ctx;
    c.ws = &g.ws;
    c.x = g.x.data();
    EXPECT_EQ(divbandb_refresh_pool_cuts(c), 1);
    const std::vector<OracleCut> cuts = oracle_pool_cuts(g.mip.model);
    ASSERT_EQ(cuts.size(), node ? 2u : 1u);
    const OracleCut &fresh = cuts.back();
    EXPECT_EQ(fresh.coefs, (std::vector<double>{2, 3, -6}));
    EXPECT_EQ(fresh.cols, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(cuts[0].rhs, node ? 6 : 0);
    EXPECT_EQ((fresh.flags & kCutFlagLocal) != 0, node);
    uint8_t now = 0;
    cutpool_get_cut(g.mip.model, k, nullptr, nullptr, &now, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(now, kCutTypeImpliedBound);
    EXPECT_EQ(g.pool_verdict(), "");
  }
}

// Random fixed-charge networks with old pair cuts x_j - U y_j <= 0 (U at least x_j's range)
// and the balance rows as implied-bound cuts in the pool, refreshed at the root over the model's
// bounds or at a node whose flows have tighter upper bounds: every cut in the pool holds where
// its flags say.
TEST(RefreshFuzz, EveryRefreshedCutHolds) {
  std::mt19937 rng(203);
  int refreshed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const RandomSwitchedNetwork net(rng);
    AggregationFixture f;
    f.load(net.lp, net.links);
    const bool node = rng() % 2;
    if (node) {
      f.mip.at_node(1, 0);
      for (const auto &[j, y] : net.links)
        if (rng() % 2) f.upper[j] = std::max(1.0, f.upper[j] - 1 - rng() % 2);
    }
    std::vector<double> x = net.x;
    for (const auto &[j, y] : net.links) x[j] = std::min(x[j], f.upper[j]);
    f.at(x);
    for (const auto &[j, y] : net.links) {
      std::vector<double> a(f.mip.cols(), 0);
      a[j] = 1;
      a[y] = -(net.lp.upper[j] + rng() % 3);
      const int k = f.add_pool_cut(a, 'L', 0, 0, static_cast<int8_t>(rng() % 2));
      const uint8_t type = kCutTypeDisaggregation;
      cutpool_set_types(f.mip.model, 1, &k, &type);
    }
    for (int v = 0; v < 4; ++v) {
      const int r = net.first_balance + v;
      if (net.lp.types[r] == 'E') continue;
      const int k = f.add_pool_cut(net.lp.a[r], net.lp.types[r], net.lp.rhs[r], 0, 0);
      const uint8_t type = kCutTypeImpliedBound;
      cutpool_set_types(f.mip.model, 1, &k, &type);
    }
    f.clear_candidate();
    std::vector<int> list(f.mip.cols() + 1);
    int cut_count = 0;
    PoolRefreshCall c;
    c.ctx = &f.mip.ctx;
    c.ws = &f.ws;
    c.record = rng() % 2 ? &f.cand : nullptr;
    c.x = f.x.data();
    c.tol = 1e-6;
    c.list = list.data();
    c.first_pass = 1;
    c.max_cuts = 10;
    c.cut_count = &cut_count;
    refreshed += divbandb_refresh_pool_cuts(c);
    ASSERT_EQ(oracle_check_pool(f.mip, f.lower, f.upper), "") << "trial " << trial;
  }
  EXPECT_GT(refreshed, 20);
}

}  // namespace
