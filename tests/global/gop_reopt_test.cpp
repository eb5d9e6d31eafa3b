// The re-optimization attempts of the global search: the rules that decide between a new point
// and the candidate, the bound limit of the narrow attempt, the attempts themselves on working
// models (the point taken into the operation model, the GOP callback in the model's sense, the
// time limit before the sub-solve, the settings of the input and operation models left exactly
// as they were), and the retries' settings given back.
#include "global/gop_reopt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "global/gop_boxlist.h"
#include "global/gop_local_reopt.h"
#include "global/gop_search.h"
#include "global/gop_search_state.h"
#include "global/gop_working_models.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

constexpr double kOpttol = 1e-6;

GopRuleInput rule_input(int found, double objval, double pfeas, int old_flg, double old_objval,
                        double old_pfeas, int om_feas) {
  return {found, objval, pfeas, old_flg, old_objval, old_pfeas, om_feas, kOpttol, 1e-10, 0};
}

TEST(ReoptRules, StandardRule) {
  struct Case {
    const char *what;
    GopRuleInput in;
    GopRuleOutcome want;
  };
  // reldiff in mode 0 is the plain difference: 1 - 1e-6 is better by exactly OPTTOL.
  const Case cases[] = {
      {"no new point", rule_input(0, 5, 0, 1, 2, 0, 0), {0, 1, 2}},
      {"no new point, none before", rule_input(0, 5, 0, 0, 2, 0, 0), {0, 0, 2}},
      {"first point, no incumbent", rule_input(1, 3, 0, 0, 0, 0, 0), {1, 1, 3}},
      {"first point, incumbent", rule_input(1, 3, 0, 0, 7, 0, 1), {0, 0, 7}},
      {"better by exactly OPTTOL", rule_input(1, 1 - 1e-6, 0.5, 1, 1, 0, 0), {1, 1, 1 - 1e-6}},
      {"better, incumbent, poor", rule_input(1, 0, 0.002, 1, 1, 0.001, 1), {0, 1, 1}},
      {"better, incumbent, poor but less", rule_input(1, 0, 0.002, 1, 1, 0.01, 1), {1, 1, 0}},
      {"worse, more feasible", rule_input(1, 2, 0, 1, 1, 0.5, 0), {0, 1, 1}},
      {"equal, more feasible", rule_input(1, 1, 0.1, 1, 1, 0.5, 0), {1, 1, 1}},
      {"equal, less feasible", rule_input(1, 1, 0.5, 1, 1, 0.1, 0), {0, 1, 1}},
  };
  for (const Case &c : cases) {
    const GopRuleOutcome out = gopbandb_standard_rule(c.in);
    EXPECT_EQ(out.take, c.want.take) << c.what;
    EXPECT_EQ(out.flg_nonc_sol, c.want.flg_nonc_sol) << c.what;
    EXPECT_DOUBLE_EQ(out.objval, c.want.objval) << c.what;
  }
}

TEST(ReoptRules, LargePointRuleKeepsACandidateEitherWay) {
  struct Case {
    const char *what;
    GopRuleInput in;
    GopRuleOutcome want;
  };
  const Case cases[] = {
      {"worse by less than OPTTOL", rule_input(1, 1 + 5e-7, 0, 1, 1, 0, 1), {1, 1, 1 + 5e-7}},
      {"worse by more", rule_input(1, 1.1, 0, 1, 1, 0, 1), {0, 1, 1}},
      {"better", rule_input(1, 0.5, 0, 1, 1, 0, 1), {1, 1, 0.5}},
      {"nothing found", rule_input(0, 0.5, 0, 1, 1, 0, 1), {0, 1, 1}},
  };
  for (const Case &c : cases) {
    const GopRuleOutcome out = gopbandb_large_point_rule(c.in);
    EXPECT_EQ(out.take, c.want.take) << c.what;
    EXPECT_EQ(out.flg_nonc_sol, 1) << c.what;
    EXPECT_DOUBLE_EQ(out.objval, c.want.objval) << c.what;
  }
}

