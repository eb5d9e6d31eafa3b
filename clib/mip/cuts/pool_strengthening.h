// The pass that keeps the cut pool tight between separation rounds: under the current column
// bounds it finds cuts that cannot be satisfied, lists the cuts the bounds make redundant,
// derives column bounds from the cuts and strengthens the coefficients and right-hand sides of
// integer columns; the application of one derived bound; and the fractional parts of a point.
//
// Where a cut holds. Bounds derived and coefficients strengthened from the bounds of a node
// hold only in that node's subtree, and the pool's cuts hold in the whole tree. So both happen
// only at the root (cuts.cut_node_depth 0), whose bounds are global; below the root the pass
// only reports cuts the node's bounds cannot satisfy (the node is infeasible) and lists the
// redundant ones (taking a cut away never cuts off a point).
#ifndef MIP_POOL_STRENGTHENING_H
#define MIP_POOL_STRENGTHENING_H

struct MipBnbContext;

// One pass over the pool's cuts; pinned, excluded and clique cuts, objective cuts (type 10) and
// cuts of sense other than 'L' and 'G' are skipped. remove_redundant: the listed redundant cuts
// are deleted and their number added to *removed_count; tighten_bounds: bounds the cuts imply
// are applied. *out receives 0. Returns -1 when some cut cannot be satisfied under the current
// bounds or a derived bound crosses the column's other bound (or its implications conflict),
// 1 when a cut changed or a derived bound changed the relaxation, else 0.
int divbandb_strengthen_pool_cuts(MipBnbContext *ctx, int remove_redundant, int tighten_bounds,
                                  int *out, int *removed_count);

// Applies one derived bound: which[0] = j gives value[0] as a new upper bound of column j, ~j a
// new lower bound. `n` is 1. `scratch` (room for n ints, may be null) serves the implications of
// a fixed binary. *changed receives 1 when a bound of the working model moved. Integer bounds go
// through the node code's change records; nothing is applied below the root. Returns -1 when the
// bound crosses the other one by more than the tolerance or the implications of a fixing
// conflict, k + 1 when the change fixed the column and its implications fixed k more, else 1.
int divbandb_apply_cut_bounds(MipBnbContext *ctx, int n, const int *which, const double *value,
                              int *scratch, int *changed);

// For each integer index i (column c = its column): out[i] = 0 when status[c] < 0, else the
// fractional part of point[c] with the sign of the value.
void divbandb_fractionalities(const MipBnbContext *ctx, const double *point, float *out,
                              const int *status);

#endif
