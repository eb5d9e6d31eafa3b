// The reduced costs of a branched node's relaxation over the global box. With the relaxation's
// row duals y and reduced costs d (c = y A + d), every point that satisfies the rows the duals
// belong to has c x = y A x + d x >= y b + d x, and y b is the relaxation's objective z less
// sum_j d_j x*_j at its own point x*. The node's bounds enter only through d, so the same y b
// bounds the objective over the global box: y b + sum_j d_j bound_j, bound_j the global bound
// d_j points at. The argument needs every row with a dual to hold everywhere: a cut that holds
// only in the node's subtree (a local cut or a branching row) would carry its dual into points
// outside that subtree, so a relaxation with such a row active is not used.
#ifndef MIP_SAVED_RELAXATION_H
#define MIP_SAVED_RELAXATION_H

struct MipBnbContext;

// Notes, beside the node's saved reduced costs (ctx->branch.saved_redcost, read from the working
// model's last solve), the dual value y b of that solve and whether it holds over the global
// box. Runs only while settings.root_tightening is on (node fixing reads it then alone); else
// the note says the value does not hold.
void bandb_note_saved_relaxation(MipBnbContext *ctx);

// The bound of the noted relaxation over the current global bounds (integer columns at their
// integer bounds), minimising sense. False when there is none, it does not hold globally, or a
// bound the sum needs is infinite.
bool bandb_saved_relaxation_bound(const MipBnbContext *ctx, double *bound);

#endif
