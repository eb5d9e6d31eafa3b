// Warm starts after changes: every netlib LP of the public test set is solved, one change is
// made through the modifiers (a basic column's bound tightened, a right-hand side moved, a cost
// changed, a row type switched), and the dual simplex solves it again from the patched simplex
// work. The warm solve must reach the optimum of a cold solve of the changed model (the same
// model read afresh, changed the same way, solved from scratch) in a small fraction of the
// cold solve's iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"

namespace {

const char *const kNetlib[] = {
    "netlib/afiro.mps.gz",   "netlib/adlittle.mps.gz", "netlib/blend.mps.gz",
    "netlib/sc50a.mps.gz",   "netlib/sc50b.mps.gz",    "netlib/sc105.mps.gz",
    "netlib/kb2.mps.gz",     "netlib/share2b.mps.gz",  "netlib/share1b.mps.gz",
    "netlib/israel.mps.gz",  "netlib/stocfor1.mps.gz", "netlib/recipe.mps.gz",
    "netlib/boeing2.mps.gz", "netlib/scagr7.mps.gz",   "netlib/lotfi.mps.gz",
};

constexpr int kDual = 2;

// A change made through the public modifiers, chosen from the model's first optimum.
using Change = std::function<void(SolverModel *)>;

struct WarmStartTest : ModelFixture, ::testing::WithParamInterface<const char *> {
  void SetUp() override {
    ModelFixture::SetUp();
    int error = 0;
    cold = ZKcreateModel(env, &error);
    ASSERT_NE(cold, nullptr);
  }

  void read(SolverModel *m, const std::string &file) {
    std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(m, path.c_str(), 1), 0) << file;
  }

  // The first basic structural column strictly inside finite-or-not bounds, with its value.
  int basic_column(double *value) const {
    const LpSolution *sol = model->lp_solution;
    for (int j = 0; j < model->num_cols; ++j) {
      if (sol->col_basis[j] < 0) continue;
      double x = sol->x[j];
      if (x > model->lower[j] + 1e-3 && std::fabs(x) > 1e-3) {
        *value = x;
        return j;
      }
    }
    return -1;
  }

  // The first row of a type in `types` whose slack is nonbasic: a row that holds.
  int active_row(const char *types) const {
    const LpSolution *sol = model->lp_solution;
    for (int i = 0; i < model->num_rows; ++i)
      if (std::strchr(types, model->con_types[i]) && sol->row_basis[i] < 0) return i;
    return -1;
  }

  // The inequality nearest to holding among those that do not (else the first inequality).
  int nearly_active_row() const {
    const LpSolution *sol = model->lp_solution;
    int best = -1;
    double best_gap = 0.0;
    for (int i = 0; i < model->num_rows; ++i) {
      if (!std::strchr("LG", model->con_types[i]) || sol->row_basis[i] < 0) continue;
      double gap = std::fabs(sol->slacks[i]) / (1.0 + std::fabs(model->rhs[i]));
      if (gap > 1e-9 && (best < 0 || gap < best_gap)) {
        best = i;
        best_gap = gap;
      }
    }
    for (int i = 0; i < model->num_rows && best < 0; ++i)
      if (std::strchr("LG", model->con_types[i])) best = i;
    return best;
  }

  // A nonbasic column whose reduced cost keeps it at its bound, or else a basic one.
  int priced_column() const {
    const LpSolution *sol = model->lp_solution;
    for (int j = 0; j < model->num_cols; ++j)
      if (sol->col_basis[j] < 0 && std::fabs(sol->dj[j]) > 1e-6) return j;
    for (int j = 0; j < model->num_cols; ++j)
      if (sol->col_basis[j] >= 0) return j;
    return -1;
  }

