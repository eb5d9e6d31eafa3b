// The LP presolve driver: statuses, the pass rounds and their limits, the log, the progress and
// time-limit stops, and memory failures, with passes installed by the tests.
#include "presolve/lp_presolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_fixture.h"
#include "tests/support/test_heap.h"

namespace {

// The tagged lines start with a line break and a blank, while this header has no blank after its
// breaks, so tags() passes over it.
const char kHeader[] = "\n\ntpre       ncons      nvars         nnzA      time";

// rows: r0  x0 + x1 <= 4,  r1  x0 - x1 = 0,  r2  x0 + 2 x1 free
LpData driver_lp() {
  // The matrix is stored by column: begins holds n + 1 offsets, so x1 owns the entries 3 to 5,
  // which are 1, -1 and 2 in rows 0, 1 and 2.
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.costs = {1, 1};
  lp.rhs = {4, 0, 0};
  lp.types = "LEN";
  lp.begins = {0, 3, 6};
  lp.values = {1, 1, 1, 1, -1, 2};
  lp.rows = {0, 1, 2, 0, 1, 2};
  lp.lower = {0, 0};
  lp.upper = {10, 10};
  return lp;
}

// What the installed passes report (the dual and elimination passes change something on their
// first call only), and how often each ran.
struct Script {
  int row = 0, bounds = 0;  // what the row and the bound pass report on their first call
  int dual = 0, dup_rows = 0, elimination = 0, builder = 0;
  int row_calls = 0, bounds_calls = 0;
  int dual_calls = 0, dup_rows_calls = 0, elimination_calls = 0, builder_calls = 0;
  // -1 until the dual pass has run, then 1 if row 2 was already ignored at that moment and 0 if
  // not.
  int free_rows_at_first_round = -1;
  int stack_top_at_build = -1;
  // Stays empty when the stack has no counts at the time of the build.
  std::vector<int32_t> nl_counts_at_build;
};
Script g_script;

int row_pass(LpPresolveContext *, PresolveCounters *, int, int, int, int *acted) {
  *acted = 0;
  // Reporting a change only once lets the driver's loop come to rest: the second sweep finds
  // nothing.
  return ++g_script.row_calls == 1 ? g_script.row : 0;
}
int bounds(LpPresolveContext *, PresolveCounters *) {
  return ++g_script.bounds_calls == 1 ? g_script.bounds : 0;
}
int column_pass(LpPresolveContext *, PresolveCounters *, int) {
  return 0;
}
int nothing(LpPresolveContext *, PresolveCounters *) {
  return 0;
}
// Looks at row 2 directly, so it needs a model with at least three rows. Only the first call
// records the flag.
int dual(LpPresolveContext *ctx, PresolveCounters *) {
  if (g_script.free_rows_at_first_round < 0)
    g_script.free_rows_at_first_round = (ctx->lp.row_flags[2] & kRowIgnored) ? 1 : 0;
  return ++g_script.dual_calls == 1 ? g_script.dual : 0;
}
int dup_rows(LpPresolveContext *, PresolveCounters *) {
  ++g_script.dup_rows_calls;
  return g_script.dup_rows;
}
// Infeasibility is scripted through the return value, and the output flag stays 0.
int elimination(LpPresolveContext *, PresolveCounters *, int, int, int *infeasible) {
  *infeasible = 0;
  ++g_script.elimination_calls;
  return g_script.elimination_calls == 1 ? g_script.elimination : 0;
}
// Takes its copies while the presolve is running, because the counts are gone from the stack once
// the call returns. No model is made even when the script says 1, so the Driver tests can check
// the status but not a reduced model.
int builder(LpPresolveContext *ctx, PresolveCounters *, SolverModel **reduced) {
  ++g_script.builder_calls;
  g_script.stack_top_at_build = ctx->stack->int_top;
  if (ctx->stack->row_nl_counts)
    g_script.nl_counts_at_build.assign(ctx->stack->row_nl_counts,
                                       ctx->stack->row_nl_counts + ctx->lp.row_count);
  *reduced = nullptr;
  return g_script.builder;
}
// Designated initialisers must follow the order in which the members are declared. The bound pass
// sits in the slot for fixing forced columns.
constexpr GenprePasses kScripted = {.row_pass = row_pass,
                                    .column_pass = column_pass,
                                    .forcing_rows = nothing,
                                    .fix_forced_columns = bounds,
                                    .dual_bounds = dual,
                                    .duplicate_rows = dup_rows,
                                    .duplicate_columns = nothing,
                                    .elimination = elimination,
                                    .quadratic_substitution = nothing,
                                    .build_reduced_model = builder};

// The data pointer must be a std::string that lives as long as the function is installed.
int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

struct Driver : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(driver_lp().load(model), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
    g_script = Script{};
    genpre_set_passes(&kScripted);
  }
  void TearDown() override {
    genpre_set_passes(nullptr);
    mippresl_free_stack(&stack);
    ModelFixture::TearDown();
  }
  // Drops the stack and the log of the previous run, so that one test can run several times. The
  // script and its call counters are left alone: tests that need them fresh reset them.
  int run(int level, double time_limit = -1, int keep_going = 0, int print = 1, int linear = 1) {
    mippresl_free_stack(&stack);
    log.clear();
    return genpre_presolve(model, &reduced, &stack, level, 1000, print, time_limit, &status, 1,
                           keep_going, linear);
  }
  // Tags of the logged lines, in order.
  std::string tags() const {
    std::string out;
    // A tag is the three characters after a line break and a blank, so "\n ini" yields "ini ". The
    // closing line breaks have no blank and add nothing.
    for (size_t p = log.find("\n "); p != std::string::npos; p = log.find("\n ", p + 1))
      out += log.substr(p + 2, 3) + " ";
    return out;
  }

