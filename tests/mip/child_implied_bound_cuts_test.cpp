// Implied-bound cuts at a strong-branching child: on random switched flow rows every cover cut
// holds at every feasible point of the model (enumeration), at the root and below it under a
// child's temporary bounds; the pair cut keeps every optimal point but cuts off feasible ones;
// the rows and points that give no cut.
#include "mip/branching/child_implied_bound_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/analysis/bound_links.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mipdata/column_classes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/probe_fixture.h"

namespace {

constexpr int kWorkLength = 64;

struct IbouFixture : ProbeFixture {
  std::vector<double> coef_work = std::vector<double>(kWorkLength);
  std::vector<int> index_work = std::vector<int>(kWorkLength);

  void build(const DenseLp &lp) {
    ASSERT_NO_FATAL_FAILURE(ProbeFixture::build(lp));
    MipBnbContext &c = ctx();
    // Work arrays large enough for every cut the tests add.
    c.work.work_i.assign(1 << 12, 0), c.work.work_i_len = 1 << 12;
    c.work.work_d.assign(1 << 12, 0), c.work.work_d_len = 1 << 12;
    BbLpData &d = c.lpdata;
    d.col_class.assign(d.col_count + 1, 0);
    std::vector<int> partner(2 * d.col_count);
    BbColClassInput in;
    in.model = mip.model;
    in.row_classes = d.row_class.data();
    in.int_map = c.ipdata.int_map.data();
    ASSERT_EQ(bblpdata_classify_columns(&d, d.col_class.data(), partner.data(), in), 0);
    ASSERT_EQ(bandb_build_bound_links(&c), 0);
  }

  int from_row(int b, const std::vector<double> &x, int at_upper) {
    return node_ibou_cut_from_row(&ctx(), b, x.data(), coef_work.data(), index_work.data(),
                                  kWorkLength, kWorkLength, at_upper);
  }

  // The child: the working model's bounds of `cols` set to [lo, up], and its relaxation solved.
  void solve_child(const std::vector<int> &cols, double lo, double up) {
    for (int j : cols) {
      ASSERT_EQ(ZKmodifyLowerBounds(mip.model, 1, &j, &lo), 0);
      ASSERT_EQ(ZKmodifyUpperBounds(mip.model, 1, &j, &up), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKoptimize(mip.model, 0, &status), 0);
    ASSERT_NE(mip.model->lp_solution, nullptr);
  }
};

// p continuous flows x_i in [0, u_i] switched by binaries y_i (x_i - u_i y_i <= 0), a demand row
// over the flows (an equation or a <= row, coefficients 1 to 3, once with a negative one), and a
// point of flows at their bounds, at 0 and between, with fractional switches.
struct FlowCase {
  DenseLp lp;
  std::vector<double> x;
  int demand_row = 0;
};

FlowCase switched_flows(uint32_t seed) {
  std::mt19937 r(seed);
  auto in = [&r](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
  const int p = 3, n = 2 * p;
  FlowCase fc;
  DenseLp &lp = fc.lp;
  lp.var_types = std::string(p, 'C') + std::string(p, 'B');
  std::vector<double> point(n);
  for (int i = 0; i < p; ++i) {
    lp.lower.push_back(0), lp.upper.push_back(in(2, 6));
    lp.costs.push_back(in(0, 2));
  }
  for (int i = 0; i < p; ++i) lp.lower.push_back(0), lp.upper.push_back(1), lp.costs.push_back(1);
  for (int i = 0; i < p; ++i) {
    std::vector<double> row(n, 0.0);
    row[i] = 1, row[p + i] = -lp.upper[i];
    lp.a.push_back(row), lp.types += 'L', lp.rhs.push_back(0);
    point[p + i] = in(0, 1);
    point[i] = point[p + i] * in(0, int(lp.upper[i]));
  }
  std::vector<double> demand(n, 0.0);
  for (int i = 0; i < p; ++i) demand[i] = in(1, 3);
  if (seed % 7 == 0) demand[in(0, p - 1)] = -1;
  double act = 0;
  for (int i = 0; i < p; ++i) act += demand[i] * point[i];
  const bool equation = in(0, 1);
  fc.demand_row = p;
  lp.a.push_back(demand), lp.types += equation ? 'E' : 'L';
  lp.rhs.push_back(equation ? act : act + in(0, 3));
  for (int i = 0; i < p; ++i) {
    const int kind = in(0, 3);
    fc.x.push_back(kind == 0 ? 0 : kind == 1 ? lp.upper[i] : 0.25 * in(1, 4 * int(lp.upper[i])));
  }
  for (int i = 0; i < p; ++i) fc.x.push_back(0.1 * in(0, 10));
  return fc;
}

TEST(ChildImpliedBoundCuts, CoverCutsHoldAtEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 240; ++seed) {
    const FlowCase fc = switched_flows(seed);
    IbouFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(fc.lp));
    f.ctx().lpdata.row_flags[fc.demand_row] |= kRowForcingLinks;
    std::vector<double> x = fc.x;
    if (seed % 2 == 0) {
      // Below the root, in a child whose temporary bound holds the first flow at 1, where the
      // child's point has it.
      f.mip.at_node(2, 1);
      const int flow = 0;
      const double one = 1;
      ASSERT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &flow, &one), 0);
      x[0] = 1;
    }
    for (int b = 0; b < 3; ++b) {
      const double xb = x[b];
      if (xb > 0.99 * fc.lp.upper[b])
        cuts += f.from_row(b, x, 1);
      else if (xb < 1e-6)
        cuts += f.from_row(b, x, 0);
    }
    // Local cuts too are checked against the whole model.
    EXPECT_EQ(oracle_check_pool(f.mip, fc.lp.lower, fc.lp.upper), "") << "seed " << seed;
  }
  EXPECT_GT(cuts, 20);
}

