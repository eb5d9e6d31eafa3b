// The root box of the global box loop: which variables may be branched on, the limit on very
// wide bounds, the box itself with the incumbent or the start point in it, its check against the
// variable bounds the model started with, the first constraint propagation over it, and where it
// goes (the open boxes, or the incumbent boxes when the incumbent already closes the gap).
#ifndef GLOBAL_GOP_ROOT_BOX_H
#define GLOBAL_GOP_ROOT_BOX_H

#include <vector>

struct GopSearchState;
struct SolverModel;

// flags[j] := 1 for every column of `om` with a nonlinear entry in a row or in the objective's
// nonlinear part, else 0 (one per variable of its variable table).
void gopbbman_branch_candidates(const SolverModel *om, std::vector<int> *flags);

// Limits [*lb, *ub] to L: the lower bound rises to -L when -L lies in the range, then the upper
// bound falls to L when L does.
void gopbbman_limit_bounds(double *lb, double *ub, double L);

// The bound limit of the root box (ZK_IPARAM_GOP_BNDLIM_MODE 2) on Omodel's variable table and
// column bounds: the branching candidates and integer variables of a system of equations (or of
// an integer model without incumbent) to ZK_DPARAM_GOP_BNDLIM (1e6 at most for integers while the
// relaxed attempts are on), with an incumbent each side of a candidate only when the incumbent
// lies inside it.
void gopbbman_limit_root_bounds(GopSearchState *state);

// Everything between the initial solution search and the first pass of the box loop. *ended :=
// 1 when the root box was proven to hold no feasible point (the search then goes to its end
// without a box). Returns 0 or the code that ends the search.
int gopbbman_root_box(GopSearchState *state, int *ended);

#endif  // GLOBAL_GOP_ROOT_BOX_H
