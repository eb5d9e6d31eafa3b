// The objective cut: the objective row itself as a cut, sum (sense c_j) x_j >= t, whose right-hand
// side t is the best bound (less the objective constant) rounded up to the objective's
// granularity. It is added once (tag "OBJCUT", pinned, valid in the whole tree since the best
// bound is global) and afterwards only raised when the bound improves; after a change the node's
// relaxation may be solved again, the bound offered to the driver and an integral point handed
// to the incumbent update. The cut is optimality-based: it cuts off feasible points that are
// worse than the best bound, so it stays off when a solve wants further solutions.
#ifndef MIP_OBJECTIVE_CUTS_H
#define MIP_OBJECTIVE_CUTS_H

struct MipBnbContext;
struct MipView;
struct SeparatorCall;

// Cut-level bit that lets the generators add a new objective cut.
constexpr int kCutLevelObjective = 0x800;

// What one call did (*outcome).
constexpr int kObjectiveCutNothing = 0;
constexpr int kObjectiveCutUpdated = 1;
constexpr int kObjectiveCutAdded = 2;

// The target of the objective cut for the linear bound g (best bound less the constant, in the
// minimising sense): t, whether the change it brings counts as strong, and whether the
// granularity rounding applied. force_new 2 always rounds (to g itself without a granularity).
struct ObjectiveCutTarget {
  double t = 0;
  bool strong = false;
  bool rounded = false;
};
ObjectiveCutTarget divbandb_objective_cut_target(const MipBnbContext *ctx, double g, int force_new);

// The objective cut generator. force_new 0 or 2 (2: the bound always rounded, and a new cut even
// in update mode when none is remembered; a remembered cut is only ever updated, so the pool
// holds one objective cut); fix_after 1: reduced-cost fixing after the re-solve; resolve 1: solve
// the relaxation again after a change, 0 update only; limit/count: the caller's cut limit and
// counter (null in update mode); *lp_status the re-solve's status; *node_done 1 when the re-solved
// point is integral; add_inactive 1: a new cut is added inactive, a remembered cut is not activated
// and is also lowered to a bound that dropped by half an objective step; cut_level: bit 0x800
// allows a new cut; global_bound 1: the re-solved objective bounds the whole problem (the root).
// *outcome: 0 nothing, 1 the remembered cut was updated, 2 a new cut was added. Returns 0, 2017
// or 2023 from the re-solve, or an error of the pool, the work arrays or the incumbent update.
int divbandb_objective_cuts(MipBnbContext *ctx, int force_new, int fix_after, int resolve,
                            const int *limit, int *count, int *lp_status, int *node_done,
                            int add_inactive, int cut_level, int global_bound, int *outcome);

// The re-solve after an objective cut changed: the relaxation solved again (status in
// *lp_status), with offer_bound its bound offered to the driver (global_bound: the re-solved
// objective with its point, else candidate_bound), an integral point (*node_done 1) handed to
// the incumbent update, and with fix_after reduced-cost fixing. Returns 2017 or 2023 from the
// solve, grow_result when it solved nothing, else the error of the snapshot, the bound offer,
// the incumbent update or the fixing.
struct ObjectiveResolve {
  int fix_after, offer_bound, global_bound;
  double candidate_bound;
};
int divbandb_objective_resolve(MipBnbContext *ctx, const ObjectiveResolve &a, int *lp_status,
                               int *node_done, int grow_result);

// The update mode as a member of the separator family (separator_family.h), which the bound
// publication, the tree search and the end of the root cut rounds call through the separation
// seam when the best bound rose (cut level call.cut_level). Returns 0.
int divbandb_objective_update_run(const MipView &view, SeparatorCall &call);

// Whether the generators of optimality-based cuts (objective, lattice and cardinality cuts) may
// run: not while the solve wants further solutions, not with independent blocks, not on a
// nonlinear or quadratic objective.
bool divbandb_optimality_cuts_allowed(const MipBnbContext *ctx);

// The objective cut as a member of the separator family (separator_family.h): force_new 0, no
// fixing, a re-solve after a change (status in *call.lp_status), the limit call.room, the cuts
// stored in call.count, cut level call.cut_level, global bound call.global. Returns what
// divbandb_objective_cuts returns.
int divbandb_objective_cut_run(const MipView &view, SeparatorCall &call);

#endif
