// The simplex engine reads a linear model's matrix in place instead of copying it. The model's
// entries must come out of every kind of run exactly as they went in, stay the same while the
// engine runs, and the engine must let go of them before the model moves them (more storage, new
// gaps, closed gaps), so that a warm solve afterwards never reads freed or shifted entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/solution_records.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"
#include "tests/simplex/engine_lp.h"
#include "tests/support/public_lps.h"

namespace {

// The model's entries, slot by slot.
struct Entries {
  std::vector<int32_t> rows;
  std::vector<double> values;
  bool operator==(const Entries &) const = default;
};

Entries entries_of(const SolverModel *model) {
  const int32_t used = model->col_begin[model->num_cols];
  return {{model->a_rows, model->a_rows + used}, {model->a_values, model->a_values + used}};
}

// Counts the callbacks that found the entries as they were before the solve.
struct Watch {
  Entries before;
  int calls = 0;
  int changed = 0;
};

int compare_entries(SolverModel *model, int, void *data) {
  auto *watch = static_cast<Watch *>(data);
  ++watch->calls;
  if (!(entries_of(model) == watch->before)) ++watch->changed;
  return 0;
}

struct LentMatrixTest : PublicLpFixture {
  double solve(int method) {
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, method, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal) << method;
    return model->lp_solution->pobj;
  }
  // The optimum of the model as it stands, from a record built afresh (and held afterwards).
  double cold_optimum() {
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 1), 0);
    const double objective = solve(2);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 0), 0);
    return objective;
  }
};

// Dual and primal simplex, scaled and unscaled, and the barrier with its crossover: the
// optimum is the published one and the entries never change, neither during the runs (seen
// from the progress callback) nor after them.
TEST_F(LentMatrixTest, EveryRunLeavesTheModelsEntriesAsTheyWere) {
  for (const char *file :
       {"netlib/boeing2.mps.gz", "netlib/israel.mps.gz", "netlib/lotfi.mps.gz"}) {
    double optimum = 0.0;
    for (const NetlibLp &lp : kNetlib)
      if (std::string(lp.file) == file) optimum = lp.optimum;
    for (int scaling : {1, 0}) {
      for (int method : {2, 1, 3}) {
        SCOPED_TRACE(std::string(file) + " method " + std::to_string(method) + " scaling " +
                     std::to_string(scaling));
        read(file);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, scaling), 0);
        ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
        Watch watch{entries_of(model)};
        ASSERT_EQ(ZKsetCallback(model, compare_entries, &watch), 0);
        EXPECT_NEAR(solve(method), optimum, 1e-6 * std::fabs(optimum));
        EXPECT_GT(watch.calls, 0);
        EXPECT_EQ(watch.changed, 0);
        EXPECT_TRUE(entries_of(model) == watch.before);
      }
    }
  }
}

// A warm solve after the model's storage moved: more nonzero room (the arrays move), room made
// inside the columns (the entries move apart), and the gaps closed again (they move back).
TEST_F(LentMatrixTest, TheEngineLetsGoBeforeTheModelMovesItsEntries) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  solve(2);
  const int n = model->num_cols;
  std::vector<int> extra(n, 2);
  int column = 0;
  double bound = 0.0;
  using Move = std::pair<const char *, std::function<int()>>;
  const std::vector<Move> moves = {
      {"more nonzero room",
       [&] { return ZKsetProbAllocSizes(model, -1, -1, -1, 4 * model->nz_storage, -1, -1); }},
      {"room inside the columns", [&] { return ZKaddEmptySpacesAcolumns(model, extra.data()); }},
      {"gaps closed", [&] { return ZKcompressModel(model); }},
  };
  for (const auto &[name, move] : moves) {
    SCOPED_TRACE(name);
    ASSERT_NE(model->simplex_work, nullptr);
    ASSERT_EQ(move(), 0);
    // A bound change keeps whatever record is held, so the next run is warm when one is.
    bound = model->lower[column] + 0.5;
    ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &column, &bound), 0);
    const double warm = solve(2);
    EXPECT_NEAR(warm, cold_optimum(), 1e-7 * (1 + std::fabs(warm)));
    ++column;
  }
}

