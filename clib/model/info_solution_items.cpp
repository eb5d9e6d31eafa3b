// The information items read from a model's solution records: the continuous solution (with
// the running simplex), the integer solution and the global solution; and the two summaries
// ZKgetSolutionInfo and ZKgetCurrentMIPSolutionInfo.
//
// An item whose record is missing answers 2009; where the item has a value for that case (an
// infinite objective, a zero count) it is written before. "sense" below is the model's
// objective sense, so a missing objective reads as the worst value of the direction.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

// Final answer of a reader for an item it serves but cannot supply. It must stay different from
// kInfoNotMine, because the chains below go on to the next reader on kInfoNotMine alone and stop
// at this code. It does not tell whether the result was written: some items leave a substitute
// value there, others leave the caller's memory untouched.
constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;

// Relies on obj_sense being 1 or -1: 1 gives plus infinity, the worst value when minimizing, and
// -1 gives minus infinity. Callers negate it for bounds and dual objectives, whose worst value
// lies on the other side.
double worst_objective(const SolverModel *model) {
  return model->obj_sense * kSolverInfinity;
}

// Writes `value` and returns 2009: the answer of an item whose record is missing.
int none_int(void *result, int32_t value) {
  // The value goes out before the error code, so a caller that ignores the code still reads a
  // defined number.
  info_put_int(result, value);
  return kNA;
}
int none_double(void *result, double value) {
  info_put_double(result, value);
  return kNA;
}
// Success counterpart of none_int. The choice between the int and double forms fixes how many
// bytes are written through the untyped pointer, so it must follow the item's documented type: a
// double written for an int item would overrun the caller's variable.
int put_int(void *result, int32_t value) {
  info_put_int(result, value);
  return 0;
}
int put_double(void *result, double value) {
  info_put_double(result, value);
  return 0;
}

// Statuses that come with a point whose objective may be reported. Feasible is among them, so a
// value passed by this test need not be proven optimal. It serves the global solution and the
// alternative integer record; the main integer record has a wider test in mip_usable.
bool has_solution_status(int32_t status) {
  return status == kSolStatusOptimal || status == kSolStatusBasicOptimal ||
         status == kSolStatusFeasible || status == kSolStatusLocalOptimum;
}

// The interior-point values are the main ones when the model has quadratic terms or asks for
// the barrier solution; else the record keeps them apart.
bool ipm_in_main_values(const SolverModel *model) {
  // Quadratic terms decide alone, even without lp_params. A model without that block counts as not
  // asking for the barrier solution.
  return model->qc_nz > 0 || (model->lp_params && model->lp_params->solver_ipmsol != 0);
}

// The record is tested first because the second half reads it. When the main values are the
// interior-point ones, the record alone is enough; otherwise the separate ipm_status must show
// that something was stored.
bool has_ipm_data(const SolverModel *model) {
  return model->lp_solution &&
         (ipm_in_main_values(model) || model->lp_solution->ipm_status != kSolStatusNone);
}

// Without a record these items still write a value next to the 2009. For a minimization (sense 1)
// the primal objective reads plus infinity and the dual one minus infinity; for a maximization the
// signs swap. The infeasibilities read plus infinity in both directions, as no sense applies to
// them.
int lp_objective_item(const SolverModel *model, int code, void *result) {
  const LpSolution *lp = model->lp_solution;
  double sense_inf = worst_objective(model);
  switch (code) {
    case ZK_DINFO_POBJ:
      return lp ? put_double(result, lp->pobj) : none_double(result, sense_inf);
    case ZK_DINFO_DOBJ:
      return lp ? put_double(result, lp->dobj) : none_double(result, -sense_inf);
    case ZK_DINFO_PINFEAS:
      return lp ? put_double(result, lp->pinfeas) : none_double(result, kSolverInfinity);
    case ZK_DINFO_DINFEAS:
      return lp ? put_double(result, lp->dinfeas) : none_double(result, kSolverInfinity);
    case ZK_DINFO_MSW_POBJ:
      return lp ? put_double(result, lp->msw_pobj) : none_double(result, sense_inf);
    default:
      return kInfoNotMine;
  }
}

