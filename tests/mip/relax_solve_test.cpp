// The relaxation solve of branch and bound as its callers see it: outcome codes and the early
// exits (iteration budget, deadline, unsuitable methods), the switch-over from a slow simplex to
// the barrier, the check against a reference bound, repeated attempts after an unbounded
// answer, the cutoff, the parameters left behind, the log line and the counters in the MIP
// solution record; warm node solves of public MIPLIB files against cold solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "model/cut_pool.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/relax_fixture.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

// min x + y  s.t.  x + y >= 2,  x - y <= 1,  x + z = 3;  x, y in [0, 10], z in [-5, 5].
// Optimum 2.
DenseLp small_lp() {
  return DenseLp{
      {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}}, "GLE", {2, 1, 3}, {1, 1, 0}, {0, 0, -5}, {10, 10, 5}};
}

// min -x - y  s.t.  x - y <= 1;  x, y >= 0 without upper bounds: unbounded.
DenseLp unbounded_lp() {
  return DenseLp{{{1, -1}}, "L", {1}, {-1, -1}, {0, 0}, {1e30, 1e30}};
}

struct RelaxSolveTest : RelaxFixture {
  int below = -1;
  int no_lp_limit = 0;  // how the model stores an iteration limit of -1

  void attach_search() {
    ctx.stats.start_time = tstamp_now();
    ctx.relax.switchfac_sim_ipm_iter = 0;
    ctx.settings.switch_fac_sim_ipm_time = 0;
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    set_param(ZK_IPARAM_LP_ITRLMT, -1);
    no_lp_limit = int_param(ZK_IPARAM_LP_ITRLMT);
  }
  void load_search(const DenseLp &lp) {
    load(lp);
    attach_search();
  }
  int run(double deadline = -1, int call_kind = kRelaxCallTree, int check_mode = 1,
          int check_bound = 0, double reference = -1e30, int use_cutoff = 0) {
    int status = -1;
    bandb_solve_relaxation(&ctx, &status, deadline, -1, call_kind, nullptr, check_mode, &below,
                           check_bound, reference, use_cutoff);
    return status;
  }
  // The relaxation's request holds the settings of its solves; the model's are never written.
  double *request_field(int id) {
    static double none = 0;
    SolveRequest &r = ctx.relax.request;
    switch (id) {
      case ZK_DPARAM_SOLVER_TIMLMT:
        return &r.time_limit;
      case ZK_IPARAM_LP_ITRLMT:
        return &r.lp_iteration_limit;
      case ZK_IPARAM_NLP_ITRLMT:
        return &r.nlp_iteration_limit;
      default:
        ADD_FAILURE() << "no double field for " << id;
        return &none;
    }
  }
  int32_t *request_int_field(int id) {
    static int32_t none = 0;
    SolveRequest &r = ctx.relax.request;
    switch (id) {
      case ZK_IPARAM_IPM_MAX_ITERATIONS:
        return &r.ipm_iteration_limit;
      case ZK_IPARAM_SOLVER_USECUTOFFVAL:
        return &r.use_cutoff;
      case ZK_IPARAM_SOLVER_RESTART:
        return &r.restart;
      case ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE:
        return &r.concurrent_mode;
      case ZK_IPARAM_SOLVER_IUSOL:
        return &r.ius_solution;
      case ZK_IPARAM_IPM_CHECK_CONVEXITY:
        return &r.ipm_check_convexity;
      case ZK_IPARAM_LP_PRINTLEVEL:
        return &r.lp_print_level;
      default:
        ADD_FAILURE() << "no int field for " << id;
        return &none;
    }
  }
  bool is_double_field(int id) {
    return id == ZK_DPARAM_SOLVER_TIMLMT || id == ZK_IPARAM_LP_ITRLMT || id == ZK_IPARAM_NLP_ITRLMT;
  }
  void set_param(int id, double value) {
    if (is_double_field(id))
      *request_field(id) = value;
    else
      *request_int_field(id) = static_cast<int32_t>(value);
  }
  int int_param(int id) {
    return is_double_field(id) ? static_cast<int>(*request_field(id)) : *request_int_field(id);
  }
  double double_param(int id) { return *request_field(id); }
};

