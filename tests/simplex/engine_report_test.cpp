// The engine's report lines reach the owner's hook with Clp's own texts, however many models the
// process has loaded before: every load's model shares one copy of Clp's message tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

void collect(void *data, const char *line) {
  static_cast<std::vector<std::string> *>(data)->push_back(line);
}

// The report lines of one run of `method` on a fresh load of `lp` into `solver`.
std::vector<std::string> report_of_load(LpiSolver *solver, const EngineLp &lp, LpiMethod method) {
  std::vector<std::string> lines;
  const LpiProblem p = lp.problem();
  EXPECT_EQ(lpi_load(solver, &p), 0);
  lpi_set_log_hook(solver, collect, &lines);
  LpiSettings s = engine_test_settings();
  s.log_level = 1;
  LpiRunResult result{};
  EXPECT_EQ(lpi_solve(solver, method, &s, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result.outcome, LpiOutcome::kOptimal);
  lpi_set_log_hook(solver, nullptr, nullptr);
  return lines;
}

bool has_line_starting(const std::vector<std::string> &lines, const std::string &start) {
  for (const std::string &line : lines)
    if (line.compare(0, start.size(), start) == 0) return true;
  return false;
}

TEST(EngineReport, EveryLoadReportsWithClpsTextsInTwoModelsAndAfterReloads) {
  const EngineLp lp(6, 9, 3);
  for (LpiMethod method : {LpiMethod::kDual, LpiMethod::kPrimal}) {
    SCOPED_TRACE(method == LpiMethod::kDual ? "dual" : "primal");
    LpiSolver *first = nullptr, *second = nullptr;
    ASSERT_EQ(lpi_create(&first), 0);
    ASSERT_EQ(lpi_create(&second), 0);
    const std::vector<std::string> want = report_of_load(first, lp, method);
    EXPECT_TRUE(has_line_starting(want, "Optimal - objective value"));
    // A second model while the first lives, the first loaded anew, and the second after the
    // first is gone: each load's model reports the same lines.
    EXPECT_EQ(report_of_load(second, lp, method), want);
    EXPECT_EQ(report_of_load(first, lp, method), want);
    lpi_free(first);
    EXPECT_EQ(report_of_load(second, lp, method), want);
    lpi_free(second);
  }
}

}  // namespace