// A column naming one row twice: the engine adds the two entries up in a copy of its own and
// the model keeps both.
TEST_F(LentMatrixTest, AColumnWithARowTwiceIsSolvedWithoutTouchingTheModel) {
  // max x + y  s.t.  (1 + 1) x + y <= 4,  x + 3y <= 6,  x, y <= 10: x = 1.2, y = 1.6.
  const double cost[] = {1, 1}, rhs[] = {4, 6}, lower[] = {0, 0}, upper[] = {10, 10};
  const int begins[] = {0, 3, 5}, rows[] = {0, 0, 1, 0, 1};
  const double values[] = {1, 1, 1, 1, 3};
  ASSERT_EQ(ZKloadLPData(model, 2, 2, -1, 0.0, cost, rhs, "LL", 5, begins, nullptr, values, rows,
                         lower, upper),
            0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  const Entries before = entries_of(model);
  for (int method : {2, 1}) EXPECT_NEAR(solve(method), 2.8, 1e-9) << method;
  EXPECT_TRUE(entries_of(model) == before);
}

// The bounds and costs of a load go in beside a lent matrix as they do beside a copied one: free
// columns and rows, bounds at the infinity and a column with no entries. Both loads run the
// same pivots to the same point.
TEST(LentMatrixLoad, TheBoundsAndCostsLoadAsWithACopiedMatrix) {
  struct Shape {
    int rows, cols;
    unsigned seed;
  };
  for (const Shape &shape : {Shape{4, 6, 1}, Shape{12, 20, 7}, Shape{30, 25, 11}}) {
    SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols);
    EngineLp lp(shape.rows, shape.cols, shape.seed);
    // Costs that press every column down, so that the ranged row's lower end binds; the ranged
    // row is one the free column 0 has no entry in, so that the others must lift it.
    for (int j = 0; j < shape.cols; ++j) lp.cost[j] = lp.lp.cost[j];
    lp.cost[0] = -1.0;
    lp.lp.lower[0] = -kLpiInfinity;  // free below, held by its upper bound
    lp.lp.upper[1] = kLpiInfinity;
    std::vector<int> entries(shape.rows, 0);
    for (int k = lp.lp.begin[0]; k < lp.lp.begin[1]; ++k) entries[lp.lp.rows[k]] = -1;
    for (int k = lp.lp.begin[1]; k < lp.lp.begin[shape.cols - 1]; ++k)
      if (entries[lp.lp.rows[k]] >= 0) ++entries[lp.lp.rows[k]];
    const int ranged =
        static_cast<int>(std::find_if(entries.begin(), entries.end(), [](int e) { return e > 0; }) -
                         entries.begin());
    ASSERT_LT(ranged, shape.rows);
    lp.row_lower[ranged] = 1.0;
    lp.lp.rhs[ranged == 0 ? 1 : 0] = kLpiInfinity;  // a free row
    lp.count.back() = 0;                            // an empty column, fixed
    lp.lp.lower.back() = lp.lp.upper.back() = 3.0;
    struct Run {
      LpiRunResult result;
      EnginePoint point;
    };
    std::vector<Run> runs;
    for (bool lend : {false, true}) {
      LpiSolver *solver = nullptr;
      ASSERT_EQ(lpi_create(&solver), 0);
      LpiProblem problem = lp.problem();
      problem.lend_matrix = lend;
      ASSERT_EQ(lpi_load(solver, &problem), 0);
      Run run{{}, EnginePoint(shape.rows, shape.cols)};
      const LpiSettings settings = engine_test_settings();
      EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &run.result), 0);
      run.point.read(solver);
      lpi_free(solver);
      runs.push_back(std::move(run));
    }
    const Run &copied = runs[0], &lent = runs[1];
    ASSERT_EQ(copied.result.outcome, LpiOutcome::kOptimal);
    EXPECT_EQ(lent.result.outcome, LpiOutcome::kOptimal);
    EXPECT_EQ(lent.result.objective, copied.result.objective);
    EXPECT_EQ(lent.result.iterations, copied.result.iterations);
    expect_same_point(lent.point, copied.point);
    EXPECT_EQ(lent.point.x.back(), 3.0);
    EXPECT_NEAR(lent.point.activity[ranged], 1.0, 1e-9);
  }
}

