// The move passes of the rounding heuristics (see rounding_passes.h).
#include "mip/heuristics/rounding_passes.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"

namespace {

constexpr double kLeastStep = 1e-6;    // a continuous move must exceed this
constexpr double kWholeSlack = 1e-10;  // added before a step is cut to whole units
constexpr double kShortTight = 1e-4;   // a slack below this is tight for the short-column shift
constexpr double kShortRoom = 0.01;    // room a continuous short column needs in its other row
constexpr double kNoLimit = 1e30;      // a step no row limits
constexpr int kMaxBrokenRows = 9;      // a binary flip breaking more rows is not repaired
constexpr int kBrokenCountStop = 12;   // counting broken rows stops here
constexpr int kMaxRepairMoves = 100;   // recorded repair moves of one flip

bool is_fixed(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

// A row's singleton slack column stays where it is: the rows that own one are read on it.
bool is_slack_column(const BbLpData &lp, int j) {
  return !lp.col_flags.empty() && (lp.col_flags[j] & kColSingletonSlack);
}

bool is_finite_step(double h) {
  return std::fabs(h) < kActivityInfinity;
}

// The whole part of a step, toward zero, after kWholeSlack is added to its magnitude.
double whole_step(double h) {
  return h >= 0 ? std::trunc(h + kWholeSlack) : -std::trunc(-h + kWholeSlack);
}

// Shortens the step h (the column becomes w - h) so that no row of j breaks, rows tested in
// column order with the step shortened so far.
double limit_push_step(const MipBnbContext *ctx, int j, const double *s, double h) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int k = 0; k < col.count; ++k) {
    const int i = col.row(k);
    const double a = col.values[k];
    if (lp.row_sense[i] == kSenseFree || a == 0) continue;
    const int t = bnbround_move_sense(lp, i);
    const double o = s[i];
    if ((o + h * a) * t >= -ctx->settings.feas_tol) continue;
    const double q = -o / a;
    h = t * a < 0 ? std::max(0.0, std::min(q, h)) : std::min(0.0, std::max(q, h));
  }
  return h;
}

// Whether the integer column j may be pushed: class 3 with the reference at its integer lower
// bound, class 4 at its integer upper bound.
bool integer_push_allowed(const MipBnbContext *ctx, int j, int cls, double ref) {
  const int p = bnb_int_index(ctx, j);
  const double tol = ctx->settings.inttol;
  if (cls == kColLockedUp) return std::fabs(ref - ctx->ipdata.int_lower[p]) <= tol;
  if (cls == kColLockedDown) return std::fabs(ref - ctx->ipdata.int_upper[p]) <= tol;
  return false;
}

void push_column(MipBnbContext *ctx, int j, double *w, double *s, double *z, const double *ref) {
  const BbLpData &lp = ctx->lpdata;
  const int cls = bnbround_class_of(ctx, j);
  if ((cls & 0x80) || is_fixed(ctx, j) || !bnbround_in_selected_block(ctx, j)) return;
  const bool integer = bnb_int_index(ctx, j) >= 0;
  if (cls != kColLockedUp && cls != kColLockedDown) return;
  if (integer && !integer_push_allowed(ctx, j, cls, ref[j])) return;
  const double g = lp.obj_sign * bnbround_cost(ctx, j);
  double h = 0;
  if (g > 0) h = w[j] - ctx->node.col_lower[j];
  if (g < 0) h = w[j] - ctx->node.col_upper[j];
  if (!(std::fabs(h) > kLeastStep)) return;
  h = limit_push_step(ctx, j, s, h);
  if (!is_finite_step(h)) return;  // unlimited room: no finite place to move to
  if (integer) {
    h = whole_step(h);
    if (std::fabs(h) < 1) return;
  } else if (!(std::fabs(h) > kLeastStep)) {
    return;
  }
  bnbround_shift_column(j, w[j] - h, ctx, w, s, z);
}

// A recorded repair move of the binary flip pass.
struct RepairMove {
  int col;
  double step;
};

// Whether a row of sense t with slack v is broken beyond `limit`.
bool broken(int t, double v, double limit) {
  return (t > 0 && v < -limit) || (t < 0 && v > limit);
}

