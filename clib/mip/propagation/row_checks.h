// Row checks of node preprocessing: after bounds changed, which rows can no longer be satisfied
// (the node or the probe is infeasible) and which can no longer be violated (inactive). The
// checks read the maintained activity data of the rows (mipdata/bblpdata_activity.h) and cost
// O(1) a row; a row is recomputed only when it is stale or its cached verdict is doubtful. On
// request, set-packing rows that the current bounds leave slack are removed from the working
// model.
//
// A violation in a row of an exact class (set rows, unit rows over binaries or integers: their
// sums carry no rounding error) is final. In another row it must survive a second test with the
// tolerance scaled by the row's magnitude, K = min(1e-4, (sqrt(max(|rhs|, scale)) + 1) a), except
// in a G row whose magnitude is below 100.
#ifndef MIP_ROW_CHECKS_H
#define MIP_ROW_CHECKS_H

#include "mipdata/bb_records.h"

// True for a row of an exact class (set rows, unit rows over binaries or integers), whose sums
// carry no rounding error, so that a violation found in it is final.
bool bandb_row_class_is_exact(int row_class);

// What the checks need of the branch-and-bound run besides the LP data.
struct BbRowCheckContext {
  SolverModel *model = nullptr;  // the working model: a removed row becomes type N in it
  const double *rhs = nullptr;   // right-hand sides of the rows
  const BbIpData *ip = nullptr;  // integer bounds for recomputing a row (may be null)
  int *set_row_link = nullptr;   // per column: +-(r + 1) for the set row r representing it
  int link_count = 0;            // entries of set_row_link
};

// Checks every row of `lp` in index order. feas_tol is the feasibility tolerance, zero_tol the
// tolerance under which a row's two residuals count as equal; lower and upper are the current
// column bounds used when a row is recomputed. inactive (optional, one int per row) receives 1
// for rows that can no longer be violated, else 0. With drop, a redundant set-packing row (class
// 3 with its maximal activity 0.1 below the right-hand side, class 15 with its minimal activity
// 0.1 above) other than `excluded` (-1 for none) is removed: sense free, class 10, ignored, type
// N in the model, and the set-row links naming it are redirected to `excluded` with their sign.
// Returns -1 when a row of an exact class is violated, ~r for a violated row r of another class
// (both stop the check), else the number of rows removed.
int bandb_check_all_rows(BbRowCheckContext *ctx, BbLpData *lp, double feas_tol, double zero_tol,
                         int *inactive, const double *lower, const double *upper, int excluded,
                         int drop);

// The same over the rows of one column whose bounds just changed, in the order of its entries.
int bandb_check_column_rows(BbRowCheckContext *ctx, int column, BbLpData *lp, double feas_tol,
                            double zero_tol, int *inactive, const double *lower,
                            const double *upper, int excluded, int drop);

#endif