// Serves the interior-point status and four values, taking them from the main fields or from the
// separate ones as ipm_in_main_values decides. The status has no substitute, so its result stays
// untouched when there is no data, while the four values get their worst case.
int ipm_item(const SolverModel *model, int code, void *result) {
  double sense_inf = worst_objective(model);
  const double none[] = {sense_inf, -sense_inf, kSolverInfinity, kSolverInfinity};
  if (code == ZK_IINFO_IPM_STATUS) {
    if (!has_ipm_data(model)) return kNA;
    const LpSolution *lp = model->lp_solution;
    return put_int(result, ipm_in_main_values(model) ? lp->primal_status : lp->ipm_status);
  }
  // The offset k indexes the three arrays of this function, so the codes must stay consecutive in
  // the order primal objective, dual objective, primal infeasibility, dual infeasibility. A code
  // of ZK_DINFO_IPM_POBJ + 2 gives k = 2, the primal infeasibility.
  if (code < ZK_DINFO_IPM_POBJ || code > ZK_DINFO_IPM_DINFEAS) return kInfoNotMine;
  int k = code - ZK_DINFO_IPM_POBJ;
  if (!has_ipm_data(model)) return none_double(result, none[k]);
  const LpSolution *lp = model->lp_solution;
  // Both arrays read the record, so they can be built only after has_ipm_data has confirmed that
  // there is one.
  const double main_values[] = {lp->pobj, lp->dobj, lp->pinfeas, lp->dinfeas};
  const double ipm_values[] = {lp->ipm_pobj, lp->ipm_dobj, lp->ipm_pinfeas, lp->ipm_dinfeas};
  return put_double(result, ipm_in_main_values(model) ? main_values[k] : ipm_values[k]);
}

// Items of the running simplex: zero while no simplex works on the model.
int simplex_item(const SolverModel *model, int code, void *result) {
  // Starts zeroed and is filled from the running simplex. The return value tells whether a simplex
  // holds the model, and p is read below only when it does.
  SimplexProgress p{};
  const bool held = model_simplex_progress(model, &p);
  if (code == 21001) {
    if (!held) return none_int(result, 0);
    return put_int(result, info_count(p.phase1_iters) + info_count(p.phase2_iters));
  }
  if (code < 21002 || code > 21006) return kInfoNotMine;
  if (!held) return none_double(result, 0.0);
  // The order follows the codes: 21002 is the iteration total, 21003 and 21004 the primal and dual
  // objective, 21005 and 21006 the infeasibilities. With 120 iterations in the first phase and 30
  // in the second, 21002 answers 150.0.
  const double values[] = {p.phase1_iters + p.phase2_iters, p.pobj, p.dobj, p.pinf, p.dinf};
  return put_double(result, values[code - 21002]);
}

// A null pointer stands for a missing record and gives 0 with 2009. This lets the callers choose
// between a counter's address and nullptr in one expression, without reading a field of an absent
// record. They each pass the address of a single counter, so k has to be 0 there.
int refactor_item(const int32_t *counts, int k, void *result) {
  return counts ? put_int(result, counts[k]) : none_int(result, 0);
}

// Items that need the continuous solution and have no value without it.
int lp_record_item(const LpSolution *lp, int code, void *result) {
  // Reads lp without a test, so the caller must pass a record. info_lp_item also calls this with
  // an empty one just to learn whether a code belongs here. For that use the function must depend
  // on nothing but the record, write no more than one int or double, and return kInfoNotMine only
  // for codes without a case.
  switch (code) {
    case ZK_IINFO_METHOD:
      // The record numbers methods one higher than the interface does: a stored 3 is answered as
      // 2.
      return put_int(result, lp->method - 1);
    case ZK_IINFO_PRIMAL_STATUS:
      return put_int(result, lp->primal_status);
    case ZK_IINFO_DUAL_STATUS:
      return put_int(result, lp->dual_status);
    case ZK_IINFO_BASIC_STATUS:
      return put_int(result, lp->basis_status);
    case ZK_IINFO_BAR_ITER:
      return put_int(result, info_count(lp->bar_iters));
    case ZK_IINFO_SIM_ITER:
      return put_int(result, info_count(lp->sim_iters));
    case ZK_IINFO_NLP_ITER:
      return put_int(result, info_count(lp->nlp_iters));
    // The three codes from here give the iteration counts as doubles, unlimited. A count of 3e9
    // reads 2147483647 through ZK_IINFO_BAR_ITER and 3e9 through 1365.
    case 1365:
      return put_double(result, lp->bar_iters);
    case 1366:
      return put_double(result, lp->sim_iters);
    case 1367:
      return put_double(result, lp->nlp_iters);
    case ZK_IINFO_ELAPSED_TIME:
      return put_int(result, tstamp_whole_seconds(lp->elapsed));
    case ZK_IINFO_MSW_PASS:
      return put_int(result, lp->msw_passes);
    case ZK_IINFO_MSW_NSOL:
      return put_int(result, lp->msw_solutions);
    case 1274:
      // Zero means there is nothing to report, and the result stays untouched. A negative state is
      // answered as 0 with success, so -1 gives 0 and 4 gives 4.
      return lp->barrier_state == 0 ? kNA : put_int(result, std::max(0, lp->barrier_state));
    // Counts from the local_ fields, as ints in 22001 to 22003 and as doubles in 22006 to 22008.
    // Code 22004 has no case and is passed on as not served.
    case 22001:
      return put_int(result, info_count(lp->local_sim_iters));
    case 22002:
      return put_int(result, info_count(lp->local_bar_iters));
    case 22003:
      return put_int(result, info_count(lp->local_nlp_iters));
    case 22005:
      return put_int(result, lp->local_model_status);
    case 22006:
      return put_double(result, lp->local_sim_iters);
    case 22007:
      return put_double(result, lp->local_bar_iters);
    case 22008:
      return put_double(result, lp->local_nlp_iters);
    default:
      return kInfoNotMine;
  }
}

