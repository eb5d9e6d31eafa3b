// The one routine through which branch and bound solves the continuous relaxation of the working
// model, at the root, at tree nodes and for every helper that needs a relaxation: it drives
// ZKoptimize on the model as the node left it and owns the policy around that call: the method,
// the limits (rest of the MIP time and iteration budgets, switch-over limits that let a slow
// simplex give way to the barrier, the objective cutoff), the repairs of doubtful or failed
// solves, the outcome code every caller branches on, and the counters.
//
// A node's relaxation is a warm solve: the working model keeps its solver state between calls
// and the node's bound changes reach it as modifications, so the dual simplex starts from the
// basis the previous solve left.
#ifndef MIP_RELAX_SOLVE_H
#define MIP_RELAX_SOLVE_H

struct MipBnbContext;

// Outcome codes written to *status beside the library errors 2001, 2016, 2017 and 2023. Codes 1,
// 2 and 50 mean that a solution is available.
constexpr int kRelaxOptimal = 1;
constexpr int kRelaxBasicOptimal = 2;
constexpr int kRelaxInfeasible = 3;
constexpr int kRelaxUnbounded = 4;
constexpr int kRelaxCutOff = 10;
constexpr int kRelaxFailed = 20;
constexpr int kRelaxNotConvex = 40;
constexpr int kRelaxUnreliable = 50;
constexpr int kRelaxMethodUnsuitable = 60;

// Where a call comes from: the root relaxation (the model's convexity check is on for it), a
// relaxation inside the tree (doubtful interior solutions are not taken); other values only
// mark the location in the MIP solution record.
constexpr int kRelaxCallRoot = 2;
constexpr int kRelaxCallTree = 4;

// Solves the working model's relaxation. `deadline`: seconds from start_time, -1 none.
// `lp_itr_limit`: simplex iteration limit of this call below the first relaxation, -1 none (its
// stop is 2016). `work`: the caller's int work array (2 x columns) for the cut reactivation, may
// be null. `check_mode`: 0 a relaxation below `reference_bound` fails at once; 1 or more it is
// solved once more from a fresh solver state and reported as 50 when it stays below, and an
// inaccurate simplex solution is 50 once a finite best bound exists; above 1 an unbounded
// result is final; above 2 a failed solve with a small primal violation is 50.
// *below_reference: 1 when the objective lay below `reference_bound` (minimising sense; the
// test only with `check_bound`). `use_cutoff`: the solver gets the cutoff. The limits, cutoff
// and method of every solve are written into the relaxation's request, never into the model's
// parameters. Never fails: every outcome is in *status; returns 0.
int bandb_solve_relaxation(MipBnbContext *ctx, int *status, double deadline, int lp_itr_limit,
                           int call_kind, int *work, int check_mode, int *below_reference,
                           int check_bound, double reference_bound, int use_cutoff);

// Whether the search has spent its own iteration limit (BnbSettings::itr_limit, -1 none): its
// simplex, barrier and nonlinear iterations, those of its sub-MIPs included, reach it.
bool bandb_iteration_limit_spent(const MipBnbContext *ctx);

// One attempt's view of the switch-over limits.
struct SwitchoverState {
  int method = 0;             // method of the attempt
  int attempt = 0;            // failed attempts before this one
  int first_relaxation = 0;   // the call solves the first relaxation of the solve
  int barrier_available = 1;  // cleared when a barrier attempt failed in this call
  int rows = 0;               // rows of the relaxation, cuts included
  int switch_kind = 0;        // 1 time cap after a barrier root, 2 time mark after a simplex root
  int limit_kind = 0;         // 1 iteration cap at the root, 2 in the tree, 3 the caller's limit
};

// Sets the limits that make a slow simplex solve give way to the barrier: a time cap or mark
// (the request's time limit, from the time limit t0 now in force, -1 none) and an iteration cap
// (the request's simplex iteration limit), each recorded as a kind in *state. Nothing with
// switchover_off, or for a factor (time or iteration) of 0.
void bandb_set_switchover_limits(MipBnbContext *ctx, SwitchoverState *state, double t0);

// The relaxation solve of the cut code (reason codes only mark the call; the model's own state
// gives the warm start). Returns the status.
int divbandb_solve_cut_relaxation(MipBnbContext *ctx, int in_tree);

#endif
