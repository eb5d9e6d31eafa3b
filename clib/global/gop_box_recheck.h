// The candidate of one box of the global box loop after its local search: when the search found
// no point, the re-optimization attempts of the box loop try for one (after a numerical error,
// at the search's first box with a refitted bound limit, from a relaxed copy of the operation
// model); a found point is re-optimized in a thin box around it on a copy of the input model,
// checked there against the input model's rows (and, on request, rigorously by interval
// arithmetic), its objective enclosed by interval arithmetic, and dropped when it lies below the
// box's floor. A remaining candidate goes to the incumbent acceptance (global/gop_incumbent.h).
// When a box ends without a candidate, its local search may be repeated at once with other
// settings of the solvers (automatic derivatives, nonlinear or MIP presolve); each setting is
// given back before the next repeat or the next box.
//
// gopbandb_box_upper_side is the one call of the box loop for this side of a pass: the local
// search (global/gop_box_local_search.h), the candidate's checks, its acceptance and the repeats.
#ifndef GLOBAL_GOP_BOX_RECHECK_H
#define GLOBAL_GOP_BOX_RECHECK_H

struct GopSearchState;

// The local search, checks, acceptance and repeats of the current box (nothing when
// gopbandb_box_local_search_wanted says no). On return Rmodel is deleted; an accepted point is
// the incumbent (gopbbman_incumbent_update: glob_objval, om_feas, the input model's records, the
// box's point, marks.new_incumbent via the update); state->flg_nonc_sol and state->reopt.objval
// describe the box's candidate (the incumbent standing in when the box holds it and found
// nothing better: state->upper.incumbent_stands_in 1). Returns 0 or the code that ends the
// search (2017 with time_expired, 2023, any failing call's code).
int gopbandb_box_upper_side(GopSearchState *state);

// The candidate's stages after the local search (the attempts, the re-checks, the objective's
// enclosure, the floor test), up to but not including its acceptance. Returns 0 or the code
// that ends the search.
int gopbandb_box_recheck(GopSearchState *state);

// The repeats of the local search after the acceptance. *restart becomes 1 when the local search
// of the current box is to run again with a changed setting. Returns 0 or the code of a
// parameter call.
int gopbandb_box_repeats(GopSearchState *state, int *restart);

#endif  // GLOBAL_GOP_BOX_RECHECK_H
