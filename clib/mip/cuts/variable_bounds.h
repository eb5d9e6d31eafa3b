// Variable bounds of the cut code: for each continuous or general-integer column, whether a
// binary switches it (x <= u y, x <= u (1 - y), x >= c y) or a general integer bounds it
// (x <= c z), found from the rows of the branch-and-bound LP data under the bounds of the
// separation workspace, handed on through chains of rows without binaries, and used to score the
// columns and order the rows the separators walk.
//
// The workspace fields (separation_workspace.h) in the words of this code:
//  - vub_link, vlb_link [n]: 0 none; a literal code l (k + 1 binary k, n + k + 1 its complement):
//    x <= u_x l, resp. x >= vlb_coef l; with kColMarkScaledBound (kColMarkScaledLowerBound) the
//    code is z + 1 of a general-integer column z and x <= vub_coef x_z (x >= vlb_coef x_z); a
//    row reference ~r: the bound depends on row r through a column that is no binary. Positions
//    n to n + m - 1 hold per-row counters of linked entries (vlb_link: on the >= side, vub_link:
//    on the <= side) for the rows of the continuous group.
//  - vlb_coef, vub_coef: the explicit coefficients; a root pass that stores none releases the
//    array (the view becomes null), which switches the coefficient rules off for later passes.
//  - col_marks: kColMarkScaledBound, kColMarkScaledLowerBound; row_marks: kRowMarkExplicitBound.
//  - col_row_link [n]: 1-based index of the class-27 row that gave the column's upper link, 0 else.
//  - row_link_a [m]: the row's kind in the last root pass (0 none, -1 a variable-bound row that
//    gave a link, 1 continuous, 2 mixed, 3 switch); row_link_b [m]: for rows of classes 19, 20
//    and 27 the 1-based position of the binary in the row, negated when every other coefficient
//    equals the row's sign; row_link_c [m]: the literal code the row's rule used (~k for the
//    complement of k in the several-binary rule).
//  - special_rows with special_rows_a (mixed group, class 25 and 28 rows last), special_rows_b
//    (continuous group) and special_rows_c (switch group): the candidate rows in three
//    consecutive groups.
//  - col_values [n]: the column scores; dual_norm: max(1, Euclidean norm of the row duals).
//  - row_rhs [m]: the residual right-hand sides the caller filled for the current bounds.
// After every pass no free binary has a link and every column whose lower bound is not 0 has
// both links 0. Nothing here allocates or fails.
#ifndef MIP_VARIABLE_BOUNDS_H
#define MIP_VARIABLE_BOUNDS_H

struct MipBnbContext;
struct SeparationWorkspace;

// Cut-level bit (of the root's level for a root pass, the tree's for a node round) under which a
// pass re-selects the upper links (cutgen_reselect_variable_bounds) after its scores.
constexpr int kCutBitReselectBounds = 0x100000;
// Root cut-level bit under which a switch row x - c y <= 0 (or x + c y <= c) whose c is below
// x's own bound, or x has none, links x to its binary with the capacity c (see
// sepwork_vub_capacity); without it such a row gives x a row reference only.
constexpr int kCutBitSwitchCapacity = 0x800000;

// The pass at the start of a round of root cuts (node_flag 0: every rule) or of a node round
// (node_flag 1: without the rule for rows of several binaries). Rebuilds every link, score and
// candidate group of `ws` for the point x. At the root (cuts.cut_node_depth 0, node_flag 0) the
// upper-bound links also go to cuts.var_bounds.vub_link_store (and vub_coef_store) where the
// store has no entry yet; links found below the root never do.
void cutgen_find_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                 int node_flag);

// Hands upper-bound links on through rows of classes 9, 16 and 24 without binaries (right-hand
// side 0, no free column with a negative lower bound). `row_marks` (m ints, overwritten, or
// null: no pending rows) keeps the rows whose source column has no link yet. Returns the number
// of columns that received their first upper-bound link; callers repeat until it returns 0.
int cutgen_propagate_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                     int *row_marks);
// Both links of every free binary become 0.
void cutgen_clear_binary_links(MipBnbContext *ctx, SeparationWorkspace *ws);
// Writes the score of every column into ws->col_values: 0 fixed, the distance to the nearest
// integer for an integer column, for a continuous column how far the point is from a state in
// which its bound or link switches (1e30 unbounded).
void cutgen_column_scores(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x);
// The refresh between the rounds of the cut-pool round loop, on a workspace a root pass filled:
// drops links whose literal's column became fixed, adds what the variable-bound rows now give
// (no new bound by a general integer), propagates, rescores and re-sorts the candidate groups in
// place. The store of the context is not touched.
void cutgen_update_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x);
// The re-selection: marks in `given_by` (n ints, overwritten) the row of class 12, 17, 19, 20 or 27
// that gave each column its upper link (-1 none); a later row of class 12 or 17 that offers
// another literal whose value is at most 1e-4 above the current link's takes the link over.
// Rescores when a link changed; then clears the links of free binaries and of columns whose
// lower bound is not 0. Returns 1 when a link changed, else 0.
int cutgen_reselect_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                    int *given_by);
// The node variant: rebuilds vub_link and vlb_link (no coefficients, marks or groups) under the
// workspace's bounds and the working model's right-hand sides; `row_scratch` (m doubles,
// overwritten) receives the right-hand sides less the fixed columns, which its rules and its
// propagation read. The links hold only in the node's subtree.
void cutgen_find_variable_bounds_local(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                       double *row_scratch);

#endif
