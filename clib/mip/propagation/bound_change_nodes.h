// Integer bounds learnt below a node (or, at the root, for the whole solve), stored in the tree:
// a node holding one bound change, made a child of a node, inserted above it or left detached;
// the tightenings the cutoff implies for a list of columns; the fixing strong branching finds at
// the root; the bounds both children of a strong-branching candidate imply.
//
// A tightening at a node is a node with the change (a 0-1 column: an entry on the node's fixing
// list); at the root it goes into the global bounds col_lower / col_upper and leaves nothing in
// the tree. A column is binary when its global bounds are exactly 0 and 1.
#ifndef MIP_BOUND_CHANGE_NODES_H
#define MIP_BOUND_CHANGE_NODES_H

struct MipBnbContext;

// One node changing integer column `col`: side 1 lowers its upper bound to `value` (kind 1),
// side 0 raises its lower bound (kind 2). With node a >= 0 the new node becomes a's child (it
// takes a's basis slot and becomes the current node), or with insert_above its parent; without
// a it is detached (parent -2, depth 0, bound `bound`). When inserting above a node whose own
// change already moves the same bound of col, that record takes the value instead and no node is
// made. *out receives the node that now stands for a (the new child, or a itself). With `apply`
// the change reaches the working model at once. Returns 0 or 2001.
int node_new_bound_change(MipBnbContext *ctx, int a, int side, int col, int value, int *out,
                          int keep_flags2, int depth_add, int apply, int insert_above,
                          double bound);

// One tightening of integer column `col` to `value` on `side` (1 upper, 0 lower), kept at node a
// (in a's own change record when it moves the same bound, else in a bound-change node inserted
// above a; for a binary an entry of a's fixing list) or, with a < 0, globally. A binary's fixing
// then follows its implications (bit 0x80 of prelevel_tree, through the propagator family; at a
// node only with `work`, room for one int per column). Returns the bounds changed by that walk,
// -1 when the node is infeasible, -2 without memory.
int node_record_int_tightening(MipBnbContext *ctx, int a, int side, int col, int value, int *work);

// For every listed column (but position `skip`; negative entries skipped) that is an unfixed
// integer: the integer bounds the cutoff implies, recorded at node a (-1: globally). Returns the
// tightenings, -1 when the node is infeasible, -2 when memory ran out.
int node_tighten_implied_bounds(MipBnbContext *ctx, int a, int skip, int count, const int *cols,
                                int *work);

// Finishes a fixing strong branching found at the root: applies fixing node *node, propagates,
// tightens the candidates (but position k) and fixes by reduced costs (rc_bound with rc; with
// cut_off also the kept relaxation's, from that relaxation's own value), drops fixed candidates
// from cand_col (as -1 - column, *count down, *eliminated up), folds col's bounds into the global
// ones and releases the node (*node -1).
// Returns the changes made, -1 when the problem became infeasible; *error receives 2015 when
// the working model refused a reduced-cost fixing (the caller ends with it), else 0.
int node_sb_fix_root(MipBnbContext *ctx, int col, int k, int count0, int *count, int *eliminated,
                     int *cand_col, int *node, int rc_valid, double rc_bound, const double *rc,
                     int *work, int cut_off, int *error);

// Applies the bounds (list_bounds[2e], list_bounds[2e + 1]) that both children of candidates
// implied on integer positions list_pos[e], at node a (-1: globally). Returns the tightenings,
// -1 when the node became infeasible; a pool growth failure stores 2001 in *err.
int node_sb_tighten_common(MipBnbContext *ctx, int list_count, const int *list_pos,
                           const int *list_bounds, int a, int *work, int *err);

#endif
