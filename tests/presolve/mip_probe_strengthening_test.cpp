// The steps that strengthen the model after a probe side: coefficient tightening of the probed
// column in the rows the side leaves slack, and the implication rows that replace the rows a
// side makes redundant. Fixtures show the rewritten rows; random small MIPs
// probed with the steps on keep their optimum (the enumeration oracle decides) and every
// postsolved point is feasible in the original.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "presolve/mip_probe_coefficients.h"
#include "presolve/mip_probe_implication_rows.h"
#include "presolve/mip_probe_steps.h"
#include "tests/presolve/mip_probe_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

class Strengthening : public Probing {
 protected:
  // Coefficient of column j in row r of the row-wise copy (0 when absent).
  double coef(int r, int j) {
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (lmatrix_plain_index(rw->index[p]) == j) return rw->value[p];
    return 0;
  }
  // The same from the column-wise copy: both copies must agree.
  double column_coef(int r, int j) {
    const SparseMatrix *cw = lp().col_matrix;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (lmatrix_plain_index(cw->index[p]) == r) return cw->value[p];
    return 0;
  }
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
      request.pass_flags = kProbeCoefficientTightening;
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

}  // namespace
