// The solve of a deterministic equivalent: the kind chosen from ZK_IPARAM_STOC_DETEQ_TYPE and the
// chance sets, the equivalent taken from the builder's cache, the owner's settings and callbacks
// copied into it, its print levels and limits set for the solve, the solve by its class, and its
// figures into the record; and the closing summary of a stochastic solve.
//
// The equivalent is a model of the stochastic code (the caller may read it through
// ZKgetDeteqModel): its parameter blocks are the owner's, copied before every solve. The
// continuous route hands its limits and print levels to the optimization dispatch as a solve
// request; the integer route sets them on the equivalent's own MIP block and puts the block back
// afterwards, so the equivalent keeps the owner's settings between solves.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "mip/context/mip_params.h"
#include "mip/entry/mip_solve.h"
#include "model/callback_dispatch.h"
#include "model/callback_info.h"
#include "model/info_items.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "nlp/nlp_params.h"
#include "stochastic/deteq.h"
#include "stochastic/sbd.h"
#include "stochastic/sp_solve.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kGlobalTopopt = 7;
constexpr int kNlpTopopt = 6;
constexpr int kNlpSolverMultistart = 9;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

double dparam(const StocData *sd, int id) {
  return sd->dou_params[id - kStocFirstParamId];
}

bool is_instruction_core(const StocData *sd) {
  return (sd->structure.flags & kStocCoreIsInstructions) != 0;
}

bool is_integer_class(int model_class) {
  return model_class >= 15 && model_class <= 19;
}

int kind_mismatch(StocData *sd, int type) {
  spex_log(sd, 1, "\nDeteq-type: %d, #cc: %d\n", type, static_cast<int>(sd->chance_sets.size()));
  return ZKERR_ERROR_IN_INPUT;
}

// The kind ZK_IPARAM_STOC_DETEQ_TYPE asks for. The automatic choice takes the chance-constrained
// equivalent when the model has chance sets: no other kind holds them.
int choose_kind(StocData *sd, int type, int owner_class, int *kind) {
  const bool chance = !sd->chance_sets.empty();
  if (type == -1) {
    const bool nonlinear = owner_class == 11 || owner_class == 14 || owner_class == 16 ||
                           owner_class == 19 || is_instruction_core(sd);
    *kind = chance ? kDeteqChance : nonlinear ? kDeteqExplicit : kDeteqImplicit;
    return 0;
  }
  if ((type == kDeteqImplicit || type == kDeteqExplicit) && !chance) {
    *kind = type;
    return 0;
  }
  if (type == kDeteqChance && chance) {
    *kind = type;
    return 0;
  }
  return kind_mismatch(sd, type);
}

const char *kind_word(int kind) {
  return kind == kDeteqImplicit ? "deteqi" : kind == kDeteqExplicit ? "deteqe" : "deteqc";
}

int max0(int x) {
  return std::max(x, 0);
}

// The print levels of the equivalent's solve: `lp` for the continuous and nonlinear solvers,
// `mip` for the integer one.
void print_levels(const StocData *sd, int kind, int owner_class, int *lp, int *mip) {
  *lp = *mip = 0;
  if (param(sd, ZK_IPARAM_STOC_PRINT_LEVEL) == 0) return;
  const StocSolveWork &w = sd->solve;
  if (kind == kDeteqChance) {
    const bool decomposed = w.deferred_method == 1 || w.deferred_method == 3;
    *lp = max0(w.owner_lp_print - 10);
    *mip = max0(w.owner_mip_print - (decomposed ? 5 : 0));
  } else if (owner_class == 15 || owner_class == 16 || owner_class == 19) {
    *lp = max0(w.owner_lp_print - 10);
    *mip = max0(w.owner_mip_print);
  } else {
    *lp = max0(w.owner_lp_print);
  }
}

// The MIP tolerances of a chance-constrained equivalent follow the big M of its indicator rows:
// an integrality tolerance above 1/M would let an indicator switch a row off by a fraction.
void tighten_chance_tolerances(StocData *sd, MipParamBlock *mip) {
  const double big_m = dparam(sd, ZK_DPARAM_STOC_BIGM);
  if (big_m < kInf) {
    spex_log(sd, 3, "\nUpdating ZK_DPARAM_MIP_BIGM_FOR_INTTOL from %g to %g",
             mip->mip_bigm_for_inttol, big_m);
    mip->mip_bigm_for_inttol = big_m;
  }
  struct Tolerance {
    double *value;
    const char *name;
  };
  for (const Tolerance &t : {Tolerance{&mip->mip_inttol, "ZK_DPARAM_MIP_INTTOL"},
                             Tolerance{&mip->mip_relinttol, "ZK_DPARAM_MIP_RELINTTOL"}}) {
    if (*t.value <= 0 || big_m <= 1 / *t.value) continue;
    const double tightened = std::max(1 / big_m, 1e-12);
    spex_log(sd, 3, "\nUpdating %s from %g to %g", t.name, *t.value, tightened);
    *t.value = tightened;
  }
}

