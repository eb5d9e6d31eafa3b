// One pass of integer bound tightening over the integer columns, at the root or at a node: the
// bounds each column's rows and the objective under the cutoff imply (column_implied_bounds.h),
// rounded to integers with the margin max(10 inttol, 1e-4) so that a bound a hair above an
// integer is not pushed past it, moved to the values the column's multiple rule allows, and
// recorded where they hold (int_tightening_records.h); a 0-1 column that became fixed has its
// implications walked. A column whose rows are all redundant is moved to the bound its objective
// coefficient prefers, and after the loop, on request, dual fixing (dual_fixing.h) moves every
// column that the objective and its rows agree on. Columns of nonlinear rows are never touched.
#ifndef MIP_INT_TIGHTENING_PASS_H
#define MIP_INT_TIGHTENING_PASS_H

#include "mip/analysis/int_multiple_rule.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/implied_int_bounds.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/propagator_family.h"
#include "mipdata/conflict_graph.h"

// What one pass works with besides the context. lower and upper are the double bounds of every
// column the activity sums were built with (kept up to date for global changes); rhs null means
// node.row_rhs. redundant_rows (optional): per row, above 0 for a row that can never be
// violated; active_row_count (one int per column, needed with it) receives each treated
// column's rows not so marked, -1 for the others. rules and graph may be null; queue (ncols
// ints) is needed for the walk. lower_node_of and upper_node_of (per integer position, zeroed
// by the caller) let non-binary columns be tightened below the root. entry_codes (one int per
// entry of the longest row) turns on the equality-row pass (int_equality_rows.h) after the
// column loop; rules then receive the multiple rules it finds at the root.
struct IntPassInput {
  int node = -1;
  int strict = 0;
  const double *rhs = nullptr;
  const int *redundant_rows = nullptr;
  int *active_row_count = nullptr;
  double *lower = nullptr;
  double *upper = nullptr;
  MultipleRules *rules = nullptr;
  const ConflictGraph *graph = nullptr;
  int *queue = nullptr;
  int *lower_node_of = nullptr;
  int *upper_node_of = nullptr;
  int *entry_codes = nullptr;
  // 0 leaves the dual section out whatever the settings say.
  int dual_rules = 1;
};

// The pass (bit 0x2 of settings.prelevel_tree enables the loop, bit 0x80 the walk, bit 0x20 with
// redundant_rows and dual_rules the dual fixing). Returns -1 when a column's bounds cross (the
// node, or at the root the problem, is infeasible), else 0 when nothing was recorded and a positive
// count when something was; *error receives 2001 or 2015 from the recording (the pass then stops
// with 0).
int bandb_int_tightening_pass(MipBnbContext *ctx, const IntPassInput &in, int *error);

// The pass's per-column steps (implied bounds, link record, rounding, multiple rule, recording)
// for the integer columns among cols[0..count-1] (stored row entries: plain indices are taken),
// without the redundant-row rule and the walk. Returns 0, or -1 when a column's bounds cross;
// *result rises as in the recording, *error receives 2001 or 2015 from it.
int bandb_retighten_row_columns(MipBnbContext *ctx, const IntPassInput &in,
                                const IntRecordTarget &t, int count, const int *cols, int *result,
                                int *error);

// The same as a member of the propagator family for call.column, the bounds in
// call.implied_lower and call.implied_upper. The caller applies them: they count as found only.
int bandb_implied_int_bounds_run(const MipView &view, PropagatorCall &call);

#endif
