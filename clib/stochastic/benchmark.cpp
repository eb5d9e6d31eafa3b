// The benchmark model of a stochastic solve (the root scenario, the average or the median model),
// the scenario models the wait-and-see computation solves, and the one sub-model solve both use:
// within what is left of the stochastic iteration and time budgets, on the model's own settings
// (the owner's, copied when the model was made) with the budget and the print level as the
// solve's request, never on the owner's parameters.
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/model_copy.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "mip/context/mip_params.h"
#include "mip/entry/mip_solve.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "nlp/nlp_params.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kStatusInfeasibleOrUnbounded = 6;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool has_solution(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

bool has_integers(const SolverModel *m) {
  if (!m->var_types) return false;
  for (int j = 0; j < m->num_cols; ++j)
    if (m->var_types[j] != 'C') return true;
  return false;
}

// What is left of the stochastic budgets: *iterations and *seconds, -1 for no limit. 2016 or
// 2017 when one is used up.
int remaining_budget(const StocData *sd, double *iterations, double *seconds) {
  const StocSolveWork &w = sd->solve;
  *iterations = *seconds = -1;
  const int iteration_limit = param(sd, ZK_IPARAM_STOC_ITER_LIM);
  if (iteration_limit >= 0) {
    *iterations =
        static_cast<double>(iteration_limit - (w.simplex_iters + w.nlp_iters + w.barrier_iters));
    if (*iterations < 0) return ZKERR_ITERATION_LIMIT;
  }
  const double time_limit = sd->dou_params[ZK_DPARAM_STOC_TIME_LIM - kStocFirstParamId];
  if (time_limit >= 0) {
    const PackedTimeStamp now = tstamp_now();
    *seconds = time_limit - tstamp_seconds(tstamp_diff(&now, &sd->run_stamp));
    if (*seconds < 0) return ZKERR_TIME_LIMIT;
  }
  return 0;
}

// The sub-model's print level for a solve: the stochastic one when the owner's is above 15.
int sub_print_level(const StocData *sd, int own) {
  return sd->solve.owner_lp_print > 15 ? param(sd, ZK_IPARAM_STOC_PRINT_LEVEL) : own;
}

struct Attempt {
  double iterations = -1;
  double seconds = -1;
  int ius_solution = 0;
};

int solve_continuous(const StocData *sd, SolverModel *m, const Attempt &a, int *status) {
  SolveRequest request = solve_request_of(m, 0);
  request.lp_iteration_limit = request.nlp_iteration_limit = a.iterations;
  request.time_limit = a.seconds;
  request.ius_solution = a.ius_solution;
  request.lp_print_level = sub_print_level(sd, request.lp_print_level);
  request.nlp_print_level = sub_print_level(sd, request.nlp_print_level);
  SolveOutcome outcome;
  const int rc = dispatch_solve(m, request, &outcome);
  *status = outcome.status;
  return rc;
}

// The integer solve takes its limits from the model's own blocks; they are put back after it.
int solve_integer(const StocData *sd, SolverModel *m, const Attempt &a, int *status,
                  const MipModelEdits &edits) {
  const MipParamBlock mip = *m->mip_params;
  const int32_t ius = m->lp_params->solver_iusol;
  m->mip_params->mip_itrlim = a.iterations;
  m->mip_params->mip_timlim = a.seconds;
  m->mip_params->mip_printlevel = sub_print_level(sd, mip.mip_printlevel);
  m->lp_params->solver_iusol = a.ius_solution;
  const int rc = bnbsolve_solve_mip(m, status, edits);
  *m->mip_params = mip;
  m->mip_params->mip_preprintlevel = 0;
  m->lp_params->solver_iusol = ius;
  return rc;
}

// The iterations of the solve into the record's totals and *spent.
void count_iterations(StocData *sd, SolverModel *m, bool integer, int *spent) {
  int sim = 0, bar = 0, nlp = 0;
  model_get_info(m, integer ? ZK_IINFO_MIP_SIM_ITER : ZK_IINFO_SIM_ITER, &sim);
  model_get_info(m, integer ? ZK_IINFO_MIP_BAR_ITER : ZK_IINFO_BAR_ITER, &bar);
  model_get_info(m, integer ? ZK_IINFO_MIP_NLP_ITER : ZK_IINFO_NLP_ITER, &nlp);
  sd->solve.simplex_iters += sim;
  sd->solve.barrier_iters += bar;
  sd->solve.nlp_iters += nlp;
  *spent += sim + bar + nlp;
}

bool is_benchmark_solve(int which) {
  return which <= kScenarioAverage && which >= kScenarioProbe;
}

}  // namespace

