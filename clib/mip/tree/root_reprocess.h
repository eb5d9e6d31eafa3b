// Root re-processing: once in a tree search, when on a granular objective the best bound has
// come within one objective step of the incumbent, the search goes back to the root and repeats
// there what the root driver does after a relaxation, with every cut the pool holds now: the
// root relaxation solved again and its basis stored again, the best bound raised, an integral
// point offered (else the rounding heuristic), the reduced-cost data refreshed, global fixing,
// dual row fixing and node preprocessing, and cut rounds at the root while they keep changing
// something. The working model then goes back to the node it stood at, with the basis it had.
#ifndef MIP_ROOT_REPROCESS_H
#define MIP_ROOT_REPROCESS_H

struct MipBnbContext;

// The tree search's trigger: a granular objective, no independent blocks, the tree cut level's
// objective-cut bit, a linear model, and the rounded best bound within one objective step of the
// incumbent (or, with use_cutoff_obj above 1, of the user cutoff): only the last level below it
// is left to search.
bool bandb_root_reprocess_wanted(const MipBnbContext *ctx);

// Re-processes the root (see above). *root_settled becomes 1 when the root relaxation is
// infeasible or cut off, when its point is integral and stands as the incumbent, or when global
// fixing or node preprocessing proved the root infeasible; else 0. With independent blocks or a
// nonlinear model nothing runs and *root_settled keeps its value. The model comes back to the
// current node on every exit (to the nearest live ancestor when the way back conflicts with the
// new global bounds: the conflicting subtree is deleted). Returns 0 or an error (2001, 2015,
// 2016, 2017, 2023, or a code of the routines it runs); nothing is done when the saved basis
// cannot be allocated.
int bandb_root_reprocess(MipBnbContext *ctx, int *root_settled);

#endif
