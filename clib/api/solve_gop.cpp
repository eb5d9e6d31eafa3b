// ZKsolveGOP: the global solve of a loaded model, handed the row and column changes of this
// layer for the integer solves of its routes.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "global/gop_entry.h"
#include "mip/sets_rewrite.h"
#include "model/handle_check.h"
#include "zunka.h"

namespace {

const MipModelEdits kMipEdits = {api_add_variables, api_add_constraints, api_delete_variables,
                                 api_delete_constraints, api_solve_mip};

}  // namespace

extern "C" ZK_API int ZKsolveGOP(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return gop_solve_entry(model, status, kMipEdits);
  });
}