// The repair step of the one-sided column k toward the slack-0 move q, in the direction that
// breaks none of its rows; integer columns move to a whole value within their integer bounds.
double repair_step(const MipBnbContext *ctx, int k, int cls, double q, const double *w) {
  const double down = ctx->node.col_lower[k] - w[k], up = ctx->node.col_upper[k] - w[k];
  const int p = bnb_int_index(ctx, k);
  if (cls == kColLockedDown) {
    double move = std::max(0.0, std::min(up, q));
    if (p >= 0 && move > 0)
      move = std::min<double>(ctx->ipdata.int_upper[p], std::ceil(w[k] + move)) - w[k];
    return move;
  }
  double move = std::min(0.0, std::max(down, q));
  if (p >= 0 && move < 0)
    move = std::max<double>(ctx->ipdata.int_lower[p], std::floor(w[k] + move)) - w[k];
  return move;
}

// Repairs the broken rows of the flip of j by H (w_j becomes w_j - H), recording the moves.
// Returns the number of moves recorded, or -1 when a row stays broken or the table is full.
int plan_repairs(MipBnbContext *ctx, int j, double H, const double *w, const double *s, double tol,
                 double thr, double *delta, RepairMove *moves) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  const double sign = lp.obj_sign;
  const RoundColumn col = bnbround_column(ctx, j);
  int count = 0;
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] == kSenseFree) continue;
    const int t = bnbround_move_sense(lp, i);
    double o = s[i] + col.values[e] * H;
    if (!broken(t, o, tol / 10)) continue;
    for (int r = rm->start[i]; r < rm->start[i + 1] && broken(t, o, tol / 10); ++r) {
      const int k = lmatrix_plain_index(rm->index[r]);
      const int cls = bnbround_class_of(ctx, k);
      const double b = rm->value[r];
      if (k == j || b == 0 || (cls != kColLockedUp && cls != kColLockedDown) || is_fixed(ctx, k) ||
          is_slack_column(lp, k))
        continue;
      const double move = repair_step(ctx, k, cls, o / b, w);
      const double gain = sign * move * bnbround_cost(ctx, k);
      if (move == 0 || !(*delta + gain < -thr)) continue;
      if (count == kMaxRepairMoves) return -1;
      *delta += gain;
      moves[count++] = RepairMove{k, move};
      o -= b * move;
    }
    if (broken(t, o, tol)) return -1;
  }
  return count;
}

// Counts the rows of j that the flip by H breaks, stopping at kBrokenCountStop.
int count_broken_rows(const MipBnbContext *ctx, int j, double H, const double *s, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  int count = 0;
  for (int e = 0; e < col.count && count < kBrokenCountStop; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] == kSenseFree) continue;
    if (broken(bnbround_move_sense(lp, i), s[i] + col.values[e] * H, tol)) ++count;
  }
  return count;
}

// The flip target of binary j, or -1 when j does not qualify.
int flip_target(const MipBnbContext *ctx, int j, double wj) {
  const int cls = bnbround_class_of(ctx, j);
  const double g = ctx->lpdata.obj_sign * bnbround_cost(ctx, j);
  const double zero = ctx->settings.zero_tol;
  if ((cls == kColRefinedUp || cls == kColRefinedUpLoose) && wj == 1 && g > zero) return 0;
  if ((cls == kColRefinedDown || cls == kColRefinedDownLoose) && wj == 0 && g < -zero) return 1;
  return -1;
}

void try_binary_flip(MipBnbContext *ctx, int j, double *w, double *s, double *z, double tol,
                     double thr) {
  const int target = flip_target(ctx, j, w[j]);
  if (target < 0) return;
  const double H = w[j] - target;
  double delta = ctx->lpdata.obj_sign * bnbround_cost(ctx, j) * (target - w[j]);
  const int broken_rows = count_broken_rows(ctx, j, H, s, tol);
  if (broken_rows > kMaxBrokenRows) return;
  if (broken_rows == 0) {
    if (delta < -thr) bnbround_shift_column(j, target, ctx, w, s, z);
    return;
  }
  if (!ctx->lpdata.row_matrix) return;
  RepairMove moves[kMaxRepairMoves];
  const int count = plan_repairs(ctx, j, H, w, s, tol, thr, &delta, moves);
  if (count <= 0 || !(delta < -thr)) return;
  bnbround_shift_column(j, target, ctx, w, s, z);
  for (int k = 0; k < count; ++k)
    bnbround_shift_column(moves[k].col, w[moves[k].col] + moves[k].step, ctx, w, s, z);
}

