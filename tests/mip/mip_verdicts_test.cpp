// The integer solve's verdicts are claims about the model and must hold under every setting: an
// optimum of integer columns whose values lie beyond the int range, and an unbounded relaxation,
// which makes the model unbounded only when it has an integer point and infeasible when it has
// none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kOptimal = 1, kInfeasible = 3, kUnbounded = 4;
constexpr double kInf = 1e30;

struct Setting {
  const char *name;
  std::vector<std::pair<int, int>> params;
};

const std::vector<Setting> kSettings = {
    {"default", {}},
    {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
    {"cuts off", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}, {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0}}},
    {"heuristics off", {{ZK_IPARAM_MIP_HEULEVEL, 0}}},
    // The bound passes alone, with the stall limit of the presolve's rounds lifted.
    {"presolve bits 0x2 and 0x400", {{ZK_IPARAM_MIP_PRELEVEL, 0x402}}},
};

struct MipVerdictTest : ModelFixture {
  // Loads `lp` into a new model, applies `setting` and solves; returns the status.
  int solve(const DenseLp &lp, const Setting &setting) {
    fresh();
    load_dense_lp(model, lp);
    for (const auto &[id, value] : setting.params)
      EXPECT_EQ(ZKsetModelIntParameter(model, id, value), 0);
    int status = -1;
    EXPECT_EQ(ZKsolveMIP(model, &status), 0);
    return status;
  }
  // The largest violation of the rows of `lp`, of its bounds and of its integer columns'
  // integrality at the solve's point.
  double violation(const DenseLp &lp) {
    std::vector<double> x(lp.costs.size());
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    double worst = 0;
    for (size_t j = 0; j < x.size(); ++j) {
      const bool integer = lp.var_types.empty() || lp.var_types[j] != 'C';
      const double fraction = integer ? std::fabs(x[j] - std::round(x[j])) : 0.0;
      worst = std::max({worst, fraction, lp.lower[j] - x[j], x[j] - lp.upper[j]});
    }
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double activity = 0;
      for (size_t j = 0; j < x.size(); ++j) activity += lp.a[i][j] * x[j];
      const double scale = std::max(1.0, std::fabs(lp.rhs[i]));
      const double over = (activity - lp.rhs[i]) / scale;
      if (lp.types[i] != 'G') worst = std::max(worst, over);
      if (lp.types[i] != 'L') worst = std::max(worst, -over);
    }
    return worst;
  }
};

//   min -x - y  s.t.  3x + 3y <= 3U,  x - y >= 0.5,  x, y integer in [0, U]
// The relaxation's optimum (U/2 + 1/4, U/2 - 1/4) lies beyond the int range from U = 1e10 on;
// the optimum is -U, at (U, 0) among others.
DenseLp huge_bounds_model(double u) {
  return DenseLp{{{3, 3}, {1, -1}}, "LG", {3 * u, 0.5}, {-1, -1}, {0, 0}, {u, u}, 1, "II"};
}

TEST_F(MipVerdictTest, IntegerColumnsBeyondTheIntRangeKeepTheirOptimum) {
  for (double u : {1e9, 3e9, 1e10, 1e12}) {
    for (const Setting &setting : kSettings) {
      SCOPED_TRACE(std::to_string(u) + ", " + setting.name);
      const DenseLp lp = huge_bounds_model(u);
      ASSERT_EQ(solve(lp, setting), kOptimal);
      double objective = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
      // Optimal within the default relative gap of the search.
      EXPECT_NEAR(objective, -u, 1e-6 * u);
      EXPECT_LE(violation(lp), 1e-9);
    }
  }
}

// max -3 c0 + c1 - 5 c2 + 3 c3 - 4 c4 with c0 binary, c1 integer in [0, 2], c2 a free integer
// and c3, c4 free: with the presolve off the free columns reach the root's tableau cuts, whose
// rounding took a column without bounds for a fixed one and cut the optimum -0.5 at
// (1, 2, 7, 0.5, -8.5) off (the model was called infeasible).
TEST_F(MipVerdictTest, TableauCutsLeaveFreeColumnsAlone) {
  const DenseLp lp{{{-1, 0, 1, 0, 0},
                    {1, 0, 1, 0, 0},
                    {0, -3, 0, 1, 0},
                    {0, -3, 0, 1, 0},
                    {0, 0, 0, -3, 1},
                    {0, 0, 0, -3, 1},
                    {-1, -2, -2, 0, 0}},
                   "GLLGLGL",
                   {6, 8, -2.5, -5.5, -8, -10, -19},
                   {-3, 1, -5, 3, -4},
                   {0, 0, -kInf, -kInf, -kInf},
                   {1, 2, kInf, kInf, kInf},
                   -1,
                   "IIICC"};
  const Setting settings[] = {
      {"default", {}},
      {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_PRELEVEL_TREE, 0}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    ASSERT_EQ(solve(lp, setting), kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -0.5, 1e-9);
    EXPECT_LE(violation(lp), 1e-9);
  }
}

