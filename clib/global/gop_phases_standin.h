// The phases of the global branch and bound that the library does not have yet, and the part of
// its termination that the search needs meanwhile. The initial solution search, the local MINLP
// search, the root box with its first propagation and the box loop are missing: a search that
// reaches them has searched no box, so it proves nothing and finds nothing, and says so by its
// status (12, unknown) and its code (2038, the model cannot be solved by the global solver).
// Answers settled before the box loop (a solved system of equations, an unbounded or an
// infeasible model) are reported as they were proved.
#ifndef GLOBAL_GOP_PHASES_STANDIN_H
#define GLOBAL_GOP_PHASES_STANDIN_H

struct GopSearchState;

// The code of a search that reached the missing box search.
constexpr int kGopBoxSearchMissing = 2038;

// Stands in for the initial solution search, the local MINLP search, the root box and the box
// loop: no box is searched, the loop does not finish (flg_gopbandb_fin 0). Returns 2038.
int gop_box_search_standin(GopSearchState *state);

// Stands in for the final settlement of the termination: the gap of a known incumbent, the
// global-optimality test, the status rule (1 proven, 4 or 15 as a check found, 3 for a search
// that finished without any incumbent over linear relaxations, else the status last written)
// and the global record's status, best bound, gap and incumbent count. A clean finish over a
// relaxation that is not linear becomes 2038. The final choice among incumbent boxes, the final
// floor of equation solving, the reset of the operation model, the summary texts and the
// saved-bound arrays are not done.
void gop_termination_standin(GopSearchState *state);

#endif  // GLOBAL_GOP_PHASES_STANDIN_H
