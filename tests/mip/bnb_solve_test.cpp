// The integer solve end to end on public instances with known optima, and the driver's stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

struct KnownOptimum {
  const char *name;
  double optimum;
};

struct BnbSolveTest : ModelFixture {
  zktest::TempFolder folder;
  void read(const std::string &name) {
    const std::string path =
        folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }
};

TEST_F(BnbSolveTest, PublicInstancesReachTheirOptimum) {
  for (const KnownOptimum &c : {KnownOptimum{"p0033", 3089}, KnownOptimum{"stein27", 18},
                                KnownOptimum{"flugpl", 1201500}, KnownOptimum{"lseu", 1120}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    read(c.name);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-6 * std::fabs(c.optimum) + 1e-6);
  }
}

}  // namespace
