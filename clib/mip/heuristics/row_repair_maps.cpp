// The repair-column and cone-row maps of the rounding heuristics (see row_repair_maps.h).
#include "mip/heuristics/row_repair_maps.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mipdata/column_classes.h"

namespace {

constexpr double kLeastRoom = 1e-5;      // a smaller room does not count
constexpr double kRoomUnlimited = 1e30;  // the room toward an infinite bound
constexpr int kRepairEqualityFlags =
    kRowHasAbsorbingColumn | kRowPartnerCovered | kRowActsLess | kRowActsGreater;

// Room is measured in units of the row, not of the column, so columns with different coefficients
// compare directly: a = -2, x = 3 and an upper bound of 5 give 2 * 2 = 4. An infinite bound gives
// the same 1e30 for any coefficient, which leaves the choice between such columns to their cost.
double room_up(const MipBnbContext *ctx, int k, double a, double x) {
  const double ub = ctx->node.col_upper[k];
  return ub >= kRoomUnlimited ? kRoomUnlimited : std::fabs(a) * (ub - x);
}

double room_down(const MipBnbContext *ctx, int k, double a, double x) {
  const double lb = ctx->node.col_lower[k];
  return lb <= -kRoomUnlimited ? kRoomUnlimited : std::fabs(a) * (x - lb);
}

// Inequality rows take part without any flag; an equality row does only when one of
// kRepairEqualityFlags is set.
bool row_is_skipped(const MipBnbContext *ctx, int i) {
  const int flags = bnbround_row_flags(ctx, i);
  const int sign = ctx->lpdata.row_sense[i];
  if ((flags & kRowNonlinear) || sign < -1) return true;
  return sign == kSenseEqual && !(flags & kRepairEqualityFlags);
}

// The best candidate so far of one row.
struct Choice {
  int col = -1;
  double room = 0;
  double cost = 0;
  // More room wins, and equal room goes to the lower cost. After (room 4, cost 3), an offer of (4,
  // 1) replaces it, while (3, 0) does not. On a full tie the earlier entry of the row stays.
  void offer(int k, double g, double c) {
    if (!(g > kLeastRoom)) return;
    if (col < 0 || g > room || (g == room && c < cost)) col = k, room = g, cost = c;
  }
};

// The directions in which column k (coefficient a) of row i may take up a change of the row
// without breaking any of its other rows: by its class in a row read as an inequality, by its
// rows free in a direction in an equality row.
struct RepairMoves {
  bool up = false, down = false;
};

bool read_as_inequality(const MipBnbContext *ctx, int i) {
  return ctx->lpdata.row_sense[i] != kSenseEqual ||
         (bnbround_row_flags(ctx, i) & (kRowActsLess | kRowActsGreater));
}

RepairMoves repair_moves(const MipBnbContext *ctx, int k, bool as_inequality) {
  RepairMoves moves;
  if (as_inequality) {
    // Before the classification has run every class reads as 0, so no column qualifies here for a
    // row read as an inequality.
    const int cls = bnbround_class_of(ctx, k);
    moves.up = cls == kColLockedDown;
    moves.down = cls == kColLockedUp;
    return moves;
  }
  // A direction is open when exactly one row of k is not free in it: with 3 rows, up_free 2 and
  // down_free 1, only up is open. A column with a single row may move both ways.
  const RepairColumnCounts n = bnbround_column_counts(ctx, k);
  moves.up = n.rows == n.up_free + 1 || n.rows == 1;
  moves.down = (n.rows == n.down_free + 1 && n.rows > 1) || n.rows == 1;
  return moves;
}

int pick_column(const MipBnbContext *ctx, int i, const double *x) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const bool as_inequality = read_as_inequality(ctx, i);
  Choice best;
  for (int p = rm->start[i]; p < rm->start[i + 1]; ++p) {
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    const RepairMoves moves = repair_moves(ctx, k, as_inequality);
    if (!moves.up && !moves.down) continue;
    const double c = std::fabs(bnbround_cost(ctx, k));
    // A column open both ways is offered twice and counts with its larger room. Only the column is
    // kept, not the direction that won.
    if (moves.up) best.offer(k, room_up(ctx, k, a, x[k]), c);
    if (moves.down) best.offer(k, room_down(ctx, k, a, x[k]), c);
  }
  return best.col;
}

// Looks at no point and no bounds, so a row that passes may still get no column from pick_column
// when the room there is too small.
bool has_repair_column(const MipBnbContext *ctx, int i) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const bool as_inequality = read_as_inequality(ctx, i);
  for (int p = rm->start[i]; p < rm->start[i + 1]; ++p) {
    if (rm->value[p] == 0) continue;
    const RepairMoves moves = repair_moves(ctx, lmatrix_plain_index(rm->index[p]), as_inequality);
    if (moves.up || moves.down) return true;
  }
  return false;
}