// The integer solution's values are read from its alternative record while its flag is set.
bool mip_usable(const MipSolution *mip) {
  // While the flag is set, the alternative status decides alone and the main fields are not
  // consulted.
  if (mip->alt_flag) return has_solution_status(mip->alt_status);
  // More than one solution makes the record usable even when the status is none of the four named
  // here. A count of exactly 1 does not, and then the status must speak for itself.
  return mip->status == kSolStatusFeasible || mip->status == kSolStatusLocalOptimum ||
         mip->num_solutions > 1 || mip->status == kSolStatusOptimal ||
         mip->status == kSolStatusBasicOptimal;
}

// Agrees with mip_usable: a main record that is usable only through its solution count is reported
// as feasible, so status and objective fit together. With a count of 2 or more the answer is
// kSolStatusFeasible whatever the main status; with 0 or 1 the stored status goes out unchanged.
int32_t mip_status(const MipSolution *mip) {
  if (mip->alt_flag) return mip->alt_status;
  if (mip->status != kSolStatusFeasible && mip->num_solutions > 1) return kSolStatusFeasible;
  return mip->status;
}

// Does not test whether the solution is usable. mip_value_item tests it first, while the summary
// at the end of the file hands the value out next to the status, which the caller has to look at.
double mip_objective(const MipSolution *mip) {
  return mip->alt_flag ? mip->alt_obj : mip->obj;
}

// Objective, feasibility and gap of the integer solution; they need a usable solution.
int mip_value_item(const SolverModel *model, int code, void *result) {
  const MipSolution *mip = model->mip_solution;
  // Three cases follow from these two flags. A usable solution gives its value with success; an
  // unusable one with the alternative flag set gives 2009 and no value; without that flag, or
  // without a record, 2009 comes with the worst value written.
  bool usable = mip && mip_usable(mip);
  bool flagged = mip && mip->alt_flag;
  switch (code) {
    case ZK_DINFO_MIP_OBJ:
      if (usable) return put_double(result, mip_objective(mip));
      return flagged ? kNA : none_double(result, worst_objective(model));
    case ZK_DINFO_MIP_PFEAS:
      if (usable) return put_double(result, flagged ? mip->alt_pfeas : mip->pfeas);
      return flagged ? kNA : none_double(result, kSolverInfinity);
    case ZK_DINFO_MIP_INTPFEAS:
      if (usable) return put_double(result, flagged ? mip->alt_int_pfeas : mip->int_pfeas);
      return flagged ? kNA : none_double(result, kSolverInfinity);
    case 1358: {
      // The 0.0 is never used as an objective, since an unusable solution leaves at the test two
      // lines below.
      double z = usable ? mip_objective(mip) : 0.0;
      double b = mip ? mip->best_bound : kSolverInfinity;
      // Unlike the items above, the gap answers with success here: an infinite gap is a proper
      // answer while there is no solution or no finite bound.
      if (!usable || std::abs(b) == kSolverInfinity) return put_double(result, kSolverInfinity);
      // Relative gap. An objective of 105 against a bound of 100 gives 5 / 105, about 0.048. The
      // 1.0 keeps the divisor away from zero for small values, so 0.5 against 0.2 gives 0.3 / 1.
      return put_double(result, std::abs(z - b) / std::max({1.0, std::abs(z), std::abs(b)}));
    }
    default:
      return kInfoNotMine;
  }
}

