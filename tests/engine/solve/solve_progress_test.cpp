// The progress records, the callbacks that fill them from a real solver model, the post-solve
// refresh and the progress lines of a host without a status window.
#include "engine/solve/solve_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_clock.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/model_release.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/generator/model_stats.h"
#include "tests/engine/solve/solver_model_fixture.h"

namespace {

// What the progress host saw: the calls in order, and the records at each NWATSUPC/WATSUPGEN.
struct ProgressCall {
  std::string name;
  std::vector<int32_t> progress;
  std::vector<double> values;
};
std::vector<ProgressCall> g_calls;
int32_t g_interrupt = 0;

void note(const char *name, const int32_t *progress = nullptr, const double *values = nullptr) {
  ProgressCall call{name, {}, {}};
  if (progress != nullptr) call.progress.assign(progress, progress + 1 + kProgEntries);
  if (values != nullptr) call.values.assign(values, values + 1 + kProgEntries);
  g_calls.push_back(call);
}

int32_t nwatsupc(void **, int32_t *progress, double *values) {
  note("NWATSUPC", progress, values);
  progress[kProgInterrupt] = g_interrupt;
  return 0;
}
int32_t watsupgen(void **, int32_t *progress, double *values) {
  note("WATSUPGEN", progress, values);
  return 0;
}
int32_t windoz() {
  note("WINDOZ");
  return 0;
}
int32_t setfeintflag(const int32_t *) {
  note("SETFEINTFLAG");
  return 0;
}
int32_t tsbupdt(const int32_t *) {
  note("TSBUPDT");
  return 0;
}

int32_t tsbpost(TPOTYPE *, const int32_t *maximum, const char *text, int32_t) {
  note(("TSBPOST(" + std::to_string(*maximum) + "," + text + ")").c_str());
  return 0;
}
int32_t tsbremv() {
  note("TSBREMV");
  return 0;
}
int32_t pane0(TPOTYPE *, const char *text, int32_t length) {
  note(("SETPANE0LOCK2(" + std::string(text, static_cast<size_t>(length)) + ")").c_str());
  return 0;
}

LocalDateTime g_now{2026, 1, 1, 12, 0, 0, 0};
LocalDateTime injectedNow() {
  return g_now;
}
// The clock at the given second of the day.
void clockAt(int32_t second) {
  g_now = {2026, 1, 1, second / 3600, second / 60 % 60, second % 60, 0};
}

class SolveProgressTest : public SolverModelTest {
 protected:
  SolveProgressTest() {
    HOSTCALLBACKS table = hostCallbacks();
    table.NWATSUPC = nwatsupc;
    table.WATSUPGEN = watsupgen;
    table.WINDOZ = windoz;
    table.SETFEINTFLAG = setfeintflag;
    table.TSBUPDT = tsbupdt;
    table.TSBPOST = tsbpost;
    table.TSBREMV = tsbremv;
    table.SETPANE0LOCK2 = pane0;
    SETHOSTCALLBACKS(&table);
    g_calls.clear();
    g_interrupt = 0;
    setEngineClockSource(injectedNow);
    CLRSOLSTAT(tpo);
  }
  ~SolveProgressTest() override { setEngineClockSource(nullptr); }

  std::vector<std::string> callNames() const {
    std::vector<std::string> names;
    for (const ProgressCall &call : g_calls) names.push_back(call.name);
    return names;
  }
  // A host without a status window; the print state as every SOLVER request leaves it.
  void printingHost() {
    tpo->PLATCODE = 0;
    resetProgressLines(tpo);
  }
  // The solved model of "max x + y, x + y <= 4" as a continuous solve of it.
  void solvedLP() {
    loadLP({1, 1});
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    tpo->NGENROWS = 2;
    tpo->NGENVARS = 2;
    tpo->OBJROW = 1;
    tpo->SOLVKIND = 4;
  }
};

TEST_F(SolveProgressTest, ClearedRecordsHoldTheirStartValues) {
  tpo->SOLVPROGI[kProgNonzeros] = 17;  // the generator's counts stay
  tpo->SOLVPROGI[kProgInterrupt] = 1;
  tpo->SOLVPROGD[kProgGenPercent] = 50.0;
  CLRSOLSTAT(tpo);
  const std::vector<int32_t> progress(tpo->SOLVPROGI + 1, tpo->SOLVPROGI + 17);
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 0, 0, 0, -1, 0, 17, 0, 0, 0, 0, -1, 0, 0, 0, 0}));
  const std::vector<double> values(tpo->SOLVPROGD + 1, tpo->SOLVPROGD + 7);
  const double u = -1e307;
  EXPECT_EQ(values, (std::vector<double>{u, u, u, u, 0.0, u}));
  EXPECT_EQ(tpo->SOLOBJ[kSolObjective], u);
}

