// ZKoptimize's method 3: every netlib LP through the barrier route, without a basis (interior
// optimum, relative 1e-6) and with one (the simplex finishes; relative 1e-7, and a second
// simplex solve takes no iterations); the infeasible set reported infeasible; progress
// reported at the barrier location; a small LP's answer worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/param_blocks.h"
#include "base/solution_records.h"
#include "tests/io/mps_test_files.h"
#include "tiny_lp.h"

namespace {

// The optimum is the reference for a relative test, so it must not be zero: the allowed error
// would then be zero too.
struct NetlibLp {
  const char *file;
  double optimum;
};

const NetlibLp kNetlib[] = {
    {"netlib/afiro.mps.gz", -4.6475314286e+02},    {"netlib/adlittle.mps.gz", 2.2549496316e+05},
    {"netlib/blend.mps.gz", -3.0812149846e+01},    {"netlib/sc50a.mps.gz", -6.4575077059e+01},
    {"netlib/sc50b.mps.gz", -7.0000000000e+01},    {"netlib/sc105.mps.gz", -5.2202061212e+01},
    {"netlib/kb2.mps.gz", -1.7499001299e+03},      {"netlib/share2b.mps.gz", -4.1573224074e+02},
    {"netlib/share1b.mps.gz", -7.6589318579e+04},  {"netlib/israel.mps.gz", -8.9664482186e+05},
    {"netlib/stocfor1.mps.gz", -4.1131976219e+04}, {"netlib/recipe.mps.gz", -2.6661600000e+02},
    {"netlib/boeing2.mps.gz", -3.1501872802e+02},  {"netlib/scagr7.mps.gz", -2.3313898243e+06},
    {"netlib/lotfi.mps.gz", -2.5264706062e+01},
};

// Each test may read many models in turn, and the temporary directory lives as long as the
// fixture, so the path handed to the reader stays valid throughout a test.
struct BarrierRoute : ModelFixture {
  // Calls fresh() before reading, so that a loop over files does not carry one LP into the next.
  // The fixture's text goes through a file because ZKreadMPSFile takes a path. It returns void
  // because ASSERT_EQ needs that.
  void read(const std::string &file) {
    fresh();
    const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  mpstest::TempDir dir;
};

TEST_F(BarrierRoute, NetlibLpsWithoutABasisReachTheirOptima) {
  for (const NetlibLp &lp : kNetlib) {
    SCOPED_TRACE(lp.file);
    read(lp.file);
    // Selects the route that stops at the interior point, which is why the status below is
    // kSolStatusOptimal rather than kSolStatusBasicOptimal and no simplex iterations are counted.
    // It is set after read(), which calls fresh() first.
    model->lp_params->solver_ipmsol = 1;
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusOptimal);
    const LpSolution *sol = model->lp_solution;
    // The fabs on the right matters because many optima are negative. For afiro the allowed error
    // is 1e-6 * 464.75, about 4.6e-4.
    EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
    EXPECT_LE(std::fabs(sol->ipm_dobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
    EXPECT_GT(sol->bar_iters, 0);
    EXPECT_EQ(sol->sim_iters, 0);
    EXPECT_EQ(sol->method, 4);
  }
}

TEST_F(BarrierRoute, NetlibLpsWithABasisAreFinishedByTheSimplex) {
  for (const NetlibLp &lp : kNetlib) {
    SCOPED_TRACE(lp.file);
    read(lp.file);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    const LpSolution *sol = model->lp_solution;
    EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
    EXPECT_GT(sol->bar_iters, 0);
    EXPECT_EQ(sol->method, 4);
    // The dual simplex starts from the basis the first solve left. Zero iterations show that this
    // basis was already optimal. The count is read through the earlier sol pointer, so the record
    // must be updated in place.
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_EQ(sol->sim_iters, 0);
  }
}

TEST_F(BarrierRoute, InfeasibleLpsAreReportedInfeasible) {
  for (const char *file :
       {"infeasible/itest2.mps", "infeasible/itest6.mps", "infeasible/galenet.mps",
        "infeasible/woodinfe.mps", "infeasible/bgprtr.mps", "infeasible/forest6.mps"}) {
    SCOPED_TRACE(file);
    read(file);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusInfeasible);
  }
}

// The data pointer is the caller's int, which must outlive the solve. Reports from other locations
// are ignored.
int count_barrier_reports(SolverModel *, int location, void *data) {
  if (location == 2) ++*static_cast<int *>(data);
  return 0;
}

TEST_F(BarrierRoute, HandWorkedLpAndProgressAtTheBarrierLocation) {
  // max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:  x = 3, y = 1, 11,
  // duals (2, 0).
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  model->lp_params->solver_ipmsol = 1;
  int reports = 0;
  ASSERT_EQ(ZKsetCallback(model, count_barrier_reports, &reports), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusOptimal);
  const LpSolution *sol = model->lp_solution;
  // The optimum is unique, so even an interior solution can be compared entry by entry.
  EXPECT_NEAR(sol->x[0], 3, 1e-7);
  EXPECT_NEAR(sol->x[1], 1, 1e-7);
  // Since y = 1 lies off its bound, the first row's dual equals y's cost, 2. The second row has
  // activity 3 + 3 = 6 < 7, so its dual is 0.
  EXPECT_NEAR(sol->y[0], 2, 1e-7);
  EXPECT_NEAR(sol->y[1], 0, 1e-7);
  EXPECT_NEAR(sol->pobj, 11, 1e-7);
  EXPECT_GT(reports, 0);
}

}  // namespace
