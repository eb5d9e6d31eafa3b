// ZKsolveSP: the stochastic solve of a model whose stochastic data is loaded, handed the row and
// column changes of this layer for the integer solves inside it. A model with a sampled tree is
// solved on it, with the main record's settings; a tree too large for an exact solve is
// sampled when the sampling settings give sizes, and the sampled tree is solved.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "mip/sets_rewrite.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/sp_solve.h"
#include "zunka.h"

namespace {

const MipModelEdits kMipEdits = {api_add_variables, api_add_constraints, api_delete_variables,
                                 api_delete_constraints, api_solve_mip};

int solve_sp(SolverModel *model, int *status) {
  if (!model->stoc_data) return ZKERR_STOC_NOT_LOADED;
  StocData *main = model->stoc_data;
  spex_write_debug_file_set(model);
  if (StocData *derived = model->stoc_derived) {
    spex_copy_stoc_settings(main, derived);
    return spex_solve_sp(derived, status, kMipEdits);
  }
  const int rc = spex_solve_sp(main, status, kMipEdits);
  if (rc != ZKERR_STOC_TOO_MANY_SCENARIOS && rc != ZKERR_STOC_TREE_TOO_LARGE) return rc;
  ZK_CALL(spex_sample_too_large_tree(main, rc));
  StocData *derived = model->stoc_derived;
  if (!derived) return 0;
  spex_copy_stoc_settings(main, derived);
  return spex_solve_sp(derived, status, kMipEdits);
}

}  // namespace

extern "C" ZK_API int ZKsolveSP(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const int rc = solve_sp(model, status);
    model->last_solve_error = rc;
    return rc;
  });
}