TEST_F(RelaxSolveTest, SolvesAndLeavesTheParametersAsBefore) {
  load_search(small_lp());
  set_param(ZK_DPARAM_SOLVER_TIMLMT, 77);
  const ParamBlockBytes model_params = param_block_bytes(model);
  EXPECT_EQ(run(-1, kRelaxCallRoot), kRelaxBasicOptimal);
  double objective = 0;
  ASSERT_EQ(ZKgetObjective(model, &objective), 0);
  EXPECT_NEAR(objective, 2, 1e-9);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(ctx.relax.relax_valid, 4);
  EXPECT_EQ(ctx.relax.root_solve_tag, 2);
  EXPECT_NEAR(ctx.relax.relax_primal_objective, 2, 1e-9);
  EXPECT_EQ(ctx.relax.relax_calls, 1);
  EXPECT_EQ(double_param(ZK_DPARAM_SOLVER_TIMLMT), 77);
  EXPECT_EQ(int_param(ZK_IPARAM_LP_ITRLMT), no_lp_limit);
  EXPECT_EQ(int_param(ZK_IPARAM_IPM_MAX_ITERATIONS), 1000);
  EXPECT_EQ(int_param(ZK_IPARAM_NLP_ITRLMT), 1000000);
  EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_USECUTOFFVAL), 0);
  EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_RESTART), 0);
  EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE), 0);
  EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_IUSOL), 0);
  EXPECT_EQ(int_param(ZK_IPARAM_IPM_CHECK_CONVEXITY), 1);  // the root flag stays for the root
  EXPECT_EQ(param_block_bytes(model), model_params);
}

// The root's method record: -1 until the first relaxation, then the method that solved it
// (primal, dual or barrier as the root's setting asks); the relaxations after it leave it.
struct RootMethodRecordTest : RelaxSolveTest, testing::WithParamInterface<int> {};

TEST_P(RootMethodRecordTest, KeepsTheFirstRelaxationsMethod) {
  const int topopt = GetParam();
  load_search(small_lp());
  ctx.relax.topopt = topopt;
  EXPECT_EQ(ctx.relax.root_lp_method, -1);
  const int status = run(-1, kRelaxCallRoot);
  EXPECT_TRUE(status == kRelaxBasicOptimal || status == kRelaxOptimal) << status;
  EXPECT_EQ(ctx.relax.root_lp_method, topopt);
  ctx.relax.topopt = ctx.relax.reopt = topopt == 3 ? 2 : 3;
  run();
  EXPECT_EQ(ctx.relax.root_lp_method, topopt);
}

INSTANTIATE_TEST_SUITE_P(RootSettings, RootMethodRecordTest, testing::Values(1, 2, 3));

TEST_F(RelaxSolveTest, CountersReachTheMipSolutionRecord) {
  load_search(small_lp());
  EXPECT_EQ(run(), kRelaxBasicOptimal);
  EXPECT_EQ(run(), kRelaxBasicOptimal);
  const MipSolution *mip = model->mip_solution;
  EXPECT_EQ(ctx.stats.lp_count, 2);
  EXPECT_EQ(ctx.relax.relax_solves, 2);
  EXPECT_EQ(mip->lp_count, 2);
  EXPECT_GT(ctx.stats.sim_iters, 0);
  EXPECT_EQ(mip->sim_iters, ctx.stats.sim_iters);
  EXPECT_EQ(mip->new_ip_sol, 0);  // the location word is cleared on the way out
  // A solve is counted once, however often the totals are taken.
  const double iterations = ctx.stats.sim_iters;
  bandb_account_iterations(&ctx);
  EXPECT_EQ(ctx.stats.sim_iters, iterations);
}

