// The cheap move passes of the rounding heuristics on a working point w: the one-column move
// every pass uses, the push of one-sided columns toward the bound their cost prefers, the flip
// of binaries of the refined classes with repairs by one-sided columns, and the shift of
// two-row cost columns into the room a zero-cost partner frees.
//
// Every pass works in place on w (one value per column), its slack vector s (right-hand side
// minus row activity, one value per row) and its objective z (model sense), and keeps the three
// consistent: a move of column j by d changes w_j by d, z by cost_j x d and every slack of its
// rows by -a x d. None of them checks the whole point: whoever offers a point checks it first.
//
// Bounds are the context's current bounds (node.col_lower, node.col_upper), costs the working
// model's, column classes those of BbLpData::col_class (column_classes.h). A row that owns a
// singleton slack (kRowActsLess, kRowActsGreater) reads as a <= or >= row on its slack.
#ifndef MIP_ROUNDING_PASSES_H
#define MIP_ROUNDING_PASSES_H

#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"

// The small accessors below are defined here: the passes call them once per matrix entry, and a
// call into another unit for each showed in the profiles of the node rounding.

// The entries of one column: the column-wise copy of BbLpData, else the working model's own
// arrays. row(k) gives the row index of entry k (marks removed).
struct RoundColumn {
  const int *rows = nullptr;
  const double *values = nullptr;
  int count = 0;
  int row(int k) const { return lmatrix_plain_index(rows[k]); }
};
inline RoundColumn bnbround_column(const MipBnbContext *ctx, int j) {
  const SparseMatrix *cm = ctx->lpdata.col_matrix;
  RoundColumn col;
  if (cm) {
    col.rows = cm->index + cm->start[j];
    col.values = cm->value + cm->start[j];
    col.count = cm->start[j + 1] - cm->start[j];
    return col;
  }
  const SolverModel *m = ctx->model;
  col.rows = m->a_rows + m->col_begin[j];
  col.values = m->a_values + m->col_begin[j];
  col.count = m->col_len ? m->col_len[j] : m->col_begin[j + 1] - m->col_begin[j];
  return col;
}

// The cost of column j in the working model (0 without costs).
inline double bnbround_cost(const MipBnbContext *ctx, int j) {
  return ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0.0;
}

// The column class of j (0 when the record keeps none).
inline int bnbround_col_class(const BbLpData &lp, int j) {
  return lp.col_class.empty() ? 0 : lp.col_class[j];
}

// The column class of j that the rounding's passes go by: of its own classification
// (HeuristicsSeam::round_class), 0 before it ran.
inline int bnbround_class_of(const MipBnbContext *ctx, int j) {
  const std::vector<short> &classes = ctx->heuristics.round_class;
  return j < static_cast<int>(classes.size()) ? classes[j] : 0;
}

// Whether column j belongs to the selected block: always when no block is selected.
inline bool bnbround_in_selected_block(const MipBnbContext *ctx, int j) {
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0) return true;
  return j < static_cast<int>(b.col_block.size()) && b.col_block[j] == b.cur_block + 1;
}

// The sense the move passes read a row with: +1 (<=) for a row whose slack column makes it act as
// a <= row, -1 for one acting as a >= row, else the row's own sense.
inline int bnbround_move_sense(const BbLpData &lp, int i) {
  if (lp.row_flags[i] & kRowActsLess) return kSenseLess;
  if (lp.row_flags[i] & kRowActsGreater) return kSenseGreater;
  return lp.row_sense[i];
}

// Sets x_j to `value` and keeps z (model sense, no sign factor) and s exact. Checks nothing.
void bnbround_shift_column(int j, double value, MipBnbContext *ctx, double *x, double *s,
                           double *z);

// Moves the one-sided columns (classes 3 and 4) toward the bound their cost prefers, largest
// objective level first, as far as their rows allow. An integer column moves only by whole
// steps and only when `reference` (the point that was rounded) lies at its safe-side integer
// bound. A move whose room no row and no finite bound limits is not taken. Returns the number of
// columns visited.
int bnbround_push_one_sided_columns(MipBnbContext *ctx, double *w, double *s, double *z,
                                    const double *reference);

// Flips the binaries of classes 17 to 20 to their better objective value when no row breaks, or
// when the one to nine rows that break can be repaired by moves of one-sided columns that keep
// the net objective gain above (|z| + 1) x 1e-6. `tol` is the row tolerance. Returns 1.
int bnbround_improve_binaries(MipBnbContext *ctx, double *w, double *s, double *z, double tol);

// On models where fewer than half of the columns have a cost: a cost column in exactly two rows,
// one tight and one with room, moves in the direction its cost prefers into the room that a
// zero-cost partner of the tight row frees by moving within its own one-sided rows.
void bnbround_shift_short_columns(MipBnbContext *ctx, double *w, double *z, double *s);

#endif