int read_real(SolverModel *m, int item, double *value) {
  return model_get_info(m, item, value);
}

int read_int(SolverModel *m, int item, int *value) {
  return model_get_info(m, item, value);
}

// Adds the solve's three iteration counts to the record's totals.
int add_iterations(StocData *sd, SolverModel *m, int sim_item, int bar_item, int nlp_item) {
  int sim = 0, bar = 0, nlp = 0;
  ZK_CALL(read_int(m, sim_item, &sim));
  ZK_CALL(read_int(m, bar_item, &bar));
  ZK_CALL(read_int(m, nlp_item, &nlp));
  sd->solve.simplex_iters += sim;
  sd->solve.barrier_iters += bar;
  sd->solve.nlp_iters += nlp;
  return 0;
}

bool has_solution(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

// The integer route: the limits and the print level on the equivalent's MIP block for the solve.
int solve_integer(StocData *sd, SolverModel *deteq, int deteq_class, int mip_print, int *status,
                  const MipModelEdits &edits) {
  MipParamBlock *mip = deteq->mip_params;
  mip->mip_timlim = dparam(sd, ZK_DPARAM_STOC_TIME_LIM);
  mip->mip_itrlim = param(sd, ZK_IPARAM_STOC_ITER_LIM);
  mip->mip_printlevel = mip_print;
  mip->mip_preprintlevel = 0;
  ZK_CALL(spex_deteq_solve_mip(sd, deteq, status, edits));
  StocSolveWork &w = sd->solve;
  if (has_solution(*status)) {
    ZK_CALL(read_real(deteq, ZK_DINFO_MIP_OBJ, &sd->obj_value));
    w.upper_bound = sd->obj_value;
  }
  double bound = 0;
  if (read_real(deteq, ZK_DINFO_MIP_BESTBOUND, &bound) == 0) w.lower_bound = bound;
  ZK_CALL(add_iterations(sd, deteq, ZK_IINFO_MIP_SIM_ITER, ZK_IINFO_MIP_BAR_ITER,
                         ZK_IINFO_MIP_NLP_ITER));
  int lp_count = 0;
  ZK_CALL(read_int(deteq, ZK_IINFO_MIP_LPCOUNT, &lp_count));
  if (deteq_class == 15)
    w.lp_solves += lp_count;
  else
    w.mip_lp_solves += lp_count;
  ++w.mip_solves;
  return 0;
}

// The continuous route: ZKoptimize's solve with the stochastic limits and print level on a
// request made from the equivalent's blocks.
int solve_continuous(StocData *sd, SolverModel *deteq, int deteq_class, int lp_print, int *status,
                     const MipModelEdits &edits) {
  const int topopt = param(sd, ZK_IPARAM_STOC_TOPOPT);
  SolveRequest request = solve_request_of(deteq, topopt);
  request.time_limit = dparam(sd, ZK_DPARAM_STOC_TIME_LIM);
  request.lp_print_level = request.nlp_print_level = lp_print;
  const double iteration_limit = param(sd, ZK_IPARAM_STOC_ITER_LIM);
  if (topopt == kNlpTopopt && deteq_class == 14) {
    request.method = 0;
    request.nlp_solver = kNlpSolverMultistart;
    request.nlp_iteration_limit = iteration_limit;
  } else {
    request.lp_iteration_limit = iteration_limit;
  }
  ZK_CALL(spex_deteq_optimize(sd, deteq, request, status, edits));
  StocSolveWork &w = sd->solve;
  if (has_solution(*status) || *status == 4) {
    ZK_CALL(read_real(deteq, ZK_DINFO_POBJ, &sd->obj_value));
    w.lower_bound = w.upper_bound = sd->obj_value;
  }
  read_real(deteq, ZK_DINFO_PINFEAS, &w.primal_infeas);
  read_real(deteq, ZK_DINFO_DINFEAS, &w.dual_infeas);
  return add_iterations(sd, deteq, ZK_IINFO_SIM_ITER, ZK_IINFO_BAR_ITER, ZK_IINFO_NLP_ITER);
}

// The solve of the built equivalent by its class.
int solve_by_class(StocData *sd, SolverModel *deteq, int kind, int owner_class, int *status,
                   const MipModelEdits &edits) {
  int deteq_class = 0;
  ZK_CALL(read_int(deteq, kInfoModelClass, &deteq_class));
  const double sense = sd->core_objsense;
  StocSolveWork &w = sd->solve;
  sd->obj_value = w.upper_bound = sense * kInf;
  w.lower_bound = std::max(w.lower_bound, -sense * kInf);
  int lp_print = 0, mip_print = 0;
  print_levels(sd, kind, owner_class, &lp_print, &mip_print);
  const int topopt = param(sd, ZK_IPARAM_STOC_TOPOPT);
  const bool global = topopt == kGlobalTopopt && (deteq_class == 19 || deteq_class == 11 ||
                                                  deteq_class == 12 || deteq_class == 14);
  if (global) {
    spex_log(sd, 1, "\nThe global solver is not available for deterministic equivalents.\n");
    return ZKERR_NOT_SUPPORTED;
  }
  if (is_integer_class(deteq_class)) {
    ZK_CALL(solve_integer(sd, deteq, deteq_class, mip_print, status, edits));
    if (deteq_class == 19) read_real(deteq, ZK_DINFO_MIP_PFEAS, &w.primal_infeas);
  } else {
    ZK_CALL(solve_continuous(sd, deteq, deteq_class, lp_print, status, edits));
  }
  if (!is_integer_class(deteq_class) || deteq_class == 19)
    if (sense < 0) std::swap(w.lower_bound, w.upper_bound);
  return 0;
}

// A chance-constrained equivalent whose method is a decomposition becomes a two-stage model of
// its own for that method: its indicators and probability rows are stage 0, the rest stage 1.
bool goes_to_decomposition(const StocData *sd) {
  const int method = sd->solve.deferred_method;
  return !sd->chance_sets.empty() && (method == 1 || method == 3);
}

int decomposition_route(StocData *sd, SolverModel *deteq, int *status, const MipModelEdits &edits) {
  return spex_sbd_solve_stages(sd, deteq, 2, sd->deteqc_row_stages.data(),
                               sd->deteqc_col_stages.data(), status, edits);
}

}  // namespace

