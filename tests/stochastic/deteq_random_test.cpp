// Seeded random stochastic programs (random_program.h), read back and solved as their implicit
// and explicit deterministic equivalents: each optimum equals the one of the extensive-form
// script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/stochastic/random_program.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

using random_smps::RandomProgram;
using random_smps::script_optimum;

// Each seed gives one program whose three texts go to files that both the library and the script
// read, so the script's optimum judges the two equivalents built from a single loaded model. A
// mismatch prints the seed and the texts.
struct RandomDeteq : ModelFixture {};

TEST_F(RandomDeteq, EquivalentsOfRandomTreesSolveAsTheExtensiveForm) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    fresh();
    // Scoped to the iteration, so the folder object outlives both readers of its files, the
    // library and the script.
    zktest::TempFolder folder;
    const RandomProgram program(seed);
    const std::string core = folder.write("r.cor", program.core()),
                      time = folder.write("r.time", program.time()),
                      stoch = folder.write("r.stoch", program.stoch());
    ASSERT_EQ(ZKreadSMPSFile(model, core.c_str(), time.c_str(), stoch.c_str(), 0), 0)
        << seed << "\n"
        << program.core() << program.time() << program.stoch();
    const double expected = script_optimum(core, time, stoch);
    // A NaN would fail both comparisons below without showing that the script gave no optimum.
    ASSERT_FALSE(std::isnan(expected)) << seed;
    // 0 asks for the implicit equivalent, 1 for the explicit one.
    for (int kind : {0, 1}) {
      int error = -1;
      SolverModel *d = ZKgetDeteqModel(model, kind, &error);
      ASSERT_EQ(error, 0) << seed << " " << kind;
      int status = -1;
      ASSERT_EQ(ZKsolveMIP(d, &status), 0);
      double objective = NAN;
      ASSERT_EQ(ZKgetInfo(d, ZK_DINFO_MIP_OBJ, &objective), 0);
      // Relative above magnitude 1, absolute below it: an optimum of -2000 allows 2e-4, one of 0.5
      // allows 1e-7.
      EXPECT_NEAR(objective, expected, 1e-7 * std::max(1.0, std::fabs(expected)))
          << "seed " << seed << " kind " << kind << "\n"
          << program.core() << program.time() << program.stoch();
    }
  }
}

}  // namespace
