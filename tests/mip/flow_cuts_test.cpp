// The flow cuts on tiny MIPs whose flow paths are set-packing rows: the FLOP cut of an outflow
// that must carry the row's deficit, raised by the least flows of inflows, the FLOW cut of an
// outflow bounded by the inflow that is on, rows whose sides share a path or have none, a
// one-sided row with an inflow path, the generator handing a flagged row to them, and seeded
// fuzzers over random flow rows. Every stored cut is checked by the validity oracle.
#include "mip/cuts/flow_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mipdata/bb_records.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct FlowFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper;
  CutStatistics stats;
  int cut_count = 0;

  // links[j]: the literal code of column j's upper link (0 none); pack[j]: its set-packing code.
  void build(const DenseLp &lp, const std::vector<int> &links, const std::vector<int> &pack) {
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 20), 1);
    for (size_t j = 0; j < links.size(); ++j) ws.vub_link[j] = links[j];
    mip.ctx.branch.col_pack_row = pack;
    lower = mip.lower();
    upper = mip.upper();
  }
  ~FlowFixture() { divbandb_sepwork_free(&ws); }
  ImpliedBoundCall call(const std::vector<double> &x) {
    ImpliedBoundCall c;
    c.ctx = &mip.ctx;
    c.stats = &stats;
    c.cut_count = &cut_count;
    c.max_cuts = 100;
    c.lower = lower.data();
    c.upper = upper.data();
    c.x = x.data();
    c.min_violation = 0.01;
    c.margin = 1e-6;
    return c;
  }
  // Row 0 of the model, normalized (every column at lower bound 0).
  int separate(const std::vector<double> &x, bool two_sided, int cut_level = 0) {
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < mip.cols(); ++j)
      if (mip.lp().a[0][j] != 0) {
        cols.push_back(j);
        coefs.push_back(mip.lp().a[0][j]);
      }
    const NormalizedRow row{static_cast<int>(cols.size()), cols.data(), coefs.data(),
                            mip.lp().rhs[0]};
    const std::vector<double> point = x;
    ImpliedBoundCall c = call(point);
    c.cut_level = cut_level;
    return cutgen_flow_cuts(c, ws, row, two_sided);
  }
  std::string pool_check() { return oracle_check_pool(mip, lower, upper); }
};

DenseLp flow_lp(std::vector<std::vector<double>> a, std::string senses, std::vector<double> rhs,
                std::vector<double> upper, std::string types) {
  const size_t n = upper.size();
  return DenseLp{std::move(a),
                 std::move(senses),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::move(upper),
                 1,
                 std::move(types)};
}

