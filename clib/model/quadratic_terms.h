// The stored order of a model's quadratic terms, shared by the quadratic loader and by the
// export that adds terms to a model that has some.
//
// Terms are kept in blocks, one block per row holding terms (row -1 is the objective); blocks
// lie in increasing row order as loaded, and blocks added later follow them. Inside a block the
// terms are grouped by their first (smaller) column, the groups in the order in which their
// first column first occurs in the input and the terms of a group in input order; a column pair
// occurs once per block and no stored value is 0.
#ifndef MODEL_QUADRATIC_TERMS_H
#define MODEL_QUADRATIC_TERMS_H

#include <cstdint>

#include "core/work_array.h"

struct SolverModel;

// Quadratic terms as the caller gives them: row (-1 the objective), two columns and a value.
struct QcInput {
  int32_t count;
  const int *rows;
  const int *cols1;
  const int *cols2;
  const double *values;
};

// What one pass over the input finds: the nonzero terms per row (indexed by row + 1), their
// total, the rows that hold some, the longest such row and whether a term lies in an equality
// row (which makes the model non-convex).
struct QcCensus {
  WorkArray<int32_t> row_terms;  // m + 1 entries
  int32_t total = 0;
  int32_t num_blocks = 0;
  int32_t max_block = 0;
  bool in_equality_row = false;
};

// Work for putting blocks of up to `max_len` terms over n columns into their stored order.
struct QcScratch {
  WorkArray<int32_t> col_mark;     // n entries, all 0 between uses
  WorkArray<int32_t> group_start;  // max_len + 1
  WorkArray<int32_t> group_col;    // max_len
  WorkArray<int32_t> col1;         // max_len
  WorkArray<int32_t> col2;         // max_len
  WorkArray<int32_t> uses;         // max_len: terms merged into each kept term
  WorkArray<double> coef;          // max_len

  // Returns 0 or 2001.
  int allocate(int32_t n, int32_t max_len);
};

// The checks of a call that gives `in.count` != 0 terms, before any term is read: 2010 for no
// model or a missing array, 2030 when the model holds nonlinear or cone data, 2050 for a
// negative count; else 0.
int qc_check_call(const SolverModel *model, const QcInput &in);
// Checks every term in input order (its row lies in -1..m-1, else 2052; with `row_block` given,
// the row has no block yet, else 2062; both columns lie in 0..n-1, else 2049) and counts the
// nonzero ones. Returns 0, one of those codes or 2001; nothing of the model changes.
int qc_take_census(const SolverModel *model, const QcInput &in, const int32_t *row_block,
                   QcCensus *census);
// Lays out the census's rows as new blocks numbered from `first_block`, in increasing row
// order, their terms stored from `first_term` on, sets their entries of qc_row_block, and
// scatters the input's nonzero terms into them in input order (row, smaller column, larger
// column, value). The block and term arrays must have the room.
void qc_append_blocks(SolverModel *model, const QcInput &in, const QcCensus &census,
                      int32_t first_block, int32_t first_term);
// Puts the terms of block `b` into the stored order: grouped by first column, then terms with
// the same column pair merged into the first of them, which takes the mean of their values
// (so a term given as (i, j) and as (j, i) ends as one term); the others get value 0. Returns
// true when terms were merged.
bool qc_normalise_block(SolverModel *model, int32_t b, QcScratch *scratch);
// Drops the terms whose value is 0 from every block, setting each kept term's row to its
// block's row, then drops the blocks left without terms (the row-to-block map follows). The
// blocks must lie in storage in block order, as the loader and the term addition leave them.
void qc_drop_zero_terms(SolverModel *model);
// The number of distinct columns that occur in the terms, as first or second column.
// `col_mark` holds n zeros and is left so.
int32_t qc_count_columns(const SolverModel *model, int32_t *col_mark);

#endif
