// Bound tightening of a box of the global box loop that its optimality test left open, before
// it is split or repeated: bound propagation over the box's linear relaxation Cmodel (the
// best-bounds pass) and the minimization and maximization of single variables over it (the
// var_minmax pass). Either pass may prove the box empty. Neither may cut off the incumbent: a
// tightened box that lost it is widened back to hold it. Then the objective cutoff is written
// into the working models, the unboundedness check's objective bounds are applied, and the
// box's floor is raised by the objective variable's bound.
#ifndef GLOBAL_GOP_BOX_TIGHTEN_H
#define GLOBAL_GOP_BOX_TIGHTEN_H

struct GopSearchState;

// Tightens state->curr_box (and Omodel's and Cmodel's bounds with it). `repeat_done` is 1 when
// the box is being processed again after a repeat (it is then tightened even when its floor has
// not moved). Reads state->relax (outcome, tgc_iter, cm_mip, flg_impvd_lbnd, box_at_optimality,
// entry_floor, pure_lp_int, speedy, flg_logfnc), the incumbent point and the switches; writes
// the box, Cmodel (which may be rebuilt from Amodel), state->relax.bestin, the event mark of the
// log line (8, 9, 10, 11). *dropped := 1 when the box is proven empty (the loop fetches the next
// box). Returns 0 or the code that ends the search (2017 with time_expired, 2023, the first code
// of a rebuild, a bound write, var_minmax, the cutoff or a progress update).
int gopbandb_box_tighten(GopSearchState *state, int repeat_done, int *dropped);

// The box's floor raised by the objective variable's box bound: the lower bound when Omodel
// minimizes, the upper bound when it maximizes, times the sense factor (nothing without an
// objective variable).
void gopbandb_floor_from_objective_var(GopSearchState *state);

#endif  // GLOBAL_GOP_BOX_TIGHTEN_H
