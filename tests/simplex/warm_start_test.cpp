// Warm restarts after edits written into the model in place, with the work record's marks set as
// the bound, right-hand side and cost modifiers set them between the nodes of a search: each
// re-solve must reach the same optimum as a cold solve of the edited model, and usually in few
// iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/model_access.h"
#include "tests/support/tiny_lp.h"

namespace {

// A deterministic generator (fixed seed; the seed goes into the failure messages).
struct Random {
  unsigned state;
  unsigned next() { return state = state * 1103515245u + 12345u; }
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<unsigned>(n)); }
};

struct WarmStartTest : ModelFixture {
  static constexpr int kRows = 40;
  static constexpr int kCols = 60;

  // Tightens column j's upper bound to `value` in the model, with the work's marks and status set
  // as the bound modifier sets them.
  void set_upper(int j, double value) {
    write_in_place(model, ModelArray::kUpper, j, value);
    bounds_changed(j);
  }
  void set_lower(int j, double value) {
    write_in_place(model, ModelArray::kLower, j, value);
    bounds_changed(j);
  }
  void bounds_changed(int j) {
    SimplexWork *w = model->simplex_work;
    double lower, upper;
    simplex_var_bounds(w, j, &lower, &upper);
    if (w->status[j] < 0 && lower == upper) w->status[j] = kWorkFixed;
    w->data_changed = 1;
  }
  void set_rhs(int i, double value) {
    write_in_place(model, ModelArray::kRhs, i, value);
    model->simplex_work->data_changed = model->simplex_work->rhs_changed = 1;
  }
  void set_cost(int j, double value) {
    write_in_place(model, ModelArray::kObjective, j, value);
    model->simplex_work->data_changed = 1;
  }

  // The optimum of the model as it now stands, by a cold solve of a copy.
  double cold_optimum(int *status) {
    int error = 0;
    SolverModel *copy = ZKcreateModel(env, &error);
    TinyLp lp = random_lp(kRows, kCols, 3);
    for (int j = 0; j < kCols; ++j) {
      lp.lower[j] = model->lower[j];
      lp.upper[j] = model->upper[j];
      lp.cost[j] = model->obj_coef[j];
    }
    for (int i = 0; i < kRows; ++i) lp.rhs[i] = model->rhs[i];
    EXPECT_EQ(load_tiny_lp(copy, lp), 0);
    EXPECT_EQ(ZKoptimize(copy, 2, status), 0);
    double objective = copy->lp_solution->pobj;
    ZKdeleteModel(&copy);
    return objective;
  }
};

TEST_F(WarmStartTest, EditsInPlaceReSolveToTheColdOptimum) {
  for (int method : {2, 1}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, random_lp(kRows, kCols, 3)), 0);
    ASSERT_EQ(ZKoptimize(model, method, nullptr), 0);
    Random random{17u + static_cast<unsigned>(method)};
    double warm_iterations = 0;
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE("method " + std::to_string(method) + " step " + std::to_string(step));
      int j = random.below(kCols);
      switch (random.below(4)) {
        case 0:
          set_upper(j, model->upper[j] > 0 ? std::floor(model->upper[j] / 2) : model->upper[j]);
          break;
        case 1:
          set_lower(j, std::min(model->upper[j], model->lower[j] + 1.0));
          break;
        case 2:
          set_rhs(random.below(kRows), 50.0 + random.below(200));
          break;
        default:
          set_cost(j, 1.0 + random.below(1000) / 100.0);
          break;
      }
      int warm_status = -1, cold_status = -1;
      ASSERT_EQ(ZKoptimize(model, method, &warm_status), 0);
      double cold = cold_optimum(&cold_status);
      ASSERT_EQ(warm_status, cold_status);
      if (cold_status == kSolStatusBasicOptimal) {
        EXPECT_NEAR(model->lp_solution->pobj, cold, 1e-7 * (1 + std::fabs(cold)));
        EXPECT_LE(model->lp_solution->pinfeas, 1e-7);
      }
      warm_iterations += model->lp_solution->sim_iters;
    }
    // A warm restart after one edit takes a handful of iterations, not a cold solve's.
    EXPECT_LT(warm_iterations / 40, 15) << method;
  }
}

