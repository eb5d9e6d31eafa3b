// ZKsolveGOP: the global solve of a loaded model, handed the row and column changes of this
// layer for the integer solves of its routes; and the bound sub-solve of the interpreter's
// interval mode -3, whose nested global runs get the same changes.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "global/gop_entry.h"
#include "global/gop_var_bounds_subsolve.h"
#include "mip/context/sets_rewrite.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "zunka.h"

namespace {

const MipModelEdits kMipEdits = {api_add_variables, modify_add_rows, api_delete_variables,
                                 api_delete_constraints, api_solve_mip};

}  // namespace

int api_var_bounds_subsolve(SolverModel *model, int variable, double *lower, double *upper) {
  return linearz_var_bounds_by_subsolve(model, variable, lower, upper, kMipEdits);
}

extern "C" ZK_API int ZKsolveGOP(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return gop_solve_entry(model, status, kMipEdits);
  });
}
