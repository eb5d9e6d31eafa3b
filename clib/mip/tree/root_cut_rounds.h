// The cut phase of the root node: once the root relaxation is solved, the driver hands it the
// cut budget left for the whole solve. It builds the separation workspace, gives the primal
// heuristics their first chance (the enumeration of the point's few fractional columns first),
// and runs at most two outer rounds, each of which re-solves and re-examines the node
// (preprocessing it again, also when an incumbent moved the cutoff), runs the cut round loop with
// settings chosen for the size and state of the problem, fixes columns by reduced costs,
// strengthens the pool's cuts and takes fixed columns out of them. The rounds end early when the
// driver is to solve the root's reduced model again as a sub-MIP. At the end it reports the cuts,
// adds its counts to the model's MIP information, computes the branching priorities again with the
// cuts' entries and frees what it built. The pool keeps the cuts for the tree.
//
// Time: unless the user set a cut time limit, the round loop may spend half of the time the
// solve has left (a tenth in a heuristic sub-MIP).
#ifndef MIP_ROOT_CUT_ROUNDS_H
#define MIP_ROOT_CUT_ROUNDS_H

#include <vector>

#include "mip/tree/cut_round_loop.h"

struct MipBnbContext;

// One call: the budget in, the counters and outcome out.
struct RootCutCall {
  int room = 0;        // cuts that may still be added in the whole solve; negative is read as 0
  int reserve = 0;     // part of room held back for reserved cuts
  int max_passes = 0;  // pass limit of the round loop
  int cut_level = 0;   // cut-level bits of the root
  int heu_level = 0;   // heuristic level at the root
  int root_call = 1;   // 0: the tree's call, which runs only the heuristic driver
  std::vector<CutRoundReport> *reports = nullptr;  // null: no per-round reports
  // The driver allows the outer rounds to end for a wanted restart. It leaves this 0: the
  // restart is decided once the root's rounds are done, so a small model whose root fixed many
  // columns still gets its second outer round and the bound that round reaches.
  int restart_ok = 0;
  // Out.
  int cuts_added = 0;     // cuts this call added to the pool (those later deactivated included)
  int reserved_used = 0;  // cuts charged to the reserve
  int err = 0;
  int stop = 0;  // 1 the node was settled (infeasible, cut off or solved), 2 the user's
                 // optimality tolerance is met
  int outer_rounds = 0;
  double seconds = 0;  // time the call took
};

// Runs the call. Returns 1 when the root call ran to its end (also when a relaxation hit the
// time limit or an interrupt, err then 2017 or 2023) or when the problem has no integer
// columns; 0 when an allocation failed, the pool could not reserve room (err holds the code) or
// a re-solve reported an error; for the tree call, the heuristic driver's result (at least 0).
int divbandb_root_cut_rounds(MipBnbContext *ctx, RootCutCall *call);

// Discards every cut: frees the model's cut pool.
void divbandb_free_cutpool(MipBnbContext *ctx);

// What the gate of the heuristic driver before the rounds reads.
struct RootDriverGate {
  int heu_level = 0;
  int muted_submip = 0;  // a heuristic sub-MIP (kinds 0 and 1)
  int is_submip = 0;
  double gap = 1e30;  // relative gap of the latest gap test
  int n = 0, m = 0, n_int = 0;
  int flow_path_count = 0, flow_path_many = 0;
  int sparse_int_mode = 0;  // the setup's sparse integer mode
  int has_incumbent = 0, use_cutoff = 0;
  int repair_found = 0, early_structure = 1, class_3_4_ints = 0;
  int barrier_iters = 0, strong_branch_count = 0;
  double max_lp_seconds = 0, presolve_seconds = 0, seconds_left = 1e30;
  int reserved_cut_limit = 0;
};
// True when the driver runs before the first outer round.
bool divbandb_root_driver_wanted(const RootDriverGate &g);

// What the limits of an outer round's cut round loop read.
struct RootLoopGate {
  int outer_round = 0;
  int heu_level = 0;
  int restart_flag = 0;
  int muted_submip = 0;
  int sparse_int_mode = 0;  // the setup's sparse integer mode (0, 1 or 2)
  int flow_path_many = 0, flow_path_count = 0;
  int switch_rows = 0;  // the structure rows' disaggregation count
  int m = 0;
  double max_lp_seconds = 0;
};
struct RootLoopLimits {
  int round_limit = 15;
  int tableau_pass_limit = 100;
  int time_budget = -1;  // centiseconds, -1 none
  int first_round_setup = 0;
};
// The round limit, the tableau pass limit and the time budget of an outer round's loop. The first
// outer round of a solve with heuristics runs short (at most 10 tableau passes under a budget of
// ten, with many flow-path rows twenty, times the longest relaxation solve); on a model whose
// integer columns are nearly all short (sparse integer mode 2) the rounds with cuts may go on to
// 50 and that first round reads no tableau: its loops try the tableau every pass once it may.
RootLoopLimits divbandb_root_loop_limits(const RootLoopGate &g);