TEST_F(RelaxSolveTest, EarlyExits) {
  load_search(small_lp());
  set_param(ZK_IPARAM_LP_ITRLMT, 123);
  set_param(ZK_DPARAM_SOLVER_TIMLMT, 55);
  // A spent iteration budget: 2016 before anything but the root flag is touched.
  ctx.settings.itr_limit = 0;
  EXPECT_EQ(run(-1, kRelaxCallRoot), ZKERR_ITERATION_LIMIT);
  EXPECT_EQ(int_param(ZK_IPARAM_LP_ITRLMT), 123);
  EXPECT_EQ(double_param(ZK_DPARAM_SOLVER_TIMLMT), 55);
  EXPECT_EQ(int_param(ZK_IPARAM_IPM_CHECK_CONVEXITY), 1);
  EXPECT_EQ(ctx.relax.root_solve_tag, -1);
  // A deadline already reached: 2017 at the first attempt, the time limit as it was.
  ctx.settings.itr_limit = -1;
  ctx.stats.start_time = tstamp_now();
  ctx.stats.start_time.seconds -= 5;
  EXPECT_EQ(run(2), ZKERR_TIME_LIMIT);
  EXPECT_EQ(double_param(ZK_DPARAM_SOLVER_TIMLMT), 55);
  EXPECT_EQ(ctx.relax.root_solve_tag, -1);
  EXPECT_EQ(int_param(ZK_IPARAM_IPM_CHECK_CONVEXITY), 0);
}

TEST_F(RelaxSolveTest, UnsuitableMethodsAreRefusedBeforeAnySolve) {
  load_search(small_lp());
  struct Case {
    const char *what;
    int quadratic, cones, topopt, reopt, expected;
  };
  const Case cases[] = {
      {"quadratic with the primal simplex at the root", 1, 0, 1, 0, kRelaxMethodUnsuitable},
      {"quadratic with the dual simplex at the root", 1, 0, 2, 0, kRelaxMethodUnsuitable},
      {"cones with the dual simplex in the tree", 0, 1, 0, 2, kRelaxMethodUnsuitable},
      {"cones with the primal simplex at the root", 0, 1, 1, 0, kRelaxMethodUnsuitable},
  };
  for (const Case &c : cases) {
    ctx.lpdata.has_nonlinear = c.quadratic;
    ctx.lpdata.quad_terms = c.quadratic;
    ctx.lpdata.cone_count = c.cones;
    ctx.relax.topopt = c.topopt;
    ctx.relax.reopt = c.reopt;
    ctx.relax.relax_valid = 4;
    const double iterations = ctx.stats.sim_iters;
    EXPECT_EQ(run(), c.expected) << c.what;
    EXPECT_EQ(ctx.stats.sim_iters, iterations) << c.what;
    EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_USECUTOFFVAL), 0) << c.what;
  }
}

TEST_F(RelaxSolveTest, BelowTheReferenceBound) {
  load_search(small_lp());
  // The optimum 2 lies below a bound of 3 known to hold: unreliable after one more solve from
  // a fresh state (check mode 1), failed at once (check mode 0).
  ctx.bounds.best_bound = 3;
  EXPECT_EQ(run(-1, kRelaxCallTree, 1, 1, 3), kRelaxUnreliable);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(ctx.relax.relax_flagged, 1);
  EXPECT_EQ(run(-1, kRelaxCallTree, 0, 1, 3), kRelaxFailed);
  EXPECT_EQ(below, 1);
  // Within the relative margin, or without the check: no verdict.
  ctx.bounds.best_bound = 2 + 1e-7;
  EXPECT_EQ(run(-1, kRelaxCallTree, 1, 1, 2 + 1e-7), kRelaxBasicOptimal);
  EXPECT_EQ(below, 0);
  ctx.bounds.best_bound = 3;
  EXPECT_EQ(run(-1, kRelaxCallTree, 0, 0, 3), kRelaxBasicOptimal);
  EXPECT_EQ(below, 0);
}

// Counts the activations the cut manager is asked for and activates nothing.
int activations_asked = 0;
int no_cut_activated(MipBnbContext *, MipCallPlace, int *, double) {
  ++activations_asked;
  return 0;
}

