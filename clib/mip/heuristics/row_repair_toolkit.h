// The row repair toolkit of the rounding heuristics: small routines that keep rows feasible while
// integer columns are rounded on a working point w with its slack vector s (right-hand side minus
// activity) and objective z (model sense), all moves made through bnbround_shift_column
// (rounding_passes.h) so that the three stay consistent.
//
// Terms: a row's sign is BbLpData::row_sense (the slack-column flags are not read here); its
// oriented slack is sign x s. An inequality row holds at tolerance t when its oriented slack is at
// least -t, an equality row when |s| <= t. Raising a column cannot break an inequality row where
// sign x coefficient < 0, lowering cannot where it is > 0. The allowed directions of a column with
// respect to a row are those that none of its other (non-free) rows can break. An absorbing
// column has one matrix entry or the flag kColPartnerEquality. Nothing here checks the whole
// point: failures are results, moves already made stay made, and the caller discards the point.
#ifndef MIP_ROW_REPAIR_TOOLKIT_H
#define MIP_ROW_REPAIR_TOOLKIT_H

#include <cstddef>
#include <vector>

#include "mip/context/heuristics_seam.h"
#include "mipdata/column_classes.h"

struct MipBnbContext;

// The most moves one compensation plan holds.
constexpr int kRepairPlanCapacity = 20;

// Begins a rounding call's repairs: the rows that block each column's moves, and the rows'
// movable entries, are counted on first use and kept for the calls after it while the rows
// stand (BbLpData::row_revision unchanged, the column classes not set anew); the rows changed,
// they are counted afresh.
void bnbround_begin_repairs(MipBnbContext *ctx);

// The column classes were set anew: the next rounding call counts everything afresh.
void bnbround_forget_repairs(MipBnbContext *ctx);

// The branch-and-bound data's flags of column k and of row i (0 while the data holds none).
int bnbround_col_flags(const MipBnbContext *ctx, int k);
int bnbround_row_flags(const MipBnbContext *ctx, int i);

// Column j's entries in non-free rows, and how many of them raising, respectively lowering,
// cannot break (inequality rows only).
struct RepairColumnCounts {
  int rows = 0;
  int up_free = 0;
  int down_free = 0;
};
RepairColumnCounts bnbround_column_counts(const MipBnbContext *ctx, int j);
// The same counts as kept by bnbround_begin_repairs: only between bnbround_begin_repairs and the
// end of that call, while the rows stand as they did when it began.
RepairColumnCounts bnbround_repair_counts(const MipBnbContext *ctx, int j);

// The entry at position `at` among row i's entries of non-zero coefficient whose column is
// one-sided (class kColLockedUp or kColLockedDown, in `dirs`), in row order; null past the last.
// Kept as the counts are, so only between bnbround_begin_repairs and the end of that call.
const HeuristicsSeam::RepairEntry *bnbround_one_sided_entry(const MipBnbContext *ctx, int i,
                                                            size_t at);

// The entries of the inequality row i (none for an equation or a free row) whose column is an
// integer of neither one-sided class with these counts (bnbround_repair_counts): when the
// coefficient times the row's sense is positive (dirs +1), lowering is free in exactly one of its
// rows and raising in all but one; when it is negative (dirs -1), the mirror image. In row
// order, kept as the counts are, so only between bnbround_begin_repairs and the end of that call.
const std::vector<HeuristicsSeam::RepairEntry> &bnbround_sole_blocker_entries(
    const MipBnbContext *ctx, int i);

// Moves of one column after another, at most kRepairPlanCapacity.
struct RepairPlan {
  int count = 0;
  int cols[kRepairPlanCapacity];
  double values[kRepairPlanCapacity];
};

// Brings row r back to hold at tolerance t by moving its columns (those with a non-zero entry in
// `excluded`, one per column or null, are left alone): one-sided columns first, then others whose
// other rows a compensation plan keeps. Returns 1 when r holds afterwards, -1 when not.
int bnbround_repair_row(MipBnbContext *ctx, int r, const int *excluded, double *w, double *s,
                        double *z, double t);

// Plans the compensating moves that moving column j from w_j to *target needs in j's rows other
// than r, reducing *target where a row cannot be kept. Returns 1 with the plan, 0 when some row
// of j cannot be kept feasible.
int bnbround_plan_compensations(MipBnbContext *ctx, int j, const int *excluded, double *target,
                                int r, const double *w, const double *s, RepairPlan *plan);

// Applies each planned move whose rows allow it: never a move of a column with an equality row,
// nor one that leaves an inequality row below -t unless it raises a row already below -t.
void bnbround_apply_moves(MipBnbContext *ctx, double *w, double *s, double *z,
                          const RepairPlan &plan, double t);

// Pushes column k toward its better objective side (`prefer_up` decides for a zero cost) as far
// as its rows allow; an integer column by whole units, by half its room when its cost is zero. A
// room that no row limits reaches the finite bound; with no finite bound there is no move.
void bnbround_push_column(MipBnbContext *ctx, int k, double *w, double *s, double *z, double t,
                          int prefer_up);

// Bits of bnbround_move_directions.
constexpr int kMoveUpHolds = 2;
constexpr int kMoveDownHolds = 4;

// Which unit moves of column j can be made to hold with continuous compensators in its rows:
// kMoveUpHolds for the move to min(ub, b + 1), kMoveDownHolds for the move to b (ub - 1 when
// ub < b + 1), b = max(lb, integer part of w_j). Both for a column without rows; 0 when an
// equality row of j has no absorbing column. Changes nothing.
int bnbround_move_directions(const MipBnbContext *ctx, int j, const double *w, const double *s);

#endif