// Models of integer columns whose bounds lie beyond the int range on either side, with their
// optimum. A row of small right-hand side 0.5 makes the relaxation's point fractional.
struct HugeBoundsCase {
  const char *name;
  DenseLp lp;
  double optimum;
};

std::vector<HugeBoundsCase> huge_bounds_cases() {
  const double h = 2.5e10;
  return {
      // min x + y, x + y >= h, x - y >= 0.5, x, y in [1e10, 3e10]: a lower bound above the int
      // range once made the column look fixed and the presolve's probing ran for ever.
      {"lower bounds above the int range",
       {{{1, 1}, {1, -1}}, "GG", {h, 0.5}, {1, 1}, {1e10, 1e10}, {3e10, 3e10}, 1, "II"},
       h},
      // max x + y, x + y <= -h, x - y >= 0.5, x, y in [-3e10, -1e10].
      {"upper bounds below the int range",
       {{{1, 1}, {1, -1}}, "LG", {-h, 0.5}, {1, 1}, {-3e10, -3e10}, {-1e10, -1e10}, -1, "II"},
       -h},
      // min y - x, y - x >= h, x + y >= 0.5, x in [-3e10, -1e10], y in [1e10, 3e10].
      {"bounds of both signs",
       {{{-1, 1}, {1, 1}}, "GG", {h, 0.5}, {-1, 1}, {-3e10, 1e10}, {-1e10, 3e10}, 1, "II"},
       h},
      // max x - 4y, x - y >= w - 1, x + y <= w + 1, y binary, x in [0, 1e11]: the rows hold x
      // within 1 of w = 46853854604; rounded bounds there once passed through an int and the
      // presolve called the model infeasible.
      {"a window far beyond the int range",
       {{{1, -1}, {1, 1}}, "GL", {46853854603, 46853854605}, {1, -4}, {0, 0}, {1e11, 1}, -1, "II"},
       46853854605},
      // max -3 x0 + x1 - x2 + x3 - x4 over two windows, x3 within 2 of -7004290523 by x0, pressed
      // down by x0 + 3 x3 <= -21012871567, and x4 within 2 of 1e10 - 2, x3 in [-1e10, 1e10], x4
      // in [0, 1e10]: small enough for the root's enumeration, which read the int bounds of x3
      // and x4 (infinite beyond the int range) and, finding no point, called the model
      // infeasible.
      {"an enumeration over columns beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {1, 0, 0, 3, 0}},
        "GLGLL",
        {-7004290525, -7004290521, 9999999998, 10000000002, -21012871567},
        {-3, 1, -1, 1, -1},
        {0, 0, 0, -1e10, 0},
        {1, 1, 3, 1e10, 1e10},
        -1,
        "BBIII"},
       -17004290520},
      // max -5 x0 - 4 x1 - 3 x2 - x3 + x4, x4 within 1 of -57691114865 by x0, x3 in [-1e12, 0],
      // x4 in [-inf, 1e11]: after the presolve the root's enumeration set x4 from its rows at
      // -57691114864, beyond the int range, which the int bounds it works in turned into their
      // infinity, and it called the model infeasible.
      {"an enumeration setting a column beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 2, 2, 2, 0}},
        "GLGLG",
        {-2, 2, -57691114866, -57691114864, -3},
        {-5, -4, -3, -1, 1},
        {0, 0, 0, -1e12, -kInf},
        {1, 1, 3, 0, 1e11},
        -1,
        "BBIII"},
       -57691114863},
      // min -5 x - y, x + y <= -1e10 - 1, x in [0, 3], y in [-1e10 - 2, -1e10 - 1]: both
      // columns of the row alone, y's bounds beyond the int range counted for none, so x was
      // fixed at 3 for y to make way and y at -1e10 - 1 came out optimal at 1e10 + 1.
      {"a partner's bounds beyond the int range",
       {{{1, 1}}, "L", {-10000000001}, {-5, -1}, {0, -10000000002}, {3, -10000000001}, 1, "II"},
       9999999997},
      // max -4 x1 - 4 x2 + x3 - x4, x3 within 1 of -1e11 and x4 within 2 of -1e11 by x0, 3 x0 +
      // x2 >= 5, x3, x4 in [-1e12, 0]: once x0 = 1 left x3 = -1e11 as a row of its own, the row
      // pass read x3's lower bound from its int bounds, infinite beyond the int range, as
      // -2147483648, found -1e11 below it and called the model infeasible.
      {"a single-column equation beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {3, 0, 1, 0, 0}},
        "GLGLG",
        {-100000000001, -99999999999, -100000000002, -99999999998, 5},
        {0, -4, -4, 1, -1},
        {0, 0, 0, -1e12, -1e12},
        {1, 1, 3, 0, 0},
        -1,
        "BBIII"},
       -7},
      // min -3 x0 - 5 x1 - 3 x2 + 4 x3 - 3 x4, x2 within 1 of 130403 and x3 within 1 of -1e6 by
      // x0, 2 x2 + x3 - 2 x4 <= -739197, 2 x3 + 3 x4 = -1999994: probing brought x2's
      // coefficient to that of x3 up to a residue of 2e-11; substituting x3 through x2 then
      // cancelled it, and the term dropped with it, 2.5e-6 at x2 = 130403, left the emptied row
      // short of its side, which the row pass called infeasible.
      // min 4 x0 - 2 x2 + x3 + x4, x3 within 2 of 0 and x4 within 1 of -18177844823 by x0,
      // 2 x0 - 2 x1 - 2 x3 - x4 >= 18177844821, x3, x4 in [-1e12, 0]: with slack columns, x4
      // shifted to its lower bound and its row's slack made a two-entry equation whose moved
      // lower bound of 9.8e11 on x4, cast to an int, crossed its upper one.
      {"a two-entry equation moving a bound beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {2, -2, 0, -2, -1}},
        "GLGLG",
        {-2, 2, -18177844824, -18177844822, 18177844821},
        {4, 0, -2, 1, 1},
        {0, 0, 0, -1e12, -1e12},
        {1, 1, 3, 0, 0},
        1,
        "BBIII"},
       -18177844832},
      // min 5 x1 - 5 x2 - x3 - x4, x3 within 1 of 14927673797 and x4 within 1 of -3e10 by x0,
      // 3 x0 + x2 - 3 x4 >= 90000000004, x3 in [1e10, 3e10], x4 in [-3e10, -1e10]: the rounding
      // cut of the last row, shifted to x4's bound, read the fraction 1/3 of 3e10 + 1/3 as
      // 0.33333206 and came out 3 x0 - 3 x4 >= 90000000004, a unit past the optimum.
      {"a rounding cut shifted through a bound of 3e10",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {3, 0, 1, 0, -3}},
        "GLGLG",
        {14927673796, 14927673798, -30000000001, -29999999999, 90000000004},
        {0, 5, -5, -1, -1},
        {0, 0, 0, 1e10, -3e10},
        {1, 1, 3, 3e10, -1e10},
        1,
        "BBIII"},
       15072326188},
      {"a cancelled coefficient on a column of large values",
       {{{-1, 0, 1, 0, 0},
         {1, 0, 1, 0, 0},
         {-1, 0, 0, 1, 0},
         {1, 0, 0, 1, 0},
         {0, 0, 2, 1, -2},
         {0, 0, 0, 2, 3}},
        "GLGLLE",
        {130402, 130404, -1000001, -999999, -739197, -1999994},
        {-3, -5, -3, 4, -3},
        {0, -2, 0, -1e6, -2},
        {1, 2, 1e6, -1e5, 3},
        1,
        "BIIIC"},
       -4391228},
      // max 3 x0 - x1 - 4 x2 + x3 - x4, x3 within 2 of -77514050789 and x4 within 2 of -1e10 by
      // x0, 3 x1 + 3 x2 - x3 - x4 >= 87514050791, x3 in [-1e12, 0], x4 in [-1e10, 1e10]: the
      // fixing heuristic's sub-MIP lost the bounds of x3 and x4 (infinite in the int bounds) and
      // found x3 = x4 = 0; the check refused that point, but it stayed in the solution record and
      // was reported as the optimum 0.
      {"a refused sub-MIP point",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 3, 3, -1, -1}},
        "GLGLG",
        {-77514050791, -77514050787, -10000000002, -9999999998, 87514050791},
        {3, -1, -4, 1, -1},
        {0, 0, 0, -1e12, -1e10},
        {1, 1, 3, 0, 1e10},
        -1,
        "BBIII"},
       -67514050786},
      // min x0 + 4 x1 - 2 x2 - x3 + x4, x3 and x4 within 1 of -1e10 by x0, 3 x1 - x2 - x4 >=
      // 1e10 - 1, x3, x4 in [-3e10, -1e10]: the root tightening wrote the int bounds back as the
      // columns' bounds, infinite for both, and x3 = -1e10 + 1 came out at -6 below the optimum.
      {"root tightening of bounds beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 3, -1, 0, -1}},
        "GLGLG",
        {-10000000001, -9999999999, -10000000001, -9999999999, 9999999999},
        {1, 4, -2, -1, 1},
        {0, 0, 0, -3e10, -3e10},
        {1, 1, 3, -1e10, -1e10},
        1,
        "BBIII"},
       -5},
      // min 2 x0 - x1 - 3 x2 + x3 - x4, x3 within 2 and x4 within 1 of -3e10 by x0, 3 x2 - x3 <=
      // 3e10 + 7, x3, x4 in [-3e10, -1e10]: the optimum -9 needs x2 = 3, x3 = -3e10 + 2. With x0
      // fixed (in a heuristic's sub-MIP) the rows fall into blocks, and the block of x2 and x3,
      // whose objective lies near -3e10, stopped at its relative tolerance 3 short of its own
      // optimum; the sub-MIP's claim closed the root and -8 came out optimal.
      {"a block whose objective lies beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 0, 3, -1, 0}},
        "GLGLL",
        {-30000000002, -29999999998, -30000000001, -29999999999, 30000000007},
        {2, -1, -3, 1, -1},
        {0, 0, 0, -3e10, -3e10},
        {1, 1, 3, -1e10, -1e10},
        1,
        "BBIII"},
       -9},
      // min -3 x0 - 4 x1 + 4 x2 + x3 + x4, x3 within 1 of -1e10 and x4 within 1 of 1e10 by x0,
      // -3 x2 - 2 x3 - x4 <= 1e10 - 3, x3 in [-1e10, 1e10], x4 in [1e10, 3e10]: the optimum -3
      // at (1, 1, 1, -1e10, 1e10). A rounding cut over the tableau's slacks, rewritten over the
      // columns by the rows of right-hand sides 1e10, came out as a cut of terms of 1e4 that the
      // rounding of those sums had moved by 2e-6 past the optimum; with x3's row it left no room
      // for x3 and the node of the optimum was pruned as infeasible, -2 came out optimal.
      {"a cut rewritten over rows of right-hand sides beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 0, -3, -2, -1}},
        "GLGLL",
        {-10000000002, -9999999998, 9999999999, 10000000001, 9999999997},
        {-3, -4, 4, 1, 1},
        {0, 0, 0, -1e10, 1e10},
        {1, 1, 3, 1e10, 3e10},
        1,
        "BBIII"},
       -3},
      // max 4 x0 - 2 x1 + 2 x2 - x3 + x4, x3 within 2 of 258860870 and x4 within 1 of
      // -57061158583 by x0, x0 - 2 x1 - x3 <= -258860873, x3 in [0, 1e10], x4 at most 1e11: the
      // optimum needs x1 = 1. The dual fixing of binaries of one row put x1 at 0, its cost's side,
      // for the row's room of 1e-7 times its right-hand side (26), and called the model
      // infeasible.
      {"a dual fixing against a row of huge terms",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {1, -2, 0, -1, 0}},
        "GLGLL",
        {258860868, 258860872, -57061158584, -57061158582, -258860873},
        {4, -2, 2, -1, 1},
        {0, 0, 0, 0, -kInf},
        {1, 1, 3, 1e10, 1e11},
        -1,
        "BBIII"},
       -57320019449},
      // max 5 x0 + 4 x1 - 5 x2 - x3 + x4, x3 and x4 within 1 of -1e11 by x0, 2 x0 + 3 x2 + x3 +
      // 2 x4 <= -3e11 - 1, x3, x4 at most 1e11: the optimum 5 at x0 = 0, x3 = -1e11 - 1, x4 =
      // -1e11. The relaxation's optimum 6 came out one step of the doubles above it (1.5e-5 at
      // 1e11), its tight rows' multipliers over that step failed the check of the objective they
      // leave, and the root ended with error 2019.
      {"a relaxation one step of the doubles off its optimum",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {2, 0, 3, 1, 2}},
        "GLGLL",
        {-100000000001, -99999999999, -100000000001, -99999999999, -300000000001},
        {5, 4, -5, -1, 1},
        {0, 0, 0, -kInf, -kInf},
        {1, 1, 3, 1e11, 1e11},
        -1,
        "BBIII"},
       5},
      // min x0 + 3 x1, x0 + x1 - x2 = 1 - 1e10, 2 x1 <= 2, x0 in [-3e10, -1e10] and x1 in [0, 1]
      // integer, x2 in [0, 1]: the optimum 3 - 1e10 needs x1 = 1. Once the second row became a
      // bound, x0 and x1 were parallel, and the parallel columns' pass counted x0's room by its
      // integer bounds, infinite beyond the int range: Y = x0 + x1 looked unbounded above, the
      // costliest member x1 gave up its whole range to bring Y's maximum down to the row's side,
      // and the model came out infeasible (a block of a random model, under the default settings).
      {"parallel members beyond the int range",
       {{{1, 1, -1}, {0, 2, 0}},
        "EL",
        {-9999999999, 2},
        {1, 3, 0},
        {-3e10, 0, 0},
        {-1e10, 1, 1},
        1,
        "IIC"},
       -9999999997},
      // max -2 x0 - 5 x1 + 5 x2 - x3 + x4 over two pairs of rows that leave x3 and x4 one value
      // each at x0 = 0 (x3 = -11700229529, x4 = 2013759423) and one at x0 = 1, with x3 in
      // [-3e10, -1e10] (a random model). Once the duplicate rows made x3's pair an equation with
      // x0, the link of a binary to an integer read x3's two values beyond the int range as none
      // and called the model infeasible.
      {"binary link to an integer beyond the int range",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {-3, 0, 0, -2, 0}},
        "GLGLL",
        {-11700229531, -11700229529, 2013759421, 2013759423, 23400459058},
        {-2, -5, 5, -1, 1},
        {0, 0, 0, -3e10, -1e10},
        {1, 1, 3, -1e10, 1e10},
        -1,
        "BBIII"},
       13713988967},
      // max x0 + 3 x1 + 4 x2 - x3 + x4, x3 and x4 within 1 of -1e11 by x0, 3 (x1 + x2 + x4 - x0)
      // <= -3e11 + 7, x3, x4 in [-1e12, 0]: the optimum 13 at x0 = 1, x2 = 3, x3 = x4 = -1e11. A
      // tableau row took the last row by 1/3 and the row that bounds x4 from below, and its
      // right-hand side 10/3 came out 3.3333435; the coefficient cut read the excess as room for a
      // second unit of a slack and cut the optimum off (12 was called optimal with the heuristics
      // off).
      {"a combined tableau row through right-hand sides of 1e11",
       {{{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {-3, 3, 3, 0, 3}},
        "GLGLL",
        {-100000000001, -99999999999, -100000000001, -99999999999, -299999999993},
        {1, 3, 4, -1, 1},
        {0, 0, 0, -1e12, -1e12},
        {1, 1, 3, 0, 0},
        -1,
        "BBIII"},
       13},
  };
}

