// The pre-checks of the global search: the settings each recursive run sees, the conclusions
// drawn from the runs' answers, and the caller's parameters given back on every exit.
#include "global/gop_precheck.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/timestamp.h"
#include "global/global_params.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"

namespace {

// What one recursive run saw on the model, and what it answers.
struct SeenRun {
  int opt_mode, printlevel, bndlim_mode, subout_mode, prelevel, corelevel, postlevel;
  int lp_prelevel;
  double lp_itrlmt, branch_limit, timlim;
  bool lp_solution;
};

struct Answer {
  int rc, status;
};

struct FakeSearch {
  std::vector<Answer> answers;  // one per run, in order
  std::vector<SeenRun> seen;
  double best_bound = 0;                       // written into the model's record by every run
  std::vector<double> reduced_lo, reduced_hi;  // left in the saved-bound arrays when given
  double working_lo_seen = 0;                  // the first variable's working lower bound
};

int fake_run(SolverModel *model, int *status, void *user) {
  auto *f = static_cast<FakeSearch *>(user);
  const GopParamBlock *g = model->gop_params;
  f->seen.push_back({model->nlp_params->gop_opt_mode, g->gop_printlevel, g->gop_bndlim_mode,
                     g->gop_subout_mode, g->gop_prelevel, g->gop_corelevel, g->gop_postlevel,
                     model->lp_params->lp_prelevel, model->simplex_params->lp_itrlmt,
                     g->gop_branch_limit, g->gop_timlim, model->lp_solution != nullptr});
  const Answer a = f->answers.at(f->seen.size() - 1);
  *status = a.status;
  if (model->gop_solution) model->gop_solution->best_bound = f->best_bound;
  NlpVarTable &v = model->nlp_code->vars;
  if (!f->reduced_lo.empty()) f->working_lo_seen = v.lower[0];
  for (size_t j = 0; j < f->reduced_lo.size(); ++j) {
    v.start_lower[j] = f->reduced_lo[j];
    v.start_upper[j] = f->reduced_hi[j];
  }
  return a.rc;
}

// min x*y over x, y in [-bound, bound], one loose row (a load takes at least one).
class GopPrecheckTest : public NlpModelFixture {
 protected:
  void load(double bound) {
    CodeModel m;
    m.num_vars = 2;
    m.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY});
    m.constraint('G', m.affine({{1, 0}, {1, 1}}, -1e9));
    m.lower = {-bound, -bound};
    m.upper = {bound, bound};
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(model_alloc_gopsolution(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 3), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 500), 0);
  }
  GopPrecheckCall call(FakeSearch *f, double time_limit = -1) {
    return {fake_run, f, tstamp_now(), time_limit, 120, 0, nullptr};
  }
};

TEST_F(GopPrecheckTest, BranchLimitAndWhenTheCheckRuns) {
  EXPECT_EQ(gopbbman_unbnd_branch_limit(0), 4000);
  EXPECT_EQ(gopbbman_unbnd_branch_limit(50), 5000);
  EXPECT_EQ(gopbbman_unbnd_branch_limit(200), 8000);
  EXPECT_EQ(gopbbman_unbnd_branch_limit(1 << 30), 8000);
  EXPECT_TRUE(gopbbman_wants_unbnd_check(1, 64, 1, -1e30, 5));
  EXPECT_FALSE(gopbbman_wants_unbnd_check(1, 64, 1, -1e29, 1e30));  // bounded below
  EXPECT_TRUE(gopbbman_wants_unbnd_check(1, 64, -1, 0, 1e30));
  EXPECT_FALSE(gopbbman_wants_unbnd_check(1, 64, -1, -1e30, 0));
  EXPECT_FALSE(gopbbman_wants_unbnd_check(1, 63, 1, -1e30, 5));  // switch off
  EXPECT_FALSE(gopbbman_wants_unbnd_check(0, 64, 1, -1e30, 5));  // equation solving
}

TEST_F(GopPrecheckTest, UnboundedByBothChecksWithTheTableSettings) {
  load(1e30);
  const ParamBlockBytes before = param_block_bytes(model);
  FakeSearch f{{{0, 4}, {2039, 12}}, {}, 0, {}, {}};
  int unbounded = 0;
  ASSERT_EQ(gopbbman_unboundedness_precheck(model, call(&f), &unbounded), 0);
  EXPECT_EQ(unbounded, 1);
  ASSERT_EQ(f.seen.size(), 2u);
  const SeenRun &a = f.seen[0], &b = f.seen[1];
  EXPECT_EQ(a.opt_mode, 2);
  EXPECT_EQ(a.printlevel, 1);
  EXPECT_EQ(a.bndlim_mode, 0);
  EXPECT_EQ(a.prelevel, 28);
  EXPECT_EQ(a.corelevel, 18);
  EXPECT_EQ(a.postlevel, 0);
  EXPECT_EQ(a.lp_prelevel, 0);
  EXPECT_EQ(a.branch_limit, 1.0);
  EXPECT_EQ(a.lp_itrlmt, 380);  // 500 less the 120 iterations so far
  EXPECT_EQ(a.timlim, -1);
  // Free variables: the second check branches without the LP settings.
  EXPECT_EQ(b.opt_mode, -2);
  EXPECT_EQ(b.prelevel, 28);
  EXPECT_EQ(b.corelevel, 8);
  EXPECT_EQ(b.postlevel, 0);
  EXPECT_EQ(b.branch_limit, 4000);
  EXPECT_FALSE(b.lp_solution);
  EXPECT_EQ(param_block_bytes(model), before);
  EXPECT_NE(model->lp_solution, nullptr);  // the record the search reads, made again
}

