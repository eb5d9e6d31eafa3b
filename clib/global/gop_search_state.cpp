/*
 * Manages the lifetime of the search's working models and box lists, and keeps its running totals.
 * Release resets each pointer it frees, so the explicit release at the end of a search and the
 * later destructor can both run. The counting functions accumulate in the state, while the
 * comparison helpers read the settings snapshot taken at set-up.
 */
#include "global/gop_search_state.h"

#include <cstdlib>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "global/gop_boxlist.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"

namespace {

void delete_model(SolverModel **model) {
  if (*model) model_delete(model);
  *model = nullptr;
}

void free_box_list(GopBoxList **list) {
  gopbbman_boxlist_free(*list);
  *list = nullptr;
}

}  // namespace

GopSearchState::~GopSearchState() {
  gop_search_release(this);
}

void gop_search_release(GopSearchState *state) {
  for (SolverModel **model :
       {&state->Omodel, &state->Amodel, &state->Cmodel, &state->Rmodel, &state->aux_model})
    delete_model(model);
  for (GopBoxList **list :
       {&state->root_box, &state->box_list, &state->curr_box, &state->incumbent_boxes,
        &state->best_box, &state->thin_box, &state->spare_box, &state->branch_root})
    free_box_list(list);
  if (state->debug) std::fclose(state->debug);
  state->debug = nullptr;
}

// An existing list is kept as it stands; its capacity and variable count are not compared with the
// arguments.
int gop_search_box_holder(GopBoxList **slot, int capacity, int nvars) {
  if (*slot) return 0;
  *slot = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  if (!*slot) return ZKERR_OUT_OF_MEMORY;
  const int rc = gopbbman_boxlist_init(*slot, capacity, nvars);
  // A failed initialization empties the slot again, so a later call does not mistake a half-built
  // list for a finished one.
  if (rc != 0) free_box_list(slot);
  return rc;
}

void gop_search_barrier_back(GopSearchState *state) {
  if (!state->barrier_off) return;
  state->Imodel->lp_params->barrier_off = state->barrier_off_before;
  // Clearing the mark makes a second call do nothing, so it cannot overwrite a later change to the
  // word.
  state->barrier_off = 0;
}

void gop_search_add_solve_counts(GopSearchState *state, const LpSolution &solution) {
  state->sim_iters += solution.sim_iters;
  state->bar_iters += solution.bar_iters;
  state->nlp_iters += solution.nlp_iters;
  state->lu_ok += solution.refactor_ok;
  state->lu_stable += solution.refactor_stb;
  state->lu_total += solution.refactor_total;
}

void gop_search_add_mip_counts(GopSearchState *state, const MipSolution &mip) {
  state->sim_iters += mip.sim_iters;
  state->bar_iters += mip.bar_iters;
  state->nlp_iters += mip.nlp_iters;
  // Branches are summed in the re-optimization counters, unlike the other totals.
  state->reopt.counters.mip_branch += mip.branch_count;
  state->lu_ok += mip.refactor_ok;
  state->lu_stable += mip.refactor_stb;
  state->lu_total += mip.refactor_total;
  // The record is assigned the running totals, not increased by them: with 100 simplex iterations
  // so far and 40 from this solve, it receives 140. Continuous solves counted earlier reach the
  // record here too.
  if (GopSolution *g = state->Imodel->gop_solution) {
    g->sim_iters = state->sim_iters;
    g->bar_iters = state->bar_iters;
    g->nlp_iters = state->nlp_iters;
  }
}

double gop_search_reldiff(const GopSearchState &state, double a, double b) {
  return gopbbman_reldiff(state.setup.snapshot.gop.gop_optchkmd, a, b, state.setup.snapshot.flttol);
}

double gop_search_opttol(const GopSearchState &state) {
  return state.setup.snapshot.gop.gop_opttol;
}

double gop_search_cpu_time(const GopSearchState &state) {
  // Needs the start stamp from the set-up; a start of 12.5 and a clock of 20.0 give 7.5 seconds.
  return tstamp_cpu_seconds() - state.setup.cpu_start;
}