// The verdict table's settings and those under which the search itself has to branch on a column
// beyond the int range, or every presolve pass meets one.
std::vector<Setting> branching_settings() {
  std::vector<Setting> settings = kSettings;
  settings.push_back({"every presolve level bit", {{ZK_IPARAM_MIP_PRELEVEL, 0x7FFFFFFE}}});
  // The bound passes tighten the columns of a row before the dual fixing of binaries reads it.
  settings.push_back(
      {"dual fixing after the bound passes", {{ZK_IPARAM_MIP_PRELEVEL, 0x10000022}}});
  settings.push_back({"heuristics off and the root by the primal simplex",
                      {{ZK_IPARAM_MIP_HEULEVEL, 0}, {ZK_IPARAM_MIP_TOPOPT, 1}}});
  // Slack columns turn inequalities into two-entry equations for the doubleton step.
  settings.push_back({"slack columns", {{ZK_IPARAM_MIP_PRELEVEL, 0x400006}}});
  settings.push_back({"every tree presolve bit", {{ZK_IPARAM_MIP_PRELEVEL_TREE, 0x7fffffff}}});
  settings.push_back({"root tightening", {{ZK_IPARAM_MIP_PRELEVEL_TREE, 0x42}}});
  settings.push_back({"strong branching", {{ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 10}}});
  settings.push_back({"search alone",
                      {{ZK_IPARAM_MIP_PRELEVEL, 0},
                       {ZK_IPARAM_MIP_HEULEVEL, 0},
                       {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
                       {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0}}});
  return settings;
}

TEST_F(MipVerdictTest, BoundsBeyondTheIntRangeOnEitherSideKeepTheirOptimum) {
  for (const HugeBoundsCase &c : huge_bounds_cases()) {
    for (const Setting &setting : branching_settings()) {
      SCOPED_TRACE(std::string(c.name) + ", " + setting.name);
      ASSERT_EQ(solve(c.lp, setting), kOptimal);
      double objective = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
      EXPECT_NEAR(objective, c.optimum, 1e-6 * std::fabs(c.optimum));
      EXPECT_LE(violation(c.lp), 1e-9);
    }
  }
}

// min 5 x0 + x1 - x3 - x4, x3 within 1 of -1e10 and x4 within 1 of 1e10 by x0, 3 x0 - 3 x1 - 2 x3
// + 2 x4 >= 4e10 + 2, x3 in [-3e10, -1e10], x4 in [-1e10, 1e10]: the optimum 1 at x0 = 0, x3 =
// -1e10 - 1, x4 = 1e10. The root's relaxation ends at 1.0000114 (x0 = 2.9e-6, a rounding step
// of the 1e10 terms); below it the branch x0 = 0 has its integral optimum 1, which the solve
// doubts against the root's bound. The doubtful node failed without offering its point, and
// its fallback split then crept up the int lower bound of x4, fixed at 1e10 by its own bounds,
// 2 values a level until the time limit. The branch limit ends a search that gets nowhere.
TEST_F(MipVerdictTest, ADoubtfulIntegralRelaxationOffersItsPoint) {
  const DenseLp lp{
      {{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {3, -3, 0, -2, 2}},
      "GLGLG",
      {-10000000001, -9999999999, 9999999999, 10000000001, 40000000002},
      {5, 1, 0, -1, -1},
      {0, 0, 0, -3e10, -1e10},
      {1, 1, 3, -1e10, 1e10},
      1,
      "BBIII"};
  for (Setting setting : branching_settings()) {
    SCOPED_TRACE(setting.name);
    setting.params.push_back({ZK_IPARAM_MIP_BRANCH_LIMIT, 1000});
    ASSERT_EQ(solve(lp, setting), kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 1, 1e-6);
    EXPECT_LE(violation(lp), 1e-9);
  }
}

// max 3 x0 + 4 x1 - 5 x2 - x3 - x4, x3 within 1 of -1e10 and x4 within 1 of 1e10 by x0,
// -x2 - 3 x3 <= 3e10 - 1, x3 in [-3e10, -1e10], x4 in [1e10, 3e10]: the optimum 2 at (1, 1, 1,
// -1e10, 1e10) is an objective made of terms of 1e10, and a child's relaxation that beat its
// parent's bound by their rounding (1e-5) was taken for a failed solve; every node failed so and
// the solve ended in error 2019. Under the literal-set branching (tree bit 0x10000) too: its sets
// took x3, whose int bounds are infinite stand-ins, and the child that held the optimum got a
// bound below it.
TEST_F(MipVerdictTest, AnObjectiveOfTermsBeyondTheIntRangeReachesItsOptimum) {
  const DenseLp lp{
      {{-1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {-1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 0, -1, -3, 0}},
      "GLGLL",
      {-10000000001, -9999999999, 9999999999, 10000000001, 29999999999},
      {3, 4, -5, -1, -1},
      {0, 0, 0, -3e10, 1e10},
      {1, 1, 3, -1e10, 3e10},
      -1,
      "BBIII"};
  std::vector<Setting> settings = branching_settings();
  settings.push_back({"literal sets", {{ZK_IPARAM_MIP_PRELEVEL_TREE, ZK_MIP_TREE_LITERAL_SETS}}});
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    ASSERT_EQ(solve(lp, setting), kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 2, 1e-6);
    EXPECT_LE(violation(lp), 1e-9);
  }
}

//   min -x - y + 5z  s.t.  x + y <= 4U,  x - y >= 0.5,  x <= 3U z,  x, y integer in [U, 3U]
// with z binary: the fixed charge is paid, x - y is at least 1 and even at x + y = 4U, so the
// optimum is -4U + 5 at (2U + 1, 2U - 1, 1). The relaxation's point x = 2U + 1/4 lies beyond the
// int range from U = 1e9 on: its split was cast to an int (or saturated) and the children's bounds
// were lost, so the search split the same point again until it gave up (error 2019).
TEST_F(MipVerdictTest, BranchesBeyondTheIntRangeReachTheOptimum) {
  for (double u : {1e9, 3e9, 1e10, 3e10, 1e12}) {
    const DenseLp lp{{{1, 1, 0}, {1, -1, 0}, {1, 0, -3 * u}},
                     "LGL",
                     {4 * u, 0.5, 0},
                     {-1, -1, 5},
                     {u, u, 0},
                     {3 * u, 3 * u, 1},
                     1,
                     "III"};
    for (const Setting &setting : branching_settings()) {
      SCOPED_TRACE(std::to_string(u) + ", " + setting.name);
      ASSERT_EQ(solve(lp, setting), kOptimal);
      double objective = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
      EXPECT_NEAR(objective, 5 - 4 * u, 1e-6 * 4 * u);
      EXPECT_LE(violation(lp), 1e-9);
    }
  }
}

// min 20 y0 - 4 x0 + 6 y1 - 9 x1 + 20 y2 - 2 x2, x0 <= 1e11 y0, x1 <= 1e6 y1, x2 <= 1e6 y2,
// y0 + y1 + y2 <= 2, x0 integer in [1e10, 3e10], x1, x2 in [0, 3], y binary: x0 opens y0 and
// stops at 3e10, the optimum -120000000001. Strong branching at the top node once put a child's
// bounds back from the int bounds, where x0's are infinite, and lifted x0 <= 3e10: x0 = 1e11 was
// reported optimal at -399999999966 with the top node's cuts off.
TEST_F(MipVerdictTest, StrongBranchingKeepsABoundBeyondTheIntRange) {
  const DenseLp lp{
      {{-1e11, 1, 0, 0, 0, 0}, {0, 0, -1e6, 1, 0, 0}, {0, 0, 0, 0, -1e6, 1}, {1, 0, 1, 0, 1, 0}},
      "LLLL",
      {0, 0, 0, 2},
      {20, -4, 6, -9, 20, -2},
      {0, 1e10, 0, 0, 0, 0},
      {1, 3e10, 1, 3, 1, 3},
      1,
      "IIICIC"};
  const Setting settings[] = {
      {"top cuts off", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}}},
      {"cuts off", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}, {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    ASSERT_EQ(solve(lp, setting), kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -120000000001, 1e-6 * 120000000001);
    EXPECT_LE(violation(lp), 1e-9);
  }
}

// Models whose relaxation is unbounded, with the verdict their integer points give.
struct RayCase {
  const char *name;
  DenseLp lp;
  int status;
};

std::vector<RayCase> ray_cases() {
  return {
      // min -z, 2x + 4y = b, x in [-4, 1], y in [-2, 7], z >= 0 in no row; all integer. The
      // relaxation runs along z; 2x + 4y is even, so b = 1 has no integer point and b = 2 has.
      {"odd equation beside a free column",
       {{{2, 4, 0}}, "E", {1}, {0, 0, -1}, {-4, -2, 0}, {1, 7, kInf}, 1, "III"},
       kInfeasible},
      {"even equation beside a free column",
       {{{2, 4, 0}}, "E", {2}, {0, 0, -1}, {-4, -2, 0}, {1, 7, kInf}, 1, "III"},
       kUnbounded},
      // max x + y, x - y = b, x, y >= 0 integer: the ray (1, 1) runs inside the row; an integer
      // x - y is never 0.5 and is 1 at (1, 0).
      {"fractional difference along the ray",
       {{{1, -1}}, "E", {0.5}, {1, 1}, {0, 0}, {kInf, kInf}, -1, "II"},
       kInfeasible},
      {"whole difference along the ray",
       {{{1, -1}}, "E", {1}, {1, 1}, {0, 0}, {kInf, kInf}, -1, "II"},
       kUnbounded},
      // min -4 x0 + 3 x1 - 3 x2 - x3, x0 + x3 >= 1, 1 <= 6 x0 - 6 x1 + 6 x2 <= 2, x3 >= 0 in no
      // other row: no integer point. Without the basic passes the presolve's own passes took
      // out every column and left the two rows empty, one of them failing at 0; taken for a
      // solved model, the integer-point search found a point and the verdict was unbounded.
      {"rows emptied by the presolve beside a free column",
       {{{1, 0, 0, 1}, {6, -6, 6, 0}, {6, -6, 6, 0}},
        "GGL",
        {1, 1, 2},
        {-4, 3, -3, -1},
        {0, 0, 0, 0},
        {3, 3, 1, kInf},
        1,
        "IIBC"},
       kInfeasible},
  };
}

TEST_F(MipVerdictTest, UnboundedRelaxationIsSettledByTheIntegerPoints) {
  std::vector<Setting> settings = kSettings;
  settings.push_back({"eliminations, duplicates, divisors and slack columns alone",
                      {{ZK_IPARAM_MIP_PRELEVEL, 0x400830}}});
  for (const RayCase &c : ray_cases()) {
    for (const Setting &setting : settings) {
      SCOPED_TRACE(std::string(c.name) + ", " + setting.name);
      EXPECT_EQ(solve(c.lp, setting), c.status);
    }
  }
}

// Models whose optimum a time limit far above their solve time must not change, with that limit.
// Under a limit of 10 s or less the root's enumeration is skipped, and the cut rounds then meet a
// relaxation point whose big-M binary lies within the integrality tolerance of 0 while its row
// needs it open: that point is no integer solution and must not close the root as infeasible.
TEST_F(MipVerdictTest, TimeLimitFarAboveTheSolveTimeKeepsTheOptimum) {
  const struct {
    const char *file;
    double time_limit;
    double optimum;
  } cases[] = {
      {"big_m_time_limit_false_infeasible.mps", 10, 0},
      {"big_m_time_limit_false_infeasible.mps", 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", limit " + std::to_string(c.time_limit));
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/" + c.file;
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, c.time_limit), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, kOptimal);
    double objective = kInf;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-8 * (1 + std::fabs(c.optimum)));
  }
}