TEST_F(GopPrecheckTest, BoundedVariablesGiveTheSecondCheckItsLpSettings) {
  load(10);
  FakeSearch f{{{0, 4}, {0, 4}}, {}, 0, {}, {}};
  int unbounded = 0;
  ASSERT_EQ(gopbbman_unboundedness_precheck(model, call(&f), &unbounded), 0);
  EXPECT_EQ(unbounded, 1);  // no branch limit, but the first check's status 4 stands
  ASSERT_EQ(f.seen.size(), 2u);
  EXPECT_EQ(f.seen[1].prelevel, 926);
  EXPECT_EQ(f.seen[1].corelevel, 26);
  EXPECT_EQ(f.seen[1].postlevel, 6);
}

TEST_F(GopPrecheckTest, ConclusionsFromTheRunsAnswers) {
  struct Case {
    std::vector<Answer> answers;
    int runs, unbounded;
  };
  const Case cases[] = {
      {{{0, 1}}, 1, 0},              // first check finds a bounded optimum
      {{{2017, 12}}, 1, 0},          // a soft stop draws no conclusion
      {{{0, 4}, {2017, 12}}, 2, 0},  // the second check ran out of time
      {{{0, 4}, {0, 15}}, 2, 0},     // bounded over a box
      {{{2019, 12}, {2039, 12}}, 2, 1},
      {{{2019, 12}, {0, 1}}, 2, 0},
  };
  load(1e30);
  for (const Case &c : cases) {
    FakeSearch f{c.answers, {}, 0, {}, {}};
    int unbounded = -1;
    ASSERT_EQ(gopbbman_unboundedness_precheck(model, call(&f), &unbounded), 0);
    EXPECT_EQ(static_cast<int>(f.seen.size()), c.runs);
    EXPECT_EQ(unbounded, c.unbounded) << c.answers[0].rc << "/" << c.answers.back().rc;
  }
}

TEST_F(GopPrecheckTest, ErrorsAndTimeLimitGiveTheParametersBack) {
  load(1e30);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_TIMLIM, 30), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  FakeSearch hard{{{0, 4}, {2001, 12}}, {}, 0, {}, {}};
  int unbounded = -1;
  // Started 10 s ago with 40.9 s: 30.9 s remain, less the test's own moments, which a loaded
  // machine can stretch past the clock's tick but not past 0.9 s.
  GopPrecheckCall started = call(&hard, 40.9);
  started.start.seconds -= 10;
  EXPECT_EQ(gopbbman_unboundedness_precheck(model, started, &unbounded), 2001);
  EXPECT_EQ(unbounded, 0);
  EXPECT_EQ(hard.seen[0].timlim, 30);  // whole seconds that remain
  EXPECT_EQ(param_block_bytes(model), before);

  FakeSearch none{{{0, 4}}, {}, 0, {}, {}};
  GopPrecheckCall late = call(&none, 5);
  late.start.seconds -= 10;
  EXPECT_EQ(gopbbman_unboundedness_precheck(model, late, &unbounded), 2017);
  EXPECT_TRUE(none.seen.empty());
  GopReducedBound out{};
  EXPECT_EQ(gopbbman_reduced_bound_run(model, late, 1, &out), 2017);
  EXPECT_EQ(param_block_bytes(model), before);
}

TEST_F(GopPrecheckTest, ReducedBoundRunTightensTheWorkingBounds) {
  load(10);
  int error = -1;
  const ParamBlockBytes before = param_block_bytes(model);
  FakeSearch f{{{0, 1}}, {}, -7, {-1, 0}, {2, 3}};
  // The loader's saved bounds are wider than the working ones that an earlier pass tightened.
  NlpVarTable &v = model->nlp_code->vars;
  ASSERT_EQ(gopbbman_nlp_vars_in_range(model, &error), 1);
  ASSERT_EQ(error, 0);
  v.lower[0] = -4;
  GopReducedBound out{};
  ASSERT_EQ(gopbbman_reduced_bound_run(model, call(&f), -1, &out), 0);
  ASSERT_EQ(f.seen.size(), 1u);
  const SeenRun &r = f.seen[0];
  EXPECT_EQ(r.opt_mode, 3);
  EXPECT_EQ(r.subout_mode, 0);
  EXPECT_EQ(r.prelevel, 28);
  EXPECT_EQ(r.corelevel, 0);
  EXPECT_EQ(r.bndlim_mode, kGopParamDefaults.gop_bndlim_mode);  // unchanged
  EXPECT_EQ(out.infeasible, 0);
  EXPECT_EQ(out.has_bound, 1);
  EXPECT_EQ(out.bound, 7);
  EXPECT_EQ(f.working_lo_seen, -10);
  EXPECT_EQ(v.lower[0], -1);
  EXPECT_EQ(v.upper[1], 3);
  EXPECT_EQ(param_block_bytes(model), before);
}

TEST_F(GopPrecheckTest, ReducedBoundRunInfeasibility) {
  struct Case {
    Answer answer;
    int infeasible, status;
  };
  const Case cases[] = {{{0, 3}, 1, 3}, {{2017, 3}, 0, 12}, {{0, 1}, 0, 1}};
  load(10);
  for (const Case &c : cases) {
    FakeSearch f{{c.answer}, {}, 0, {}, {}};
    GopReducedBound out{};
    ASSERT_EQ(gopbbman_reduced_bound_run(model, call(&f), 1, &out), 0);
    EXPECT_EQ(out.infeasible, c.infeasible);
    EXPECT_EQ(out.status, c.status);
  }
}

}  // namespace