int spex_deteq_optimize(StocData *sd, SolverModel *deteq, const SolveRequest &request, int *status,
                        const MipModelEdits &edits) {
  if (!sd || !deteq) return ZKERR_NULL_POINTER;
  sd->solve.solver_start = spex_clock_seconds();
  if (goes_to_decomposition(sd)) return decomposition_route(sd, deteq, status, edits);
  SolveOutcome outcome;
  const int rc = dispatch_solve(deteq, request, &outcome);
  if (status) *status = outcome.status;
  return rc;
}

int spex_deteq_solve_mip(StocData *sd, SolverModel *deteq, int *status,
                         const MipModelEdits &edits) {
  if (!sd || !deteq) return ZKERR_NULL_POINTER;
  sd->solve.solver_start = spex_clock_seconds();
  if (!sd->chance_sets.empty()) sd->flags |= kStocChanceMip;
  if (goes_to_decomposition(sd)) return decomposition_route(sd, deteq, status, edits);
  return bnbsolve_solve_mip(deteq, status, edits);
}

namespace {

// The equivalent of the chosen kind with the owner's settings and callbacks.
int prepared_deteq(StocData *sd, int type, int owner_class, int *kind, SolverModel **deteq) {
  ZK_CALL(choose_kind(sd, type, owner_class, kind));
  int error = 0;
  *deteq = spex_build_deteq(sd, *kind, &error);
  if (error == ZKERR_NOT_SUPPORTED && *kind == kDeteqImplicit && is_instruction_core(sd))
    spex_log(sd, 1, "\nSMPI based deteqi is not supported.\n");
  ZK_CALL(error);
  model_copy_parameter_blocks(sd->owner_model, *deteq);
  ZK_CALL(model_copy_callbacks(sd->owner_model, *deteq));
  // Without a starting basis the solve starts cold: the advanced basis only saves iterations.
  if (*kind == kDeteqImplicit) spex_deteq_advanced_basis(sd);
  return 0;
}

int solve_prepared(StocData *sd, SolverModel *deteq, int kind, int owner_class, int *status,
                   const MipModelEdits &edits) {
  // The equivalent's MIP block comes back as the owner's copy whatever the solve set in it.
  const MipParamBlock held = *deteq->mip_params;
  if (kind == kDeteqChance) tighten_chance_tolerances(sd, deteq->mip_params);
  spex_log(sd, 1, "\nSolving %s ...\n", kind_word(kind));
  const int rc = solve_by_class(sd, deteq, kind, owner_class, status, edits);
  *deteq->mip_params = held;
  return rc;
}

}  // namespace

