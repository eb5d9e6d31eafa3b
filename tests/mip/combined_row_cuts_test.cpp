// The cuts of a combined tableau row given directly: the bounds the row implies for its basic
// column (with the rounding margin), the integrality proof and what it settles at the root and
// below it, and the cuts of random tiny MIPs' tableau rows checked by the enumeration oracle.
#include "mip/cuts/combined_row_cuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/tableau_row_multipliers.h"
#include "model/solution_records.h"
#include "tests/mip/tableau_fixture.h"

namespace {

// x_S integer in [0, 10], y and w binary; one row that holds every column, so that the fixture
// has a relaxation.
DenseLp three_columns(const std::string &kinds) {
  return DenseLp{{{1, 1, 1}}, "L", {20}, {-1, 0, 0}, {0, 0, 0}, {10, 1, 1}, 1, kinds};
}

struct CombinedRowFixture : TableauFixture {
  std::vector<double> x;
  std::vector<int> idx;
  std::vector<double> coefs;

  void prepare(const std::string &kinds, std::vector<double> point, std::vector<int> basic) {
    build(three_columns(kinds), false);
    x = std::move(point);
    mip.ctx.relax.snapshot.x = x;
    col_status.assign(mip.cols(), -1);
    row_status.assign(mip.rows(), 0);
    for (int j : basic) col_status[j] = 0;
  }

  int run(double rhs, int column) {
    TableauRowCall call = row_call();
    call.column = column;
    TableauArea area{call.ints, call.int_room, call.doubles, call.double_room};
    return divbandb_combined_row_cuts(&call, rhs, 1, static_cast<int>(idx.size()), idx.data(),
                                      coefs.data(), 10, area);
  }

  // The listed bound of column j: its value, or NaN when none is listed (code ~j lower, j upper).
  double listed(int code) const {
    for (int k = 0; k < scratch.cut.bound_count; ++k)
      if (scratch.cut.bound_cols[k] == code) return scratch.cut.bound_values[k];
    return std::nan("");
  }
};

// x_S - 0.5 y - 0.5 w = 2.3 with y, w nonbasic: x_S lies in [2.3, 3.3], so x_S >= 3 (which cuts
// off x_S = 2.3: result 2). With right-hand side 2.000001 the margin keeps x_S >= 2, and x_S <= 3
// follows from the other side.
TEST(CombinedRowCuts, BasicColumnTakesTheBoundsItsRowImplies) {
  {
    CombinedRowFixture f;
    f.prepare("IBB", {2.3, 0, 0}, {0});
    f.idx = {0, 1, 2};
    f.coefs = {1, -0.5, -0.5};
    EXPECT_EQ(f.run(2.3, 0), kTableauTaken);
    EXPECT_EQ(f.listed(~0), 3);
  }
  {
    CombinedRowFixture f;
    f.prepare("IBB", {2.000001, 0, 0}, {0});
    f.idx = {0, 1, 2};
    f.coefs = {1, -0.5, -0.5};
    EXPECT_NE(f.run(2.000001, 0), kTableauTaken);
    EXPECT_EQ(f.listed(~0), 2);
    EXPECT_EQ(f.listed(0), 3);
  }
  // The bound step is for integer columns only.
  CombinedRowFixture f;
  f.prepare("CBB", {2.3, 0, 0}, {0});
  f.idx = {0, 1, 2};
  f.coefs = {1, -0.5, -0.5};
  EXPECT_NE(f.run(2.3, 0), kTableauTaken);
  EXPECT_EQ(f.scratch.cut.bound_count, 0);
}

// Two entries x_S + 2 v = rhs with v an integer in [0, 1]: the rule raises the lower bound of
// x_S past values at which v would be fractional. With rhs 5, x_S lies in [3, 5] and v is
// integral at 3. With rhs 5.5 v is fractional at every x_S: the bound rises only as far as
// x_S's own upper bound 10 (not on towards 1e8, one unit at a time).
TEST(CombinedRowCuts, TwoEntryRowSkipsValuesThatLeaveTheOtherFractional) {
  const struct { double rhs, lower; } cases[] = {{5, 3}, {5.5, 10}, {6, 4}};
  for (const auto &c : cases) {
    CombinedRowFixture f;
    f.prepare("IIB", {1.5, 1, 0}, {0});
    f.idx = {0, 1};
    f.coefs = {1, 2};
    EXPECT_EQ(f.run(c.rhs, 0), kTableauTaken) << c.rhs;
    EXPECT_EQ(f.listed(~0), c.lower) << c.rhs;
  }
}

// An all-integer row with integral coefficients and a fractional right-hand side has no integer
// point: at the root that settles the solve (optimal with an incumbent, else infeasible); below
// the root it only prunes the node. 3.0000001 is integral within (1 + 3) 1e-6.
TEST(CombinedRowCuts, IntegralityProofSettlesTheSolveOnlyAtTheRoot) {
  const struct {
    int depth;
    bool incumbent;
    double rhs;
    int result, mip_status, solution_status;
  } cases[] = {
      {0, false, 3.5, kTableauInfeasible, 2, kSolStatusInfeasible},
      {0, true, 3.5, kTableauInfeasible, 4, kSolStatusOptimal},
      {2, false, 3.5, kTableauInfeasible, 0, 77},
      {2, true, 3.5, kTableauInfeasible, 3, 77},
      {0, false, 3.0000001, kTableauNothing, 0, 77},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "depth " << c.depth << " incumbent " << c.incumbent << " rhs " << c.rhs);
    CombinedRowFixture f;
    // x0 + 2 x1 + x2 = rhs at a point of that activity; no basic entry: no bound step.
    const double x0 = c.rhs - 2;
    f.prepare("III", {x0, 1, 0}, {});
    f.idx = {0, 1, 2};
    f.coefs = {1, 2, 1};
    MipSolution *mip = f.mip.model->mip_solution;
    mip->status = 77;
    mip->obj = 7;
    if (c.incumbent) f.mip.ctx.outcome.mip_status = 3;
    if (c.depth > 0) f.mip.at_node(c.depth, 0);
    f.mip.ctx.bounds.best_bound = -50;
    EXPECT_EQ(f.run(c.rhs, -1), c.result);
    EXPECT_EQ(f.mip.ctx.outcome.mip_status, c.mip_status);
    EXPECT_EQ(mip->status, c.solution_status);
    EXPECT_EQ(f.mip.ctx.bounds.best_bound, c.mip_status == 4 ? 7 : -50);
  }
}

