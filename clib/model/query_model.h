// The model data queries: the loaded data handed back column by column or row by row, names
// and look-ups by name, dimensions and the links between models and environments (exports in
// zunka.h), and the internal counting and single-value routines of the other parts.
//
// Every query refuses a model without data (status 13) or one whose query_state is negative
// (a callback that forbids queries is running) with 2009 before it checks an index (2012).
// The row getters and the look-ups by name keep caches in the model (the row lookup block and
// the name tables); the routines that change the data drop them.
#ifndef MODEL_QUERY_MODEL_H
#define MODEL_QUERY_MODEL_H

#include <cstdint>

struct SolverEnv;
struct SolverModel;

// Stores `value` through an output the caller may have left NULL.
template <typename T>
void query_put(T *out, T value) {
  if (out) *out = value;
}

// The work of ZKgetLPData and ZKgetDimensions without the exported boundary, for the library's
// own callers; each answers as its export does (2010 for no model, 2009 while it is not
// readable).
int query_lp_data(SolverModel *model, int *sense, double *constant, double *costs, double *rhs,
                  char *row_types, int *col_begin, int *col_len, double *values, int *row_index,
                  double *lower, double *upper);
int query_dimensions(SolverModel *model, int *n, int *m, int *num_cones, int *num_nz, int *qc_nz,
                     int *cone_nz, int *nlp_nz, int *nlp_obj_nz, int *varname_len, int *conname_len,
                     int *conename_len);

// 0 when the model's data may be read now, else 2009.
int query_data_readable(const SolverModel *model);
// The same, with 2010 for no model.
int query_model_readable(const SolverModel *model);
// The model status that the information item ZK_IINFO_MODEL_STATUS reports: the continuous
// solution's model status, or the model's status word when it has no continuous solution.
int32_t query_model_status(const SolverModel *model);

// Makes the row lookup block (per column a cursor, per row its nonzero count) when it is
// missing. Returns 0 or 2001; with no columns nothing is made and 0 returned.
int query_build_row_lookup(SolverModel *model);
// Finds `row` in column j from the column's cursor (the columns sorted, the lookup block made);
// returns the entry's slot or -1, and leaves the cursor on the entry found, or one before the
// place the row would have.
int32_t query_find_in_column(SolverModel *model, int32_t j, int32_t row);

// Variables by kind: continuous ('C'), binary kind ('B', and every other non-'C' column with
// bounds exactly 0 and 1; set members and semicontinuous variables are added) and general
// integer. Without type letters every variable is continuous. Each output may be NULL.
// Returns 0 or 2009.
int query_count_var_types(const SolverModel *model, int32_t *continuous, int32_t *binary,
                          int32_t *general_int);
// Rows holding at least one continuous, binary-kind or general-integer column. Each output may
// be NULL. Returns 0, 2009 or 2001.
int query_count_int_rows(const SolverModel *model, int32_t *rows_cont, int32_t *rows_bin,
                         int32_t *rows_int);

// One bound or cost of column `col` into *value (mandatory). Returns 0, 2010, 2009 or 2012.
int query_get_lower_bound(const SolverModel *model, int32_t col, double *value);
int query_get_upper_bound(const SolverModel *model, int32_t col, double *value);
int query_get_cost(const SolverModel *model, int32_t col, double *value);

// The work of the other query exports without the exported boundary, for the library's own
// callers; each checks the model and answers as its export does: ZKgetLPVariableDataj,
// ZKgetLPConstraintDatai, ZKgetVarType, ZKgetModelEnv (2009 for no model), ZKgetNameData,
// ZKgetVariableNamej, ZKgetConstraintNamei, ZKgetConeNamei, ZKgetVariableIndex,
// ZKgetConstraintIndex, ZKgetNLPData, ZKgetNLPVariableDataj, ZKgetNLPObjectiveData, ZKgetQCData,
// ZKgetConeDatai, ZKgetSETSData and ZKgetSemiContData.
int query_lp_column(SolverModel *model, int col, char *type, double *cost, double *lower,
                    double *upper, int *count, int *rows, double *values);
int query_lp_row(SolverModel *model, int row, char *type, double *rhs, int *count, int *cols,
                 double *values);
int query_var_types(SolverModel *model, char *types);
int query_model_env(SolverModel *model, SolverEnv **env);
int query_name_data(SolverModel *model, char *title, char *obj_name, char *rhs_name,
                    char *range_name, char *bound_name, char **row_names, char *row_text,
                    char **col_names, char *col_text);
int query_variable_name(SolverModel *model, int col, char *name);
int query_constraint_name(SolverModel *model, int row, char *name);
int query_cone_name(SolverModel *model, int cone, char *name);
int query_variable_index(SolverModel *model, const char *name, int *index);
int query_constraint_index(SolverModel *model, const char *name, int *index);
int query_nlp_data(SolverModel *model, int *col_begin, int *col_count, double *values, int *rows,
                   int *obj_count, int *obj_cols, double *obj_values, char *row_flags);
int query_nlp_column(SolverModel *model, int col, int *count, int *rows, double *values);
int query_nlp_objective(SolverModel *model, int *count, int *cols, double *values);
int query_qc_data(SolverModel *model, int *rows, int *cols1, int *cols2, double *values);
int query_cone_data(SolverModel *model, int cone, char *type, int *count, int *cols);
int query_sets_data(SolverModel *model, int *num_sets, int *num_members, char *types, int *limits,
                    int *counts, int *begins, int *members);
int query_semicont_data(SolverModel *model, int *count, int *cols, double *lower, double *upper);

#endif