// -2 x1 - 2 x2 <= -6 with x_i <= 10 y_i and y1 + y2 <= 1 (the path): at x1 = 1, y1 = 1 the
// outflow x1 must carry 3, the cut 2 x1 - 6 y1 >= 0 (violated by 4). Without the packing row
// (no path), or with y1 and y2 in different packing rows, nothing.
TEST(FlowCuts, FlopCutOfTheDeficit) {
  const struct {
    const char *name;
    std::vector<int> pack;
    int cuts;
  } cases[] = {
      {"one path", {0, 0, 4, 4}, 1},
      {"no path", {0, 0, 0, 0}, 0},
      {"two paths", {0, 0, 4, 3}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FlowFixture fx;
    fx.build(flow_lp({{-2, -2, 0, 0}, {1, 0, -10, 0}, {0, 1, 0, -10}, {0, 0, 1, 1}}, "LLLL",
                     {-6, 0, 0, 1}, {10, 10, 1, 1}, "CCBB"),
             {3, 4, 0, 0}, c.pack);
    EXPECT_EQ(fx.separate({1, 0, 1, 0}, false), c.cuts);
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    ASSERT_EQ(cuts.size(), static_cast<size_t>(c.cuts));
    if (c.cuts) {
      EXPECT_NEAR(oracle_violation(cuts[0], {1, 0, 1, 0}), 4, 1e-9);
      EXPECT_EQ(fx.stats.flow_cuts, 1u);
    }
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// s - 2 x1 - 2 x2 <= c with x_i <= 10 y_i, y1 + y2 <= 1 (the outflows' path), the inflow s
// <= 10 z and its least flow s >= 3 z. At y1 = 0.9, z = 0.8 both keys are on together: x1 must
// carry what s brings less c, -2 x1 - c y1 + 3 (y1 + z - 1) <= 0 (violated by 1.7 - 0.9 c);
// the oracle refuses +c y1 for c = 1 (y1 = z = 1, s = 3, x1 = 1). Without the bit, or with the
// least flow by another literal than s's key, nothing: the row has no deficit.
TEST(FlowCuts, FlopCutRaisedByTheLeastFlowOfAnInflow) {
  const struct {
    const char *name;
    double c;
    int level, lower_link, cuts;
    double violation;
  } cases[] = {
      {"balanced row", 0, kCutBitFlopInflows, 5 + 1, 1, 1.7},
      {"row with a surplus", 1, kCutBitFlopInflows, 5 + 1, 1, 0.8},
      {"bit off", 0, 0, 5 + 1, 0, 0},
      {"least flow by another literal", 0, kCutBitFlopInflows, 3 + 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FlowFixture fx;
    fx.build(flow_lp({{1, -2, -2, 0, 0, 0},
                      {0, 1, 0, -10, 0, 0},
                      {0, 0, 1, 0, -10, 0},
                      {1, 0, 0, 0, 0, -10},
                      {-1, 0, 0, 0, 0, 3},
                      {0, 0, 0, 1, 1, 0}},
                     "LLLLLL", {c.c, 0, 0, 0, 0, 1}, {10, 10, 10, 1, 1, 1}, "CCCBBB"),
             {5 + 1, 3 + 1, 4 + 1, 0, 0, 0}, {0, 0, 0, 6, 6, 0});
    fx.ws.vlb_link[0] = c.lower_link;
    fx.ws.vlb_coef[0] = 3;
    const std::vector<double> x = {2.4, 0.2, 1.0, 0.9, 0.1, 0.8};
    EXPECT_EQ(fx.separate(x, false, c.level), c.cuts);
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    ASSERT_EQ(cuts.size(), static_cast<size_t>(c.cuts));
    if (c.cuts) {
      EXPECT_NEAR(oracle_violation(cuts[0], x), c.violation, 1e-9);
    }
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// s1 + s2 - x = 0 with s1 <= 4 z1, s2 <= 6 z2, z1 + z2 <= 1 (the inflow path) and x <= 10 w: at
// z1 = 0.9 the inflow s1 bounds the outflow, x <= 4 w + 6 (1 - z1) (violated by 1.92). The same
// row as a one-sided <= row gives nothing: the bound needs the row's other direction.
TEST(FlowCuts, FlowCutOfTheInflowThatIsOn) {
  for (const bool equation : {true, false}) {
    SCOPED_TRACE(equation);
    FlowFixture fx;
    fx.build(flow_lp({{1, 1, -1, 0, 0, 0},
                      {1, 0, 0, -4, 0, 0},
                      {0, 1, 0, 0, -6, 0},
                      {0, 0, 1, 0, 0, -10},
                      {0, 0, 0, 1, 1, 0}},
                     equation ? "ELLLL" : "LLLLL", {0, 0, 0, 0, 1}, {4, 6, 10, 1, 1, 1}, "CCCBBB"),
             {4, 5, 6, 0, 0, 0}, {0, 0, 0, 5, 5, 0});
    const std::vector<double> x = {3.6, 0.6, 4.2, 0.9, 0.1, 0.42};
    EXPECT_EQ(fx.separate(x, equation), equation ? 1 : 0);
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    ASSERT_EQ(cuts.size(), equation ? 1u : 0u);
    if (equation) {
      EXPECT_NEAR(oracle_violation(cuts[0], x), 1.92, 1e-9);
    }
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// The row of the FLOW cut without the structure the cut needs: the outflow's key w in the
// inflows' packing row (both sides on one path), or both inflows switched by z1 (one key for
// two inflows): nothing.
TEST(FlowCuts, NoCutWithoutDistinctPaths) {
  const struct {
    const char *name;
    std::vector<int> links, pack;
  } cases[] = {
      {"sides on one path", {4, 5, 6, 0, 0, 0}, {0, 0, 0, 5, 5, 5}},
      {"two inflows on one key", {4, 4, 6, 0, 0, 0}, {0, 0, 0, 5, 5, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FlowFixture fx;
    fx.build(flow_lp({{1, 1, -1, 0, 0, 0},
                      {1, 0, 0, -4, 0, 0},
                      {0, 1, 0, 0, -6, 0},
                      {0, 0, 1, 0, 0, -10},
                      {0, 0, 0, 1, 1, 1}},
                     "ELLLL", {0, 0, 0, 0, 1}, {4, 6, 10, 1, 1, 1}, "CCCBBB"),
             c.links, c.pack);
    EXPECT_EQ(fx.separate({3.6, 0.6, 4.2, 0.9, 0.1, 0.42}, true), 0);
    EXPECT_TRUE(oracle_pool_cuts(fx.mip.model).empty());
  }
}

// s1 + s2 - x - x2 = -2 with s1 <= 4 z1, s2 <= 6 z2, z1 + z2 <= 1, x <= 5 w, x2 <= 10 w2: with s1
// on the outflow x may carry (4 + 2) / 1 = 6, more than its bound 5, so no bound through s1's
// key holds (the cut x <= 6 w - (1 - z1) would cut off x = 0 with w and z1 off, x2 = 2).
TEST(FlowCuts, FlowCutNeedsRoomBelowTheBound) {
  FlowFixture fx;
  fx.build(flow_lp({{1, 1, -1, -1, 0, 0, 0, 0},
                    {1, 0, 0, 0, -4, 0, 0, 0},
                    {0, 1, 0, 0, 0, -6, 0, 0},
                    {0, 0, 1, 0, 0, 0, -5, 0},
                    {0, 0, 0, 1, 0, 0, 0, -10},
                    {0, 0, 0, 0, 1, 1, 0, 0}},
                   "ELLLLL", {-2, 0, 0, 0, 0, 1}, {4, 6, 5, 10, 1, 1, 1, 1}, "CCCCBBBB"),
           {5, 6, 7, 8, 0, 0, 0, 0}, {0, 0, 0, 0, 6, 6, 0, 0});
  EXPECT_EQ(fx.separate({0.4, 1.6, 4, 0, 0.1, 0.5, 0.8, 0}, true), 0);
  EXPECT_EQ(fx.pool_check(), "");
}

// The generator hands a flagged row to the flow cuts only with the cut-level bit on.
TEST(FlowCuts, GeneratorHandsFlaggedRowsOn) {
  for (const int level : {0, kCutLevelFlowCuts}) {
    SCOPED_TRACE(level);
    FlowFixture fx;
    fx.build(flow_lp({{-2, -2, 0, 0}, {1, 0, -10, 0}, {0, 1, 0, -10}, {0, 0, 1, 1}}, "LLLL",
                     {-6, 0, 0, 1}, {10, 10, 1, 1}, "CCBB"),
             {3, 4, 0, 0}, {0, 0, 4, 4});
    fx.mip.ctx.lpdata.row_flags[0] |= kRowFlowStructure;
    const std::vector<double> x = {1, 0, 1, 0};
    ImpliedBoundCall c = fx.call(x);
    c.row = 0;
    c.cut_level = level;
    fx.ws.lower = fx.lower.data();
    fx.ws.upper = fx.upper.data();
    const int cols[] = {0, 1};
    const double coefs[] = {-2, -2};
    cutgen_implied_bound_cuts(c, &fx.ws, 1, 2, cols, coefs, -6, 0, nullptr);
    EXPECT_EQ(fx.stats.flow_cuts, level ? 1u : 0u);
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// Random rows over three linked columns (inflows or outflows by sign) and a binary, equations
// or <= rows, with the keys in one packing row; every stored cut at random points holds at every
// feasible point.
TEST(FlowCuts, Fuzzer) {
  std::mt19937 gen(106);
  std::uniform_int_distribution<int> coef(1, 4), pick(0, 2), width(1, 6);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 150; ++trial) {
    constexpr int n = 7;  // f0, f1, f2 continuous, b0 binary entry, y0, y1, y2 their keys
    std::vector<double> upper = {0, 0, 0, 1, 1, 1, 1};
    std::vector<std::vector<double>> a(1, std::vector<double>(n, 0));
    std::vector<double> rhs = {0};
    std::string senses = trial % 2 ? "E" : "L";
    std::vector<int> links(n, 0), pack(n, 0);
    for (int j = 0; j < 3; ++j) {
      upper[j] = width(gen);
      a[0][j] = pick(gen) == 0 ? coef(gen) : -coef(gen);
      std::vector<double> link(n, 0);
      link[j] = 1;
      link[4 + j] = -upper[j];
      a.push_back(link);
      rhs.push_back(0);
      senses += 'L';
      links[j] = 4 + j + 1;
    }
    a[0][3] = pick(gen) == 0 ? coef(gen) : 0;
    rhs[0] = static_cast<double>(pick(gen) - 1) * coef(gen);
    std::vector<double> packing(n, 0);
    for (int j = 3; j < 7; ++j) {
      packing[j] = 1;
      pack[j] = static_cast<int>(a.size()) + 1;
    }
    a.push_back(packing);
    rhs.push_back(1);
    senses += 'L';
    FlowFixture fx;
    fx.build(flow_lp(a, senses, rhs, upper, "CCCBBBB"), links, pack);
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = unit(gen) * upper[j];
      stored += fx.separate(x, senses[0] == 'E');
      ASSERT_EQ(fx.pool_check(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 5);
}

// Random rows of two outflows on one path and two inflows whose keys lie outside it, each inflow
// with a random least flow by its key (or none), any right-hand side: every FLOP cut raised by
// the inflows holds at every feasible point.
TEST(FlowCuts, FuzzerOfRaisedFlopCuts) {
  std::mt19937 gen(206);
  std::uniform_int_distribution<int> coef(1, 4), width(2, 8), rhs(-4, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 120; ++trial) {
    constexpr int n = 8;  // x0, x1 outflows, s2, s3 inflows, y4, y5, z6, z7 their keys
    std::vector<double> upper(n, 1);
    std::vector<std::vector<double>> a(1, std::vector<double>(n, 0));
    std::vector<double> b = {static_cast<double>(rhs(gen))};
    std::string senses = "L";
    std::vector<int> links(n, 0), pack(n, 0);
    FlowFixture fx;
    std::vector<double> least(n, 0);
    for (int j = 0; j < 4; ++j) {
      upper[j] = width(gen);
      a[0][j] = j < 2 ? -coef(gen) : coef(gen);
      std::vector<double> link(n, 0);
      link[j] = 1;
      link[4 + j] = -upper[j];
      a.push_back(link);
      b.push_back(0);
      senses += 'L';
      links[j] = 4 + j + 1;
      if (j >= 2 && unit(gen) < 0.8) {
        least[j] = 1 + static_cast<int>(unit(gen) * (upper[j] - 1));
        std::vector<double> floor(n, 0);
        floor[j] = -1;
        floor[4 + j] = least[j];
        a.push_back(floor);
        b.push_back(0);
        senses += 'L';
      }
    }
    std::vector<double> packing(n, 0);
    packing[4] = packing[5] = 1;
    a.push_back(packing);
    b.push_back(1);
    senses += 'L';
    pack[4] = pack[5] = static_cast<int>(a.size());
    fx.build(flow_lp(a, senses, b, upper, "CCCCBBBB"), links, pack);
    for (int j = 2; j < 4; ++j)
      if (least[j] > 0) {
        fx.ws.vlb_link[j] = 4 + j + 1;
        fx.ws.vlb_coef[j] = least[j];
      }
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = unit(gen) * upper[j];
      stored += fx.separate(x, false, kCutBitFlopInflows);
      ASSERT_EQ(fx.pool_check(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 10);
}

}  // namespace