// What the gate of the heuristic cycles after a round loop reads.
struct RootCycleGate {
  int heu_level = 0;
  int no_gain = 0, cut_time_out = 0;
  int muted_submip = 0;
  int heu_found = 0;  // 0 nothing; 1 the driver found something; 2 its result was 2
  int outer_round = 0;
  int fresh_cuts = 0;  // cuts were added since the end of the previous outer round
  int gubs_disjoint = 0;
  int step_exempt = 0;  // a positive objective step with restarts allowed
  double heu_seconds = 0, max_lp_seconds = 0;
  int has_incumbent = 0, use_cutoff = 0;
  int stall = 0;
  double gap = 1e30;
  int driver_ran = 0;
};
// True when the heuristic cycles run after the round loop.
bool divbandb_root_cycles_wanted(const RootCycleGate &g);

// What the test after one heuristic cycle (a driver run that found a better point and changed
// the relaxation, then the node fixing) reads; objective values in the minimising sense.
struct RootCycleEnd {
  int cycle = 0;  // the cycle just run, from 0
  int outer_round = 0, is_submip = 0;
  int submip_mode = 0;    // 2 or more: a sub-MIP that searches for its caller's bound
  int has_incumbent = 0;  // the search holds a point of its own
  int use_cutoff = 0;     // the cutoff's kind: 2 when a known point's objective
  int driver_ran = 0;     // the driver ran before the rounds
  int gub_model = 0;      // the integer columns lie in disjoint set-packing rows
  int stall = 0;
  double cutoff_before = 1e30, cutoff = 1e30;  // the cutoff before the cycle's run and after
  double bound = -1e30;                        // the best bound after the run
  double parent_bound = -1e30;                 // in a sub-MIP, the bound its caller proved
  int m = 0, n = 0, n_int = 0;
  int fixed = 0;  // columns the cycle's node fixing fixed
  int gap_closed = 0;
};
// True when no further cycle runs: at most two per round loop, the second only in the first
// outer round of a search (not a sub-MIP) whose driver did not run before the rounds, on a model
// of 100 integer columns or more, while the cycle moved the cutoff and the cutoff stays more
// than half a percent (and on a large model without fixings 0.1) above the bound. On a model
// whose integer columns lie in disjoint set-packing rows a third cycle may follow, and the later
// cycles are not kept to the first round of a search whose driver has not run. A sub-MIP that
// searches for its caller's bound stops after one cycle once it holds a point or the cutoff of
// a known one; a sub-MIP measures the cutoff's distance from the higher of its own bound and
// the one its caller proved.
bool divbandb_root_cycles_end(const RootCycleEnd &e);

// What the test at the end of an outer round reads, once the round is counted in outer_round.
struct RootRoundsEnd {
  int outer_round = 1;  // outer rounds completed, this one included
  int first_round_setup = 0;
  int stall = 0;     // the round loop's stall
  int fix_gain = 0;  // what the round's node fixings achieved
  int n = 0, m = 0, n_int = 0;
  int fixings = 0;      // integer columns the cut code fixed during the solve
  int tightenings = 0;  // bound tightenings node preprocessing made during the solve
  int active_nodes = 0, lp_count = 0;
  int gap_closed = 0;
  int pass = 0, max_passes = 0, err = 0;
  int room = 0;
  int cycled = 0;  // a heuristic cycle of the round improved the incumbent
};
// True when no further outer round runs. The rounds end once the cut code has fixed half of the
// integer columns early in a solve (few relaxations solved, few or many open nodes), or a fifth
// of them while node preprocessing has not tightened nearly as many bounds: another round would
// separate over a model the fixings have already shrunk. Otherwise a second round follows a
// short first one or one whose fixings paid, on a model of few columns per row, when a heuristic
// cycle improved the incumbent, or when the loop stalled or used up the room.
bool divbandb_root_rounds_end(const RootRoundsEnd &e);

#endif
