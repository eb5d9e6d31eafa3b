// The incumbent of the global branch and bound: the acceptance rule as one table, the acceptance
// test's improvement and floor tests and its refusal of a candidate no re-optimization model
// holds, the status an accepted point is stored with, and the cutoff and branch limit the local
// MINLP search gives its next pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "global/gop_incumbent.h"
#include "global/gop_local_minlp.h"
#include "global/gop_presolve.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "global/gop_setup.h"
#include "global/gop_working_models.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

TEST(GopAcceptanceRule, DecidesByImprovementAndInfeasibility) {
  const GopAcceptanceTolerances t{1e-6, 1e-4, 1e-6};
  struct Case {
    const char *name;
    GopAcceptanceMeasures m;
    int accept;
  };
  // om_feas, pfeas, old_fes, dnorm, obj_improv
  const Case cases[] = {
      {"the first candidate, however infeasible", {0, 1.0, 1e30, 0, 1e-9}, 1},
      {"5e-6 better, pfeas above 10 NLPFEAS", {1, 2e-5, 1e30, 1, 5e-6}, 0},
      {"5e-6 better, pfeas within 10 NLPFEAS, below old", {1, 5e-6, 1e-5, 1, 5e-6}, 1},
      {"5e-5 better, less infeasible than the incumbent", {1, 1e-6, 2e-6, 1, 5e-5}, 1},
      {"5e-5 better, as infeasible as the incumbent", {1, 2e-6, 2e-6, 1, 5e-5}, 0},
      {"1e-3 better, whatever its pfeas", {1, 5e-6, 1e-9, 1, 1e-3}, 1},
      {"at WIDTOL exactly", {1, 5e-6, 0, 1, 1e-4}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double epsl = 1e-5;
    EXPECT_EQ(gopbbman_acceptance_rule(c.m, t, &epsl), c.accept);
  }
}

// A rejected point close to the incumbent and as infeasible raises the diagnostic tolerance to
// its infeasibility; a far one leaves it.
TEST(GopAcceptanceRule, ARejectedNearPointRaisesEpsl) {
  const GopAcceptanceTolerances t{1e-6, 1e-4, 1e-6};
  double epsl = 1e-5;
  EXPECT_EQ(gopbbman_acceptance_rule({1, 3e-3, 1e-3, 0.05, 5e-6}, t, &epsl), 0);
  EXPECT_DOUBLE_EQ(epsl, 3e-3);
  epsl = 1e-5;
  EXPECT_EQ(gopbbman_acceptance_rule({1, 3e-3, 1e-3, 0.5, 5e-6}, t, &epsl), 0);
  EXPECT_DOUBLE_EQ(epsl, 1e-5);
}

TEST(GopAcceptanceRule, AcceptedPointsAreStoredAsLocalOptima) {
  EXPECT_EQ(gopbbman_incumbent_status(1, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(2, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(8, 0), 8);
  EXPECT_EQ(gopbbman_incumbent_status(1, 1), 8);
  EXPECT_EQ(gopbbman_incumbent_status(2, 1), 12);
  EXPECT_EQ(gopbbman_incumbent_status(5, 0), 5);
  EXPECT_EQ(gopbbman_incumbent_status(3, 0), 12);
}

TEST(GopLocalMinlp, NextPassCutoffAndBranchLimit) {
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(100, 1, 1e-6), 100 - 1e-4);
  // A maximization at 100 (search value -100) must beat 100 + 1e-4 in its own sense.
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(-100, -1, 1e-6), 100 + 1e-4);
  EXPECT_DOUBLE_EQ(gopbbman_minlp_cutoff(0.5, 1, 1e-6), 0.5 - 1e-6);
  EXPECT_EQ(gopbbman_minlp_branch_limit(300), 100);
  EXPECT_EQ(gopbbman_minlp_branch_limit(2), 1);
  EXPECT_EQ(gopbbman_minlp_branch_limit(0), 1);
}

// The pass decisions of the local MINLP search, in the search's minimization sense (a
// maximization comes with its values negated).
TEST(GopLocalMinlp, PassDecisions) {
  const GopMinlpTolerances t{2, 1e-6, 1e-10};
  struct Case {
    const char *name;
    GopMinlpSolve last;
    double objval;  // the previous pass's objective
    int another;
  };
  const Case passes[] = {
      {"first pass solved to its bound", {0, 1, 10, 10 - 1e-9}, 1e30, 0},
      {"first pass with a gap", {0, 1, 10, 5}, 1e30, 1},
      {"improved by more than OPTTOL", {0, 8, 9, 5}, 10, 1},
      {"no improvement", {0, 8, 10 - 1e-8, 5}, 10, 0},
      {"worse", {0, 8, 11, 5}, 10, 0},
      {"branch limit, a point", {ZKERR_BRANCH_LIMIT, 8, 9, 5}, 10, 1},
      {"interrupted", {ZKERR_USER_INTERRUPT, 8, 9, 5}, 10, 0},
      {"no point", {0, 3, 1e30, -1e30}, 10, 0},
  };
  for (const Case &c : passes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gopbbman_minlp_wants_another_pass(c.last, c.objval, t), c.another);
  }
  struct Keep {
    const char *name;
    GopMinlpSolve last;
    int parked;
    double parked_objective;
    int keep;
  };
  const Keep keeps[] = {
      {"better than the parked one", {0, 8, 9, 5}, 1, 10, 1},
      {"as good within OPTTOL", {0, 8, 10 + 1e-7, 5}, 1, 10, 1},
      {"worse by more than OPTTOL: the first pass's point comes back", {0, 8, 10.1, 5}, 1, 10, 0},
      {"no point under the cutoff", {0, 3, 1e30, -1e30}, 1, 10, 0},
      {"stopped by an error", {ZKERR_USER_INTERRUPT, 8, 9, 5}, 1, 10, 0},
      {"nothing parked", {0, 8, 9, 5}, 0, 1e30, 1},
  };
  for (const Keep &c : keeps) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gopbbman_minlp_keeps_last(c.last, c.parked, c.parked_objective, t), c.keep);
  }
}

