// GUB cover cuts: lifted cover inequalities of knapsack rows whose binaries are also tied by
// generalized upper bounds (sets of binaries of which at most one is 1: set-packing rows and the
// clique cuts of the pool). Each candidate row's binaries are split into disjoint GUB parts, a
// cover is chosen among the binaries at or near 1 and lifted part by part with a dynamic program
// that allows at most one binary of each part at 1. Cuts carry the tag "GUB".
#ifndef MIP_GUB_COVER_CUTS_H
#define MIP_GUB_COVER_CUTS_H

struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// Bit of BbLpData::row_flags set by the separator (never cleared): two of the row's free binaries
// lie in one GUB, so the row is worth a GUB cover.
constexpr int kRowGubOverlap = 0x100000;

// One pass over the candidate rows (kRowManyPackingColumns, not of class 10 or 18) at the point x
// within the workspace's bounds and residual right-hand sides; the GUBs are the set-packing rows
// (classes 3 and 15) and the workspace's listed clique cuts of the pool that hold in the whole
// tree. Each violated cut is strengthened (tag "GUB1" from the row as written, "GUB2" from the
// reversed side of an equation) and goes to the add-cut routine with `room`, the cut counter,
// the context's zero_tol and the workspace's residual right-hand sides. The lifting tables of a row
// are sized by the parts it builds, at most 2d + 1 entries each (d = 1000 at the root, 100 in the
// tree or when a GUB is longer than 5000). Returns the number of cuts added (a refusal of the pool
// ends the pass), or -1 when working storage could not be obtained.
int cutgen_gub_cover_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, int room,
                          int *cut_count, double min_violation);

// The GUB covers as a member of the separator family (separator_family.h), when the pass has GUB
// rows (workspace clique cuts or set-packing rows), is not resumed, has room left past the
// reserve and the dispatch flag: the covers with that room and the GUB tolerance; their result
// goes to call.gub_result and a positive one to *dispatch_count and the GUB cut count. Returns 0.
int cutgen_gub_cover_run(const MipView &view, SeparatorCall &call);

#endif