int spex_solve_sub_model(StocData *sd, SolverModel *model, int which, int *status, int *iterations,
                         double *objective, double *primal_infeas, double *x,
                         const MipModelEdits &edits) {
  if (primal_infeas) *primal_infeas = 1.0;
  if (status) *status = 12;
  if (iterations) *iterations = 0;
  if (!sd || !model) return ZKERR_NULL_POINTER;
  const bool integer = has_integers(model);
  Attempt attempt;
  attempt.ius_solution = model->lp_params->solver_iusol;
  int solve_status = 12, spent = 0, rc = 0;
  for (int round = 0; round < 2; ++round) {
    // A budget used up before the first solve solves nothing: that is no success.
    const int budget = remaining_budget(sd, &attempt.iterations, &attempt.seconds);
    if (budget != 0) return round == 0 ? budget : rc;
    rc = integer ? solve_integer(sd, model, attempt, &solve_status, edits)
                 : solve_continuous(sd, model, attempt, &solve_status);
    if (x && has_solution(solve_status)) {
      const int read =
          integer ? query_mip_primal_solution(model, x) : query_primal_solution(model, x);
      if (read == 0 && is_benchmark_solve(which)) sd->flags |= kStocBenchSolution;
    }
    count_iterations(sd, model, integer, &spent);
    if (objective && (has_solution(solve_status) || solve_status == 4))
      model_get_info(model, integer ? ZK_DINFO_MIP_OBJ : ZK_DINFO_POBJ, objective);
    if (primal_infeas)
      model_get_info(model, integer ? ZK_DINFO_MIP_PFEAS : ZK_DINFO_PINFEAS, primal_infeas);
    if (solve_status != kStatusInfeasibleOrUnbounded || round == 1) break;
    attempt.ius_solution = 1;
  }
  if (status) *status = solve_status;
  if (iterations) *iterations = spent;
  return rc;
}

int spex_new_work_model(StocData *sd, int lp_print, int mip_print, SolverModel **model) {
  *model = nullptr;
  SolverModel *owner = sd->owner_model;
  int created = 0;
  SolverModel *m = model_create(owner->env, &created);
  if (!m || created != 0) return ZKERR_INTERNAL_ERROR;
  *model = m;
  m->parent_stoc_data = sd;
  m->parent_deteq_kind = -1;
  model_copy_parameter_blocks(owner, m);
  ZK_CALL(model_copy_callbacks(owner, m));
  m->lp_params->lp_printlevel = lp_print;
  m->nlp_params->nlp_printlevel = lp_print;
  m->mip_params->mip_printlevel = mip_print;
  m->mip_params->mip_preprintlevel = 0;
  return 0;
}

int spex_new_sub_model(StocData *sd, int kind, SolverModel **model, double *probability) {
  ZK_CALL(spex_new_work_model(sd, 0, 0, model));
  SolverModel *m = *model;
  // The record's own lines of the build would interleave with the solve's: quiet while it runs.
  const int print = sd->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId];
  sd->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId] = 0;
  const int with_names = sd->int_params[ZK_IPARAM_STOC_NAMEDATA_LEVEL - kStocFirstParamId] > 2;
  const int rc = spex_build_scenario_model(sd, m, kind, with_names, probability);
  sd->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId] = print;
  return rc;
}

int spex_load_scenario_model(StocData *sd, SolverModel **model, int which, double *probability) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (*model && which < 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (*model) model_delete(model);
  return spex_new_sub_model(sd, which, model, probability);
}

namespace {

const char *benchmark_word(int kind) {
  switch (kind) {
    case kScenarioAverage:
      return "average model";
    case kScenarioMedian:
      return "median model";
    case kScenarioDefault:
      return "root scenario";
    default:
      return nullptr;
  }
}

void log_benchmark_status(StocData *sd, int status, int iterations) {
  if (has_solution(status)) {
    spex_log(sd, 1, "\nBenchmark model obj value: %g, iters: %d, status: %d", sd->bench_obj,
             iterations, status);
  } else if (status == 3) {
    spex_log(sd, 1, "\nBenchmark model is infeasible ...");
  } else if (status == 4) {
    spex_log(sd, 1, "\nBenchmark model is unbounded ...");
  } else {
    spex_log(sd, 1, "\nBenchmark model status is undetermined ...");
    model_free_lpsolution(&sd->solve.bench_model->lp_solution);
    model_free_mipsolution(&sd->solve.bench_model->mip_solution);
  }
}

// Builds the benchmark model once; it belongs to the record from then on.
int build_benchmark(StocData *sd, int kind) {
  SolverModel *&bench = sd->solve.bench_model;
  if (bench) return ZKERR_MODEL_ALREADY_LOADED;
  const int rc = spex_new_sub_model(sd, kind, &bench, nullptr);
  if (bench) spex_detach_work_model(bench);
  if (rc != 0) spex_free_work_model(&bench);
  return rc;
}

}  // namespace

int spex_solve_benchmark(StocData *sd, int kind, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (kind == -5) {
    spex_log(sd, 1, "\n");
    return 0;
  }
  SolverModel *owner = sd->owner_model;
  if (!owner) return ZKERR_INTERNAL_ERROR;
  // Resized, not cleared: a later solve finds the model built (2030) and keeps its values.
  sd->solve.bench_primal.resize(static_cast<size_t>(owner->num_cols), 0.0);
  if (const char *word = benchmark_word(kind))
    spex_log(sd, 1, "\nSolving %s as benchmark model...", word);
  if (callback_dispatch(owner, sd->run_stamp, -1, kLocScenario, 1) < 0) return ZKERR_USER_INTERRUPT;
  ZK_CALL(build_benchmark(sd, kind));
  sd->bench_obj = sd->core_objsense * kInf;
  int status = 12, iterations = 0;
  const int rc = spex_solve_sub_model(sd, sd->solve.bench_model, kScenarioAverage, &status,
                                      &iterations, &sd->bench_obj, &sd->solve.primal_infeas,
                                      sd->solve.bench_primal.data(), edits);
  if (rc != 0) {
    spex_log(sd, 1, "\nBenchmark model (%d) failed to solve (error %d) ...", kind, rc);
  } else {
    log_benchmark_status(sd, status, iterations);
  }
  if (rc != 0) spex_log(sd, 1, "\nBenchmark model failed to solve (error %d) ...", rc);
  spex_log(sd, 1, "\n");
  return rc;
}
