// ZKgetCallbackInfo and ZKgetMIPCallbackInfo: one information item asked from inside a
// callback, interpreted by the location the callback was called from.
//
// Locations 7 to 9 (loading instruction lists) and 12 (presolve) have items of their own.
// Locations 10, 11, 15 and the codes outside 0 to 15 answer as ZKgetInfo does. The others (the
// simplex, barrier, nonlinear, integer and multistart loops and the evaluation routines) start
// from the ZKgetInfo answer and adjust it: while a solver runs inside another, the inner
// solver's running count is added to the outer solver's total. An added count is read through
// the same query at the same location, so a chain of nested solvers adds up.
#include "model/callback_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "barlink/barrier_callback_info.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/callback_info.h"
#include "model/external_solver.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kPresolveFirstItem = 1900;
constexpr int kPresolveLastItem = 1905;

enum Location {
  kPrimalSimplex = 0,
  kDualSimplex = 1,
  kBarrier = 2,
  kBarrierOther = 3,
  kLocalNlp = 4,
  kMip = 5,
  kMultistartSolution = 6,
  kLoadStart = 7,
  kLoadEnd = 9,
  kGlobal = 10,
  kSolveEnd = 11,
  kPresolve = 12,
  kMultistart = 13,
  kEvaluation = 14,
  kAnalysis = 15,
};

// The iteration counts of one solver by kind (simplex, barrier, nonlinear), with their type.
enum IterKind { kSim, kBar, kNlp };
struct IterFamily {
  int items[3];
  bool doubles;
};
constexpr IterFamily kLpIters = {{ZK_IINFO_SIM_ITER, ZK_IINFO_BAR_ITER, ZK_IINFO_NLP_ITER}, false};
constexpr IterFamily kLocalIters = {{kInfoLocalSimIters, kInfoLocalBarIters, kInfoLocalNlpIters},
                                    false};
constexpr IterFamily kMipIters = {
    {ZK_IINFO_MIP_SIM_ITER, ZK_IINFO_MIP_BAR_ITER, ZK_IINFO_MIP_NLP_ITER}, false};
constexpr IterFamily kMipItersD = {{kInfoMipSimIters, kInfoMipBarIters, kInfoMipNlpIters}, true};
constexpr IterFamily kGopIters = {
    {ZK_IINFO_GOP_SIM_ITER, ZK_IINFO_GOP_BAR_ITER, ZK_IINFO_GOP_NLP_ITER}, false};
constexpr IterFamily kIisIters = {
    {ZK_IINFO_IIS_SIM_ITER, ZK_IINFO_IIS_BAR_ITER, ZK_IINFO_IIS_NLP_ITER}, false};

// The kind of `item` in `family`, or -1 when it is not one of its items.
int kind_in(const IterFamily &family, int item) {
  for (int k = kSim; k <= kNlp; ++k) {
    if (family.items[k] == item) return k;
  }
  return -1;
}

// ---- Solver state -----------------------------------------------------------------------

bool mip_active(const SolverModel *m) {
  return m->mip_active != 0;
}
bool nlp_active(const SolverModel *m) {
  return m->nlp_active != 0;
}
bool relax_active(const SolverModel *m) {
  return m->relax_active != 0;
}
bool global_work(const SolverModel *m) {
  return m->global_work != 0;
}
bool in_closing_report(const SolverModel *m) {
  return m->lp_solution && m->lp_solution->final_report != 0;
}

// The information routine of the external LP solver the model uses, or NULL.
ExternalSolverTable *external_solver(const SolverModel *m) {
  ExternalSolverTable *table = m->env->ext_solver;
  if (!m->ext_solver_task || m->lp_params->splex_use_external == 0 || !table || !table->get_info)
    return nullptr;
  return table;
}

// ---- Typed results ----------------------------------------------------------------------

void put_int(void *result, int64_t value) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  *static_cast<int32_t *>(result) = static_cast<int32_t>(std::clamp(value, kMin, kMax));
}

// Reads a count of another item at the same location, as a double.
int read_count(SolverModel *model, int location, int item, bool is_double, double *value) {
  if (is_double) return callback_info_get(model, location, item, value);
  int32_t i = 0;
  const int rc = callback_info_get(model, location, item, &i);
  *value = i;
  return rc;
}

// Adds item `from` (of `from_family`'s type) to the answer in `result` (of `to_double` type).
// An integer answer takes the added count truncated and never passes the int range; with
// `at_least_zero` it is also never below 0.
int add_count(SolverModel *model, int location, int from, bool from_double, void *result,
              bool to_double, bool at_least_zero = false) {
  double add = 0.0;
  ZK_CALL(read_count(model, location, from, from_double, &add));
  if (to_double) {
    *static_cast<double *>(result) += add;
    return 0;
  }
  int64_t sum = int64_t{*static_cast<int32_t *>(result)} +
                static_cast<int64_t>(std::clamp(std::trunc(add), -9e18, 9e18));
  put_int(result, at_least_zero ? std::max<int64_t>(sum, 0) : sum);
  return 0;
}

