// The local search of one box of the global box loop: after the box's lower side left it open,
// a feasible point inside the box is looked for by a local solve of the operation model over the
// box's bounds, started from the relaxation's point (a MIP solve when the box is solved as a
// MIP, else the nonlinear or linear solver). A relaxation point that is nearly feasible but
// whose objective is far from the incumbent is first re-optimized from a thin box around it.
// The point found stays in Omodel's records (and, after the thin-box re-optimization, in
// Rmodel); the candidate's checks and its acceptance follow (global/gop_box_recheck.h).
#ifndef GLOBAL_GOP_BOX_LOCAL_SEARCH_H
#define GLOBAL_GOP_BOX_LOCAL_SEARCH_H

struct GopSearchState;

// 1 when the local search of the current box runs: the local-search switch (USE_NLPSOLVE and
// CORELEVEL bit 4) is on and the box is not one whose gap is closed around the incumbent.
int gopbandb_box_local_search_wanted(const GopSearchState &state);

// The local search of the current box. Reads state->relax (conv_sol, flg_conv_sol, sharp,
// bestin, box_at_optimality, flg_impvd_lbnd, speedy, flg_logfnc), state->loop.box_mip (the box's
// MIP flag; cleared here when Omodel has nothing integer), curr_box, the incumbent values and
// the time limit. Writes Omodel's objective cutoff bound, its settings, start point and records,
// state->flg_nonc_sol (1 = a point was found), state->reopt (ever_found; objval and pfeas of a
// thin-box point), state->incumbent.local_status (the local solve's model status, 11 for
// numerical trouble), state->upper.rebuild_omodel and the error mark of the log line (E4/E5) on
// numerical trouble, state->upper.decomp_pt (cleared at the box at optimality). Rmodel is
// deleted first and holds the point only after a successful thin-box re-optimization. Returns 0,
// 2017 (time_expired set) when no time is left for a solve, 2023, or the first code of a model
// or parameter call, a solve that is no soft stop, a copy or a progress update.
int gopbandb_box_local_search(GopSearchState *state);

#endif  // GLOBAL_GOP_BOX_LOCAL_SEARCH_H
