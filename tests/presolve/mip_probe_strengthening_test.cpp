// The steps that strengthen the model after a probe side: coefficient tightening of the probed
// column in the rows the side leaves slack, the implication rows that replace the rows a side
// makes redundant, the rewrites of rows through set packing rows and the fixings for good that
// set packing rows through the probed column give, the set packing rows compared after a probe
// changed them, the implications of a binary's probe turned into fixings and graph edges, and
// the bounds one side gives another column.
// Fixtures show the rewritten rows; random small MIPs probed with the steps on keep their optimum
// (the enumeration oracle decides) and every postsolved point is feasible in the original.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_probe_cliques.h"
#include "mippresolve/mip_probe_coefficients.h"
#include "mippresolve/mip_probe_domination.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "mippresolve/mip_probe_implications.h"
#include "mippresolve/mip_probe_packing_rows.h"
#include "mippresolve/mip_probe_side_bounds.h"
#include "mippresolve/mip_probe_steps.h"
#include "tests/presolve/mip_probe_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

class Strengthening : public Probing {
 public:
  // Tightens the coefficients of binary column j after one side, with j's bound of that side
  // in place, then puts the bound back. Returns the step's result.
  int tighten_binary(int j, int side, int aggressiveness) {
    ProbeTightening t;
    t.j = j;
    t.lo = 0;
    t.hi = 1;
    t.split = side == kProbeUpSide ? 1 : 0;
    t.aggressiveness = aggressiveness;
    request_flags = 0;
    int r = 0;
    if (side == kProbeUpSide) {
      mipprobe_set_lower(&ctx(), j, 1);
      r = mipprobe_tighten_coefficients_up(&ctx(), &state, {}, &counters(), t, &request_flags);
      mipprobe_set_lower(&ctx(), j, 0);
    } else {
      mipprobe_set_upper(&ctx(), j, 0);
      r = mipprobe_tighten_coefficients_down(&ctx(), &state, {}, &counters(), t, &request_flags);
      mipprobe_set_upper(&ctx(), j, 1);
    }
    return r;
  }
  int request_flags = 0;
  // The consequences of a side through set packing rows, with the probe's marks as scratch.
  int clique_consequences(const ProbeSideRows &side, const int *cols, int count) {
    ProbeCliqueCall call;
    call.cols = cols;
    call.col_count = count;
    call.row_marks = arrays.row_marks.data();
    call.col_marks = arrays.col_marks.data();
    call.list_capacity = lp_().col_count;
    request_flags = 0;
    call.request_flags = &request_flags;
    return mipprobe_clique_consequences(&ctx(), &state, {}, &counters(), side, &call);
  }
  // Probes binary j with the given aggressiveness.
  int probe_binary(int j, int aggressiveness, int *matrix_changed) {
    arrays.build(ctx());
    mipprobe_row_slack_bounds(&ctx(), arrays.reserves.data(),
                              arrays.reserves.data() + lp().row_count);
    MipProbeCall call;
    call.j = j;
    call.lo = 0;
    call.hi = 1;
    call.down = 0;
    call.up = 1;
    call.aggressiveness = aggressiveness;
    return mipprobe_probe_column(&ctx(), &state, MipPresolveTolerances{}, &counters(), call,
                                 &arrays.w, matrix_changed);
  }
  // The side of binary column k over the snapshot of `arrays`.
  ProbeSideRows side_of(int k, int side) {
    ProbeSideRows s;
    s.k = k;
    s.side = side;
    s.lo = 0;
    s.hi = 1;
    s.lower_work = arrays.lower.data();
    s.upper_work = arrays.upper.data();
    s.row_probe_bits = state.row_probe_bits.data();
    return s;
  }
};

// ---- Coefficient tightening ----------------------------------------------------------------

TEST_F(Strengthening, ASlackRowLosesPartOfTheProbedCoefficient) {
  // 3 xj + x1 + x2 <= 4 over binaries: with xj = 0 the row keeps a slack of 2, so it reads
  // xj + x1 + x2 <= 2, the same at xj = 1 and no weaker at xj = 0.
  const DenseLp lp{{{3, 1, 1}}, "L", {4}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(lp);
  const int nnz = counters().nnz;
  EXPECT_EQ(tighten_binary(0, kProbeUpSide, 1), 0);
  EXPECT_EQ(tighten_binary(0, kProbeDownSide, 1), 2);
  EXPECT_DOUBLE_EQ(coef(0, 0), 1);
  EXPECT_DOUBLE_EQ(column_coef(0, 0), 1);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 2);
  EXPECT_EQ(counters().nnz, nnz);
  EXPECT_EQ(sums_match_recompute(), "");
}

