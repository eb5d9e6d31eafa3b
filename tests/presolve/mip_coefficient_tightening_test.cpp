// Coefficient tightening of integer columns: the rows of the examples, the acceptance test of a
// proposed coefficient, the rows left alone, and random small MIPs whose integer points keep
// exactly their feasibility (so every optimum stays) through the sweep.
#include "mippresolve/mip_coefficient_tightening.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

// Checks two sweeps that lower coefficients of integer columns, one working from column ranges and
// one from pairs of variable-bound rows. Tests load a small dense model into a fresh working copy,
// sweep it, then read the rows back from both sparse copies, because an edit has to reach the two
// alike. Fixed examples pin the exact coefficients and right-hand sides. The random tests instead
// compare the feasibility of integer points before and after, so they hold whatever coefficient
// the sweep picks.
struct CoefficientTightening : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    counters().rows = static_cast<int>(model.a.size());
    return mippre_tighten_integer_coefficients(&ctx(), nullptr, &counters());
  }
  // Row i of the working copy, dense.
  std::vector<double> row(int i) {
    // Entries are summed into a zeroed vector, so a removed coefficient reads as 0 whether it was
    // dropped or kept as a stored zero.
    std::vector<double> out(dense().costs.size(), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) out[rw->index[p]] += rw->value[p];
    return out;
  }
  // The same row read from the column-wise copy, which must agree.
  std::vector<double> column_row(int i) {
    std::vector<double> out(dense().costs.size(), 0.0);
    const SparseMatrix *cw = lp().col_matrix;
    // The column-wise copy has no index by row, so every column's entries are scanned for row i.
    for (size_t j = 0; j < out.size(); ++j)
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
        if (cw->index[p] == i) out[j] += cw->value[p];
    return out;
  }
};

