#include "global/gop_solutions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/alloc.h"
#include "core/timestamp.h"
#include "model/solution_records.h"
#include "zunka.h"

namespace {

constexpr int kLastSolutionFromRelaxation = 5;

// Reallocates `*x` from `held` to `n` entries, keeping the values and zeroing new ones.
int resize_values(double **x, int held, int n) {
  n = std::max(n, 0);
  if (mem_realloc_doubles(x, static_cast<uint64_t>(n), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (n > held) std::fill(*x + std::max(held, 0), *x + n, 0.0);
  return 0;
}

void copy_values(double *to, const double *from, int count) {
  if (from && count > 0) std::memcpy(to, from, sizeof(double) * count);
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
  g->tot_time = seconds;
  g->first_time = seconds;
  g->best_time = seconds;
}

}  // namespace

int gopbbman_gopsol_resize(GopSolution *g, int n) {
  if (resize_values(&g->x, g->cols_held, n) != 0) return ZKERR_OUT_OF_MEMORY;
  g->cols_held = std::max(n, 0);
  g->status = kSolStatusUnknown;
  return 0;
}

int gopbbman_gopsol_copy(const GopSolution *src, GopSolution *dst, int n) {
  if (gopbbman_gopsol_resize(dst, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_values(dst->x, src->x, std::min(n, src->cols_held));
  GopSolution kept = *dst;
  *dst = *src;
  dst->x = kept.x;
  dst->cols_held = kept.cols_held;
  dst->solver_ref = kept.solver_ref;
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
  g->extra_values[kGopIntPfeas] = 0;
  set_single_solve_search(g, tstamp_whole_seconds(lp->elapsed));
  return 0;
}

int gopbbman_gopsol_from_mip(const MipSolution *mip, GopSolution *g, int n) {
  if (gopbbman_gopsol_resize(g, n) != 0) return ZKERR_OUT_OF_MEMORY;
  copy_values(g->x, mip->x, std::min(n, mip->cols_held));
  g->obj = mip->obj;
  g->best_bound = mip->best_bound;
  g->opt_gap = mip->obj - mip->best_bound;
  g->status = mip->status;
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
  copy_values(mip->x, lp->x, std::min({nlp, n, lp->cols_held}));
  mip->obj = lp->pobj;
  mip->best_bound = lp->pobj;
  const int st = lp->model_status;
  mip->status = st == ZK_STATUS_OPTIMAL || st == ZK_STATUS_BASIC_OPTIMAL ? ZK_STATUS_OPTIMAL : st;
  mip->active_nodes = 0;
  mip->new_ip_sol = 1;
  mip->ltype = kLastSolutionFromRelaxation;
  std::fill(std::begin(mip->cut_counts), std::end(mip->cut_counts), 0);
  std::fill(std::begin(mip->row_class_counts), std::end(mip->row_class_counts), 0);
  mip->time_to_stop = 0;
  mip->sim_iters = mip->bar_iters = mip->nlp_iters = 0;
  mip->branch_count = 0;
  mip->lp_count = 0;
  mip->refactor_ok = mip->refactor_stb = mip->refactor_total = 0;
  return 0;
}
