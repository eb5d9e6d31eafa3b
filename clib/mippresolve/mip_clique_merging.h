// Clique merging of the MIP presolve (the pass logged "sg2"), over the packing rows of
// mippresolve/mip_gub_rows.h.
//
// Phase 1 merges stars of two-literal packing rows: when one literal t is in packing rows with
// five or more partners k and nothing else, those rows become the one row
// s t + sum of the k <= s (s the number of rows), which holds for binaries exactly when every
// pair row holds; equations become s t + sum of the k = s. Phase 2 hands every short packing row
// p to the overlap merge: a packing row that holds all of another's literals makes one of them
// redundant (an equation among them fixes the literals the other holds beyond it), and a set of
// packing rows grown around p in which every literal of their union U lies in the same number w
// of rows, with fewer than 2w rows, says that any two literals of U share a row, so U is a
// clique and one row over U replaces them. Equations are merged only with equations; a set of m
// equations with m not a multiple of w cannot all hold (their sum says w times the sum over U
// equals m), which proves the model infeasible. At level 2 a set of m >= 2w inequalities, w not
// dividing m, gives the aggregated row "at most floor(m / w) literals of U are 1" in place of one
// of its pair rows, whose pair joins another pair row of the set sharing a literal (o + s:
// 2 a + b + c <= 2 holds for binaries exactly when both pairs do), so the model's binary points
// stay the same; these rewrites take free slots, reserved first, and are made whole or not at
// all.
//
// Every entry a merged row gains takes the slot that a row deleted with it held in the same
// column, so a merge needs no room (the aggregated rows excepted); the pass rebuilds both copies when it changed something. A
// row rewritten in a call is not read again in that call.
#ifndef PRESOLVE_MIP_CLIQUE_MERGING_H
#define PRESOLVE_MIP_CLIQUE_MERGING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The presolve level bit that puts this pass and the cover rows into the clique block (beside
// the clique bit; off by default: on the public files it reduced only bell5, by four rows, which
// then took more nodes).
constexpr int kMipLevelCliqueMerging = 0x8000;
// The level bit of the star phase; it is the bit of the variable-bound group as well.
constexpr int kMipLevelCliqueStars = 0x100;

// The tag of the fixings of the containment step on the stack's call-site trail.
constexpr int kCliqueContainmentTag = 428;

// A star needs this many pair rows.
constexpr int kStarRows = 5;
// Rows a grown set of packing rows may list.
constexpr int kMergeRowList = 100;
// Packing rows with more entries than this are not grown.
constexpr int kMergeRowEntries = 20;

// The pass. `stars`: phase 1 runs (the force flag also runs it, and skips phase 2); `level` 0
// skips phase 2 (the model is the one the pass last found nothing in), 1 and 2 run it, 2 with the
// aggregated rows. The row
// classes must be current. Returns 2 when something changed, 0 when nothing did, -1 when the
// model is infeasible, 3 when a record or a rebuild found no room; changes made before a final
// result stay.
int mipgub_clique_merging_pass(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, int stars, int level, int force);

#endif
