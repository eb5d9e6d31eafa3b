#include "global/gop_search.h"

#include "core/error_path.h"
#include "global/gop_solutions.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

int ZKsolvGOP_main(SolverModel *working, int *status) {
  if (!working->gop_solution) ZK_CALL(model_alloc_gopsolution(working));
  ZK_CALL(gopbbman_gopsol_resize(working->gop_solution, working->num_cols));
  if (status) *status = working->gop_solution->status;
  return ZKERR_GOP_FUNC_NOT_SUPPORTED;
}