// ---- The adjustment rules ---------------------------------------------------------------

bool is_simplex_location(int location) {
  return location == kPrimalSimplex || location == kDualSimplex;
}

// During a closing report the stored solution answers; otherwise the external LP solver the
// model uses, or the running simplex.
int simplex_answer(SolverModel *model, int item, void *result) {
  if (in_closing_report(model)) return 0;
  if (ExternalSolverTable *table = external_solver(model))
    return table->get_info(model, model->ext_solver_task, item, result);
  return model_get_info(model, running_simplex_item(item), result);
}

bool is_barrier_item(int location, int item) {
  switch (item) {
    case ZK_DINFO_POBJ:
    case ZK_DINFO_DOBJ:
    case ZK_DINFO_PINFEAS:
    case ZK_DINFO_DINFEAS:
      return true;
    case ZK_IINFO_BAR_ITER:
      return location == kBarrier;
    case ZK_IINFO_SIM_ITER:
      return location == kBarrierOther;
    default:
      return false;
  }
}

int barrier_answer(SolverModel *model, int location, int item, void *result) {
  double value = 0.0;
  ZK_CALL(barlink_get_callback_info(model, location, item, &value));
  if (item == ZK_IINFO_BAR_ITER || item == ZK_IINFO_SIM_ITER)
    info_put_int(result, info_count(value));
  else
    info_put_double(result, value);
  return 0;
}

// The local nonlinear solver's counts that its counters do not hold yet.
void add_running_nlp_counts(const SolverModel *model, int kind, void *result) {
  const LpSolution *lp = model->lp_solution;
  const double pending[] = {lp->nlp_pending_sim_iters, lp->nlp_pending_bar_iters,
                            lp->nlp_base_iters};
  const int64_t sum = int64_t{*static_cast<int32_t *>(result)} + info_count(pending[kind]);
  put_int(result, sum);
}

// The count of kind `kind` an outer solver's total takes from the solver running inside it:
// the integer solve's while a MIP search runs, else the local searches' while the global or
// multistart solver drives them, else (not at the multistart locations) the continuous solve's.
const IterFamily *inner_family(const SolverModel *model, int location) {
  if (mip_active(model)) return &kMipItersD;
  if (global_work(model)) return &kLocalIters;
  if (location == kMultistartSolution || location == kMultistart) return nullptr;
  return &kLpIters;
}

int add_inner_count(SolverModel *model, int location, int kind, void *result) {
  const IterFamily *inner = inner_family(model, location);
  if (!inner) return 0;
  return add_count(model, location, inner->items[kind], inner->doubles, result, false);
}

// The integer solve's totals get the running relaxation's (or local searches') count.
int adjust_mip_count(SolverModel *model, int location, int item, void *result) {
  const bool doubles = kind_in(kMipItersD, item) >= 0;
  const int kind = doubles ? kind_in(kMipItersD, item) : kind_in(kMipIters, item);
  if (!mip_active(model)) return 0;
  const bool multistart_location = location == kMultistartSolution || location == kMultistart;
  if (multistart_location && !global_work(model)) return 0;
  const IterFamily &inner = global_work(model) ? kLocalIters : kLpIters;
  return add_count(model, location, inner.items[kind], inner.doubles, result, doubles,
                   !doubles && kind == kSim);
}

// The rules of locations 0 to 4, 6, 13 and 14 (all but the integer solve's location 5).
int adjust_at_solver_location(SolverModel *model, int location, int item, void *result) {
  if (kind_in(kMipIters, item) >= 0 || kind_in(kMipItersD, item) >= 0)
    return adjust_mip_count(model, location, item, result);
  if (kind_in(kGopIters, item) >= 0)
    return relax_active(model) ? add_inner_count(model, location, kind_in(kGopIters, item), result)
                               : 0;
  if (kind_in(kIisIters, item) >= 0) {
    const bool analysis = iis_in_progress(model) || ius_in_progress(model);
    return analysis ? add_inner_count(model, location, kind_in(kIisIters, item), result) : 0;
  }
  if (item == ZK_IINFO_MODEL_STATUS && global_work(model))
    return model_get_info(model, kInfoLocalModelStatus, result);
  return 0;
}