// Flows x0 in [0, 4] and x1 in [0, 6] switched by y0, y1 (columns 2, 3), demand 2 x0 + x1 = 7.
DenseLp two_flows(double a1 = 1, double rhs = 7) {
  return DenseLp{{{1, 0, -4, 0}, {0, 1, 0, -6}, {2, a1, 0, 0}},
                 "LLE",
                 {0, 0, rhs},
                 {0, 0, 1, 1},
                 {0, 0, 0, 0},
                 {4, 6, 1, 1},
                 1,
                 "CCBB"};
}

TEST(ChildImpliedBoundCuts, CoverRows) {
  struct Case {
    const char *what;
    DenseLp lp;
    std::vector<double> x;
    int b, at_upper;
    int cuts;
  };
  const std::vector<Case> cases = {
      // With x0 at its upper bound in the cover the demand 7 leaves no room beyond 2 x 4.
      {"b at its upper bound fills the row", two_flows(), {4, 1, 1, 0.2}, 0, 1, 0},
      // With x0 at 0 left out, the room 7 exceeds all x1 can take (6): x1 <= 7 y1 adds nothing.
      {"a flow whose bound fits the room", two_flows(), {0, 1, 0, 0.1}, 0, 0, 0},
      // Demand 5: x1 <= 5 y1 is violated by 1 - 5 y1 at x1 = 1.
      {"a cut", two_flows(1, 5), {0, 1, 0, 0.18}, 0, 0, 1},
      {"a violation below the threshold", two_flows(1, 5), {0, 1, 0, 0.19}, 0, 0, 0},
      {"a negative coefficient", two_flows(-1, 5), {0, 1, 0, 0.1}, 0, 0, 0},
      // w in [-2, 2] beside the flows: x1 can reach 6 with w at -1, so x1 <= 5 y1 would not hold.
      {"a column that can go below 0",
       {{{1, 0, -4, 0, 0}, {0, 1, 0, -6, 0}, {2, 1, 0, 0, 1}},
        "LLE",
        {0, 0, 5},
        {0, 0, 1, 1, 0},
        {0, 0, 0, 0, -2},
        {4, 6, 1, 1, 2},
        1,
        "CCBBC"},
       {0, 1, 0, 0.18, 0},
       0,
       0,
       0},
  };
  for (const Case &c : cases) {
    IbouFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(c.lp));
    f.ctx().lpdata.row_flags[2] |= kRowForcingLinks;
    EXPECT_EQ(f.from_row(c.b, c.x, c.at_upper), c.cuts) << c.what;
    EXPECT_EQ(oracle_check_pool(f.mip, c.lp.lower, c.lp.upper), "") << c.what;
  }
}