// Items with a value of their own when there is no integer solution.
int mip_default_item(const SolverModel *model, int code, void *result) {
  const MipSolution *mip = model->mip_solution;
  switch (code) {
    case ZK_DINFO_MIP_BESTBOUND:
      // The bound needs a record but not a usable solution, as a search can have a bound before it
      // finds a point. The missing value is negated: minus infinity for a minimization.
      return mip ? put_double(result, mip->best_bound)
                 : none_double(result, -worst_objective(model));
    case ZK_IINFO_MIP_AOPTTIMETOSTOP:
      // -1 stands both for no record and for a negative stored time, and comes with success, so
      // the caller must test the value and not the return code.
      return put_int(result, mip && mip->time_to_stop >= 0 ? info_count(mip->time_to_stop) : -1);
    case 1359:
      // The extra times and the two extra integers below answer 0 with success when there is no
      // record. The refactorization counters and row classes answer 0 with 2009 in that case.
      return put_double(result, mip ? tstamp_seconds(mip->extra_times[0]) : 0.0);
    case 1360:
      return put_double(result, mip ? tstamp_seconds(mip->extra_times[1]) : 0.0);
    case 1369:
      return put_double(result, mip ? tstamp_seconds(mip->extra_times[2]) : 0.0);
    case 1361:
      return put_int(result, mip ? mip->extra_ints[1] : 0);
    case 1368:
      return put_int(result, mip ? mip->extra_ints[2] : 0);
    case 21510:
      return refactor_item(mip ? &mip->refactor_ok : nullptr, 0, result);
    case 21511:
      return refactor_item(mip ? &mip->refactor_stb : nullptr, 0, result);
    case 21512:
      return refactor_item(mip ? &mip->refactor_total : nullptr, 0, result);
    default:
      break;
  }
  // The offset in this range of codes is also the index in row_class_counts, so both must keep the
  // same order and length.
  if (code >= ZK_IINFO_MIP_GUB_CONS && code <= ZK_IINFO_MIP_CONT_CONS) {
    int k = code - ZK_IINFO_MIP_GUB_CONS;
    return mip ? put_int(result, mip->row_class_counts[k]) : none_int(result, 0);
  }
  return kInfoNotMine;
}

// The search stage: 2 heuristics, 1 root, 3 cuts, 4 and 5 tree, 0 presolve, 6 none.
int32_t mip_stage(const MipSolution *mip) {
  // The order of the tests is a ranking, since several marks can be set at once and the first
  // match wins. With heu_level 1 and stage_words[0] set, the answer is 2 and not 1. A missing
  // record is accepted and answers 6, which info_mip_item relies on.
  if (!mip) return 6;
  if (mip->heu_level >= 1) return 2;
  if (mip->stage_words[0]) return 1;
  if (mip->stage_words[1]) return 3;
  if (mip->stage_words[2] == 1) return 4;
  if (mip->stage_words[2] >= 2) return 5;
  if (mip->stage_words[3]) return 0;
  return 6;
}

// Pairs codes and counters by name, so the order of the codes need not match that of the counter
// array. A code without a case reads 0, and cut_item returns it with success.
int32_t cut_counter(const MipSolution *mip, int code) {
  switch (code) {
    case ZK_IINFO_MIP_GUB_COVER_CUTS:
      return mip->cut_counts[kCutGubCover];
    case ZK_IINFO_MIP_FLOW_COVER_CUTS:
      return mip->cut_counts[kCutFlowCover];
    case ZK_IINFO_MIP_LIFT_CUTS:
      return mip->cut_counts[kCutLift];
    case ZK_IINFO_MIP_PLAN_LOC_CUTS:
      return mip->cut_counts[kCutPlantLocation];
    case ZK_IINFO_MIP_DISAGG_CUTS:
      return mip->cut_counts[kCutDisaggregation];
    case ZK_IINFO_MIP_KNAPSUR_COVER_CUTS:
      return mip->cut_counts[kCutKnapsackSurrogate];
    case ZK_IINFO_MIP_LATTICE_CUTS:
      return mip->cut_counts[kCutLattice];
    case ZK_IINFO_MIP_GOMORY_CUTS:
      return mip->cut_counts[kCutGomory];
    case ZK_IINFO_MIP_COEF_REDC_CUTS:
      return mip->cut_counts[kCutCoefReduction];
    case ZK_IINFO_MIP_GCD_CUTS:
      return mip->cut_counts[kCutGcd];
    case ZK_IINFO_MIP_OBJ_CUT:
      return mip->cut_counts[kCutObjective];
    case ZK_IINFO_MIP_CARDGUB_CUTS:
      return mip->cut_counts[kCutCardGub];
    case ZK_IINFO_MIP_CLIQUE_CUTS:
      return mip->cut_counts[kCutClique];
    case ZK_IINFO_MIP_CONTRA_CUTS:
      return mip->cut_counts[kCutContra];
    default:
      return 0;  // basis cuts are not made
  }
}

