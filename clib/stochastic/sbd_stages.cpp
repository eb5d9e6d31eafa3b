// A deterministic model solved by block Benders decomposition over a stage for each row and
// column: for the length of one call the model becomes a stochastic model with one scenario (a
// one-outcome event on the first row of every stage from 1 on gives each stage its node), the
// stochastic driver solves it by method 3 without benchmark and wait-and-see models, the
// scenario's solution goes into the model's own solution record, and the stochastic data are
// released again. The decomposition of a chance-constrained deterministic equivalent goes the
// same way, its indicators and probability rows being stage 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/info_items.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/sbd.h"
#include "stochastic/scenario_solution.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

void set_param(StocData *sd, int id, int value) {
  sd->int_params[id - kStocFirstParamId] = value;
}

// A one-outcome event that adds nothing to the right-hand side of the first row of every stage
// from 1 on: the tree then has one node per stage and one scenario.
int add_anchor_events(SolverModel *model, int stages, const int *row_stages) {
  const double prob = 1.0, value = 0.0;
  for (int k = 1; k < stages; ++k) {
    int first = -1;
    for (int i = 0; i < model->num_rows && first < 0; ++i)
      if (row_stages[i] == k) first = i;
    if (first < 0) return ZKERR_STOC_BAD_TIME_STAGES;
    StocData *sd = model->stoc_data;
    ZK_CALL(spex_add_discrete_indep(&sd->structure, &sd->event_tree, first, -5, 0, 1, &prob, &value,
                                    1));
  }
  return 0;
}

// The objective cut of a decomposed chance-constrained equivalent: the caller's value, raised to
// the bound the outer solve holds on the side of the sense (the lower bound of a minimisation).
void set_objective_cut(const StocData *outer, StocData *sd) {
  const int slot = ZK_DPARAM_STOC_SBD_OBJCUTVAL - kStocFirstParamId;
  if (outer->int_params[ZK_IPARAM_STOC_SBD_OBJCUTFLAG - kStocFirstParamId] == 0 ||
      outer->chance_sets.empty())
    return;
  const double given = outer->dou_params[slot];
  const double value = outer->core_objsense > 0 ? std::max(given, outer->solve.lower_bound)
                                                : std::min(given, outer->solve.upper_bound);
  if (std::fabs(value) < 1e30) sd->dou_params[slot] = value;
}

int run_solve(StocData *outer, SolverModel *model, int stages, const int *row_stages,
              const int *col_stages, int *status, const MipModelEdits &edits) {
  ZK_CALL(stoc_load_stage_data(model, stages, row_stages, col_stages));
  ZK_CALL(add_anchor_events(model, stages, row_stages));
  StocData *sd = model->stoc_data;
  int method = 3;
  if (outer) {
    spex_copy_stoc_settings(outer, sd);
    sd->flags |= kStocInnerRun;
    method = outer->solve.deferred_method;
    set_objective_cut(outer, sd);
  }
  set_param(sd, ZK_IPARAM_STOC_CALC_EVPI, 0);
  set_param(sd, ZK_IPARAM_STOC_AUTOAGGR, 0);
  set_param(sd, ZK_IPARAM_STOC_BENCHMARK_SCEN, -5);
  set_param(sd, ZK_IPARAM_STOC_METHOD, method);
  ZK_CALL(spex_solve_sp(sd, status, edits));
  return spex_copy_scenario_solution(model, *status, outer);
}

int stoc_real(StocData *sd, int item, double *value) {
  return spex_get_info(sd, item, -1, value);
}

// An infeasibility the solve's status gives no value for stays as it is.
int stoc_infeasibility(StocData *sd, int item, double *value) {
  const int rc = stoc_real(sd, item, value);
  return rc == ZKERR_INFO_NOT_AVAILABLE ? 0 : rc;
}

// The objective of a solve that ended without a solution (infeasible, unbounded, unknown) is
// the side of the sense its status gives: the record then answers as a solver's would.
int objective_of(StocData *sd, int status, bool solved, double *value) {
  if (solved) return stoc_real(sd, ZK_DINFO_STOC_EVOBJ, value);
  const double side = status == 4 ? -1.0 : 1.0;
  *value = side * sd->core_objsense * 1e30;
  return 0;
}

int stoc_int_as_real(StocData *sd, int item, double *value) {
  int count = 0;
  ZK_CALL(spex_get_info(sd, item, -1, &count));
  *value = count;
  return 0;
}

PackedTimeStamp whole_seconds(double seconds) {
  PackedTimeStamp t{};
  t.seconds = static_cast<int>(seconds);
  return t;
}

int fill_lp_record(SolverModel *model, int status, bool solved, const std::vector<double> &x,
                   const std::vector<double> &slacks, const std::vector<double> &duals,
                   const std::vector<double> &dj) {
  StocData *sd = model->stoc_data;
  model_free_lpsolution(&model->lp_solution);
  ZK_CALL(model_alloc_lpsolution(model));
  LpSolution *lp = model->lp_solution;
  std::copy(x.begin(), x.end(), lp->x);
  std::copy(slacks.begin(), slacks.end(), lp->slacks);
  std::copy(dj.begin(), dj.end(), lp->dj);
  std::copy(duals.begin(), duals.end(), lp->y);
  lp->primal_status = status;
  lp->dual_status = status == 3 ? 6 : status == 4 ? 3 : 12;
  lp->basis_status = 12;
  lp->method = 9 + 1;  // the record keeps the method plus 1
  lp->model_status = 12;
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_SIM_ITER, &lp->sim_iters));
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_BAR_ITER, &lp->bar_iters));
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_NLP_ITER, &lp->nlp_iters));
  ZK_CALL(stoc_infeasibility(sd, ZK_DINFO_STOC_PINFEAS, &lp->pinfeas));
  ZK_CALL(stoc_infeasibility(sd, ZK_DINFO_STOC_DINFEAS, &lp->dinfeas));
  ZK_CALL(objective_of(sd, status, solved, &lp->pobj));
  ZK_CALL(objective_of(sd, status, solved, &lp->dobj));
  double total = 0;
  ZK_CALL(stoc_real(sd, ZK_DINFO_STOC_TOTAL_TIME, &total));
  lp->elapsed = whole_seconds(total);
  return 0;
}

