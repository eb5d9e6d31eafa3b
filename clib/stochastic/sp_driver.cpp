// The stochastic solver driver: one stochastic solve from the event tree to the final figures
// (the benchmark model, the wait-and-see computation, the solve by the chosen method, times,
// status, EVPI and EVMU, the closing summary), and the router of the decomposition methods.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "mip/context/mip_params.h"
#include "model/callback_info.h"
#include "model/info_items.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "stochastic/nbd.h"
#include "stochastic/sbd.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool has_solution(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

// The figures of an infeasible (3) or unbounded (4) scenario: the objectives at the side of the
// sense that the verdict gives, the matching infeasibility 1.
void take_scenario_verdict(StocData *sd, int verdict) {
  const double side = verdict == 3 ? sd->core_objsense * kInf : -sd->core_objsense * kInf;
  sd->obj_value = sd->wait_see_obj = sd->mean_value_obj = side;
  sd->solve.primal_infeas = verdict == 3 ? 1.0 : 0.0;
  sd->solve.dual_infeas = verdict == 4 ? 1.0 : 0.0;
}

// The steps before the solve by the method: the tree, the sizes, the core values, the benchmark
// model and the wait-and-see computation. *done is set when the wait-and-see step ended the solve.
int prepare_solve(StocData *sd, int *solve_status, bool *done, const MipModelEdits &edits) {
  ZK_CALL(spex_event_tree_ready(sd));
  spex_report_sizes(sd);
  spex_log(sd, 1, "\nSP solver is initializing.\n");
  sd->solve.start_time = spex_clock_seconds();
  for (int t = 0; t < sd->structure.stage_count; ++t)
    ZK_CALL(spex_restore_stage_core_values(&sd->structure, t));
  const int bench = spex_solve_benchmark(sd, param(sd, ZK_IPARAM_STOC_BENCHMARK_SCEN), edits);
  if (bench != 0 && bench != ZKERR_MODEL_ALREADY_LOADED) return bench;
  if (param(sd, ZK_IPARAM_STOC_CALC_EVPI) == 0) return 0;
  const int rc = spex_wait_and_see(sd, edits);
  if (sd->solve_status == 3 || sd->solve_status == 4) {
    take_scenario_verdict(sd, sd->solve_status);
    *solve_status = sd->solve_status;
    *done = true;
    return rc;
  }
  if (rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT)
    return rc;
  return 0;
}

// The solve by ZK_IPARAM_STOC_METHOD; *method_read gets the value read (-1 is resolved to 0,
// which the parameter keeps).
int solve_by_method(StocData *sd, int *method_read, int *solve_status, const MipModelEdits &edits) {
  int method = param(sd, ZK_IPARAM_STOC_METHOD);
  *method_read = method;
  if (!sd->chance_sets.empty() && (method == 1 || method == 3)) {
    sd->solve.deferred_method = method;
    return spex_solve_deteq(sd, solve_status, edits);
  }
  if (method == -1) {
    ZK_CALL(spex_set_int_param(sd, ZK_IPARAM_STOC_METHOD, 0));
    method = 0;
  }
  if (method == 0) return spex_solve_deteq(sd, solve_status, edits);
  if (method == 1 || method == 3) return spex_solve_decomposition(sd, method, solve_status, edits);
  return ZKERR_NOT_SUPPORTED;
}

// Times, status, error and the derived figures of the finished solve.
void finish_solve(StocData *sd, int solve_status, int rc) {
  StocSolveWork &w = sd->solve;
  w.end_time = spex_clock_seconds();
  w.solve_time = w.solver_start > 0 ? w.end_time - w.solver_start : 0;
  w.total_time = w.end_time - w.start_time;
  sd->solve_status = solve_status;
  sd->last_error = rc;
  const double sense = sd->core_objsense;
  if (has_solution(solve_status)) {
    // A figure whose companion model was not solved is not available: its difference would
    // count the 1e30 that stands for it.
    sd->evpi =
        std::fabs(sd->wait_see_obj) < kInf ? (sd->obj_value - sd->wait_see_obj) * sense : kInf;
    sd->evmu =
        std::fabs(sd->mean_value_obj) < kInf ? (sd->mean_value_obj - sd->obj_value) * sense : kInf;
  } else {
    sd->evpi = sd->evmu = 0;
  }
}

// Block Benders decomposition reads the core's stage blocks alone: it solves one scenario whose
// later stages are coupled through stage 0 only. Another model would be solved as a different
// problem, so it is refused.
int check_block_shape(StocData *sd) {
  int scenarios = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &scenarios));
  if (scenarios != 1) return ZKERR_STOC_BAD_METHOD;
  const StocStructure &s = sd->structure;
  for (int v = 2; v < s.stage_count; ++v)
    for (int t = 1; t < v; ++t)
      if (s.blocks[static_cast<size_t>(v * (v + 1) / 2 + t)].nonzeros > 0)
        return ZKERR_STOC_BAD_METHOD;
  return 0;
}