TEST_F(RelaxSolveTest, ReferenceCheckAsksForViolatedCutsWithWorkOnly) {
  load_search(small_lp());
  ctx.cuts.separation.activate_violated_cuts = no_cut_activated;
  ctx.bounds.best_bound = 3;
  activations_asked = 0;
  std::vector<int> work(6);
  int status = 0;
  bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, work.data(), 1, &below, 1, 3, 0);
  EXPECT_EQ(status, kRelaxUnreliable);
  EXPECT_EQ(activations_asked, 2);  // once per solve
  EXPECT_EQ(run(-1, kRelaxCallTree, 1, 1, 3), kRelaxUnreliable);
  EXPECT_EQ(activations_asked, 2);
}

TEST_F(RelaxSolveTest, UnboundedWithAFiniteBoundIsTriedAgain) {
  load_search(unbounded_lp());
  ctx.relax.root_solve_tag = 2;
  // No bound known: the answer stands after one attempt.
  EXPECT_EQ(run(), kRelaxUnbounded);
  EXPECT_EQ(ctx.relax.last_relax_method, 2);
  EXPECT_EQ(ctx.stats.bar_iters, 0);
  // A finite bound makes the answer doubtful: the other orientation, then the barrier (whose
  // unknown answer the primal simplex repairs); an unbounded barrier attempt is final.
  ctx.bounds.best_bound = -100;
  EXPECT_EQ(run(), kRelaxUnbounded);
  EXPECT_GT(ctx.stats.bar_iters, 0);
  // Check mode 2 takes the answer.
  const double barrier_iterations = ctx.stats.bar_iters;
  EXPECT_EQ(run(-1, kRelaxCallTree, 2), kRelaxUnbounded);
  EXPECT_EQ(ctx.relax.last_relax_method, 2);
  EXPECT_EQ(ctx.stats.bar_iters, barrier_iterations);
}

TEST_F(RelaxSolveTest, CutoffFromTheIncumbent) {
  load_search(small_lp());
  ctx.relax.root_solve_tag = 2;
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_obj = 1.5;  // below the relaxation's optimum 2
  EXPECT_EQ(run(-1, kRelaxCallTree, 1, 0, -1e30, 1), kRelaxCutOff);
  EXPECT_EQ(int_param(ZK_IPARAM_SOLVER_USECUTOFFVAL), 0);
  ctx.incumbent.incumbent_obj = 5;
  EXPECT_EQ(run(-1, kRelaxCallTree, 1, 0, -1e30, 1), kRelaxBasicOptimal);
  // Without use_cutoff the incumbent is not handed over.
  ctx.incumbent.incumbent_obj = 1.5;
  EXPECT_EQ(run(), kRelaxBasicOptimal);
}

// Collects the log lines of a model.
std::vector<std::string> *log_lines = nullptr;
int collect_line(void *, const char *text, void *) {
  if (log_lines) log_lines->push_back(text);
  return 0;
}

TEST_F(RelaxSolveTest, BlankLineBeforeEachSolveWhenTheSolverPrints) {
  load_search(small_lp());
  std::vector<std::string> lines;
  log_lines = &lines;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  const auto blank_lines = [&](int print_level, int submip) {
    set_param(ZK_IPARAM_LP_PRINTLEVEL, print_level);
    ctx.settings.is_submip = submip;
    lines.clear();
    run();
    return std::count(lines.begin(), lines.end(), "\n");
  };
  const auto quiet = blank_lines(0, 0);
  EXPECT_EQ(blank_lines(1, 0), quiet + 1);
  EXPECT_EQ(blank_lines(1, 1), quiet);
  log_lines = nullptr;
}

TEST_F(RelaxSolveTest, LocallySolvedRelaxationsMarkTheMipSolution) {
  load_search(small_lp());
  const MipSolution *mip = model->mip_solution;
  int status = 0;
  // A linear model's status 5 is no solution.
  bandb_classify_relaxation(&ctx, 5, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxFailed);
  EXPECT_EQ(mip->local_solve, 0);
  // Locally infeasible: infeasible, and the record knows the answer is only local.
  bandb_classify_relaxation(&ctx, 9, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxInfeasible);
  EXPECT_EQ(mip->local_solve, 1);
  EXPECT_EQ(mip->local_gap, 0);
  // Locally optimal, and feasible for a general nonlinear model, from a solver other than the
  // barrier: optimal with an unknown gap.
  ctx.lpdata.has_nonlinear = 1;
  ctx.relax.last_relax_method = 4;
  for (int model_status : {8, 5}) {
    model->mip_solution->local_gap = 0;
    bandb_classify_relaxation(&ctx, model_status, 0, &status, 0, 0, 0);
    EXPECT_EQ(status, kRelaxOptimal) << model_status;
    EXPECT_EQ(mip->local_gap, 1e30) << model_status;
  }
  // A convex quadratic model's status 5 is not taken.
  ctx.lpdata.quad_terms = 2;
  bandb_classify_relaxation(&ctx, 5, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxFailed);
}

