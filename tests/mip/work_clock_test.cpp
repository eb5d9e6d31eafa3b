// The work clock: its arithmetic (seconds and iterations, the work of relaxation solves, the
// time left before a time or a work limit and whether a work limit is spent, marks), the active
// cuts a solve counts in its size, and a sub-MIP given a work limit: on random multi-knapsack
// models it stops at its budget, as at a time limit, after the same iterations, branches and
// relaxations on every run, and fewer than the search without the limit makes; a second sub-MIP
// running beside it on another thread changes none of that; the work of the search's iterations
// alone does not let it finish.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/work_clock.h"
#include "mip/entry/mip_view_services.h"
#include "mip/entry/submip_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

TEST(WorkClockTest, SecondsIterationsAndTimeLeft) {
  EXPECT_DOUBLE_EQ(bnbwork_iteration_units(10, 20, 70), kIterationOverheadUnits + 100);
  EXPECT_DOUBLE_EQ(bnbwork_iteration_units(0, 0, 0), kIterationOverheadUnits);
  SearchContext ctx;
  ctx.lpdata.row_count = 100;
  ctx.lpdata.col_count = 0;
  ctx.lpdata.nonzero_count = 0;
  const double units = kIterationOverheadUnits + 100, solve_units = kSolveUnitsPerEntry * 100;
  EXPECT_DOUBLE_EQ(bnbwork_solve_weight(&ctx), solve_units);
  const double second = kWorkUnitsPerSecond / units;  // iterations in one second
  EXPECT_NEAR(bnbwork_iterations_of(&ctx, 2), 2 * second, 1e-9);
  EXPECT_NEAR(bnbwork_seconds_of(&ctx, bnbwork_iterations_of(&ctx, 2.5)), 2.5, 1e-12);
  // A sub-MIP's clock starts at the work its caller has done: 1500 iterations' worth.
  ctx.stats.work_units = ctx.stats.start_work_units = 1500 * units;
  EXPECT_DOUBLE_EQ(bnbwork_elapsed(&ctx), 0);
  // Solves of one or two iterations each spend more than their iterations.
  bnbwork_count_solves(&ctx, 1500, 1000);
  bnbwork_count_solves(&ctx, 500, 1);
  const double spent = (2000 * units + 1001 * solve_units) / kWorkUnitsPerSecond;
  EXPECT_GT(spent, 2000 / second);
  EXPECT_NEAR(bnbwork_elapsed(&ctx), spent, 1e-12);
  struct Case {
    int has_time_limit;
    double time_limit, work_limit, left;
    bool limit_spent;
  } cases[] = {
      {0, -1, -1, -7, false},          // neither: the caller's value
      {1, 10, -1, 10 - spent, false},  // the time limit on the work clock
      {0, -1, 4, 4 - spent, false},    // a sub-MIP's work limit
      {1, 3, 4, 3 - spent, false},     // the nearer of both
      {1, 10, 4, 4 - spent, false},
      {1, spent / 2, -1, 0, false},  // passed: never below 0; a time limit is no work limit
      {0, -1, spent / 2, 0, true},   // a work limit passed
      {1, 10, spent, 0, true},       // reached exactly
  };
  for (const Case &c : cases) {
    ctx.settings.has_time_limit = c.has_time_limit;
    ctx.settings.timlim = c.time_limit;
    ctx.settings.work_limit = c.work_limit;
    EXPECT_EQ(bnbwork_limited(&ctx), c.has_time_limit || c.work_limit >= 0);
    EXPECT_NEAR(bnbwork_time_left(&ctx, -7), c.left, 1e-12) << c.time_limit << " " << c.work_limit;
    EXPECT_EQ(bnbwork_limit_spent(&ctx), c.limit_spent) << c.time_limit << " " << c.work_limit;
  }
  const WorkMark mark(&ctx);
  EXPECT_DOUBLE_EQ(mark.seconds(), 0);
  bnbwork_count_solves(&ctx, second / 2, 0);
  EXPECT_NEAR(mark.seconds(), 0.5, 1e-12);
}

