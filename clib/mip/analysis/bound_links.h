// The variable-bound links of the root: for every column the binary literals whose value 0 switch
// it off (it can be non-zero only while the literal is 1), found once per solve from the rows, so
// that the cut code, the heuristics and the node code read them without scanning rows again.
//
// A literal is j for binary j at 1 and n + j for its complement (j at 0); a stored literal is
// literal + 1, 0 none. ctx->branch.col_partner holds per column the primary literal, negated
// when the column had more than one candidate; when it holds 2n entries, its second half holds
// the secondary literal, negated when there were more than two. A link x <= d z to a general
// integer z instead stores z + 1 with the ratio d in ctx->branch.col_partner_coef (allocated only
// when such a link exists; 0 for an on/off link). Candidates come from:
//  - a two-column row (class 12) a_y y + a_x x <= rest (read in its own sense s) with s a_x > 0,
//    x at lower bound 0 with a finite upper bound, and either s a_y < 0 with rest 0 (literal y)
//    or s a_y > 0 with rest = a_y (literal 1 - y);
//  - a general integer and a continuous column alone in a row (class 17) with right-hand side
//    0, s a_z < 0 < s a_x: the ratio link of the smallest d = |a_z / a_x| below 1e8;
//  - a row of class 7, 19, 20 or 27 with its first binary y: its literal (y when s a_y <= 0 and
//    rest 0, 1 - y when s a_y > 0 and rest = a_y) for every other open column of upper bound
//    below 1e8 that the row, with the literal at 0 and the other entries at their least
//    activity, leaves no room above its lower bound 0;
//  - a row s a_x x + sum s a_z z <= 0 of a linked x with s a_x < 0, the other columns at lower
//    bound 0 and those with s a_z < 0 fixed at 0: x at 0 switches every such z off, so each
//    continuous z, or integer z of range above 1.5, inherits x's literals.
// The candidate of smaller root weight (x*_j for j, 1 - x*_j for the complement, from the root
// relaxation) is primary. The array is single when fewer than 11 columns, and at most half of
// the linked ones, had two or more candidates. Rows of classes 8, 9, 16, 24, 25, 28 and 33 with
// a right-hand side away from 0 whose open columns all carry pure on/off links and all push the
// row one way against its sense get kRowForcingLinks.
//
// Reverse links (root_analysis.reverse_links, kept out of col_partner): a switching row (class
// 12) of an integer x whose cost pulls it to 0 and which one row, no equality, holds up from 0,
// and of a binary y that the row alone locks towards its literal's off value (column flag
// kColSingleLock, one lock that way, needs the locks) and whose cost does not pull it towards
// the literal: a point with the literal on and x at 0 keeps its value with the literal off, so
// some optimum has x >= 1 wherever the literal is on.
#ifndef MIP_BOUND_LINKS_H
#define MIP_BOUND_LINKS_H

struct MipBnbContext;

// The binary y and the other column x of row i (row-wise copy), the two open columns of the row,
// with their coefficients and the right-hand side less the fixed columns' terms. False when the
// row has not exactly one open binary and one other open column.
bool bandb_link_row_columns(const MipBnbContext *ctx, int i, int *y, int *x, double *a_y,
                            double *a_x, double *rest);

// Builds the links into ctx->branch (col_partner, col_partner_coef, col_links_single) from the
// current row classes, global bounds and the root relaxation's point. A model whose open columns
// are all binaries gets none. Returns 0, or 2001 when its arrays cannot be had.
int bandb_build_bound_links(MipBnbContext *ctx);

// Flags kRowForcingLinks on the rows of classes 8, 9, 16, 24, 25, 28 and 33 with a right-hand
// side away from 0 whose open columns all carry pure on/off links and push the row one way
// against its sense, under the current global bounds; the links must exist (col_partner).
void bandb_mark_forcing_rows(MipBnbContext *ctx);

// Flow rows (kRowFlowStructure), with the set-packing rows of col_pack_row (0 at once without
// them):
//  - a row of class 1, 2, 4 or 22 whose open columns on one side (s a <= 0 or s a > 0, s = -1
//    for a >= row; an equality row is read in both senses), at least two, all enter one
//    set-packing row as themselves;
//  - with links, a row of class 8, 9, 16, 24, 25, 28 or 33 whose positive (negative) open
//    columns, at least two, are each a binary or switched off by a pure on/off literal, all
//    literals of one set-packing row: marked when the negative side has such a row and the row
//    is >= or =, or names two binaries as the positive side does; or when only the positive
//    side has one, names two binaries and the row is <= or =. With every column bounded below
//    and the literals distinct, a side that must cover rest = rhs - sum a l > 1e-4 (>= rows,
//    positive side) or rest < -1e-4 (<= rows, negative side) gives for each column x with a
//    binary literal y an implied-lower record {y, x, -1, -1, rest / a}: with y on, the other
//    literals of the set-packing row are off, so x alone covers the row (an integer x takes
//    trunc(value + 0.99)). A record joins ctx->branch.implied_lower_list only while neither of
//    its columns has one; implied_lower_of maps its target.
// Returns the number of rows marked.
int bandb_mark_flow_rows(MipBnbContext *ctx);

// The set-packing row (+ 1) that holds literal `literal` (j, or n + j for the complement) in the
// orientation of ctx->branch.col_pack_row, 0 none.
int bandb_literal_pack_row(const MipBnbContext *ctx, int literal);

// Conditional lower bounds 1 (root_analysis.implied_lb_value / implied_lb_literal) of integer
// or integral-valued columns x at lower bound 0 that share a variable-bound row (class 12) with
// a costed binary y that lies in no other row, with a_x > 0 and the row switching x off
// (a_y < 0 with rest 0: the literal y; a_y > 0 with rest a_y: its complement), and y's cost
// pulling it towards the literal's off value: at every optimum y takes the literal's value
// only with x at 1 or more. Returns 1, or 0 when the arrays cannot be had (then both are empty).
int bandb_singleton_column_links(MipBnbContext *ctx);

// Bit of BbLpData::row_flags: every free column of the row is switched by a pure on/off link
// and the row forces them (the rows the linked-row search reads).
constexpr int kRowForcingLinks = 0x20000;

// Bit of BbLpData::row_flags: the row belongs to a flow structure.
constexpr int kRowFlowStructure = 0x10000;

#endif
