// GO's K-best run and concurrent solve on model texts compiled by the engine and solved by the
// real library: the ranked solutions saved, solution 1 made current and the selection window
// called, the queries of that window and the choice of a solution; the concurrent copies, the
// line naming the first returning solver, and the refusal of the second primal simplex without
// a barrier core.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/solve/kbest_run.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

class KBestAndConcurrent : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CREATEZUNKA(e.tpo), 1); }
  void TearDown() override { EXPECT_EQ(DELETEZUNKA(e.tpo), 1); }

  void enter(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      ASSERT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
  }
  int32_t go() {
    const int32_t code = kRequestSolve, count = 0, zero = 0, one = 1;
    const int32_t submodels[1] = {0};
    return SOLVER(e.work, e.tpo, &code, &count, submodels, &zero, &zero, " ", &one);
  }
  double primal(const std::string &name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return blockDblAt(e.work, e.tpo, e.tpo->VARPRIMAL, entry);
  }
  std::vector<double> objectives() {
    std::vector<double> values(static_cast<size_t>(e.tpo->KBESTCNT) + 1, -1.0);
    EXPECT_EQ(GETMULTIMIPOBJVALS(e.work, e.tpo, values.data()), e.tpo->KBESTCNT + 1);
    return {values.begin() + 1, values.end()};
  }
  int32_t restore(int32_t k) {
    int32_t status = -1;
    RESTOREMULTISOL(e.work, e.tpo, &k, &status);
    return status;
  }
  size_t selections() const { return host.callsNamed({"SELECTMULTIMIPSOLUTION"}).size(); }
  std::string screen() const { return host.screenText(); }

  RecordingHost host;
  TestEngine e{800000};
};

// MIN = X + 2Y + 4Z over binaries with X + Y + Z >= 1: the best assignments are {X} (1),
// {Y} (2), {X, Y} (3), {Z} (4).
const std::vector<std::string> kRankedBinaries = {"MIN = X + 2 * Y + 4 * Z;", "X + Y + Z >= 1;",
                                                  "@BIN(X); @BIN(Y); @BIN(Z);", "END"};

TEST_F(KBestAndConcurrent, ThreeBestAreSavedInRankWithTheFirstCurrent) {
  enter(kRankedBinaries);
  e.tpo->KBESTS = 3;
  e.tpo->DUALCO = 1;
  EXPECT_EQ(go(), -1) << screen();
  EXPECT_EQ(e.tpo->KBESTCNT, 3);
  EXPECT_EQ(e.tpo->NEXTBEST, 3);
  EXPECT_EQ(objectives(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(selections(), 1u);
  // Solution 1 is current; the generated model (which now carries the exclusion rows) is
  // released at the end of the request, so the objective is read again by the choice below.
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_DOUBLE_EQ(primal("X"), 1.0);
  EXPECT_DOUBLE_EQ(primal("Y"), 0.0);
  // One result summary per solution found; no solution report of the run's own.
  size_t summaries = 0;
  for (size_t at = screen().find("Objective value:"); at != std::string::npos;
       at = screen().find("Objective value:", at + 1)) {
    ++summaries;
  }
  EXPECT_EQ(summaries, 3u);
  EXPECT_EQ(screen().find("Reduced Cost"), std::string::npos);

  // The selection window's queries and its choice of solution 3.
  std::vector<double> y(4, -7.0);
  const int32_t length = 1;
  EXPECT_EQ(GETMULTIMIPTRADEOFFS(e.work, e.tpo, "Y", &length, y.data()), -1);
  EXPECT_EQ(y, (std::vector<double>{-7, 0, 1, 1}));
  std::vector<double> untouched(4, -7.0);
  const int32_t row_length = 3;
  EXPECT_EQ(GETMULTIMIPTRADEOFFS(e.work, e.tpo, "NOT", &row_length, untouched.data()), 0);
  EXPECT_EQ(untouched, std::vector<double>(4, -7.0));
  EXPECT_EQ(restore(1), 0);
  EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 1.0);
  EXPECT_EQ(restore(0), 2);
  EXPECT_EQ(restore(4), 2);
  EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 1.0);
  EXPECT_EQ(restore(3), 0);
  EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 3.0);
  EXPECT_DOUBLE_EQ(primal("X"), 1.0);
  EXPECT_DOUBLE_EQ(primal("Y"), 1.0);
  EXPECT_DOUBLE_EQ(primal("Z"), 0.0);
  // The run's solves computed no dual values; choosing a solution leaves the setting alone.
  EXPECT_EQ(e.tpo->DUALCO, 1);
  ENDRUN(e.work, e.tpo);
  EXPECT_NE(screen().find("Objective value:                              3.000000"),
            std::string::npos)
      << screen();
}

