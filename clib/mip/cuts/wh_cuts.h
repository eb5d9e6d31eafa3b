// Cuts from the objective: an integer column y whose cost makes it costly and which only one row
// P needs large (its one supply row: raising y relaxes P, every other row of y is tightened by
// it) takes at an optimum no more than P needs; a profitable column with one demand row O takes
// as much as O leaves room for. The cuts tie y to its row and cut off relaxation points where
// it is larger (smaller) than the row needs. They hold at every optimum, not at every feasible
// point: they run only while divbandb_optimality_cuts_allowed holds (not when further solutions
// are wanted). Every cut carries the tag "WH" and is stored as a >= row; below the root the
// add-cut routine keeps it in the node's subtree. A row can carry a cost of its own: a
// continuous column in no other row whose cost pulls it against the row, with nothing but the
// row stopping it, keeps the row tight at every optimum (an equation is then read as the
// inequality that column's other bound leaves); moving y against such a row moves that column
// with it, and its cost counts with y's own. Such a linked row gives no cut itself.
#ifndef MIP_WH_CUTS_H
#define MIP_WH_CUTS_H

#include <vector>

#include "mip/context/cut_work_buffer.h"

struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// Bit of BbLpData::col_flags: the column is a candidate of these cuts.
constexpr int kColWhCandidate = 0x40;

// The single-row cuts of every integer column (the integer list's order) of lower and upper
// bound inside the integer range, not excluded (kColNonlinear), a candidate or of exactly two
// entries, with a unique supply or demand row within ws->lower / ws->upper (unlinked rows that
// are equations or flagged kRowTight stop the column): for a column costly with the cost its
// linked demand row adds (profitable less the cost its linked supply row takes; in both senses
// by more than zero_tol, since a column of no cost keeps some optimum at any value the rows
// allow, not every optimum at the one the cut asks), its unlinked supply row P gives
// the general-integer form sum a x + W y >= r + W (+1 with integral coefficients), or the
// binary form; for a profitable one its demand row O gives sum a x + alpha y >= r - a (l + 1) +
// alpha l. A cut is offered when the point violates it by more than min_violation; a stored
// cut marks its row used (ws->row_used). Columns without a supply row lose kColWhCandidate. Then
// the rows of class 2 of the recorded (row, column) pairs get their row cuts. At depth > 0 rows of
// more than 100 entries are passed over. Returns the number of cuts offered to add-cut; 0 when
// the optimality cuts are off.
int cutgen_wh_cuts(MipBnbContext *ctx, int *cut_count, int room, const double *x,
                   SeparationWorkspace *ws, double min_violation);

// The row cut of row R in its >= reading, over its binaries (a row with another free column
// gives none). The candidates are the binaries marked -1 in `marks` (per column), costly with R
// as their one supply row. The binaries at 1 and a cheapest cover of the rest of the row
// (knapsack) form S; with S on, the candidate of the largest literal value at x is not needed,
// so its literal, the literals of S and those of the other candidates of weight at least the
// largest of S sum to at most |S|. A failed candidate above 0.5 gives way to the next. With a
// workspace, bounds, residual right-hand sides and used marks are its own; without one the
// context's node bounds (none: no cut) and the row's right-hand side less its fixed columns.
// Returns 1 when a cut was added, 0 when none, -1 when add-cut did not store it or the knapsack
// solver failed.
int cutgen_wh_row_cut(int row, MipBnbContext *ctx, int *cut_count, int room, const double *x,
                      SeparationWorkspace *ws, const int *marks, double min_violation);

// The pair of one binary column e (1 when found, into *pair as (row, e)): e free within the node
// bounds, its integer bounds equal (both 1 for a costly e, both 0 for a profitable one), flagged
// a candidate, of column class other than 5 and 7, in no equation, and with exactly one row that
// its cost leaves it needing (its one supply row for a costly e, demand row for a profitable
// one), of class 2, a >= row with x_e > 0.01 or a <= row with x_e < 0.99.
int cutgen_pair_candidate(const MipBnbContext *ctx, int e, const double *x, CutIntPair *pair);
// The pairs of every integer column in the integer list's order.
void cutgen_pair_candidates(const MipBnbContext *ctx, const double *x,
                            std::vector<CutIntPair> *pairs);

// The row cuts of the selected pairs (those of `column` alone when it is >= 0), row by row,
// without a workspace. *cut_count is set to 0 first. Returns the number of rows that gave a cut,
// at once on a -1 of the row cut; 0 when the optimality cuts are off.
int cutgen_pair_cuts(MipBnbContext *ctx, int *cut_count, int room, const double *x,
                     double min_violation, int column);

// The "WH" cuts as a member of the separator family (separator_family.h), with the pass's room
// and tolerance; counted as disaggregation cuts. Returns 0.
int cutgen_wh_run(const MipView &view, SeparatorCall &call);

#endif
