// Rows lent to a restricted sub-MIP: on random small MIPs (both senses, the solve's pool with a
// cut, its rows lent to the relaxation or not) a sub-MIP given a random 'E', 'G' or 'L' row
// ends at the enumerated optimum of the model with that row, every point it offers satisfies
// the row, and afterwards the model has its own rows, coefficients, pool and row lending as
// before.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/heuristics/submip_restricted.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"
#include "zunka.h"

namespace {

// The model's rows and coefficients, column by column, as the solve sees them.
struct ModelRows {
  int rows = 0, nonzeros = 0, appended = 0;
  std::vector<int> entry_rows;
  std::vector<double> entry_values, rhs;
  std::string types;
  bool operator==(const ModelRows &o) const {
    return rows == o.rows && nonzeros == o.nonzeros && appended == o.appended &&
           entry_rows == o.entry_rows && entry_values == o.entry_values && rhs == o.rhs &&
           types == o.types;
  }
};

ModelRows rows_of(const SolverModel *model) {
  ModelRows r;
  r.rows = model->num_rows;
  r.nonzeros = model->num_nz;
  r.appended = model->cuts_appended;
  for (int j = 0; j < model->num_cols; ++j)
    for (int k = 0; k < model->col_len[j]; ++k) {
      r.entry_rows.push_back(model->a_rows[model->col_begin[j] + k]);
      r.entry_values.push_back(model->a_values[model->col_begin[j] + k]);
    }
  r.rhs.assign(model->rhs, model->rhs + model->num_rows);
  r.types.assign(model->con_types, model->con_types + model->num_rows);
  return r;
}

double activity(const std::vector<double> &row, const std::vector<double> &x) {
  double a = 0;
  for (size_t j = 0; j < row.size(); ++j) a += row[j] * x[j];
  return a;
}

bool holds(const std::vector<double> &row, char sense, double rhs, const std::vector<double> &x) {
  const double a = activity(row, x);
  return sense == 'E'   ? std::fabs(a - rhs) < 1e-6
         : sense == 'G' ? a >= rhs - 1e-6
                        : a <= rhs + 1e-6;
}

struct LentRowsRun : HeuristicContextRun {
  void start_with_pool_cut(const DenseLp &dense, bool lend_pool_rows) {
    ASSERT_NO_FATAL_FAILURE(start(dense));
    const int begin[2] = {0, 1}, column = 0;
    const double one = 1, rhs = lp.upper[0];
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
    if (lend_pool_rows) {
      model->cut_rows_flag = 1;
      ASSERT_EQ(cutpool_attach_rows(model), 0);
      ASSERT_EQ(model->cuts_appended, 1);
    }
  }
};

TEST_F(LentRowsRun, SubMipObeysTheLentRowAndGivesItBack) {
  int solved = 0, infeasible = 0, binding = 0;
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    DenseLp dense = search_test_mip(seed, 7, 4, 3, 5, 9);
    dense.sense = seed % 2 ? 1 : -1;
    const int n = static_cast<int>(dense.costs.size());
    std::vector<std::vector<double>> points;
    double free_best = 1e30;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double obj) {
                                points.push_back(x);
                                free_best = std::min(free_best, obj);
                              });
    if (points.empty()) continue;
    // A row through a feasible point: an equation, or an inequality that point meets exactly.
    std::mt19937 rng(seed);
    std::vector<double> row(n);
    for (double &a : row) a = static_cast<double>(static_cast<int>(rng() % 5) - 2);
    const char sense = "EGL"[seed % 3];
    const double rhs = activity(row, points[rng() % points.size()]);
    DenseLp with_row = dense;
    with_row.a.push_back(row);
    with_row.types.push_back(sense);
    with_row.rhs.push_back(rhs);
    const double best = enumerated_optimum(with_row, dense.lower, dense.upper);
    ASSERT_LT(best, 1e30);
    binding += best > free_best + 1e-9;

    ASSERT_NO_FATAL_FAILURE(start_with_pool_cut(dense, seed % 4 < 2));
    const ModelRows before = rows_of(model);
    const HeuristicVisibleState state = visible_state();
    SubMipLentRows lent;
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < n; ++j)
      if (row[j] != 0) cols.push_back(j), coefs.push_back(row[j]);
    lent.add(sense, rhs, static_cast<int>(cols.size()), cols.data(), coefs.data());

    std::vector<double> saved_point(n);
    int error = 0, exhausted = 0, optimal = 0, stopped = 0, none = 0, improved = 0, presolved = 0;
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 0, &error,
                                   &exhausted, &optimal, &stopped, &none, &improved, &presolved,
                                   nullptr, nullptr, nullptr, 0, nullptr, &lent);
    EXPECT_EQ(error, 0) << seed;
    EXPECT_TRUE(rows_of(model) == before) << seed << ": the model's rows come back";
    EXPECT_TRUE(visible_state() == state) << seed;
    ASSERT_EQ(ctx.outcome.mip_status, 3) << seed << " sense " << sense;
    EXPECT_NEAR(incumbent_min_objective(), best, 1e-6) << seed;
    EXPECT_TRUE(holds(row, sense, rhs, incumbent_point())) << seed;
    EXPECT_EQ(mip_point_violation(dense, incumbent_point()), "") << seed;
    EXPECT_EQ(exhausted, 1) << seed;
    ++solved;

    // With the best point of the row as incumbent, a second row that no point of the model
    // meets: the sub-MIP searches its region to its end (the incumbent stands) and the rows come
    // back again.
    SubMipLentRows none_left;
    none_left.add(sense, rhs, static_cast<int>(cols.size()), cols.data(), coefs.data());
    const int first = 0;
    const double one = 1, beyond = dense.upper[0] + 1;
    none_left.add('G', beyond, 1, &first, &one);
    exhausted = optimal = improved = 0;
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 0, &error,
                                   &exhausted, &optimal, &stopped, &none, &improved, &presolved,
                                   nullptr, nullptr, nullptr, 0, nullptr, &none_left);
    EXPECT_EQ(error, 0) << seed;
    EXPECT_NE(exhausted, 0) << seed;
    EXPECT_EQ(improved, 0) << seed;
    EXPECT_TRUE(rows_of(model) == before) << seed;
    EXPECT_NEAR(incumbent_min_objective(), best, 1e-6) << seed;
    infeasible += exhausted != 0;
  }
  EXPECT_GT(solved, 30);
  EXPECT_GT(binding, 10);
  EXPECT_EQ(infeasible, solved);
}

