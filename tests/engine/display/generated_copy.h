// An engine that compiles and generates model texts into a real solver library, for the tests
// of the engine's copy of the loaded model and the displays that read it.
#ifndef TESTS_ENGINE_DISPLAY_GENERATED_COPY_H
#define TESTS_ENGINE_DISPLAY_GENERATED_COPY_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/engine_services.h"
#include "engine/core/model_text.h"
#include "engine/core/workmem.h"
#include "engine/executor/generation_driver.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

class GeneratedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    installEngineServices();
    e.tpo->MREGEN = 0;
    int32_t error = 0;
    e.tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { DELETEZUNKA(e.tpo); }

  // Enters the model text and generates it; true when the generation succeeded.
  bool generate(const std::vector<std::string> &lines) {
    EXPECT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
    const int32_t count = 0, no = 0, outline = 0;
    int32_t skipped = 0;
    const int32_t none[1] = {0};
    return PREPMODEL(e.work, e.tpo, &count, none, &no, &skipped, &outline) != 0;
  }
  std::string screen() const { return host.screenText(); }
  // Element i of copy array k.
  int32_t copyInt(int32_t k, int32_t i) const {
    return getBlkInt(e.work, e.tpo, e.tpo->PULLBLK[k], i);
  }
  double copyDbl(int32_t k, int32_t i) const {
    return getBlkDbl(e.work, e.tpo, e.tpo->PULLBLK[k], i);
  }

  RecordingHost host;
  TestEngine e{800000};
};

#endif
