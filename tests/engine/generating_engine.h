// An engine that compiles and generates model texts into a real solver library: the fixture of
// the tests of the generation driver and of what reads the generated model.
#ifndef TESTS_ENGINE_GENERATING_ENGINE_H
#define TESTS_ENGINE_GENERATING_ENGINE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/core/workmem.h"
#include "engine/generator/generation_driver.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

class GeneratingEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    e.tpo->MREGEN = 0;
    int32_t error = 0;
    e.tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { DELETEZUNKA(e.tpo); }

  // Enters the model text.
  void enter(const std::vector<std::string> &lines) {
    EXPECT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
  }
  // PREPMODEL for the whole model; *skipped out.
  int32_t prepare(int32_t *skipped = nullptr) {
    const int32_t count = 0, no = 0, outline = 0;
    int32_t skip = 0;
    const int32_t none[1] = {0};
    const int32_t result = PREPMODEL(e.work, e.tpo, &count, none, &no, &skip, &outline);
    if (skipped != nullptr) *skipped = skip;
    return result;
  }
  // Enters the model text and generates it; true when the generation succeeded.
  bool generate(const std::vector<std::string> &lines) {
    enter(lines);
    return prepare() != 0;
  }
  std::string screen() const { return host.screenText(); }

  RecordingHost host;
  TestEngine e{800000};
};

#endif
