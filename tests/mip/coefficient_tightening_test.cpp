// Coefficient tightening: on random mixed MIPs the rewritten rows keep exactly the feasible
// points of the model (the oracle checks each new row as a cut on the old model and each old
// row as a cut on the new one), the row data, the model and the right-hand sides agree, and the
// activity sums equal a recompute; the classic row 4 x0 + x1 + x2 <= 4 becomes
// 2 x0 + x1 + x2 <= 2; set rows and rows the tree has touched are left alone; a change the model
// refuses is reported; a rewritten row loses the whole-slack mark its new coefficients no longer
// earn, and a random model whose cut rounding read such a slack as whole reaches its optimum.
// The link pass tightens the rows of a switched column and keeps every point of random models.
#include "mip/propagation/coefficient_tightening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/root_classes.h"
#include "mipdata/bblpdata.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// The classes the row rules read, as the root passes have them.
void classify(TinyMip &mip) {
  BbRowClassInput in;
  in.model = mip.model;
  in.int_map = mip.ctx.ipdata.int_map.data();
  in.int_lower = mip.ctx.ipdata.int_lower.data();
  in.int_upper = mip.ctx.ipdata.int_upper.data();
  in.lower = mip.ctx.node.col_lower.data();
  in.upper = mip.ctx.node.col_upper.data();
  BbRowClassResult out;
  ASSERT_EQ(bblpdata_classify_rows(&mip.ctx.lpdata, mip.ctx.lpdata.row_class.data(), in, &out), 0);
}

// The rows of the working model as dense rows, with its right-hand sides.
DenseLp model_rows(const TinyMip &mip) {
  DenseLp lp = mip.lp();
  const SolverModel *m = mip.model;
  for (auto &row : lp.a) std::fill(row.begin(), row.end(), 0.0);
  for (int j = 0; j < mip.cols(); ++j)
    for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
      lp.a[m->a_rows[k]][j] = m->a_values[k];
  for (int i = 0; i < mip.rows(); ++i) lp.rhs[i] = m->rhs[i];
  return lp;
}

std::vector<OracleCut> rows_as_cuts(const DenseLp &lp) {
  std::vector<OracleCut> cuts;
  for (size_t i = 0; i < lp.a.size(); ++i) {
    OracleCut c;
    for (size_t j = 0; j < lp.a[i].size(); ++j)
      if (lp.a[i][j] != 0) c.cols.push_back(static_cast<int>(j)), c.coefs.push_back(lp.a[i][j]);
    c.sense = lp.types[i], c.rhs = lp.rhs[i];
    cuts.push_back(c);
  }
  return cuts;
}

// Every row of `rows` holds at every feasible point of `of`.
void expect_rows_hold(const DenseLp &of, const DenseLp &rows, uint32_t seed, const char *what) {
  for (const OracleVerdict &v : oracle_check_cuts(of, rows_as_cuts(rows), of.lower, of.upper))
    EXPECT_TRUE(v.valid && v.error.empty()) << what << ", seed " << seed << v.error;
}

