// The integer solve runs every relaxation, fixed re-solve and start-point check on requests: the
// model's parameter blocks come back from ZKsolveMIP byte for byte, whether the search ends at
// its optimum, at a node, iteration or time limit, or at a stop of the progress callback, and so
// they do from the exports that re-solve around an integer solution.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

struct SolveRequestMipTest : ModelFixture {
  zktest::TempFolder folder;

  // Returns void because gtest's ASSERT macros can only be used in functions that return void.
  void read(const std::string &name) {
    const std::string path =
        folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }
};

// A non-zero return asks the search to stop, so this ends it at the first call.
int stop_at_once(SolverModel *, int, void *) {
  return 1;
}

// The count starts at 0, so a query that leaves it unwritten lets the search go on. With 20
// branches the result is still 0; at 21 it becomes 1 and the search stops.
int stop_after_some_nodes(SolverModel *model, int, void *) {
  int nodes = 0;
  ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &nodes);
  return nodes > 20 ? 1 : 0;
}

TEST_F(SolveRequestMipTest, EveryEndOfTheSearchGivesTheParameterBlocksBackUnchanged) {
  const struct {
    const char *name;
    std::function<void(SolverModel *)> set_up;
  } cases[] = {
      {"to the optimum", [](SolverModel *) {}},
      {"a node limit",
       [](SolverModel *m) {
         ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_MIP_BRANCH_LIMIT, 5), 0);
       }},
      {"an iteration limit of 1",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_ITRLIM, 1), 0); }},
      {"a tiny time limit",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_TIMLIM, 1e-9), 0); }},
      {"a callback that stops at once",
       [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_at_once, nullptr), 0); }},
      {"a callback that stops in the tree",
       [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_after_some_nodes, nullptr), 0); }},
      {"the barrier at the root and a solver time limit",
       [](SolverModel *m) {
         ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_MIP_TOPOPT, 3), 0);
         ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_TIMLMT, 100), 0);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs its own model: a limit or callback set by an earlier case would otherwise
    // decide how this search ends.
    fresh();
    read("stein27");
    c.set_up(model);
    // Taken after set_up, so the case's own settings, such as the branch limit of 5, belong to the
    // expected bytes and only changes made by the solve show up.
    const ParamBlockBytes before = param_block_bytes(model);
    const ParamBlockPlaces places = param_block_places(model);
    int status = 0;
    // The return value and status go unchecked because the cases end in different ways; only the
    // parameter blocks are judged.
    ZKsolveMIP(model, &status);
    EXPECT_EQ(param_block_bytes(model), before);
    EXPECT_EQ(param_block_places(model), places);
  }
}

TEST_F(SolveRequestMipTest, TheReSolvesAroundAnIntegerSolutionLeaveTheParameterBlocksUnchanged) {
  read("p0033");
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  // The calls below work around an integer solution, so the test goes no further without status 1.
  ASSERT_EQ(status, 1);
  int n = 0, m = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m), 0);
  // Taken after the solve, so the comparisons below cover the two exports alone.
  const ParamBlockBytes before = param_block_bytes(model);
  std::vector<double> primal(n), duals(m), reduced(n);
  EXPECT_EQ(
      ZKgetDualMIPsolution(model, primal.data(), duals.data(), reduced.data(), nullptr, nullptr),
      0);
  // Comparing after each export, against the same bytes, shows which of the two changed a block.
  EXPECT_EQ(param_block_bytes(model), before);
  double objective = 0, violation = 0;
  int round_status = 0;
  EXPECT_EQ(
      ZKgetRoundMIPsolution(model, nullptr, nullptr, &objective, &violation, &round_status, 1), 0);
  EXPECT_EQ(param_block_bytes(model), before);
}

}  // namespace
