// Disaggregation over special rows: a special row is a row whose one binary z switches its other
// columns off (with the literal l, z or 1 - z, at 0 the row leaves each of them no room above
// 0). Each column it governs is 0 whenever l is; so in any other row r that holds several of
// them with positive coefficients, r bounds their sum by t, what r leaves them with every other
// column at its least activity, and sum_members C x <= t l holds. For x1 + x2 - 10 y <= 0 and
// 2 x1 + 3 x2 + w <= 6 (w >= 1) the cut is 2 x1 + 3 x2 <= 5 y. Every cut carries the tag
// "DISAGG". Also the search for an equation that ties a column to others switched by one
// literal, which the node cut code uses.
#ifndef MIP_DISAGG_SPECIAL_ROWS_H
#define MIP_DISAGG_SPECIAL_ROWS_H

#include <vector>

#include "mip/analysis/bound_links.h"

struct CutStatistics;
struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// The special-row list: per entry a row code (row r, or -r - 1 for the same row) and a flag
// word; an entry with a negative flag word is passed over unless a per-row array is asked for.
struct DisaggSpecialRows {
  std::vector<int> codes;
  std::vector<int> flags;
};

// Bit of SeparationWorkspace::row_marks and bit of BbLpData::row_flags: the row is unsuitable
// for the special-row cuts; a row carrying both is passed over.
constexpr unsigned char kRowMarkNoSpecialDisagg = 0x20;
constexpr int kRowNoSpecialDisagg = 0x4000;
// Lists the rows of the classes a special row can have (7, 19, 27, and 20), flag words 0.
void divbandb_list_special_rows(const MipBnbContext *ctx, DisaggSpecialRows *list);

// Assigns each column its governing special row: for every listed row r of class 7, 19 or 27,
// or 20 with a residual right-hand side (row_rhs) of 0 within zero_tol, its first binary z gives
// the literal l (1 - z when z's coefficient in the row's <= reading is positive, z else), and
// every other non-binary column k that the row leaves no room above 0 with l at 0 (a positive
// coefficient, lower bound 0, the other entries at their least activity within lower / upper)
// is claimed by the row with the smallest l u_k at the point x. col_owner (n entries) receives
// r + 1 with row_literal given (m entries, receiving z + 1 for the literal z and -(z + 1) for
// 1 - z), else z + 1 (or -(z + 1)). Returns the number of list entries visited.
int divbandb_mark_special_rows(const MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *row_rhs, const double *x,
                               const DisaggSpecialRows &list, int *col_owner, int *row_literal);

// The separator over positions first to end - 1 of the row order `order` (null: the positions
// are rows), within ws->lower / ws->upper at the point x, with the residual right-hand sides
// ws->row_rhs, the used rows ws->row_used and ws->row_marks. Rows of classes 9, 16, 17, 20, 24,
// 25, 27, 28 and 33 are read in their <= direction (an equation in the direction its governed
// columns give, or marked unsuitable); a row whose free columns all have a finite least
// activity and which holds two members of positive coefficient of one special row s (and only
// positive ones) gives sum C x <= t l_s for s: mode 0 only for the s of the largest violation
// above tol, mode 1 for every s violated by more than tol (abandoned when a member alone
// cannot reach t, or when every member carries the used mark), mode 2 for every s. A row that
// is no candidate is marked unsuitable (kRowMarkNoSpecialDisagg and kRowNoSpecialDisagg). A cut
// marks its row used and its columns (kColDisaggUsed), and counts toward stats (may be null).
// Below the root the add-cut routine keeps each cut in the node's subtree. A pool refusal (-1),
// and in mode 0 any add that does not store, ends the call. Returns the number of cuts added.
int divbandb_disagg_special_rows(MipBnbContext *ctx, SeparationWorkspace *ws, const int *order,
                                 int first, int end, int max_cuts, const double *x, double tol,
                                 CutStatistics *stats, int *cut_count,
                                 const DisaggSpecialRows &list, int mode);

// The equation that ties column `col` (bound u) to other columns switched by the literal of
// `binary` (its complement when `complemented` is set): a row of class 24 flagged
// kRowForcingLinks, an equation or holding col against its sense, that reads
// col + sum_k x_k = u after division by col's coefficient e (residual right-hand sides
// row_rhs), every other free column of lower bound 0 with coefficient e. A column k with
// u <= its upper bound is linked when its entry of the context's literal links
// (ctx->branch.col_partner, the second half the secondary links when it holds 2n entries) or
// of vub_link (may be null) names the literal. Of all such rows the one of the largest sum of
// the linked columns' values at x wins (within tol: the one with more linked columns, the first
// on ties); `linked` receives its linked columns. Returns their number; 0 without literal links
// or without such a row.
int divbandb_find_linked_row(const MipBnbContext *ctx, const double *lower, const double *upper,
                             const double *row_rhs, const int *vub_link, int col, int binary,
                             int complemented, const double *x, double tol,
                             std::vector<int> *linked);

// The special-row disaggregation as members of the separator family (separator_family.h) over
// every model row with the pass's room and tolerance: the pass in the disaggregation block
// (mode 1) and the closing pass (mode 0). Both return 0.
int divbandb_special_rows_run(const MipView &view, SeparatorCall &call);
int divbandb_special_rows_closing_run(const MipView &view, SeparatorCall &call);

#endif