  std::string log;
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
  int status = -9;
};

// Even without a pass the stack gets the original sizes.
TEST_F(Driver, LevelZeroRunsNoPassAndLogsOnlyTheClosing) {
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(status, kPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(log, "\n\n");
  EXPECT_EQ(stack.orig_ncols, 2);
  EXPECT_EQ(stack.orig_nrows, 3);
  EXPECT_EQ(stack.int_top, 0);
  EXPECT_EQ(stack.int_capacity, 1);  // trimmed to top + 1
}

TEST_F(Driver, NothingChangedLogsHeaderIniAndClosingOnly) {
  // Only the base fixture is renewed, which gives an empty model while the scripted passes stay
  // installed. The log function belongs to the model and has to be set again.
  ModelFixture::TearDown();
  ModelFixture::SetUp();
  LpData lp = driver_lp();
  lp.types = "LEG";  // no free row to delete
  ASSERT_EQ(lp.load(model), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  EXPECT_EQ(run(126), 0);
  EXPECT_EQ(status, kPresolveNoModel);
  EXPECT_EQ(g_script.builder_calls, 0);
  // Slacks for rows 0 and 2: 3 rows, 4 columns, 8 nonzeros.
  EXPECT_EQ(log, std::string(kHeader) + "\n ini           3          4            8      0.00\n\n");
  EXPECT_EQ(model->presolve_report, 0);
}

TEST_F(Driver, FreeRowsGoBeforeTheFirstRoundAndTheDrpLimitHolds) {
  // The pass would claim a change forever, so the number of calls measures the limit.
  g_script.dup_rows = 1;
  g_script.builder = 1;
  EXPECT_EQ(run(126), 0);
  EXPECT_EQ(g_script.free_rows_at_first_round, 1);
  EXPECT_EQ(g_script.dup_rows_calls, 3);  // d = 0, 1, 2 within the limit 2
  // "end" turns the slack of row 0 back into the row's slack (x0 + x1 <= 4 holds anyway).
  EXPECT_EQ(tags(), "ini drp drp drp end ");
  EXPECT_EQ(status, kPresolveReduced);
  EXPECT_EQ(stack.presolve_status, 0);
  // Records: the slack of row 0 (kind 14), the free row (kind 2), the slack back (kind 15).
  EXPECT_EQ(g_script.stack_top_at_build, 10);
  // Kinds close their records: the added slack fills items 0 to 3, the removed row 4 and 5, the
  // returned slack 6 to 9, which makes the top of 10.
  EXPECT_EQ(stack.int_items[3], kRecSlackAdded);
  EXPECT_EQ(stack.int_items[4], 2);
  EXPECT_EQ(stack.int_items[5], kRecRowRemoved);
  EXPECT_EQ(std::vector<int32_t>(stack.int_items + 6, stack.int_items + 10),
            (std::vector<int32_t>{1, 0, 2, kRecSlackRemoved}));
  EXPECT_EQ(stack.double_items[1], 0.0);  // the slack's lower bound moved into the row
}

TEST_F(Driver, TheSingletonLoopLogsItsRoundsOnlyWhenTheyChangeSomething) {
  // The first row-pass sweep and the first bound pass change something; the sweep after the
  // bound pass changes nothing and is not logged.
  g_script.row = 1;
  g_script.bounds = 1;
  EXPECT_EQ(run(kPassSingletons | kPassBounds), 0);
  // rfind with position 0 tests for a prefix only, so whatever lines follow are left open.
  EXPECT_EQ(tags().rfind("ini sp1 spb ", 0), 0u) << tags();
  // The first "sp1" starts at index 4, so searching from 5 finds only a repetition.
  EXPECT_EQ(tags().find("sp1", 5), std::string::npos) << tags();
}

TEST_F(Driver, AnEliminationRaisesTheDrpLimit) {
  g_script.dup_rows = 1;
  g_script.elimination = 1;
  EXPECT_EQ(run(kPassDuplicateRows | kPassElimination), 0);
  // One more than the three calls made without an elimination: a single successful elimination
  // grants a further round.
  EXPECT_EQ(g_script.dup_rows_calls, 4);
}

TEST_F(Driver, BuilderOutcomesSetTheStatus) {
  struct Case {
    int built, status;
  };
  const Case cases[] = {{0, kPresolveNoModel},
                        {1, kPresolveReduced},
                        {2, kPresolveSolved},
                        {-2, kPresolveNotEvaluable}};
  for (const Case &c : cases) {
    // The dual pass reports its change on the first call only, so without the reset the later
    // cases would start with nothing changed.
    g_script = Script{};
    g_script.dual = 1;
    g_script.builder = c.built;
    EXPECT_EQ(run(kPassDualBounds), 0);
    EXPECT_EQ(status, c.status) << c.built;
    // With no reduced model there is nothing to undo, and the records must be gone.
    if (c.built == 0) {
      EXPECT_EQ(stack.int_top, 0);
    }
  }
}

TEST_F(Driver, InfeasibleAndUnboundedPassesReportTheirStatus) {
  for (int result : {kPassInfeasible, kPassUnbounded}) {
    g_script = Script{};
    g_script.dual = result;
    EXPECT_EQ(run(kPassDualBounds), 0);
    EXPECT_EQ(status, result == kPassUnbounded ? kPresolveUnbounded : kPresolveInfeasible);
    EXPECT_EQ(g_script.builder_calls, 0);
  }
  // With keep going and earlier reductions, the reduced model is built all the same and the
  // stack keeps the infeasibility.
  g_script = Script{};
  g_script.dup_rows = 1;
  g_script.elimination = kPassInfeasible;
  // The duplicate-row pass has already changed the model when the elimination finds it infeasible.
  // The status then reads as reduced, and a caller learns of the infeasibility only from the
  // stack.
  g_script.builder = 1;
  EXPECT_EQ(run(kPassDuplicateRows | kPassElimination, -1, 1), 0);
  EXPECT_EQ(status, kPresolveReduced);
  EXPECT_EQ(stack.presolve_status, kPresolveInfeasible);
}

TEST_F(Driver, ANonlinearModelKeepsItsNonlinearEntryCountsForTheCallOnly) {
  // x0 enters r0 and r1 nonlinearly, x1 enters r1.
  const int begins[] = {0, 2}, counts[] = {2, 1}, rows[] = {0, 1, 1};
  ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr), 0);
  g_script.dual = 1;
  g_script.builder = 0;
  for (int linear : {0, 1}) {
    g_script.nl_counts_at_build.clear();
    // Lets the dual pass report a change again, so that the builder is reached in both rounds.
    g_script.dual_calls = 0;
    EXPECT_EQ(run(kPassDualBounds, -1, 0, 1, linear), 0);
    EXPECT_EQ(g_script.nl_counts_at_build,
              linear ? std::vector<int32_t>{} : (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(stack.row_nl_counts, nullptr);
    EXPECT_EQ(stack.nl_rows, nullptr);
  }
}

int stop_at_presolve(SolverModel *, int location, void *) {
  // A nonzero answer asks the solver to stop; at other locations the run goes on.
  return location == 12 ? 1 : 0;
}

TEST_F(Driver, ProgressStopAndTimeLimitEndAfterTheIniLine) {
  ASSERT_EQ(ZKsetCallback(model, stop_at_presolve, nullptr), 0);
  EXPECT_EQ(run(126), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(tags(), "ini ");
  EXPECT_EQ(model->presolve_report, 0);
  // The callback must be removed first, or it would end the second run before the time limit could
  // show.
  ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
  EXPECT_EQ(run(126, 0.0), ZKERR_TIME_LIMIT);
  EXPECT_EQ(tags(), "ini ");
}

// Either condition is enough by itself: the first run has a callback but print level 0, the second
// has print level 2 but no callback.
TEST_F(Driver, NoLogWithoutACallbackOrAtPrintLevelZero) {
  EXPECT_EQ(run(126, -1, 0, 0), 0);
  EXPECT_EQ(log, "");
  ASSERT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
  EXPECT_EQ(run(126, -1, 0, 2), 0);
  EXPECT_EQ(log, "");
}

TEST_F(Driver, RunningOutOfMemoryAnywhereGives2001AndLeaksNothing) {
  g_script.dup_rows = 1;
  g_script.builder = 1;
  int refused = 0;
  // Each round moves the refusal one allocation further until the presolve runs through. A failed
  // run may leave a partly built stack, so it is freed before the next one.
  for (int nth = 1; nth < 200; ++nth) {
    mippresl_free_stack(&stack);
    int rc;
    {
      // The heap is limited to this block, so that the checks and their messages can allocate
      // normally.
      RefusingHeap heap(nth);
      rc = genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &status, 1, 0, 1);
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    ++refused;
  }
  // Guards against a loop that ends at once and would have tested no failure.
  EXPECT_GT(refused, 10);
}

// ---- The passes in use, alone and on the optimizer's presolved route -----------------------

// Contradicting rows: x + y <= 1, x + y >= 2. Unbounded: max x + y, x - y <= 1.
DenseLp infeasible_lp() {
  return {{{1, 1}, {1, 1}}, "LG", {1, 2}, {1, 1}, {0, 0}, {1e30, 1e30}};
}
DenseLp unbounded_lp() {
  // Along x = y = t the row reads 0 <= 1 for every t, while the objective 2t grows without limit.
  DenseLp lp{{{1, -1}}, "L", {1}, {1, 1}, {0, 0}, {1e30, 1e30}};
  lp.sense = -1;
  return lp;
}

// Works with the passes in use, since it installs none of its own.
struct Findings : ModelFixture {
  void TearDown() override {
    mippresl_free_stack(&stack);
    if (reduced) ZKdeleteModel(&reduced);
    ModelFixture::TearDown();
  }
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
};

TEST_F(Findings, InfeasibleAndUnboundedModelsAreReportedSoAlsoThroughTheOptimizer) {
  struct Case {
    const char *name;
    DenseLp lp;
    int presolve_status;
    int32_t model_status;
  };
  const Case cases[] = {
      {"contradicting rows", infeasible_lp(), kPresolveInfeasible, kSolStatusInfeasible},
      {"a column improving without limit", unbounded_lp(), kPresolveUnbounded, kSolStatusUnbounded},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    mippresl_free_stack(&stack);
    load_dense_lp(model, c.lp);
    int status = 9;
    EXPECT_EQ(genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &status, 2, 0, 1), 0);
    EXPECT_EQ(status, c.presolve_status);
    EXPECT_EQ(reduced, nullptr);
    int model_status = -1;
    // An infeasible or unbounded model is a regular outcome: the return code is 0 and the finding
    // arrives through the model status.
    EXPECT_EQ(ZKoptimize(model, 0, &model_status), 0);
    EXPECT_EQ(model_status, c.model_status);
  }
}

TEST_F(Findings, TheOptimizersTimeLimitStopsThePresolveAfterItsFirstLine) {
  load_dense_lp(model, infeasible_lp());
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  // The model is infeasible, yet the time limit is what is reported, because the stop comes before
  // a pass can find the contradiction.
  EXPECT_EQ(ZKoptimize(model, 0, nullptr), ZKERR_TIME_LIMIT);
  EXPECT_EQ(log.rfind(std::string(kHeader) + "\n ini ", 0), 0u) << log;
  EXPECT_EQ(log.find("\n sp1"), std::string::npos) << log;
}

}  // namespace
