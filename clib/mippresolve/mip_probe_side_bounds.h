// Strengthening from one side's bounds of a column k after both sides of a binary probe of j
// (mippresolve/mip_probe_column.h): when the side fixed k at a value strictly inside k's snapshot
// range, k's rows are read again over the snapshot arrays (every column's bounds outside the
// probe, which are permanent) for the bounds they imply on k; bounds that tighten are kept for
// good, and a column whose bounds then meet is removed. With pass flag kProbeMergeBounds, a column
// k in [0, h] that the down side fixes at 0 satisfies x_k <= h x_j; it joins a variable-upper-bound
// row x_q <= u_q x_j of j (class 12, tightening mode above 1) as x_q + x_k <= (u_q + h) x_j, or a
// class-19 switch row of j, instead of a row of its own. A column the side fixes at its upper
// bound u > 1 is first complemented (x_k = u - x'), so that the side fixes it at 0.
//
// The merge is tried only when no row of k holds j and no switch row of k has another binary
// whose implication recorded for this side bears on the row; the rows that stop it get the side's
// row mark (kProbeUpSideMark, kProbeDownSideMark) and join the probe's row list, and a row marked
// for the side stops the next column's merge at once.
#ifndef PRESOLVE_MIP_PROBE_SIDE_BOUNDS_H
#define PRESOLVE_MIP_PROBE_SIDE_BOUNDS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "presolve/lp_presolve_context.h"

constexpr int kProbeMergeBounds = 0x100;  // a MipProbeRequest::pass_flags bit

constexpr int kProbeUpSideMark = 0x2;  // bits of the probe's row marks
constexpr int kProbeDownSideMark = 0x4;

// The side's bounds of column k (side_lower, side_upper), with k itself at its snapshot in the
// context; `side` describes the probe of j (side.k is j) and holds the snapshot. Returns 0
// nothing the caller must know (bounds may have been tightened for good), 1 k was fixed and
// removed, 2 k joined a row of j, 3 out of memory. *complemented is set when k was complemented
// (bounds of k read before then are in the old terms).
int mipprobe_apply_side_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                               const MipPresolveTolerances &tol, const ProbeSideRows &side, int k,
                               double side_lower, double side_upper, int pass_flags,
                               bool *complemented);

#endif