// A pool cut lent with another sense; a pool without the cut lends nothing; rows are lent only
// to a model whose pool is set aside.
TEST_F(LentRowsRun, PoolCutsAreCopiedWithTheirSense) {
  ASSERT_NO_FATAL_FAILURE(start_with_pool_cut(search_test_mip(3, 6, 3, 3, 5, 9), false));
  SubMipLentRows lent;
  EXPECT_TRUE(lent.add_pool_cut(model, 0, 'E'));
  EXPECT_TRUE(lent.add_pool_cut(model, 0, 0));
  EXPECT_FALSE(lent.add_pool_cut(model, 1, 'E'));
  ASSERT_EQ(lent.count(), 2);
  EXPECT_EQ(lent.senses, (std::vector<char>{'E', 'L'}));
  EXPECT_EQ(lent.rhs, (std::vector<double>{lp.upper[0], lp.upper[0]}));
  EXPECT_EQ(lent.begin, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(lent.columns, (std::vector<int>{0, 0}));
  // A model that has a pool of its own is lent nothing: the sub-MIP must not run.
  const ModelRows before = rows_of(model);
  EXPECT_EQ(submip_lend_rows(model, &lent), ZKERR_INTERNAL_ERROR);
  EXPECT_TRUE(rows_of(model) == before);
  EXPECT_EQ(submip_lend_rows(model, nullptr), 0);
  EXPECT_TRUE(rows_of(model) == before);
}

}  // namespace
