// The pump's cuts: the objective cut's gates (no cutoff without a step or force, no costs), its
// target on the objective's grid and its stored row in both senses; the exclusion cut's terms
// against an enumeration of the 0/1 points (it cuts off the rounded point and only points that
// agree with it on its columns, set-packing implications left out), agreement, loose mode and the
// sign test against an earlier cut.
#include "mip/heuristics/pump_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/cut_pool.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct PumpCutsTest : RoundingFixture {
  PumpCutInfo cut;
  std::vector<int> cols;
  std::vector<double> coefs;

  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    cols.assign(m.costs.size(), 0);
    coefs.assign(m.costs.size(), 0);
    ctx.work.work_i.resize(std::max<size_t>(ctx.work.work_i.size(), m.costs.size()));
    ctx.work.work_d.resize(std::max<size_t>(ctx.work.work_d.size(), m.costs.size()));
  }
  int pool_size() {
    int k = 0;
    cutpool_get_status(model, &k, nullptr);
    return k;
  }
  std::vector<double> by_position(const std::vector<double> &by_column) const {
    std::vector<double> r(ctx.ipdata.int_col_count);
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) r[p] = by_column[ctx.ipdata.int_col_list[p]];
    return r;
  }
};

const DenseLp kBinaries{{{1, 1, 1, 1}}, "L",          {3}, {2, -1, 3, 0},
                        {0, 0, 0, 0},   {1, 1, 1, 1}, 1,   "BBBB"};

// The next target of the objective cut under the two pumps' rules (minimising, no constant):
// without a grid the relative step, the halved gap from the third point on, -sigma K on a wide
// gap (first or after the fine rule); on a grid the large step from the third point (finer
// with the fine rule), onto the grid and a step below the incumbent.
TEST_F(PumpCutsTest, CutTargetsFollowTheirRule) {
  use(kBinaries);
  struct Case {
    double z, b, grid;
    PumpCutRule rule;
    bool computed;
    double target;
  };
  const Case cases[] = {
      {10, 0, 0, {0, 1, false, false, false}, false, 0},
      {10, 0, 0, {0.1, 1, false, false, false}, true, 9},
      {10, 0, 0, {0.1, 3, false, false, false}, true, 5},
      {10, 0, 0, {0.1, 3, true, false, false}, true, 9},
      {200, -200, 0, {0.1, 3, true, true, false}, true, 0},
      {200, -200, 0, {0.1, 3, true, false, false}, true, 160},
      {1000, 0, 1, {0.1, 3, false, false, false}, true, 500},
      {1000, 0, 1, {0.1, 3, true, false, false}, true, 900},
      {1000, 0, 1, {0.1, 1, false, false, false}, true, 900},
      {1000, 0, 1, {0.1, 1, false, false, true}, true, 500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << c.z << " b " << c.b << " grid " << c.grid
                                    << " count " << c.rule.count << " fine " << c.rule.fine);
    ctx.incumbent.incumbent_obj = ctx.incumbent.incumbent_user_obj = c.z;
    ctx.bounds.best_bound = c.b;
    ctx.bounds.obj_grid = c.grid;
    ctx.bounds.obj_step = c.grid;
    double target = -1;
    ASSERT_EQ(bnbheu_pump_cut_target(&ctx, c.rule, &target), c.computed);
    if (c.computed) {
      EXPECT_NEAR(target, c.target, 1e-9);
    }
  }
}

TEST_F(PumpCutsTest, ObjectiveCutGates) {
  use(kBinaries);
  double rhs = 123;
  EXPECT_EQ(
      bnbheu_add_objective_cut(&ctx, &cut, &rhs, lp.costs.data(), cols.data(), coefs.data(), 0, 0),
      0);
  EXPECT_EQ(cut.objective_cut, -1) << "no cutoff, no step, no force";
  EXPECT_EQ(rhs, 123);
  const std::vector<double> zero(4, 0);
  ctx.incumbent.incumbent_obj = 3;
  EXPECT_EQ(
      bnbheu_add_objective_cut(&ctx, &cut, &rhs, zero.data(), cols.data(), coefs.data(), 0.5, 1),
      0);
  EXPECT_EQ(cut.objective_cut, -1) << "no costs";
  EXPECT_EQ(pool_size(), 0);
}

