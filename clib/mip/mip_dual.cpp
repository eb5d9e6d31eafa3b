// The fixed-integer LP of an integer solution. It needs the simplex, which the library does not
// have yet, so the fixed LP cannot be solved and the queries that need it report that.
#include "mip/mip_dual.h"

#include "model/handle_check.h"
#include "zunka.h"

int ZKgetDualMIPsolution(SolverModel *model, double *primal, double *duals, double *reduced_costs,
                         int *col_status, int *row_status) {
  (void)primal;
  (void)duals;
  (void)reduced_costs;
  (void)col_status;
  (void)row_status;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return ZKERR_NOT_SUPPORTED;
}