// The short-column shift's view of one two-row cost column.
struct ShortColumn {
  int j;
  int tight_row, other_row;  // N and O
  double a_tight, a_other;   // j's coefficients there
  int sense_tight, sense_other;
};

bool is_two_row_column(const MipBnbContext *ctx, int j) {
  const RoundColumn col = bnbround_column(ctx, j);
  if (col.count != 2) return false;
  const int cls = bnbround_class_of(ctx, j);
  return ctx->lpdata.row_sense[col.row(0)] != kSenseFree &&
         ctx->lpdata.row_sense[col.row(1)] != kSenseFree &&
         (cls == kColLockedUp || cls == kColLockedDown);
}

// The cost direction of j (+1 up, -1 down), 0 when its cost does not pull it from its value.
int cost_direction(const MipBnbContext *ctx, int j, const double *w) {
  const double g = ctx->lpdata.obj_sign * bnbround_cost(ctx, j);
  if (g > kShortTight && w[j] > ctx->node.col_lower[j] + kShortTight) return -1;
  if (g < -kShortTight && w[j] < ctx->node.col_upper[j] - kShortTight) return 1;
  return 0;
}

// Finds j's tight row and its row with room; false when there is no such pair.
bool split_rows(const MipBnbContext *ctx, int j, const double *s, ShortColumn *c) {
  const RoundColumn col = bnbround_column(ctx, j);
  const int r0 = col.row(0), r1 = col.row(1);
  const double p = std::fabs(s[r0]), q = std::fabs(s[r1]);
  const bool integer = bnb_int_index(ctx, j) >= 0;
  auto has_room = [&](double slack, double a) {
    return integer ? slack >= std::fabs(a) : slack > kShortRoom;
  };
  int tight = -1;
  if (p < kShortTight && has_room(q, col.values[1]))
    tight = 0;
  else if (q < kShortTight && has_room(p, col.values[0]))
    tight = 1;
  if (tight < 0) return false;
  const int other = 1 - tight;
  c->j = j;
  c->tight_row = col.row(tight);
  c->other_row = col.row(other);
  c->a_tight = col.values[tight];
  c->a_other = col.values[other];
  c->sense_tight = ctx->lpdata.row_sense[c->tight_row];
  c->sense_other = ctx->lpdata.row_sense[c->other_row];
  return true;
}

bool all_rows_one_sided(const MipBnbContext *ctx, int k) {
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e) {
    const int sense = ctx->lpdata.row_sense[col.row(e)];
    if (sense != kSenseLess && sense != kSenseGreater) return false;
  }
  return true;
}

// The partner's step over its rows other than N that its move (direction dir) uses up.
double partner_step(const MipBnbContext *ctx, int k, int dir, int tight_row, const double *s) {
  const RoundColumn col = bnbround_column(ctx, k);
  double l = kNoLimit;
  for (int e = 0; e < col.count && l > kShortTight; ++e) {
    const int r = col.row(e);
    const int sigma = ctx->lpdata.row_sense[r];
    if (r == tight_row || sigma == kSenseFree) continue;
    if (sigma == kSenseEqual) return 0;
    const double a = col.values[e];
    if (sigma * a * dir <= 0) continue;  // the move leaves this row more room
    l = std::min(l, std::fabs(s[r] / (sigma * a)));
  }
  return l;
}

double truncated_if_integer(const MipBnbContext *ctx, int j, double step) {
  return bnb_int_index(ctx, j) >= 0 ? std::trunc(step + ctx->settings.zero_tol) : step;
}

// The coefficient of k in row i, 0 when absent.
double entry_in_row(const MipBnbContext *ctx, int k, int i) {
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e)
    if (col.row(e) == i) return col.values[e];
  return 0;
}

