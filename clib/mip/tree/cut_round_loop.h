// The cut round loop: given a solved relaxation (at the root or at a tree node) it repeats
// separation rounds: re-activation of violated pool cuts, the tableau cuts and the separation
// dispatcher, the bound candidates, the re-solve, the heuristic step, and the progress rules
// that decide from the change of the relaxation objective, the size of the pool, the time used
// and the status of the relaxation whether another round is worth its cost. A round whose
// dispatcher finds a single cut is re-solved at once, before its second chance; so is a root
// round whose dispatcher finds several, the second chance then running when they moved the
// bound little. A round
// without a time budget at the root reads the tableau past the pool-density gate while such
// passes pay for the entries they add (at most max_nonimp in a row that do not). The cut time
// limit is tested at the end of each round and between the separators of a round, whose cuts
// found so far are then re-solved before the loop leaves. It owns no storage:
// the workspace, the statistics, the work buffer, the scratch and the candidate are the
// caller's. Each round's separation time, re-solve time, whether the re-solve rebuilt the
// relaxation and its simplex iterations are recorded when the caller asks for them.
#ifndef MIP_CUT_ROUND_LOOP_H
#define MIP_CUT_ROUND_LOOP_H

#include <vector>

#include "core/timestamp.h"
#include "mip/tree/cut_resolve.h"

struct CutCandidate;
struct CutStatistics;
struct CutWorkBuffer;
struct MipBnbContext;
struct SeparationScratch;
struct SeparationWorkspace;

// What one round cost.
struct CutRoundReport {
  int pass = 0;
  int cuts = 0;  // cuts the round added
  double separation_seconds = 0;
  double resolve_seconds = 0;  // the re-solve, the rebuild of the relaxation included
  bool rebuilt = false;        // the re-solve built the relaxation anew (new cut rows)
  double resolve_iterations = 0;
  int resolves = 0;            // 2 when the round's cuts were re-solved before its second chance
  int first_resolve_cuts = 0;  // with 2 re-solves, the cuts of the first
  double objective = 0;        // the relaxation objective after the round (model sense)
  // The round's tableau pass read the tableau while the pool was too dense for its density gate
  // (a round without a time budget at the root).
  bool past_gate = false;
};

// The cut-level bit of the tableau cuts.
constexpr int kCutBitTableau = 0x1000;

// The loop's inputs and the caller's counters (in/out), one record.
struct CutRoundLoop {
  CutStatistics *stats = nullptr;
  SeparationWorkspace *ws = nullptr;
  CutWorkBuffer *work = nullptr;
  SeparationScratch *scratch = nullptr;
  CutCandidate *bound_cands = nullptr;
  CutRoundCounts counts;  // active_cuts, reserved_used, room, reserve in/out
  int dropped_cuts = 0;
  int count_drops = 1;  // 0: drops counted in neither dropped_cuts nor active_cuts
  int bound_changes = 0;
  int pass = 0;
  int max_passes = 0;  // a positive value is raised by one before use
  int cut_level = 0;
  int agg_limit = -1;
  int heu_level = 0;  // a positive value allows the periodic heuristic
  PackedTimeStamp start_time = {};
  int tableau_ok = 0;
  int max_nonimp = 0;
  int in_tree = 0;
  double min_tol = 0.0055625;
  int reactivated = 0;
  int tableau_pass_limit = -1;  // negative: unlimited
  int time_budget = -1;         // -1 none
  int resumed = 0;
  int dispatch_flag = 1;
  int warn_time_out = 0;
  int room_at_start = -1, pool_at_start = -1;
  int log_on = 0;
  int round_limit = 0;
  // The caller may restart the solve: at the root (outside heuristic sub-MIPs) the loop leaves
  // at the end of a round once the relaxation has fallen below the best bound in two rounds,
  // setting restart_due; the question goes to the caller through that field (the root cut
  // rounds do not ask it; the driver decides a restart after the root passes); 0 (the default)
  // never leaves for it.
  int restart_ok = 0;
  // Out.
  int restart_due = 0;  // 1 the loop left at the restart check
  int stop = 0;         // 1 the node is settled, 2 the user's tolerances are met
  int cut_time_out = 0;
  int lp_status = 0;
  int stall = 0;  // 1 stopped at the round limit, -1 the best bound no longer moves
  std::vector<CutRoundReport> *reports = nullptr;  // null: no reports
};

// Runs the loop on the snapshot's relaxation. Returns 0, the non-zero code that ended it (a
// separator's, the relaxation's 2016, 2017 or 2023), or 1 when the objective cuts at the exit
// failed.
int divbandb_cut_round_loop(MipBnbContext *ctx, CutRoundLoop *loop);

// The stall level the loop starts at: 1 (the tableau every pass) on a model whose integer columns
// are nearly all short (sparse integer mode 2) when the loop may read the tableau at all, else 0
// (rows every pass, the tableau every 20th).
int divbandb_cut_round_start_level(int sparse_int_mode, int tableau_pass_limit);

// What the loop knows when its objective has gone flat (`at_refresh` 0) or its reference bound
// has stopped moving (`at_refresh` 1).
struct TableauWorthState {
  int cut_level = 0;
  int tableau_passes = 0;
  int time_budget = -1;
  int heuristic_submip = 0;  // a sub-MIP of kind 0 or 1
  int max_nonimp = 0;
  int level = 0;
  int round_limit = 0;
  int cut_rounds = 0;
  int at_refresh = 0;
};

// Whether tableau cuts are still worth a try, so that the loop goes on at stall level 1 instead
// of leaving: the tableau bit is set and at most 3 tableau passes ran, and a budgeted loop or a
// heuristic's sub-MIP that has already read the tableau is not given another try (a budgeted
// loop at the reference check only once its cut rounds come within 5 of the round limit). The
// flat-objective check also wants max_nonimp non-zero and level 0.
bool divbandb_tableau_still_worth(const TableauWorthState &s);

// What the root's cut round loop does with the status of the re-solve after node preprocessing
// (after_fold false) or the fold of fixed columns (true) changed the root between rounds: go on
// when solved; leave on a final solution (50); settle the node when infeasible or cut off. Any
// other status settles the node after preprocessing, whose changed bounds the round cannot be
// undone over, but only ends the loop after the fold: the fold rewrites cuts over columns
// already fixed and removes no point of the root box, so a relaxation that then fails proves
// nothing.
enum class BetweenRoundsStatus { kGoOn, kLeave, kSettle };
BetweenRoundsStatus divbandb_between_rounds_status(int status, bool after_fold);

// Folds the columns fixed at the root out of every pool cut but the remembered objective cut
// (cutpool_remove_fixed_columns, with the relaxation's basis); nothing without a basis. Returns
// 1 when a cut changed.
int divbandb_fold_fixed_columns(MipBnbContext *ctx);

#endif