TEST_F(RelaxSolveTest, BlockIncumbentCutsOffTheActiveBlock) {
  load_search(small_lp());
  EXPECT_EQ(run(), kRelaxBasicOptimal);  // x + y = 2, z free to follow x
  ctx.blocks.block_count = 2;
  ctx.blocks.cur_block = 0;
  ctx.blocks.col_block = {1, 1, 2};
  ctx.blocks.block_status = {3, 0};
  ctx.blocks.block_inc_obj = {2, 1e30};
  ctx.blocks.block_best_bound = {-1e30, -1e30};
  int status = 0;
  bandb_classify_relaxation(&ctx, 2, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxCutOff);  // the block's objective 2 cannot beat its incumbent 2
  ctx.blocks.block_inc_obj[0] = 2.5;
  bandb_classify_relaxation(&ctx, 2, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxBasicOptimal);
  ctx.blocks.block_status[0] = 0;
  ctx.blocks.block_inc_obj[0] = 2;
  bandb_classify_relaxation(&ctx, 2, 0, &status, 0, 0, 0);
  EXPECT_EQ(status, kRelaxBasicOptimal);
}

// The set-up keeps no bound copies when it works on a presolved copy of the caller's model: the
// checks then read the working model's own bounds.
TEST_F(RelaxSolveTest, ChecksWithoutBoundCopies) {
  load_search(small_lp());
  bblpdata_free(&ctx.lpdata);
  ASSERT_EQ(bblpdata_create(model, 0, 1, &ctx.lpdata, 0, 0, 0, 1e-9, 0, 0), 0);
  ASSERT_TRUE(ctx.lpdata.lower.empty());
  EXPECT_EQ(run(), kRelaxBasicOptimal);
  EXPECT_NEAR(ctx.relax.relax_dual_bound, 2, 1e-9);
  RelaxSolution sol;
  ASSERT_EQ(relax_solution_read(&ctx, &sol), 0);
  double violation = -1;
  EXPECT_EQ(bandb_relaxation_violation(&ctx, sol.x.data(), &violation), 1);
  EXPECT_LE(violation, 1e-9);
}

// min x + y - x^2 over small_lp's rows: a concave objective the barrier refuses as not convex.
// The set-up took it for convex, so the root tries the barrier first.
TEST_F(RelaxSolveTest, NonConvexRootRelaxation) {
  struct Case {
    const char *what;
    int topopt, reopt;
    bool switched;
  };
  const Case cases[] = {
      {"automatic root: the nonlinear method takes over", 0, 0, true},
      {"barrier fixed, no switch in the tree either", 3, 1, false},
  };
  for (const Case &c : cases) {
    bblpdata_free(&ctx.lpdata);
    bbipdata_free(&ctx.ipdata);
    ctx = SearchContext{};
    fresh();
    load_search(small_lp());
    const int row = -1, col = 0;
    const double value = -1;
    ASSERT_EQ(ZKloadQCData(model, 1, &row, &col, &col, &value), 0);
    ASSERT_EQ(model_alloc_mipsolution(model), 0);  // loading the terms dropped it
    ctx.lpdata.has_nonlinear = 1;
    ctx.lpdata.quad_terms = 1;
    ctx.relax.topopt = c.topopt;
    ctx.relax.reopt = c.reopt;
    ctx.settings.print_level = 1;
    std::vector<std::string> lines;
    log_lines = &lines;
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    const int status = run(-1, kRelaxCallRoot);
    log_lines = nullptr;
    const auto said = [&](const char *text) {
      return std::count(lines.begin(), lines.end(), text);
    };
    EXPECT_EQ(said("\nBarrier method found top/root relaxation not convex.  \n\n\n"), 1) << c.what;
    EXPECT_EQ(said("Switching to general NLP method \n\n\n"), c.switched ? 1 : 0) << c.what;
    EXPECT_EQ(model->mip_solution->nonconvex, 1) << c.what;
    if (c.switched) {
      EXPECT_EQ(ctx.relax.last_relax_method, 4) << c.what;
      EXPECT_EQ(ctx.lpdata.convex, 0) << c.what;
    } else {
      EXPECT_EQ(status, kRelaxNotConvex) << c.what;
    }
  }
}

