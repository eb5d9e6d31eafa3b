// The routine table through which an environment hands LP solves to an installed external
// solver. The environment owns the table once installed; the slots are called with the model
// already changed and are expected to apply the same change to the solver's task.
#ifndef BASE_EXTERNAL_SOLVER_H
#define BASE_EXTERNAL_SOLVER_H

#include "zunka.h"

struct ExternalSolverTable {
  // Called by ZKdeleteEnv with the address of `user_data` before the table is freed.
  void (*release)(void **user_data);
  // Deletes the task in *task and empties it; reached when a model's solver memory is released
  // or the model is cleared.
  void (*delete_task)(void **task, ExternalSolverTable *table);
  // Modifications; an empty slot makes the modifier delete the task instead. Each returns the
  // code the modifier returns.
  int (*modify_lower)(SolverModel *model, void *task, int count, const int *cols,
                      const double *values);
  int (*modify_upper)(SolverModel *model, void *task, int count, const int *cols,
                      const double *values);
  int (*modify_rhs)(SolverModel *model, void *task, int count, const int *rows,
                    const double *values);
  int (*modify_column)(SolverModel *model, void *task, int col, int count, const int *rows,
                       const double *values);
  int (*delete_column_entries)(SolverModel *model, void *task, int col, int count, const int *rows);
  int (*modify_objective)(SolverModel *model, void *task, int count, const int *cols,
                          const double *values);
  int (*modify_obj_constant)(SolverModel *model, void *task, double constant);
  int (*modify_con_types)(SolverModel *model, void *task, int count, const int *rows,
                          const char *types);
  int (*add_constraints)(SolverModel *model, void *task, int count, const char *types,
                         const int *row_begins, const double *values, const int *cols,
                         const double *rhs);
  int (*add_variables)(SolverModel *model, void *task, int count, const int *col_begins,
                       const int *col_lens, const double *values, const int *rows,
                       const double *costs, const double *lower, const double *upper);
  int (*delete_constraints)(SolverModel *model, void *task, int count, const int *rows);
  int (*delete_variables)(SolverModel *model, void *task, int count, const int *cols);
  // Installs a basis the library accepted, with the model's row count set to the basis rows.
  int (*load_basis)(SolverModel *model, void *task, const int *col_status, const int *row_status);
  // Hand on a model-level parameter change before it is stored.
  int (*set_int_param)(SolverModel *model, void *task, int id, int value);
  int (*set_dou_param)(SolverModel *model, void *task, int id, double value);
  // Answers a progress query of a running solve.
  int (*get_info)(SolverModel *model, void *task, int item, void *result);
  // Hands on the environment's exit routine.
  int (*set_exit)(SolverEnv *env, void *user_data, ExitCallback routine, void *data);
  void *user_data;
};

#endif