TEST_F(SolveProgressTest, ContinuousSolveShowsNoStepsNoActiveCountAndNoBound) {
  solvedLP();
  tpo->MODSTAT[kStatClass] = 1;
  EXPECT_EQ(SOLVCBK(model, 11, tpo), 0);
  ASSERT_EQ(callNames(), (std::vector<std::string>{"NWATSUPC"}));
  const ProgressCall &call = g_calls[0];
  EXPECT_EQ(call.progress[kProgStatus], 2);  // the library's own status while it runs
  EXPECT_EQ(call.progress[kProgSolverKind], 4);
  EXPECT_EQ(call.progress[kProgModelClass], 1);
  EXPECT_EQ(call.progress[kProgSteps], -1);
  EXPECT_EQ(call.progress[kProgActive], -1);
  EXPECT_DOUBLE_EQ(call.values[kProgObjective], 4.0);
  EXPECT_EQ(call.values[kProgBound], 1e307);
  EXPECT_EQ(call.values[kProgBestObjective], 1e307);
}

TEST_F(SolveProgressTest, UnreadableStatusOutsideTheTableIsShownAsUnknown) {
  for (int32_t status : {0, 15}) {
    g_calls.clear();
    tpo->SOLVPROGI[kProgStatus] = status;
    SOLVCBK(nullptr, 0, tpo);  // every query fails: the fields keep their values
    EXPECT_EQ(g_calls.at(0).progress[kProgStatus], 12) << status;
    EXPECT_EQ(tpo->SOLVSTAT, 12);
  }
}

TEST_F(SolveProgressTest, StopRequests) {
  solvedLP();
  g_interrupt = 1;
  SOLVCBK(model, 11, tpo);  // the host asks during this report
  EXPECT_EQ(SOLVCBK(model, 11, tpo), -1);
  g_interrupt = 0;
  tpo->SOLVPROGI[kProgInterrupt] = 0;
  EXPECT_EQ(COPYCBK(model, 0, tpo), 0);
  CONCSTOP(tpo);
  EXPECT_EQ(tpo->SOLVPROGI[kProgStatus], 1);
  EXPECT_EQ(SOLVCBK(model, 11, tpo), -1);  // the other runs of a concurrent solve stop
  EXPECT_EQ(COPYCBK(model, 0, tpo), -1);
  EXPECT_EQ(PUMPCBK(model, 0, tpo), 0);
  EXPECT_EQ(callNames(), (std::vector<std::string>{"NWATSUPC", "NWATSUPC", "WINDOZ", "SETFEINTFLAG",
                                                   "NWATSUPC", "WINDOZ", "WINDOZ"}));
}

TEST_F(SolveProgressTest, SolveCallbackInstalledOnTheModelReportsDuringTheSolve) {
  loadLP({1, 1});
  tpo->SOLVKIND = 4;
  tpo->OBJROW = 1;
  void *routine = reinterpret_cast<void *>(&SOLVCBK);
  void *state = tpo;
  ASSERT_EQ(ZKsetCallbackZ(&tpo->SOLVMODEL, &routine, &state), 0);
  g_interrupt = 0;
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_FALSE(g_calls.empty());  // at least the forced report at the end
  EXPECT_DOUBLE_EQ(g_calls.back().values[kProgObjective], 4.0);
}

