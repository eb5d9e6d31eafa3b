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

#include "core/sparse_matrix.h"

struct MipBnbContext;
struct BbLpData;

// The entries of one column: the column-wise copy of BbLpData, else the working model's own
// arrays. row(k) gives the row index of entry k (marks removed).
struct RoundColumn {
  const int *rows = nullptr;
  const double *values = nullptr;
  int count = 0;
  int row(int k) const { return lmatrix_plain_index(rows[k]); }
};
RoundColumn bnbround_column(const MipBnbContext *ctx, int j);

// The cost of column j in the working model (0 without costs).
double bnbround_cost(const MipBnbContext *ctx, int j);

// The column class of j (0 when the record keeps none).
int bnbround_col_class(const BbLpData &lp, int j);

// The column class of j that the rounding's passes go by: of its own classification
// (HeuristicsSeam::round_class), 0 before it ran.
int bnbround_class_of(const MipBnbContext *ctx, int j);

// Whether column j belongs to the selected block: always when no block is selected.
bool bnbround_in_selected_block(const MipBnbContext *ctx, int j);

// The sense the move passes read a row with: +1 (<=) for a row whose slack column makes it act as
// a <= row, -1 for one acting as a >= row, else the row's own sense.
int bnbround_move_sense(const BbLpData &lp, int i);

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
