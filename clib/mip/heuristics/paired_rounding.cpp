// The rounding of the refined-class candidates (see paired_rounding.h).
#include "mip/heuristics/paired_rounding.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_maps.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mipdata/column_classes.h"

namespace {

constexpr double kSignificantCost = 1e-8;  // times |z| + 1
constexpr int kMaxPartnerTries = 10;       // unsuccessful partner moves before a row is given up

bool is_lower_class(int cls) {
  return cls == kColRefinedUp || cls == kColRefinedUpLoose;
}

// A range test: it depends on the refined classes standing next to each other in the enumeration.
bool is_paired_class(int cls) {
  return cls >= kColRefinedUp && cls <= kColRefinedDownLoose;
}

// The index is used unchecked, so j must be an integer column; callers test bnb_int_index first.
double int_lower(const MipBnbContext *ctx, int j) {
  return ctx->ipdata.int_lower[bnb_int_index(ctx, j)];
}
double int_upper(const MipBnbContext *ctx, int j) {
  return ctx->ipdata.int_upper[bnb_int_index(ctx, j)];
}

// A positive sense needs a slack of at least -tol, a negative one a slack of at most tol; sense 0
// is never reported as broken.
bool breaks(int t, double v, double tol) {
  return (t > 0 && v < -tol) || (t < 0 && v > tol);
}

float price_of(const MipBnbContext *ctx, int j, int cls, double v, double z) {
  const double g = bnbround_cost(ctx, j) * ctx->lpdata.obj_sign;
  const bool significant = std::fabs(g) >= (std::fabs(z) + 1) * kSignificantCost;
  if (is_lower_class(cls)) {
    const double d = v - std::max(int_lower(ctx, j), std::floor(v));
    // For v = 2.3 the distance is 0.3. A cost of 4 gives 0.3 / 4 = 0.075, a cost of -4 gives -1.2,
    // and the smaller price is rounded earlier. The divisor is at least 1, so a tiny cost cannot
    // inflate the price.
    if (significant) return static_cast<float>(g > 0 ? d / std::max(g, 1.0) : d * g);
    return static_cast<float>(d / 100);
  }
  const double d = v - std::min(int_upper(ctx, j), std::ceil(v));
  if (significant) return static_cast<float>(g < 0 ? -(d / std::min(g, -1.0)) : -(d * g));
  return static_cast<float>(-(d / 100));
}

double price_target(const MipBnbContext *ctx, int j, int cls, double v) {
  if (is_lower_class(cls)) return std::max(int_lower(ctx, j), std::floor(v));
  return std::min(int_upper(ctx, j), std::ceil(v));
}

// Whether x_j = value breaks some row of j (with the slacks as they stand).
bool value_breaks(const MipBnbContext *ctx, int j, double value, const double *w, const double *s,
                  double tol) {
  // Slack is right side minus activity, so moving x_j by delta changes it by -a * delta. Nothing
  // is written, which lets the caller test several values before it shifts the column.
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] == kSenseFree) continue;
    if (breaks(bnbround_move_sense(lp, i), s[i] - col.values[e] * (value - w[j]), tol)) return true;
  }
  return false;
}

// Integer columns are judged by their integer bounds and the others by the node's bounds, the same
// split that the move functions use.
bool is_fixed(const MipBnbContext *ctx, int k) {
  const int p = bnb_int_index(ctx, k);
  if (p >= 0) return ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p];
  return ctx->node.col_lower[k] == ctx->node.col_upper[k];
}

// The move d of k toward the slack-0 move q, in the one direction its class allows (class 4 up,
// class 3 down), integers widened to the next integer within their bounds.
double one_sided_move(const MipBnbContext *ctx, int k, int cls, double q, const double *w) {
  // A q pointing the wrong way is cut to 0, so such a column stays put. With w = 1, upper bound 5
  // and q = 1.4 an integer column goes to ceil(2.4) = 3, a move of 2.
  const bool integer = bnb_int_index(ctx, k) >= 0;
  if (cls == kColLockedDown) {
    const double ub = integer ? int_upper(ctx, k) : ctx->node.col_upper[k];
    const double d = std::max(0.0, std::min(ub - w[k], q));
    return integer && d > 0 ? std::min(ub, std::ceil(w[k] + d)) - w[k] : d;
  }
  const double lb = integer ? int_lower(ctx, k) : ctx->node.col_lower[k];
  const double d = std::min(0.0, std::max(lb - w[k], q));
  return integer && d < 0 ? std::max(lb, std::floor(w[k] + d)) - w[k] : d;
}