// The child y0 = 0 of two_flows(1, 5) has x0 at 0, x1 at 5 and y1 at 5/6: y0's variable-bound
// row hands x0 (at 0, left out) and its demand row to the cover cuts, which give x1 <= 5 y1.
TEST(ChildImpliedBoundCuts, ByLinksReadsTheChildsPoint) {
  DenseLp lp = two_flows(1, 5);
  lp.costs = {1, 0, 0, 1};
  IbouFixture f;
  ASSERT_NO_FATAL_FAILURE(f.build(lp));
  f.ctx().lpdata.row_flags[2] |= kRowForcingLinks;
  ASSERT_NO_FATAL_FAILURE(f.solve_child({2}, 0, 0));
  const double *x = f.mip.model->lp_solution->x;
  ASSERT_NEAR(x[1], 5, 1e-9);
  ASSERT_NEAR(x[3], 5.0 / 6, 1e-9);
  EXPECT_EQ(node_ibou_cuts_by_links(&f.ctx(), 2, f.coef_work.data(), f.index_work.data(),
                                    kWorkLength, kWorkLength),
            1);
  EXPECT_EQ(oracle_check_pool(f.mip, lp.lower, lp.upper), "");
}

// Integer j (column 0, [0, 5], cost 1) alone in x1 - 2 x0 <= 0 with flow x1 (column 1, [0, 10],
// cost 0.1) that row 1 keeps at least 3.
DenseLp pair_model(double second_row_j = 0, double cost_j = 1) {
  return DenseLp{{{-2, 1, 0}, {second_row_j, 1, 0}},
                 "LG",
                 {0, 3},
                 {cost_j, 0.1, 0},
                 {0, 0, 0},
                 {5, 10, 1},
                 1,
                 "ICB"};
}

TEST(ChildImpliedBoundCuts, PairCut) {
  struct Case {
    const char *what;
    DenseLp lp;
    double j_lower;  // the child's lower bound of j
    int cuts;
  };
  const std::vector<Case> cases = {
      // At j >= 3 the child has x1 = 3 and 2 (3 - 1) > 3: the cut 2 x0 - x1 <= 2.
      {"a cut", pair_model(), 3, 1},
      // At j >= 2: 2 (2 - 1) = 2 < 3, nothing violated.
      {"not violated", pair_model(), 2, 0},
      {"j in a second row", pair_model(0.5), 3, 0},
      {"no cost on j", pair_model(0, 0), 3, 0},
  };
  for (const Case &c : cases) {
    IbouFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(c.lp));
    ASSERT_NO_FATAL_FAILURE(f.solve_child({0}, c.j_lower, 5));
    EXPECT_EQ(node_ibou_cut_pair(&f.ctx(), 0), c.cuts) << c.what;
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    if (pool.empty()) continue;
    // The cut keeps every optimal point of the model, yet removes the feasible x0 = 5, x1 = 3.
    DenseLp optimal = c.lp;
    optimal.a.push_back(c.lp.costs), optimal.types += 'L';
    optimal.rhs.push_back(2.3 + 1e-9);
    EXPECT_TRUE(oracle_check_cut(optimal, pool[0], c.lp.lower, c.lp.upper).valid) << c.what;
    EXPECT_GT(oracle_violation(pool[0], {5, 3, 0}), 0) << c.what;
  }
}

// A row of class 17 with a third entry gives no pair cut.
TEST(ChildImpliedBoundCuts, APairRowWithThreeEntriesGivesNoCut) {
  const DenseLp lp{
      {{-2, 1, 1}, {0, 1, 0}}, "LG", {0, 3}, {1, 0.1, 0}, {0, 0, 0}, {5, 10, 4}, 1, "ICC"};
  IbouFixture f;
  ASSERT_NO_FATAL_FAILURE(f.build(lp));
  MipBnbContext &ctx = f.ctx();
  ctx.lpdata.row_class[0] = static_cast<char>(kRowIntegerContinuous);
  ctx.branch.col_partner = {0, 1, 0};  // x1 <= 2 x0 as the link of x1
  ctx.branch.col_partner_coef = {0, 2, 0};
  ASSERT_NO_FATAL_FAILURE(f.solve_child({0}, 3, 5));
  EXPECT_EQ(node_ibou_cut_pair(&f.ctx(), 0), 0);
}

}  // namespace