bool is_cone_candidate(const MipBnbContext *ctx, int j, const double *x) {
  const int flags = bnbround_col_flags(ctx, j);
  return bnb_int_index(ctx, j) < 0 && ctx->node.col_lower[j] != ctx->node.col_upper[j] &&
         (flags & kColConeMember) && !(flags & kColConeHead) &&
         bnbround_column(ctx, j).count == 1 && std::fabs(x[j]) > 10 * ctx->settings.feas_tol;
}

bool cone_move_allowed(int sign, double a, double xj) {
  return sign == kSenseEqual || (sign == kSenseLess && xj > 0) || (sign < 0 && a * xj >= 0);
}

// Inverts the coding of the cone map: column 4 is stored as 5 or as ~4 = -5, and both decode to 4.
// Column 0 becomes 1 or -1, which keeps 0 for "no column".
int cone_entry_column(int entry) {
  return entry > 0 ? entry - 1 : ~entry;
}

}  // namespace

// Resolves every listed row at once through the lazy map; the results stay in `map` after the
// local record is gone. With no rows, `map` is left untouched, not zeroed.
void bnbround_pick_row_repair_columns(const MipBnbContext *ctx, const int *repair_rows,
                                      int repair_row_count, const double *point, int *map) {
  if (repair_row_count == 0) return;
  RepairColumnMap lazy;
  bnbround_begin_repair_map(ctx, repair_rows, repair_row_count, point, map, &lazy);
  for (int r = 0; r < repair_row_count; ++r) bnbround_repair_map_entry(&lazy, repair_rows[r]);
}

// `area` needs row_count entries. The record only points to ctx, point and area, so all three must
// outlive it, and a pick uses the values that point holds at the first lookup of its row.
void bnbround_begin_repair_map(const MipBnbContext *ctx, const int *repair_rows,
                               int repair_row_count, const double *point, int *area,
                               RepairColumnMap *map) {
  std::fill(area, area + ctx->lpdata.row_count, 0);
  for (int r = 0; r < repair_row_count; ++r) {
    const int i = repair_rows[r];
    if (!row_is_skipped(ctx, i)) area[i] = kRepairColumnUnpicked;
  }
  *map = {ctx, point, area};
}

int bnbround_repair_map_entry(const RepairColumnMap *map, int i) {
  if (!map) return 0;
  int &entry = map->entries[i];
  // The pick is stored as column + 1, so a failed search (-1) becomes 0, the same as a skipped
  // row, and is not repeated. Without a point the unpicked mark itself is returned.
  if (entry == kRepairColumnUnpicked && map->point)
    entry = 1 + pick_column(map->ctx, i, map->point);
  return entry;
}

void bnbround_list_repair_rows(const MipBnbContext *ctx, std::vector<int> *rows) {
  rows->clear();
  if (!ctx->lpdata.row_matrix) return;
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    if (!row_is_skipped(ctx, i) && has_repair_column(ctx, i)) rows->push_back(i);
}

int bnbround_map_cone_rows(MipBnbContext *ctx, const double *point) {
  const BbLpData &lp = ctx->lpdata;
  // This return leaves entries of an earlier call in the map, so the result has to be looked at
  // before the map is.
  if (lp.cone_count == 0 && lp.cone_members == 0) return 0;
  std::vector<int> &map = ctx->work.cone_row_map;
  std::fill(map.begin(), map.end(), 0);
  int found = 0;
  for (int j = 0; j < lp.col_count; ++j) {
    if (!is_cone_candidate(ctx, j, point)) continue;
    const RoundColumn col = bnbround_column(ctx, j);
    const int i = col.row(0);
    const double a = col.values[0];
    if (!cone_move_allowed(lp.row_sense[i], a, point[j])) continue;
    // Counts accepted columns, not rows: two in the same row add 2.
    ++found;
    // The map is sized only once a column qualifies. After that it is long enough, so entries
    // already set are not wiped by a second assign.
    if (static_cast<int>(map.size()) < lp.row_count) {
      try {
        map.assign(lp.row_count, 0);
      } catch (const std::bad_alloc &) {
        return 0;
      }
    }
    // The column with the larger absolute value keeps the row: 0.5 gives way to -0.9, and a tie
    // stays with the lower index.
    if (map[i] != 0 && std::fabs(point[cone_entry_column(map[i])]) >= std::fabs(point[j])) continue;
    // The sign of the entry records whether the coefficient is positive.
    map[i] = a > 0 ? 1 + j : ~j;
  }
  return found;
}