// The switch-over caps by hand: rows m, columns k, matrix nonzeros, the root's figures.
TEST_F(RelaxSolveTest, SwitchoverLimits) {
  load_search(small_lp());
  struct Case {
    const char *what;
    int first, method, m, k, nnz, rows, root_rows, root_iters, root_bar;
    double factor;
    int switchover_off, kind, cap;
  };
  const Case cases[] = {
      {"root, default factor, 3 m", 1, 2, 10, 50, 500, 10, 0, 0, 0, -1, 0, 1, 30},
      {"root, sparse matrix, 3 k", 1, 2, 10, 50, 300, 10, 0, 0, 0, -1, 0, 1, 150},
      {"root, factor 2", 1, 2, 10, 50, 300, 10, 0, 0, 0, 2, 0, 1, 20},
      {"root, barrier", 1, 3, 10, 50, 300, 10, 0, 0, 0, -1, 0, 0, -1},
      {"root, factor 0", 1, 2, 10, 50, 300, 10, 0, 0, 0, 0, 0, 0, -1},
      {"root, switched off", 1, 2, 10, 50, 300, 10, 0, 0, 0, -1, 1, 0, -1},
      {"tree, small root count", 0, 2, 100, 50, 300, 100, 100, 100, 0, -1, 0, 2, 1200},
      {"tree, large root count", 0, 2, 100, 50, 300, 100, 100, 20000, 0, -1, 0, 2, 30000},
      {"tree, many cut rows double", 0, 2, 100, 5000, 300, 300, 100, 100, 0, -1, 0, 2, 2400},
      {"tree, barrier root, 16 iterations", 0, 1, 100, 50, 300, 100, 100, -1, 16, -1, 0, 2, 600},
      {"tree, barrier root, wide model", 0, 1, 10, 50, 300, 10, 10, -1, 16, -1, 0, 0, -1},
      {"tree, primal root count 0, wide", 0, 2, 10, 50, 300, 10, 10, 0, 0, -1, 0, 0, -1},
  };
  for (const Case &c : cases) {
    set_param(ZK_IPARAM_LP_ITRLMT, -1);
    ctx.lpdata.row_count = c.m;
    ctx.lpdata.col_count = c.k;
    ctx.structure.row_matrix_nnz = c.nnz;
    ctx.relax.root_rows = c.root_rows;
    ctx.relax.root_simplex_iterations = c.root_iters;
    ctx.relax.root_barrier_iterations = c.root_bar;
    ctx.relax.switchfac_sim_ipm_iter = c.factor;
    ctx.relax.switchover_off = c.switchover_off;
    ctx.relax.root_solve_tag = c.first ? 2 : 1;
    SwitchoverState state;
    state.method = c.method;
    state.first_relaxation = c.first;
    state.rows = c.rows;
    bandb_set_switchover_limits(&ctx, &state, -1);
    EXPECT_EQ(state.limit_kind, c.kind) << c.what;
    EXPECT_EQ(int_param(ZK_IPARAM_LP_ITRLMT), c.cap < 0 ? no_lp_limit : c.cap) << c.what;
    EXPECT_EQ(state.switch_kind, 0) << c.what;  // no time factor
  }
}

