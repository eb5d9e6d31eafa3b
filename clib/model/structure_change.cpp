// The invalidation steps shared by the structure loaders and modifiers, and the member-list
// steps of cones and sets (see structure_change.h).
#include "model/structure_change.h"

#include <cstring>

#include "core/alloc.h"
#include "model/change_protocol.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

int structure_mark_lp_solution(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return 0;
  sol->model_status = kSolStatusDataChanged;
  // A solution with no primal status keeps that state, so it is not turned into one of unknown
  // status.
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
  return model_resize_lpsolution(model);
}

// A failed resize does not stop the later steps: the old results are dropped and the report runs
// anyway, and the resize's error is returned ahead of the report's.
int structure_changed_tail(SolverModel *model, int (*report)(SolverModel *)) {
  int rc = structure_mark_lp_solution(model);
  change_drop_mip_result(model);
  model_free_solver_memory(model);
  int report_rc = report(model);
  return rc != 0 ? rc : report_rc;
}

int structure_grown(SolverModel *model) {
  int rc = structure_mark_lp_solution(model);
  change_drop_mip_result(model);
  model_free_solver_memory(model);
  change_statistics_stale(model);
  return rc;
}

void structure_changed_in_place(SolverModel *model) {
  change_mark_data_keep_basis(model);
  change_drop_mip_result(model);
  change_drop_derived_models(model);
}

int structure_check_first_begin(const int *begins) {
  return begins[0] < 0 ? ZKERR_BAD_COLUMN_BEGINS : 0;
}

// With begins {0, 2, 5, 6}, widening list 0 to 4 slots moves slots 2 to 5 up by 2 and gives {0, 4,
// 7, 8}. The caller fills the gained slots, which still hold old contents, and must pass a `grown`
// of at least the used slots plus the growth. A range is never shortened.
int structure_widen_range(const MemberRanges &r, int32_t index, int32_t count, int64_t grown) {
  int32_t range = r.begin[index + 1] - r.begin[index];
  int32_t growth = count - range;
  if (growth <= 0) return 0;
  int32_t used = r.begin[r.num];
  if (*r.capacity - used < growth) {
    if (mem_realloc_ints(r.slots, static_cast<uint64_t>(grown), __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
    *r.capacity = static_cast<int32_t>(grown);
  }
  int32_t from = r.begin[index + 1];
  std::memmove(*r.slots + from + growth, *r.slots + from, sizeof(int32_t) * (used - from));
  // Runs through begin[num], so the start of the free room moves as well.
  for (int32_t k = index + 1; k <= r.num; ++k) r.begin[k] += growth;
  return 0;
}
