// ZKsolveSP: the stochastic solve of a model whose stochastic data is loaded, handed the row and
// column changes of this layer for the integer solves inside it. A model with a sampled tree is
// solved on it, with the main record's settings; a tree too large for an exact solve is
// sampled when the sampling settings give sizes, and the sampled tree is solved. ZKsolveSBD: a
// deterministic model solved by block Benders decomposition over the stages its caller gives or
// its block structure holds.
#include <vector>

#include "api/model_edits.h"
#include "core/error_path.h"
#include "dispatch/block_structure_find.h"
#include "mip/context/sets_rewrite.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/sbd.h"
#include "stochastic/sp_solve.h"
#include "zunka.h"

namespace {

const MipModelEdits kMipEdits = {api_add_variables, modify_add_rows, api_delete_variables,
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

// The stages of the model's block structure of type 6 (stage 0 the linking block): a stored one
// when there is one, else one found with `blocks` blocks when ZK_IPARAM_DECOMPOSITION_TYPE is 6.
int block_structure_stages(SolverModel *model, int blocks, int *stages, std::vector<int> *rows,
                           std::vector<int> *cols) {
  const int m = model->num_rows, n = model->num_cols;
  int count = 0, type = 0;
  if (query_block_structure(model, &count, nullptr, nullptr, &type) == 0) {
    if (count < 2) return ZKERR_STOC_BAD_TIME_STAGES;
    if (type != 6) return ZKERR_BAD_DECOMPOSITION_TYPE;
  } else {
    ZK_CALL(model_free_blockstruct(&model->block_structure));
    int wanted = 0;
    ZK_CALL(model_get_int_param(model, ZK_IPARAM_DECOMPOSITION_TYPE, &wanted));
    if (wanted != 6) return ZKERR_BAD_DECOMPOSITION_TYPE;
    ZK_CALL(block_structure_find(model, blocks, 6));
  }
  rows->assign(static_cast<size_t>(m), 0);
  cols->assign(static_cast<size_t>(n), 0);
  return query_block_structure(model, stages, rows->data(), cols->data(), &type);
}

int solve_sbd(SolverModel *model, int stages, const int *row_stages, const int *col_stages,
              int *status) {
  if (row_stages && col_stages)
    return spex_sbd_solve_stages(nullptr, model, stages, row_stages, col_stages, status, kMipEdits);
  if (status) *status = 12;
  std::vector<int> rows, cols;
  int found = 0;
  ZK_CALL(block_structure_stages(model, stages, &found, &rows, &cols));
  return spex_sbd_solve_stages(nullptr, model, found, rows.data(), cols.data(), status, kMipEdits);
}

}  // namespace

extern "C" ZK_API int ZKsolveSBD(SolverModel *model, int nStages, int *rowStages, int *colStages,
                                 int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if ((rowStages == nullptr) != (colStages == nullptr)) return ZKERR_ERROR_IN_INPUT;
    const int rc = solve_sbd(model, nStages, rowStages, colStages, status);
    if (rc != 0) model->last_solve_error = rc;
    return rc;
  });
}

extern "C" ZK_API int ZKsolveSP(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const int rc = solve_sp(model, status);
    model->last_solve_error = rc;
    return rc;
  });
}
