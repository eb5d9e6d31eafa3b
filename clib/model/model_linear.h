// ModelLinearData: the linear model a SolverModel holds: dimensions and capacities, the
// column-wise matrix, right-hand sides and ranges, costs, bounds, row and variable types, the
// sense, and the start point and priorities loaded beside them. Arrays are separate heap blocks
// owned by the model (released with free()) unless a comment says otherwise.
#ifndef MODEL_MODEL_LINEAR_H
#define MODEL_MODEL_LINEAR_H

#include <cstdint>

struct ModelLinearData {
  char *title;
  int32_t num_rows;  // includes the cut pool's rows while they are appended
  int32_t num_cols;
  int32_t reserved_count;
  int32_t nz_storage;  // allocated nonzero slots (the begin of column n)
  int32_t row_capacity;
  int32_t col_capacity;
  int32_t obj_sense;  // 1 minimize, -1 maximize
  int32_t cols_sorted;
  int32_t num_nz;
  double *a_values;
  int32_t *col_begin;
  int32_t *col_len;
  int32_t *a_rows;
  int32_t *col_cursor;    // block of n + m entries made by the row getters
  int32_t *row_nz_count;  // points into col_cursor; not owned
  double *rhs;
  double *ranges;
  double *obj_coef;
  double obj_const;
  double *lower;
  double *upper;
  char *con_types;
  int32_t *var_priorities;
  char *var_types;
  double obj_print_mul;
  double *start_point;
};

#endif