// A caller's matrix with unused slots between its columns (a search's model keeps room there for
// its cut rows' entries) is read from a copy without them. The slots hold entries that would
// change every answer if any of them were read. The loads run the same pivots to the same point
// as the copied load, and so do their re-solves after a column's bound moved.
TEST(LentMatrixLoad, ColumnsWithUnusedSlotsBetweenThemLoadAsACopiedMatrix) {
  struct Shape {
    int rows, cols;
    unsigned seed;
  };
  for (const Shape &shape : {Shape{4, 6, 3}, Shape{12, 20, 5}, Shape{30, 25, 13}}) {
    SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols);
    EngineLp lp(shape.rows, shape.cols, shape.seed);
    // The same columns, 0 to 2 unused slots before each, filled with a large entry in row 0.
    std::vector<int32_t> start, rows;
    std::vector<double> values;
    for (int j = 0; j < shape.cols; ++j) {
      for (int gap = 0; gap < j % 3; ++gap) {
        rows.push_back(0);
        values.push_back(1e6);
      }
      start.push_back(static_cast<int32_t>(rows.size()));
      for (int k = lp.lp.begin[j]; k < lp.lp.begin[j + 1]; ++k) {
        rows.push_back(lp.lp.rows[k]);
        values.push_back(lp.lp.values[k]);
      }
    }
    start.push_back(static_cast<int32_t>(rows.size()));
    struct Load {
      const char *name;
      bool lend, gaps;
    };
    struct Run {
      LpiRunResult first, second;
      EnginePoint point;
    };
    std::vector<Run> runs;
    for (const Load &load : {Load{"copied", false, false}, Load{"lent in place", true, false},
                             Load{"lent with slots between columns", true, true}}) {
      SCOPED_TRACE(load.name);
      LpiSolver *solver = nullptr;
      ASSERT_EQ(lpi_create(&solver), 0);
      LpiProblem problem = lp.problem();
      problem.lend_matrix = load.lend;
      if (load.gaps) {
        problem.col_start = start.data();
        problem.row_index = rows.data();
        problem.value = values.data();
      }
      ASSERT_EQ(lpi_load(solver, &problem), 0);
      Run run{{}, {}, EnginePoint(shape.rows, shape.cols)};
      const LpiSettings settings = engine_test_settings();
      EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &run.first), 0);
      run.point.read(solver);
      // Column 1 held at most halfway to where the optimum put it.
      const double x1 = run.point.x[1];
      lpi_set_col_bounds(solver, 1, lp.lp.lower[1], lp.lp.lower[1] + 0.5 * (x1 - lp.lp.lower[1]));
      EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &run.second), 0);
      run.point.read(solver);
      lpi_free(solver);
      runs.push_back(std::move(run));
    }
    const Run &copied = runs[0];
    ASSERT_EQ(copied.first.outcome, LpiOutcome::kOptimal);
    for (size_t k = 1; k < runs.size(); ++k) {
      SCOPED_TRACE(k);
      const Run &run = runs[k];
      for (auto [got, want] : {std::pair{run.first, copied.first}, {run.second, copied.second}}) {
        EXPECT_EQ(got.outcome, want.outcome);
        EXPECT_EQ(got.objective, want.objective);
        EXPECT_EQ(got.iterations, want.iterations);
      }
      expect_same_point(run.point, copied.point);
    }
  }
}

}  // namespace
