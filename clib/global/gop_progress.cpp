/*
 * Writes the search's current standing to the solution records first and tests the limits
 * afterwards, so a search that is stopped still leaves up-to-date statistics. The totals that the
 * recording step returns are the ones the iteration limit is tested against. Objective and bound
 * are multiplied by the sense factor on their way into the records.
 */
#include "global/gop_progress.h"

#include <algorithm>

#include "core/timestamp.h"
#include "global/gop_boxlist.h"
#include "model/callback_dispatch.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kNoTimeLimit = -1;

void record_search(GopSolution *g, const GopProgress &p, int elapsed) {
  g->obj = p.sense * p.objective;
  g->status = p.status;
  g->opt_gap = p.gap;
  g->best_iter = p.best_iteration;
  g->bb_iters = p.iteration;
  // Without a list the box counts and the depth keep the values of the last update that had one.
  if (p.list) {
    g->boxes = p.list->num_nodes;
    // box_ndx is a zero-based index: 4 records five active boxes, and -1 records none.
    g->active_boxes = p.list->box_ndx + 1;
    g->max_depth = p.list->max_depth;
  }
  g->tot_time = elapsed;
  g->best_bound = p.sense * p.bound;
  g->lp_count = p.lp_count;
  g->nlp_count = p.nlp_count;
  g->mip_count = p.mip_count;
  g->mip_branches = p.mip_branches;
  g->refactor_ok = p.lu_ok;
  g->refactor_stb = p.lu_stable;
  g->refactor_total = p.lu_total;
  g->new_sol = p.new_solution;
}

// The iteration totals never fall below what the entry model's record already counts (earlier
// entries into the search on the same model); both records get them.
double record_iteration_totals(GopSolution *g, GopSolution *entry, const GopProgress &p) {
  double *own[3] = {&g->sim_iters, &g->bar_iters, &g->nlp_iters};
  double *entry_fields[3] = {nullptr, nullptr, nullptr};
  if (entry) {
    entry_fields[0] = &entry->sim_iters;
    entry_fields[1] = &entry->bar_iters;
    entry_fields[2] = &entry->nlp_iters;
  }
  const double given[3] = {p.sim_iters, p.bar_iters, p.nlp_iters};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    // With 120 given and 200 in the entry record, both records get 200. When the model is its own
    // entry, both pointers address the same field.
    const double total = entry ? std::max(given[k], *entry_fields[k]) : given[k];
    *own[k] = total;
    if (entry) *entry_fields[k] = total;
    sum += total;
  }
  return sum;
}

}  // namespace

SolverModel *gopbbman_entry_model(SolverModel *model) {
  // One step is enough, because a relaxation copy of a copy takes over its source's link instead
  // of pointing to the source.
  return model->related_model1 ? model->related_model1 : model;
}

// Apart from elapsed, the fields of *expired are set to 1 but never cleared here, so they must
// come in as 0.
int gopbbman_update_progress(SolverModel *model, const GopProgress &p, GopExpired *expired) {
  const PackedTimeStamp now = tstamp_now();
  const PackedTimeStamp since = tstamp_diff(&now, &p.start);
  const int elapsed = tstamp_whole_seconds(since);
  expired->elapsed = elapsed;
  record_search(model->gop_solution, p, elapsed);
  if (model->mip_solution) model->mip_solution->best_bound = p.sense * p.bound;
  SolverModel *entry = gopbbman_entry_model(model);
  const double iterations = record_iteration_totals(model->gop_solution, entry->gop_solution, p);
  if (model->lp_solution) model->lp_solution->elapsed = since;
  if (model->mip_solution) model->mip_solution->tot_time = since;

  // Compares whole seconds strictly: with a limit of 10, an elapsed time of 10 goes on and 11
  // stops.
  if (p.time_limit >= 0 && elapsed > p.time_limit) {
    expired->time = 1;
    return ZKERR_TIME_LIMIT;
  }
  const double iteration_limit = model_param_stored(model, ZK_IPARAM_LP_ITRLMT);
  // The LP iteration limit is held against the simplex, barrier and nonlinear iterations together.
  if (iteration_limit > -1 && iterations > iteration_limit) {
    expired->iterations = 1;
    return ZKERR_ITERATION_LIMIT;
  }
  const bool branch_limit = p.branch_limit > -1 && p.iteration > p.branch_limit;
  // With the last solution at iteration 40 and a limit of 100, iteration 140 goes on and 141
  // stops. Before the first solution this test is off.
  const bool no_improvement = p.branches_since_solution >= 0 && p.last_solution_iteration > -1 &&
                              p.iteration - p.last_solution_iteration > p.branches_since_solution;
  if (branch_limit || no_improvement) {
    expired->branches = 1;
    return ZKERR_GOP_BRANCH_LIMIT;
  }
  // Comes last, so the callback is not called from here once a limit has ended the search.
  if (callback_dispatch(entry, p.callback_start, kNoTimeLimit, kLocGlobal, 0) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}