int cut_item(const SolverModel *model, int code, void *result) {
  // Assumes that the total is the first and the contra cuts the last of the cut codes. A new code
  // outside these limits would not reach cut_counter.
  if (code < ZK_IINFO_MIP_NUM_TOTAL_CUTS || code > ZK_IINFO_MIP_CONTRA_CUTS) return kInfoNotMine;
  const MipSolution *mip = model->mip_solution;
  if (!mip || model->status == kModelStatusNoData) return kNA;
  if (code != ZK_IINFO_MIP_NUM_TOTAL_CUTS) return put_int(result, cut_counter(mip, code));
  // Added up in 64 bits because the 32-bit counters can overflow together: two of 1.5 billion make
  // 3 billion, which is then answered as 2147483647. The sum runs over the whole array, so it also
  // includes kinds that have no item of their own.
  int64_t total = 0;
  for (int32_t count : mip->cut_counts) total += count;
  return put_int(result, static_cast<int32_t>(std::min<int64_t>(total, INT_MAX)));
}

// Items that need the integer solution and have no value without it.
int mip_record_item(const MipSolution *mip, int code, void *result) {
  // Reads mip without a test; info_mip_item calls it only with a record. A case added here must
  // also be admitted by is_mip_record_item, or it is never reached.
  switch (code) {
    case ZK_IINFO_MIP_STATUS:
      return put_int(result, mip_status(mip));
    case ZK_IINFO_MIP_SIM_ITER:
      return put_int(result, info_count(mip->sim_iters));
    case ZK_IINFO_MIP_BAR_ITER:
      return put_int(result, info_count(mip->bar_iters));
    case ZK_IINFO_MIP_NLP_ITER:
      return put_int(result, info_count(mip->nlp_iters));
    case 1362:
      return put_double(result, mip->sim_iters);
    case 1363:
      return put_double(result, mip->bar_iters);
    case 1364:
      return put_double(result, mip->nlp_iters);
    case ZK_IINFO_MIP_BRANCHCOUNT:
      return put_int(result, mip->branch_count);
    case ZK_IINFO_MIP_NEWIPSOL:
      return put_int(result, mip->new_ip_sol);
    case ZK_IINFO_MIP_LPCOUNT:
      return put_int(result, mip->lp_count);
    case ZK_IINFO_MIP_ACTIVENODES:
      return put_int(result, mip->active_nodes);
    case ZK_IINFO_MIP_LTYPE:
      return put_int(result, mip->ltype);
    case ZK_IINFO_MIP_HEU_LEVEL:
      return put_int(result, mip->heu_level);
    case 1356:
      return put_int(result, mip->extra_ints[0]);
    case 1357:
      return put_double(result, mip->extra_value);
    case ZK_DINFO_MIP_TOT_TIME:
      // Goes through whole hundredths of a second, so the answer has two decimals at most: 1234
      // hundredths read 12.34.
      return put_double(result, tstamp_centiseconds(mip->tot_time) / 100.0);
    case ZK_DINFO_MIP_OPT_TIME:
      return put_double(result, tstamp_centiseconds(mip->opt_time) / 100.0);
    case ZK_DINFO_MIP_HEU_TIME:
      return put_double(result, tstamp_centiseconds(mip->heu_time) / 100.0);
    case ZK_IINFO_MIP_SOLSTATUS_LAST_BRANCH:
      // -1 marks that no branch status is stored. The result is then left as it was.
      return mip->last_branch_status == -1 ? kNA : put_int(result, mip->last_branch_status);
    case ZK_DINFO_MIP_SOLOBJVAL_LAST_BRANCH: {
      int32_t s = mip->last_branch_status;
      // Stricter than has_solution_status: a last branch that is only feasible gives no objective.
      bool solved =
          s == kSolStatusOptimal || s == kSolStatusBasicOptimal || s == kSolStatusLocalOptimum;
      return solved ? put_double(result, mip->last_branch_obj) : kNA;
    }
    default:
      return kInfoNotMine;
  }
}

bool is_mip_record_item(int code) {
  // States which codes mip_record_item serves without needing a record, so that a missing solution
  // answers 2009 for them and kInfoNotMine for the rest. Keep it in step with the cases there.
  // 1301 and 1302 lie inside the first range but have to be left out by hand.
  return (code >= ZK_IINFO_MIP_STATUS && code <= ZK_IINFO_MIP_LTYPE && code != 1301 &&
          code != 1302) ||
         (code >= 1347 && code <= 1352) || code == 1356 || code == 1357 ||
         (code >= 1362 && code <= 1364);
}

double gop_count(const GopSolution *gop, int k) {
  // The positions are those returned by gop_count_index, so the two must change together. Position
  // 7 is computed, not stored: 200 simplex, 30 barrier and 12 nonlinear iterations give 242.
  const double counts[] = {gop->sim_iters,   gop->bar_iters,
                           gop->nlp_iters,   gop->lp_count,
                           gop->nlp_count,   gop->mip_count,
                           gop->bb_iters,    gop->sim_iters + gop->bar_iters + gop->nlp_iters,
                           gop->mip_branches};
  return counts[k];
}

