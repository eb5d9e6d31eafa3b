// The implications of a probe of a binary column x turned into reductions (the probing driver,
// mippresolve/mip_probing.h, calls this right after the probe while x is unfixed and has rows):
// - a set packing row of x whose right-hand side meets its extreme activity fixes its columns
//   and goes;
// - x's set packing rows of more than 50 terms, which the probe does not walk, give implications
//   of their own; a column both sides of x force to one value is fixed and removed;
// - every implication no set packing row shared by x and the implied column already expresses
//   becomes a conflict-graph edge (when there is a graph);
// - the rows all of whose literals one side of x makes 0 (set packing rows counted literal by
//   literal over the implied columns' rows; class-6 rows through their large coefficient) are
//   handed to the lifting of x (mippresolve/mip_probe_lifting.h), with MipProbeWork::lifting.
// Implication bits (MipProbeWork::implication_bits): kImplUpAtZero the up side fixes the column
// at 0, kImplUpAtOne at 1, kImplDownAtZero and kImplDownAtOne the same for the down side.
#ifndef PRESOLVE_MIP_PROBE_IMPLICATIONS_H
#define PRESOLVE_MIP_PROBE_IMPLICATIONS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// `work` holds the implication list and bits (its count is updated), the row marks (zero on
// entry and on return) and the lifting state. Returns 0 nothing changed, 1 something changed (also
// when x itself was removed), 3 out of memory, -1 infeasible.
int mipprobe_apply_implications(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, int x, MipProbeWork *work);

// Fixes every column of set packing row r (class 3 or 15) at its extreme when the row's
// right-hand side meets the extreme activity, then deletes the row. 0 nothing done, 1 fixed and
// deleted, 3 out of memory, -1 infeasible.
int mipprobe_forcing_packing_row(MipPresolveContext *ctx, PresolveCounters *counters,
                                 const MipPresolveTolerances &tol, int r);

#endif
