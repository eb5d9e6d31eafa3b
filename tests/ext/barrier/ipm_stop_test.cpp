// A stop asked between the long steps of the interior-point method (the analysis of the
// pattern, each factorization, the solves of each direction) ends the solve before the next
// step, not only at the next iteration's progress report.
#include <gtest/gtest.h>

#include <vector>

#include "ext/barrier/ipm.h"
#include "tests/ext/barrier/test_lp.h"

namespace {

using barriertest::kInf;
using barriertest::Lp;

// A transport problem of 4 sources and 5 sinks (supplies 10, demands 8, costs (i + 2 j) mod 7 + 1):
// a few iterations, each with its factorization.
Lp transport() {
  Lp lp;
  const int sources = 4, sinks = 5;
  lp.start.push_back(0);
  for (int i = 0; i < sources; ++i)
    for (int j = 0; j < sinks; ++j) {
      lp.index.insert(lp.index.end(), {i, sources + j});
      lp.value.insert(lp.value.end(), {1.0, 1.0});
      lp.start.push_back(static_cast<int>(lp.index.size()));
      lp.cost.push_back((i + 2 * j) % 7 + 1);
      lp.col_lower.push_back(0.0);
      lp.col_upper.push_back(kInf);
    }
  for (int i = 0; i < sources; ++i) {
    lp.row_lower.push_back(-kInf);
    lp.row_upper.push_back(10.0);
  }
  for (int j = 0; j < sinks; ++j) {
    lp.row_lower.push_back(8.0);
    lp.row_upper.push_back(kInf);
  }
  return lp;
}

// Counts the progress reports and the checks between steps; the check numbered `stop_at`
// (from 1) asks to stop.
struct Watch {
  int stop_at = 0;
  int checks = 0;
  int reports = 0;
  std::vector<int> checks_before_report;
  barrier::IpmOptions options() {
    barrier::IpmOptions o;
    o.progress = [this](const barrier::IpmProgress &) {
      ++reports;
      checks_before_report.push_back(checks);
      return false;
    };
    o.interrupted = [this] { return ++checks == stop_at; };
    return o;
  }
};

TEST(IpmStop, EachIterationChecksBetweenItsLongSteps) {
  const Lp lp = transport();
  Watch watch;
  const barrier::IpmResult r = barrier::solve_lp(lp.view(), watch.options());
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  ASSERT_GT(watch.reports, 2);
  // Before the analysis and after it, then after each factorization and each predictor.
  EXPECT_EQ(watch.checks_before_report.front(), 2);
  for (size_t k = 1; k + 1 < watch.checks_before_report.size(); ++k)
    EXPECT_GE(watch.checks_before_report[k] - watch.checks_before_report[k - 1], 2) << k;
}

TEST(IpmStop, AStopAskedBetweenStepsEndsTheSolveAtOnce) {
  const Lp lp = transport();
  for (int stop_at : {1, 2, 3, 4, 7}) {
    Watch watch;
    watch.stop_at = stop_at;
    const barrier::IpmResult r = barrier::solve_lp(lp.view(), watch.options());
    EXPECT_EQ(r.status, barrier::IpmStatus::kStopped) << stop_at;
    EXPECT_EQ(watch.checks, stop_at);
    // Stops before the analysis and right after it come before the first report.
    if (stop_at <= 2) {
      EXPECT_EQ(watch.reports, 0) << stop_at;
    }
    EXPECT_LE(watch.reports, (stop_at + 1) / 2) << stop_at;
  }
}

}  // namespace