TEST_F(RelaxSolveTest, SwitchoverTimeLimits) {
  load_search(small_lp());
  struct Case {
    const char *what;
    int tag, method;
    double root_seconds, factor, t0;
    int kind;
    double limit;
  };
  const Case cases[] = {
      {"barrier root, no limit", 3, 2, 1, -1, -1, 1, 4},
      {"barrier root, slow root", 3, 2, 10, -1, -1, 1, 20},
      {"barrier root, factor 3", 3, 2, 10, 3, -1, 1, 30},
      {"barrier root, a quarter of the limit", 3, 2, 1, -1, 100, 1, 4},
      {"barrier root, little time left", 3, 2, 1, -1, 10, 0, 10},
      {"simplex root, mark", 2, 1, 1, -1, 100, 2, 100},
      {"simplex root, same method, no valid relaxation", 2, 2, 1, -1, 100, 0, 100},
      {"barrier now", 2, 3, 1, -1, 100, 0, 100},
      {"factor 0", 3, 2, 1, 0, -1, 0, -1},
  };
  for (const Case &c : cases) {
    set_param(ZK_DPARAM_SOLVER_TIMLMT, c.t0);
    ctx.relax.root_solve_tag = c.tag;
    ctx.relax.relax_valid = 0;
    ctx.relax.root_rows = 3;
    ctx.settings.switch_fac_sim_ipm_time = c.factor;
    ctx.relax.switchfac_sim_ipm_iter = 0;
    const int64_t ms = static_cast<int64_t>(c.root_seconds * 1000);
    ctx.relax.root_relax_time =
        PackedTimeStamp{static_cast<int>(ms / 1000), static_cast<int>(ms % 1000)};
    SwitchoverState state;
    state.method = c.method;
    state.rows = 3;
    bandb_set_switchover_limits(&ctx, &state, c.t0);
    EXPECT_EQ(state.switch_kind, c.kind) << c.what;
    EXPECT_EQ(double_param(ZK_DPARAM_SOLVER_TIMLMT), c.limit) << c.what;
  }
}

struct MiplibFixture : RelaxSolveTest {
  zktest::TempFolder folder;
  std::string path;

  void read(const std::string &name) {
    path = folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    attach();
    attach_search();
  }
};

TEST_F(MiplibFixture, SlowRootSimplexGivesWayToTheBarrier) {
  read("p0033");
  // A cap of 2 iterations on the root's simplex: the call finishes with the barrier.
  ctx.relax.switchfac_sim_ipm_iter = 2.0 / ctx.lpdata.row_count;
  const int status = run(-1, kRelaxCallRoot);
  ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << status;
  EXPECT_EQ(ctx.relax.root_solve_tag, 3);
  EXPECT_EQ(ctx.relax.last_relax_method, 3);
  EXPECT_EQ(ctx.relax.root_simplex_iterations, 2 + 5000);
  EXPECT_EQ(ctx.relax.root_lp_method, 3) << "the barrier finished the root";
  EXPECT_EQ(int_param(ZK_IPARAM_LP_ITRLMT), no_lp_limit);
  double objective = 0;
  ASSERT_EQ(ZKgetObjective(model, &objective), 0);
  int cold_status = 0;
  const double cold = cold_solve(path, 0, ctx.lpdata.lower[0], ctx.lpdata.upper[0], &cold_status);
  EXPECT_NEAR(objective, cold, 1e-6 * (std::fabs(cold) + 1));
}

