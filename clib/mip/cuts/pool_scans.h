// The two looks at the cut pool that the separation dispatcher takes at the start of every call:
// the list of the pool's clique cuts, which the GUB cover separator reads as generalized upper
// bounds, and, for each column with a variable upper bound, the best small binding pool cut that
// ties the column to its bounding binary, which the separators that substitute variable bounds
// read. Both work on the pool's own lists, never on the model's rows.
#ifndef MIP_POOL_SCANS_H
#define MIP_POOL_SCANS_H

struct CutStatistics;
struct MipBnbContext;
struct SeparationWorkspace;

// Lists in ws->clique_cuts (and their total length in ws->clique_cut_nnz) the pool cuts flagged
// kCutFlagClique whose sense is not 'E', in pool order. Cuts that take no part in the pool's
// passes (kCutFlagExcluded, among them every local cut) and cuts marked for removal are not
// listed. Nothing changes when the pool is empty, when no clique cut has been added in the solve
// so far (the MIP solution's clique counter plus stats->clique_cuts is 0) or when no cut
// qualifies; when the list cannot be allocated it is left empty. `scratch` holds as many ints as
// the pool has cuts.
void divbandb_collect_clique_cuts(MipBnbContext *ctx, SeparationWorkspace *ws,
                                  const CutStatistics *stats, int *scratch);

// For each column c with a variable upper bound (ws->vub_link[c] >= 1) finds the best binding
// pool cut (|slack| at most max(1e-6, bound_round_tol) in `slacks`, whose entry m + k is pool cut
// k of m model rows) of 3 to 10 entries, active, not 'E', of type flow, disaggregation, flow
// path or implied bound, in which c can push the activity up and the binary of c's link (or of
// the context's branching link, ctx->branch.col_partner) pulls it down: the shortest, on equal
// length the one of smaller score. ws->pool_binary_marks[c] then holds -(k + 1) when c's bound
// by its link is tight at the point x, +(k + 1) when not, 0 for none. Without cuts or without
// the context's links nothing changes. best_length, best_score and best_cut are scratch of one
// entry per column; ws->col_list (one int per column, zero on entry) is used and left zero.
void divbandb_mark_pool_binaries(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                 const double *slacks, int *best_length, double *best_score,
                                 int *best_cut);

#endif
