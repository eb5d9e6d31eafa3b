// How a node whose relaxation left integer columns fractional is branched: the candidates are
// filtered, grouped and scored, one column is chosen and the node is split on it.
//
// A group of two or more candidates goes to strong branching (strong_branching.h): in its proper
// mode where node_strong_branching_wanted says so, else in its pseudo-cost mode, which evaluates
// only candidates whose pseudo-costs are not yet reliable. Its choice is taken with the children's
// objectives; without one the pseudo-costs pick. When strong branching changed the node (bounds
// learnt, a new incumbent, candidates gone) the node is solved again instead. Before the group
// is formed the candidates' bounds are tightened (candidate_tightening.h); a node that lost many
// candidates, or all, is solved again too. The chosen column goes to the branching step
// (branch_step.h), which may try a fixing set or a row dive first, presolves the children of
// the split and under branching rule 2 splits one of them on a set-packing row. At the root,
// strong branching's child bounds may become objective information first (objective
// branching, objective_branching.h; off by default), and the node is then solved again. Near
// the top of the tree the node's reduced costs are listed for the step's literal sets. Not
// built here: the objective-group rows; the model split into blocks or with nonlinear parts is
// branched by the pseudo-costs alone.
#ifndef MIP_BRANCH_DECISION_H
#define MIP_BRANCH_DECISION_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;
struct SbOutcome;

// The split of `node` on `column` (value floor + frac) with cnt0 as the children's fractional
// count; the node keeps its basis slot only when it is a top node. *linked_out (may be null)
// becomes 1 when a linked fixing node was inserted above a child. Returns 0 or 2001.
int node_create_children(MipBnbContext *ctx, int node, int cnt0, int column, double floor,
                         double frac, const SbOutcome *outcome, int *linked_out = nullptr);

// The strong-branching level at a node of depth `depth`: 0 when the average effort of earlier
// strong-branching children is above the budget of the model's shape below depth 3 (the average
// is then halved), else 1, or 3 and 5 as the open nodes pass 10000 and 20000 (1 in a light
// sub-MIP). A decision takes it once and hands it to the two routines below.
int node_strong_branching_level(MipBnbContext *ctx, int depth);

// Whether strong branching is worth its price at a node of depth `depth` with cand_count
// candidates at the strong-branching level `level`, scaled down by the open nodes and by the
// relaxations per branch. 1 or 0.
int node_strong_branching_wanted(const MipBnbContext *ctx, int depth, int cand_count, int level);

// The most candidates strong branching evaluates at a node of depth `depth` (top: the root of
// the search or of its block) in mode 1 (proper) or 2 (the pseudo-cost mode) at the
// strong-branching level `level`; the pseudo-cost mode 0 in a light sub-MIP and once the tree's
// strong-branching children used up their quota (node_sb_quota_share).
int node_strong_branching_budget(const MipBnbContext *ctx, int depth, bool top, int mode,
                                 int level);

// The branching decision at `node` over the candidate columns (cand_count of them) at the
// relaxation solution in the snapshot. *reprocess 1: the node is to be solved again instead
// (nothing left to branch on, or a conflict cut was added at the root); *infeasible 1: the node
// is infeasible. The node's reduced costs are kept for its children (BnbBranchState). Returns 0,
// 2001, or an error of the branching step's tentative solves.
int node_select_branching(MipBnbContext *ctx, int node, const int *candidates, int cand_count,
                          int *reprocess, int *infeasible);

// The family's members (branching_family.h): the decision over the call's candidates (found and
// used: the node was branched) and the split on the call's column (found and used: the split).
int branch_decision_run(const MipView &view, BranchingCall &call);
int branch_column_split_run(const MipView &view, BranchingCall &call);

#endif
