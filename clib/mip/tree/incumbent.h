// The one door through which every integer-feasible point found anywhere in branch and bound is
// offered: acceptance against the incumbent and the user cutoff, the new cutoff that prunes
// later nodes, the published solution, the callbacks and the pruning of the held nodes.
//
// Senses: the cutoff (incumbent_obj) and the best bound are kept in the internal minimising
// sense, incumbent_user_obj and cutoffobj in the model's own sense (s = lpdata.obj_sign).
#ifndef MIP_INCUMBENT_H
#define MIP_INCUMBENT_H

#include "mip/context/candidate_check.h"
#include "mip/context/incumbent_state.h"

struct MipBnbContext;
struct SolverModel;

// Offers x (a full primal point of the working model) with its objective (model sense). This is
// the one road to the incumbent for the search and for every heuristic: a point that is not better
// than the incumbent, lies above the user cutoff, or fails bandb_check_candidate is refused; a
// point that is no improvement found at `node` closes that node. A
// point whose integer columns all lie within the integrality tolerance of integers is taken at
// those integers (a column flagged for strict integrality only within 1e-12), with the objective
// there, when it passes the check so and its objective does not get worse (the offered
// objective must be the linear objective of the search at x); else, when its integer columns lie
// within the tolerances of their integers but not at them, as its completion at those integers
// (integer_completion.h), with the objective there, refused when they have no continuous part;
// else, or when the completion cannot be made, as it is.
// `node`: where it was found, -1 none (the held nodes are then pruned later by the caller).
// A point judged at its completion, or one the check refuses, closes its node only when every
// integer column is fixed by the node's bounds or the node's bound reaches the cutoff: otherwise
// a point at other integers may lie below the node, the node stays open and *node_closed (when
// given) receives false, so that the caller branches on it; true when the node closed (false
// with `node` -1).
// `log_progress`: write a progress row for a new incumbent. `fix_after`/`fix_arg`: run node
// fixing on the global bounds after an accepted point. `time_limit`: handed to the progress
// callback (-1 none). *error receives 0, 2023 (the MIP callback or the progress callback asked
// to stop), 2017 (time limit) or a pruning failure; the incumbent is stored before any callback
// runs, so it survives an interrupt. Returns the fixing result (fixings, -1 infeasible), else 0.
int bandb_new_incumbent(MipBnbContext *ctx, const double *x, double objective, int node,
                        int log_progress, int fix_after, int fix_arg, double time_limit, int *error,
                        int location, bool *node_closed = nullptr);

// Whether the branch-and-bound search must branch at a node whose relaxation point x has every
// integer column within the integrality tolerance: x fails the candidate check only at its
// integers (kFailsAtIntegers). Then the columns of list[0 .. count) whose values are not whole
// are moved, in their order, to its front, and their number is returned; else 0, the list as it
// was.
int bandb_inexact_integer_columns(MipBnbContext *ctx, const double *x, int *list, int count);

// The cutoff that a point of objective w (minimising sense, already lowered to the user
// cutoff) leaves: w less the smallest improvement that counts, less a relative tolerance, and
// for a granular objective the largest lattice value below w. Never above `cutoff`.
double bandb_cutoff_after(const MipBnbContext *ctx, double cutoff, double w);

// Removes every open node (heap, dive list, set-aside stack) whose bound reaches the cutoff or
// lies above the user cutoff, with the finished ancestors left without children. Returns 0 or
// the error of a removal (2001, 2015).
int bandb_prune_open_nodes(MipBnbContext *ctx);

#endif
