// The phases of the global branch and bound that the library does not have yet, and the part of
// its termination that the search needs meanwhile. A pass of the box loop that keeps its box
// after propagation has nothing to bound, search or split it with: the search then stops at
// that box, proves nothing more, and says so by its code (2038, the model cannot be solved by
// the global solver); its status is the one the search reached (8 or 5 for an incumbent, a
// local optimum or a feasible point, else 12, unknown). Boxes the loop settled before (dropped
// by their floor or by propagation, stored as optimal) are settled soundly.
// Answers settled before the box loop (a solved system of equations, an unbounded or an
// infeasible model) are reported as they were proved.
#ifndef GLOBAL_GOP_PHASES_STANDIN_H
#define GLOBAL_GOP_PHASES_STANDIN_H

struct GopSearchState;

// The code of a search that reached a box it cannot settle.
constexpr int kGopBoxSearchMissing = 2038;

// Stands in for the rest of a pass after propagation (the bound of the box, its local search,
// pruning and branching): the loop ends unfinished (flg_gopbandb_fin 0). Returns 2038.
int gop_box_pass_standin(GopSearchState *state);

// Stands in for the final settlement of the termination: the gap of a known incumbent, the
// global-optimality test, the status rule (1 proven, 4 or 15 as a check found, 3 for a search
// that finished without any incumbent over linear relaxations, else the status last written)
// and the global record's status, best bound, gap and incumbent count. A clean finish over a
// relaxation that is not linear becomes 2038. The final choice among incumbent boxes, the final
// floor of equation solving, the reset of the operation model, the summary texts and the
// saved-bound arrays are not done.
void gop_termination_standin(GopSearchState *state);

#endif  // GLOBAL_GOP_PHASES_STANDIN_H
