// The shape of a sub-MIP's own problem (see submip_shape.h).
#include "mip/heuristics/submip_shape.h"

#include <new>

#include "model/cut_pool.h"
#include "model/solver_model.h"

int submip_own_row_count(const SolverModel *model) {
  // The pool's count comes off only while its cuts are appended: 120 rows with 20 appended cuts
  // give 100.
  const bool lent = model->cut_pool && model->cuts_appended;
  return model->num_rows - (lent ? model->cut_pool->count : 0);
}

bool SubMipShape::take(const SolverModel *model) {
  const int n = model->num_cols, m = submip_own_row_count(model);
  try {
    lower.assign(model->lower, model->lower + n);
    upper.assign(model->upper, model->upper + n);
    // Empty col_types stands for a model without column types; type_whole_valued_objective_columns
    // tests for that before indexing.
    if (model->var_types)
      col_types.assign(model->var_types, model->var_types + n);
    else
      col_types.clear();
    if (model->con_types)
      row_types.assign(model->con_types, model->con_types + m);
    else
      row_types.clear();
  } catch (const std::bad_alloc &) {
    // Vectors assigned before the failure keep their new contents, so a false return leaves the
    // shape partly filled.
    return false;
  }
  return true;
}