// A relative integrality tolerance far below the feasibility tolerance: a node with every integer
// fixed solved one column 2e-9 below its fixed 1 (within the solve's tolerance), the search took
// it for a doubt about the solve's accuracy, solved the node again three times to the same point,
// failed it, and as the last open node it ended the search with error 2019. The column holds its
// bound as well as the solve holds any bound, so the node's point is offered, and taken at its
// integers.
TEST_F(MipVerdictTest, FixedColumnWithinTheFeasibilityToleranceSettlesItsNode) {
  fresh();
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/fixed_charge_tight_integrality_false_numeric_error.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  for (const auto &[id, value] :
       std::vector<std::pair<int, int>>{{ZK_IPARAM_MIP_PRELEVEL_TREE, 1498738771},
                                        {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
                                        {ZK_IPARAM_MIP_NODESELRULE, 2},
                                        {ZK_IPARAM_MIP_BRANCHDIR, 1}})
    ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_RELINTTOL, 1e-9), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, kOptimal);
  double objective = kInf;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, 32, 1e-6);
}

// Three semicontinuous columns (0 or within [1, 5], [1, 3], [3, 9]); optimum 31 (maximization).
// Under these settings the search took a point with C0000002 at 1.5e-6, neither 0 nor in
// [3, 9]: the binary that switches it lay within the integrality tolerance of 0, and the column
// within the feasibility tolerance of the switched row. Taken at its integers, the column is 0.
TEST_F(MipVerdictTest, ASemicontinuousColumnIsZeroOrWithinItsBounds) {
  fresh();
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/semicontinuous_noise_below_its_lower_bound.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  const std::vector<std::pair<int, int>> ints{{ZK_IPARAM_MIP_PRELEVEL, 725213183},
                                              {ZK_IPARAM_MIP_PRELEVEL_TREE, 808889550},
                                              {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
                                              {ZK_IPARAM_MIP_CUTLEVEL_TREE, 103673855},
                                              {ZK_IPARAM_MIP_HEULEVEL, 12},
                                              {ZK_IPARAM_MIP_NODESELRULE, 3},
                                              {ZK_IPARAM_MIP_BRANCHRULE, 1},
                                              {ZK_IPARAM_MIP_BRANCHDIR, 2},
                                              {ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 30},
                                              {ZK_IPARAM_MIP_STRONGBRANCHDONUM, 10},
                                              {ZK_IPARAM_MIP_PSEUDOCOST_RULE, 0},
                                              {ZK_IPARAM_MIP_TOPOPT, 0},
                                              {ZK_IPARAM_MIP_REOPT, 3}};
  for (const auto &[id, value] : ints) ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
  const std::vector<std::pair<int, double>> doubles{{ZK_DPARAM_MIP_INTTOL, 1e-6},
                                                    {ZK_DPARAM_MIP_RELINTTOL, 8e-6},
                                                    {ZK_DPARAM_MIP_RELOPTTOL, 1e-7},
                                                    {ZK_DPARAM_MIP_PEROPTTOL, 1e-6}};
  for (const auto &[id, value] : doubles) ASSERT_EQ(ZKsetModelDouParameter(model, id, value), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, kOptimal);
  double objective = kInf;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, 31, 1e-6);
  std::vector<double> x(5);
  ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
  EXPECT_TRUE(x[2] == 0 || (x[2] >= 3 - 1e-9 && x[2] <= 9 + 1e-9)) << x[2];
}

