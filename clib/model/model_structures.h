// ModelStructures: what a SolverModel holds beyond its linear data and its instruction lists:
// sets, semicontinuous variables, cones, quadratic terms and stochastic data
// (model_structures.md lists the files that load, change and read them).
#ifndef MODEL_MODEL_STRUCTURES_H
#define MODEL_MODEL_STRUCTURES_H

#include <cstdint>

struct StocData;

struct ModelStructures {
  // Sets and semicontinuous variables.
  int32_t sets_rewritten;
  int32_t num_sets;
  int32_t set_capacity;
  char *set_types;
  int32_t *set_card;
  int32_t *set_begin;
  int32_t *set_cols;
  int32_t *set_len;
  int32_t set_nz;
  int32_t set_nz_capacity;
  int32_t set_mark;
  int32_t sc_loading;
  int32_t num_semicont;
  int32_t semicont_capacity;
  int32_t *semicont_cols;
  int32_t *semicont_index;
  double *semicont_lower;
  // Rows and columns the MIP solve appended at the model's end to express the sets and the
  // semicontinuous variables; sets_rewritten and sc_loading stay 1 while they are there.
  int32_t inserted_rows;
  int32_t inserted_columns;
  int32_t *set_work;
  int32_t set_work_capacity;

  // Cones.
  int32_t num_cones;
  int32_t cone_nz_capacity;
  int32_t cone_nz;
  char *cone_types;
  int32_t *cone_begin;
  int32_t *cone_cols;
  int32_t *cone_len;
  char *col_cone_mark;
  int32_t cone_aux;

  // Quadratic data. qc_block_len owns one block that the other per-block arrays share.
  int32_t qc_block_capacity;
  int32_t qc_nz_capacity;
  int32_t qc_block_cursor;
  int32_t qc_num_blocks;
  int32_t qc_has_gaps;
  int32_t *qc_block_len;
  int32_t *qc_block_row;
  int32_t *qc_row_block;
  int32_t *qc_block_start;
  int32_t *qc_block_aux;
  int32_t qc_cone_state;
  int32_t qc_nz;
  int32_t *qc_term_row;
  int32_t *qc_term_col1;
  int32_t *qc_term_col2;
  double *qc_term_coef;
  double *qc_work;

  // Stochastic data: as loaded, and as derived for a solve.
  StocData *stoc_data;
  StocData *stoc_derived;
  // A deterministic equivalent: the record that built it and keeps it in its cache (null once
  // that record is released or for any other model), and its kind there.
  StocData *parent_stoc_data;
  int32_t parent_deteq_kind;
};

#endif
