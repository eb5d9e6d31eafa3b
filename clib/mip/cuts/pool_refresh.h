// The refresh of the pool's disaggregation and implied-bound cuts. Both are derived from the
// bounds that held when they were found; as the bounds tighten, many of them turn slack while a
// cut of the same shape over the present bounds would cut off the point. The pair cuts
// x <= u y are written again with the column's present range, the implied-bound cuts are
// derived once more from the pool cut read as a row.
//
// Where a cut holds. A pool cut holds in the whole tree, so it is overwritten in place only at
// the root, whose bounds and links are global. Below the root the refreshed cut holds only in
// the node's subtree: it goes through the add-cut routine as a new cut, which keeps it local,
// and the pool cut stays as it is.
#ifndef MIP_POOL_REFRESH_H
#define MIP_POOL_REFRESH_H

struct MipBnbContext;
struct SeparationWorkspace;
struct CutCandidate;

// What one call works with, all the caller's.
struct PoolRefreshCall {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;  // the present bounds and the upper links (vub_link)
  CutCandidate *record = nullptr;     // the implied-bound cuts' record (null: no second pass)
  const double *x = nullptr;          // the point, by column
  double tol = 0;
  int *list = nullptr;  // room for n + 1 pool indices
  int first_pass = 0;   // refresh the disaggregation pair cuts
  int max_cuts = 0;     // the add-cut routine's limit on *cut_count below the root
  int *cut_count = nullptr;
};

// Returns the number of pool cuts refreshed: overwritten at the root, stored as new local cuts
// below it. tau is max(1e-4, tol).
//  - First pass (first_pass set): each disaggregation cut (type 5) of two entries that is slack
//    at the point or basic, and not binding while both its columns are basic: its first column
//    x_j that is not binary, of lower bound 0, range u > 0 and an unscaled upper link to a
//    literal l, gives x_j - u l <= 0 when x_j - u l at the point exceeds
//    max(tau, d + max(1e-5, max(d, 0) tau)), d the old cut's violation; the column gets the used
//    mark (kColDisaggUsed).
//  - Second pass (record given): each implied-bound cut (type 23) the pool lists goes to
//    cutgen_implied_bound_cuts as a row; a cut of more than two kept entries violated by more
//    than tau takes its place, as type 23 for "IBOU" and 5 otherwise.
int divbandb_refresh_pool_cuts(const PoolRefreshCall &call);

#endif