int fill_mip_record(SolverModel *model, int status, bool solved, const std::vector<double> &x,
                    const std::vector<double> &duals, const std::vector<double> &dj) {
  StocData *sd = model->stoc_data;
  model_free_mipsolution(&model->mip_solution);
  ZK_CALL(model_alloc_mipsolution(model));
  MipSolution *mip = model->mip_solution;
  if (!mip->y)
    ZK_CALL(mem_calloc_doubles(&mip->y, static_cast<uint64_t>(std::max(model->num_rows, 1)),
                               __FILE__, __LINE__));
  if (!mip->dj)
    ZK_CALL(mem_calloc_doubles(&mip->dj, static_cast<uint64_t>(std::max(model->num_cols, 1)),
                               __FILE__, __LINE__));
  mip->status = status;
  std::copy(x.begin(), x.end(), mip->x);
  std::copy(dj.begin(), dj.end(), mip->dj);
  std::copy(duals.begin(), duals.end(), mip->y);
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_SIM_ITER, &mip->sim_iters));
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_BAR_ITER, &mip->bar_iters));
  ZK_CALL(stoc_int_as_real(sd, ZK_IINFO_STOC_NLP_ITER, &mip->nlp_iters));
  ZK_CALL(stoc_infeasibility(sd, ZK_DINFO_STOC_PINFEAS, &mip->pfeas));
  ZK_CALL(objective_of(sd, status, solved, &mip->obj));
  ZK_CALL(objective_of(sd, status, solved, &mip->best_bound));
  double total = 0;
  ZK_CALL(stoc_real(sd, ZK_DINFO_STOC_TOTAL_TIME, &total));
  mip->tot_time = whole_seconds(total);
  return 0;
}

// A vector of the scenario in stage order put into the model's own order.
std::vector<double> to_user_order(const StocStructure &s, const std::vector<double> &v, bool rows) {
  if (!(s.flags & kStocReordered)) return v;
  const std::vector<int> &to_user = rows ? s.row_to_user : s.col_to_user;
  std::vector<double> out(v.size());
  for (size_t k = 0; k < v.size(); ++k) out[static_cast<size_t>(to_user[k])] = v[k];
  return out;
}

}  // namespace

int spex_copy_scenario_solution(SolverModel *model, int status, StocData *outer) {
  StocData *sd = model->stoc_data;
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  int n = 0, m = 0, continuous = 0;
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_VARS, &n));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONS, &m));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONT, &continuous));
  std::vector<double> x(static_cast<size_t>(n)), dj(static_cast<size_t>(n)),
      slacks(static_cast<size_t>(m)), duals(static_cast<size_t>(m));
  const bool solved = status == 1 || status == 2 || status == 5 || status == 8;
  if (solved) {
    ZK_CALL(spex_get_scenario_primal(sd, 0, x.data(), nullptr));
    if (m > 0) ZK_CALL(spex_get_scenario_vector(sd, 0, SolutionVector::kSlacks, slacks.data()));
    if (m > 0) ZK_CALL(spex_get_scenario_vector(sd, 0, SolutionVector::kDuals, duals.data()));
    ZK_CALL(spex_get_scenario_vector(sd, 0, SolutionVector::kReducedCosts, dj.data()));
    const StocStructure &s = sd->structure;
    x = to_user_order(s, x, false);
    dj = to_user_order(s, dj, false);
    slacks = to_user_order(s, slacks, true);
    duals = to_user_order(s, duals, true);
  }
  if (continuous == n)
    ZK_CALL(fill_lp_record(model, status, solved, x, slacks, duals, dj));
  else
    ZK_CALL(fill_mip_record(model, status, solved, x, duals, dj));
  if (outer) {
    outer->solve.lp_solves += sd->solve.lp_solves;
    outer->solve.mip_lp_solves += sd->solve.mip_lp_solves;
    outer->solve.mip_solves += sd->solve.mip_solves;
  }
  return 0;
}

int spex_sbd_solve_stages(StocData *outer, SolverModel *model, int stages, const int *row_stages,
                          const int *col_stages, int *status, const MipModelEdits &edits) {
  int solve_status = 12;
  if (status) *status = solve_status;
  if (!model) return ZKERR_NULL_POINTER;
  // The call's stochastic data are released at its end: a model with stages of its own keeps
  // them and is refused.
  if (model->stoc_data && model->stoc_data->structure.stage_count > 0)
    return ZKERR_STOC_ALREADY_LOADED;
  const int rc = run_solve(outer, model, stages, row_stages, col_stages, &solve_status, edits);
  if (status) *status = solve_status;
  if (rc != 0) model->last_solve_error = rc;
  ZKfreeStocMemory(model);
  return rc;
}
