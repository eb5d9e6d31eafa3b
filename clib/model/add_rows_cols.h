// Rows and columns appended to a loaded model: the work of ZKaddConstraints, and the model's part
// of ZKaddVariables (the export adds the instruction-list mirror of the columns, which stands
// above this layer). For the library's own callers, the model copies among them.
#ifndef MODEL_ADD_ROWS_COLS_H
#define MODEL_ADD_ROWS_COLS_H

struct SolverModel;

// The arguments of ZKaddVariables, in its order. `lengths` may be null (each column then runs to
// the next begin); so may the types, names, costs and bounds (defaults 'C', none, 0, 0 and 1e31).
struct NewColumns {
  int count;
  const char *types;
  char **names;
  const int *begins;
  const int *lengths;
  const double *values;
  const int *rows;
  const double *costs;
  const double *lower;
  const double *upper;

  int length(int k) const { return lengths ? lengths[k] : begins[k + 1] - begins[k]; }
};

// ZKaddConstraints without the exported boundary, with its handle check and codes.
int modify_add_rows(SolverModel *model, int count, const char *types, char **names,
                    const int *row_begins, const double *values, const int *cols,
                    const double *rhs);

// Checks the columns of `a` against a valid model (a.count >= 1) before anything changes: 2001
// for a model that could not hold them, the codes of ZKaddVariables for a bad type, begin,
// length, NaN, row index or a row twice in one column. Returns 0 or the code.
int modify_check_columns(const SolverModel *model, const NewColumns &a);
// Appends the checked columns of `a` and takes the model's records through the change (solutions,
// derived models, solver memory, block structure, cut pool, statistics). Returns 0 with the
// external solver routine's result in *task_rc, or 2001 with the model unchanged.
int modify_append_columns(SolverModel *model, const NewColumns &a, int *task_rc);

#endif
