// Implied-bound cuts at a strong-branching child. After the child's first relaxation solve, the
// child evaluation looks for cuts "IBOU" that the child's point (the working model's solution)
// violates, adds them to the pool through the add-cut routine and solves once more.
//
// - node_ibou_cut_pair: general integer j alone in a row x_k <= f x_j with a continuous k linked
//   to it (col_partner, ratio f in col_partner_coef), j in no other row, every row locking it
//   down and its cost positive. A point with f (x_j - 1) > x_k is beaten strictly by the same
//   point with x_j one less, which the row still admits, so f x_j - x_k <= f keeps every optimal
//   point. It is no consequence of the rows: it removes feasible points that are not optimal.
// - node_ibou_cut_from_row: a row flagged kRowForcingLinks, read as sum t_i x_i <= c with every
//   t_i >= 0 and every column at least 0, whose continuous column k is switched off by literal l
//   (x_k <= u_k l). With a cover C of columns at their upper bounds, g = sum_C t_i u_i and the
//   room left c' = c - g, the cut sum_C t_i x_i + t x_k <= g + c' l holds at every feasible
//   point: the row gives it at l = 1, the bounds at l = 0.
// - node_ibou_cuts_by_links: the columns b of the variable-bound rows of j with a link, at
//   their upper bound or at 0 in the child's point, hand their rows to node_ibou_cut_from_row.
//
// The cuts read the global bounds and right-hand sides, never the child's temporary bounds, so
// that they hold beside the child too; below the root the add-cut routine keeps them in the
// current node's subtree. Rows whose coefficients a node change altered are left alone.
#ifndef MIP_CHILD_IMPLIED_BOUND_CUTS_H
#define MIP_CHILD_IMPLIED_BOUND_CUTS_H

struct MipBnbContext;

// The violation a cover cut (node_ibou_cut_from_row) and the pair cut must exceed.
constexpr double kIbouCoverViolation = 0.055625;
constexpr double kIbouPairViolation = 1e-4;

// One cut from a two-column row of column col, at the child's point. Returns 1 when a cut was
// added, else 0.
int node_ibou_cut_pair(MipBnbContext *ctx, int col);

// The cover cuts of the linked columns of col's variable-bound rows (class 12) at the child's
// point. coef_work and index_work are the caller's scratch of work_len and work_len2 entries (a
// row needs two more entries than it holds). Returns the number of cuts added.
int node_ibou_cuts_by_links(MipBnbContext *ctx, int col, double *coef_work, int *index_work,
                            int work_len, int work_len2);

// The cover cuts of column b's flagged rows at point x (one value per column), with b at its
// upper bound in the cover (at_upper non-zero) or left out (b at 0). Uses ctx->work.col_mark
// (zero on entry and on return). Returns the number of cuts added.
int node_ibou_cut_from_row(MipBnbContext *ctx, int b, const double *x, double *coef_work,
                           int *index_work, int work_len, int work_len2, int at_upper);

#endif