// A round of cuts at the root: the first relaxation solved cold, then rounds that each add one
// pool row x_j <= floor(v) at a fractional integer column j and re-solve through the cut code's
// routine. Every re-solve starts from the basis the previous one left (the new row's slack
// basic), so that all the rounds together take fewer simplex iterations than the cold solve;
// started again from the slacks, each would take about as many. The last re-solve reaches the
// optimum of a cold solve of the same rows.
TEST_F(MiplibFixture, RootResolvesAfterCutsStartFromTheLastBasis) {
  read("misc07");
  model->cut_rows_flag = 1;
  ASSERT_EQ(run(-1, kRelaxCallRoot), kRelaxBasicOptimal);
  const double cold_iterations = ctx.stats.sim_iters;
  ASSERT_GT(cold_iterations, 50);
  const int n = ctx.lpdata.col_count;
  double resolve_iterations = 0;
  for (int round = 0; round < 5; ++round) {
    std::vector<double> x(n);
    ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
    int j = -1;
    for (int p = 0; p < ctx.ipdata.int_col_count && j < 0; ++p) {
      const int c = ctx.ipdata.int_col_list[p];
      if (std::fabs(x[c] - std::round(x[c])) > 1e-4) j = c;
    }
    ASSERT_GE(j, 0) << "round " << round;
    const char sense = 'L';
    const int begin[] = {0, 1};
    const double coef = 1, rhs = std::floor(x[j]);
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &coef, &j, &rhs, 0), 0);
    const double before = ctx.stats.sim_iters;
    ASSERT_EQ(divbandb_solve_cut_relaxation(&ctx, 0), kRelaxBasicOptimal) << "round " << round;
    resolve_iterations += ctx.stats.sim_iters - before;
  }
  EXPECT_LT(resolve_iterations, cold_iterations);
  double warm = 0, cold = 0;
  ASSERT_EQ(ZKgetObjective(model, &warm), 0);
  model_free_solver_memory(model);
  ctx.relax.request.restart = 1;
  ASSERT_EQ(bandb_resolve_relaxation(&ctx, 2, -1, 0, 0, 0), 0);
  ASSERT_EQ(ZKgetObjective(model, &cold), 0);
  EXPECT_NEAR(warm, cold, 1e-7 * (std::fabs(cold) + 1));
}

struct NodeRelaxationTest : MiplibFixture, ::testing::WithParamInterface<const char *> {};

// Node solves in the tree after one branching bound change each: warm dual simplex solves from
// the previous basis that reach the cold optimum.
TEST_P(NodeRelaxationTest, WarmNodeSolvesReachTheColdOptimum) {
  const std::string name = GetParam();
  read(name);
  ASSERT_EQ(run(-1, kRelaxCallRoot), kRelaxBasicOptimal);
  std::vector<double> root_x(ctx.lpdata.col_count);
  ASSERT_EQ(ZKgetPrimalSolution(model, root_x.data()), 0);
  ctx.relax.solve_phase = 3;
  std::vector<double> iterations;
  int branched = 0;
  for (int p = 0; p < ctx.ipdata.int_col_count && branched < 8; ++p) {
    const int j = ctx.ipdata.int_col_list[p];
    const double v = root_x[j];
    if (std::fabs(v - std::round(v)) < 1e-6) continue;
    ++branched;
    const double lower = ctx.lpdata.lower[j], upper = ctx.lpdata.upper[j];
    const double sides[2][2] = {{lower, std::floor(v)}, {std::ceil(v), upper}};
    for (const auto &side : sides) {
      SCOPED_TRACE("column " + std::to_string(j) + " in [" + std::to_string(side[0]) + ", " +
                   std::to_string(side[1]) + "]");
      set_bounds(j, side[0], side[1]);
      const double before = ctx.stats.sim_iters;
      const int code = run();
      iterations.push_back(ctx.stats.sim_iters - before);
      EXPECT_EQ(ctx.relax.last_relax_method, 2);
      int cold_status = 0;
      const double cold = cold_solve(path, j, side[0], side[1], &cold_status);
      if (cold_status == 3) {
        EXPECT_EQ(code, kRelaxInfeasible);
      } else {
        ASSERT_EQ(code, kRelaxBasicOptimal);
        double warm = 0;
        ASSERT_EQ(ZKgetObjective(model, &warm), 0);
        EXPECT_NEAR(warm, cold, 1e-7 * (std::fabs(cold) + 1));
        EXPECT_LE(ctx.relax.relax_violation, 1e-6);
      }
      set_bounds(j, lower, upper);
    }
  }
  ASSERT_GT(branched, 0);
  std::sort(iterations.begin(), iterations.end());
  std::printf("%s: %zu node relaxations, median %.0f simplex iterations\n", name.c_str(),
              iterations.size(), iterations[iterations.size() / 2]);
}

INSTANTIATE_TEST_SUITE_P(Miplib, NodeRelaxationTest, ::testing::Values("p0033", "lseu"));

}  // namespace