// z - x + s = 0.5 (s the slack of z - x <= 0.5) with z integer in [0, 2], x <= 2 y and y binary,
// at z = 1, x = 0.5, y = 0.25: the methods find no violated cut on the row as it stands, its form
// with x's variable upper bound gives z - 2 y <= 0, broken by 0.5. The cut search tries that
// form under the default cut level, and the cut holds at every integer point.
TEST(CombinedRowCuts, CutSearchTriesTheRowsVariableBoundForm) {
  CombinedRowFixture f;
  f.build(DenseLp{{{1, -1, 0}, {0, 1, -2}}, "LL", {0.5, 0}, {-1, 0, 0}, {0, 0, 0}, {2, 2, 1}, 1,
                  "ICB"},
          false);
  f.x = {1, 0.5, 0.25};
  f.mip.ctx.relax.snapshot.x = f.x;
  f.col_status = {0, 1, 2};
  f.row_status = {-1, 3};
  f.ws.vub_link[1] = 2 + 1;
  f.idx = {0, 1, 3};
  f.coefs = {1, -1, 1};
  EXPECT_EQ(f.run(0.5, 0), kTableauCutAdded);
  ASSERT_EQ(f.pool_size(), 1);
  EXPECT_GT(oracle_violation(oracle_pool_cuts(f.mip.model).back(), f.x), 0.25);
  EXPECT_EQ(f.pool_verdict(), "");
}

// The cut search on every basic column's tableau row of random MIPs with continuous columns:
// every cut stored, held or listed as a bound holds for every integer point, at the root and
// (as a local cut) below it. The row variants of each row take part, their cuts going through
// the same rewriting, scoring and adding.
TEST(CombinedRowCuts, TableauRowCutsOfRandomMipsHold) {
  constexpr int kBits = 0x100 | 0x200 | 0x400 | 0x4000;
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    DenseLp lp = oracle_random_mip(seed, 4, 2, 4);
    for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = double((seed * 7 + j * 3) % 5) - 3;
    TableauFixture f;
    f.build(lp);
    f.read_basis();
    const int rows = f.mip.rows();
    for (int g = 0; g < f.mip.cols(); ++g) {
      if (f.col_status[g] < 0) continue;
      std::vector<int32_t> mrows(rows);
      std::vector<double> mult(rows);
      int32_t count = 0;
      ASSERT_EQ(divbandb_tableau_row_multipliers(&f.mip.ctx, f.col_status[g], &count, mrows.data(),
                                                 mult.data()),
                0);
      for (int attempt : {0, 1}) {
        TableauRowCall call = f.row_call(kBits);
        call.column = g;
        call.attempt = attempt;
        const int r = divbandb_tableau_row_cuts(&call, count, mrows.data(), mult.data());
        EXPECT_NE(r, kTableauNoRoom);
      }
    }
    cuts += f.pool_size();
    EXPECT_EQ(f.pool_verdict(), "");
    EXPECT_EQ(f.bound_verdict(), "");
  }
  EXPECT_GT(cuts, 5);
}

}  // namespace
