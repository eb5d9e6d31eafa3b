/*
 * Moves answers between the LP, MIP and global solution records, so that the result of one solve
 * can be taken over by a record of another kind or by another model. Each copy or conversion first
 * resizes the target, which also makes its status unknown, then copies as many values as both
 * sides hold, and last sets status and statistics. Values are copied into the target's own arrays,
 * so two records never share one. The functions that add counters leave the answer alone.
 * gopbbman_copy_back_solution chooses among the copies and can recompute the objective at the
 * copied point.
 */
#include "global/gop_solutions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "zunka.h"

namespace {

constexpr int kLastSolutionFromRelaxation = 5;
constexpr int kObjectiveProgram = 0;

// A missing source or a count of zero or less copies nothing. The target is not tested, so it must
// hold at least `count` entries.
void copy_values(double *to, const double *from, int count) {
  if (from && count > 0) std::memcpy(to, from, sizeof(double) * count);
}

// Tests the target as well, so an array that either record lacks is skipped.
template <typename T>
void copy_entries(T *to, const T *from, int count) {
  if (to && from && count > 0) std::memcpy(to, from, sizeof(T) * count);
}

// The model's objective row 0 at x, into *value; false when it cannot be evaluated.
bool objective_at(SolverModel *model, const double *x, double *value) {
  const NlpCode *code = model->nlp_code;
  if (!code || !code->lists[kObjectiveProgram] || code->lists[kObjectiveProgram]->num_rows < 1)
    return false;
  // *value may be used only when this returns true, that is, when the run gives code 0.
  return executenlp_run(model, 1, kObjectiveProgram, 0, 0, 0, 0, x, nullptr, nullptr, value,
                        nullptr, nullptr, nullptr) == 0;
}

// Copies just the fields listed; others, such as opt_time and the cut counts, keep the target's
// values. The point is cut to what the source holds, and the caller must have made room for `cols`
// entries.
void copy_mip_answer(const MipSolution &from, MipSolution &to, int cols) {
  copy_values(to.x, from.x, std::min(cols, from.cols_held));
  to.obj = from.obj;
  to.best_bound = from.best_bound;
  to.status = from.status;
  to.alt_flag = from.alt_flag;
  to.alt_status = from.alt_status;
  to.last_branch_status = from.last_branch_status;
  to.new_ip_sol = from.new_ip_sol;
  to.ltype = from.ltype;
  to.pfeas = from.pfeas;
  to.int_pfeas = from.int_pfeas;
  to.sim_iters = from.sim_iters;
  to.bar_iters = from.bar_iters;
  to.nlp_iters = from.nlp_iters;
  to.branch_count = from.branch_count;
  to.lp_count = from.lp_count;
  to.active_nodes = from.active_nodes;
  to.refactor_ok = from.refactor_ok;
  to.refactor_stb = from.refactor_stb;
  to.refactor_total = from.refactor_total;
  to.tot_time = from.tot_time;
  // Solutions found accumulate over the search's sub-solves on the model.
  to.num_solutions = std::max(to.num_solutions, from.num_solutions);
}

// Reallocates `*x` from `held` to `n` entries, keeping the values and zeroing new ones.
int resize_values(double **x, int held, int n) {
  // A negative size counts as 0. On failure the callers return before they update cols_held, so
  // the recorded size changes only after a successful reallocation.
  n = std::max(n, 0);
  if (mem_realloc_doubles(x, static_cast<uint64_t>(n), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  // Growing from 3 to 5 entries zeroes entries 3 and 4. Shrinking, or keeping the size, writes
  // nothing.
  if (n > held) std::fill(*x + std::max(held, 0), *x + n, 0.0);
  return 0;
}

// What a global solution made from one sub-solve says about the search: one incumbent, no boxes.
void set_single_solve_search(GopSolution *g, int seconds) {
  g->n_incumbent_sol = 1;
  g->n_incumbent_final = 1;
  g->new_sol = 1;
  g->bb_iters = 0;
  g->boxes = 0;
  g->active_boxes = 0;
  g->best_iter = 0;
  g->max_depth = 0;
  // One solve finds its single solution when it ends, so the total, first and best times are the
  // same.
  g->tot_time = seconds;
  g->first_time = seconds;
  g->best_time = seconds;
}

}  // namespace

int gopbbman_gopsol_resize(GopSolution *g, int n) {
  if (resize_values(&g->x, g->cols_held, n) != 0) return ZKERR_OUT_OF_MEMORY;
  g->cols_held = std::max(n, 0);
  // The point may no longer fit the model after a resize, so the old status must not survive.
  // Callers that fill the record set the status afterwards.
  g->status = kSolStatusUnknown;
  return 0;
}

int gopbbman_gopsol_copy(const GopSolution *src, GopSolution *dst, int n) {
  if (gopbbman_gopsol_resize(dst, n) != 0) return ZKERR_OUT_OF_MEMORY;
  // With n = 5 and a source of 3 entries, the last two keep the target's earlier values, or zero
  // where the array grew.
  copy_values(dst->x, src->x, std::min(n, src->cols_held));
  // Taken after the resize, so that it holds the new array. The assignment of the whole record
  // overwrites the target's pointer with the source's; without putting x back, both records would
  // own one array and the target's would be lost.
  GopSolution kept = *dst;
  *dst = *src;
  dst->x = kept.x;
  dst->cols_held = kept.cols_held;
  dst->solver_ref = kept.solver_ref;
  // The solve and branch counts describe the target's own search, so the source's are not taken
  // over.
  dst->lp_count = kept.lp_count;
  dst->nlp_count = kept.nlp_count;
  dst->mip_count = kept.mip_count;
  dst->mip_branches = kept.mip_branches;
  return 0;
}

int gopbbman_gopsol_from_lp(const LpSolution *lp, GopSolution *g, int n) {
  if (gopbbman_gopsol_resize(g, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_values(g->x, lp->x, std::min(n, lp->cols_held));
  g->obj = lp->pobj;
  // The LP objective serves as its own bound, which is why the gap is set to 0 below.
  g->best_bound = lp->pobj;
  g->status = lp->model_status;
  g->sim_iters = lp->sim_iters;
  g->bar_iters = lp->bar_iters;
  g->nlp_iters = lp->nlp_iters;
  g->refactor_ok = lp->refactor_ok;
  g->refactor_stb = lp->refactor_stb;
  g->refactor_total = lp->refactor_total;
  g->opt_gap = 0;
  g->extra_values[kGopPfeas] = lp->pinfeas;
  // An LP has no integrality conditions to violate.
  g->extra_values[kGopIntPfeas] = 0;
  set_single_solve_search(g, tstamp_whole_seconds(lp->elapsed));
  return 0;
}

int gopbbman_gopsol_from_mip(const MipSolution *mip, GopSolution *g, int n) {
  if (gopbbman_gopsol_resize(g, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_values(g->x, mip->x, std::min(n, mip->cols_held));
  g->obj = mip->obj;
  g->best_bound = mip->best_bound;
  // An absolute, signed difference: an objective of 12 with a bound of 10 gives 2, and 8 with a
  // bound of 10 gives -2.
  g->opt_gap = mip->obj - mip->best_bound;
  g->status = mip->status;
  // Overwrites the record's LP and branch counts, whereas the conversion from an LP leaves them as
  // they were.
  g->lp_count = mip->lp_count;
  g->mip_branches = mip->branch_count;
  g->sim_iters = mip->sim_iters;
  g->bar_iters = mip->bar_iters;
  g->nlp_iters = mip->nlp_iters;
  g->refactor_ok = mip->refactor_ok;
  g->refactor_stb = mip->refactor_stb;
  g->refactor_total = mip->refactor_total;
  g->extra_values[kGopPfeas] = mip->pfeas;
  g->extra_values[kGopIntPfeas] = mip->int_pfeas;
  set_single_solve_search(g, tstamp_whole_seconds(mip->tot_time));
  return 0;
}

// Adds onto the target's counters, which must therefore be initialized. The result is always 0.
int gopbbman_lpsol_add_iters(const LpSolution *src, LpSolution *dst) {
  dst->bar_iters += src->bar_iters;
  dst->sim_iters += src->sim_iters;
  dst->nlp_iters += src->nlp_iters;
  dst->local_sim_iters += src->local_sim_iters;
  dst->local_bar_iters += src->local_bar_iters;
  dst->local_nlp_iters += src->local_nlp_iters;
  return 0;
}

int gopbbman_mipsol_resize(MipSolution *mip, int n) {
  if (resize_values(&mip->x, mip->cols_held, n) != 0) return ZKERR_OUT_OF_MEMORY;
  mip->cols_held = std::max(n, 0);
  mip->status = kSolStatusUnknown;
  return 0;
}

int gopbbman_mipsol_from_lp(const LpSolution *lp, MipSolution *mip, int nlp, int n) {
  if (gopbbman_mipsol_resize(mip, n) != 0) return ZKERR_OUT_OF_MEMORY;
  // `nlp` is the column count of the LP's model and `n` that of the target. The smallest of the
  // three sizes keeps the copy inside both arrays.
  copy_values(mip->x, lp->x, std::min({nlp, n, lp->cols_held}));
  mip->obj = lp->pobj;
  mip->best_bound = lp->pobj;
  const int st = lp->model_status;
  // A MIP record does not distinguish a basic optimum, so both optimal codes become the plain one.
  // Other codes pass through.
  mip->status = st == ZK_STATUS_OPTIMAL || st == ZK_STATUS_BASIC_OPTIMAL ? ZK_STATUS_OPTIMAL : st;
  mip->active_nodes = 0;
  mip->new_ip_sol = 1;
  mip->ltype = kLastSolutionFromRelaxation;
  std::fill(std::begin(mip->cut_counts), std::end(mip->cut_counts), 0);
  std::fill(std::begin(mip->row_class_counts), std::end(mip->row_class_counts), 0);
  mip->time_to_stop = 0;
  // The work of the LP is not carried over; all counters of the new MIP answer start at zero.
  mip->sim_iters = mip->bar_iters = mip->nlp_iters = 0;
  mip->branch_count = 0;
  mip->lp_count = 0;
  mip->refactor_ok = mip->refactor_stb = mip->refactor_total = 0;
  return 0;
}

int gopbbman_mipsol_copy(const MipSolution *src, MipSolution *dst, int nsrc, int n) {
  if (gopbbman_mipsol_resize(dst, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_mip_answer(*src, *dst, std::min(nsrc, n));
  return 0;
}

// Sums work and times only. The target's point, objective, bound and status stay as they are.
int gopbbman_mipsol_add_stats(const MipSolution *src, MipSolution *dst) {
  dst->lp_count += src->lp_count;
  dst->branch_count += src->branch_count;
  dst->active_nodes += src->active_nodes;
  dst->sim_iters += src->sim_iters;
  dst->bar_iters += src->bar_iters;
  dst->nlp_iters += src->nlp_iters;
  dst->refactor_ok += src->refactor_ok;
  dst->refactor_stb += src->refactor_stb;
  dst->refactor_total += src->refactor_total;
  dst->tot_time = tstamp_sum(&dst->tot_time, &src->tot_time);
  dst->opt_time = tstamp_sum(&dst->opt_time, &src->opt_time);
  return 0;
}

// Resets the model and primal statuses; the basis and dual statuses are left to the caller.
int gopbbman_lpsol_resize(LpSolution *lp, int m, int n) {
  if (lpsolution_resize_to(lp, m, n) != 0) return ZKERR_OUT_OF_MEMORY;
  lp->model_status = kSolStatusUnknown;
  lp->primal_status = kSolStatusUnknown;
  return 0;
}

int gopbbman_lpsol_copy(const LpSolution *src, LpSolution *dst, int src_cols, int dst_cols,
                        int src_rows, int dst_rows) {
  if (gopbbman_lpsol_resize(dst, dst_rows, dst_cols) != 0) return ZKERR_OUT_OF_MEMORY;
  // With 6 source columns, 4 target columns and a source capacity of 5, four entries are copied.
  // Rows follow the same rule.
  const int cols = std::min({src_cols, dst_cols, src->col_capacity});
  const int rows = std::min({src_rows, dst_rows, src->row_capacity});
  copy_entries(dst->x, src->x, cols);
  copy_entries(dst->dj, src->dj, cols);
  copy_entries(dst->col_basis, src->col_basis, cols);
  copy_entries(dst->y, src->y, rows);
  copy_entries(dst->slacks, src->slacks, rows);
  copy_entries(dst->row_basis, src->row_basis, rows);
  dst->pobj = src->pobj;
  dst->pinfeas = src->pinfeas;
  dst->dinfeas = src->dinfeas;
  dst->dobj = src->dobj;
  dst->model_status = src->model_status;
  dst->basis_status = src->basis_status;
  dst->primal_status = src->primal_status;
  dst->dual_status = src->dual_status;
  // The totals replace the target's. The local iteration counters are not copied and keep their
  // values.
  dst->sim_iters = src->sim_iters;
  dst->bar_iters = src->bar_iters;
  dst->nlp_iters = src->nlp_iters;
  dst->refactor_ok = src->refactor_ok;
  dst->refactor_stb = src->refactor_stb;
  dst->refactor_total = src->refactor_total;
  dst->start = src->start;
  dst->elapsed = src->elapsed;
  // Records the target model's sizes, even when the source supplied fewer entries.
  dst->rows_held = std::max(dst_rows, 0);
  dst->cols_held = std::max(dst_cols, 0);
  return 0;
}

int gopbbman_lpsol_from_mip(const MipSolution *mip, LpSolution *lp, int nmip, int n, int m) {
  // The resize takes rows before columns, the reverse of this function's own parameters.
  if (gopbbman_lpsol_resize(lp, m, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_values(lp->x, mip->x, std::min({n, nmip, mip->cols_held}));
  // The MIP record supplies a point but no basis, so the basis status must not claim that one
  // belongs to this point.
  lp->basis_status = kSolStatusDataChanged;
  lp->pobj = mip->obj;
  lp->dobj = mip->best_bound;
  lp->model_status = mip->status;
  lp->primal_status = mip->status;
  return 0;
}

int gopbbman_copy_back_solution(SolverModel *working, SolverModel *model, int mip, int obj_var) {
  double *point = nullptr;
  double *objective = nullptr;
  if (!mip) {
    if (!model->lp_solution) ZK_CALL(model_alloc_lpsolution(model));
    // Without an LP record on the working model, the target's record is kept as it stands and no
    // error is returned.
    if (working->lp_solution)
      ZK_CALL(gopbbman_lpsol_copy(working->lp_solution, model->lp_solution, working->num_cols,
                                  model->num_cols, working->num_rows, model->num_rows));
    point = model->lp_solution->x;
    objective = &model->lp_solution->pobj;
  } else {
    if (!working->mip_solution && !working->lp_solution) return ZKERR_INTERNAL_ERROR;
    if (!model->mip_solution) ZK_CALL(model_alloc_mipsolution(model));
    MipSolution &to = *model->mip_solution;
    // The MIP record has priority; the LP record is converted only when there is none. With
    // neither, the function has already returned an error.
    if (working->mip_solution) {
      ZK_CALL(gopbbman_mipsol_copy(working->mip_solution, &to, working->num_cols, model->num_cols));
    } else {
      ZK_CALL(
          gopbbman_mipsol_from_lp(working->lp_solution, &to, working->num_cols, model->num_cols));
    }
    point = to.x;
    objective = &to.obj;
  }
  double value = 0;
  // `obj_var` is a column that carries the objective value, and a negative index turns this step
  // off. Row 0 is evaluated at the copied point, and the result goes into both the column and the
  // record's objective so that they agree. If the evaluation fails, the copied values stay.
  if (obj_var >= 0 && obj_var < model->num_cols && point && objective_at(model, point, &value)) {
    point[obj_var] = value;
    *objective = value;
  }
  return 0;
}
