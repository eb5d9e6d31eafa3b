// The debug copies of the loaded model go to the trace folder at trace level 1 and above only.
#include "engine/solve/trace_models.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/engine/solve/solver_model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class TraceModelsTest : public SolverModelTest {
 protected:
  TraceModelsTest() { setenv("TARPO_TRACE_DIR", folder_.path().c_str(), 1); }
  ~TraceModelsTest() override { unsetenv("TARPO_TRACE_DIR"); }
  bool exists(const char *name) const {
    return std::filesystem::exists(std::filesystem::path(folder_.path()) / name);
  }
  zktest::TempFolder folder_;
};

TEST_F(TraceModelsTest, WrittenToTheTraceFolderAtTraceLevelOne) {
  loadLP({1, 1});
  writeTraceModels(tpo);
  EXPECT_FALSE(exists("tarpo.mps"));
  tpo->TRACELVL = 1;
  writeTraceModels(tpo);
  // The text-format and instruction-list writers are not reached through the call layer yet.
  EXPECT_TRUE(exists("tarpo.mps"));
  EXPECT_TRUE(messages().empty());
}

}  // namespace
