// The local nonlinear solve's time limit is weighed before each iteration: an iteration that
// would end past the limit by the shortest iteration so far (before the first, by the library's
// initialization) is not begun, unless the iterate may be about to end the solve as converged.
#include <gtest/gtest.h>

#include <vector>

#include "dispatch/local_nlp_callbacks.h"

namespace {

// One PROGRESS report: the iteration, when it came (seconds into the solve), the rows violated,
// the reduced gradient, and whether the solve stops before the next iteration.
struct Report {
  int iteration;
  double elapsed;
  int violated;
  double reduced_gradient;
  bool stops;
};

struct Case {
  const char *name;
  double limit;
  double run_start;  // when the library first evaluated a row (-1: not yet)
  std::vector<Report> reports;
};

constexpr double kDualTol = 1e-7;

const Case kCases[] = {
    // Iterations of 0.3, 0.2 and 0.25 s: at 0.8 s the shortest, 0.2 s, would end at the limit.
    {"stops before an iteration that would end past the limit",
     1.0,
     -1.0,
     {{0, 0.05, 3, 1.0, false},
      {1, 0.35, 3, 1.0, false},
      {2, 0.55, 3, 1.0, false},
      {3, 0.80, 3, 1.0, true}}},
    {"goes on from an iterate that meets the tolerances",
     1.0,
     -1.0,
     {{0, 0.05, 3, 1.0, false},
      {1, 0.35, 3, 1.0, false},
      {2, 0.55, 3, 1.0, false},
      {3, 0.80, 0, 1e-8, false}}},
    {"goes on from an iterate that still violates a row",
     1.0,
     -1.0,
     {{0, 0.05, 3, 1.0, false},
      {1, 0.35, 3, 1.0, false},
      {2, 0.55, 3, 1.0, false},
      {3, 0.80, 1, 1e-8, true}}},
    {"weighs nothing without a limit",
     -1.0,
     0.01,
     {{0, 0.05, 3, 1.0, false}, {1, 0.35, 3, 1.0, false}, {2, 10.0, 3, 1.0, false}}},
    // A new attempt opens at iteration 0; the 0.05 s between the attempts is no iteration's time,
    // so the shortest stays 0.3 s.
    {"does not count the time between attempts",
     1.0,
     -1.0,
     {{0, 0.05, 3, 1.0, false},
      {1, 0.35, 3, 1.0, false},
      {0, 0.40, 3, 1.0, false},
      {1, 0.72, 3, 1.0, true}}},
    // An initialization of 0.5 s stands for the first iteration.
    {"weighs the first iteration by the library's initialization",
     1.0,
     0.1,
     {{0, 0.6, 3, 1.0, true}}},
    {"begins a first iteration that the initialization says fits",
     1.0,
     0.4,
     {{0, 0.6, 3, 1.0, false}, {1, 0.9, 3, 1.0, true}}},
};

TEST(LocalNlpTimeLimit, AnIterationThatWouldEndPastTheLimitIsNotBegun) {
  for (const Case &c : kCases) {
    IterationTimes times;
    times.run_start = c.run_start;
    for (size_t k = 0; k < c.reports.size(); ++k) {
      const Report &r = c.reports[k];
      const int intv[3] = {r.iteration, 3, r.violated};
      const double rl[3] = {0.0, 0.0, r.reduced_gradient};
      EXPECT_EQ(local_nlp_iteration_passes_limit(&times, r.elapsed, intv, rl, c.limit, kDualTol),
                r.stops)
          << c.name << ", report " << k;
    }
  }
}

}  // namespace
