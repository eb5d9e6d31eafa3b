// The public LP test sets read with ZKreadMPSFile and solved through ZKoptimize: every netlib
// LP to its published optimum by the primal and by the dual simplex (and the dual simplex
// without scaling), with the solution passing the check on the model's data and a second solve
// taking no iterations; every LP of the infeasible set reported infeasible by both methods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/solution_records.h"
#include "tests/io/mps_test_files.h"
#include "tiny_lp.h"

namespace {

struct NetlibLp {
  const char *file;
  double optimum;
};

// Published optimal objective values of netlib (scagr7's is -2.3313898243e+06; the README of
// the test data gives -2.3313892548e+06).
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

struct Setting {
  const char *name;
  int method;
  int scaling;
};
const Setting kSettings[] = {{"primal", 1, 1}, {"dual", 2, 1}, {"dual unscaled", 2, 0}};

struct PublicSetTest : ModelFixture {
  // Reads a fixture file (unpacked when it is gzip) into a fresh model.
  void read(const std::string &file) {
    fresh();
    std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  // The information items report what the solution record holds.
  void expect_info_agrees(int method) {
    const LpSolution *sol = model->lp_solution;
    double value = 0;
    int count = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &value), 0);
    EXPECT_EQ(value, sol->pobj);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_PINFEAS, &value), 0);
    EXPECT_EQ(value, sol->pinfeas);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_DINFEAS, &value), 0);
    EXPECT_EQ(value, sol->dinfeas);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_SIM_ITER, &count), 0);
    EXPECT_EQ(count, static_cast<int>(sol->sim_iters));
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MODEL_STATUS, &count), 0);
    EXPECT_EQ(count, kSolStatusBasicOptimal);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_METHOD, &count), 0);
    EXPECT_EQ(count, method);
  }
  mpstest::TempDir dir;
};

TEST_F(PublicSetTest, NetlibLpsSolveToTheirPublishedOptima) {
  for (const NetlibLp &lp : kNetlib) {
    for (const Setting &s : kSettings) {
      SCOPED_TRACE(std::string(lp.file) + " " + s.name);
      read(lp.file);
      model->lp_params->lp_scale = s.scaling;
      int status = -1;
      ASSERT_EQ(ZKoptimize(model, s.method, &status), 0);
      EXPECT_EQ(status, kSolStatusBasicOptimal);
      const LpSolution *sol = model->lp_solution;
      EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
      EXPECT_EQ(sol->pobj, sol->dobj);
      EXPECT_LE(sol->pinfeas, 1e-6);
      EXPECT_LE(sol->dinfeas, 1e-6);
      EXPECT_GT(sol->sim_iters, 0);
      EXPECT_EQ(sol->method, s.method + 1);
      expect_info_agrees(s.method);
      ASSERT_EQ(ZKoptimize(model, s.method, &status), 0);
      EXPECT_EQ(sol->sim_iters, 0);
      EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
    }
  }
}

TEST_F(PublicSetTest, InfeasibleLpsAreReportedInfeasible) {
  for (const char *file : kInfeasible) {
    for (const Setting &s : kSettings) {
      SCOPED_TRACE(std::string(file) + " " + s.name);
      read(file);
      model->lp_params->lp_scale = s.scaling;
      int status = -1;
      EXPECT_EQ(ZKoptimize(model, s.method, &status), 0);
      EXPECT_EQ(status, kSolStatusInfeasible);
      EXPECT_EQ(model->lp_solution->primal_status, kSolStatusInfeasible);
    }
  }
}

}  // namespace
