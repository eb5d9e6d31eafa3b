#include "global/gop_search_state.h"

#include <cstdlib>

#include "core/param_blocks.h"
#include "global/gop_boxlist.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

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
        &state->best_box, &state->thin_box, &state->spare_box})
    free_box_list(list);
  if (state->debug) std::fclose(state->debug);
  state->debug = nullptr;
}

int gop_search_box_holder(GopBoxList **slot, int capacity, int nvars) {
  if (*slot) return 0;
  *slot = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  if (!*slot) return ZKERR_OUT_OF_MEMORY;
  const int rc = gopbbman_boxlist_init(*slot, capacity, nvars);
  if (rc != 0) free_box_list(slot);
  return rc;
}

void gop_search_barrier_back(GopSearchState *state) {
  if (!state->barrier_off) return;
  state->Imodel->lp_params->barrier_off = state->barrier_off_before;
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
