// The matrix-layer routines that read the MIP presolve's state: verified implied bounds (the
// objective under a cutoff, the refusals, the rule for bounds no tighter than the column's own,
// the exact check of inexact rows), touching the rows of a column, and purging deleted rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_matrix.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_context.h"
#include "tests/support/model_fixture.h"

namespace {

struct Implied {
  int lower_found = -1, upper_found = -1, special = -1, only_continuous = -1;
  double lower = 0, upper = 0;
};

struct MipMatrix : ModelFixture {
  void load(const DenseLp &dense) {
    mip.reset();
    fresh();
    load_dense_lp(model, dense);
    mip = std::make_unique<MipWork>();
    mip->build(model);
  }
  void TearDown() override {
    mip.reset();
    ModelFixture::TearDown();
  }
  Implied implied(int j, int use_objective = 0, double cutoff = 0) {
    Implied r;
    mippresl_implied_free_bounds(&mip->ctx, j, use_objective, cutoff, &r.lower_found,
                                 &r.upper_found, &r.lower, &r.upper, &r.special,
                                 &r.only_continuous);
    return r;
  }
  BbLpData &lp() { return mip->work.ctx.lp; }
  std::unique_ptr<MipWork> mip;
};

TEST_F(MipMatrix, ABoundNoTighterThanTheColumnsOwnSurvivesOnlyWhenTiny) {
  // x0 + x1 <= b with x1 fixed at 0 and x0 in [0, b]: the row implies exactly x0 <= b.
  for (double b : {1e-5, 5.0}) {
    load({{{1, 1}}, "L", {b}, {0, 0}, {0, 0}, {b, 0}});
    const Implied r = implied(0);
    EXPECT_EQ(r.upper_found, b < 1e-4 ? 1 : 0) << b;
    EXPECT_DOUBLE_EQ(r.upper, b);
    EXPECT_EQ(r.lower_found, 0);
  }
}

TEST_F(MipMatrix, ACandidateSmallBesideTheRowsRhsIsRefused) {
  // x0 + x1 <= 1e9 with x1 fixed at 1e9 - V: x0 <= V is taken only when 1e9 < 1e8 * V.
  for (double v : {5.0, 20.0}) {
    load({{{1, 1}}, "L", {1e9}, {0, 0}, {0, 1e9 - v}, {100, 1e9 - v}});
    const Implied r = implied(0);
    EXPECT_EQ(r.upper_found, v > 10 ? 1 : 0) << v;
    EXPECT_DOUBLE_EQ(r.upper, v > 10 ? v : 100.0);
  }
}

TEST_F(MipMatrix, TheObjectiveUnderACutoffBoundsAColumnWithoutRows) {
  struct Case {
    const char *name;
    int sense;
    std::vector<double> costs;
    int use_objective;
    double cutoff;
    int lower_found, upper_found;
    double lower, upper;
  };
  // x0 in [0, 100] in no row, x1 in [0, 3] in the row x1 <= 3.
  const Case cases[] = {
      {"min 2 x0 + x1 <= 10", 1, {2, 1}, 1, 10, 0, 1, 0, 5},
      {"not asked for", 1, {2, 1}, 0, 10, 0, 0, 0, 100},
      {"max 2 x0 - x1 >= 4", -1, {2, -1}, 1, 4, 1, 0, 2, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp dense{{{0, 1}}, "L", {3}, c.costs, {0, 0}, {100, 3}};
    dense.sense = c.sense;
    load(dense);
    const Implied r = implied(0, c.use_objective, c.cutoff);
    EXPECT_EQ(r.lower_found, c.lower_found);
    EXPECT_EQ(r.upper_found, c.upper_found);
    EXPECT_DOUBLE_EQ(r.lower, c.lower);
    EXPECT_DOUBLE_EQ(r.upper, c.upper);
  }
}

TEST_F(MipMatrix, RowClassesSetTheClassFlags) {
  struct Case {
    int cls, special, only_continuous;
  };
  const Case cases[] = {{16, 0, 1}, {24, 0, 1}, {7, 1, 0}, {27, 1, 0}, {9, 0, 0}};
  for (const Case &c : cases) {
    load({{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {10, 5}});
    lp().row_class[0] = static_cast<char>(c.cls);
    const Implied r = implied(0);
    EXPECT_EQ(r.special, c.special) << c.cls;
    EXPECT_EQ(r.only_continuous, c.only_continuous) << c.cls;
  }
}

TEST_F(MipMatrix, AnInexactRowsBoundIsCheckedAgainstExactSums) {
  // x0 + x1 <= 4, x1 in [0, 5], x0 in [0, 10]: exactly x0 <= 4.
  struct Case {
    const char *name;
    double drift;  // error put into the row's incremental minimum residual
    bool stale_after, inexact_after;
  };
  const Case cases[] = {
      {"sums drifted by -1", -1.0, true, true},
      {"sums exact", 0.0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {10, 5}});
    lp().row_class[0] = kRowContinuous;
    lp().min_residual[0] += c.drift;
    lp().row_flags[0] |= kRowInexact;
    const Implied r = implied(0);
    EXPECT_EQ(r.upper_found, 1);
    EXPECT_DOUBLE_EQ(r.upper, 4.0);
    EXPECT_EQ((lp().row_flags[0] & kRowStale) != 0, c.stale_after);
    EXPECT_EQ((lp().row_flags[0] & kRowInexact) != 0, c.inexact_after);
  }
}

// rows: r0  x0 + 2 x1 <= 4,  r1  x0 - x2 = 1,  r2  3 x2 >= 0; x1, x2 integer
DenseLp purge_lp() {
  return {{{1, 2, 0}, {1, 0, -1}, {0, 0, 3}}, "LEG", {4, 1, 0}, {1, 0, 2}, {2, 0, 0}, {2, 5, 10}};
}

TEST_F(MipMatrix, TouchingAColumnFlagsItsRows) {
  load(purge_lp());
  mippresl_touch_row_columns(&mip->ctx, 0);
  EXPECT_TRUE(lp().row_flags[0] & kRowTouched);
  EXPECT_TRUE(lp().row_flags[1] & kRowTouched);
  EXPECT_FALSE(lp().row_flags[2] & kRowTouched);
}

TEST_F(MipMatrix, PurgingRenumbersTheLiveRowsAndTheirPairs) {
  struct Case {
    const char *name;
    int deleted;  // -1: none
    int force;
    std::vector<int32_t> pairs_after;
    std::vector<double> rhs_after;
    std::vector<int> x2_rows_after;  // row indices of x2's slots in the column-wise copy
  };
  // Pairs of the two integer columns: (1, 3) and (2, 3), one-based; then (1, 0) names one row.
  const Case cases[] = {
      {"nothing deleted", -1, 0, {1, 3, 0, 0}, {4, 1, 0}, {1, 2}},
      {"r1 deleted", 1, 0, {1, 2, 0, 0}, {4, 0}, {0, 1}},
      {"r1 deleted, forced", 1, 1, {1, 2, 0, 0}, {4, 0}, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(purge_lp());
    mip->ip.int_col_count = 2;
    std::vector<int32_t> pairs = {1, 3, 1, 0};
    if (c.deleted >= 0) pairs = {1, 3, 2, 3};
    mip->ctx.int_row_pairs = pairs.data();
    if (c.deleted >= 0) lp().row_flags[c.deleted] |= kRowIgnored;
    std::vector<int32_t> work(3, 0);
    mippresl_purge_deleted_rows(&mip->ctx, work.data(), c.force);
    EXPECT_EQ(work, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(pairs, c.pairs_after);
    const int m = static_cast<int>(c.rhs_after.size());
    EXPECT_EQ(lp().row_count, m);
    EXPECT_EQ(std::vector<double>(mip->work.rhs.begin(), mip->work.rhs.begin() + m), c.rhs_after);
    const SparseMatrix *cw = lp().col_matrix;
    std::vector<int> x2_rows(cw->index + cw->start[2], cw->index + cw->start[3]);
    EXPECT_EQ(x2_rows, c.x2_rows_after);
    if (c.deleted < 0) continue;
    // x2's slot in the removed row is free; r2, now r1, keeps its sense and its entry.
    EXPECT_EQ(cw->value[cw->start[2]], 0.0);
    EXPECT_EQ(lp().row_sense[1], kSenseGreater);
    const SparseMatrix *rw = lp().row_matrix;
    EXPECT_EQ(rw->num_vectors, 2);
    EXPECT_EQ(rw->start[2] - rw->start[1], 1);
    EXPECT_EQ(rw->value[rw->start[1]], 3.0);
  }
}

}  // namespace
