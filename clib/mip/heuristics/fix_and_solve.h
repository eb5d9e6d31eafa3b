// The fix-and-solve heuristic: a relaxation-guided fixing of a share of the integer columns at
// values the relaxation, the incumbent and the row structure suggest, every fixing propagated
// and undone when it breaks a row, followed by a time-limited sub-MIP over the rest
// (submip_restricted.h). A better point goes to the incumbent update through the sub-MIP. When
// the sub-MIP searched the restricted problem to its end (nothing better, or nothing at all) an
// exclusion cut "HEU" (fixing_budget.h) keeps the search out of that neighbourhood; at the root
// a one-column cut becomes a bound change, below it a cut of the current node's subtree.
//
// On return every integer bound, every model bound and the basis are as on entry, apart from
// the results: a new incumbent, an exclusion cut (or the bound it became), the relaxation
// solved again, a lowered *fix_limit and the counters.
#ifndef MIP_FIX_AND_SOLVE_H
#define MIP_FIX_AND_SOLVE_H

struct CutStatistics;
struct MipBnbContext;

// The dive's fixing limit for the caller's limit: a tenth less above 100, at most 100 less.
int bnbheu_dive_limit(int fix_limit);

// The distance by which the dive judges relaxation value x of an integer column of bounds
// [lo, up] (saved lower bound saved_lo), and in *r the value it would fix the column at: the
// nearest integer within the bounds; for a semicontinuous column of level sc_level >= 1 below its
// level the share of the level still missing, the column going to its saved lower bound when the
// nearest integer lies below the level; halved for a column in nonlinear terms.
double bnbheu_fixing_distance(double x, int lo, int up, int sc_level, int saved_lo, bool halved,
                              int *r);

// What the heuristic level of the worker's sub-MIP follows.
struct WorkerLevelRule {
  double root_seconds = 0;  // the root relaxation's seconds
  int heu_saved = 0;        // the solve's own heuristic level
  int num_int = 0, fixed = 0;
  int force = 0, extra_level = 0;  // what the fixing steps asked for
  int no_cost_fixing = 0;
  int depth = 0;  // the solve's sub-MIP nesting depth, 0 at top level
  bool in_submip = false, structure_forced = false, packing_holds_every_row = false;
  int fail_count = 0;
};

// The heuristic level of the worker's sub-MIP, -1 for the solve's own: 1 for a quick root
// without a forcing step, and at the deepest nesting, where the sub-MIP can start none of its
// own; else, when a step forced it, one above the solve's level (plus extra_level inside a
// sub-MIP, and there only for the forcing reasons that hold in one), *raised then true.
int bnbheu_worker_submip_heu_level(const WorkerLevelRule &rule, bool *raised);

// Outcomes: 0 nothing found, 1 a new incumbent, 2 a new incumbent and a cut or bound added;
// -max(1, outcome) when the restricted problem had no solution or the fixing proved infeasible.
//
// dwork holds the column scores (3 x columns + rows doubles at least) and iwork the basis
// statuses (at least 2 x (columns + rows + cuts) + 2 ints): shorter arrays, no reduced-cost
// estimates, a failed basis query, or incumbent_first 2 without an incumbent return 0 with
// nothing changed. max_cuts 0 forbids exclusion cuts (*cuts_added counts them). fix_target -1
// makes candidates pass the fractionality test; use_relaxation re-solves the relaxation at the
// end; time_factor multiplies the sub-MIP's budget; dive 0 leaves out the fixing dive and the
// row steps but the full-row one; level -1 by default; frac_tol the fractionality tolerance;
// gap_offset 0 or 10. *error receives 0, 2001, 2017 or 2023; *fixed_out the columns fixed
// before the sub-MIP; each exclusion cut is counted in stats by its tag. *stop is 1 when the
// relaxation is infeasible after an exclusion cut. no_cost_fixing leaves out the reduced-cost dive.
// incumbent_first 2 fixes the columns on which relaxation and incumbent agree and goes straight to
// the sub-MIP. *fix_limit is lowered after a sub-MIP without solution; *call_count grows on every
// call; *fail_count counts fixing dives the bound tightening abandoned.
int bnbheu_fix_and_solve(MipBnbContext *ctx, double *dwork, int *iwork, int dwork_len,
                         int iwork_len, int *cuts_added, int max_cuts, int fix_target,
                         int use_relaxation, int time_factor, int dive, int level, double frac_tol,
                         double gap_offset, int *error, int *fixed_out, CutStatistics *stats,
                         int *presolve_solved, int full_dive, int *target_reached, int *stop,
                         int no_cost_fixing, int *infeasible_out, int *stopped_early, int cut_round,
                         int incumbent_first, int submip_mode, int *fix_limit,
                         int *structural_fired, int *call_count, int *fail_count);

#endif