TEST(CoefficientTightening, KeepsExactlyTheFeasiblePoints) {
  int changed = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 4, 1, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    classify(mip);
    int error = 0;
    const int r = bandb_tighten_coefficients(&mip.ctx, &error);
    ASSERT_EQ(error, 0);
    changed += r;
    const DenseLp rewritten = model_rows(mip);
    expect_rows_hold(lp, rewritten, seed, "a new row on the old model");
    expect_rows_hold(rewritten, lp, seed, "an old row on the new model");
    const SparseMatrix *rows = mip.ctx.lpdata.row_matrix;
    for (int i = 0; i < mip.rows(); ++i) {
      EXPECT_EQ(mip.ctx.node.row_rhs[i], rewritten.rhs[i]) << seed;
      for (int e = rows->start[i]; e < rows->start[i + 1]; ++e)
        EXPECT_EQ(rows->value[e], rewritten.a[i][lmatrix_plain_index(rows->index[e])]) << seed;
    }
    BbLpData copy = mip.ctx.lpdata;
    std::vector<double> work(mip.rows() + 1);
    ASSERT_EQ(bblpdata_reset_rows(&copy, mip.model, work.data(), 0, mip.ctx.node.col_lower.data(),
                                  mip.ctx.node.col_upper.data(), mip.ctx.ipdata.int_map.data(),
                                  mip.ctx.ipdata.int_lower.data(), mip.ctx.ipdata.int_upper.data()),
              1);
    for (int i = 0; i < mip.rows(); ++i) {
      EXPECT_NEAR(mip.ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << seed;
      EXPECT_NEAR(mip.ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << seed;
    }
  }
  EXPECT_GT(changed, 5);
}

// 4 x0 + x1 + x2 <= 4 over 0-1 columns: with x0 at 0 the row always holds, so x0's coefficient
// and the right-hand side fall by 2 (less the tolerance kept for safety); x1 and x2 then
// fill the row and stay. As a G row (negated) the same. A row a change record has touched and
// a set-packing row keep their coefficients.
TEST(CoefficientTightening, ClassicRowBecomesTightAtTheBound) {
  const struct {
    const char *what;
    double s;
    int flags;
    double a0, rhs;
  } cases[] = {
      {"L row", 1, 0, 2, 2},
      {"G row", -1, 0, -2, -2},
      {"touched by the tree", 1, kRowCoefChanged, 4, 4},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{4 * c.s, c.s, c.s}, {1, 1, 1}},
                     c.s > 0 ? "LL" : "GL",
                     {4 * c.s, 3},
                     {-1, -1, -1},
                     {0, 0, 0},
                     {1, 1, 1},
                     1,
                     "BBB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    classify(mip);
    mip.ctx.lpdata.row_flags[0] |= c.flags;
    int error = 0;
    EXPECT_EQ(bandb_tighten_coefficients(&mip.ctx, &error), c.flags ? 0 : 1) << c.what;
    const DenseLp rewritten = model_rows(mip);
    EXPECT_NEAR(rewritten.a[0][0], c.a0, 1e-5) << c.what;
    EXPECT_EQ(rewritten.a[0][1], c.s) << c.what;
    EXPECT_NEAR(rewritten.rhs[0], c.rhs, 1e-5) << c.what;
    EXPECT_EQ(rewritten.a[1], lp.a[1]) << "x0 + x1 + x2 <= 3 never binds and is left";
  }
  const DenseLp packing{{{1, 1, 1}}, "L", {1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(packing), 0);
  classify(mip);
  int error = 0;
  EXPECT_EQ(bandb_tighten_coefficients(&mip.ctx, &error), 0);
}

// 1e7 x0 + x1 + x2 <= 1e7 over 0-1 columns would become 2 x0 + x1 + x2 <= 2; a cut of more
// than 1e6 to a coefficient below 1000 is held at 1e6, so the row becomes
// (1e7 - 1e6) x0 + x1 + x2 <= 1e7 - 1e6. A smaller coefficient takes the whole cut.
TEST(CoefficientTightening, ABigCoefficientIsCutByAtMostAMillion) {
  const struct { double a0, new_a0; } cases[] = {{1e7, 9e6}, {1e5, 2}};
  for (const auto &c : cases) {
    const DenseLp lp{{{c.a0, 1, 1}}, "L", {c.a0}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    classify(mip);
    int error = 0;
    EXPECT_EQ(bandb_tighten_coefficients(&mip.ctx, &error), 1) << c.a0;
    const DenseLp rewritten = model_rows(mip);
    EXPECT_NEAR(rewritten.a[0][0], c.new_a0, 1e-5) << c.a0;
    EXPECT_NEAR(rewritten.rhs[0], c.new_a0, 1e-5) << c.a0;
  }
}

// A coefficient the working model refuses (a row it does not have) is reported as 2015, so no
// caller goes on with row data the model does not share.
TEST(CoefficientTightening, ARefusedChangeIsReported) {
  const DenseLp lp{{{4, 1, 1}}, "L", {4}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  const int missing_row = 7;
  const double value = 2;
  EXPECT_EQ(bandb_set_column_coefficients(&mip.ctx, 0, 1, &missing_row, &value, 0), 2015);
}

// 4 x0 + x1 + x2 <= 4 and x0 + x1 + x2 <= 3 over 0-1 columns both have a whole slack. The first
// becomes (2 + 1e-6) x0 + x1 + x2 <= 2 + 1e-6 (the tolerance kept for safety): its slack at x0 = 0
// is 2 + 1e-6 - x1 - x2, no longer whole, so its mark goes; the second row keeps its mark.
TEST(CoefficientTightening, ARewrittenRowLosesItsWholeSlackMark) {
  const DenseLp lp{
      {{4, 1, 1}, {1, 1, 1}}, "LL", {4, 3}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  classify(mip);
  bandb_mark_integer_slack_rows(&mip.ctx);
  const std::vector<int> &map = mip.ctx.ipdata.int_map;
  const int n = mip.cols();
  ASSERT_EQ(map[n], 0);
  ASSERT_EQ(map[n + 1], 1);
  ASSERT_EQ(mip.ctx.root_analysis.int_slack_rows, 2);
  int error = 0;
  ASSERT_EQ(bandb_tighten_coefficients(&mip.ctx, &error), 1);
  EXPECT_NE(model_rows(mip).a[0][0], 2) << "the safety tolerance stays on the coefficient";
  EXPECT_EQ(map[n], -1);
  EXPECT_EQ(map[n + 1], 1);
  EXPECT_EQ(mip.ctx.root_analysis.int_slack_rows, 1);
}

// The link record of switched column x = 1 and its binary y = 0 over the fixture below: rows 0
// and 1 are x >= 2 y and x <= 10 y.
ImpliedLowerRecord link_record() { return ImpliedLowerRecord{0, 1, 0, 1, 2}; }

void set_link(TinyMip &mip, const ImpliedLowerRecord &rec) {
  mip.ctx.branch.implied_lower_list = {rec};
  mip.ctx.branch.implied_lower_of.assign(static_cast<size_t>(mip.cols()), 0);
  if (rec.target >= 0) mip.ctx.branch.implied_lower_of[rec.target] = 1;
}

// y binary, x in [0, 10] switched by y (x = 0 or 2 <= x <= 10), z binary. Row 2, 3 x + z >= 1,
// always holds once x >= 2, so x's coefficient falls to 1/2 (tight at x = 2, z = 0). Row 3,
// x + z + 5 y <= 12, leaves a slack of 11 while y = 0 (x is then 0): it becomes
// x + z - 6 y <= 1, the same row while y = 1. The link is read from its rows, not from the
// record's value; without both rows, with a y that is not binary or an x that is not off at 0,
// no row changes.
TEST(LinkCoefficientTightening, RowsOfASwitchedColumnBecomeTight) {
  const DenseLp base{{{-2, 1, 0}, {-10, 1, 0}, {0, 3, 1}, {5, 1, 1}},
                     "GLGL",
                     {0, 0, 1, 12},
                     {1, 1, 1},
                     {0, 0, 0},
                     {1, 10, 1},
                     1,
                     "BCB"};
  const struct {
    const char *what;
    int trigger_upper;   // y's upper bound
    double x_lower;      // x's lower bound
    int upper_row;       // the record's upper link row
    double value;        // the record's stored value
    bool changes;
  } cases[] = {
      {"both rows", 1, 0, 1, 2, true},
      {"a stale stored value", 1, 0, 1, 7, true},
      {"no upper link row", 1, 0, -1, 2, false},
      {"the upper link row is not one", 1, 0, 2, 2, false},
      {"y is not binary", 2, 0, 1, 2, false},
      {"x does not start at 0", 1, 1, 1, 2, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DenseLp lp = base;
    lp.upper[0] = c.trigger_upper, lp.lower[1] = c.x_lower;
    if (c.trigger_upper != 1) lp.var_types = "ICB";
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    classify(mip);
    ImpliedLowerRecord rec = link_record();
    rec.upper_row = c.upper_row, rec.value = c.value;
    set_link(mip, rec);
    int error = 0;
    EXPECT_EQ(bandb_tighten_link_coefficients(&mip.ctx, &error), c.changes ? 1 : 0);
    EXPECT_EQ(error, 0);
    const DenseLp rewritten = model_rows(mip);
    EXPECT_NEAR(rewritten.a[2][1], c.changes ? 0.5 : 3, 1e-5);
    EXPECT_EQ(rewritten.rhs[2], 1);
    EXPECT_NEAR(rewritten.a[3][0], c.changes ? -6 : 5, 1e-5);
    EXPECT_NEAR(rewritten.rhs[3], c.changes ? 1 : 12, 1e-5);
    EXPECT_EQ(rewritten.a[0], lp.a[0]) << "the link rows stay";
    EXPECT_EQ(rewritten.a[1], lp.a[1]) << "the link rows stay";
  }
}

// Random rows over a switched column: y binary, x in [0, 4] with x >= w y (w = 1 or 2) and
// x <= 4 y, z integer in [0, 2], v continuous in [0, 3], and three rows of coefficients in
// [-5, 5] that one random point of the links satisfies. The link pass keeps exactly the
// model's points (each new row holds on the old model and each old row on the new one), and
// the row data, the model and the right-hand sides agree.
TEST(LinkCoefficientTightening, KeepsExactlyTheFeasiblePoints) {
  int changed = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    uint32_t state = seed * 2654435761u;
    const auto draw = [&state](int lo, int hi) {
      state = state * 1664525u + 1013904223u;
      return lo + static_cast<int>((state >> 16) % static_cast<uint32_t>(hi - lo + 1));
    };
    const double w = draw(1, 2);
    DenseLp lp{{{-w, 1, 0, 0}, {-4, 1, 0, 0}}, "GL", {0, 0}, {0, 0, 0, 0},
               {0, 0, 0, 0},   {1, 4, 2, 3},   1,   "BCIC"};
    const double y = draw(0, 1);
    const std::vector<double> point{y, y * (w + draw(0, 2)), double(draw(0, 2)),
                                    double(draw(0, 3))};
    for (int i = 0; i < 3; ++i) {
      std::vector<double> row;
      double activity = 0;
      for (size_t j = 0; j < point.size(); ++j) {
        row.push_back(draw(-5, 5));
        activity += row.back() * point[j];
      }
      const bool less = draw(0, 1) == 1;
      lp.a.push_back(row);
      lp.types += less ? 'L' : 'G';
      lp.rhs.push_back(activity + (less ? draw(0, 6) : -draw(0, 6)));
    }
    for (double &c : lp.costs) c = draw(-3, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    classify(mip);
    set_link(mip, ImpliedLowerRecord{0, 1, 0, 1, w});
    int error = 0;
    changed += bandb_tighten_link_coefficients(&mip.ctx, &error);
    ASSERT_EQ(error, 0);
    const DenseLp rewritten = model_rows(mip);
    expect_rows_hold(lp, rewritten, seed, "a new row on the old model");
    expect_rows_hold(rewritten, lp, seed, "an old row on the new model");
    const SparseMatrix *rows = mip.ctx.lpdata.row_matrix;
    for (int i = 0; i < mip.rows(); ++i) {
      EXPECT_EQ(mip.ctx.node.row_rhs[i], rewritten.rhs[i]) << seed;
      for (int e = rows->start[i]; e < rows->start[i + 1]; ++e)
        EXPECT_EQ(rows->value[e], rewritten.a[i][lmatrix_plain_index(rows->index[e])]) << seed;
    }
  }
  EXPECT_GT(changed, 10);
}

// A random model with semi-integer columns, solved with integer bound tightening, coefficient
// tightening, dual reductions and root tightening at the root: coefficient tightening made a row
// -x2 + (2 + 1e-6) x3 + x6 <= 4 + 2e-6 whose slack s was still marked whole, so the coefficient
// strengthening of the lifted flow cover s + (2 + 2e-6) y >= 2 + 2e-6 rounded it to s + 3 y >= 3,
// which cut off the optimum -15 (s = 2 + 2e-6 there) and the solve ended at -13.
struct CoefficientTighteningSearch : ModelFixture {};

TEST_F(CoefficientTighteningSearch, AFlowCoverOverARewrittenRowKeepsTheOptimum) {
  const struct {
    const char *what;
    int tree_level;  // -1 the default
  } cases[] = {
      {"root tightening and coefficient tightening",
       ZK_MIP_TREE_INT_TIGHTENING | ZK_MIP_TREE_COEF_TIGHTENING | ZK_MIP_TREE_DUAL_REDUCTIONS},
      {"defaults", -1},
  };
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) +
      "/mps/random_mip/coefficient_tightening_fractional_slack_wrong_optimum.mps";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.tree_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, c.tree_level), 0);
    }
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -15, 1e-8);
  }
}

}  // namespace
