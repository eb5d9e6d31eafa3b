// The cut passes of a node of the tree search, around the cut round loop (cut_round_loop.h):
// the root-node rounds, under the root's cut settings, when the search works on the tree's root
// node again, and the tree pass, under the tree settings, at a node below the root. Each call
// builds the separation state of one node (workspace, work buffer, scratch, bound candidates),
// reserves room in the pool, runs the loop, tries the objective cuts when the loop found none,
// adds its statistics to the model's MIP information and frees what it built. The pool keeps the
// new cuts; below the root the add-cut routine keeps each of them in the node's subtree.
//
// The root-node rounds give the heuristics no turn inside the loop; the tree pass has no
// enumeration or rounding step of its own before the rounds (the node work rounds the node's
// point already) and no node fixing after them.
#ifndef MIP_NODE_CUT_PASSES_H
#define MIP_NODE_CUT_PASSES_H

struct MipBnbContext;

// One call: the budget in, the counters and outcome out.
struct NodeCutCall {
  int cut_limit = 0;       // most cuts the call may add; a negative value counts as 0
  int reserved_limit = 0;  // part of the limit held for reserved cuts (the loop's second limit)
  int max_passes = 0;      // most rounds
  int cut_level = 0;       // cut-level bits of the separators
  int full = 1;            // root-node rounds: 0 rounds only (no objective cuts, no report)
  int lp_status = 0;       // in/out: the node relaxation's status; 3 when the call proved the
                           // node infeasible
  // Out.
  int cuts_added = 0;  // cuts this call added, re-activated pool cuts included
  int reserved_added = 0;
  int bound_changes = 0;  // bounds the loop changed (at the root only)
  int error = 0;  // 0, the pool's reservation error, or the loop's, objective cuts' or growth's
};

// The root-node rounds. Returns 1 when the call added a cut or the loop changed bounds, and at
// once when the solve has no integer columns; else 0 (also when the relaxation has no room for
// another row, the limit is 0 or a buffer could not be had).
int divbandb_node_cut_rounds(MipBnbContext *ctx, NodeCutCall *call);

// The tree pass at the current node (ctx->cuts.cut_node_depth its depth). Returns as above.
int divbandb_node_cut_pass(MipBnbContext *ctx, NodeCutCall *call);

#endif
