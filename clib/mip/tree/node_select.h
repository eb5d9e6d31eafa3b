// The choice of the node solved next: the dive goes on with the best child of the last
// branching when one is clearly best, the other children wait in the dive list or on the
// set-aside stack (each holds at most four nodes), and the heap gives the next node when both
// are empty or the tree search asks for a flush. dive_list[0] is the dive list, dive_list[1]
// the set-aside stack; nodes in either carry kNodeInDive.
#ifndef MIP_NODE_SELECT_H
#define MIP_NODE_SELECT_H

struct MipBnbContext;

// Makes the chosen node cur_node (the former one last_node) and sets *load_basis when its stored
// basis must be loaded before it is solved (else the model's current basis serves). Returns 0,
// or 2001 when a heap operation failed or nothing was left to choose.
int bandb_select_next_node(MipBnbContext *ctx, int flush, int *load_basis);

// With an integral objective over integer columns: the greatest common divisor g of the
// objective coefficients of the columns not yet fixed (the scan stops once g is no larger than
// the objective step). *gcd receives g; returns 1 when g exceeds the objective granularity.
int bandb_objective_gcd_test(MipBnbContext *ctx, double *gcd);

#endif