// The model debugger's analysis reports its LP count and active node; no status column.
TEST_F(SolveProgressTest, InfeasibilityAnalysisReportsItsCounts) {
  loadLP({1, 1}, -1, -1.0);
  int status = 0;
  ZKoptimize(model, 0, &status);
  tpo->SOLVKIND = 5;
  void *routine = reinterpret_cast<void *>(&SOLVCBK);
  void *state = tpo;
  ASSERT_EQ(ZKsetCallbackZ(&tpo->SOLVMODEL, &routine, &state), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  ASSERT_FALSE(g_calls.empty());
  const ProgressCall &last = g_calls.back();
  EXPECT_EQ(last.progress[kProgSolverKind], 5);
  EXPECT_GE(last.progress[kProgSteps], 1);  // LPs solved by the analysis
  EXPECT_GE(last.progress[kProgActive], 0);
  printingHost();
  const int32_t yes = -1;
  PRTPROG(tpo, &yes);
  EXPECT_EQ(host.screen.at(1), "      Iters     Objective        Suminf");
}

TEST_F(SolveProgressTest, RefreshAfterASolveReportsWithTheForceFlag) {
  solvedLP();
  tpo->SOLVPROGI[kProgSteps] = -1;
  VALREFRESH(tpo);
  ASSERT_EQ(callNames(), (std::vector<std::string>{"NWATSUPC"}));
  const ProgressCall &call = g_calls[0];
  EXPECT_EQ(call.progress[kProgForceRefresh], 1);
  EXPECT_EQ(call.progress[kProgStatus], 1);
  EXPECT_DOUBLE_EQ(call.values[kProgObjective], 4.0);
  EXPECT_EQ(call.values[kProgBound], -1e307);
  EXPECT_EQ(tpo->SOLVPROGI[kProgForceRefresh], 0);
  EXPECT_EQ(tpo->SOLVSTAT, 1);
  EXPECT_EQ(tpo->PROGSTEPS, -1);
}

TEST_F(SolveProgressTest, RefreshWithoutStatusWindowPrintsTheForcedLine) {
  solvedLP();
  printingHost();
  VALREFRESH(tpo);
  EXPECT_EQ(host.screen,
            (std::vector<std::string>{"", "      Iters     Status     Objective        Suminf",
                                      "          0    OPTIMAL      4.00         0.000E+00", ""}));
}

TEST_F(SolveProgressTest, LinesComeAtMostEveryTenSecondsWithAHeaderEvery21Lines) {
  printingHost();
  tpo->SOLVPROGI[kProgSolverKind] = 3;
  tpo->SOLVPROGI[kProgStatus] = 5;
  tpo->SOLVPROGI[kProgIterations] = 1234;
  tpo->SOLVPROGI[kProgSteps] = 5;
  tpo->SOLVPROGI[kProgActive] = 3;
  tpo->SOLVPROGD[kProgBestObjective] = 12.5;
  tpo->SOLVPROGD[kProgBound] = 1e307;
  const int32_t no = 0;
  const int32_t yes = -1;
  clockAt(43200);
  PRTPROG(tpo, &no);
  clockAt(43209);
  PRTPROG(tpo, &no);  // held back
  const std::vector<std::string> first = {
      "", "      Iters   Steps  Active     Status     Objective         Bound",
      "       1234       5       3   FEASIBLE      12.5        0.100E+308"};
  EXPECT_EQ(host.screen, first);
  PRTPROG(tpo, &yes);  // the request's forced line goes out at once, with a blank line
  PRTPROG(tpo, &yes);  // a second one waits like the others
  EXPECT_EQ(host.screen.size(), 5u);
  for (int32_t k = 1; k <= 43; ++k) {
    clockAt(43209 + 10 * k);
    PRTPROG(tpo, &no);
  }
  const auto headers = std::count(host.screen.begin(), host.screen.end(), first[1]);
  EXPECT_EQ(headers, 3);
  // 21 lines under each full header (the forced line's blank line is not counted).
  const auto second = std::find(host.screen.begin() + 2, host.screen.end(), first[1]);
  EXPECT_EQ(std::count(host.screen.begin(), second, first[2]), 21);
  tpo->TERSEO = 2;
  const size_t shown = host.screen.size();
  clockAt(50000);
  PRTPROG(tpo, &yes);
  EXPECT_EQ(host.screen.size(), shown);
}

TEST_F(SolveProgressTest, EveryRequestGetsItsOwnForcedLineAndHeader) {
  printingHost();
  tpo->SOLVPROGI[kProgSolverKind] = 4;
  const int32_t yes = -1;
  clockAt(1000);
  PRTPROG(tpo, &yes);
  resetProgressLines(tpo);  // the next request, two seconds later
  clockAt(1002);
  PRTPROG(tpo, &yes);
  const std::string header = "      Iters     Status     Objective        Suminf";
  EXPECT_EQ(std::count(host.screen.begin(), host.screen.end(), header), 2);
  EXPECT_EQ(host.screen.size(), 8u);  // twice: blank, header, line, blank
}

TEST_F(SolveProgressTest, LineAfterMidnightIsNotHeldBack) {
  printingHost();
  tpo->SOLVPROGI[kProgSolverKind] = 5;
  tpo->SOLVPROGD[kProgObjective] = 0.05;
  tpo->SOLVPROGD[kProgInfeasibility] = 2500.0;
  const int32_t no = 0;
  clockAt(86399);
  PRTPROG(tpo, &no);
  clockAt(2);
  PRTPROG(tpo, &no);
  EXPECT_EQ(host.screen, (std::vector<std::string>{"", "      Iters     Objective        Suminf",
                                                   "          0     0.500E-01     0.250E+04",
                                                   "          0     0.500E-01     0.250E+04"}));
}

TEST_F(SolveProgressTest, GenerationReportsTheLoadedCountsToTheHost) {
  tpo->SOLVPROGI[kProgNonzeros] = 1;
  tpo->SCLDUMMY = 1;
  EXPECT_EQ(GENCBK(model, 8, tpo), 0);
  ASSERT_GE(g_calls.size(), 2u);
  const ProgressCall &report = g_calls.back();
  EXPECT_EQ(report.name, "WATSUPGEN");
  EXPECT_EQ(report.progress[kProgRefreshKind], 2);
  EXPECT_EQ(report.progress[kProgNonzeros], 0);  // the dummy's nonzero is not counted
  EXPECT_EQ(tpo->SOLVPROGI[kProgRefreshKind], 0);
  g_calls.clear();
  GENCBK(model, 5, tpo);
  EXPECT_EQ(g_calls.back().progress[kProgRefreshKind], 0);
}

// While the library generates a stochastic program's deterministic equivalent, the status bar
// follows it; at trace level 1 its start and end are written on the terminal.
TEST_F(SolveProgressTest, StochasticGenerationOnTheStatusBar) {
  tpo->STOCIND = 1;
  tpo->TRACELVL = 1;
  solvedLP();
  for (int location : {17, 18, 19}) SOLVCBK(model, location, tpo);
  EXPECT_EQ(callNames(),
            (std::vector<std::string>{
                "TSBPOST(2147483640, Generating deterministic equivalent ...)", "NWATSUPC",
                "TSBUPDT", "NWATSUPC", "TSBREMV", "SETPANE0LOCK2(Solving ...)", "NWATSUPC"}));
  EXPECT_EQ(host.screen, (std::vector<std::string>{" SP GENERATION START", " SP GENERATION END"}));
  g_calls.clear();
  GENCBK(model, 19, tpo);  // the generation driver's callback leaves the pane alone
  EXPECT_EQ(callNames(), (std::vector<std::string>{"TSBUPDT", "WATSUPGEN", "TSBREMV"}));
  EXPECT_EQ(g_calls[1].progress[kProgRefreshKind], 2);
}

TEST_F(SolveProgressTest, GenerationOfASubModelOnlyKeepsTheWindowsAlive) {
  int error = 0;
  SolverModel *other = ZKcreateModel(env, &error);
  tpo->SOLVPROGI[kProgInterrupt] = 1;
  EXPECT_EQ(GENCBK(other, 7, tpo), -1);
  EXPECT_EQ(callNames(), (std::vector<std::string>{"WINDOZ"}));
  ZKdeleteModel(&other);
}

}  // namespace