// The test on a search state: the improvement test (more than OPTTOL/2, absolutely and by the
// OPTCHKMD measure) and the floor come first, and a candidate no re-optimization model holds is
// never taken.
class GopAcceptanceTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel c;
    c.num_vars = 1;
    c.objective({EP_PUSH_VAR, 0});
    c.constraint('N', {EP_PUSH_VAR, 0});
    c.lower = {0};
    c.upper = {1};
    ASSERT_EQ(c.load(model), 0);
    s.Imodel = model;
    s.Omodel = model;
    s.setup.snapshot.gop = *model->gop_params;
    s.setup.snapshot.flttol = model->nlp_params->gop_flttol;
    s.setup.snapshot.widtol = 1e-4;
    s.setup.derived.epsl = 1e-5;
  }
  void TearDown() override {
    s.Imodel = s.Omodel = nullptr;
    NlpModelFixture::TearDown();
  }
  GopSearchState s;
};

TEST_F(GopAcceptanceTest, ImprovementFloorAndMissingPoint) {
  const double opttol = model->gop_params->gop_opttol;
  struct Case {
    const char *name;
    double incumbent, candidate, floor;
  };
  const Case cases[] = {{"better by OPTTOL/2", 10, 10 - 0.5 * opttol, -1e30},
                        {"better by 0.4 OPTTOL", 1e-3, 1e-3 - 0.4 * opttol, -1e30},
                        {"worse", 10, 11, -1e30},
                        {"below the floor", 10, 5, 6},
                        {"no re-optimization point", 10, 5, -1e30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    s.glob_objval = c.incumbent;
    s.reopt.objval = c.candidate;
    s.glob_floorval = c.floor;
    s.reopt.pfeas = 0;
    s.om_feas = 1;
    int better = -1;
    ASSERT_EQ(gopbbman_acceptance_test(&s, 0, &better), 0);
    EXPECT_EQ(better, 0);
    EXPECT_EQ(s.reopt.pfeas, 1e30);
  }
}

TEST_F(GopAcceptanceTest, AnUpdateWithoutAReoptimizationModelIsRefused) {
  s.reopt.objval = 1;
  s.flg_nonc_sol = 1;
  EXPECT_EQ(gopbbman_incumbent_update(&s, 0), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(s.om_feas, 0);
  EXPECT_EQ(s.glob_objval, 1e30);
}

// The local MINLP search on the working models of min -xy s.t. x + y <= 7.5, x, y integer in
// [0, 10]: an integral, feasible candidate no better than -12; the operation model's branch
// limit is given back and the input model's settings are untouched.
TEST_F(GopAcceptanceTest, TheLocalMinlpSearchLeavesAnIntegralCandidate) {
  ZKdeleteModel(&model);
  int error = -1;
  model = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  CodeModel c;
  c.num_vars = 2;
  c.numbers = {-1};
  c.objective({EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MULTIPLY});
  c.constraint('L', c.affine({{1, 0}, {1, 1}}, 7.5));
  c.var_types = "II";
  c.lower = {0, 0};
  c.upper = {10, 10};
  ASSERT_EQ(c.load(model), 0);
  const MipModelEdits edits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                               ZKdeleteConstraints, ZKsolveMIP};
  GopSearchState st;
  st.Imodel = model;
  st.edits = &edits;
  int shortcut = 0;
  ASSERT_EQ(gopbbman_setup(&st, nullptr, &shortcut), 0);
  ASSERT_EQ(shortcut, 0);
  ASSERT_EQ(gop_presolve_run(&st, nullptr), 0);
  ASSERT_EQ(gopbbman_build_working_models(&st), 0);
  ASSERT_EQ(st.om_mip, 1);
  const ParamBlockBytes input_before = param_block_bytes(model);
  int limit_before = 0;
  ASSERT_EQ(model_get_int_param(st.Omodel, ZK_IPARAM_MIP_BRANCH_LIMIT, &limit_before), 0);
  GopMinlpOutcome out{};
  ASSERT_EQ(gopbbman_local_minlp_search(&st, &out), 0);
  int limit_after = 0;
  ASSERT_EQ(model_get_int_param(st.Omodel, ZK_IPARAM_MIP_BRANCH_LIMIT, &limit_after), 0);
  EXPECT_EQ(limit_after, limit_before);
  EXPECT_EQ(param_block_bytes(model), input_before);
  EXPECT_EQ(out.unbounded, 0);
  EXPECT_EQ(st.flg_gopbandb_fin, 1);
  EXPECT_GE(st.reopt.counters.mip_count, 1);
  ASSERT_EQ(st.flg_nonc_sol, 1);
  const MipSolution *mip = st.Omodel->mip_solution;
  ASSERT_NE(mip, nullptr);
  const double x = mip->x[0], y = mip->x[1];
  EXPECT_NEAR(x, std::round(x), 1e-6);
  EXPECT_NEAR(y, std::round(y), 1e-6);
  EXPECT_LE(x + y, 7.5 + 1e-6);
  EXPECT_GE(st.reopt.objval, -12 - 1e-6);
  EXPECT_NEAR(st.reopt.objval, -x * y, 1e-6);
  EXPECT_LT(st.reopt.pfeas, 1e-6);
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

int count_calls(SolverModel *, void *data, double objective, const double *) {
  auto *seen = static_cast<std::vector<double> *>(data);
  seen->push_back(objective);
  return 0;
}

// The update after an acceptance on the working models of max -((x^2 - 1)^2 + 0.3 x) over
// [-2, 2]: the incumbent's values, the input model's record (status 1 stored as 8), its global
// record's point, the box widened to hold the point and marked as the incumbent's, the best box,
// and the callback once, in the model's sense.
TEST_F(GopAcceptanceTest, TheUpdateReachesEveryHolderOfTheIncumbent) {
  ZKdeleteModel(&model);
  int error = -1;
  model = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  CodeModel c;
  c.sense = -1;
  c.num_vars = 1;
  c.numbers = {1, 0.3};
  c.objective({EP_PUSH_VAR, 0, EP_SQR, EP_PUSH_NUM, 0, EP_MINUS, EP_SQR, EP_PUSH_NUM, 1,
               EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PLUS, EP_NEGATE});
  c.constraint('N', {EP_PUSH_VAR, 0});
  c.lower = {-2};
  c.upper = {2};
  ASSERT_EQ(c.load(model), 0);
  std::vector<double> seen;
  ASSERT_EQ(ZKsetGOPCallback(model, count_calls, &seen), 0);
  const MipModelEdits edits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                               ZKdeleteConstraints, ZKsolveMIP};
  GopSearchState st;
  st.Imodel = model;
  st.edits = &edits;
  int shortcut = 0;
  ASSERT_EQ(gopbbman_setup(&st, nullptr, &shortcut), 0);
  ASSERT_EQ(gop_presolve_run(&st, nullptr), 0);
  ASSERT_EQ(gopbbman_build_working_models(&st), 0);
  ASSERT_EQ(st.om_mip, 0);
  // The candidate at x = -1.0355787 (the maximum 0.3054284837), held by Omodel and Rmodel.
  const double x = -1.0355787, value = -((x * x - 1) * (x * x - 1) + 0.3 * x);
  ASSERT_EQ(convexr_build_relax_model(&st.Rmodel, model, 0), 0);
  for (SolverModel *holder : {st.Omodel, st.Rmodel}) {
    ASSERT_EQ(model_alloc_lpsolution(holder), 0);
    holder->lp_solution->x[0] = x;
    holder->lp_solution->pobj = value;
    holder->lp_solution->model_status = holder->lp_solution->primal_status = 1;
  }
  const int n = st.Omodel->nlp_code->vars.count;
  ASSERT_EQ(gop_search_box_holder(&st.curr_box, 1, n), 0);
  const std::vector<double> lb(n, 0.0), ub(n, 1.0);
  ASSERT_EQ(gopbbman_box_set(st.curr_box, n, nullptr, nullptr, lb.data(), ub.data(), lb.data(),
                             nullptr, nullptr, nullptr),
            0);
  st.flg_nonc_sol = 1;
  st.reopt.objval = -value;
  int better = 0;
  ASSERT_EQ(gopbbman_acceptance_test(&st, 0, &better), 0);
  ASSERT_EQ(better, 1);
  ASSERT_EQ(gopbbman_incumbent_update(&st, 0), 0);
  EXPECT_EQ(st.om_feas, 1);
  EXPECT_DOUBLE_EQ(st.glob_objval, -value);
  EXPECT_DOUBLE_EQ(st.glob_ceilval, -value);
  EXPECT_EQ(st.incumbent.new_incumbent, 1);
  EXPECT_EQ(st.incumbent.incumbent_iter, st.niter);
  EXPECT_EQ(st.incumbent.status_candidate, 8);
  ASSERT_NE(model->lp_solution, nullptr);
  EXPECT_EQ(model->lp_solution->model_status, 8);
  EXPECT_DOUBLE_EQ(model->lp_solution->x[0], x);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_DOUBLE_EQ(model->gop_solution->x[0], x);
  EXPECT_LE(st.curr_box->lb[0], x);
  EXPECT_EQ(st.curr_box->pt[0], x);
  EXPECT_EQ(st.curr_box->mptype[0], 4);
  EXPECT_EQ(st.best_box->pt[0], x);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], value, 1e-12);
  EXPECT_GT(seen[0], 0);
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// A rejected candidate of a system of equations gives a box without the incumbent's point the
// local point for branching; an optimization, or a box holding the incumbent, keeps its point.
TEST_F(GopAcceptanceTest, ARejectedEquationPointStaysInTheBox) {
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->x[0] = 0.25;
  ASSERT_EQ(gop_search_box_holder(&s.curr_box, 1, 1), 0);
  const double lb = 0, ub = 1, pt = 0.5;
  const int32_t none = 0;
  ASSERT_EQ(
      gopbbman_box_set(s.curr_box, 1, nullptr, nullptr, &lb, &ub, &pt, nullptr, nullptr, &none), 0);
  s.reopt.objval = 0.125;
  s.opt_model_mode = 1;
  ASSERT_EQ(gopbbman_keep_local_point(&s, 0), 0);
  EXPECT_EQ(s.curr_box->pt[0], 0.5);
  s.opt_model_mode = 0;
  ASSERT_EQ(gopbbman_keep_local_point(&s, 0), 0);
  EXPECT_EQ(s.curr_box->pt[0], 0.25);
  EXPECT_EQ(s.curr_box->mptype[0], 4);
  EXPECT_EQ(s.curr_box->ptval[0], 0.125);
  model->lp_solution->x[0] = 0.75;
  ASSERT_EQ(gopbbman_keep_local_point(&s, 0), 0);
  EXPECT_EQ(s.curr_box->pt[0], 0.25);
}

}  // namespace