// Two feasible assignments, then an infeasible third solve; with a single one the second solve
// is infeasible and solution 1 must still be the current one.
TEST_F(KBestAndConcurrent, RunStopsWhenNoFurtherSolutionExists) {
  struct Case {
    std::vector<std::string> text;
    std::vector<double> objectives;
  };
  const Case cases[] = {
      {{"MIN = X + 2 * Y;", "X + Y = 1;", "@BIN(X); @BIN(Y);", "END"}, {1, 2}},
      {{"MIN = X + 2 * Y;", "X + Y = 2;", "@BIN(X); @BIN(Y);", "END"}, {3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.objectives.size());
    enter(c.text);
    e.tpo->KBESTS = 3;
    go();
    EXPECT_EQ(objectives(), c.objectives) << screen();
    EXPECT_EQ(e.tpo->SOLVSTAT, 1);
    EXPECT_DOUBLE_EQ(primal("X"), 1.0);
    EXPECT_DOUBLE_EQ(primal("Y"), c.objectives.size() == 1 ? 1.0 : 0.0);
  }
  EXPECT_EQ(selections(), 2u);
}

TEST_F(KBestAndConcurrent, ModelWithoutBinariesSolvesOnce) {
  enter({"MIN = X + 2 * Y;", "X + Y >= 3;", "@GIN(X); @BND(0, X, 2);", "END"});
  e.tpo->KBESTS = 3;
  EXPECT_EQ(go(), -1);
  EXPECT_EQ(e.tpo->KBESTCNT, 0);
  EXPECT_EQ(selections(), 0u);
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 4.0);
}

// MAX = 3X + 2Y; X + Y <= 4; X + 3Y <= 7; X <= 3 has its optimum 11 at X = 3, Y = 1.
const std::vector<std::string> kSmallLp = {"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "X + 3 * Y <= 7;",
                                           "X <= 3;", "END"};

TEST_F(KBestAndConcurrent, ConcurrentSolveNamesTheFirstReturningSolver) {
  struct Case {
    int32_t cores, core1, core2, terse;
    std::vector<std::string> names;  // the methods that may win; none: no line
  };
  const Case cases[] = {
      {2, 1, 2, 0, {"PRIMAL SIMPLEX #1", "DUAL SIMPLEX"}},
      {2, 3, 4, 0, {"BARRIER", "PRIMAL SIMPLEX #2"}},
      {3, 2, 3, 0, {"DUAL SIMPLEX", "BARRIER", "DUAL SIMPLEX"}},
      {2, 1, 2, 2, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.core1) + "," + std::to_string(c.core2));
    host.screen.clear();
    enter(kSmallLp);
    e.tpo->LCORES = c.cores;
    e.tpo->LCORE1 = c.core1;
    e.tpo->LCORE2 = c.core2;
    e.tpo->LCORE3 = 2;
    e.tpo->TERSEO = c.terse;
    EXPECT_EQ(go(), -1);
    EXPECT_EQ(e.tpo->SOLVSTAT, 1) << screen();
    EXPECT_NEAR(e.tpo->SOLOBJ[kSolObjective], 11.0, 1e-6);
    EXPECT_NEAR(primal("X"), 3.0, 1e-6);
    const size_t at = screen().find(" First returning solver: ");
    if (c.names.empty()) {
      EXPECT_EQ(at, std::string::npos);
      continue;
    }
    ASSERT_NE(at, std::string::npos) << screen();
    const size_t begin = at + std::string(" First returning solver: ").size();
    const std::string name = screen().substr(begin, screen().find('\n', begin) - begin);
    EXPECT_NE(std::find(c.names.begin(), c.names.end(), name), c.names.end()) << name;
  }
}

TEST_F(KBestAndConcurrent, SecondPrimalWithoutBarrierCoreIsRefused) {
  enter(kSmallLp);
  e.tpo->LCORES = 2;
  e.tpo->LCORE1 = 1;
  e.tpo->LCORE2 = 4;
  go();
  // The summary of the unknown status follows the refusal.
  ASSERT_FALSE(host.messageNumbers().empty());
  EXPECT_EQ(host.messageNumbers()[0], 276);
  EXPECT_EQ(e.tpo->SOLVSTAT, 12);
  EXPECT_EQ(screen().find(" First returning solver: "), std::string::npos);
}

// A cost of 1e25 is refused by every simplex copy (2025): with no winner, core 1's copy and its
// code are reported through the library-failure message.
TEST_F(KBestAndConcurrent, WhenEveryCopyFailsCoreOneIsReported) {
  enter({"MAX = 1E25 * X + Y;", "X + Y <= 1;", "END"});
  e.tpo->LCORES = 2;
  e.tpo->LCORE1 = 1;
  e.tpo->LCORE2 = 2;
  go();
  const std::vector<int32_t> shown = host.messageNumbers();
  EXPECT_NE(std::find(shown.begin(), shown.end(), 191), shown.end()) << screen();
  EXPECT_EQ(e.tpo->MSGINT[1], 2025);
  EXPECT_EQ(e.tpo->SOLVSTAT, 12);
  EXPECT_EQ(screen().find(" First returning solver: "), std::string::npos);
}

}  // namespace
