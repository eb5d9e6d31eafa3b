// Objective branching: after strong branching at the root, the child bounds it measured become
// objective information. With an objective of one column y (coefficient G) a binary candidate
// x_j whose down child bounds the objective by L and whose up child by U gives the two-column
// cut G s y - (U - L) x_j >= L - s k ("BOBJ"; s the objective sign, k the constant), the bounds
// rounded to the values an integer-feasible objective can take. With an objective of several
// columns, when both children of the chosen column raise the bound by more than one per cent,
// the best bound rises to the smaller of them and the objective cuts follow it.
//
// Only children that were solved (or gave a valid bound) count: a child the walk dropped says
// nothing about its side, so a candidate needs both children for the cut and the chosen column
// both for the bound.
#ifndef MIP_OBJECTIVE_BRANCHING_H
#define MIP_OBJECTIVE_BRANCHING_H

#include <vector>

struct MipBnbContext;
struct SbLogEntry;

// The step at a node of depth `depth` whose relaxation objective is z (model sense), with the
// strong-branching log and the chosen branching column. Returns 0 (nothing added), 1 (the "BOBJ"
// cut was added) or the non-zero outcome of the objective cuts after the bound rose; the caller
// grows the work arrays and solves the node again on a non-zero result. *err receives an error
// of the objective cuts (the result is then 0).
int node_objective_branching(MipBnbContext *ctx, const std::vector<SbLogEntry> &log, int column,
                             double z, int depth, int *err);

#endif
