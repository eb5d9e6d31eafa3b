// The fixing heuristic driver: the entry through which the root cut rounds run the fixing
// heuristics. From the model's shape, the incumbent, the gap and the time the root took it
// decides which of them run, in which configuration and under which time cap: the
// incumbent-neighbourhood search over the set-packing rows (neighbourhood_search.h) once the
// cut rounds have begun, the relaxation-induced neighbourhood search (rins.h) on models of
// mostly binaries whose general integers all have a structure, and up to fifteen
// configurations of the fix-and-solve worker (fix_and_solve.h): around the incumbent, dives on
// the first call, fixings by levels of the sub-MIP, extra tries after sub-MIPs that their
// presolve settled, and a closing dive. On a model split into independent blocks the first
// call with an incumbent runs the worker once over the blocks' own sub-MIPs instead, then the
// closing dive. The driver changes no bound itself; the strong branching level is capped at 10
// while it runs and given back on every exit.
#ifndef MIP_FIXING_DRIVER_H
#define MIP_FIXING_DRIVER_H

struct CutStatistics;
struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// The cap of the driver's later stages, in seconds on the work clock (work_clock.h), as are its
// inputs and the time the stages have spent: from the root relaxation's time T and the
// presolve's (at most 10 s counted), max(100, k T + 10 S) with k = 30 above 10 s of root and 50
// below, at most max(1800, 2 T); raised to the model's minimum heuristic time when that is set
// and below twice the time left, and (outside a heuristic sub-MIP) at most two thirds of the
// time left (36000 s without a time limit).
double bnbheu_fixing_time_cap(double root_seconds, double presolve_seconds, double seconds_left,
                              double min_heuristic_time, bool in_heuristic_submip);

// Runs the fixing heuristics.
//  - work (work_len ints): the caller's integer work area; its first lp.col_count entries take
//    the column basis statuses, the rest (longer than the pool's cuts, the columns, the rows and
//    three times the integer columns) is the searches' work area. A shorter one runs nothing.
//  - *cuts_added (in/out): the caller's count of the heuristics' cuts; cuts are added while it
//    is below max_cuts.
//  - with_relaxation: the heuristics may solve the relaxation again; it also gates the dives
//    and the relaxation-induced search of the first call and the closing dive. time_factor is
//    handed to the searches, allow_dive gates the worker's dives in the later stages. first_call
//    is non-zero on the first call of a cut phase; frac_tol is the worker's fractionality
//    tolerance; stats counts the worker's exclusion cuts. cut_round is the caller's run counter, 0
//    on its first call: the neighbourhood search waits for 1.
//  - *error (cleared first): 0, 2001, 2017 or 2023 (and what the sub-MIPs report); *stop is cleared
//  and set to
//    1 when the relaxation became infeasible under the heuristics' cuts, 2 when the user's
//    optimality tolerance is met; the caller then ends its cut rounds.
// Returns 0 nothing found, 1 a new incumbent, 2 a new incumbent that also changed the
// relaxation (the caller solves it again); 0 after an error.
int bnbheu_fixing_driver(MipBnbContext *ctx, int *work, int work_len, int *cuts_added, int max_cuts,
                         int with_relaxation, int time_factor, int allow_dive, int first_call,
                         double frac_tol, CutStatistics *stats, int *error, int *stop,
                         int cut_round);

// The driver as a member of the heuristic family (heuristic_family.h).
int bnbheu_fixing_driver_run(const MipView &view, HeuristicCall &call);

#endif
