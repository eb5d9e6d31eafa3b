// The bounds that a column's rows, and the objective row under the cutoff, imply for it, read
// from the activity sums the branch-and-bound row data keeps (mipdata/bblpdata_activity.h). The
// sums are kept incrementally and may have lost digits to cancellation, so every caller runs
// bandb_column_bound_from_row right after bandb_column_implied_bounds: it recomputes the sums of
// a doubtful source exactly without the column and keeps, corrects or drops the bound. The
// results are candidates: the callers round and apply them themselves.
//
// The objective as a row: a minimising model's objective c.x + constant is at most the cutoff,
// and at least the best bound when the objective has a grid (bounds.obj_grid > 0); a maximising
// model's the other way round (the cutoff in the model's sense, the best bound in the internal
// minimising one). A source is a row index, kImpliedByObjective or kImpliedByNone.
#ifndef MIP_COLUMN_IMPLIED_BOUNDS_H
#define MIP_COLUMN_IMPLIED_BOUNDS_H

#include "mip/context/bnb_context.h"

constexpr int kImpliedByObjective = -2;
constexpr int kImpliedByNone = -1;

// The column asked about and the arrays the activity sums were built with. lower and upper are
// the double bounds of every column (an integer column's come from the integer bounds of
// ipdata); rhs null means the context's right-hand sides (node.row_rhs). lo and up are the
// column's current bounds; lo_finite and up_finite tell whether their terms are in the sums.
struct ColumnBoundQuery {
  int column = -1;
  double cost = 0;    // the column's objective coefficient
  double cutoff = 0;  // the objective limit, in the model's sense
  const double *lower = nullptr;
  const double *upper = nullptr;
  const double *rhs = nullptr;
  bool lo_finite = false, up_finite = false;
  double lo = 0, up = 0;
};

// The candidates found; without a found bound its value is the column's own.
struct ColumnImpliedBounds {
  int found_lower = 0, found_upper = 0;
  int lower_row = kImpliedByNone, upper_row = kImpliedByNone;
  double implied_lower = 0, implied_upper = 0;
  int pack_flag = 0;  // 1 when a found bound comes from a set-packing row (class 3 or 15)
};

// Derives the candidates over the list positions start (-1: the objective row first) to end
// (excluded) of the column's row list `rows` and coefficients `coefs` (row -1 in the list also
// stands for the objective row, with the column's cost). Rows that are free, ignored or
// quadratic and coefficients of at most 1e-8 are passed over; stale rows are recomputed first.
// A candidate is never 2147483645 or more in magnitude, and the first one found on a side is
// taken only inside +-1e8.
void bandb_column_implied_bounds(MipBnbContext *ctx, const ColumnBoundQuery &q, int start, int end,
                                 const int *rows, const double *coefs, ColumnImpliedBounds *out);

// Re-derives a doubtful found bound from sums computed exactly without the column and keeps,
// corrects or drops it (a dropped bound takes the column's own value and found 0). A source
// found inexact by more than 1e-9 is marked stale, one exact to 1e-14 loses its inexact mark.
void bandb_column_bound_from_row(MipBnbContext *ctx, const ColumnBoundQuery &q,
                                 ColumnImpliedBounds *out);

// Column j's entries: from the row data's column-wise copy, else from the working model (rows
// as stored: take lmatrix_plain_index of them).
int bandb_column_length(const MipBnbContext *ctx, int j);
const double *bandb_column_values(const MipBnbContext *ctx, int j);
const int *bandb_column_rows(const MipBnbContext *ctx, int j);

#endif