// The integers outside stage 0 are the blocks': their relaxations are solved, so an optimum is
// not proven.
int solve_by_blocks(StocData *sd, int *status, const MipModelEdits &edits) {
  ZK_CALL(check_block_shape(sd));
  const std::vector<int> &ints = sd->structure.ints_in_stage;
  int outside = 0;
  for (size_t t = 1; t < ints.size(); ++t) outside += ints[t];
  if (outside > 0) {
    spex_log(sd, 1, "\nWarning: slave models have %d integers.", outside);
    spex_log(sd, 1, "\nWarning: global feasibility cannot be guaranteed.\n");
  }
  int solved = 12;
  const int rc = spex_solve_block_benders(sd, &solved, edits);
  if (outside > 0 && (solved == 1 || solved == 2)) solved = 12;
  if (status) *status = solved;
  return rc;
}

}  // namespace

int spex_solve_sp(StocData *sd, int *status, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  StocSolveWork &w = sd->solve;
  w.solver_start = 0;
  w.deferred_method = -1;
  w.start_time = spex_clock_seconds();
  sd->run_stamp = tstamp_now();
  spex_reset_results(sd);
  const SolverModel *owner = sd->owner_model;
  w.owner_lp_print = owner->lp_params->lp_printlevel;
  w.owner_mip_print = owner->mip_params->mip_printlevel;
  int solve_status = 12;
  int method_read = -1;
  bool done = false;
  int rc = prepare_solve(sd, &solve_status, &done, edits);
  if (rc == 0 && !done) rc = solve_by_method(sd, &method_read, &solve_status, edits);
  finish_solve(sd, solve_status, rc);
  if (status) *status = solve_status;
  if (!(sd->flags & kStocInnerRun)) spex_print_sp_summary(sd);
  if (method_read >= 0) spex_set_int_param(sd, ZK_IPARAM_STOC_METHOD, method_read);
  return rc;
}

int spex_solve_decomposition(StocData *sd, int method, int *status, const MipModelEdits &edits) {
  if (status) *status = 12;
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  ZK_CALL(model_get_info(sd->owner_model, kInfoModelClass, &sd->core_class));
  const int core_class = sd->core_class;
  const bool usable = core_class == 10 || core_class == 11 || core_class == 12 ||
                      core_class == 15 || core_class == 17;
  if (!usable || (sd->structure.flags & kStocCoreIsInstructions) || (method != 1 && method != 3))
    return ZKERR_STOC_BAD_METHOD;
  if (method == 3) return solve_by_blocks(sd, status, edits);
  if (param(sd, ZK_IPARAM_STOC_AUTOAGGR) == 1) ZK_CALL(spex_auto_aggregate(sd));
  const int outside = spex_integers_outside_master(sd);
  if (outside > 0) {
    spex_log(sd, 1, "\nWarning: slave models have %d integers.", outside);
    spex_log(sd, 1, "\nWarning: global feasibility cannot be guaranteed.\n");
  }
  int st = 12;
  const int rc = spex_solve_nested_benders(sd, &st, edits);
  if (outside > 0 && (st == 1 || st == 2)) sd->solve_status = st = 12;
  if (status) *status = st;
  return rc;
}

int spex_auto_aggregate(StocData *sd) {
  if (!sd->agg_scheme.empty()) return 0;
  const StocStructure &s = sd->structure;
  const int T = s.stage_count;
  if (s.block_pattern.empty() || s.block_pattern[0][0] != 1) return ZKERR_STOC_BAD_AGGREGATION;
  if (T < 2) return 0;
  bool staircase = true;
  for (int t = 1; t < T; ++t) {
    const std::vector<int> &row = s.block_pattern[static_cast<size_t>(t)];
    staircase = staircase && row[t - 1] == 1 && row[t] == 1 && row[T] == 2;
  }
  if (sd->core_class == 15)
    sd->agg_scheme = {T - 1, 1};
  else if (!staircase)
    sd->agg_scheme = {1, T - 1};
  if (!sd->agg_scheme.empty()) sd->agg_set = true;
  return 0;
}

int spex_integers_outside_master(const StocData *sd) {
  const StocStructure &s = sd->structure;
  const int first_group = sd->agg_scheme.empty() ? 1 : std::max(sd->agg_scheme.front(), 1);
  int all = 0, master = 0;
  for (int t = 0; t < static_cast<int>(s.ints_in_stage.size()); ++t) {
    all += s.ints_in_stage[t];
    if (t < first_group) master += s.ints_in_stage[t];
  }
  return all - master;
}
