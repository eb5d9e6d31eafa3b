// A stop asked between the long steps of the interior-point method (the analysis of the
// pattern, each factorization, the solves of each direction) ends the solve before the next
// step, not only at the next iteration's progress report; a receiver with a deadline is told
// how long the next step is expected to take, also before the first factorization.
#include <gtest/gtest.h>

#include <functional>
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
    o.interrupted = [this](const std::function<double()> &) { return ++checks == stop_at; };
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

// A program whose normal equations fill in completely: m rows, 3m/2 columns with an entry in
// about a quarter of the rows each (values 1 + (i + j) mod 5), costs -(1 + j mod 7), bounds
// [0, 10], rows at most 100 + i mod 13. Its factorization takes some m^3 / 3 operations, enough
// for the solver to estimate its time before it first runs.
Lp dense_normal_equations(int m) {
  Lp lp;
  const int n = 3 * m / 2;
  unsigned state = 20261219u;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 4;
  };
  lp.start.push_back(0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) {
      if (next() != 0) continue;
      lp.index.push_back(i);
      lp.value.push_back(1.0 + (i + j) % 5);
    }
    lp.start.push_back(static_cast<int>(lp.index.size()));
    lp.cost.push_back(-(1.0 + j % 7));
    lp.col_lower.push_back(0.0);
    lp.col_upper.push_back(10.0);
  }
  for (int i = 0; i < m; ++i) {
    lp.row_lower.push_back(-kInf);
    lp.row_upper.push_back(100.0 + i % 13);
  }
  return lp;
}

// A receiver with a deadline `seconds_left` away: it stops before a step expected to end past
// it, and keeps the estimates it was given, one per check.
struct Deadline {
  explicit Deadline(double seconds) : seconds_left(seconds) {}
  double seconds_left;
  std::vector<double> estimates;
  int reports = 0;
  barrier::IpmOptions options() {
    barrier::IpmOptions o;
    o.progress = [this](const barrier::IpmProgress &) {
      ++reports;
      return false;
    };
    o.interrupted = [this](const std::function<double()> &step_seconds) {
      estimates.push_back(step_seconds());
      return estimates.back() >= seconds_left;
    };
    return o;
  }
};

TEST(IpmStop, ADeadlineStopsTheSolveBeforeAFirstFactorizationThatWouldEndPastIt) {
  const Lp lp = dense_normal_equations(500);
  Deadline near(1e-6);
  const barrier::IpmResult r = barrier::solve_lp(lp.view(), near.options());
  EXPECT_EQ(r.status, barrier::IpmStatus::kStopped);
  // Nothing is expected of the analysis; the first factorization's time comes from the
  // analysis's operation count, before any factorization has been timed.
  ASSERT_EQ(near.estimates.size(), 2u);
  EXPECT_EQ(near.estimates[0], 0.0);
  EXPECT_GT(near.estimates[1], 0.0);
  EXPECT_EQ(near.reports, 0);
}

TEST(IpmStop, EachLongStepIsEstimatedOnceItHasRun) {
  const Lp lp = dense_normal_equations(150);
  Deadline far(1e9);
  const barrier::IpmResult r = barrier::solve_lp(lp.view(), far.options());
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  // The checks before and after the analysis, then three per iteration (before its
  // factorization, its predictor and its corrector): from the second iteration on, each step
  // has been timed.
  ASSERT_GT(far.estimates.size(), 8u);
  for (size_t k = 5; k < far.estimates.size(); ++k) EXPECT_GT(far.estimates[k], 0.0) << k;
}

}  // namespace