// min -c0 - c1 - 3 c2 - c3 - c4  s.t.  -2 c1 - c3 - c4 >= -7,  -2 c2 + 3 c3 - 3 c4 >= -1,
// 2 c0 - 2 c1 - 3 c3 <= -6, with c0, c1, c2 semicontinuous (0 or within [2, 5], [3, 6], [1, 3]),
// c3 binary and c4 integer in [0, 2]; optimum -10 at (0, 3, 2, 1, 0). With the MIP presolve off
// and the root tightening on, the global bounds of c1 became [3, 3.5] while the relaxation kept
// [0, 6]; c3 at 1 uses the whole room of the first row under the global bounds, so the cut
// code's variable bounds took c1 <= 7 (1 - c3) for a column of lower bound 0, and its
// disaggregation cut removed the optimum: -3.5 was reported.
TEST_F(MipVerdictTest, RootTighteningLeavesTheVariableBoundsOfTheCutsValid) {
  const DenseLp lp{{{0, -2, 0, -1, -1}, {0, 0, -2, 3, -3}, {2, -2, 0, -3, 0}},
                   "GGL",
                   {-7, -1, -6},
                   {-1, -1, -3, -1, -1},
                   {0, 0, 0, 0, 0},
                   {5, 6, 3, 1, 2},
                   1,
                   "CCCBI"};
  const Setting settings[] = {
      {"default", {}},
      {"presolve off, root tightening",
       {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_PRELEVEL_TREE, ZK_MIP_TREE_INT_TIGHTENING}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    load_dense_lp(model, lp);
    const int columns[] = {0, 1, 2};
    const double thresholds[] = {2, 3, 1}, uppers[] = {5, 6, 3};
    ASSERT_EQ(ZKloadSemiContData(model, 3, columns, thresholds, uppers), 0);
    for (const auto &[id, value] : setting.params)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -10, 1e-9);
  }
}

}  // namespace
