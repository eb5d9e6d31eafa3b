// The searches that hand the working model to one sub-MIP (submip_solve.h) with settings of
// their own. The restart: the remaining problem of the root solved again in place of the tree
// search, after the root fixed many integer columns, with a presolve that takes the fixed columns
// out and a heuristic level chosen by the gap. The switched-parameter sub-MIP: the current node's
// remaining problem (the model holds the node's bounds) solved as a short sub-MIP, at most 100 s
// and 10000 open nodes, with a given heuristic level (level 1 also lowers strong branching and
// tree reordering to at most 1 and switches the tree cuts off).
//
// The objective level search, for objectives on a grid: the objective held at the best bound
// rounded up to the grid (a row lent to the sub-MIP, submip_lent_rows.h: the solve's pool gets no
// cut) and a short sub-MIP asked for a point with exactly that value; when it proves there is
// none the best bound rises by one objective step and the next value is tried, until a point at
// the bound is found or the bound passes the cutoff.
//
// Each sub-MIP inherits the solve's reference mode (submip_inherit_ref_mode); the restart's
// root takes the barrier when the solve's automatic method choice left its root to the barrier
// (submip_keep_barrier_root).
//
// Each sub-MIP starts from the incumbent's objective (or a tighter user cutoff) and hands back its
// best point through the incumbent update; the solve's own incumbent stands in the MipSolution
// when the sub-MIP finds nothing better. Every model parameter a search switches is written back
// on every path, and the sub-MIP works with its own cut pool: the solve's pool comes back with
// the cuts it had.
#ifndef MIP_SUBMIP_RESOLVE_H
#define MIP_SUBMIP_RESOLVE_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;
struct SolverModel;

// The presolve levels of the restart's and of the switched-parameter sub-MIP, and the latter's
// open-node limit.
constexpr int kRestartPresolveLevel = 1022;
constexpr int kSwitchedPresolveLevel = 250;
constexpr int kSwitchedNodeLimit = 10000;

// The relative gap between a reference objective (model sense) and the best bound (internal
// sense, obj_sign times the model's): |obj_sign x reference - best_bound| / (|reference| + 1).
double bnbheu_reference_gap(double reference, double best_bound, double obj_sign);

// The time limit of the switched-parameter sub-MIP: 100 s, or a thirtieth of the time left
// (never below 0) when the solve has a time limit and that is shorter. The sub-MIP takes it as
// its work limit (work_clock.h), both read on the work clock.
double bnbheu_switched_time_limit(int has_time_limit, double time_left);

// The heuristic level of the restart's sub-MIP from the solve's level h0 and the relative gap
// g between its reference objective and the best bound.
int bnbheu_restart_heuristic_level(int h0, double g, bool heuristic_submip);

// The MIP callback of the restart's sub-MIP (data: the restarting solve's context): offers each
// incumbent of the sub-MIP (a point of the working model) to the restarting solve, whose record
// holds it before its own incumbent callback tells the caller's routine of it (in the caller's
// columns); a point the solve refuses is told to no one. Nonzero when the routine asks to stop.
int bnbheu_submip_postsolve_callback(SolverModel *model, void *data, double objective,
                                     const double *x);

// Solves the working model (at the root) as a sub-MIP in place of the tree search; the caller's
// MIP callback sees the sub-MIP's incumbents while it runs. Leaves the
// outcome (mip_status, end_reason, best_bound) and the model's MipSolution as the tree search
// would. Returns 0, 2016, 2017, 2023, 2037, or the sub-MIP's error (2001, 2015).
int bnbheu_submip_resolve(MipBnbContext *ctx);

// Solves the working model as it stands (the current node's bounds) as a short sub-MIP with the
// heuristic level `level`. *stop_reason receives the end reason of the sub-MIP's code (0
// finished: optimal or infeasible within the node; 1 time or node limit, 2 interrupt, 3 error or
// branch limit, 7 iteration limit). Returns 0, 2023 when the incumbent update asked to stop, or
// the sub-MIP's code (2001, 2015, 2016, 2017, 2023, 2037); another code is reported as stop
// reason 3 with result 0.
int bnbheu_switched_parameter_submip(MipBnbContext *ctx, int *stop_reason, int level);

// The objective level search with time_limit seconds for each sub-MIP (mode -1, the only one).
// *optimal becomes 1 when no point better than the incumbent (or the cutoff) is left. Nothing
// runs without an objective grid, with a bound beyond 1e7 in magnitude, an objective term that can
// reach 1e8 in magnitude, or an objective of fixed columns only. A sub-MIP that stops at its own
// limits ends the search without a result. Returns 0, 2023 when the incumbent update or the sub-MIP
// asked to stop, or the sub-MIP's error (2001, 2015, 2037).
int bnbheu_objective_level_search(MipBnbContext *ctx, double time_limit, int mode, int *optimal);

// The sub-MIPs of the whole problem as members of the heuristic family (heuristic_family.h);
// the switched sub-MIP takes its level from the call's mode.
int bnbheu_objective_levels_run(const MipView &view, HeuristicCall &call);
int bnbheu_submip_resolve_run(const MipView &view, HeuristicCall &call);
int bnbheu_switched_submip_run(const MipView &view, HeuristicCall &call);

#endif