// Index into gop_count of the count items, or -1.
int gop_count_index(int code) {
  // The int and the double form of an item share one index; gop_record_item picks the output type
  // later from the code itself.
  switch (code) {
    case ZK_IINFO_GOP_SIM_ITER:
    case ZK_DINFO_GOP_SIM_ITER:
      return 0;
    case ZK_IINFO_GOP_BAR_ITER:
    case ZK_DINFO_GOP_BAR_ITER:
      return 1;
    case ZK_IINFO_GOP_NLP_ITER:
    case ZK_DINFO_GOP_NLP_ITER:
      return 2;
    case ZK_IINFO_GOP_LPCOUNT:
    case ZK_DINFO_GOP_LPCOUNT:
      return 3;
    case ZK_IINFO_GOP_NLPCOUNT:
    case ZK_DINFO_GOP_NLPCOUNT:
      return 4;
    case ZK_IINFO_GOP_MIPCOUNT:
    case ZK_DINFO_GOP_MIPCOUNT:
      return 5;
    case ZK_IINFO_GOP_BBITER:
    case ZK_DINFO_GOP_BBITER:
      return 6;
    case ZK_IINFO_GOP_SUBITER:
    case ZK_DINFO_GOP_SUBITER:
      return 7;
    case ZK_IINFO_GOP_MIPBRANCH:
    case ZK_DINFO_GOP_MIPBRANCH:
      return 8;
    default:
      return -1;
  }
}

int gop_record_item(const GopSolution *gop, int code, void *result) {
  int k = gop_count_index(code);
  if (k >= 0) {
    double count = gop_count(gop, k);
    // Chooses the type by the code's position: the double count items must all lie at or above
    // ZK_DINFO_GOP_SIM_ITER and the int ones below it. A new count item on the wrong side would be
    // written with the wrong type.
    return code >= ZK_DINFO_GOP_SIM_ITER ? put_double(result, count)
                                         : put_int(result, info_count(count));
  }
  switch (code) {
    case ZK_IINFO_GOP_STATUS:
      return put_int(result, gop->status);
    case ZK_IINFO_GOP_NEWSOL:
      return put_int(result, gop->new_sol);
    case ZK_IINFO_GOP_BOX:
      return put_int(result, gop->boxes);
    case ZK_IINFO_GOP_ACTIVEBOXES:
      return put_int(result, gop->active_boxes);
    case ZK_IINFO_GOP_TOT_TIME:
      return put_int(result, gop->tot_time);
    case ZK_IINFO_GOP_MAXDEPTH:
      return put_int(result, gop->max_depth);
    case ZK_DINFO_GOP_FIRST_TIME:
      return put_double(result, gop->first_time);
    case ZK_DINFO_GOP_BEST_TIME:
      return put_double(result, gop->best_time);
    default:
      return kInfoNotMine;
  }
}

// A null output means the caller does not want that value, so the summaries can be asked for any
// part of their results. The type of the pointer selects this form or the double one below.
void put_if(int *out, int32_t value) {
  if (out) *out = value;
}
void put_if(double *out, double value) {
  if (out) *out = value;
}

}  // namespace

int32_t info_count(double value) {
  // The limits are tested before the cast, because converting a double outside the int range is
  // undefined in C++. So 3e9 gives 2147483647 and -2.9 gives -2.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int32_t>(value);
}

int info_lp_item(SolverModel *model, int code, void *result) {
  const LpSolution *lp = model->lp_solution;
  switch (code) {
    case ZK_IINFO_ERR_OPTIM:
      // The error and the status below need no solution record: the error is kept in the model,
      // and the status falls back on the model's own when there is no record.
      return put_int(result, model->last_solve_error);
    case ZK_IINFO_MODEL_STATUS:
      return put_int(result, lp ? lp->model_status : model->status);
    case 21500:
      return refactor_item(lp ? &lp->refactor_ok : nullptr, 0, result);
    case 21501:
      return refactor_item(lp ? &lp->refactor_stb : nullptr, 0, result);
    case 21502:
      return refactor_item(lp ? &lp->refactor_total : nullptr, 0, result);
    default:
      break;
  }
  // Each reader is asked only if the one before it did not know the code. A 2009 also ends the
  // chain, which keeps the substitute value just written. The record's items come last because
  // they need the record itself.
  int rc = lp_objective_item(model, code, result);
  if (rc == kInfoNotMine) rc = ipm_item(model, code, result);
  if (rc == kInfoNotMine) rc = simplex_item(model, code, result);
  if (rc != kInfoNotMine) return rc;
  if (lp) return lp_record_item(lp, code, result);
  // Without a solution, whether the code is one of the record's items is asked of an empty
  // record, answering into scratch room so that the caller's result stays untouched.
  const LpSolution empty{};
  // A double is large enough for either type an item of the record writes.
  double scratch = 0.0;
  return lp_record_item(&empty, code, &scratch) == kInfoNotMine ? kInfoNotMine : kNA;
}