TEST_F(PumpCutsTest, ObjectiveCutTargetAndRow) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense);
    use(sense > 0 ? kBinaries : maximisation_twin(kBinaries));
    const double sigma = ctx.lpdata.obj_sign;
    const struct {
      double cutoff, grid, gamma;
      int force;
      double expected;
    } cases[] = {
        {4.5, 1, 0, 0, 4},      // onto the grid below the cutoff
        {-2.5, 0.5, 0, 0, -3},  // a negative quotient is lowered first: one step below
        {-2.3, 0.5, 0, 0, -2.5},
        {4.5, 0, 0.5, 0, 4.5 - 0.5 * (4.5 + 1)},  // no grid: gamma times the gap below it
        {1e31, 0, 0, 1, 0},                       // forced without a cutoff: -sigma K
    };
    for (const auto &c : cases) {
      ctx.incumbent.incumbent_obj = c.cutoff;
      ctx.bounds.best_bound = -1;
      ctx.bounds.obj_grid = c.grid;
      ctx.bounds.obj_step = c.grid;
      double rhs = 0;
      const int before = pool_size();
      EXPECT_EQ(bnbheu_add_objective_cut(&ctx, &cut, &rhs, lp.costs.data(), cols.data(),
                                         coefs.data(), c.gamma, c.force),
                0);
      ASSERT_EQ(cut.objective_cut, before) << c.cutoff;
      EXPECT_NEAR(rhs, c.expected, 1e-12) << c.cutoff;
      if (c.grid > 0) {
        EXPECT_LE(rhs, c.cutoff);
        EXPECT_NEAR(rhs / c.grid, std::round(rhs / c.grid), 1e-9);
      }
      int length = 0;
      int *cc = nullptr;
      double *cv = nullptr;
      double stored_rhs = 0;
      char s = 0;
      cutpool_get_cut(model, cut.objective_cut, nullptr, &s, nullptr, &length, &cc, &cv,
                      &stored_rhs);
      EXPECT_EQ(s, 'L');
      EXPECT_DOUBLE_EQ(stored_rhs, rhs);
      ASSERT_EQ(length, 3) << "the zero cost stays out";
      for (int k = 0; k < length; ++k) EXPECT_EQ(cv[k], sigma * lp.costs[cc[k]]);
    }
  }
}

// Set packing x0 + x1 + x2 <= 1 (class 3, the pump's set row) and two free binaries.
const DenseLp kPacking{{{1, 1, 1, 0, 0}, {0, 0, 0, 1, 1}},
                       "LL",
                       {1, 2},
                       {1, 1, 1, 1, 1},
                       {0, 0, 0, 0, 0},
                       {1, 1, 1, 1, 1},
                       1,
                       "BBBBB"};

TEST_F(PumpCutsTest, ExclusionCutsOffOnlyAgreeingPoints) {
  use(kPacking);
  ctx.branch.special_rows = {0};
  ctx.branch.special_rows_pack_first = 0;
  ctx.branch.special_rows_pack_count = 1;
  const struct {
    const char *what;
    std::vector<double> rounded, x;
    int expected_terms;
  } cases[] = {
      {"one active member implies the others", {0, 1, 0, 1, 0}, {0, 1, 0, 1, 0}, 3},
      {"no active member", {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, 5},
      {"disagreeing columns stay out", {0, 1, 0, 1, 0}, {0.5, 1, 0, 0.3, 0}, 2},
      {"nothing agrees", {0, 1, 0, 1, 0}, {0.5, 0.5, 0.5, 0.5, 0.5}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> r = by_position(c.rounded);
    double rhs = 0;
    int count = -1;
    bnbheu_pump_exclusion_terms(&ctx, r.data(), c.x.data(), nullptr, 0, &rhs, &count, coefs.data(),
                                cols.data(), 0);
    ASSERT_EQ(count, c.expected_terms);
    if (count == 0) continue;
    const auto cut_holds = [&](const std::vector<double> &y) {
      double act = 0;
      for (int k = 0; k < count; ++k) act += coefs[k] * y[cols[k]];
      return act >= rhs - 1e-9;
    };
    EXPECT_FALSE(cut_holds(c.rounded)) << "the rounded point is cut off";
    for (const auto &y : feasible_points(lp)) {
      if (cut_holds(y)) continue;
      for (int k = 0; k < count; ++k) EXPECT_EQ(y[cols[k]], c.rounded[cols[k]]);
    }
  }
}

// The reversed form (class 15: the complements pack, 1 - x0 + 1 - x1 + 1 - x2 <= 1, written as
// x0 + x1 + x2 >= 2): a member at 0 is the active one and implies the others at 1.
TEST_F(PumpCutsTest, ReversedPackingRowsImplyTheirOtherMembers) {
  const DenseLp m{{{1, 1, 1, 0}}, "G", {2}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"};
  use(m);
  ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPackingReversed);
  ctx.branch.special_rows = {0};
  ctx.branch.special_rows_pack_first = 0;
  ctx.branch.special_rows_pack_count = 1;
  const std::vector<double> x = {1, 0, 1, 1};
  const std::vector<double> r = by_position(x);
  double rhs = 0;
  int count = -1;
  bnbheu_pump_exclusion_terms(&ctx, r.data(), x.data(), nullptr, 0, &rhs, &count, coefs.data(),
                              cols.data(), 0);
  ASSERT_EQ(count, 2) << "x1 and x3; x0 and x2 are implied";
  std::vector<int> listed(cols.begin(), cols.begin() + count);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<int>{1, 3}));
}

