// The interior-point solver on the public netlib programs, read with the MPS reader and handed
// over as plain arrays: each reaches its published optimum to a relative 1e-6 with small
// residuals; the infeasible set is reported primal infeasible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/solver_model.h"
#include "ext/barrier/ipm.h"
#include "tests/ext/barrier/model_arrays.h"
#include "tests/io/mps_test_files.h"
#include "tests/simplex/tiny_lp.h"

namespace {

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

const char *const kInfeasible[] = {"infeasible/itest2.mps",  "infeasible/itest6.mps",
                                   "infeasible/galenet.mps", "infeasible/woodinfe.mps",
                                   "infeasible/bgprtr.mps",  "infeasible/forest6.mps"};

struct IpmNetlib : ModelFixture {
  void read(const std::string &file) {
    fresh();
    const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  mpstest::TempDir dir;
};

TEST_F(IpmNetlib, LpsReachTheirPublishedOptima) {
  for (const NetlibLp &lp : kNetlib) {
    SCOPED_TRACE(lp.file);
    read(lp.file);
    const barrier::LpArrays arrays = barlink_lp_arrays(model);
    const barrier::IpmResult r = barrier::solve_lp(arrays.view(), {});
    ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
    const double objective = model->obj_sense * r.primal_obj + model->obj_const;
    EXPECT_LE(std::fabs(objective - lp.optimum), 1e-6 * std::fabs(lp.optimum));
    const double scale = 1.0 + std::fabs(lp.optimum);
    EXPECT_LE(std::fabs(r.primal_obj - r.dual_obj), 1e-6 * scale);
    EXPECT_LE(r.primal_infeas, 1e-6 * (1.0 + barriertest::largest_bound(arrays)));
    EXPECT_LE(r.dual_infeas, 1e-6 * (1.0 + barriertest::largest_cost(arrays)));
  }
}

TEST_F(IpmNetlib, InfeasibleLpsAreReportedInfeasible) {
  for (const char *file : kInfeasible) {
    SCOPED_TRACE(file);
    read(file);
    const barrier::LpArrays arrays = barlink_lp_arrays(model);
    EXPECT_EQ(barrier::solve_lp(arrays.view(), {}).status, barrier::IpmStatus::kPrimalInfeasible);
  }
}

}  // namespace