TEST_F(CoefficientTightening, RowsBecomeTightAtAnEndOfTheColumnsRange) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<double> row;
    double rhs;
  };
  // The slack is measured one step away from the end that matters. For 5x + y <= 12 with x in [1,
  // 3], x = 2 gives at most 11, leaving slack 1: the coefficient drops by 1 and the right-hand
  // side by 1 * 3, giving 4x + y <= 9. At x = 3 both rows say y <= -3. A negative coefficient
  // works from the lower bound instead; at bound 0 the right-hand side stays, as in -3x + y <= -2.
  const std::vector<Case> cases = {
      {"5x + y <= 6, x binary, y in [0, 1]: y <= 1",
       {{{5, 1}}, "L", {6}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"},
       kCoefficientsZeroed,
       {0, 1},
       1},
      {"3x + y <= 2: 2x + y <= 1",
       {{{3, 1}}, "L", {2}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"},
       kCoefficientsChanged,
       {2, 1},
       1},
      {"the same as a >= row: -2x - y >= -1",
       {{{-3, -1}}, "G", {-2}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"},
       kCoefficientsChanged,
       {-2, -1},
       -1},
      {"a general integer x in [1, 3]: 5x + y <= 12 becomes 4x + y <= 9",
       {{{5, 1}}, "L", {12}, {-1, -1}, {1, 0}, {3, 1}, 1, "IC"},
       kCoefficientsChanged,
       {4, 1},
       9},
      {"x in [1, 3] with 5x + y <= 16, redundant below x = 3: y <= 1",
       {{{5, 1}}, "L", {16}, {-1, -1}, {1, 0}, {3, 1}, 1, "IC"},
       kCoefficientsZeroed,
       {0, 1},
       1},
      {"a negative coefficient at the lower bound: -4x + y <= -2 becomes -3x + y <= -2",
       {{{-4, 1}}, "L", {-2}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"},
       kCoefficientsChanged,
       {-3, 1},
       -2},
      {"an equation: nothing",
       {{{5, 1}}, "E", {6}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"},
       kCoefficientsUnchanged,
       {5, 1},
       6},
      {"the rest can fill the whole room at x = 0: nothing",
       {{{5, 1}}, "L", {5}, {-1, -1}, {0, 0}, {1, 5}, 1, "BC"},
       kCoefficientsUnchanged,
       {5, 1},
       5},
      {"an unbounded other column: nothing",
       {{{5, 1}}, "L", {6}, {-1, -1}, {0, 0}, {1, 1e30}, 1, "BC"},
       kCoefficientsUnchanged,
       {5, 1},
       6},
      {"a continuous column is never changed: 5y + x <= 6 keeps y's 5",
       {{{5, 1}}, "L", {6}, {-1, -1}, {0, 0}, {1, 10}, 1, "CI"},
       kCoefficientsUnchanged,
       {5, 1},
       6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), c.result);
    EXPECT_EQ(row(0), c.row);
    // Both copies are compared with the expected row, so an edit made in only one of them fails
    // here.
    EXPECT_EQ(column_row(0), c.row);
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs);
  }
}

TEST_F(CoefficientTightening, AZeroedCoefficientLowersTheCounts) {
  const DenseLp model{{{5, 1}}, "L", {6}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"};
  fresh();
  load(model);
  counters().rows = 1;
  // Taken before the sweep, which changes both: the count of nonzeros and column 0's number of
  // active rows.
  const int nnz = counters().nnz, entries = ctx().col_status[0];
  ASSERT_EQ(mippre_tighten_integer_coefficients(&ctx(), nullptr, &counters()), kCoefficientsZeroed);
  EXPECT_EQ(counters().nnz, nnz - 1);
  EXPECT_EQ(ctx().col_status[0], entries - 1);
  // Activity data depends on the coefficients, so a changed row has to carry the stale flag until
  // that data is computed again.
  EXPECT_NE(lp().row_flags[0] & kRowStale, 0);
}

TEST_F(CoefficientTightening, RowsOfUnitClassesAreLeftAlone) {
  const DenseLp model{{{5, 1}}, "L", {6}, {-1, -1}, {0, 0}, {1, 1}, 1, "BC"};
  for (int cls : {kRowUnitBinary, kRowSetPacking, kRowSetCovering, kRowSetPackingReversed,
                  kRowSetCoveringReversed, kRowUnitInteger}) {
    SCOPED_TRACE(cls);
    fresh();
    load(model);
    // Written after loading, onto the same row that the first example reduces to y <= 1, so the
    // class alone accounts for the unchanged result.
    lp().row_class[0] = static_cast<char>(cls);
    EXPECT_EQ(mippre_tighten_integer_coefficients(&ctx(), nullptr, &counters()),
              kCoefficientsUnchanged);
  }
}

TEST(CoefficientAcceptance, ProposalsAreTestedForScaleStepAndSize) {
  struct Case {
    double a, proposal;
    int row_class;
    bool accepted;
    double value;  // the coefficient taken when accepted
  };
  const std::vector<Case> cases = {
      {5e9, 2e8, kRowMixed, true, 2e8},              // ten times smaller: taken
      {1e9, 2e8, kRowMixed, false, 0},               // large and not ten times smaller
      {5, 1e-12, kRowMixed, true, 0},                // below the zero tolerance: 0
      {5, 1e-7, kRowMixed, false, 0},                // tiny but not zero
      {5, 4.99999, kRowMixed, false, 0},             // a step too small to matter
      {5, 4.9999, kRowVariableBound, true, 4.9999},  // the variable-bound rows take smaller steps
      {5e6, 2, kRowMixed, true, 100},                // a large step of a small result is damped
      {-5e6, -2, kRowMixed, true, -100},
      {5e6, 2, kRowVariableBound, true, 2},  // not in a variable-bound row
  };
  const MipPresolveTolerances tol;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.proposal));
    // The function may replace the proposal through the pointer, as when 2 becomes 100, so it gets
    // a copy.
    double p = c.proposal;
    EXPECT_EQ(mippre_accept_coefficient(c.a, &p, c.row_class, tol), c.accepted);
    // After a refusal only the return value counts; the 0 listed for those cases is not an
    // expectation about p.
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(p, c.value);
    }
  }
}