  // Solves `file`, applies `change` to the solved model and to a fresh read of the file, solves
  // both with the dual simplex and compares: the warm solve takes at most 1 / `fraction` of the
  // cold solve's iterations. A model that holds a basis resolves without presolve, so the cold
  // solve runs without it too: the same simplex, from the slack basis.
  void check(const std::string &file, const Change &change, int fraction = 4) {
    SCOPED_TRACE(file);
    read(model, file);
    read(cold, file);
    ASSERT_EQ(ZKsetModelIntParameter(cold, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, kDual, &status), 0);
    ASSERT_EQ(status, kSolStatusBasicOptimal);
    change(model);
    change(cold);
    ASSERT_NE(model->simplex_work, nullptr) << "the change released the simplex work";
    int warm_status = 0, cold_status = 0;
    ASSERT_EQ(ZKoptimize(model, kDual, &warm_status), 0);
    ASSERT_EQ(ZKoptimize(cold, kDual, &cold_status), 0);
    ASSERT_EQ(warm_status, cold_status);
    const LpSolution *warm = model->lp_solution, *fresh = cold->lp_solution;
    if (cold_status == kSolStatusBasicOptimal) {
      EXPECT_NEAR(warm->pobj, fresh->pobj, 1e-7 * (1.0 + std::fabs(fresh->pobj)));
    }
    EXPECT_LE(warm->sim_iters * fraction, fresh->sim_iters + fraction)
        << "warm " << warm->sim_iters << " cold " << fresh->sim_iters;
    ZKdeleteModel(&cold);
    int error = 0;
    cold = ZKcreateModel(env, &error);
    ZKdeleteModel(&model);
    model = ZKcreateModel(env, &error);
  }

  SolverModel *cold = nullptr;
  zktest::TempFolder dir;
};

TEST_P(WarmStartTest, TighteningABasicColumnsBoundResolvesWarm) {
  int column = -1;
  double value = 0.0;
  check(GetParam(), [&](SolverModel *m) {
    // The column is chosen on the solved model; the fresh model takes the same change.
    if (m == model) column = basic_column(&value);
    ASSERT_GE(column, 0);
    double lower = m->lower[column];
    double bound =
        lower > -1e30 ? lower + 0.9 * (value - lower) : value - 0.1 * (1.0 + std::fabs(value));
    ASSERT_EQ(ZKmodifyUpperBounds(m, 1, &column, &bound), 0);
  });
}

TEST_P(WarmStartTest, MovingAnActiveRightHandSideResolvesWarm) {
  int row = -1;
  check(GetParam(), [&](SolverModel *m) {
    if (m == model) row = active_row("LGE");
    ASSERT_GE(row, 0);
    double step = 0.01 * (1.0 + std::fabs(m->rhs[row]));
    double rhs = m->rhs[row] + (m->con_types[row] == 'L' ? -step : step);
    ASSERT_EQ(ZKmodifyRHS(m, 1, &row, &rhs), 0);
  });
}

TEST_P(WarmStartTest, PricingAColumnInResolvesWarm) {
  int column = -1;
  double cost = 0.0;
  check(GetParam(), [&](SolverModel *m) {
    if (m == model) {
      column = priced_column();
      ASSERT_GE(column, 0);
      const double dj = m->lp_solution->dj[column];
      cost = dj != 0.0 ? m->obj_coef[column] - 1.5 * dj
                       : m->obj_coef[column] + 0.1 * (1.0 + std::fabs(m->obj_coef[column]));
    }
    ASSERT_EQ(ZKmodifyObjective(m, 1, &column, &cost), 0);
  });
}

TEST_P(WarmStartTest, MakingAnInactiveRowAnEquationResolvesWarm) {
  int row = -1;
  check(
      GetParam(),
      [&](SolverModel *m) {
        if (m == model) row = nearly_active_row();
        ASSERT_GE(row, 0);
        const char type = 'E';
        ASSERT_EQ(ZKmodifyConstraintType(m, 1, &row, &type), 0);
      },
      2);
}

INSTANTIATE_TEST_SUITE_P(Netlib, WarmStartTest, ::testing::ValuesIn(kNetlib), zktest::ParamName());

}  // namespace