// Location 5: the global and analysis totals get the integer solve's counts.
int adjust_at_mip_location(SolverModel *model, int item, void *result) {
  int kind = kind_in(kGopIters, item);
  if (kind < 0) kind = kind_in(kIisIters, item);
  if (kind < 0 || !mip_active(model)) return 0;
  return add_count(model, kMip, kMipItersD.items[kind], true, result, false);
}

// The local searches' totals get the continuous solve's count while they run.
int adjust_local_total(SolverModel *model, int location, int item, void *result) {
  const int kind = kind_in(kLocalIters, item);
  if (!global_work(model)) return 0;
  if ((location == kLocalNlp || location == kEvaluation) && !nlp_active(model)) return 0;
  return add_count(model, location, kLpIters.items[kind], false, result, false);
}

int adjust(SolverModel *model, int location, int item, void *result) {
  if (is_simplex_location(location) && running_simplex_item(item) != 0)
    return simplex_answer(model, item, result);
  if ((location == kBarrier || location == kBarrierOther) && is_barrier_item(location, item))
    return barrier_answer(model, location, item, result);
  if ((location == kLocalNlp || location == kEvaluation) && kind_in(kLpIters, item) >= 0) {
    if (model->lp_solution && nlp_active(model))
      add_running_nlp_counts(model, kind_in(kLpIters, item), result);
    return 0;
  }
  if (kind_in(kLocalIters, item) >= 0) return adjust_local_total(model, location, item, result);
  if (location == kMip) return adjust_at_mip_location(model, item, result);
  return adjust_at_solver_location(model, location, item, result);
}

// ---- Locations with items of their own ---------------------------------------------------

int loading_item(const SolverModel *model, int item, void *result) {
  switch (item) {
    case ZK_DINFO_GEN_PERCENT:
      info_put_double(result, model->instr_load_percent);
      return 0;
    case ZK_IINFO_GEN_NONZ_TTL:
      info_put_int(result, model->instr_load_nz);
      return 0;
    case ZK_IINFO_GEN_NONZ_NL:
      info_put_int(result, model->instr_load_nlp_nz);
      return 0;
    case ZK_IINFO_GEN_ROW_NL:
      info_put_int(result, model->num_nlp_cons);
      return 0;
    case ZK_IINFO_GEN_VAR_NL:
      info_put_int(result, model->num_nlp_vars);
      return 0;
    default:
      return ZKERR_INFO_NOT_AVAILABLE;
  }
}

int presolve_item(const SolverModel *model, int item, void *result) {
  if (!model->presolve_report || item < kPresolveFirstItem || item > kPresolveLastItem)
    return ZKERR_INFO_NOT_AVAILABLE;
  info_put_int(result, model->presolve_counters[item - kPresolveFirstItem]);
  return 0;
}

bool answers_as_get_info(int location) {
  return location == kGlobal || location == kSolveEnd || location >= kAnalysis || location < 0;
}

bool is_mip_callback_item(int item) {
  return item == ZK_DINFO_PINFEAS ||
         (item >= ZK_IINFO_MIP_STATUS && item <= ZK_IINFO_MIP_NUM_TOTAL_CUTS) ||
         item == ZK_IINFO_MIP_SOLSTATUS_LAST_BRANCH || item == ZK_DINFO_MIP_SOLOBJVAL_LAST_BRANCH ||
         kind_in(kMipItersD, item) >= 0;
}

}  // namespace

bool iis_in_progress(const SolverModel *model) {
  const SolverModel *parent = model->parent_model;
  return (model->iis_result && model->iis_result->busy) ||
         (parent && parent->iis_result && parent->iis_result->busy);
}

bool ius_in_progress(const SolverModel *model) {
  const SolverModel *parent = model->parent_model;
  return (model->ius_result && model->ius_result->busy) ||
         (parent && parent->ius_result && parent->ius_result->busy);
}

// The solve's items are answered by the model a user's routine runs for (routine_handle.h), the
// loaders' and the model's own by the model asked.
int callback_info_get(SolverModel *model, int location, int item, void *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  if (location >= kLoadStart && location <= kLoadEnd) return loading_item(model, item, result);
  SolverModel *solve = routine_answering_model(model);
  if (location == kPresolve) return presolve_item(solve, item, result);
  const int rc = model_get_info(model, item, result);
  if (rc != 0 || answers_as_get_info(location)) return rc;
  return adjust(solve, location, item, result);
}

extern "C" ZK_API int ZKgetCallbackInfo(SolverModel *model, int location, int item, void *result) {
  return zk_boundary([&]() -> int { return callback_info_get(model, location, item, result); });
}

extern "C" ZK_API int ZKgetMIPCallbackInfo(SolverModel *model, int item, void *result) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (!is_mip_callback_item(item)) return ZKERR_INFO_NOT_AVAILABLE;
    return callback_info_get(model, kMip, item, result);
  });
}