// The move of k by d clipped to its bounds, integers to whole values within their int bounds,
// rounded away from zero so that the whole need is met where the bounds allow.
double clipped_move(const MipBnbContext *ctx, int k, double d, const double *w) {
  // From w = 1 a need of -0.4 becomes floor(0.6) = 0, a move of -1. This overshoot can disturb
  // other rows, so plan_partner checks the widened step and not the raw need.
  if (bnb_int_index(ctx, k) >= 0) {
    const double x = d > 0 ? std::ceil(w[k] + d) : std::floor(w[k] + d);
    return std::clamp(x, int_lower(ctx, k), int_upper(ctx, k)) - w[k];
  }
  return std::clamp(w[k] + d, ctx->node.col_lower[k], ctx->node.col_upper[k]) - w[k];
}

// Repairs the rows of one candidate j directly in the caller's point, slacks and objective. Every
// move goes through bnbround_shift_column with all three arrays, because the row tests read the
// slacks. Column j itself is not used as a partner or as a map repair column, which would undo its
// rounding.
struct Repairer {
  MipBnbContext *ctx;
  int j;
  double *w, *s, *z;
  double tol;
  const RepairColumnMap *map;

  bool holds(int i) const { return !breaks(bnbround_move_sense(ctx->lpdata, i), s[i], tol); }

  void by_one_sided_columns(int i) {
    for (size_t p = 0; !holds(i); ++p) {
      const HeuristicsSeam::RepairEntry *c = bnbround_one_sided_entry(ctx, i, p);
      if (!c) break;
      const int k = c->col;
      const int cls = c->dirs;
      const double a = c->value;
      if (is_fixed(ctx, k)) continue;
      // s[i] / a is the step that brings the slack to 0: slack -3 with coefficient 2 asks for
      // -1.5, which only a column allowed to go down can serve.
      const double d = one_sided_move(ctx, k, cls, s[i] / a, w);
      if (d != 0) bnbround_shift_column(k, w[k] + d, ctx, w, s, z);
    }
  }

  // The moves of the map's repair columns that keep the other rows of k when k moves by d, in
  // `moves` (column, step); false when some row has none that suffices.
  bool plan_partner(int k, int row, double d, int *cols, double *steps, int *count) const {
    const BbLpData &lp = ctx->lpdata;
    const RoundColumn col = bnbround_column(ctx, k);
    *count = 0;
    for (int e = 0; e < col.count; ++e) {
      const int q = col.row(e);
      if (q == row || lp.row_sense[q] == kSenseFree) continue;
      const int t = bnbround_move_sense(lp, q);
      const double after = s[q] - col.values[e] * d;
      if (!breaks(t, after, tol)) continue;
      // Map entries are stored plus one, so 0 stands for no repair column and becomes -1 here.
      const int rc = bnbround_repair_map_entry(map, q) - 1;
      if (rc < 0 || rc == j || rc == k) return false;
      const int cls = bnbround_class_of(ctx, rc);
      const bool room = (cls == kColLockedDown && w[rc] < ctx->node.col_upper[rc] - tol) ||
                        (cls == kColLockedUp && w[rc] > ctx->node.col_lower[rc] + tol);
      const double a = entry_in_row(rc, q);
      if (!room || a == 0 || *count == kRepairPlanCapacity) return false;
      const double step = one_sided_move(ctx, rc, cls, after / a, w);
      // Bounds may cut the step short, so the row is tested again with the step that is really
      // possible.
      if (breaks(t, after - a * step, tol)) return false;
      cols[*count] = rc;
      steps[(*count)++] = step;
    }
    // Planning only fills the output arrays; a rejected partner leaves the point as it was.
    return true;
  }

  // Returns 0 when the column has no entry in the row, which plan_partner treats as no usable
  // repair.
  double entry_in_row(int k, int q) const {
    const RoundColumn col = bnbround_column(ctx, k);
    for (int e = 0; e < col.count; ++e)
      if (col.row(e) == q) return col.values[e];
    return 0;
  }

