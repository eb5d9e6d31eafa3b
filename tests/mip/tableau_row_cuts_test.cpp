// The tableau row of a basic column combined from the basis inverse's row, and its Gomory cuts:
// the row is the tableau row (1 on its column, 0 on every other basic variable, an identity at
// every point), with cut rows attached (one inactive) and scaling on; the variant multipliers'
// rounding; Gomory cuts of random tiny MIPs hold for every integer point (the enumeration
// oracle) and cut off the relaxation's vertex.
#include "mip/cuts/tableau_row_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/tableau_row_multipliers.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "simplex/simplex_params.h"
#include "tests/mip/tableau_fixture.h"

namespace {

// The value of entry v at the point x: a column's value, or the raw slack b - a x of its row.
double entry_value(TableauFixture &f, int v, const std::vector<double> &x) {
  const int n = f.mip.cols(), m = f.mip.rows();
  if (v < n) return x[v];
  const int r = v - n;
  if (r < m) {
    double activity = 0;
    for (int j = 0; j < n; ++j) activity += f.mip.lp().a[r][j] * x[j];
    return f.ws.row_rhs[r] - activity;
  }
  int length = 0;
  int *cols = nullptr;
  double *vals = nullptr;
  double rhs = 0;
  cutpool_get_cut(f.mip.model, r - m, nullptr, nullptr, nullptr, &length, &cols, &vals, &rhs);
  for (int p = 0; p < length; ++p) rhs -= vals[p] * x[cols[p]];
  return rhs;
}

bool is_basic(const TableauFixture &f, int v) {
  const int n = f.mip.cols();
  return v < n ? f.col_status[v] >= 0 : f.row_status[v - n] >= 0;
}

DenseLp cut_row_mip() {
  return DenseLp{{{2, 3, 1, 4}, {1, -1, 2, 1}},
                 "LL",
                 {7.5, 3.5},
                 {-3, -4, -2, -5},
                 {0, 0, 0, 0},
                 {3, 3, 3, 3},
                 1,
                 "IIII"};
}

TEST(TableauRowCuts, CombinedRowIsTheTableauRowOfItsBasicColumn) {
  TableauFixture f;
  f.build(cut_row_mip(), false);
  f.mip.model->simplex_params->lp_scale = 1;
  const char senses[] = {'L', 'L'};
  const int begin[] = {0, 4, 6};
  const int columns[] = {0, 1, 2, 3, 0, 1};
  const double values[] = {1, 1, 1, 1, 1, 1}, rhs[] = {2.5, 1};
  ASSERT_EQ(cutpool_add_cuts(f.mip.model, 2, nullptr, senses, begin, values, columns, rhs, 0), 0);
  const int inactive = 1;
  ASSERT_EQ(cutpool_deactivate_cuts(f.mip.model, 1, &inactive), 0);
  f.solve_again();
  f.read_basis();
  const int n = f.mip.cols(), rows = f.mip.rows() + f.pool_size();
  // The positions are those of the basis query (which leaves the detached cut rows out).
  std::vector<int> query_cols(n), query_rows(f.mip.rows());
  ASSERT_EQ(query_basis(f.mip.model, query_cols.data(), query_rows.data()), 0);
  for (int j = 0; j < n; ++j) EXPECT_EQ(std::max(query_cols[j], -1), std::max(f.col_status[j], -1));
  for (int i = 0; i < f.mip.rows(); ++i)
    EXPECT_EQ(std::max(query_rows[i], -1), std::max(f.row_status[i], -1));
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> value(-2, 5);
  int checked = 0;
  for (int g = 0; g < n; ++g) {
    if (f.col_status[g] < 0) continue;
    std::vector<int32_t> mrows(rows);
    std::vector<double> mult(rows);
    int32_t count = 0;
    ASSERT_EQ(divbandb_tableau_row_multipliers(&f.mip.ctx, f.col_status[g], &count, mrows.data(),
                                               mult.data()),
              0);
    for (int attempt : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "column " << g << " attempt " << attempt);
      TableauRowCall call = f.row_call();
      call.column = g;
      call.attempt = attempt;
      TableauRow row;
      ASSERT_GT(divbandb_combine_tableau_row(&call, count, mrows.data(), mult.data(), &row), 0);
      if (attempt == 0) {
        ++checked;
        bool has_g = false;
        for (int k = 0; k < row.count; ++k) {
          if (row.idx[k] == g) {
            has_g = true;
            EXPECT_NEAR(row.coefs[k], 1, 1e-9);
          } else {
            EXPECT_FALSE(is_basic(f, row.idx[k]) && std::fabs(row.coefs[k]) > 1e-9) << row.idx[k];
          }
        }
        EXPECT_TRUE(has_g);
        // At the vertex the row gives the basic column's value.
        EXPECT_NEAR(row.rhs - f.mip.ctx.relax.snapshot.x[g], 0, 1e-9);
      }
      // Every combination is an identity: it holds at any point.
      for (int trial = 0; trial < 5; ++trial) {
        std::vector<double> x(n);
        for (double &v : x) v = value(gen);
        double lhs = 0;
        for (int k = 0; k < row.count; ++k) lhs += row.coefs[k] * entry_value(f, row.idx[k], x);
        EXPECT_NEAR(lhs, row.rhs, 1e-9);
      }
      for (int j = 0; j < n; ++j) EXPECT_EQ(f.buf.ints[j], 0) << "marks cleared";
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(TableauRowCuts, VariantMultipliersRoundTowardTheirRowsDirection) {
  const struct {
    double u;
    int sense;
    double alpha, beta;
  } cases[] = {
      {2.3, -1, 0.3, 0.7}, {2.3, 1, -0.7, -0.3}, {2.3, 0, 2.3, 2.3},   {3, -1, 0, 0},
      {3, 1, 0, 0},        {-1.6, -1, 0.4, 0.6}, {2.9999995, 1, 0, 0}, {-0.25, 1, -0.25, -0.75},
  };
  for (const auto &c : cases) {
    double alpha = 9, beta = 9;
    divbandb_variant_multipliers(c.u, c.sense, 1e-6, 1e-10, &alpha, &beta);
    EXPECT_NEAR(alpha, c.alpha, 1e-6) << c.u << " " << c.sense;
    EXPECT_NEAR(beta, c.beta, 1e-6) << c.u << " " << c.sense;
  }
}

// Random pure-integer MIPs (all slacks integral): the Gomory cuts of every fractional basic
// column's tableau row hold for every integer point, and a cut added to the pool cuts off the
// vertex it was made at. With cut-level bit 0x4000 (only the mixed-integer rounding adds) a
// strong cut goes to the held cut instead of the pool.
TEST(TableauRowCuts, GomoryCutsHoldAndCutOffTheVertex) {
  for (int bits : {0x100 | 0x200 | 0x400, 0x4000}) {
    SCOPED_TRACE(bits);
    int added = 0, held = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      DenseLp lp = oracle_random_mip(seed, 5, 0, 4);
      for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = -1.0 - double((seed + j) % 3);
      TableauFixture f;
      f.build(lp);
      f.read_basis();
      const std::vector<double> vertex = f.mip.ctx.relax.snapshot.x;
      const int rows = f.mip.rows();
      for (int g = 0; g < f.mip.cols(); ++g) {
        const double frac = vertex[g] - std::floor(vertex[g]);
        if (f.col_status[g] < 0 || frac < 1e-3 || frac > 1 - 1e-3) continue;
        std::vector<int32_t> mrows(rows);
        std::vector<double> mult(rows);
        int32_t count = 0;
        ASSERT_EQ(divbandb_tableau_row_multipliers(&f.mip.ctx, f.col_status[g], &count,
                                                   mrows.data(), mult.data()),
                  0);
        TableauRowCall call = f.row_call(bits);
        call.column = g;
        const int before = f.pool_size();
        const int r = divbandb_gomory_cuts(&call, count, mrows.data(), mult.data());
        EXPECT_NE(r, kTableauNoRoom);
        EXPECT_EQ(f.mip.ctx.relax.snapshot.x, vertex) << "the point is restored";
        if (r == kTableauTaken) {
          ASSERT_EQ(f.pool_size(), before + 1);
          const OracleCut cut = oracle_pool_cuts(f.mip.model).back();
          EXPECT_GT(oracle_violation(cut, vertex), 0) << "cuts off the vertex";
          ++added;
        }
        held += r == kTableauCutAdded;
      }
      EXPECT_EQ(f.pool_verdict(), "");
      if (f.held.cut.sense != 0) {
        OracleCut cut;
        cut.cols.assign(f.held.cut.cols, f.held.cut.cols + f.held.cut.nnz);
        cut.coefs.assign(f.held.cut.coefs, f.held.cut.coefs + f.held.cut.nnz);
        cut.sense = f.held.cut.sense > 0 ? 'L' : 'G';
        cut.rhs = f.held.cut.rhs;
        EXPECT_TRUE(oracle_check_cut(lp, cut, lp.lower, lp.upper).valid) << "held cut";
        EXPECT_GT(oracle_violation(cut, vertex), 0) << "held cut cuts off the vertex";
      }
    }
    if (bits & 0x4000) {
      EXPECT_EQ(added, 0);
      EXPECT_GT(held, 5);
    } else {
      EXPECT_GT(added, 5) << "the fuzz reaches the pool";
    }
  }
}

// The odd cycle x0 + x1 <= 1, x1 + x2 <= 1, x0 + x2 <= 1 over binaries, the first row a packing
// row over more binaries y: the relaxation's vertex is x0 = x1 = x2 = 0.5, y = 0. The rows' sum
// with multipliers 0.5 is a 0-1 row (every slack has range 1) of 6 + |y| entries. Its Gomory cut
// x0 + x1 + x2 <= 1 (violation 0.5) is set aside as weak under the minimum violation 0.6, so the
// combined row goes on to the row methods with only the cover bits given: up to 2,000 entries
// the lifted cover finds the clique cut again; past them a combined row skips the covers and the
// flow path, whichever way it was combined.
TEST(TableauRowCuts, CombinedRowsPastTwoThousandEntriesSkipTheCovers) {
  const struct {
    int entries;
    bool lifted;
  } cases[] = {{2000, true}, {2001, false}};
  for (const auto &c : cases) {
    const int n = c.entries - 3;
    SCOPED_TRACE(c.entries);
    DenseLp lp;
    lp.a.assign(3, std::vector<double>(n, 0));
    lp.a[0][0] = lp.a[0][1] = lp.a[1][1] = lp.a[1][2] = lp.a[2][0] = lp.a[2][2] = 1;
    for (int j = 3; j < n; ++j) lp.a[0][j] = 1;
    lp.types = "LLL";
    lp.rhs = {1, 1, 1};
    lp.costs.assign(n, 0.01);
    lp.costs[0] = lp.costs[1] = lp.costs[2] = -1;
    lp.lower.assign(n, 0);
    lp.upper.assign(n, 1);
    lp.var_types.assign(n, 'I');
    TableauFixture f;
    f.build(lp);
    // The set-up caps a packing row's slack at 1.
    f.mip.ctx.structure.row_slack_cap.assign(3, 1);
    f.read_basis();
    for (int j = 0; j < 3; ++j) ASSERT_NEAR(f.mip.ctx.relax.snapshot.x[j], 0.5, 1e-9);
    const int rows[] = {0, 1, 2};
    const double mult[] = {0.5, 0.5, 0.5};
    TableauRowCall call = f.row_call(0x8 | 0x4);
    call.column = 0;
    call.min_violation = 0.6;
    EXPECT_EQ(divbandb_tableau_row_cuts(&call, 3, rows, mult), kTableauNothing);
    EXPECT_EQ(f.pool_size(), 0);
    if (c.lifted) {
      EXPECT_STREQ(f.scratch.cut.tag, "LIFT");
      ASSERT_EQ(f.scratch.cut.sense, 1);
      EXPECT_NEAR(f.scratch.cut.rhs, 1, 1e-9);
    } else {
      EXPECT_EQ(f.scratch.cut.sense, 0) << "a method ran: " << f.scratch.cut.tag;
    }
  }
}

// Rows whose plain combination cancels on every column can still give a Gomory cut: the row
// 2 x0 + x1 >= 1 written twice, the second time negated as -2 x0 - x1 <= -1, with multipliers
// 0.5 sums to 0 = 0 - slacks, while both variant rows read 2 x0 + x1 >= 1, whose rounding
// x0 + x1 >= 1 cuts off the vertex (0.5, 0). The cut goes to the pool and is counted among the
// Gomory cuts.
TEST(TableauRowCuts, GomoryCutOfACancellingCombinationIsCounted) {
  const DenseLp lp{{{2, 1}, {-2, -1}}, "GL", {1, -1}, {1, 1}, {0, 0}, {1, 1}, 1, "II"};
  TableauFixture f;
  f.build(lp);
  f.read_basis();
  ASSERT_NEAR(f.mip.ctx.relax.snapshot.x[0], 0.5, 1e-9);
  const int rows[] = {0, 1};
  const double mult[] = {0.5, 0.5};
  TableauRowCall call = f.row_call(0x100 | 0x200 | 0x400);
  call.column = 0;
  EXPECT_EQ(divbandb_tableau_row_cuts(&call, 2, rows, mult), kTableauTaken);
  EXPECT_EQ(f.scratch.cut.nnz, 0) << "the plain combination is empty";
  ASSERT_EQ(f.pool_size(), 1);
  EXPECT_EQ(f.pool_verdict(), "");
  EXPECT_GT(oracle_violation(oracle_pool_cuts(f.mip.model).back(), f.mip.ctx.relax.snapshot.x),
            0.4);
  EXPECT_EQ(f.stats.gomory_cuts, 1u);
}

// A column bounded only above (lower bound -1e30, the row x0 >= l0 in its place) is reflected
// for the rounding of the variant rows: the model's bound and the point hold their values again
// afterwards, and the cuts hold for every integer point (x0 enumerated from l0).
TEST(TableauRowCuts, ReflectedColumnsAreRestored) {
  int tried = 0, reflected = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    DenseLp box = oracle_random_mip(seed, 4, 0, 3);
    for (size_t j = 0; j < box.costs.size(); ++j) box.costs[j] = j == 0 ? 1.0 : -1.0 - double(j);
    box.a.push_back({1, 0, 0, 0});
    box.types += 'G';
    box.rhs.push_back(box.lower[0]);
    DenseLp lp = box;
    lp.lower[0] = -1e30;
    TableauFixture f;
    f.build(lp);
    f.read_basis();
    const std::vector<double> lower = f.mip.lower();
    reflected += lower[0] <= -1e30;
    const std::vector<double> vertex = f.mip.ctx.relax.snapshot.x;
    const int rows = f.mip.rows();
    for (int g = 0; g < f.mip.cols(); ++g) {
      const double frac = vertex[g] - std::floor(vertex[g]);
      if (f.col_status[g] < 0 || frac < 1e-3 || frac > 1 - 1e-3) continue;
      std::vector<int32_t> mrows(rows);
      std::vector<double> mult(rows);
      int32_t count = 0;
      ASSERT_EQ(divbandb_tableau_row_multipliers(&f.mip.ctx, f.col_status[g], &count, mrows.data(),
                                                 mult.data()),
                0);
      TableauRowCall call = f.row_call(0x100 | 0x200 | 0x400);
      call.column = g;
      divbandb_gomory_cuts(&call, count, mrows.data(), mult.data());
      ++tried;
      EXPECT_EQ(f.mip.lower(), lower);
      EXPECT_EQ(f.mip.ctx.relax.snapshot.x, vertex);
    }
    for (const OracleVerdict &v :
         oracle_check_cuts(box, oracle_pool_cuts(f.mip.model), box.lower, box.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid);
    }
  }
  EXPECT_GT(tried, 5);
  EXPECT_GT(reflected, 3) << "columns without a lower bound met";
}

}  // namespace
