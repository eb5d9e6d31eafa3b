// The work on a node between its relaxation solve and its outcome, in the order the node needs
// it: dual row fixing (dual_row_fixing.h: rows the root's duals prove tight against a new cutoff
// become equations) with the relaxation solved again after a change; at the root node of the tree
// (below it too while settings.node_probing is on, off by default), node preprocessing
// (node_preprocess.h, through the propagator family, while bit 0x4 of settings.prelevel_tree is set)
// with the relaxation solved again after a change; the cutoff test, before any heuristic or cut
// runs; the snapshot of the relaxation, the branching candidates in the integer data's fractional
// list; the rounding of the relaxation point (the heuristic family's rounding, effort
// kRoundingEffortNodes) while the family wants it, over the candidates with the slightly
// fractional ones to its tail pass, over the integral unfixed columns of an unreliable relaxation
// without candidates, over none when only fixed columns are fractional (then whatever the
// heuristic level), with the open nodes pruned and node fixing run (propagator family, mode 1)
// when it gave the incumbent, and the relaxation solved again after a fixing; the dual tightening of
// the variable-bound rows (node_vub.h, while settings.node_vub_rows is on); the repair of a
// doubtful relaxation; the reactivation of violated pool cuts (the cut seam's slot, when one is
// registered); the strengthening of the variable-bound rows the point violates (node_vub.h, with
// the same switch); and the cut passes at the node (node_cut_passes.h at the tree's root node and
// where the tree pass is due, quick_node_cuts.h elsewhere), with the relaxation solved again after
// every change.
// The whole work runs with cuts.cut_node_depth at the node's depth (0 at the tree's root node), so
// that the cuts it makes below the root hold in the node's subtree only. After the loop, pool
// cuts with a large slack leave the relaxation while settings.node_slack_cut_drop is on.
//
// A relaxation is doubtful when its solve reported it unreliable (status 50) and it has no
// fractional column left to branch on, or when an integer column fixed at the node has a
// fractional value (the latter is first solved once more as it is). The repair solves it again:
// first with a result below the node's bound failing at once (and the numerics mode raised to
// 1), then once with the barrier (numerics mode 2 from then on); a third doubt fails the node
// (status 20). An unreliable relaxation with fractional columns is left to the branching as it is.
#ifndef MIP_NODE_WORK_H
#define MIP_NODE_WORK_H

struct MipBnbContext;

struct NodeWorkResult {
  // ipdata.int_fractional_list holds frac_count fractional columns (the last nslight of them
  // only slightly fractional), then nextra unfixed columns at integral values.
  int frac_count = 0;
  int nslight = 0;
  int nextra = 0;
  int range_one_count = 0;     // unfixed integer columns of range 1
  int fractional_general = 0;  // fractional general-integer columns in more than one row
  // The node is gone: node fixing after an incumbent of the rounding deleted its subtree (the
  // model stands at its parent), so the dive ends here and the node is not finished.
  int stop = 0;
};

// The node's work on its solved relaxation (*status 1, 2 or 50). *status is the relaxation's
// status at the end: kRelaxCutOff when the node cannot beat the cutoff, kRelaxFailed when its
// relaxation stayed doubtful, or the status of the last solve the work made (`deadline` as the
// relaxation solve's). `node_count_hint`: the branches the search has made; the root cut rounds
// run at the top node only while it is below 5. Returns 0, the error of the snapshot (2001,
// 2015), of node preprocessing (2001, 2015), of the variable-bound work (2001, 2015) or the
// incumbent update's error (2017, 2023).
int bandb_node_work(MipBnbContext *ctx, double deadline, int node_count_hint, int *status,
                    NodeWorkResult *out);

#endif