int info_mip_item(SolverModel *model, int code, void *result) {
  if (code == 1355) {
    // The stage exists only while a search is running; otherwise the result is left untouched. A
    // running search without a record yet answers 6.
    if (!model->mip_active) return kNA;
    return put_int(result, mip_stage(model->mip_solution));
  }
  int rc = mip_value_item(model, code, result);
  if (rc == kInfoNotMine) rc = mip_default_item(model, code, result);
  if (rc == kInfoNotMine) rc = cut_item(model, code, result);
  if (rc != kInfoNotMine) return rc;
  // Asked before looking at the record, so that a foreign code passes on to the next reader even
  // when the model has no integer solution.
  if (!is_mip_record_item(code)) return kInfoNotMine;
  return model->mip_solution ? mip_record_item(model->mip_solution, code, result) : kNA;
}

int info_gop_item(SolverModel *model, int code, void *result) {
  const GopSolution *gop = model->gop_solution;
  switch (code) {
    case ZK_DINFO_GOP_OBJ:
      // The objective needs a solution status, while the bound below needs only the record. With a
      // record but no solution, the worst objective is written together with 2009.
      if (gop && has_solution_status(gop->status)) return put_double(result, gop->obj);
      return none_double(result, worst_objective(model));
    case ZK_DINFO_GOP_BESTBOUND:
      return gop ? put_double(result, gop->best_bound)
                 : none_double(result, -worst_objective(model));
    case 1667:
    case 1668:
      // The two case labels keep the index at 0 or 1.
      if (gop && has_solution_status(gop->status))
        return put_double(result, gop->extra_values[code - 1667]);
      return none_double(result, kSolverInfinity);
    case 21520:
      return refactor_item(gop ? &gop->refactor_ok : nullptr, 0, result);
    case 21521:
      return refactor_item(gop ? &gop->refactor_stb : nullptr, 0, result);
    case 21522:
      return refactor_item(gop ? &gop->refactor_total : nullptr, 0, result);
    default:
      break;
  }
  // Must come before the test for the record: a code outside the range has to answer kInfoNotMine
  // in any case, or the remaining sources would not be asked. A code inside it without a case
  // still gets kInfoNotMine from gop_record_item when there is a record.
  if (code < ZK_DINFO_GOP_OBJ || code > ZK_DINFO_GOP_BEST_TIME) return kInfoNotMine;
  if (!gop) return kNA;
  return gop_record_item(gop, code, result);
}

int model_get_solution_info(SolverModel *model, int *method, int *elapsed, int *sim_iters,
                            int *bar_iters, int *nlp_iters, int *primal_status, int *dual_status,
                            int *basic_status, double *pobj, double *dobj, double *pinfeas,
                            double *dinfeas) {
  const LpSolution *lp = routine_answering_model(model)->lp_solution;
  // On this and the other 2009 return no output is written, so callers must not read them after an
  // error.
  if (!lp) return kNA;
  bool no_primal =
      lp->primal_status == kSolStatusNone || lp->primal_status == kSolStatusDataChanged;
  if (no_primal && lp->method == -1) {
    // A solve was started but left nothing.
    put_if(method, -1);
    put_if(elapsed, tstamp_whole_seconds(lp->elapsed));
    for (int *out : {sim_iters, bar_iters, nlp_iters}) put_if(out, 0);
    for (int *out : {primal_status, dual_status, basic_status}) put_if(out, kSolStatusNone);
    // Zeros with success here, where the single items would report infinities for a missing
    // record. The method of -1 and the statuses mark them as placeholders.
    for (double *out : {pobj, dobj, pinfeas, dinfeas}) put_if(out, 0.0);
    return 0;
  }
  // A start without a result was handled above, so no_primal now means that there is nothing to
  // report. An unknown status with method 0 counts the same.
  if (no_primal || (lp->primal_status == kSolStatusUnknown && lp->method == 0)) return kNA;
  // Stored -1 and 0 both come out as -1, and a stored 1 as 0.
  put_if(method, lp->method < 0 ? -1 : lp->method - 1);
  put_if(elapsed, tstamp_whole_seconds(lp->elapsed));
  put_if(sim_iters, info_count(lp->sim_iters));
  put_if(bar_iters, info_count(lp->bar_iters));
  put_if(nlp_iters, info_count(lp->nlp_iters));
  put_if(primal_status, lp->primal_status);
  put_if(dual_status, lp->dual_status);
  put_if(basic_status, lp->basis_status);
  put_if(pobj, lp->pobj);
  put_if(dobj, lp->dobj);
  put_if(pinfeas, lp->pinfeas);
  put_if(dinfeas, lp->dinfeas);
  return 0;
}

