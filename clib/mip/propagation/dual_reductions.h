// Dual reductions on columns: changes that keep some optimal solution because of a column's
// objective coefficient and the signs with which it enters its rows (dual_fixing.h is the test
// of a whole column). Rows marked redundant (they can never be violated within the current
// bounds) do not count; a row is active for a column otherwise.
//
// - Single active row: a column whose only active row can be violated in one direction only is
//   moved the other way when its objective does not object.
// - Set-packing and set-covering rows (verified from the row itself: free 0-1 columns with unit
//   coefficients, at most one resp. at least one literal true once the fixed columns are moved to
//   the right-hand side): of two 0-1 columns whose only active row it is, the dearer literal is
//   set to 0 (in a covering row only when that literal has no negative cost); in a packing row a
//   literal dearer than the treated column's is also set to 0 when moving it to 0 can violate
//   none of its other active rows.
// - Rows of unit 0-1 columns with one odd 0-1 column: two 0-1 columns whose only active row it is
//   are set to a pair of values when, from every pair of values the rest of the row allows, the
//   move costs nothing and keeps the row.
// - Knapsack rule (root only): in any other inequality row, of the 0-1 columns whose only active
//   row it is, those that the others can stand in for at no more cost are set to 0.
// - Dual bounds (root only): a column whose objective prefers it small need not exceed the value
//   at which every row that lowering it could violate holds whatever the other columns do, and
//   likewise upwards.
//
// In the integer bound tightening pass every change is recorded where it holds
// (int_tightening_records.h), so the rules also work below the root; at the root driver they are
// applied at once to the row data and the working bounds.
#ifndef MIP_DUAL_REDUCTIONS_H
#define MIP_DUAL_REDUCTIONS_H

#include <utility>
#include <vector>

#include "mip/propagation/int_tightening_pass.h"

// The pass's dual section over the free integer columns: the single-active-row rule, the
// set-packing and set-covering rules and dual fixing. in.redundant_rows is needed and
// in.active_row_count receives each treated column's active rows. *result rises with what is
// recorded. Returns 0, or 2001 / 2015 from the recording.
int bandb_dual_section(MipBnbContext *ctx, const IntPassInput &in, const IntRecordTarget &t,
                       int *result);

// The scratch of the root's dual reductions: a mark per row (a row the knapsack rule has read)
// and the knapsack rule's list of (coefficient, column).
struct RootDualWork {
  std::vector<char> row_used;
  std::vector<std::pair<double, int>> entries;
};

// Sizes `work` for the context's model. Returns 0, or 2001 when memory runs out.
int bandb_size_root_dual_work(const MipBnbContext *ctx, RootDualWork *work);

// The root's dual reductions over the integer and continuous columns: the rules above and the
// dual bounds, each change applied at once to the row data, the integer bounds and lower / upper
// (the working bounds the sums were built with). redundant_rows (one int per row) as above;
// active_row_count one int per column; work sized by bandb_size_root_dual_work. Returns the
// bounds changed; *int_changed is set to 1 when an integer bound changed.
int bandb_root_dual_reductions(MipBnbContext *ctx, const int *redundant_rows, int *active_row_count,
                               RootDualWork *work, double *lower, double *upper, int *int_changed);

#endif
