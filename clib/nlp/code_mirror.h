// The instruction-list mirror of column additions and deletions. A model loaded as instruction
// lists keeps its data twice: in the column-wise model and in its NlpCode (the variable table
// and the objective and constraint code). When columns are added, the mirror appends variables
// and writes their linear terms (number * variable, added) into the code; when columns are
// deleted, it compacts the variable table, turns every use of a deleted variable into the number
// 0, drops the zero terms left at the ends of rows and closes the gaps.
//
// Variables of the table beyond the model's columns (auxiliary variables of a linearization)
// stay after the model's columns: they are renumbered with them.
#ifndef NLP_CODE_MIRROR_H
#define NLP_CODE_MIRROR_H

#include <cstdint>

struct SolverModel;

// Whether column additions are mirrored: the model was loaded as instruction lists, holds them,
// is neither a relaxation of the global solver nor inside a MIP search, and has nonlinear data.
bool code_mirror_follows_added_columns(const SolverModel *model);
// Whether the column deletion protects nonlinear columns and is mirrored: loaded as instruction
// lists, holds them, not a working model of the global solver, with nonlinear data.
bool code_mirror_follows_deleted_columns(const SolverModel *model);

// What the mirror of an addition needs, made before the model changes so that writing it
// cannot fail: per row of each list its room for new terms, and the rows in storage order.
struct ColumnMirror {
  bool active;
  int32_t *room[2];   // words of new terms per row: objective list, constraint list
  int32_t *order[2];  // rows in the order their code lies
};

// Prepares the mirror of adding `count` columns (the arguments of ZKaddVariables): room in the
// variable table, the number table and both lists, and the plan. Returns 0 or 2001 (the code is
// unchanged but for room; the plan holds nothing). Inactive when additions are not mirrored.
int code_mirror_prepare_columns(SolverModel *model, int count, bool types_given,
                                const int *col_begins, const int *col_lens, const int *rows,
                                const double *costs, ColumnMirror *plan);
// Writes the added columns (the model's last `count` columns, already added) into the code and
// releases the plan.
void code_mirror_add_columns(SolverModel *model, ColumnMirror *plan, int count, const char *types,
                             const int *col_begins, const int *col_lens, const double *values,
                             const int *rows, const double *costs, const double *lower,
                             const double *upper);
// Releases a plan that is not used.
void code_mirror_release(ColumnMirror *plan);

// Mirrors the deletion of columns: `new_index` gives each of the `old_cols` former columns its
// new index, -1 when deleted. Returns 0 or the error of the list compaction.
int code_mirror_delete_columns(SolverModel *model, const int32_t *new_index, int32_t old_cols);

#endif
