// ZKaddVariables: columns appended to a loaded model (model/add_rows_cols.h), with the
// instruction-list mirror of the new columns, which stands in the nonlinear layer. The mirror is
// planned after the checks and before the model changes, so that writing it cannot fail.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "nlp/code_mirror.h"
#include "zunka.h"

int api_add_variables(SolverModel *model, int count, const char *types, char **names,
                      const int *col_begins, const int *col_lens, const double *values,
                      const int *rows, const double *costs, const double *lower,
                      const double *upper) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (count < 1) return 0;
  const NewColumns args{count,  types, names, col_begins, col_lens,
                        values, rows,  costs, lower,      upper};
  ColumnMirror mirror{};
  int rc = modify_check_columns(model, args);
  if (rc == 0)
    rc = code_mirror_prepare_columns(model, count, types != nullptr, col_begins, col_lens, rows,
                                     costs, &mirror);
  int task_rc = 0;
  if (rc == 0) rc = modify_append_columns(model, args, &task_rc);
  if (rc != 0) {
    code_mirror_release(&mirror);
    return rc;
  }
  code_mirror_add_columns(model, &mirror, count, types, col_begins, col_lens, values, rows, costs,
                          lower, upper);
  return task_rc;
}

extern "C" ZK_API int ZKaddVariables(SolverModel *model, int count, const char *types, char **names,
                                     const int *col_begins, const int *col_lens,
                                     const double *values, const int *rows, const double *costs,
                                     const double *lower, const double *upper) {
  return zk_boundary([&]() -> int {
    return api_add_variables(model, count, types, names, col_begins, col_lens, values, rows, costs,
                             lower, upper);
  });
}
