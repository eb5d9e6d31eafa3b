// ModelNonlinearData: the nonlinear part of a SolverModel: the instruction lists and what their
// loader records, the nonlinear structure (which columns enter which rows nonlinearly), the data
// of the evaluation routines' adaptor, and the work of the linearization and the global solver.
#ifndef MODEL_MODEL_NONLINEAR_H
#define MODEL_MODEL_NONLINEAR_H

#include <cstdint>

#include "zunka.h"

struct NlpCode;
struct SparseMatrix;
struct SolverModel;

struct ModelNonlinearData {
  // Nonlinear structure.
  int32_t nlp_nz_capacity;
  int32_t nlp_nz;
  int32_t nlp_obj_nz;
  int32_t *nlp_obj_cols;
  int32_t *nlp_col_order;
  int32_t *nlp_col_begin;
  int32_t *nlp_col_len;
  int32_t *nlp_slot_pos;
  int32_t *nlp_row_count;
  double *nlp_work1;
  double *nlp_work2;
  double *nlp_work3;
  int32_t num_nlp_vars;
  int32_t num_nlp_cons;
  SparseMatrix *rowwise_matrix1;  // row-wise pattern of the nonlinear entries, made on need
  SparseMatrix *rowwise_matrix2;
  SparseMatrix *rowwise_matrix3;

  // Instruction lists and their loader.
  int32_t instr_extra_count;
  int32_t *instr_extra;
  NlpCode *nlp_code;
  int32_t instr_loaded;
  int32_t instr_loading;
  int32_t string_lenlmt;  // 20
  int32_t use_namedata;   // 1
  int32_t instr_marker;   // -1
  int32_t instr_coef_flag;
  double instr_coef_min;  // smallest instruction-list coefficient, 1e30 fresh
  int32_t instr_coef_min_var;
  int32_t instr_coef_min_con;
  double instr_coef_max;  // largest, 0 fresh
  int32_t instr_coef_max_var;
  int32_t instr_coef_max_con;
  double instr_load_percent;  // loader progress that callbacks at locations 7 to 9 read
  int32_t instr_load_nz;      // nonzeros found so far
  int32_t instr_load_nlp_nz;  // nonlinear nonzeros found so far
  int32_t num_used_opcodes;   // distinct opcodes the instruction lists use nonlinearly, sorted
  int32_t used_opcode_capacity;
  int32_t *used_opcodes;
  int32_t string_values_built;  // 1 once the string list's values are given
  int32_t instr_scratch_int;
  double instr_scratch[3];  // 1.0 fresh

  // Rows the gradient routines serve: entry row + 1 (0 the objective) is 1 for a served row;
  // no list serves every row. Rows added after the list was made are not served.
  uint8_t *gradcalc_rows;
  int32_t gradcalc_rows_len;
  // Scratch of the function-routine adaptor, kept between evaluations: variable indices and
  // gradient values of one call, and a copy of the point that finite differences move.
  int32_t eval_scratch_capacity;
  int32_t *eval_scratch_index;
  double *eval_scratch_value;
  int32_t eval_point_capacity;
  double *eval_point;

  // Work of the linearization and of the global solver.
  int32_t linearz_counts[2];
  int32_t *linearz_arrays[2];
  int32_t *gop_work_arrays[2];
  // The convex relaxation's reformulation of the rows: 0 before it; 1 when the relaxation
  // appended no rows; minus n when constraint rows 0 to n - 1 are the model's own and the rest
  // were appended by the relaxation.
  int32_t reform_marker;
  // Stages of the convex relaxation: the constraint row count when the first relaxation began
  // (0 before any; rows from here on are relaxation rows) and after the first level-1
  // relaxation (0 until then).
  int32_t relax_base_rows;
  int32_t relax_done_rows;
  // 1 once the rows of the semicontinuous variables and the sets stand in the instruction lists
  // (they are written once per model; a copy made from the lists takes the mark with them).
  int32_t sets_rows_written;
  // A relaxation routine's request to the global branch and bound: split the variable of
  // index branch_request_var (0 to the variable count less one) at branch_request_point, type 3;
  // type 0 is no request. The branch and bound sets the type back to 0 once it has read it.
  int32_t branch_request_var;
  int32_t branch_request_type;
  double branch_request_point;
  // Opcodes the relaxation replaced at level 2 or more, kept over runs; NULL when none.
  int32_t num_relaxed_ops;
  int32_t relaxed_op_capacity;
  int32_t *relaxed_ops;
  // Rows whose relaxation appended constraint rows, kept over runs (NULL until the first): the
  // objective rows, and the constraint rows that existed when their run began.
  int32_t num_obj_relaxed_rows;
  int32_t *obj_relaxed_rows;
  int32_t num_con_relaxed_rows;
  int32_t *con_relaxed_rows;
  char *gop_text;
  int32_t gop_text_len;
  // A relaxation copy of the global solver: the model it was built from (not owned); NULL for
  // every other model.
  SolverModel *relax_source;
  // Wall-clock stamp of the current bound propagation on a relaxed model, from which its
  // progress checks measure the model's time limit.
  PackedTimeStamp prop_start_stamp;
};

#endif
