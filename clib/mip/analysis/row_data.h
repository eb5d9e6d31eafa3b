// The branch-and-bound data's rows: their activities and classes under the current bounds, and
// their row-wise matrix.
#ifndef MIP_ROW_DATA_H
#define MIP_ROW_DATA_H

struct MipBnbContext;

// Row activities from the global and integer bounds, and the row classes. 0 or 2015. When given,
// *infeasible_row receives 0, or ~i for the first row i the bounds prove infeasible.
int bandb_refresh_row_data(MipBnbContext *ctx, int *infeasible_row = nullptr);

// The row-wise matrix of the working model in the branch-and-bound data. 0 or 2001.
int bandb_load_row_matrix(MipBnbContext *ctx);

// Per inequality row: the largest slack the bounds allow (integral rows rounded down, rows
// flagged to become equalities 0), kept in row_slack_cap when smaller and below 1e8 (caps only
// shrink). Stale rows are recomputed first. With `with_cuts` the cut pool's caps follow.
void bandb_update_row_slack_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int with_cuts);

#endif
