// The model debugger through the DEBUG command: what it leaves behind. (Its reports are checked
// end to end by the DEBUG cases of tests/e2e.) The solution's solver kind, which the reports of
// the re-solved model read, is the re-solve's again after the search.
#include "engine/solve/model_debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/command_fixture.h"

namespace {

constexpr int32_t kContinuousKind = 4;

class ModelDebugger : public CommandTest {
 protected:
  void SetUp() override { CREATEZUNKA(tpo); }
};

TEST_F(ModelDebugger, TheSolverKindOfTheResolveComesBack) {
  struct Case {
    const char *what;
    std::vector<std::string> model;
    int32_t message;  // the debugger's last message, 0 for a report
  };
  const Case cases[] = {
      {"infeasible", {"MODEL:", "MIN = X;", "[LOW] X >= 3;", "[HIGH] X <= 2;", "END"}, 0},
      {"unbounded", {"MODEL:", "MAX = X + Y;", "[LINK] X - Y <= 1;", "END"}, 0},
      {"optimal", {"MODEL:", "MIN = X;", "[LOW] X >= 3;", "END"}, 123},
  };
  for (const Case &c : cases) {
    std::vector<std::string> lines = c.model;
    lines.push_back("DEBUG");
    host.calls.clear();
    host.screen.clear();
    run(lines);
    EXPECT_EQ(tpo->SOLVKIND, kContinuousKind) << c.what;
    if (c.message != 0) {
      EXPECT_EQ(messages().back(), c.message) << c.what;
    } else {
      EXPECT_TRUE(messages().empty()) << c.what;
    }
  }
}

}  // namespace