TEST_F(Strengthening, RowsThatMustNotChangeKeepTheirCoefficients) {
  struct Case {
    std::string name;
    DenseLp lp;
    int aggressiveness;
    bool flagged;  // kProbeTightenLater set on column 0
  };
  const std::vector<Case> cases = {
      // Aggressiveness 0 finds the change but only asks a later pass to make it.
      {"aggressiveness 0",
       {{{3, 1, 1}}, "L", {4}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       0,
       true},
      // An equality row never changes.
      {"equality", {{{3, 1, 1}}, "E", {4}, {-1, -1, -1}, {0, 0, 0}, {1, 3, 3}, 1, "BII"}, 1, false},
      // xj + x1 + x2 <= 2.00001: the slack 1e-5 at xj = 0 would move the coefficient by less
      // than (1 + 1) * 100 * 1e-7.
      {"insignificant",
       {{{1, 1, 1}}, "L", {2.00001}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       1,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    const double rhs = ctx().rhs[0], q = c.lp.a[0][0];
    for (int side : {kProbeUpSide, kProbeDownSide})
      EXPECT_EQ(tighten_binary(0, side, c.aggressiveness), 0);
    EXPECT_DOUBLE_EQ(coef(0, 0), q);
    EXPECT_DOUBLE_EQ(ctx().rhs[0], rhs);
    EXPECT_EQ((state.info[0].flags & kProbeTightenLater) != 0, c.flagged);
  }
}

// Bounds a side gives a column, set while a step runs.
struct SideBound {
  int col;
  double lower, upper;
};

// Tightens the coefficients of column j (integer bounds lo, lo + 1) after one side with the
// side's bounds of j and of `fixed` in place, then puts every bound back. Returns the step's
// result.
int tighten_with(Strengthening *t, int j, int lo, int side, const std::vector<SideBound> &fixed,
                 int partner = -1) {
  MipPresolveContext &ctx = t->ctx();
  std::vector<SideBound> before;
  auto set = [&](int c, double l, double u) {
    before.push_back({c, ctx.lower[c], ctx.upper[c]});
    if (u < ctx.upper[c]) mipprobe_set_upper(&ctx, c, u);
    if (l > ctx.lower[c]) mipprobe_set_lower(&ctx, c, l);
  };
  set(j, side == kProbeUpSide ? lo + 1 : lo, side == kProbeUpSide ? lo + 1 : lo);
  for (const SideBound &b : fixed) set(b.col, b.lower, b.upper);
  ProbeTightening call;
  call.j = j;
  call.lo = lo;
  call.hi = lo + 1;
  call.split = side == kProbeUpSide ? lo + 1 : lo;
  call.aggressiveness = 1;
  call.partner = partner;
  int flags = 0;
  const int r =
      side == kProbeUpSide
          ? mipprobe_tighten_coefficients_up(&ctx, &t->state, {}, &t->counters(), call, &flags)
          : mipprobe_tighten_coefficients_down(&ctx, &t->state, {}, &t->counters(), call, &flags);
  for (auto b = before.rbegin(); b != before.rend(); ++b) {
    if (ctx.lower[b->col] != b->lower) mipprobe_set_lower(&ctx, b->col, b->lower);
    if (ctx.upper[b->col] != b->upper) mipprobe_set_upper(&ctx, b->col, b->upper);
  }
  return r;
}

TEST_F(Strengthening, ARowOfEvenColumnsRoundsTheSideOntoTheProbedCoefficient) {
  struct Case {
    std::string name;
    DenseLp lp;  // column 0 is j, row 0 is rounded; row 1 fixes x3 on the side
    int lo, side;
    std::vector<SideBound> fixed;
    int result;
    std::vector<double> row;
    double rhs;
  };
  const std::vector<Case> cases = {
      // x3 <= xj: at xj = 0, 2 x1 + 2 x2 <= 3 rounds to 2, and xj's coefficient goes with the
      // slack it gave: 2 x1 + 2 x2 + 2 x3 <= 2, the same row at xj = 1.
      {"down side",
       {{{1, 2, 2, 2}, {-1, 0, 0, 1}},
        "LL",
        {3, 0},
        {-1, -1, -1, -1},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0,
       kProbeDownSide,
       {{3, 0, 0}},
       2,
       {0, 2, 2, 2},
       2},
      // x3 + xj <= 1: at xj = 1, 2 x1 + 2 x2 <= 3 rounds to 2: 2 xj + 2 x1 + 2 x2 + 2 x3 <= 4.
      {"up side",
       {{{1, 2, 2, 2}, {1, 0, 0, 1}},
        "LL",
        {4, 1},
        {-1, -1, -1, -1},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0,
       kProbeUpSide,
       {{3, 0, 0}},
       1,
       {2, 2, 2, 2},
       4},
      // xj in [2, 3] and x3 <= xj - 2: at xj = 2, 2 x1 + 2 x2 <= 3 rounds to 2; the right-hand
      // side falls by the rounding times 3, so that the row still reads 2 x1 + 2 x2 + 2 x3 <= 2
      // at xj = 3.
      {"range above zero",
       {{{1, 2, 2, 2}, {-1, 0, 0, 1}},
        "LL",
        {5, -2},
        {-1, -1, -1, -1},
        {2, 0, 0, 0},
        {3, 1, 1, 1},
        1,
        "IBBB"},
       2,
       kProbeDownSide,
       {{3, 0, 0}},
       2,
       {0, 2, 2, 2},
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    EXPECT_EQ(tighten_with(this, 0, c.lo, c.side, c.fixed), c.result);
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(coef(0, j), c.row[j]) << "column " << j;
      EXPECT_EQ(column_coef(0, j), c.row[j]) << "column " << j;
    }
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs);
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 0), "");
  }
}

TEST_F(Strengthening, APartnerHeldAtZeroOffTheUpSideLosesTheCoefficientItsLowerBoundCovers) {
  // x_p <= 5 xj and x_p >= 2 xj: x_p is 0 at xj = 0 and at least 2 at xj = 1, so
  // y1 + y2 - 3 x_p <= 0 reads y1 + y2 - x_p <= 0, the same at xj = 0 and never binding at 1.
  const DenseLp lp{{{-5, 1, 0, 0}, {2, -1, 0, 0}, {0, -3, 1, 1}},
                   "LLL",
                   {0, 0, 0},
                   {1, 1, -1, -1},
                   {0, 0, 0, 0},
                   {1, 5, 1, 1},
                   1,
                   "BIBB"};
  load_model(lp);
  const int partner = mipprobe_linked_partner(&ctx(), 0);
  EXPECT_EQ(partner, 1);
  EXPECT_EQ(tighten_with(this, 0, 0, kProbeUpSide, {{1, 2, 5}}, partner), 2);
  EXPECT_EQ(coef(2, 1), -1);
  EXPECT_EQ(column_coef(2, 1), -1);
  EXPECT_EQ(coef(0, 1), 1);
  EXPECT_EQ(coef(1, 1), -1);
  EXPECT_DOUBLE_EQ(ctx().rhs[2], 0);
  EXPECT_EQ(sums_match_recompute(), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  // Without a row that holds it at 0 a column is no partner.
  load_model({{{2, -1, 0, 0}, {0, -3, 1, 1}},
              "LL",
              {0, 0},
              {1, 1, -1, -1},
              {0, 0, 0, 0},
              {1, 5, 1, 1},
              1,
              "BIBB"});
  EXPECT_EQ(mipprobe_linked_partner(&ctx(), 0), -1);
}

TEST_F(Strengthening, ACoefficientDrivenToZeroLeavesTheRow) {
  // -xj + x1 <= 1 holds whatever x1 does once xj = 1: the up side drives xj's coefficient to 0
  // (the right-hand side moves by (0 + 1) * 0), and xj, left without rows, asks for the
  // singleton step while the row, left with one term, asks for the row pass.
  const DenseLp lp{
      {{-1, 1, 0}, {0, 1, 1}}, "LL", {1, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(lp);
  const int nnz = counters().nnz, terms = lp_().term_count[0];
  EXPECT_EQ(tighten_binary(0, kProbeUpSide, 1), 2);
  EXPECT_DOUBLE_EQ(coef(0, 0), 0);
  EXPECT_DOUBLE_EQ(column_coef(0, 0), 0);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 1);
  EXPECT_EQ(counters().nnz, nnz - 1);
  EXPECT_EQ(lp_().term_count[0], terms - 1);
  EXPECT_EQ(ctx().col_status[0], 0);
  EXPECT_EQ(request_flags, kProbeWantsRowPass | kProbeWantsSingletons);
  EXPECT_EQ(sums_match_recompute(), "");
}

// ---- Implication rows ------------------------------------------------------------------------

TEST_F(Strengthening, TheDriverRunsTheRowPassAProbeAsksFor) {
  // The up side of xj (which fixes x2 through xj + x2 <= 1) drives xj's coefficient in
  // -xj + x1 <= 1 to 0; the row, left with x1 alone, asks for the row pass, which the driver
  // runs although an exhaustive pass makes no reductions at the end of its sweep.
  const DenseLp lp{
      {{-1, 1, 0}, {1, 0, 1}}, "LL", {1, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(lp);
  MipProbeRequest request;
  request.aggressiveness = 1;
  request.exhaustive = 1;
  const int result = run(request);
  EXPECT_GE(result, 0);
  EXPECT_TRUE(lp_().row_flags[0] & kRowIgnored);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
}

TEST_F(Strengthening, ARowTheSideMakesRedundantBecomesItsImplication) {
  struct Case {
    std::string name;
    DenseLp lp;  // column 0 is k, column 1 the column the side pushes, column 2 stays
    int side;
    bool rewritten;
    std::vector<double> row;  // row 0 afterwards, over the three columns
    double rhs;
    int row_class;
  };
  const std::string b3 = "BBB";
  const std::vector<Case> cases = {
      // k + 2y + w <= 3 holds at k = 0; k = 1 pushes y to 0 (k + y <= 1) and leaves w: y + k <= 1.
      {"up side",
       {{{1, 2, 1}, {1, 1, 0}}, "LL", {3, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, b3},
       kProbeUpSide,
       true,
       {1, 1, 0},
       1,
       kRowSetPacking},
      // 2y - k + w <= 2 holds at k = 1; k = 0 pushes y to 0 (y - k <= 0): y - k <= 0.
      {"down side",
       {{{-1, 2, 1}, {-1, 1, 0}}, "LL", {2, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, b3},
       kProbeDownSide,
       true,
       {-1, 1, 0},
       0,
       kRowSetPacking},
      // The up side's row negated: -y - k >= -1, set packing written as a greater-or-equal row.
      {"greater-or-equal",
       {{{-1, -2, -1}, {1, 1, 0}}, "GL", {-3, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, b3},
       kProbeUpSide,
       true,
       {-1, -1, 0},
       -1,
       kRowSetPackingReversed},
      // A continuous y in [0, 1.5] keeps its coefficient; k takes 1.01 * 2 * 1.5.
      {"continuous",
       {{{1, 2, 1}, {1, 1, 0}}, "LL", {4, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1.5, 1}, 1, "BCB"},
       kProbeUpSide,
       true,
       {3.03, 2, 0},
       3.03,
       kRowMixed},
      // A pushed column of range 1e6 would make the big-M meaningless.
      {"huge range",
       {{{1, 2, 1}, {1, 1e-6, 0}}, "LL", {2e6 + 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1e6, 1}, 1, "BCB"},
       kProbeUpSide,
       false,
       {1, 2, 1},
       2e6 + 1,
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    arrays.build(ctx());
    const int cls = static_cast<unsigned char>(lp_().row_class[0]);
    const int nnz = counters().nnz;
    // The side's bounds: k at its side's value, y pushed to its lower bound.
    const bool up = c.side == kProbeUpSide;
    if (up)
      mipprobe_set_lower(&ctx(), 0, 1);
    else
      mipprobe_set_upper(&ctx(), 0, 0);
    mipprobe_set_upper(&ctx(), 1, 0);
    state.row_probe_bits[0] = up ? kRowRedundantAtLower : kRowRedundantAtUpper;
    ProbeSideRows side;
    side.k = 0;
    side.side = c.side;
    side.lo = 0;
    side.hi = 1;
    side.lower_work = arrays.lower.data();
    side.upper_work = arrays.upper.data();
    side.row_probe_bits = state.row_probe_bits.data();
    const bool less = c.lp.types[0] == 'L';
    const int r = less ? mipprobe_implication_row_le(&ctx(), &state, {}, &counters(), side, 0)
                       : mipprobe_implication_row_ge(&ctx(), &state, {}, &counters(), side, 0);
    EXPECT_EQ(r, c.rewritten ? 1 : 0);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(coef(0, j), c.row[j], 1e-12) << "column " << j;
      EXPECT_NEAR(column_coef(0, j), c.row[j], 1e-12) << "column " << j;
    }
    EXPECT_NEAR(ctx().rhs[0], c.rhs, 1e-12);
    EXPECT_EQ(static_cast<unsigned char>(lp_().row_class[0]), c.rewritten ? c.row_class : cls);
    EXPECT_EQ(counters().nnz, nnz - (c.rewritten ? 1 : 0));
    mipprobe_set_upper(&ctx(), 1, arrays.upper[1]);
    if (up)
      mipprobe_set_lower(&ctx(), 0, 0);
    else
      mipprobe_set_upper(&ctx(), 0, 1);
    EXPECT_EQ(sums_match_recompute(), "");
  }
}

TEST_F(Strengthening, ARowWhoseColumnsAllMovedStays) {
  // k + 2y + w <= 3 with both y and w pushed to 0 by the side: nothing would leave the row.
  load_model({{{1, 2, 1}}, "L", {3}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  arrays.build(ctx());
  mipprobe_set_lower(&ctx(), 0, 1);
  mipprobe_set_upper(&ctx(), 1, 0);
  mipprobe_set_upper(&ctx(), 2, 0);
  state.row_probe_bits[0] = kRowRedundantAtLower;
  ProbeSideRows side;
  side.k = 0;
  side.side = kProbeUpSide;
  side.lo = 0;
  side.hi = 1;
  side.lower_work = arrays.lower.data();
  side.upper_work = arrays.upper.data();
  side.row_probe_bits = state.row_probe_bits.data();
  EXPECT_EQ(mipprobe_implication_row_le(&ctx(), &state, {}, &counters(), side, 0), 0);
  EXPECT_DOUBLE_EQ(coef(0, 2), 1);
}

// ---- Rewrites through set packing rows -------------------------------------------------------

TEST_F(Strengthening, AKnapsackWhoseFreeColumnsShareAPackingRowWithKBecomesARowInK) {
  struct Case {
    std::string name;
    double rhs;  // of 3y + 2w + z <= rhs
    bool rewritten;
  };
  // Columns k, y, w, z; (1 - k) + y + w <= 1 is the packing row, the up side fixes z at 0.
  const std::vector<Case> cases = {
      // M = 3, S = 0, largest free coefficient 3: z + 3k <= 3.
      {"capacity equal to the largest coefficient", 3, true},
      // The capacity exceeds the largest coefficient by more than 1e-8.
      {"capacity above", 3.1, false},
      // y = 1 with k = 1 breaks 3y + 2w + z <= 2, which z + 2k <= 2 would let through.
      {"capacity below", 2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model({{{0, 3, 2, 1}, {-1, 1, 1, 0}},
                "LL",
                {c.rhs, 0},
                {1, 1, 1, 1},
                {0, 0, 0, 0},
                {1, 1, 1, 1},
                1,
                "BBBB"});
    lp_().row_class[0] = kRowMixed;
    arrays.build(ctx());
    const int nnz = counters().nnz;
    mipprobe_set_lower(&ctx(), 0, 1);
    mipprobe_set_upper(&ctx(), 3, 0);
    EXPECT_EQ(mipprobe_knapsack_rewrite(&ctx(), &counters(), side_of(0, kProbeUpSide), 0),
              c.rewritten ? 1 : 0);
    const std::vector<double> row =
        c.rewritten ? std::vector<double>{3, 0, 0, 1} : std::vector<double>{0, 3, 2, 1};
    for (int j = 0; j < 4; ++j) {
      EXPECT_DOUBLE_EQ(coef(0, j), row[j]) << "column " << j;
      EXPECT_DOUBLE_EQ(column_coef(0, j), row[j]) << "column " << j;
    }
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs);
    EXPECT_EQ(counters().nnz, nnz - (c.rewritten ? 1 : 0));
    mipprobe_set_upper(&ctx(), 3, 1);
    mipprobe_set_lower(&ctx(), 0, 0);
    EXPECT_EQ(sums_match_recompute(), "");
  }
}

TEST_F(Strengthening, APackingRowInsideAPackingRowThroughKGoes) {
  struct Case {
    std::string name;
    std::vector<double> through_k;  // over x1, x2, k
    double rhs;
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"x1 + x2 + k <= 1 holds x1 + x2 <= 1", {1, 1, 1}, 1, true},
      // (1 - x1) + x2 + k <= 1 holds x1 the other way.
      {"opposite literal", {-1, 1, 1}, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(
        {{{1, 1, 0}, c.through_k}, "LL", {1, c.rhs}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
    arrays.build(ctx());
    // The up side of k: both literals of row 0 false.
    mipprobe_set_lower(&ctx(), 2, 1);
    mipprobe_set_upper(&ctx(), 0, 0);
    mipprobe_set_upper(&ctx(), 1, 0);
    EXPECT_EQ(mipprobe_dominated_by_packing_row(&ctx(), &counters(), side_of(2, kProbeUpSide), 0),
              c.deleted ? 1 : 0);
    EXPECT_EQ((lp_().row_flags[0] & kRowIgnored) != 0, c.deleted);
  }
}

TEST_F(Strengthening, APackingRowSplitOverTwoPackingRowsThroughKMergesIntoOne) {
  struct Case {
    std::string name;
    std::vector<std::vector<double>> rows;  // row 0 is merged, over x1, x2, x3, k, x4
    std::vector<double> rhs;
    int target;  // the row that takes row 0, -1 none
    std::vector<double> merged;
    double merged_rhs;
  };
  const std::vector<Case> cases = {
      // x1 + x2 + k <= 1 and x3 + k <= 1: every pair of x1, x2, x3, k shares a row.
      {"into the third row",
       {{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 1, 1, 0}},
       {1, 1, 1},
       2,
       {1, 1, 1, 1, 0},
       1},
      // The third row also holds x4, but x1 + x2 + k <= 1 takes x3.
      {"into the larger row",
       {{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 1, 1, 1}},
       {1, 1, 1},
       1,
       {1, 1, 1, 1, 0},
       1},
      // With 1 - x2: (1 - x2) + x3 + x1 + k <= 1.
      {"complemented literal",
       {{1, -1, 1, 0, 0}, {1, -1, 0, 1, 0}, {0, 0, 1, 1, 0}},
       {0, 0, 1},
       2,
       {1, -1, 1, 1, 0},
       0},
      // x4 in one row through k, 1 - x4 in the other: no union is known to be a clique.
      {"opposite literals outside",
       {{1, 1, 1, 0, 0}, {1, 1, 0, 1, -1}, {0, 0, 1, 1, 1}},
       {1, 0, 1},
       -1,
       {},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{c.rows,          "LLL",           c.rhs, {-1, -2, -1, -1, -1},
                     {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, 1,     "BBBBB"};
    load_model(lp);
    arrays.build(ctx());
    const int nnz = counters().nnz;
    // The up side of k: every literal of row 0 false.
    mipprobe_set_lower(&ctx(), 3, 1);
    for (int j = 0; j < 3; ++j) {
      if (c.rows[0][j] > 0)
        mipprobe_set_upper(&ctx(), j, 0);
      else
        mipprobe_set_lower(&ctx(), j, 1);
    }
    EXPECT_EQ(mipprobe_dominated_by_packing_row(&ctx(), &counters(), side_of(3, kProbeUpSide), 0),
              c.target >= 0 ? 1 : 0);
    EXPECT_EQ((lp_().row_flags[0] & kRowIgnored) != 0, c.target >= 0);
    for (int j = 0; j < 3; ++j) {
      if (c.rows[0][j] > 0)
        mipprobe_set_upper(&ctx(), j, 1);
      else
        mipprobe_set_lower(&ctx(), j, 0);
    }
    mipprobe_set_lower(&ctx(), 3, 0);
    if (c.target >= 0) {
      for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(coef(c.target, j), c.merged[j]) << "column " << j;
        EXPECT_EQ(column_coef(c.target, j), c.merged[j]) << "column " << j;
      }
      EXPECT_DOUBLE_EQ(ctx().rhs[c.target], c.merged_rhs);
      EXPECT_TRUE(lp_().row_flags[c.target] & kRowClassMark);
      const int added = c.target == 2 ? 2 : 1;
      EXPECT_EQ(counters().nnz, nnz - 3 + added);
    }
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  }
}

// Random models of short set packing rows over six binaries, every other row through column k
// (4 to 8 rows of 2 to 4 literals, one in five complemented).
DenseLp random_packing_rows(std::mt19937 &gen, int k) {
  std::uniform_int_distribution<int> cost(-4, 4), rows(4, 8), length(2, 4);
  const int n = 6;
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  for (int i = 0, m = rows(gen); i < m; ++i) {
    std::vector<double> row(n, 0.0);
    double rhs = 1;
    for (int t = 0, len = length(gen); t < len; ++t) {
      const int j = i % 2 || t > 0 ? static_cast<int>(gen() % n) : k;
      if (row[j] != 0) continue;
      row[j] = gen() % 5 == 0 ? -1 : 1;
      if (row[j] < 0) rhs -= 1;
    }
    lp.types += 'L';
    lp.rhs.push_back(rhs);
    lp.a.push_back(row);
  }
  return lp;
}

// Each row without column k, its literals made false as a side of k would, is compared with the
// packing rows through k. Whatever rows it is merged into or deleted for, the model keeps its
// optimum.
TEST_F(Strengthening, RandomPackingRowsComparedThroughKKeepTheirOptimum) {
  std::mt19937 gen(20261221);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int n = 6, k = static_cast<int>(gen() % n);
    const DenseLp lp = random_packing_rows(gen, k);
    load_model(lp);
    arrays.build(ctx());
    const int side = gen() % 2 ? kProbeUpSide : kProbeDownSide;
    for (int i = 0; i < lp_().row_count; ++i) {
      if (lp.a[i][k] != 0 || (lp_().row_flags[i] & kRowIgnored)) continue;
      // The side of k with every literal of row i false.
      std::vector<int> moved;
      if (side == kProbeUpSide)
        mipprobe_set_lower(&ctx(), k, 1);
      else
        mipprobe_set_upper(&ctx(), k, 0);
      for (int j = 0; j < n; ++j) {
        if (lp.a[i][j] == 0 || ctx().col_status[j] < 0) continue;
        if (lp.a[i][j] > 0)
          mipprobe_set_upper(&ctx(), j, 0);
        else
          mipprobe_set_lower(&ctx(), j, 1);
        moved.push_back(j);
      }
      changed += mipprobe_dominated_by_packing_row(&ctx(), &counters(), side_of(k, side), i);
      for (int j : moved) {
        if (ctx().lower[j] != 0) mipprobe_set_lower(&ctx(), j, 0);
        if (ctx().upper[j] != 1) mipprobe_set_upper(&ctx(), j, 1);
      }
      if (side == kProbeUpSide)
        mipprobe_set_lower(&ctx(), k, 0);
      else
        mipprobe_set_upper(&ctx(), k, 1);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "") << "trial " << trial;
    EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 100);
}

// Random rows of a column x marked as a probe marks them are compared pairwise: whatever is
// deleted, fixed or extended, the model keeps its optimum.
TEST_F(Strengthening, RandomMarkedPackingRowsOfAColumnKeepTheirOptimum) {
  std::mt19937 gen(20261222);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int x = static_cast<int>(gen() % 6);
    const DenseLp lp = random_packing_rows(gen, x);
    load_model(lp);
    for (int r = 0; r < lp_().row_count; ++r)
      if (gen() % 2) lp_().row_flags[r] |= kRowClassMark;
    arrays.build(ctx());
    const int r = mipprobe_dominated_packing_rows(&ctx(), &counters(), x, arrays.col_marks.data(),
                                                  arrays.row_marks.data());
    ASSERT_LE(r, 1);
    changed += r;
    for (int j = 0; j < 6; ++j) ASSERT_EQ(arrays.col_marks[j], 0) << "trial " << trial;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "") << "trial " << trial;
    EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 100);
}

TEST_F(Strengthening, AProbeDeletesTheRowItsPackingRowDominates) {
  // x1 + x2 <= 1 and x1 + x2 + k <= 1: the up side of k fixes x1 and x2 at 0, row 0 is loose and
  // goes; its optimum stays.
  const DenseLp lp{
      {{1, 1, 0}, {1, 1, 1}}, "LL", {1, 1}, {-1, -2, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(lp);
  state.info[2].pending_count = 1;  // counted by an earlier probe
  int m = 0;
  EXPECT_GE(probe_binary(2, 0, &m), 0);
  EXPECT_TRUE(lp_().row_flags[0] & kRowIgnored);
  EXPECT_FALSE(lp_().row_flags[1] & kRowIgnored);
  EXPECT_EQ(sums_match_recompute(), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
}

// ---- Fixings for good through set packing rows ----------------------------------------------

TEST_F(Strengthening, AColumnFixedWithItsLiteralFalseBesideKsFalseLiteralIsFixedForGood) {
  // x_e + (1 - x_k) <= 1: off the up side x_e = 0 too, so the up side's x_e = 0 holds for good.
  load_model({{{-1, 1}, {0, 1}}, "LL", {0, 1}, {1, -1}, {0, 0}, {1, 1}, 1, "BB"});
  arrays.build(ctx());
  const int records = stack().int_top;
  mipprobe_set_lower(&ctx(), 0, 1);
  mipprobe_set_upper(&ctx(), 1, 0);
  const int cols[] = {1};
  EXPECT_EQ(clique_consequences(side_of(0, kProbeUpSide), cols, 1), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(arrays.upper[1], 0);
  EXPECT_GT(stack().int_top, records);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(arrays.row_marks[r], 0);
  mipprobe_set_lower(&ctx(), 0, 0);
  EXPECT_EQ(sums_match_recompute(), "");
}

TEST_F(Strengthening, AColumnFixedForGoodAtOneFixesItsPackingPartners) {
  // (1 - x_k) + (1 - x_e) <= 1 fixes x_e = 1 for good after the up side; x_e + x_m <= 1 then
  // fixes x_m, which the side put at 0, for good as well, and the row loses its packing class.
  load_model({{{-1, -1, 0}, {0, 1, 1}}, "LL", {-1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  arrays.build(ctx());
  mipprobe_set_lower(&ctx(), 0, 1);
  mipprobe_set_lower(&ctx(), 1, 1);
  mipprobe_set_upper(&ctx(), 2, 0);
  const int cols[] = {1, 2};
  EXPECT_EQ(clique_consequences(side_of(0, kProbeUpSide), cols, 2), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_NE(static_cast<unsigned char>(lp_().row_class[1]), kRowSetPacking);
}

TEST_F(Strengthening, ARowALiteralTightensGivesItsSlackToTheProbedColumn) {
  struct Case {
    std::string name;
    DenseLp model;  // column 0 is k, probed on `side`; row 1 is strengthened
    int side;
    std::vector<double> row;  // row 1 afterwards, over the columns
    double rhs;
  };
  const std::vector<Case> cases = {
      // (1 - x_k) + x_w <= 1: x_w = 1 forces x_k = 1, and 2 x_w + y <= 2 becomes
      // x_w + y + x_k <= 2.
      {"up side",
       {{{-1, 1, 0}, {0, 2, 1}}, "LL", {0, 2}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       kProbeUpSide,
       {1, 1, 1},
       2},
      // x_k + x_w <= 1 on the down side: x_w + y - x_k <= 1.
      {"down side",
       {{{1, 1, 0}, {0, 2, 1}}, "LL", {1, 2}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       kProbeDownSide,
       {-1, 1, 1},
       1},
      // The literal 1 - x_w stands in the packing row and in -2 x_w + y <= 0:
      // -x_w + y + x_k <= 1.
      {"complemented literal",
       {{{-1, -1, 0}, {0, -2, 1}}, "LL", {-1, 0}, {1, 1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       kProbeUpSide,
       {1, -1, 1},
       1},
      // The same row written as a greater-or-equal row: x_w - y - x_k >= -1.
      {"greater-or-equal row",
       {{{-1, -1, 0}, {0, 2, -1}}, "LG", {-1, 0}, {1, 1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       kProbeUpSide,
       {-1, 1, -1},
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.model);
    arrays.build(ctx());
    ProbeSideRows side = side_of(0, c.side);
    side.tightening_mode = 2;
    const int nnz = counters().nnz;
    state.probe_nnz = nnz;
    if (c.side == kProbeUpSide)
      mipprobe_set_lower(&ctx(), 0, 1);
    else
      mipprobe_set_upper(&ctx(), 0, 0);
    EXPECT_EQ(clique_consequences(side, nullptr, 0), 2);
    if (c.side == kProbeUpSide)
      mipprobe_set_lower(&ctx(), 0, 0);
    else
      mipprobe_set_upper(&ctx(), 0, 1);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(coef(1, j), c.row[j]) << "column " << j;
      EXPECT_EQ(column_coef(1, j), c.row[j]) << "column " << j;
    }
    EXPECT_EQ(ctx().rhs[1], c.rhs);
    EXPECT_EQ(counters().nnz, nnz + 1);
    EXPECT_EQ(ctx().col_status[0], 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(arrays.row_marks[r], 0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(arrays.col_marks[j], 0);
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, 0), "");
  }
}

TEST_F(Strengthening, WithoutTighteningModeTheImplicationOnlyFlagsTheProbedColumn) {
  const DenseLp model{
      {{-1, 1, 0}, {0, 2, 1}}, "LL", {0, 2}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(model);
  arrays.build(ctx());
  mipprobe_set_lower(&ctx(), 0, 1);
  EXPECT_EQ(clique_consequences(side_of(0, kProbeUpSide), nullptr, 0), 0);
  mipprobe_set_lower(&ctx(), 0, 0);
  EXPECT_TRUE(state.info[0].flags & kProbeTightenLater);
  EXPECT_EQ(coef(1, 1), 2);
  EXPECT_EQ(coef(1, 0), 0);
  EXPECT_EQ(ctx().rhs[1], 2);
}

TEST_F(Strengthening, ALooseRowOrAnEqualityIsNotStrengthenedByImplication) {
  struct Case {
    std::string name;
    DenseLp model;
  };
  const std::vector<Case> cases = {
      // 2 x_w + y <= 4 holds whatever x_w: nothing to move.
      {"loose",
       {{{-1, 1, 0}, {0, 2, 1}}, "LL", {0, 4}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}},
      {"equality",
       {{{-1, 1, 0}, {0, 2, 1}}, "LE", {0, 2}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}},
      // x_w's literal in the row frees room instead of using it up.
      {"opposite literal",
       {{{-1, 1, 0}, {0, -2, 1}}, "LL", {0, 0}, {1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.model);
    arrays.build(ctx());
    ProbeSideRows side = side_of(0, kProbeUpSide);
    side.tightening_mode = 2;
    mipprobe_set_lower(&ctx(), 0, 1);
    EXPECT_EQ(clique_consequences(side, nullptr, 0), 0);
    mipprobe_set_lower(&ctx(), 0, 0);
    EXPECT_EQ(coef(1, 0), 0);
    EXPECT_EQ(coef(1, 1), c.model.a[1][1]);
  }
}

// ---- Set packing rows compared after a probe --------------------------------------------------

TEST_F(Strengthening, AMarkedRowInsideAPackingRowOfTheProbedColumnGoes) {
  struct Case {
    std::string name;
    std::vector<double> smaller;  // over x, y, z
    char type;
    double rhs;
    int marked;  // row given the probe's mark
    int result;
    bool smaller_deleted, larger_deleted, z_removed;
  };
  const std::vector<Case> cases = {
      {"x + y <= 1 inside x + y + z <= 1", {1, 1, 0}, 'L', 1, 0, 1, true, false, false},
      {"x + y = 1 fixes z at 0", {1, 1, 0}, 'E', 1, 0, 1, false, true, true},
      {"the larger row marked", {1, 1, 0}, 'L', 1, 1, 1, true, false, false},
      {"no marked row", {1, 1, 0}, 'L', 1, -1, 0, false, false, false},
      // x + y <= 0 says more than the packing row: it stays.
      {"a tighter smaller row", {1, 1, 0}, 'L', 0, 0, 0, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model({{c.smaller, {1, 1, 1}},
                std::string{c.type} + "L",
                {c.rhs, 1},
                {-1, -1, 1},
                {0, 0, 0},
                {1, 1, 1},
                1,
                "BBB"});
    lp_().row_class[1] = kRowSetPacking;
    if (c.marked >= 0) lp_().row_flags[c.marked] |= kRowClassMark;
    arrays.build(ctx());
    EXPECT_EQ(mipprobe_dominated_packing_rows(&ctx(), &counters(), 0, arrays.col_marks.data(),
                                              arrays.row_marks.data()),
              c.result);
    EXPECT_EQ((lp_().row_flags[0] & kRowIgnored) != 0, c.smaller_deleted);
    EXPECT_EQ((lp_().row_flags[1] & kRowIgnored) != 0, c.larger_deleted);
    EXPECT_EQ(ctx().col_status[2] < 0, c.z_removed);
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(arrays.row_marks[r], 0);
      EXPECT_EQ(lp_().row_flags[r] & kRowClassMark, 0);
    }
    for (int j = 0; j < 3; ++j) EXPECT_EQ(arrays.col_marks[j], 0);
  }
}

TEST_F(Strengthening, APackingRowOneColumnOffTheLargerRowIsReadThroughThatColumnsRows) {
  struct Case {
    std::string name;
    std::vector<double> through_f;  // row 2, over x, y, z, f
    char larger_type;               // x + y + z, row 1
    int result;
    bool s_deleted, l_deleted, f_removed;
    std::vector<double> s_after;  // row 0, when it stays
  };
  const std::vector<Case> cases = {
      // (1 - x) + f <= 1 beside x + f <= 1: f = 0.
      {"f fixed", {-1, 0, 0, 1}, 'L', 1, false, false, true, {1, 0, 0, 0}},
      // (1 - y) + f <= 1: f = 1 puts y at 1 and x at 0, so x + f <= 1 goes.
      {"the smaller row goes", {0, -1, 0, 1}, 'L', 1, true, false, false, {}},
      // y + f <= 1: x + y + f <= 1.
      {"the smaller row grows", {0, 1, 0, 1}, 'L', 1, false, false, false, {1, 1, 0, 1}},
      // y + z + f <= 1: x + y + z + f <= 1 holds x + y + z <= 1, which goes.
      {"the larger row goes", {0, 1, 1, 1}, 'L', 1, false, true, false, {1, 1, 1, 1}},
      // x + y + z = 1 inside x + y + z + f <= 1: f = 0, and the smaller row goes.
      {"an equality fixes f", {0, 1, 1, 1}, 'E', 1, true, false, true, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{{{1, 0, 0, 1}, {1, 1, 1, 0}, c.through_f},
                     std::string{"L"} + c.larger_type + "L",
                     {1, 1, c.through_f[0] + c.through_f[1] < 0 ? 0 : 1.0},
                     {-1, -2, -1, -3},
                     {0, 0, 0, 0},
                     {1, 1, 1, 1},
                     1,
                     "BBBB"};
    load_model(lp);
    for (int r = 0; r < 3; ++r) lp_().row_class[r] = kRowSetPacking;
    lp_().row_flags[0] |= kRowClassMark;
    arrays.build(ctx());
    EXPECT_EQ(mipprobe_dominated_packing_rows(&ctx(), &counters(), 0, arrays.col_marks.data(),
                                              arrays.row_marks.data()),
              c.result);
    EXPECT_EQ((lp_().row_flags[0] & kRowIgnored) != 0, c.s_deleted);
    EXPECT_EQ((lp_().row_flags[1] & kRowIgnored) != 0, c.l_deleted);
    EXPECT_EQ(ctx().col_status[3] < 0, c.f_removed);
    if (!c.s_deleted)
      for (int j = 0; j < 4; ++j) {
        if (ctx().col_status[j] < 0) continue;
        EXPECT_EQ(coef(0, j), c.s_after[j]) << "column " << j;
        EXPECT_EQ(column_coef(0, j), c.s_after[j]) << "column " << j;
      }
    for (int r = 0; r < 3; ++r) EXPECT_EQ(arrays.row_marks[r], 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(arrays.col_marks[j], 0);
    EXPECT_EQ(sums_match_recompute(), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  }
}

// ---- Implications of a binary probe ----------------------------------------------------------

TEST_F(Strengthening, APackingRowAtItsExtremeFixesItsColumnsAndGoes) {
  // x - y <= -1 as a set packing row (x + (1 - y) <= 0 + 1 - 1): x = 0 and y = 1.
  load_model({{{1, -1, 0}, {0, 1, 1}}, "LL", {-1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  lp_().row_class[0] = kRowSetPacking;
  EXPECT_EQ(mipprobe_forcing_packing_row(&ctx(), &counters(), {}, 0), 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_DOUBLE_EQ(ctx().lower[0], 0);
  EXPECT_DOUBLE_EQ(ctx().lower[1], 1);
  EXPECT_TRUE(lp_().row_flags[0] & kRowIgnored);
}

TEST_F(Strengthening, OnlyImplicationsNoSharedPackingRowExpressesBecomeEdges) {
  // x + y <= 1 expresses "x = 1 gives y = 0"; "x = 1 gives z = 1" comes from 2x - 2z <= 0, no
  // packing row: it alone becomes an edge, between x at 1 and z at 0.
  load_model({{{1, 1, 0}, {2, 0, -2}}, "LL", {1, 0}, {-1, -1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  lp_().row_class[0] = kRowSetPacking;
  lp_().row_class[1] = kRowBinaryKnapsack;
  arrays.build(ctx());
  ConflictGraph *graph = bnbgraph_create(3, 8);
  ASSERT_NE(graph, nullptr);
  ctx().graph = graph;
  arrays.w.implied_cols[0] = 1;
  arrays.w.implied_cols[1] = 2;
  arrays.w.implied_count = 2;
  arrays.bits[1] = kImplUpAtZero;
  arrays.bits[2] = kImplUpAtOne;
  EXPECT_EQ(mipprobe_apply_implications(&ctx(), &counters(), {}, 0, &arrays.w), 0);
  int count = 0, out[6];
  EXPECT_EQ(bnbgraph_neighbors(graph, 0, &count, out), 1);
  EXPECT_EQ(out[0], 3 + 2);
  EXPECT_EQ(bnbgraph_neighbors(graph, 1, &count, nullptr), 0);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(arrays.row_marks[r], 0);
  ctx().graph = nullptr;
  bnbgraph_free(&graph);
}

TEST_F(Strengthening, AColumnBothSidesForceThroughALongPackingRowIsFixed) {
  // x + y + w_1 + ... + w_50 <= 1: x = 1 gives y = 0 through the long row the probe does not
  // walk, and the probe found x = 0 gives y = 0: y = 0 for good.
  const int n = 52;
  DenseLp lp;
  lp.a.assign(2, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) {
    lp.a[0][j] = 1;
    lp.costs.push_back(-1);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  lp.a[1][0] = lp.a[1][1] = 1;
  lp.types = "LL";
  lp.rhs = {1, 2};
  load_model(lp);
  arrays.build(ctx());
  arrays.w.implied_cols[0] = 1;
  arrays.w.implied_count = 1;
  arrays.bits[1] = kImplDownAtZero;
  EXPECT_EQ(mipprobe_apply_implications(&ctx(), &counters(), {}, 0, &arrays.w), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 0);
  EXPECT_EQ(arrays.w.implied_count, 0);
  EXPECT_EQ(arrays.bits[1], 0);
}

// ---- Bounds one side gives another column -----------------------------------------------------

TEST_F(Strengthening, AColumnTheDownSideFixesAtZeroJoinsAVariableBoundRow) {
  // Columns j, q, y in [0, 1], k in [0, 8]; 4 x_q - 4 x_j <= 0 is x_q <= x_j scaled by 4, and the
  // down side of j fixes k at 0 through y (k - 8 y <= 0, y - x_j <= 0; k also in k + y <= 9):
  // the row becomes x_q + x_k - 9 x_j <= 0. The up side merges nothing.
  for (int side : {kProbeDownSide, kProbeUpSide}) {
    SCOPED_TRACE(side == kProbeDownSide ? "down side" : "up side");
    load_model({{{-4, 4, 0, 0}, {0, 0, 1, -8}, {-1, 0, 0, 1}, {0, 0, 1, 1}},
                "LLLL",
                {0, 0, 0, 9},
                {1, -1, -1, 0},
                {0, 0, 0, 0},
                {1, 1, 8, 1},
                1,
                "BBIB"});
    lp_().row_class[0] = kRowVariableBound;
    arrays.build(ctx());
    ProbeSideRows rows = side_of(0, side);
    rows.tightening_mode = 2;
    const int nnz = counters().nnz;
    bool complemented = false;
    const int r = mipprobe_apply_side_bounds(&ctx(), &counters(), {}, rows, 2, 0, 0,
                                             kProbeMergeBounds, &complemented);
    const bool merged = side == kProbeDownSide;
    EXPECT_EQ(r, merged ? 2 : 0);
    EXPECT_FALSE(complemented);
    const std::vector<double> row =
        merged ? std::vector<double>{-9, 1, 1} : std::vector<double>{-4, 4, 0};
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(coef(0, j), row[j]) << "column " << j;
      EXPECT_DOUBLE_EQ(column_coef(0, j), row[j]) << "column " << j;
    }
    EXPECT_EQ(counters().nnz, nnz + (merged ? 1 : 0));
    EXPECT_EQ(sums_match_recompute(), "");
  }
}

TEST_F(Strengthening, ARowOfTheColumnThatStopsTheMergeIsMarkedOrKeepsItAlone) {
  struct Case {
    std::string name;
    DenseLp lp;  // columns j, q, k in [0, 8], y; row 0 is j's variable-bound row
    uint8_t y_bits;
    bool marked;  // row 1 gets the down side's mark
  };
  const std::vector<Case> cases = {
      // k - 8 x_j <= 0 already says what the merge would.
      {"a row of k holds j",
       {{{-4, 4, 0, 0}, {-8, 0, 1, 0}, {0, 0, 1, 1}},
        "LLL",
        {0, 0, 9},
        {1, -1, -1, 0},
        {0, 0, 0, 0},
        {1, 1, 8, 1},
        1,
        "BBIB"},
       0,
       false},
      // The down side fixes y at 0, which bears on k - 8 y <= 0: the row is marked and listed.
      {"a binary's implication bears on a switch row",
       {{{-4, 4, 0, 0}, {0, 0, 1, -8}, {0, 0, 1, 1}},
        "LLL",
        {0, 0, 9},
        {1, -1, -1, 0},
        {0, 0, 0, 0},
        {1, 1, 8, 1},
        1,
        "BBIB"},
       kImplDownAtZero,
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    lp_().row_class[0] = kRowVariableBound;
    lp_().row_class[1] = kRowVariableBound;
    arrays.build(ctx());
    arrays.bits[3] = c.y_bits;
    ProbeSideRows rows = side_of(0, kProbeDownSide);
    rows.tightening_mode = 2;
    rows.row_marks = arrays.row_marks.data();
    rows.row_list = arrays.row_list.data();
    rows.row_count = &arrays.w.row_count;
    rows.implication_bits = arrays.bits.data();
    bool complemented = false;
    EXPECT_EQ(mipprobe_apply_side_bounds(&ctx(), &counters(), {}, rows, 2, 0, 0, kProbeMergeBounds,
                                         &complemented),
              0);
    EXPECT_DOUBLE_EQ(coef(0, 2), 0);
    EXPECT_EQ(arrays.row_marks[1], c.marked ? kProbeDownSideMark : 0);
    EXPECT_EQ(arrays.w.row_count, c.marked ? 1 : 0);
  }
}

TEST_F(Strengthening, AColumnTheSideFixesAtItsUpperBoundIsComplementedBeforeTheMerge) {
  // k in [0, 8] with 8 - x_k <= 8 y and y <= x_j (and k + y <= 9): the down side fixes k at 8.
  // x_k = 8 - x' with x' fixed at 0 there joins x_q <= x_j: x_q + x' - 9 x_j <= 0.
  const DenseLp lp{{{-4, 4, 0, 0}, {0, 0, -1, -8}, {-1, 0, 0, 1}, {0, 0, 1, 1}},
                   "LLLL",
                   {0, -8, 0, 9},
                   {1, -1, 1, 0},
                   {0, 0, 0, 0},
                   {1, 1, 8, 1},
                   1,
                   "BBIB"};
  load_model(lp);
  lp_().row_class[0] = kRowVariableBound;
  arrays.build(ctx());
  ProbeSideRows rows = side_of(0, kProbeDownSide);
  rows.tightening_mode = 2;
  bool complemented = false;
  EXPECT_EQ(mipprobe_apply_side_bounds(&ctx(), &counters(), {}, rows, 2, 8, 8, kProbeMergeBounds,
                                       &complemented),
            2);
  EXPECT_TRUE(complemented);
  EXPECT_DOUBLE_EQ(arrays.lower[2], 0);
  EXPECT_DOUBLE_EQ(arrays.upper[2], 8);
  EXPECT_DOUBLE_EQ(coef(0, 0), -9);
  EXPECT_DOUBLE_EQ(coef(0, 2), 1);
  EXPECT_DOUBLE_EQ(coef(1, 2), 1);
  EXPECT_EQ(sums_match_recompute(), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 0), "");
  // Without the merge flag nothing is complemented.
  load_model(lp);
  arrays.build(ctx());
  EXPECT_EQ(mipprobe_apply_side_bounds(&ctx(), &counters(), {}, side_of(0, kProbeDownSide), 2, 8, 8,
                                       0, &complemented),
            0);
  EXPECT_FALSE(complemented);
  EXPECT_DOUBLE_EQ(coef(1, 2), -1);
}

TEST_F(Strengthening, ASnapshotThatPinsAColumnRemovesIt) {
  struct Case {
    std::string name;
    DenseLp lp;  // column 0 is j, column 1 is k
    int result;
  };
  const std::vector<Case> cases = {
      // k <= 2 and k >= 2 over the snapshot: k = 2 for good.
      {"bounds meet",
       {{{0, 1}, {0, 1}, {1, 0}}, "LGL", {2, 2, 1}, {1, 1}, {0, 0}, {1, 4}, 1, "BI"},
       1},
      // k's one row does not hold j: nothing.
      {"one row without j", {{{0, 1}, {1, 0}}, "LL", {2, 1}, {1, 1}, {0, 0}, {1, 4}, 1, "BI"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    arrays.build(ctx());
    bool complemented = false;
    EXPECT_EQ(mipprobe_apply_side_bounds(&ctx(), &counters(), {}, side_of(0, kProbeUpSide), 1, 2, 2,
                                         0, &complemented),
              c.result);
    EXPECT_EQ(ctx().col_status[1] < 0, c.result == 1);
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(arrays.upper[1], 4);
    }
  }
}

// Random pure integer MIPs with binaries and general integers: every other run tightens the
// coefficients, the others move the slack of loose rows onto the probed column and give it new
// entries.
TEST_F(Strengthening, RandomSmallMipsKeepTheirOptimumWithTheStrengtheningSteps) {
  std::mt19937 gen(20261230);
  int changed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const DenseLp lp = random_small_mip(gen, {.half_unit_width = true, .min_length = 2});
    load_model(lp);
    MipProbeRequest request;
    request.aggressiveness = trial % 2 ? 0 : 1;
    request.exhaustive = trial % 3 == 0;
    if (trial % 2) {
      // The row step then finds the slack the coefficient tightening leaves to it; a column
      // counted by an earlier pass queues and inserts its new entries at once.
      request.pass_flags = kProbeCoefficientTightening | kProbeMergeBounds;
      request.tightening_mode = 2;
      if (trial % 4 == 3)
        for (ColumnProbeInfo &info : state.info) info.pending_count = 1;
    }
    const int result = run(request);
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += outcome.changes == 1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(changed, 30);
}

// Random MIPs around a binary column 0 with a partner column 1 in [0, U] (x_1 <= U x_0 and
// x_1 >= l x_0), rows through the partner, rows whose other columns share a divisor, and rows
// that tie the other columns to column 0, so that the partner's coefficients and the rounding
// over a row's divisor find work.
DenseLp random_divisor_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-3, 3), coef(-3, 3), big(2, 4), rows(2, 4);
  const int n = 5, u = big(gen);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    const bool binary = j == 0 || (j > 1 && gen() % 3 != 0);
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(j == 1 ? u : (binary ? 1 : 2));
    lp.var_types += binary ? 'B' : 'I';
  }
  auto add = [&](std::vector<double> row, char type, double rhs) {
    lp.a.push_back(std::move(row));
    lp.types += type;
    lp.rhs.push_back(rhs);
  };
  add({-double(u), 1, 0, 0, 0}, 'L', 0);
  add({double(1 + gen() % u), -1, 0, 0, 0}, 'L', 0);
  for (int i = 0, m = rows(gen); i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = static_cast<int>(gen() % 3);
    const double d = gen() % 2 ? 2 : 3;
    for (int j = 0; j < n; ++j) {
      if (j == 1 && kind != 0) continue;
      if (gen() % 3 == 0) continue;
      const int c = coef(gen);
      row[j] = c == 0 ? 1 : c;
      if (kind == 1 && j > 1) row[j] *= d;
    }
    if (kind == 0) row[1] = coef(gen) < 0 ? -big(gen) : big(gen);
    if (kind == 2) {
      // x_c <= x_0 or x_c + x_0 <= 1: one side of column 0 fixes x_c.
      row.assign(n, 0.0);
      const int c = 2 + static_cast<int>(gen() % 3);
      row[c] = 1;
      row[0] = gen() % 2 ? -1 : 1;
      add(row, 'L', row[0] > 0 ? lp.upper[c] : 0);
      continue;
    }
    double act = 0;
    for (int j = 0; j < n; ++j)
      act += row[j] * static_cast<double>(gen() % (static_cast<int>(lp.upper[j]) + 1));
    const bool less = gen() % 2;
    add(row, less ? 'L' : 'G', act + (less ? 1 : -1) * static_cast<double>(gen() % 3));
  }
  return lp;
}

TEST_F(Strengthening, RandomDivisorAndPartnerMipsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int changed = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const DenseLp lp = random_divisor_mip(gen);
    load_model(lp);
    MipProbeRequest request;
    request.aggressiveness = 1;
    const int result = run(request);
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += outcome.changes == 1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(changed, 100);
}

// Random 0/1 MIPs of set packing rows over literals (coefficients +-1, right-hand side one less
// the complemented literals, some of them equalities) and a knapsack row or two, so that the
// rewrites through set packing rows, the fixings for good and the comparison of packing rows
// find work.
DenseLp random_packing_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), rows(3, 6), length(2, 4), knap(1, 5);
  const int n = 6;
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  const int m = rows(gen);
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const bool knapsack = i == 0 || gen() % 4 == 0;
    double rhs = knapsack ? 0 : 1;
    for (int t = 0, len = length(gen); t < len; ++t) {
      const int j = static_cast<int>(gen() % n);
      if (row[j] != 0) continue;
      if (knapsack) {
        row[j] = knap(gen);
        rhs += row[j] * (gen() % 2);
      } else {
        row[j] = gen() % 4 == 0 ? -1 : 1;
        if (row[j] < 0) rhs -= 1;
      }
    }
    lp.types += !knapsack && gen() % 5 == 0 ? 'E' : 'L';
    lp.rhs.push_back(rhs);
    lp.a.push_back(row);
  }
  return lp;
}

TEST_F(Strengthening, RandomPackingMipsKeepTheirOptimumWithTheStrengtheningSteps) {
  std::mt19937 gen(20261231);
  int changed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const DenseLp lp = random_packing_mip(gen);
    load_model(lp);
    MipProbeRequest request;
    request.aggressiveness = trial % 2;
    if (trial % 3 != 0) {
      request.pass_flags = kProbeCoefficientTightening;
      request.tightening_mode = 2;
      if (trial % 3 == 2)
        for (ColumnProbeInfo &info : state.info) info.pending_count = 1;
    }
    // Half the runs keep the implications as graph edges, which later probes and fixings use.
    ConflictGraph *graph = trial % 2 ? bnbgraph_create(lp_().col_count, 64) : nullptr;
    ctx().graph = graph;
    const int result = run(request);
    ctx().graph = nullptr;
    bnbgraph_free(&graph);
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += result == 1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(changed, 100);
}

}  // namespace
