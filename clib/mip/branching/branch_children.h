// Children of a branched node: the split on one integer column, the extra change a branching
// column implies for a linked column, BRANCH rows over literal lists and the split on such a
// row, and a node that holds a cut row active for a whole subtree.
//
// Nothing here solves or moves the working model: the routines only build tree structure. A
// new child copies its parent's bound, estimate, fractional count and basis slot (taking one
// reference on the slot unless relaxations are nonlinear) and goes to the open heap (the block's
// heap in block mode) or to the dive list. The dive list has four slots: children that would not
// fit go to the heap.
#ifndef MIP_BRANCH_CHILDREN_H
#define MIP_BRANCH_CHILDREN_H

struct MipBnbContext;
struct SbOutcome;

// The split x <= floor (down child, kind 1) and x >= floor + 1 (up child, kind 2) of `node` on
// integer column `column`; a fixed column gets one up child with a change that changes nothing.
// `count` becomes the children's fractional count; `outcome` (may be null) raises the children's
// bounds and counts with what strong branching learnt; *linked_out (may be null) becomes 1 when a
// linked fixing node was inserted. A negative frac with the lower bound below floor moves both
// branching values down by one; a continuous column gets no children. A floor beyond the int
// range makes children whose bounds the relaxation alone keeps (node_tighten_int_upper). Returns 0
// or 2001 (the pool or a heap cannot grow).
int node_create_var_children(MipBnbContext *ctx, int node, int count, int column, double floor,
                             double frac, const SbOutcome *outcome, int *linked_out);

// Inserts, above the up or down child, a node with the change the branching column implies for
// another column (a link code, or a single-coefficient row with a continuous column). Returns 1
// when it inserted a node, 0 when not, -1 when the pool cannot grow.
int node_add_linked_fixing(MipBnbContext *ctx, int column, int up_child, int down_child);

// Offers the BRANCH row "at least one literal leaves its bound" over n literals (column c for
// +x_c, ~c for -x_c) to the cut pool and leaves it inactive with flag 8. columns_out and
// coefs_out receive its terms (n entries). With special_flag the coefficient of special_column
// is special_coef. Returns 1 and *cut_out when the pool took it, else 0 with *cut_out -1.
int node_add_branch_row(MipBnbContext *ctx, int n, const int *literals, int *columns_out,
                        double *coefs_out, int *cut_out, int special_flag, int special_column,
                        double special_coef);

// The split of `node` on cut row `cut`: child L (row <= rhs_l, or = with equal_l) and child G
// (row >= rhs_g, or = with equal_g), bounds raised to obj_l and obj_g (model sense). With
// min_activity_check and rhs_l at the row's minimum activity, L fixes the row's columns at
// their minimising bounds instead. A consumed child (consume_l, consume_g) is branched inside at
// once by the caller; others go to the heap (to_heap) or the dive list. Returns 0, 2001, or 2015
// (nothing made) for a side that is not whole.
int node_create_row_children(MipBnbContext *ctx, int node, int cut, int count, int to_heap,
                             double rhs_l, double rhs_g, double obj_l, double obj_g, int consume_l,
                             int consume_g, int equal_l, int equal_g, int min_activity_check,
                             int *child_l_out, int *child_g_out);

// Puts a node activating cut row `cut` between `node` and its parent, so the row holds for the
// node's whole subtree. *node_out receives it (-1 on failure). Returns 0 or 2001.
int node_insert_row_node(MipBnbContext *ctx, int node, int cut, int count, int *node_out);

// The dive test of the children of `parent`: true when they go to the heap (the parent's bound
// lies beyond the dive limit while no incumbent exists and the limit is above the best bound).
bool node_children_to_heap(const MipBnbContext *ctx, int parent);

// Places one new child: the heap, or the dive list while it has room. Returns 0 or 2001.
int node_place_child(MipBnbContext *ctx, int child, bool to_heap);

// A new child of `parent` (not yet placed), linked as its next live child, counted as open and
// holding a reference on its basis slot. Returns 0 or 2001.
int node_new_child(MipBnbContext *ctx, int parent, int *out);

// A new child that is branched inside at once: it leaves the open set (kNodeAuxiliary) and
// gives its basis reference back.
void node_consume_child(MipBnbContext *ctx, int child);

// Holds the terms of a row (n columns, coefficients +-1 or of either sign) at their minimising
// bounds in child `l`, the first child of `parent`: the first column on l's own change record,
// general integers on nodes inserted between parent and l, 0/1 columns on l's fixing list.
// Returns 0 or 2001.
int node_hold_row_at_minimum(MipBnbContext *ctx, int parent, int l, int n, const int *cols,
                             const double *coefs);

// Takes an open child out of the dive list or its heap again: it becomes an interior node that
// the search passes through (kNodeAuxiliary) and no longer counts as open. Its basis reference
// stays. Returns 0 or 2001 (a heap operation failed).
int node_unplace_child(MipBnbContext *ctx, int child);

#endif