// Random set-packing models with every row a pump set row, the point agreeing everywhere: among
// the feasible points the exclusion cut removes the rounded point alone, the implied members left
// out of it or not.
TEST_F(PumpCutsTest, ExclusionCutsOffTheRoundedPointAloneOnRandomPackings) {
  int implied = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = seed * 747796405u + 1u;
    const auto draw = [&state](int range) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
    };
    DenseLp m;
    const int n = 6, rows = 3;
    m.a.assign(rows, std::vector<double>(n, 0));
    for (auto &row : m.a)
      for (int k = 0; k < 3; ++k) row[draw(n)] = 1;
    m.types.assign(rows, 'L');
    m.rhs.assign(rows, 1);
    m.costs.assign(n, 1);
    m.lower.assign(n, 0);
    m.upper.assign(n, 1);
    m.var_types.assign(n, 'B');
    use(m);
    ctx.branch.special_rows = {0, 1, 2};
    ctx.branch.special_rows_pack_first = 0;
    ctx.branch.special_rows_pack_count = rows;
    std::vector<double> x(n);
    for (double &v : x) v = draw(3) == 0 ? 1 : 0;
    const std::vector<double> r = by_position(x);
    double rhs = 0;
    int count = -1;
    bnbheu_pump_exclusion_terms(&ctx, r.data(), x.data(), nullptr, 0, &rhs, &count, coefs.data(),
                                cols.data(), 0);
    implied += count < n;
    for (const auto &y : feasible_points(lp)) {
      double act = 0;
      for (int k = 0; k < count; ++k) act += coefs[k] * y[cols[k]];
      if (act < rhs - 1e-9) {
        EXPECT_EQ(y, x) << "a feasible point other than the rounding is cut";
      }
    }
  }
  EXPECT_GT(implied, 10);
}

TEST_F(PumpCutsTest, AgreementModes) {
  use(kPacking);
  const std::vector<double> r = by_position({1, 0, 0, 0, 1});
  const std::vector<double> x = {0.999, 0.001, 0, 0, 1};
  const std::vector<double> x2 = {1, 0, 0, 0.5, 1};
  double rhs = 0;
  int count = -1;
  bnbheu_pump_exclusion_terms(&ctx, r.data(), x.data(), nullptr, 0, &rhs, &count, coefs.data(),
                              cols.data(), 0);
  EXPECT_EQ(count, 3) << "strict: x0 and x1 miss by 1e-3";
  bnbheu_pump_exclusion_terms(&ctx, r.data(), x.data(), nullptr, 0, &rhs, &count, coefs.data(),
                              cols.data(), 1);
  EXPECT_EQ(count, 5) << "loose: within 0.002";
  bnbheu_pump_exclusion_terms(&ctx, r.data(), r.data(), x2.data(), 0, &rhs, &count, coefs.data(),
                              cols.data(), 0);
  EXPECT_EQ(count, 4) << "the second point must agree too";
  bnbheu_pump_exclusion_terms(&ctx, r.data(), r.data(), nullptr, 1, &rhs, &count, coefs.data(),
                              cols.data(), 0);
  EXPECT_EQ(count, 0) << "skip";
}

TEST_F(PumpCutsTest, ExclusionCutIsStoredAndMergesBySign) {
  use(kPacking);
  const std::vector<double> x = {1, 0, 0, 1, 0};
  const std::vector<double> r = by_position(x);
  int added = -1, grow = -1, index = -7;
  EXPECT_EQ(bnbheu_pump_exclusion_cut(&ctx, r.data(), x.data(), 0, -1, &added, &grow, &index, 0, 0),
            1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(grow, 0);
  char s = 0;
  int length = 0;
  cutpool_get_cut(model, 0, nullptr, &s, nullptr, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(s, 'G');
  EXPECT_EQ(length, 5);
  // The flipped point gives x0 and x3 the other sign: not merged with cut 0.
  const std::vector<double> y = {0, 0, 0, 0, 1};
  const std::vector<double> ry = by_position(y);
  EXPECT_EQ(bnbheu_pump_exclusion_cut(&ctx, ry.data(), y.data(), 0, 0, &added, &grow, &index, 0, 0),
            0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(pool_size(), 1);
  for (int v : ctx.work.col_mark) ASSERT_EQ(v, 0);
  // The same signs merge.
  EXPECT_EQ(bnbheu_pump_exclusion_cut(&ctx, r.data(), x.data(), 0, 0, &added, &grow, &index, 0, 0),
            1);
  EXPECT_EQ(index, 1);
}

}  // namespace