// A maximising model of 20 binaries in four knapsack rows with costs close to their weights:
// hundreds of nodes and thousands of iterations without a limit.
DenseLp random_knapsacks(std::mt19937 &gen) {
  std::uniform_int_distribution<int> weight(10, 60), noise(-5, 5);
  const int n = 20, m = 4;
  DenseLp lp;
  lp.sense = -1;
  std::vector<double> total(n, 0);
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double sum = 0;
    for (int j = 0; j < n; ++j) {
      sum += row[j] = weight(gen);
      total[j] += row[j];
    }
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(static_cast<int>(sum / 2));
  }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(total[j] / m + noise(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  return lp;
}

// What a sub-MIP's run leaves to compare: its code and work counters.
struct RunResult {
  int code = -1;
  double iterations = 0;
  int branches = 0, relaxations = 0;
  bool operator==(const RunResult &o) const {
    return code == o.code && iterations == o.iterations && branches == o.branches &&
           relaxations == o.relaxations;
  }
};

// One model loaded as a running solve sees it, with a sub-MIP of the given work limit.
struct WorkRun {
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  SearchContext outer;

  explicit WorkRun(const DenseLp &lp) {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    load_dense_lp(model, lp);
    if (!model->mip_solution) model_alloc_mipsolution(model);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    setup_rc = bandb_setup(&outer, model, nullptr, args);
  }
  ~WorkRun() {
    bandb_free_context(&outer);
    ZKdeleteEnv(&env);
  }
  WorkRun(const WorkRun &) = delete;
  WorkRun &operator=(const WorkRun &) = delete;

  RunResult solve(double work_limit, int submip_mode, double seeded_iterations) {
    SubMipSettings s;
    s.work_limit = work_limit;
    s.submip_mode = submip_mode;
    SubMipCounters counters;
    counters.sim_iters = seeded_iterations;
    SubMipReport report;
    RunResult r;
    r.code = bnbsolve_solve_submip(model, &s, &counters, &report, nullptr);
    r.iterations = counters.sim_iters - seeded_iterations;
    r.branches = counters.branch_count;
    r.relaxations = counters.lp_count;
    return r;
  }
  int setup_rc = 0;
};

struct WorkLimitCase {
  int seed, submip_mode;
  double seeded_iterations;
};

class WorkLimitedSubMip : public ::testing::TestWithParam<WorkLimitCase> {};

TEST_P(WorkLimitedSubMip, StopsAfterTheSameWorkOnEveryRun) {
  const WorkLimitCase c = GetParam();
  std::mt19937 gen(c.seed);
  int limited = 0;
  for (int trial = 0; trial < 3; ++trial) {
    const DenseLp lp = random_knapsacks(gen);
    WorkRun run(lp);
    ASSERT_EQ(run.setup_rc, 0);
    const RunResult full = run.solve(-1, c.submip_mode, c.seeded_iterations);
    ASSERT_EQ(full.code, 0) << trial;
    // A budget of a third of the full search's iterations on the model's own weight.
    const double units =
        bnbwork_iteration_units(static_cast<int>(lp.a.size()), static_cast<int>(lp.costs.size()),
                                static_cast<int>(lp.a.size() * lp.costs.size()));
    const double budget = full.iterations / 3 * units / kWorkUnitsPerSecond;
    const RunResult first = run.solve(budget, c.submip_mode, c.seeded_iterations);
    // The same two solves on a second copy of the model, on another thread.
    RunResult beside;
    std::thread other([&] {
      WorkRun second_run(lp);
      if (second_run.setup_rc != 0) return;
      second_run.solve(-1, c.submip_mode, c.seeded_iterations);
      beside = second_run.solve(budget, c.submip_mode, c.seeded_iterations);
    });
    const RunResult again = run.solve(budget, c.submip_mode, c.seeded_iterations);
    other.join();
    EXPECT_TRUE(first == again) << trial << ": " << first.iterations << " / " << again.iterations
                                << " iterations, " << first.branches << " / " << again.branches
                                << " branches";
    EXPECT_TRUE(first == beside) << trial << ": " << first.iterations << " / "
                                 << beside.iterations << " iterations, " << first.branches
                                 << " / " << beside.branches << " branches";
    if (first.code != ZKERR_TIME_LIMIT) {
      EXPECT_EQ(first.code, 0) << trial;
      continue;
    }
    ++limited;
    EXPECT_LT(first.iterations, full.iterations) << trial;
  }
  EXPECT_GT(limited, 0) << "no budget bound";
}

// The relaxation carries the pool's active cuts as rows: a solve counts them and their nonzeros
// in its model's size, for its iterations and its share beside them; an inactive cut (a free
// row) counts nothing, and the weight that converts seconds to iterations stays the model's own.
TEST(WorkClockTest, ActiveCutsCountInTheSizeOfASolve) {
  DenseLp lp;
  lp.sense = 1;
  lp.a = {{1, 1, 1, 1}, {1, 2, 0, 1}};
  lp.types = {'L', 'L'};
  lp.rhs = {3, 2};
  lp.costs = {-1, -1, -1, -1};
  lp.lower = {0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1};
  lp.var_types = {'B', 'B', 'B', 'B'};
  struct Case {
    const char *what;
    std::vector<int8_t> status;  // of three cuts of 2, 3 and 4 nonzeros; empty: no cuts
    double rows, nonzeros;
  } cases[] = {
      {"no cuts", {}, 0, 0},
      {"all active", {1, 1, 1}, 3, 9},
      {"the middle one inactive", {1, 0, 1}, 2, 6},
      {"only the last active", {0, 0, 1}, 1, 4},
      {"none active", {0, 0, 0}, 0, 0},
  };
  for (const Case &c : cases) {
    int error = 0;
    SolverEnv *env = ZKcreateEnv(&error, nullptr);
    SolverModel *model = ZKcreateModel(env, &error);
    load_dense_lp(model, lp);
    if (!c.status.empty()) {
      const int begin[4] = {0, 2, 5, 9}, columns[9] = {0, 1, 0, 1, 2, 0, 1, 2, 3};
      const double values[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, rhs[3] = {1, 2, 3};
      ASSERT_EQ(cutpool_add_cuts(model, 3, c.status.data(), "LLL", begin, values, columns, rhs, 0),
                0)
          << c.what;
    }
    SearchContext ctx;
    ctx.model = model;
    ctx.lpdata.row_count = 2;
    ctx.lpdata.col_count = 4;
    ctx.lpdata.nonzero_count = 7;
    double rows = -1, nonzeros = -1;
    bnbwork_active_cuts(&ctx, &rows, &nonzeros);
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(nonzeros, c.nonzeros) << c.what;
    const double own = bnbwork_iteration_units(2, 4, 7);
    EXPECT_DOUBLE_EQ(bnbwork_iteration_weight(&ctx), own) << c.what;
    const double cuts = c.rows + c.nonzeros;
    bnbwork_count_solves(&ctx, 10, 3);
    EXPECT_DOUBLE_EQ(ctx.stats.work_units,
                     10 * (own + cuts) + 3 * kSolveUnitsPerEntry * (2 + 4 + 7 + cuts))
        << c.what;
    ctx.model = nullptr;
    ZKdeleteEnv(&env);
  }
}

INSTANTIATE_TEST_SUITE_P(WorkClock, WorkLimitedSubMip,
                         ::testing::Values(WorkLimitCase{11, 0, 0}, WorkLimitCase{12, 1, 0},
                                           WorkLimitCase{13, 1, 2500}));

}  // namespace

// A relaxation solve spends work beside its iterations: a sub-MIP given exactly the work of the
// iterations of the whole search stops at its budget before the search's end, after fewer
// relaxations. (Counted by iterations alone the same budget would let the search finish.)
TEST(WorkClock, SolvesSpendWorkBesideTheirIterations) {
  std::mt19937 gen(21);
  for (int trial = 0; trial < 3; ++trial) {
    const DenseLp lp = random_knapsacks(gen);
    WorkRun run(lp);
    ASSERT_EQ(run.setup_rc, 0);
    const RunResult full = run.solve(-1, 1, 0);
    ASSERT_EQ(full.code, 0) << trial;
    const double units =
        bnbwork_iteration_units(static_cast<int>(lp.a.size()), static_cast<int>(lp.costs.size()),
                                static_cast<int>(lp.a.size() * lp.costs.size()));
    const RunResult limited = run.solve(full.iterations * units / kWorkUnitsPerSecond, 1, 0);
    EXPECT_EQ(limited.code, ZKERR_TIME_LIMIT) << trial;
    EXPECT_LT(limited.relaxations, full.relaxations) << trial;
  }
}
