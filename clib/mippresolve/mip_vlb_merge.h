// The merging of the variable lower bounds of a continuous column P: two-column rows that say
// P >= r y or P >= r (1 - y) for binaries y (the literal l = y or 1 - y is 1 forces P up to r).
// The other rows of those binaries, read as rows over the literals, show what the bounds imply
// together:
//
// - a row that makes at least k of its literals 1 (a cover, or an exactly-one equation with
//   k = 1) gives lb(P) >= the k-th smallest of their ratios; the bounds of ratio at most lb(P)
//   then say nothing and their rows go, and the others read P >= lb + (r - lb) l;
// - a row in which a literal l at 1 forces at least k of the others to 1 makes l's bound
//   redundant when its ratio is at most the k-th smallest of theirs; those others keep their
//   rows from then on (they are pinned), so that no two bounds are dropped on each other's
//   account;
// - an exactly-one equation over literals folds their bounds into one row
//   P >= base + sum (r - base) l (base lb(P), or 0 below 0.1), scaled so that the smallest
//   coefficient is at most 1.
//
// Each of these keeps the set of feasible points. When they change nothing and two or more of
// the binaries have no role but their bound (every other row of theirs is an inequality their
// literal at 1 relaxes, and their cost does not rise with the literal), the literal of each can
// be raised as far as P allows in an optimum, so equal ratios become one literal (l_m = l_rep)
// and the rest a chain P >= r1 l1 + (r2 - r1) l2 + ... with l2 <= l1, l3 <= l2, ...; every point
// of the new rows satisfies the old ones. The chain needs free slots in the binaries' columns:
// when they are short the step asks for them (the context's space requests) and leaves the
// chain for the call after the room was made.
//
// No step pushes a record: the deleted rows are implied by the rows that stay, and the rewritten
// rows imply the rows they replace.
#ifndef PRESOLVE_MIP_VLB_MERGE_H
#define PRESOLVE_MIP_VLB_MERGE_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// P >= ratio * y, or P >= ratio * (1 - y) when complemented, written in row `row` (-1 once the
// row was deleted).
struct MipVlbRecord {
  int col;
  int row;
  double ratio;
  bool complemented;
};

// Scratch the caller keeps between calls, sized by mippre_vlb_merge_begin.
struct MipVlbMergeWork {
  std::vector<int> record_of;     // per column: record position + 1 while P is merged, else 0
  std::vector<uint8_t> row_seen;  // per row, likewise
  std::vector<int> rows;          // the other rows of the records' binaries
  std::vector<uint8_t> pinned;    // per record: its row supports a dropped bound
  bool rewritten = false;  // a row of this call holds entries only the column-wise copy lists
};

void mippre_vlb_merge_begin(const MipPresolveContext *ctx, MipVlbMergeWork *work);

// Merges the bounds of `records` (two or more, on distinct binaries) of continuous column P;
// rewritten rows join `row_done`. Returns 1 when the model changed, else 0.
int mippre_merge_variable_lower_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                                       const MipPresolveTolerances &tol, int P,
                                       std::vector<MipVlbRecord> *records,
                                       std::vector<uint8_t> *row_done, MipVlbMergeWork *work);

#endif
