// What the searches that hand the working model to one sub-MIP (submip_solve.h) share: the
// objective the sub-MIP must beat, kept beside the incumbent it may replace, the counters handed
// to the sub-MIP and taken back, and the end reason of its code.
#ifndef MIP_SUBMIP_SUPPORT_H
#define MIP_SUBMIP_SUPPORT_H

#include <vector>

#include "mip/context/mip_params.h"
#include "mip/context/submip_request.h"
#include "model/solver_model.h"

struct SubMipLentRows;
struct SubMipShape;

struct MipBnbContext;

// MipSolution statuses a sub-MIP leaves.
constexpr int kSubMipStatusOptimal = 1;
constexpr int kSubMipStatusInfeasible = 3;
constexpr int kSubMipStatusFeasible = 5;
constexpr int kSubMipStatusLocallyOptimal = 8;
constexpr int kSubMipStatusUnknown = 12;

// The objective the sub-MIP must beat (model sense) and its kind: 2 the incumbent's (or a
// tighter user cutoff), the user cutoff's kind without an incumbent, else 0.
struct SubMipReference {
  int kind = 0;
  double objective = 0;
  bool saved = false;  // the incumbent is kept aside and stands unless the sub-MIP beats it
  double saved_objective = 0;
  std::vector<double> saved_x;
};

// The reference of a sub-MIP started from `ctx`; with an incumbent, its objective and point are
// kept aside.
SubMipReference submip_reference_of(const MipBnbContext *ctx);

// A sub-MIP of bound mode 0 or 1 (a heuristic's).
bool submip_is_heuristic(const MipBnbContext *ctx);

// The bound a sub-MIP raises: the best bound, the parent's for a heuristic sub-MIP, the larger of
// both in bound mode 2 and above.
double submip_bound_reference(const MipBnbContext *ctx);

// Seconds on the wall clock since the solve of ctx began.
double submip_wall_seconds(const MipBnbContext *ctx);

// Seconds on the wall clock left before the MIP time limit and before the running heuristic's
// deadline (HeuristicsSeam::wall_deadline), the nearer of both and never below 0; -1 without
// either.
double submip_time_left(const MipBnbContext *ctx);

// Sets the sub-MIP's work budget (seconds on the work clock). A record with a time limit (the
// wall time left of a solve that has one) holds the budget to as many seconds on the wall clock
// too: the time limit becomes the nearer of both. A record without one stays without: the
// sub-MIP of a solve without a time limit ends by its work alone, the same on every run.
void submip_set_budget(SubMipSettings *s, double seconds);

// The work budget of a sub-MIP of ctx asked for `seconds`, held to what the solve of ctx has
// left on the work clock before its own limits: a sub-MIP never works past the search that
// called it.
double submip_budget_within_left(const MipBnbContext *ctx, double seconds);

// The reference mode of a solve (its `ref_mode`): 0 for a solve that measures its gaps against
// its incumbent (every top-level solve); for a sub-MIP started with a solution mode
// (SubMipSettings::solution_mode: 1 no reference, 2 a target objective), that mode, kept in the
// progress record with its target.
int submip_ref_mode(const MipBnbContext *ctx);

// Writes what every sub-MIP of the search takes from it into `s`: a print level of at most 1,
// the reference to beat, the starting solve's cutoff and open nodes, the bound as the parent's
// (bound mode 1) with the node-selection switch, the approximate-optimality time, and the
// solve's own reference mode with its target (submip_inherit_ref_mode).
void submip_set_search_reference(const MipBnbContext *ctx, const SubMipReference &r,
                                 SubMipSettings *s);

// The solve's reference mode and target handed on to the sub-MIP it starts: a sub-MIP that
// serves a block pass measures its gaps as that pass asked, and so do the sub-MIPs it starts.
void submip_inherit_ref_mode(const MipBnbContext *ctx, SubMipSettings *s);

// The context's counters as the sub-MIP takes them, and its totals taken back.
SubMipCounters submip_counters_of(const MipBnbContext *ctx);
void submip_take_counters(MipBnbContext *ctx, const SubMipCounters &c);

// The shape of a sub-MIP's problem (submip_shape.h) that searches the search's model with the
// rows the search made equations given their own senses, the model untouched. False when the
// room cannot be had.
bool submip_shape_with_own_senses(const MipBnbContext *ctx, SubMipShape *shape);

// The rows a sub-MIP of the search obeys besides its own: the caller's `lent` (may be null), then
// the search's active cuts, the tree's included unless `root_cuts_only`. Left out are the
// objective cut (it follows the search's target, not a property of the points), the cuts that
// hold only in a subtree and the branching rows. False when the room cannot be had.
bool submip_rows_to_obey(const MipBnbContext *ctx, const SubMipLentRows *lent,
                         SubMipLentRows *rows, bool root_cuts_only = false);

// The sub-MIP solve of the working model under `s` (from the search's own parameter block unless
// `s` names another), its work added to the context's counters whatever its mode (a mode-0
// sub-MIP counts from zero, the others from the context's counts). *counters, when given,
// receives the totals and the stop state as the sub-MIP left them. Returns the sub-MIP's code.
int submip_solve_counted(MipBnbContext *ctx, SubMipSettings *s, SubMipReport *report,
                         SubMipCounters *counters = nullptr);

// The kept incumbent put back into the model's MipSolution (status 5).
void submip_put_back(MipBnbContext *ctx, const SubMipReference &r);

// The end reason a sub-MIP's code gives its caller (0 finished, 1 limit, 2 interrupt, 3 error
// or branch limit, 7 iteration limit); -1 for a code that is no stop.
int submip_end_reason_of(int code);

// The code a sub-MIP's stop gives its caller: a sub-MIP that ends at its own iteration limit (its
// parameter block's, not the caller's) stops as at its time budget (2017), and 2016 stays only
// once the caller's own limit is spent as well (bandb_iteration_limit_spent). Other codes pass.
int submip_callers_code(const MipBnbContext *ctx, int code);

// Whether a MipSolution status holds a point (1, 5 or 8).
bool submip_holds_solution(int status);

// A solve whose root the automatic choice (ZK_IPARAM_MIP_TOPOPT 0) left to the barrier, after a
// race or a switch-over from a slow simplex, hands its sub-MIP's root straight to the barrier
// (TOPOPT 3 in `p`, the block the sub-MIP's set-up reads); any other choice stays.
void submip_keep_barrier_root(const MipBnbContext *ctx, MipParamBlock *p);

#endif