extern "C" ZK_API int ZKgetSolutionInfo(SolverModel *model, int *method, int *elapsed,
                                        int *sim_iters, int *bar_iters, int *nlp_iters,
                                        int *primal_status, int *dual_status, int *basic_status,
                                        double *pobj, double *dobj, double *pinfeas,
                                        double *dinfeas) {
  return zk_boundary([&]() -> int {
    // The check is made here because model_get_solution_info uses the model without testing it.
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return model_get_solution_info(model, method, elapsed, sim_iters, bar_iters, nlp_iters,
                                   primal_status, dual_status, basic_status, pobj, dobj, pinfeas,
                                   dinfeas);
  });
}

int model_get_mip_solution_info(SolverModel *model, int *status, double *objective,
                                double *best_bound, double *sim_iters, double *bar_iters,
                                double *nlp_iters, int *lp_count, int *branch_count,
                                int *active_nodes, int *presolved_rows, int *presolved_cols,
                                int *presolved_nz, int *presolved_int, int *cuts_extra1,
                                int *obj_cuts, int *gub_cover_cuts, int *lift_cuts,
                                int *flow_cover_cuts, int *gomory_cuts, int *gcd_cuts,
                                int *coef_reduction_cuts, int *disagg_cuts,
                                int *plant_location_cuts, int *lattice_cuts, int *cuts_extra2) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  const MipSolution *mip = routine_answering_model(model)->mip_solution;
  // Leaves before the first output is written, so a failed call changes none of the caller's
  // variables.
  if (model->status == kModelStatusNoData || !mip) return kNA;
  put_if(status, mip_status(mip));
  put_if(objective, mip_objective(mip));
  put_if(best_bound, mip->best_bound);
  // The iteration outputs are doubles in this summary and need no limiting by info_count, unlike
  // those of model_get_solution_info.
  put_if(sim_iters, mip->sim_iters);
  put_if(bar_iters, mip->bar_iters);
  put_if(nlp_iters, mip->nlp_iters);
  put_if(lp_count, mip->lp_count);
  put_if(branch_count, mip->branch_count);
  put_if(active_nodes, mip->active_nodes);
  put_if(presolved_rows, mip->presolved_rows);
  put_if(presolved_cols, mip->presolved_cols);
  put_if(presolved_nz, mip->presolved_nz);
  put_if(presolved_int, mip->presolved_int);
  // The position in this list is the index in cut_counts: obj_cuts at position 1 receives
  // cut_counts[1]. A counter kind inserted among the first twelve would shift the outputs without
  // a compile error.
  int *const cut_outputs[] = {
      cuts_extra1,  obj_cuts,   gub_cover_cuts,      lift_cuts,   flow_cover_cuts,
      gomory_cuts,  gcd_cuts,   coef_reduction_cuts, disagg_cuts, plant_location_cuts,
      lattice_cuts, cuts_extra2};
  // The outputs follow the first kinds of the counter array in order.
  for (int k = 0; k < 12; ++k) put_if(cut_outputs[k], mip->cut_counts[k]);
  return 0;
}

extern "C" ZK_API int ZKgetCurrentMIPSolutionInfo(
    SolverModel *model, int *status, double *objective, double *best_bound, double *sim_iters,
    double *bar_iters, double *nlp_iters, int *lp_count, int *branch_count, int *active_nodes,
    int *presolved_rows, int *presolved_cols, int *presolved_nz, int *presolved_int,
    int *cuts_extra1, int *obj_cuts, int *gub_cover_cuts, int *lift_cuts, int *flow_cover_cuts,
    int *gomory_cuts, int *gcd_cuts, int *coef_reduction_cuts, int *disagg_cuts,
    int *plant_location_cuts, int *lattice_cuts, int *cuts_extra2) {
  return zk_boundary([&]() -> int {
    // No handle check here, as the called function makes it. The arguments go by position and many
    // neighbours share the type int *, so a swapped pair would compile and fill the wrong outputs.
    return model_get_mip_solution_info(
        model, status, objective, best_bound, sim_iters, bar_iters, nlp_iters, lp_count,
        branch_count, active_nodes, presolved_rows, presolved_cols, presolved_nz, presolved_int,
        cuts_extra1, obj_cuts, gub_cover_cuts, lift_cuts, flow_cover_cuts, gomory_cuts, gcd_cuts,
        coef_reduction_cuts, disagg_cuts, plant_location_cuts, lattice_cuts, cuts_extra2);
  });
}