// Moves partner k (entry b in the tight row) as far as its other rows allow, then j, in its cost
// direction dir_j, into the room that frees in the tight row.
void shift_with_partner(MipBnbContext *ctx, const ShortColumn &c, int dir_j, int k, double b,
                        double *w, double *z, double *s) {
  const double zero = ctx->settings.zero_tol;
  const int dir = c.sense_tight * b > 0 ? -1 : 1;
  if (dir < 0 && !(w[k] > ctx->node.col_lower[k] + kShortTight)) return;
  if (dir > 0 && !(w[k] < ctx->node.col_upper[k] - kShortTight)) return;
  double step = truncated_if_integer(ctx, k, partner_step(ctx, k, dir, c.tight_row, s));
  if (!(step > kShortTight)) return;
  const double U = c.a_tight * c.sense_tight, V = c.sense_other * c.a_other;
  const double o = entry_in_row(ctx, k, c.other_row) * c.sense_other;
  if ((dir > 0 && o > 0) || (dir < 0 && o < 0)) {
    const double denom = b * c.sense_tight * V - o * U;
    if (std::fabs(denom) > zero) {
      const double sn = s[c.tight_row], so = s[c.other_row];
      step = std::min(step, std::fabs((sn * c.sense_tight * V - so * U * c.sense_other) / denom));
      step = truncated_if_integer(ctx, k, step);
      if (!(step > kShortTight)) return;
    }
  }
  const double target = dir > 0 ? std::min(ctx->node.col_upper[k], w[k] + step)
                                : std::max(ctx->node.col_lower[k], w[k] - step);
  if (!is_finite_step(target)) return;
  bnbround_shift_column(k, target, ctx, w, s, z);
  const int j = c.j;
  const double X = truncated_if_integer(
      ctx, j, std::min(std::fabs(s[c.tight_row] / U), std::fabs(s[c.other_row] / V)));
  if (!(X > kShortTight)) return;
  const double to = dir_j > 0 ? std::min(ctx->node.col_upper[j], w[j] + X)
                              : std::max(ctx->node.col_lower[j], w[j] - X);
  bnbround_shift_column(j, to, ctx, w, s, z);
}

void shift_short_column(MipBnbContext *ctx, int j, double *w, double *z, double *s) {
  if (!is_two_row_column(ctx, j) || is_fixed(ctx, j)) return;
  const int dir_j = cost_direction(ctx, j, w);
  ShortColumn c;
  if (dir_j == 0 || !split_rows(ctx, j, s, &c)) return;
  // Only a tight row that blocks the direction the cost prefers is worth freeing; moving j the
  // other way would make the objective worse.
  if (c.a_tight * c.sense_tight * dir_j <= 0 || c.a_other == 0 || c.sense_tight == kSenseFree)
    return;
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const double zero = ctx->settings.zero_tol;
  for (int e = rm->start[c.tight_row]; e < rm->start[c.tight_row + 1]; ++e) {
    const int k = lmatrix_plain_index(rm->index[e]);
    const double b = rm->value[e];
    if (k == j || b == 0 || std::fabs(bnbround_cost(ctx, k)) >= zero ||
        is_slack_column(ctx->lpdata, k) || !all_rows_one_sided(ctx, k))
      continue;
    shift_with_partner(ctx, c, dir_j, k, b, w, z, s);
  }
}

}  // namespace

void bnbround_shift_column(int j, double value, MipBnbContext *ctx, double *x, double *s,
                           double *z) {
  const double d = x[j] - value;
  x[j] = value;
  *z -= bnbround_cost(ctx, j) * d;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int k = 0; k < col.count; ++k) s[col.row(k)] += col.values[k] * d;
}

int bnbround_push_one_sided_columns(MipBnbContext *ctx, double *w, double *s, double *z,
                                    const double *reference) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  const bool ordered = static_cast<int>(lp.obj_level_order.size()) >= n;
  for (int k = n - 1; k >= 0; --k)
    push_column(ctx, ordered ? lp.obj_level_order[k] : k, w, s, z, reference);
  return n;
}

int bnbround_improve_binaries(MipBnbContext *ctx, double *w, double *s, double *z, double tol) {
  const double thr = (std::fabs(*z) + 1) * 1e-6;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (ctx->node.col_lower[j] != 0 || ctx->node.col_upper[j] != 1) continue;
    if (!bnbround_in_selected_block(ctx, j)) continue;
    try_binary_flip(ctx, j, w, s, z, tol, thr);
  }
  return 1;
}

void bnbround_shift_short_columns(MipBnbContext *ctx, double *w, double *z, double *s) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.obj_count < 2 || 2 * lp.obj_count >= lp.col_count || !lp.row_matrix) return;
  for (int k = 0; k < lp.obj_count; ++k) shift_short_column(ctx, lp.obj_index[k], w, z, s);
}