// Every integer point of the box is feasible for the tightened rows exactly when it is for the
// original ones, and the optimum survives the round trip.
TEST_F(CoefficientTightening, RandomModelsKeepEveryIntegerPoint) {
  // The fixed seed draws the same models on each run, so a trial number in a failure leads back to
  // its model.
  std::mt19937 gen(20261221);
  RandomMipShape shape;
  shape.max_width = 3;
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_small_mip(gen, shape);
    const int result = run(model);
    ASSERT_GE(result, 0);
    ASSERT_LE(result, 2);
    changed += result != 0;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), model, &constant);
    std::vector<int> cols = {0, 1, 2, 3, 4};
    // The points come from the original model's bounds, and each one is put to both models.
    enumerate_box(std::vector<double>(5, 0.0), cols, model.lower, model.upper,
                  [&](const std::vector<double> &x) {
                    // Only feasible against infeasible is compared, not which row is broken. A
                    // failed ASSERT leaves just the lambda, so the enumeration goes on.
                    ASSERT_EQ(mip_point_violation(model, x).empty(),
                              mip_point_violation(reduced, x).empty());
                  });
    for (size_t i = 0; i < model.a.size(); ++i)
      ASSERT_EQ(row(static_cast<int>(i)), column_row(static_cast<int>(i)));
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  // A sweep that changed nothing would pass every check above, so a minimum number of changed
  // models is required.
  EXPECT_GT(changed, 100);
}

// Columns 0 = z (binary), 1 = x in [0, 10] with x >= 2z and x <= 10z (rows 0 and 1), 2 = y.
DenseLp variable_bound_pair(std::vector<double> row, char type, double rhs, double y_upper) {
  // With z = 0 both rows force x to 0, and with z = 1 they leave x in [2, 10]; x therefore never
  // lies strictly between 0 and 2. The row under test is appended as row 2.
  return {{{-2, 1, 0}, {-10, 1, 0}, row},
          std::string("GL") + type,
          {0, 0, rhs},
          {-1, -1, -1},
          {0, 0, 0},
          {1, 10, y_upper},
          1,
          "BII"};
}

TEST_F(CoefficientTightening, AVariableBoundColumnNeedsNoMoreThanItsSmallestNonzeroValueGives) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<double> row;
    double rhs;
  };
  // In 5x + y >= 4 a nonzero x is at least 2, so coefficient 4 / 2 = 2 already satisfies the row,
  // while x = 0 asks y >= 4 either way. In 2z + x + y <= 5, z = 1 means x + y <= 3 before and
  // after the change to z + x + y <= 4; at z = 0, x is 0 and y <= 2 fits under both limits. Column
  // ranges alone would not show this, as x can reach 10.
  const std::vector<Case> cases = {
      {"5x + y >= 4: x is 0 or at least 2, so 2x + y >= 4",
       variable_bound_pair({0, 5, 1}, 'G', 4, 1),
       {0, 2, 1},
       4},
      {"-5x + y <= -4: the room 5 over x's smallest value 2 gives -2.5x + y <= -4",
       variable_bound_pair({0, -5, 1}, 'L', -4, 1),
       {0, -2.5, 1},
       -4},
      {"2z + x + y <= 5, y in [0, 2]: room 1 at x = 0, so z + x + y <= 4",
       variable_bound_pair({2, 1, 1}, 'L', 5, 2),
       {1, 1, 1},
       4},
      {"-2z - x - y >= -5: -z - x - y >= -4",
       variable_bound_pair({-2, -1, -1}, 'G', -5, 2),
       {-1, -1, -1},
       -4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    counters().rows = 3;
    EXPECT_EQ(mippre_tighten_vb_coefficients(&ctx(), nullptr, &counters()), kCoefficientsChanged);
    EXPECT_EQ(row(2), c.row);
    EXPECT_EQ(column_row(2), c.row);
    EXPECT_DOUBLE_EQ(ctx().rhs[2], c.rhs);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 1), "");
  }
}

