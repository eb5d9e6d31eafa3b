// The rounding of the candidate integer columns of the refined classes 17 to 20 on a working point
// w with its slacks s (right-hand side minus activity) and objective z (model sense), kept
// consistent through bnbround_shift_column (rounding_passes.h).
//
// A row's sign here is that of bnbround_move_sense; free rows are never looked at. A value
// breaks a row of sign t when the row's slack after the move is below -tol (t > 0) or above tol
// (t < 0).
#ifndef MIP_PAIRED_ROUNDING_H
#define MIP_PAIRED_ROUNDING_H

struct MipBnbContext;
struct RepairColumnMap;

// One priced candidate: the record the pass sorts, one per double of the caller's spare area.
struct PricedColumn {
  int col;
  float price;
};
static_assert(sizeof(PricedColumn) == sizeof(double), "one record per spare double");

// Rounds the first num_candidates - num_tail columns of `candidates` (classes 17 to 20, those of
// the selected block), cheapest distance to their preferred integer first: each takes its second
// value when that breaks none of its rows, else its first value, and the rows the first value
// breaks are repaired by moves of their one-sided columns, then of columns of inequality rows
// whose other rows the repair columns of `repair_map` (may be null) keep. A candidate that cannot
// be repaired ends the pass without `list`; with it, its own move is undone, it is appended to
// list[*list_len] and the pass goes on. `spare` holds `spare_len` records. Returns 1 when every
// candidate was dealt with, 0 on failure (also when the main candidates are at least
// `spare_len`, before anything changes).
int bnbround_round_paired_columns(MipBnbContext *ctx, int num_candidates, int num_tail,
                                  const int *candidates, double *w, double *s, double *z,
                                  double tol, PricedColumn *spare, int spare_len,
                                  const RepairColumnMap *repair_map, int *list_len, int *list);

#endif
