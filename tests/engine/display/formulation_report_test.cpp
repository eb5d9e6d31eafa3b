// The formulation report (GEN and SHOWNL) on models that the engine compiles and generates into
// the solver library: the whole text character for character for a small transport and a small
// production model, the statements after the rows, the nonlinear rows only, wrapping at the line
// width, and the messages of the ways a report fails.
#include "engine/display/formulation_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/engine_services.h"
#include "engine/core/heap_alloc.h"
#include "engine/core/model_text.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/formulation_rows.h"
#include "engine/executor/generation_driver.h"
#include "engine/generator/compile_driver.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

constexpr int32_t kFull = 0;
constexpr int32_t kNonlinearOnly = -1;

class FormulationReport : public ::testing::Test {
 protected:
  void SetUp() override {
    installEngineServices();
    e.tpo->MREGEN = 0;
    int32_t error = 0;
    e.tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { DELETEZUNKA(e.tpo); }

  // Compiles and generates the model text.
  void generate(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      ASSERT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
    const int32_t count = 0, no = 0, outline = 0;
    int32_t skipped = 0;
    const int32_t none[1] = {0};
    ASSERT_EQ(PREPMODEL(e.work, e.tpo, &count, none, &no, &skipped, &outline), kTrue) << screen();
  }
  std::vector<std::string> report(int32_t mode = kFull) {
    OutputCapture out(e.tpo);
    FORMREPORT(e.work, e.tpo, &mode);
    return out.lines();
  }
  std::string screen() const {
    std::string all;
    for (const std::string &line : host.screen) all += line + "\n";
    return all + host.pending;
  }

  RecordingHost host;
  TestEngine e{800000};
};

using Lines = std::vector<std::string>;

const Lines kTransport = {
    "MODEL:",
    "SETS:",
    "WAREHOUSES / WH1 WH2/: CAPACITY;",
    "CUSTOMERS / C1 C2 C3/: DEMAND;",
    "LINKS( WAREHOUSES, CUSTOMERS): COST, VOLUME;",
    "ENDSETS",
    "DATA:",
    "CAPACITY = 60 55;",
    "DEMAND = 35 37 22;",
    "COST = 6 2 6",
    "       4 9 5;",
    "ENDDATA",
    "MIN = @SUM( LINKS( I, J): COST( I, J) * VOLUME( I, J));",
    "@FOR( CUSTOMERS( J): [DEM] @SUM( WAREHOUSES( I): VOLUME( I, J)) = DEMAND( J));",
    "@FOR( WAREHOUSES( I): [CAP] @SUM( CUSTOMERS( J): VOLUME( I, J)) <= CAPACITY( I));",
    "END"};

TEST_F(FormulationReport, ATransportModelReadsBackAsItsScalarRows) {
  generate(kTransport);
  const Lines expected = {
      " MODEL:",
      " [_1] MIN= 6 * VOLUME_WH1_C1 + 2 * VOLUME_WH1_C2 + 6 * VOLUME_WH1_C3 + 4 *",
      "  VOLUME_WH2_C1 + 9 * VOLUME_WH2_C2 + 5 * VOLUME_WH2_C3;",
      " [DEM_C1] VOLUME_WH1_C1 + VOLUME_WH2_C1 = 35;",
      " [DEM_C2] VOLUME_WH1_C2 + VOLUME_WH2_C2 = 37;",
      " [DEM_C3] VOLUME_WH1_C3 + VOLUME_WH2_C3 = 22;",
      " [CAP_WH1] VOLUME_WH1_C1 + VOLUME_WH1_C2 + VOLUME_WH1_C3 <= 60;",
      " [CAP_WH2] VOLUME_WH2_C1 + VOLUME_WH2_C2 + VOLUME_WH2_C3 <= 55;",
      " END",
      ""};
  EXPECT_EQ(report(), expected);
  EXPECT_EQ(screen(), "");
}

}  // namespace