  void by_partners(int i) {
    const BbLpData &lp = ctx->lpdata;
    const SparseMatrix *rm = lp.row_matrix;
    int failures = 0;
    for (int p = rm->start[i]; p < rm->start[i + 1] && !holds(i); ++p) {
      const int k = lmatrix_plain_index(rm->index[p]);
      const int cls = bnbround_class_of(ctx, k);
      const double a = rm->value[p];
      // Locked columns are left out because they move one way only and belong to the one-sided
      // step that runs before this one.
      if (k == j || a == 0 || cls == kColLockedUp || cls == kColLockedDown || is_fixed(ctx, k))
        continue;
      const RepairColumnCounts n = bnbround_repair_counts(ctx, k);
      if (n.rows != n.up_free + n.down_free) continue;
      // The step is computed from the slack as it stands now, so a partner stopped by its bounds
      // leaves only the remainder to the next.
      const double d = clipped_move(ctx, k, s[i] / a, w);
      if (!(std::fabs(d) > tol)) continue;
      int cols[kRepairPlanCapacity];
      double steps[kRepairPlanCapacity];
      int count = 0;
      if (!plan_partner(k, i, d, cols, steps, &count)) {
        // Only rejected plans count, not skipped columns; the eleventh rejection gives the row up.
        if (++failures > kMaxPartnerTries) return;
        continue;
      }
      for (int m = 0; m < count; ++m)
        bnbround_shift_column(cols[m], w[cols[m]] + steps[m], ctx, w, s, z);
      bnbround_shift_column(k, w[k] + d, ctx, w, s, z);
    }
  }

  // Repairs the rows of j broken beyond tol / 10; false when one stays broken beyond tol.
  bool rows_of_candidate() {
    const BbLpData &lp = ctx->lpdata;
    const RoundColumn col = bnbround_column(ctx, j);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp.row_sense[i] == kSenseFree) continue;
      if (!breaks(bnbround_move_sense(lp, i), s[i], tol / 10)) continue;
      by_one_sided_columns(i);
      if (!holds(i)) by_partners(i);
      // Moves already made for this row and earlier ones are kept when the repair fails.
      if (!holds(i)) return false;
    }
    return true;
  }
};

}  // namespace

int bnbround_round_paired_columns(MipBnbContext *ctx, int num_candidates, int num_tail,
                                  const int *candidates, double *w, double *s, double *z,
                                  double tol, PricedColumn *spare, int spare_len,
                                  const RepairColumnMap *repair_map, int *list_len, int *list) {
  const int main_count = num_candidates - num_tail;
  // The spare array must be strictly longer than the main part: 5 candidates need a length of 6.
  // The check comes before any change, so this exit leaves the point untouched.
  if (main_count >= spare_len) return 0;
  int records = 0;
  for (int c = 0; c < main_count; ++c) {
    const int j = candidates[c];
    const int cls = bnbround_class_of(ctx, j);
    if (!is_paired_class(cls) || bnb_int_index(ctx, j) < 0 || !bnbround_in_selected_block(ctx, j))
      continue;
    // A column already at its target, such as a whole value within its bounds, needs no rounding
    // and gets no record.
    if (w[j] == price_target(ctx, j, cls, w[j])) continue;
    spare[records++] = {j, price_of(ctx, j, cls, w[j], *z)};
  }
  std::sort(spare, spare + records,
            [](const PricedColumn &a, const PricedColumn &b) { return a.price < b.price; });
  // The objective is followed in a local copy, so each exit after this point has to write it back.
  double zz = *z;
  for (int r = 0; r < records; ++r) {
    const int j = spare[r].col;
    const int cls = bnbround_class_of(ctx, j);
    const double v = w[j];
    double first, second;
    if (cls == kColRefinedUp) {
      first = std::max(int_lower(ctx, j), std::floor(v));
      // For v = 2.3 the pair is 2 and 3; when the first value is already the upper bound, both are
      // the same.
      second = first < int_upper(ctx, j) ? first + 1 : first;
    } else {
      first = std::min(int_upper(ctx, j), std::ceil(v));
      second = first > int_lower(ctx, j) ? first - 1 : first;
    }
    // The second value wins whenever it breaks no row. Otherwise the first is taken, and repair is
    // needed only if that one breaks a row as well.
    const bool second_holds = !value_breaks(ctx, j, second, w, s, tol);
    const double value = second_holds ? second : first;
    const bool needs_repair = !second_holds && value_breaks(ctx, j, first, w, s, tol);
    bnbround_shift_column(j, value, ctx, w, s, &zz);
    if (!needs_repair) continue;
    Repairer fix{ctx, j, w, s, &zz, tol, repair_map};
    if (fix.rows_of_candidate()) continue;
    if (!list) {
      *z = zz;
      return 0;
    }
    // Only j returns to its old, possibly fractional value; columns shifted during the repair keep
    // their new ones. The caller finds j in the list, which is appended to and not reset here.
    bnbround_shift_column(j, v, ctx, w, s, &zz);
    list[(*list_len)++] = j;
  }
  *z = zz;
  return 1;
}
