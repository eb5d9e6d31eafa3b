// The variable-bound pass of the MIP presolve ("sp3"): it visits the binary columns and reads
// their two-column rows (rows with exactly two live entries).
//
// - A two-column equation t P + q z = b of a binary P and an integer z of range at least 2 lets
//   z take only the two values b / q and (b - t) / q. A value that is not whole or lies outside
//   z's bounds is dropped: with neither left the model is infeasible, with one left z is fixed
//   there and removed, with both z's bounds become the two values and, when they lie two or more
//   apart, z is written as lo + (hi - lo) z' with z' a 0-1 column.
// - A binary P in exactly one two-column inequality whose right-hand side equals P's coefficient
//   there (x + 5 P <= 5) is complemented, P = 1 - P', so that the row reads as a variable upper
//   bound x - 5 P' <= 0.
// - A variable upper bound x <= ub(x) P with lb(x) = 0 (so P = 0 forces x = 0) lowers ub(x)
//   through P's other rows: in a row that P and x both push the same way, x can reach no more
//   than what the row leaves at P = 1 (never below 0, as P = 0 stays open to x = 0).
// - With the forcing-pair switch, the pairs of forcing rows of P tighten one another first
//   (mippresolve/mip_forcing_row_pairs.h); when they change nothing the two steps above follow.
// - With the aggregation switch, two or more variable upper bounds of P become one row
//   (mippresolve/mip_vub_aggregation.h); a column its filter drops is left alone for the rest of the
//   call.
// - With the merge switch, a continuous column's variable lower bounds on binaries are merged
//   through the binaries' other rows (mippresolve/mip_vlb_merge.h). The free slots a merge asks for
//   are made after the sweep and the sweep runs again, a bounded number of times; requests left
//   then are dropped.
// - With the unbounded-column switch, a >= row of P that gives x no bound and has a single
//   continuous column of infinite contribution to its greatest activity gives that column the
//   bound its rows imply (below 1e6).
// - With the switched-column switch, the columns a row of binary P forces to 0 at P = 0 leave
//   P's other rows that only repeat the switch (mippresolve/mip_switched_columns.h); P is then left
//   for the rest of the call.
// - With the bound-row switch, a closing sweep takes the columns a bound row sum c x <= d s
//   bounds out of the rows that a binary switches for s (mippresolve/mip_bound_row_aggregation.h).
// - With the general-integer switch, a general integer P >= 0 switched off by a binary c
//   (P <= ub(P) c), held below an integer d (P <= d) and followed by it while c is on
//   (d <= P + q (1 - c), a row of integers) takes one of two steps. When d is pushed down by the
//   objective and by all its other rows, and lb(d) <= lb(P), the row P <= d becomes the equation
//   P = d: some optimum lowers d that far. Otherwise P is 0 (c = 0) or d (c = 1) at every
//   feasible point, so it needs no integrality of its own and becomes continuous.
//
// Only the fixings and transformations leave records; a tightened bound needs no undo. Rows are
// read from their live entries, not from their class, which other passes may have left behind.
#ifndef PRESOLVE_MIP_VARIABLE_BOUNDS_H
#define PRESOLVE_MIP_VARIABLE_BOUNDS_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_forcing_row_pairs.h"
#include "mippresolve/mip_switched_columns.h"
#include "mippresolve/mip_vlb_merge.h"
#include "mippresolve/mip_vub_aggregation.h"
#include "presolve/lp_presolve_context.h"

// The presolve level bit that turns the merging of variable lower bounds on (off by default).
constexpr int kMipLevelLowerBoundMerge = 0x80000;

// A row of a general integer column and the other column it names there.
struct MipColumnRow {
  int row;
  int col;
};

// Kept by the caller between calls, so that a call allocates only when the model grew.
struct MipVariableBoundWork {
  std::vector<uint8_t> row_done;  // rows a step of this call has used up
  MipForcingPairWork pairs;
  std::vector<uint8_t> col_marks;  // columns an aggregation filter dropped
  std::vector<MipVubEntry> bounds;
  bool aggregated = false;                 // a row of this call holds moved entries
  std::vector<MipVlbRecord> lower_bounds;  // of the continuous column being visited
  MipVlbMergeWork merge;
  std::vector<int32_t> col_requests;  // the context's space requests when it brings none
  std::vector<uint8_t> bound_row_marks;
  std::vector<uint8_t> switched;  // columns taken out of a binary's switch rows in this call
  // Of the general integer column being visited: its rows P <= ub(P) c with c, its rows P <= d
  // with d, and its rows of three integer columns.
  std::vector<MipColumnRow> switch_rows, follower_rows;
  std::vector<int> triple_rows;
};

// The steps a call may take besides the links, the complements and the bound tightening.
struct MipVariableBoundOptions {
  bool forcing_pairs = false;
  bool aggregate = false;
  bool merge_lower_bounds = false;
  bool aggregate_bound_rows = false;
  bool switched_columns = false;
  bool bound_unbounded_columns = false;
  bool general_integers = false;  // visit the general integer columns too
};

// One sweep over the columns, repeated while merges wait for room that could be made. Returns 0
// nothing changed, 1 something changed, -1 the model is infeasible (a binary–integer link leaves
// its integer no value), 3 a record push failed or the matrices found no room when they were
// compacted after entries were dropped, 4 or 5 when the progress callback or the time limit of
// `counters` stops a sweep (asked before each column, mippresolve/mip_pass_loop.h).
int mippre_variable_bound_pass(MipPresolveContext *ctx, PresolveStack *stack,
                               const MipPresolveTolerances *settings, PresolveCounters *counters,
                               const MipVariableBoundOptions &options, MipVariableBoundWork *work);

#endif