TEST_F(CoefficientTightening, VariableBoundPairsNeedBothRows) {
  DenseLp lp = variable_bound_pair({0, 5, 1}, 'G', 4, 1);
  // Without the link to z, x may be 1 while z = 0. Then 5x + y >= 4 holds at y = 0 but 2x + y >= 4
  // does not, so the reduction would cut off a feasible point.
  lp.a[1] = {0, 1, 0};  // x <= 10 instead of x <= 10z
  lp.rhs[1] = 10;
  fresh();
  load(lp);
  EXPECT_TRUE(mippre_variable_bound_pairs(&ctx(), 1e-10).empty());
  EXPECT_EQ(mippre_tighten_vb_coefficients(&ctx(), nullptr, &counters()), kCoefficientsUnchanged);
  fresh();
  load(variable_bound_pair({0, 5, 1}, 'G', 4, 1));
  const std::vector<MipVariableBoundPair> pairs = mippre_variable_bound_pairs(&ctx(), 1e-10);
  // Fatal, because the lines below index the first pair.
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].z, 0);
  EXPECT_EQ(pairs[0].x, 1);
  EXPECT_EQ(pairs[0].lower_row, 0);
  EXPECT_EQ(pairs[0].upper_row, 1);
  // The ratio is that of the lower row, x >= 2z, not the 10 of the upper one.
  EXPECT_DOUBLE_EQ(pairs[0].ratio, 2);
}

// Random models around a pair x >= r z, x <= u z (z = column 0, x = column 1 in [0, 6]), the
// other rows drawn as before: every integer point keeps its feasibility.
TEST_F(CoefficientTightening, RandomVariableBoundModelsKeepEveryIntegerPoint) {
  std::mt19937 gen(20261223);
  RandomMipShape shape;
  shape.max_width = 3;
  shape.min_length = 2;
  shape.slack_range = 4;
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    DenseLp model = random_small_mip(gen, shape);
    // r is 1 to 3 and u is r to r + 3, so u never exceeds x's upper bound 6. When u equals r, x is
    // exactly r * z.
    const double r = 1 + static_cast<double>(gen() % 3), u = r + static_cast<double>(gen() % 4);
    // The first two columns are overwritten after the rows were drawn, so those rows need not suit
    // the new bounds; the test only needs both models to agree at each point.
    model.lower[0] = 0, model.upper[0] = 1, model.var_types[0] = 'B';
    model.lower[1] = 0, model.upper[1] = 6, model.var_types[1] = 'I';
    // The pair goes in front as rows 0 and 1, so the coefficients, types and right-hand sides must
    // all shift together.
    model.a.insert(model.a.begin(), {{-r, 1, 0, 0, 0}, {-u, 1, 0, 0, 0}});
    model.types = "GL" + model.types;
    model.rhs.insert(model.rhs.begin(), {0, 0});
    // Starts behind the pair and turns each drawn equation into a <= row, leaving only
    // inequalities for the sweep.
    for (size_t i = 2; i < model.a.size(); ++i)
      if (model.types[i] == 'E') model.types[i] = 'L';
    // The steps of run() are repeated here because run() calls the other sweep.
    fresh();
    load(model);
    counters().rows = static_cast<int>(model.a.size());
    const int result = mippre_tighten_vb_coefficients(&ctx(), nullptr, &counters());
    changed += result != 0;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), model, &constant);
    std::vector<int> cols = {0, 1, 2, 3, 4};
    enumerate_box(std::vector<double>(5, 0.0), cols, model.lower, model.upper,
                  [&](const std::vector<double> &x) {
                    ASSERT_EQ(mip_point_violation(model, x).empty(),
                              mip_point_violation(reduced, x).empty());
                  });
    // Covers the pair's own rows too, so a stray edit to only one copy of them would also show.
    for (size_t i = 0; i < model.a.size(); ++i)
      ASSERT_EQ(row(static_cast<int>(i)), column_row(static_cast<int>(i)));
  }
  EXPECT_GT(changed, 100);
}

}  // namespace
