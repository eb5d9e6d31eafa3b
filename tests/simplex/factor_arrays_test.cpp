// Where the factorization keeps its arrays from one factorization to the next: for a problem a
// search re-solves (the loader's mark, set for a model a branch-and-bound or the global optimizer
// works on), not for a single solve, which takes fresh arrays at each factorization; its load
// lifts glibc's mapping threshold so that those arrays come from the heap instead of fresh
// mappings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"
#include "tests/simplex/engine_lp.h"
#include "tests/support/tiny_lp.h"

namespace {

LpiSettings plain_settings() {
  LpiSettings s{};
  s.iteration_limit = -1;
  s.time_limit = -1;
  s.primal_tolerance = s.dual_tolerance = 1e-7;
  s.scaling = 1;
  s.primal_pricing = s.dual_pricing = -1;
  return s;
}

TEST(FactorArrays, AreKeptOnlyForAProblemTheCallerReSolves) {
  for (bool re_solved : {false, true}) {
    EngineLp lp(30, 40, 7);
    LpiProblem problem = lp.problem();
    problem.re_solved = re_solved;
    LpiSolver *solver = nullptr;
    ASSERT_EQ(lpi_create(&solver), 0);
    ASSERT_EQ(lpi_load(solver, &problem), 0);
    const LpiSettings settings = plain_settings();
    LpiRunResult result{};
    EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result.outcome, LpiOutcome::kOptimal);
    LpiEngineChoices choices{};
    lpi_get_engine_choices(solver, &choices);
    EXPECT_EQ(choices.factor_arrays_kept, re_solved) << "re-solved " << re_solved;
    lpi_free(solver);
  }
}

// A search's re-solves factorize without the row copy for the transposed solves, a single solve
// with it; one engine switches between them from run to run, and each run from the kept
// factorization of the other kind ends on the optimum a cold solve finds.
TEST(FactorArrays, TheRowCopyIsLeftOutForASearchsReSolvesOnly) {
  EngineLp lp(30, 40, 5);
  const LpiProblem problem = lp.problem();
  LpiSolver *solver = nullptr;
  ASSERT_EQ(lpi_create(&solver), 0);
  ASSERT_EQ(lpi_load(solver, &problem), 0);
  LpiSettings settings = plain_settings();
  LpiRunResult cold{};
  ASSERT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &cold), 0);
  ASSERT_EQ(cold.outcome, LpiOutcome::kOptimal);
  for (const bool search : {true, false, true}) {
    SCOPED_TRACE(testing::Message() << "search relaxation " << search);
    // A bound moved and put back between runs, so that each run pivots and refactorizes.
    lpi_set_col_bounds(solver, 0, 1, 1);
    settings.search_relaxation = search;
    LpiRunResult moved{}, back{};
    ASSERT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &moved), 0);
    lpi_set_col_bounds(solver, 0, lp.lp.lower[0], lp.lp.upper[0]);
    ASSERT_EQ(lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &back), 0);
    LpiEngineChoices choices{};
    lpi_get_engine_choices(solver, &choices);
    EXPECT_EQ(choices.factor_row_copy, !search);
    ASSERT_EQ(back.outcome, LpiOutcome::kOptimal);
    EXPECT_NEAR(back.objective, cold.objective, 1e-7 * (1 + std::fabs(cold.objective)));
  }
  lpi_free(solver);
}

struct FactorArraysModel : ModelFixture {};

TEST_F(FactorArraysModel, AreKeptForTheModelsASearchWorksOn) {
  struct Case {
    const char *mark;
    int32_t SolverModel::*field;  // nullptr: a model no search works on
    bool kept;
  } cases[] = {
      {"none", nullptr, false},
      {"branch-and-bound relaxation", &SolverModel::search_relaxation, true},
      {"MIP search", &SolverModel::mip_active, true},
      {"global optimizer's relaxation", &SolverModel::relax_active, true},
  };
  for (const Case &c : cases) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, random_lp(30, 40, 11)), 0);
    if (c.field) model->*c.field = 1;
    int status = 0;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0) << c.mark;
    if (c.field) model->*c.field = 0;
    ASSERT_NE(model->simplex_work, nullptr) << c.mark;
    LpiEngineChoices choices{};
    lpi_get_engine_choices(model->simplex_work->lpi, &choices);
    EXPECT_EQ(choices.factor_arrays_kept, c.kept) << c.mark;
  }
}

#if defined(__GLIBC__)
// glibc's count of blocks mapped by themselves rather than carved from the heap.
size_t mapped_blocks() {
  return mallinfo2().hblks;
}

bool is_mapped(size_t bytes) {
  const size_t before = mapped_blocks();
  void *volatile block = std::malloc(bytes);
  const bool mapped = mapped_blocks() > before;
  std::free(block);
  return mapped;
}

// A long, thin LP: max(rows, cols) entries, entry k in column k % cols and row k % rows, so
// that no row appears twice in a column. Only loaded, never solved.
struct LongLp {
  LongLp(int32_t rows, int32_t cols) : num_rows(rows), num_cols(cols) {
    const int32_t entries = std::max(rows, cols);
    for (int32_t j = 0; j < cols; ++j) {
      start.push_back(static_cast<int32_t>(row.size()));
      for (int32_t k = j; k < entries; k += cols) row.push_back(k % rows);
      count.push_back(static_cast<int32_t>(row.size()) - start.back());
    }
    start.push_back(static_cast<int32_t>(row.size()));
    value.assign(row.size(), 1.0);
    col_lower.assign(cols, 0.0);
    col_upper.assign(cols, 1.0);
    cost.assign(cols, 1.0);
    row_lower.assign(rows, -kLpiInfinity);
    row_upper.assign(rows, 1.0);
  }
  LpiProblem problem(bool re_solved) const {
    return {num_rows,    num_cols,         start.data(),     count.data(),
            row.data(),  value.data(),     col_lower.data(), col_upper.data(),
            cost.data(), row_lower.data(), row_upper.data(), true,
            re_solved};
  }
  int32_t num_rows, num_cols;
  std::vector<int32_t> start, count, row;
  std::vector<double> value, col_lower, col_upper, cost, row_lower, row_upper;
};

// The lift is 32 bytes per row or per column, whichever are more: 300,000 rows of 150,000
// columns lift it to 9.2 MB, above what the columns (4.6 MB) or the entries would give.
TEST(FactorArrays, ASingleSolvesLoadLiftsTheMappingThresholdByItsRowsOrColumns) {
  constexpr size_t kMb = size_t{1} << 20;
  // Sanitizers' allocators, and a threshold earlier tests have lifted, leave nothing to see.
  if (!is_mapped(4 * kMb)) GTEST_SKIP() << "blocks of 4 MB are not mapped by themselves here";
  const LongLp lp(300000, 150000);
  LpiSolver *solver = nullptr;
  ASSERT_EQ(lpi_create(&solver), 0);
  const LpiProblem re_solved = lp.problem(true);
  ASSERT_EQ(lpi_load(solver, &re_solved), 0);
  // A mapped block freed lifts the threshold to its own size: each probe is larger than the last.
  EXPECT_TRUE(is_mapped(5 * kMb)) << "a re-solved problem's load lifts nothing";
  const LpiProblem single = lp.problem(false);
  ASSERT_EQ(lpi_load(solver, &single), 0);
  EXPECT_FALSE(is_mapped(7 * kMb)) << "below the lift: from the heap";
  EXPECT_TRUE(is_mapped(12 * kMb)) << "above the lift: mapped as before";
  lpi_free(solver);
}
#endif

}  // namespace
