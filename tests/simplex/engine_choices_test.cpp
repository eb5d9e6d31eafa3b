// What the simplex adapter hands Clp: the choices a setting leaves open are made as Clp's own
// driver makes them (the refactorization frequency grows with the number of rows, perturbation
// on, automatic scaling and pivot rules), and a value the caller sets is handed over as given.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "simplex/lp_interface.h"
#include "simplex/simplex_settings.h"
#include "tests/support/tiny_lp.h"

namespace {

// Clp's codes, as its driver sets them.
constexpr int kPerturbationOn = 50;
constexpr int kPerturbationWhenStalled = 100;
constexpr int kAutomaticScaling = 3;
constexpr int kAutomaticPricing = 3;

// A problem of `rows` free rows over one column (cost 1, bounds 0..1): solved at once, so the
// run only shows what it handed Clp.
struct FreeRows {
  explicit FreeRows(int rows)
      : start{0, 1},
        count{1},
        index{0},
        value{1.0},
        lower{0.0},
        upper{1.0},
        cost{1.0},
        row_lower(rows, -kLpiInfinity),
        row_upper(rows, kLpiInfinity) {}
  LpiProblem problem() const {
    return {static_cast<int32_t>(row_lower.size()),
            1,
            start.data(),
            count.data(),
            index.data(),
            value.data(),
            lower.data(),
            upper.data(),
            cost.data(),
            row_lower.data(),
            row_upper.data(),
            false,
            false};
  }
  std::vector<int32_t> start, count, index;
  std::vector<double> value, lower, upper, cost, row_lower, row_upper;
};

LpiSettings open_settings() {
  LpiSettings s{};
  s.iteration_limit = -1;
  s.time_limit = -1;
  s.primal_tolerance = s.dual_tolerance = 1e-7;
  s.scaling = 1;
  s.primal_pricing = s.dual_pricing = -1;
  s.refactor_frequency = 0;
  return s;
}

enum class Call { kPrimal, kDual, kFromPoint };

// What the last of `runs` handed Clp, the runs made one after the other on `lp`.
LpiEngineChoices last_run_on(const FreeRows &lp, const LpiSettings &settings,
                             std::initializer_list<Call> runs) {
  LpiSolver *solver = nullptr;
  EXPECT_EQ(lpi_create(&solver), 0);
  LpiProblem problem = lp.problem();
  EXPECT_EQ(lpi_load(solver, &problem), 0);
  const std::vector<double> col_value{0.5}, row_activity(lp.row_lower.size(), 0.5);
  int runs_made = 0;
  for (Call run : runs) {
    // Each re-solve follows an edit of the LP, as a search's do: a search's primal re-solve of an
    // LP unchanged since its optimum hands the engine nothing.
    if (runs_made++ > 0)
      lpi_set_row_bounds(solver, 0, lp.row_lower[0], runs_made % 2 ? lp.row_upper[0] : 0.5);
    LpiRunResult result{};
    if (run == Call::kFromPoint)
      EXPECT_EQ(lpi_solve_from_point(solver, col_value.data(), row_activity.data(), &settings,
                                     nullptr, nullptr, &result),
                0);
    else
      EXPECT_EQ(lpi_solve(solver, run == Call::kPrimal ? LpiMethod::kPrimal : LpiMethod::kDual,
                          &settings, nullptr, nullptr, &result),
                0);
    EXPECT_EQ(result.outcome, LpiOutcome::kOptimal);
  }
  LpiEngineChoices choices{};
  lpi_get_engine_choices(solver, &choices);
  lpi_free(solver);
  return choices;
}

LpiEngineChoices run_with(int rows, const LpiSettings &settings, LpiMethod method) {
  FreeRows lp(rows);
  return last_run_on(lp, settings, {method == LpiMethod::kDual ? Call::kDual : Call::kPrimal});
}

TEST(EngineChoices, AnOpenRefactorizationFrequencyGrowsWithTheRowsAsClpsDriverChoosesIt) {
  // Clp's rule: 75 + rows / 50 up to 10,000 rows, then one more per 200 rows and, beyond
  // 100,000 rows, per 400 rows, at most 1,000.
  struct Case {
    int rows;
    int frequency;  // 0: open
    int handed;
  } cases[] = {
      {100, 0, 77},      {6000, 0, 195},    {20000, 0, 325},   {60000, 0, 525},
      {60000, 150, 150}, {100, 1000, 1000}, {20000, 200, 200},
  };
  for (const Case &c : cases) {
    LpiSettings s = open_settings();
    s.refactor_frequency = c.frequency;
    for (LpiMethod method : {LpiMethod::kDual, LpiMethod::kPrimal}) {
      LpiEngineChoices got = run_with(c.rows, s, method);
      EXPECT_EQ(got.refactor_frequency, c.handed) << c.rows << " rows, set " << c.frequency;
      EXPECT_EQ(got.perturbation, kPerturbationOn) << c.rows;
    }
  }
}

// What the last of `runs` handed Clp on a problem whose engine keeps a factorization.
LpiEngineChoices last_run_of(const LpiSettings &settings, std::initializer_list<Call> runs) {
  FreeRows lp(10);
  lp.row_upper[0] = 1.0;  // a row the engine holds, so that it keeps a factorization
  return last_run_on(lp, settings, runs);
}

TEST(EngineChoices, OnlyASearchsPrimalReSolvesAfterAPrimalRunPerturbWhenTheyStall) {
  constexpr Call kPrimal = Call::kPrimal, kDual = Call::kDual, kFromPoint = Call::kFromPoint;
  struct Case {
    bool search_relaxation;
    std::initializer_list<Call> runs;
    int perturbation;  // of the last leg
  } cases[] = {
      {false, {kPrimal}, kPerturbationOn},
      {false, {kPrimal, kPrimal}, kPerturbationOn},
      {false, {kDual, kDual}, kPerturbationOn},
      {true, {kPrimal}, kPerturbationOn},                    // the first solve
      {true, {kPrimal, kPrimal}, kPerturbationWhenStalled},  // a re-solve
      {true, {kPrimal, kPrimal, kPrimal}, kPerturbationWhenStalled},
      {true, {kDual, kPrimal}, kPerturbationOn},  // a primal leg after dual ones
      {true, {kPrimal, kDual}, kPerturbationOn},
      {true, {kDual, kDual}, kPerturbationOn},
      // a crossover's second leg follows its first, a primal one, from the same work arrays
      {true, {kPrimal, kFromPoint}, kPerturbationOn},
  };
  for (const Case &c : cases) {
    LpiSettings s = open_settings();
    s.search_relaxation = c.search_relaxation;
    EXPECT_EQ(last_run_of(s, c.runs).perturbation, c.perturbation)
        << c.search_relaxation << ", " << c.runs.size() << " runs, last "
        << static_cast<int>(*(c.runs.end() - 1));
  }
}

TEST(EngineChoices, ScalingAndPricingAreClpsAutomaticChoicesUnlessSet) {
  struct Case {
    int scaling, primal_pricing, dual_pricing;
    LpiEngineChoices handed;  // frequency and perturbation are not compared here
  } cases[] = {
      {1,
       -1,
       -1,
       {0, 0, kAutomaticScaling, kAutomaticPricing, kAutomaticPricing, false, false, 0, 0, true}},
      {0, 0, 0, {0, 0, 0, 2, -1, false, false, 0, 0, true}},  // off, partial primal, Dantzig dual
      {2, 1, 1, {0, 0, 2, 0, 1, false, false, 0, 0, true}},   // geometric, devex, steepest edge
      // equilibrium, steepest edge, partial steepest edge
      {3, 2, 2, {0, 0, 1, 1, 2, false, false, 0, 0, true}},
      {1,
       -1,
       4,
       {0, 0, kAutomaticScaling, kAutomaticPricing, kAutomaticPricing, false, false, 0, 0, true}},
  };
  for (const auto &c : cases) {
    LpiSettings s = open_settings();
    s.scaling = c.scaling;
    s.primal_pricing = c.primal_pricing;
    s.dual_pricing = c.dual_pricing;
    LpiEngineChoices got = run_with(10, s, LpiMethod::kDual);
    EXPECT_EQ(got.scaling, c.handed.scaling) << c.scaling;
    EXPECT_EQ(got.primal_pricing, c.handed.primal_pricing) << c.primal_pricing;
    EXPECT_EQ(got.dual_pricing, c.handed.dual_pricing) << c.dual_pricing;
  }
}

// `rows` free rows after the row x + y >= 10 (sense 'G') over 0 <= x <= 1 and y >= 0, minimising
// x + 2y (x = 1, y = 9); x + y <= 10 ('L') minimising -x - 2y (y = 10 at the bound the
// tightening gives it; the model's own upper bound of y is infinite); or x + y = 10 ('E')
// minimising x + 2y, where the tightening moves both bounds of y (9 <= y <= 10).
struct TightenCase {
  int rows;
  char sense;
  LpiMethod method;
  bool tightened;
  LpiOutcome outcome;
  double objective;
};

// The row moved so far that a tightened bound left behind would cut the optimum off, and the
// optimum then: x + y <= 30 gives y = 30; x + y >= 5 gives x = 1, y = 4; x + y = 30 gives y = 29
// (past the tightened upper bound) and x + y = 5 gives y = 4 (below the tightened lower one).
struct MovedRow {
  double lower, upper, objective;
};

std::vector<MovedRow> moved_rows(char sense) {
  if (sense == 'L') return {{-kLpiInfinity, 30, -60.0}};
  if (sense == 'G') return {{5, kLpiInfinity, 9.0}};
  return {{30, 30, 59.0}, {5, 5, 9.0}};
}

TEST(EngineChoices, LargeDualRunsTightenTheBoundsAsClpsDriverDoesAndEndOnTheModelsOwn) {
  const TightenCase cases[] = {
      {6000, 'L', LpiMethod::kDual, true, LpiOutcome::kOptimal, -20.0},
      {6000, 'G', LpiMethod::kDual, true, LpiOutcome::kOptimal, 19.0},
      {6000, 'E', LpiMethod::kDual, true, LpiOutcome::kOptimal, 19.0},
      {6000, 'L', LpiMethod::kPrimal, false, LpiOutcome::kOptimal, -20.0},
      {100, 'L', LpiMethod::kDual, false, LpiOutcome::kOptimal, -20.0},
  };
  for (const TightenCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, sense " << c.sense);
    const int m = c.rows + 1;
    const double sign = c.sense == 'L' ? -1.0 : 1.0;
    std::vector<int32_t> start = {0, 1, 2}, count = {1, 1}, index = {0, 0};
    std::vector<double> value = {1, 1}, lower = {0, 0}, upper = {1, kLpiInfinity};
    std::vector<double> cost = {sign, 2 * sign};
    std::vector<double> row_lower(m, -kLpiInfinity), row_upper(m, kLpiInfinity);
    if (c.sense != 'G') row_upper[0] = 10;
    if (c.sense != 'L') row_lower[0] = 10;
    LpiProblem problem{m,
                       2,
                       start.data(),
                       count.data(),
                       index.data(),
                       value.data(),
                       lower.data(),
                       upper.data(),
                       cost.data(),
                       row_lower.data(),
                       row_upper.data(),
                       false,
                       false};
    LpiSolver *solver = nullptr;
    ASSERT_EQ(lpi_create(&solver), 0);
    ASSERT_EQ(lpi_load(solver, &problem), 0);
    LpiSettings s = open_settings();
    LpiRunResult result{};
    ASSERT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_NEAR(result.objective, c.objective, 1e-9);
    LpiEngineChoices choices{};
    lpi_get_engine_choices(solver, &choices);
    EXPECT_EQ(choices.bounds_tightened, c.tightened);
    // y (upper bound infinite) never rests at an upper bound of the model's own.
    std::vector<LpiStatus> cols(2), rows(m);
    lpi_get_basis(solver, cols.data(), rows.data());
    EXPECT_NE(cols[1], LpiStatus::kAtUpper);
    // A second run starts from the kept factorization: no tightening, no iteration.
    ASSERT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result.iterations, 0);
    lpi_get_engine_choices(solver, &choices);
    EXPECT_FALSE(choices.bounds_tightened);
    for (const MovedRow &row : moved_rows(c.sense)) {
      lpi_set_row_bounds(solver, 0, row.lower, row.upper);
      ASSERT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
      EXPECT_EQ(result.outcome, LpiOutcome::kOptimal) << row.lower << " " << row.upper;
      EXPECT_NEAR(result.objective, row.objective, 1e-9) << row.lower << " " << row.upper;
    }
    // A fresh load restarted from the optimal basis (as a presolved model's mapped optimum is) is
    // no run from scratch either, save for a search's relaxation; from the slack basis set again
    // it is one.
    ASSERT_EQ(lpi_load(solver, &problem), 0);
    lpi_set_basis(solver, cols.data(), rows.data());
    ASSERT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result.iterations, 0);
    EXPECT_NEAR(result.objective, c.objective, 1e-9);
    lpi_get_engine_choices(solver, &choices);
    EXPECT_FALSE(choices.bounds_tightened);
    LpiSettings search = s;
    search.search_relaxation = true;
    ASSERT_EQ(lpi_load(solver, &problem), 0);
    lpi_set_basis(solver, cols.data(), rows.data());
    ASSERT_EQ(lpi_solve(solver, c.method, &search, nullptr, nullptr, &result), 0);
    EXPECT_NEAR(result.objective, c.objective, 1e-9);
    lpi_get_engine_choices(solver, &choices);
    EXPECT_EQ(choices.bounds_tightened, c.tightened);
    ASSERT_EQ(lpi_load(solver, &problem), 0);
    std::vector<LpiStatus> slack_cols(2, LpiStatus::kAtLower), slack_rows(m, LpiStatus::kBasic);
    lpi_set_basis(solver, slack_cols.data(), slack_rows.data());
    ASSERT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
    EXPECT_NEAR(result.objective, c.objective, 1e-9);
    lpi_get_engine_choices(solver, &choices);
    EXPECT_EQ(choices.bounds_tightened, c.tightened);
    lpi_free(solver);
  }
}

struct ModelChoices : ModelFixture {};

TEST_F(ModelChoices, TheDefaultParametersLeaveTheChoicesOpenAndASetFrequencyIsKept) {
  SimplexSettings s = simplex_read_settings(model);
  EXPECT_EQ(s.refactor_frequency, 0);
  EXPECT_EQ(s.scaling, 1);
  EXPECT_EQ(s.primal_pricing, -1);
  EXPECT_EQ(s.dual_pricing, -1);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SPLEX_REFACFRQ, 150), 0);
  EXPECT_EQ(simplex_read_settings(model).refactor_frequency, 150);
}

}  // namespace