// A dive and its way back through the public modifiers, as the branch-and-bound moves between
// nodes: each step tightens or frees a few columns' bounds (a lower bound to minus infinity makes
// the record hold the column negated), the way back restores them in reverse order, and a cost
// change now and then sends every column. The engine is kept throughout; each re-solve must
// match a cold solve of the model as it stands, with a point inside the node's bounds.
TEST_F(WarmStartTest, BoundMovesThroughTheModifiersReachTheKeptEngine) {
  ASSERT_EQ(load_tiny_lp(model, random_lp(kRows, kCols, 3)), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  struct Move {
    int col;
    bool lower_side;
    double old_value;
  };
  std::vector<Move> path;
  Random random{29u};
  auto set_bound = [&](int j, bool lower_side, double value) {
    path.push_back({j, lower_side, lower_side ? model->lower[j] : model->upper[j]});
    ASSERT_EQ(lower_side ? ZKmodifyLowerBounds(model, 1, &j, &value)
                         : ZKmodifyUpperBounds(model, 1, &j, &value),
              0);
  };
  auto check_against_cold = [&](const std::string &where) {
    SCOPED_TRACE(where);
    int warm_status = -1, cold_status = -1;
    ASSERT_EQ(ZKoptimize(model, 2, &warm_status), 0);
    ASSERT_EQ(model->simplex_work, work);  // re-solved in the same engine
    const double cold = cold_optimum(&cold_status);
    ASSERT_EQ(warm_status, cold_status);
    if (cold_status != kSolStatusBasicOptimal) return;
    EXPECT_NEAR(model->lp_solution->pobj, cold, 1e-7 * (1 + std::fabs(cold)));
    for (int j = 0; j < kCols; ++j) {
      EXPECT_GE(model->lp_solution->x[j], model->lower[j] - 1e-7) << j;
      EXPECT_LE(model->lp_solution->x[j], model->upper[j] + 1e-7) << j;
    }
  };
  for (int step = 0; step < 24; ++step) {
    const int j = random.below(kCols);
    const double x = model->lp_solution->x[j];
    switch (random.below(4)) {
      case 0:
        set_bound(j, false, std::floor(x / 2));
        break;
      case 1:
        set_bound(j, true, std::min(model->upper[j], std::ceil(x) + 1.0));
        break;
      case 2:
        set_bound(j, true, -kInf);  // only the upper bound left
        break;
      default:
        set_bound(j, true, std::min(model->upper[j], 2.0));
        set_bound(j, false, model->lower[j]);  // fixed
        break;
    }
    if (step % 7 == 6) {
      const double cost = 0.5 + random.below(100) / 10.0;
      ASSERT_EQ(ZKmodifyObjective(model, 1, &j, &cost), 0);
    }
    check_against_cold("down, step " + std::to_string(step));
  }
  while (!path.empty()) {
    const Move m = path.back();
    path.pop_back();
    int j = m.col;
    ASSERT_EQ(m.lower_side ? ZKmodifyLowerBounds(model, 1, &j, &m.old_value)
                           : ZKmodifyUpperBounds(model, 1, &j, &m.old_value),
              0);
    check_against_cold("back, " + std::to_string(path.size()) + " moves left");
  }
}

TEST_F(WarmStartTest, TheFactorizationIsKeptAndReportedBetweenRuns) {
  ASSERT_EQ(load_tiny_lp(model, random_lp(kRows, kCols, 3)), 0);
  EXPECT_EQ(advanced_basis_is_factored(model), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  EXPECT_EQ(advanced_basis_is_factored(model), 1);
  const SimplexWork *w = model->simplex_work;
  // Basis positions and the basic list agree, and the solution record reports the positions.
  for (int p = 0; p < w->num_rows; ++p) {
    int v = w->basic[p];
    EXPECT_EQ(w->status[v], p);
    const int32_t code = v < w->num_cols ? model->lp_solution->col_basis[v]
                                         : model->lp_solution->row_basis[v - w->num_cols];
    EXPECT_EQ(code, p);
  }
  model->simplex_work->basis_invalid = 1;
  EXPECT_EQ(advanced_basis_is_factored(model), 0);
  ZKfreeSolverMemory(model);
  EXPECT_EQ(advanced_basis_is_factored(model), 0);
  EXPECT_EQ(advanced_basis_is_factored(nullptr), 0);
}

TEST_F(WarmStartTest, RestartingTheClockMovesBothStartStamps) {
  ASSERT_EQ(load_tiny_lp(model, random_lp(kRows, kCols, 3)), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  model->lp_solution->start = {1, 0};
  model->simplex_work->start = {1, 0};
  simplex_restart_clock(model);
  PackedTimeStamp now = tstamp_now();
  EXPECT_LE(tstamp_seconds(tstamp_diff(&now, &model->lp_solution->start)), 1.0);
  EXPECT_EQ(model->simplex_work->start.seconds, model->lp_solution->start.seconds);
}

}  // namespace