TEST(ReoptRules, NarrowBoundLimitFitsThePoint) {
  struct Case {
    double m, bndlim, want;
  };
  const Case cases[] = {{0, 1e10, 1},       {0.5, 1e10, 10},   {1, 1e10, 10}, {345, 1e10, 1000},
                        {1e12, 1e10, 1e10}, {5e9, 1e10, 1e10}, {20, 50, 50}};
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(gopbandb_narrow_bound_limit(c.m, c.bndlim), c.want) << c.m;
}

struct CallbackLog {
  int calls = 0;
  double objective = 0;
  double x0 = 0;
};

int record_point(SolverModel *, void *user, double objective, const double *x) {
  auto *log = static_cast<CallbackLog *>(user);
  log->calls += 1;
  log->objective = objective;
  log->x0 = x[0];
  return 0;
}

double two_minimum(double x) {
  return (x * x - 1) * (x * x - 1) + 0.3 * x;
}

class ReoptAttemptTest : public NlpModelFixture {
 protected:
  // min (x^2 - 1)^2 + 0.3 x over x in [-2, 2] (or max of its negative) with one loose row.
  void load_two_minimum(int sense) {
    CodeModel m;
    m.sense = sense;
    m.num_vars = 1;
    m.lower = {-2};
    m.upper = {2};
    m.start = {-1.5};
    m.objective(parse_code(
        sense > 0 ? "x0 2 ^ 1 - 2 ^ 0.3 x0 * +" : "0 x0 2 ^ 1 - 2 ^ 0.3 x0 * + -", &m.numbers));
    m.constraint('G', parse_code("x0 100 +", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(ZKsetGOPCallback(model, record_point, &log), 0);
  }
  // The state as the working models leave it for the initial search.
  void build_state(GopSearchState *st, double sense) {
    st->Imodel = model;
    st->edits = &kEdits;
    st->setup.snapshot.gop = *model->gop_params;
    st->setup.snapshot.flttol = model->nlp_params->gop_flttol;
    st->setup.snapshot.widtol = model->nlp_params->gop_widtol;
    st->setup.derived.sense = sense;
    st->setup.derived.time_limit = -1;
    st->setup.derived.lp_iter_cap = 5000;
    st->setup.start = st->setup.callback_start = tstamp_now();
    ASSERT_EQ(model_alloc_gopsolution(model), 0);
    ASSERT_EQ(gopbbman_build_working_models(st), 0);
    ASSERT_EQ(gopbbman_box_from_vartable(st->Omodel, st->thin_box), 0);
  }
  CallbackLog log;
};

TEST_F(ReoptAttemptTest, TakenPointGoesToTheOperationModelAndTheCallbackInTheModelsSense) {
  for (const int sense : {1, -1}) {
    int error = 0;
    model = ZKcreateModel(env, &error);
    log = CallbackLog{};
    load_two_minimum(sense);
    GopSearchState st;
    build_state(&st, sense);
    ASSERT_EQ(gopbandb_reopt_attempt(&st, GopAttempt::kNumErr), 0) << sense;
    ASSERT_EQ(st.flg_nonc_sol, 1) << sense;
    ASSERT_NE(st.Rmodel, nullptr);
    const double x = st.Omodel->lp_solution->x[0];
    EXPECT_NEAR(x, st.Rmodel->lp_solution->x[0], 1e-12);
    EXPECT_NEAR(st.reopt.objval, two_minimum(x), 1e-8) << sense;  // the search's sense
    EXPECT_EQ(log.calls, 1);
    EXPECT_NEAR(log.objective, sense * st.reopt.objval, 1e-8) << sense;  // the model's sense
    EXPECT_DOUBLE_EQ(log.x0, x);
    EXPECT_EQ(st.reopt.ever_found, 1);
    EXPECT_LE(st.reopt.first_incumbent_time, st.reopt.latest_incumbent_time);
    EXPECT_EQ(st.reopt.counters.nlp_count, 1);
  }
}

TEST_F(ReoptAttemptTest, WithAnIncumbentAFirstCandidateIsDroppedAndRmodelDeleted) {
  load_two_minimum(1);
  GopSearchState st;
  build_state(&st, 1);
  st.om_feas = 1;
  ASSERT_EQ(gopbandb_reopt_attempt(&st, GopAttempt::kNumErr), 0);
  EXPECT_EQ(st.flg_nonc_sol, 0);
  EXPECT_EQ(st.Rmodel, nullptr);
  EXPECT_EQ(log.calls, 0);
}

TEST_F(ReoptAttemptTest, SpentTimeEndsTheRunBeforeTheSubSolve) {
  load_two_minimum(1);
  GopSearchState st;
  build_state(&st, 1);
  st.setup.derived.time_limit = 0;
  const ParamBlockBytes imodel = param_block_bytes(st.Imodel);
  const ParamBlockBytes omodel = param_block_bytes(st.Omodel);
  EXPECT_EQ(gopbandb_reopt_attempt(&st, GopAttempt::kNumErr), ZKERR_TIME_LIMIT);
  EXPECT_EQ(param_block_bytes(st.Imodel), imodel);
  EXPECT_EQ(param_block_bytes(st.Omodel), omodel);
  EXPECT_EQ(st.time_expired, 1);
  EXPECT_EQ(st.reopt.counters.nlp_count + st.reopt.counters.lp_count, 0);
}

TEST_F(ReoptAttemptTest, EveryInitialMemberLeavesTheModelsSettingsAsTheyWere) {
  load_two_minimum(1);
  GopSearchState st;
  build_state(&st, 1);
  const ParamBlockBytes imodel = param_block_bytes(st.Imodel);
  const ParamBlockBytes omodel = param_block_bytes(st.Omodel);
  const GopAttempt members[] = {
      GopAttempt::kNumErr,       GopAttempt::kLargePoint, GopAttempt::kReeval0,
      GopAttempt::kThinStartBox, GopAttempt::kFeasible,   GopAttempt::kRelaxedPoint,
      GopAttempt::kGoodSol,      GopAttempt::kNarrowSol,  GopAttempt::kReeval0Eqnsolv};
  for (const GopAttempt member : members) {
    if (member == GopAttempt::kFeasible) st.flg_nonc_sol = 0;  // the relaxed ones run without
    ASSERT_EQ(gopbandb_reopt_attempt(&st, member), 0) << static_cast<int>(member);
    EXPECT_EQ(param_block_bytes(st.Imodel), imodel) << static_cast<int>(member);
    EXPECT_EQ(param_block_bytes(st.Omodel), omodel) << static_cast<int>(member);
    EXPECT_EQ(st.Rmodel != nullptr, st.flg_nonc_sol == 1) << static_cast<int>(member);
    if (st.flg_nonc_sol && st.Omodel->lp_solution) {
      // Omodel's objective is an auxiliary w = f(x), which the local solve meets within its
      // feasibility tolerance.
      EXPECT_GE(st.reopt.objval, two_minimum(st.Omodel->lp_solution->x[0]) - 1e-7)
          << static_cast<int>(member) << " " << st.Omodel->lp_solution->x[0];
    }
  }
}

TEST_F(ReoptAttemptTest, RetriesSwitchSettingsOnBothModelsAndGiveThemBack) {
  load_two_minimum(1);
  GopSearchState st;
  build_state(&st, 1);
  st.glob_ceilval = 4;
  const ParamBlockBytes imodel = param_block_bytes(st.Imodel);
  const ParamBlockBytes omodel = param_block_bytes(st.Omodel);
  const int autoderiv = model->nlp_params->nlp_autoderiv;
  const int nlp_pre = model->nlp_params->nlp_prelevel;
  const int mip_pre = model->mip_params->mip_prelevel;
  struct Case {
    int (*retry)(GopSearchState *);
    int (*restore)(GopSearchState *);
    int om_mip;
  };
  const Case cases[] = {{gopbandb_retry_autodev_good, gopbandb_restore_autodev, 0},
                        {gopbandb_retry_autodev_better, gopbandb_restore_autodev, 1},
                        {gopbandb_retry_nlppres, gopbandb_restore_nlppres, 0},
                        {gopbandb_retry_mippres, gopbandb_restore_mippres, 1}};
  for (const Case &c : cases) {
    st.om_mip = c.om_mip;
    ASSERT_EQ(c.retry(&st), 0);
    for (SolverModel *m : {st.Imodel, st.Omodel}) {
      if (c.retry == gopbandb_retry_nlppres)
        EXPECT_EQ(m->nlp_params->nlp_prelevel, nlp_pre != 0 ? 0 : 126);
      else if (c.retry == gopbandb_retry_mippres)
        EXPECT_EQ(m->mip_params->mip_prelevel, mip_pre != 0 ? 0 : 126);
      else
        EXPECT_EQ(m->nlp_params->nlp_autoderiv, autoderiv != 0 ? 0 : 2);
    }
    EXPECT_EQ(st.Omodel->lp_solution, nullptr);
    if (c.om_mip && c.retry == gopbandb_retry_autodev_better) {
      EXPECT_DOUBLE_EQ(st.Imodel->mip_params->mip_cutoffobj, 4 - 4e-6);
      EXPECT_EQ(st.reopt.subsolve_time_cap, 30);
    }
    ASSERT_EQ(c.restore(&st), 0);
    EXPECT_EQ(param_block_bytes(st.Imodel), imodel);
    EXPECT_EQ(param_block_bytes(st.Omodel), omodel);
    ASSERT_EQ(c.restore(&st), 0);  // nothing held: nothing changes
    EXPECT_EQ(param_block_bytes(st.Imodel), imodel);
  }
  // An exit in the middle of the passes: whatever is still held goes back at once.
  ASSERT_EQ(gopbandb_retry_autodev_good(&st), 0);
  ASSERT_EQ(gopbandb_retry_nlppres(&st), 0);
  st.om_mip = 1;
  ASSERT_EQ(gopbandb_retry_mippres(&st), 0);
  ASSERT_EQ(gopbandb_retry_autodev_better(&st), 0);
  ASSERT_EQ(gopbandb_retry_restore_all(&st), 0);
  EXPECT_EQ(param_block_bytes(st.Imodel), imodel);
  EXPECT_EQ(param_block_bytes(st.Omodel), omodel);
}

// No point in the first pass: the retries switch automatic derivatives and the nonlinear presolve
// of the input model for the next passes; the search gives them back, so a run on the model
// itself (as the pre-checks and nested runs make) leaves its settings exactly as they were.
TEST_F(ReoptAttemptTest, ASearchWhoseRetriesRanLeavesTheInputModelAsItWas) {
  CodeModel m;  // x^2 + y^2 <= 1 and x y >= 2 over [-2, 2]^2: no point
  m.num_vars = 2;
  m.lower = {-2, -2};
  m.upper = {2, 2};
  m.objective(parse_code("x0 x1 +", &m.numbers));
  m.constraint('L', parse_code("x0 2 ^ x1 2 ^ + 1 -", &m.numbers));
  m.constraint('G', parse_code("x0 x1 * 2 -", &m.numbers));
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(model->gop_params->gop_sequence_no, 0);
  const ParamBlockBytes before = param_block_bytes(model);
  int status = -1;
  const int rc = ZKsolvGOP_main(model, &status, kEdits);
  EXPECT_TRUE(rc == 0 || rc == ZKERR_GOP_FUNC_NOT_SUPPORTED) << rc;
  EXPECT_NE(status, 1);
  EXPECT_NE(status, 8);
  // The count of entries numbers the debug files of the calls and stays raised.
  EXPECT_GT(model->gop_params->gop_sequence_no, 0);
  model->gop_params->gop_sequence_no = 0;
  EXPECT_EQ(param_block_bytes(model), before);
}

}  // namespace