int spex_solve_deteq(StocData *sd, int *status, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  int solved_status = 12;
  if (status) *status = solved_status;
  const int type = param(sd, ZK_IPARAM_STOC_DETEQ_TYPE);
  int owner_class = 0;
  ZK_CALL(read_int(sd->owner_model, kInfoModelClass, &owner_class));
  int kind = 0;
  SolverModel *deteq = nullptr;
  ZK_CALL(prepared_deteq(sd, type, owner_class, &kind, &deteq));
  ZK_CALL(solve_prepared(sd, deteq, kind, owner_class, &solved_status, edits));
  sd->solve_status = solved_status;
  if (status) *status = solved_status;
  if (callback_dispatch(deteq, sd->build_start, -1, kLocStochastic, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

namespace {

struct SummaryFigures {
  double evobj = 0, evpi = 0, evmu = 0, total_time = 0, solve_time = 0;
  int status = 12, sim = 0, bar = 0, nlp = 0, lp_nodes = 0, mip_lp = 0, mip_nodes = 0;
};

// Reads an item whose absence is no error of the summary: the items of a status that carries
// no solution answer 2009.
int optional(int rc) {
  return rc == ZKERR_INFO_NOT_AVAILABLE ? 0 : rc;
}

int summary_figures(StocData *sd, SummaryFigures *f) {
  f->evmu = kInf;  // shown when the value of the stochastic solution is not available
  double pinf = 0, dinf = 0;
  ZK_CALL(optional(spex_get_info(sd, ZK_DINFO_STOC_EVOBJ, -1, &f->evobj)));
  ZK_CALL(optional(spex_get_info(sd, ZK_DINFO_STOC_EVPI, -1, &f->evpi)));
  spex_get_info(sd, ZK_DINFO_STOC_EVMU, -1, &f->evmu);
  ZK_CALL(optional(spex_get_info(sd, ZK_DINFO_STOC_PINFEAS, -1, &pinf)));
  ZK_CALL(optional(spex_get_info(sd, ZK_DINFO_STOC_DINFEAS, -1, &dinf)));
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_STATUS, -1, &f->status));
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_SIM_ITER, -1, &f->sim));
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_BAR_ITER, -1, &f->bar));
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_NLP_ITER, -1, &f->nlp));
  ZK_CALL(spex_get_info(sd, ZK_DINFO_STOC_TOTAL_TIME, -1, &f->total_time));
  ZK_CALL(spex_get_info(sd, 2305, -1, &f->solve_time));
  ZK_CALL(spex_get_info(sd, 2302, -1, &f->lp_nodes));
  ZK_CALL(spex_get_info(sd, 2303, -1, &f->mip_lp));
  return spex_get_info(sd, 2304, -1, &f->mip_nodes);
}

// The summary goes to the log a few lines at a time: a log line holds at most 255 characters,
// and the whole block is longer.
void log_counts(StocData *sd, const SummaryFigures &f) {
  spex_log(sd, 1, "\nStatus          : %d\nSimplex iters   : %d\nBarrier iters   : %d", f.status,
           f.sim, f.bar);
  spex_log(sd, 1, "\nNonlinear iters : %d\nLP nodes        : %d\nMILP nodes      : %d", f.nlp,
           f.lp_nodes, f.mip_nodes);
  spex_log(sd, 1, "\nTime            : %.2f (%.2f)\n", f.total_time, f.solve_time);
}

}  // namespace

int spex_print_sp_summary(StocData *sd) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (sd->owner_model && sd->owner_model->stoc_derived) sd = sd->owner_model->stoc_derived;
  SummaryFigures f;
  ZK_CALL(summary_figures(sd, &f));
  if (!has_solution(f.status)) {
    spex_log(sd, 1, "\nSP solver is terminating.\n");
    spex_log(sd, 1, "\nStatus          : %d\nTime            : %.2f\n", f.status, f.total_time);
    return 0;
  }
  spex_log(sd, 1, "\n");
  if (sd->flags & kStocBlockBendersRun) {
    spex_log(sd, 1, "\nSBD solver is terminating.\n");
    spex_log(sd, 1, "\nEVOBJ           : %-22.16g", f.evobj);
  } else {
    spex_log(sd, 1, "\nSP solver is terminating.\n");
    spex_log(sd, 1, "\nEVOBJ           : %-22.16g\nEVPI            : %-22.16g", f.evobj, f.evpi);
    spex_log(sd, 1, "\nEVMU            : %-22.16g", f.evmu);
  }
  log_counts(sd, f);
  return 0;
}
