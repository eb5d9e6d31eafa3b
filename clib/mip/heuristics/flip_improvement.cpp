// Flip improvement and compensating moves (see flip_improvement.h).
#include "mip/heuristics/flip_improvement.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"

namespace {

constexpr int kMaxRecords = 20;        // partner records of one compensating move
constexpr int kMaxCompensations = 20;  // paying flips tried for one gaining flip
constexpr int kMaxPending = 3;         // gaining flips pending at once
constexpr double kMarginLimit = 0.1;   // partners together must clear the row by this much

double signed_cost(const MipBnbContext *ctx, int j) {
  return ctx->lpdata.obj_sign * bnbround_cost(ctx, j);
}

// The bounds are the current node's, so a 0/1 column that branching has fixed is no longer a
// binary here and none of the flips below touch it.
bool is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

// The sense a row is read with by these moves.
int flip_sense(const BbLpData &lp, int i) {
  // The two acting flags are tested before kRowTight, so a row that carries both is read as
  // one-sided. Callers skip free rows first, since a free row has no sense to return.
  const int flags = lp.row_flags[i];
  if (flags & kRowActsLess) return kSenseLess;
  if (flags & kRowActsGreater) return kSenseGreater;
  return (flags & kRowTight) ? kSenseEqual : lp.row_sense[i];
}

// Whether a row of sense `sense` whose slack changes by `change` to `v` is broken.
bool row_breaks(int sense, double change, double v, double tol) {
  // Slack is the right-hand side less the activity, so a <= row breaks below -tol and a >= row
  // above tol. For sense 0 the comparison is exact, without tol: several moves pass such a row if
  // their changes cancel to 0.
  if (sense == kSenseEqual) return change != 0;
  return (sense > 0 && v < -tol) || (sense < 0 && v > tol);
}

// Whether a row of sense `sense` holds at slack v.
bool row_holds(int sense, double v, double tol) {
  // The sense must not be 0, which would be read as >=. The caller has turned equality and tight
  // rows away before it asks.
  return sense > 0 ? v >= -tol : v <= tol;
}

double threshold(const MipBnbContext *ctx, double z) {
  // The gain a move must beat scales with the objective, and shrinks close to the cutoff. With z =
  // 999, obj_sign 1 and a cutoff of 1009 the first value is 1e-3 and the second 1.1e-5, so d =
  // 1.1e-5. An incumbent_obj of 1e30 or more counts as no cutoff.
  double d = (std::fabs(z) + 1) * 1e-6;
  const double cutoff = ctx->incumbent.incumbent_obj;
  if (cutoff < 1e30) d = std::min(d, (std::fabs(z * ctx->lpdata.obj_sign - cutoff) + 1) * 1e-6);
  return d;
}

// The rows of j that its move from x_j to v breaks: the count (stopping at 2), the first one and
// its position among j's entries.
struct Blocking {
  int count = 0, row = -1, pos = -1;
  double coef = 0;
};

Blocking blocking_rows(const MipBnbContext *ctx, int j, double v, const double *x, const double *s,
                       double tol) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  Blocking b;
  // The scan ends at the second broken row because move_or_compensate treats every count above 1
  // alike: a compensating move can repair a single row.
  for (int e = 0; e < col.count && b.count < 2; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] == kSenseFree) continue;
    const double change = -col.values[e] * (v - x[j]);
    if (!row_breaks(flip_sense(lp, i), change, s[i] + change, tol)) continue;
    // For the first broken row the assignment sets the count back to 1 along with the row's data.
    // A second one raises the count and leaves the first row's data in place.
    if (b.count++ == 0) b = Blocking{1, i, e, col.values[e]};
  }
  return b;
}

// One move of a column: its column and its value after the move.
struct Move {
  int col;
  double value;
};

// Whether every row that the moves touch holds (by its move sense) after all of them.
bool moves_keep_rows(const MipBnbContext *ctx, const Move *moves, int count, const double *x,
                     const double *s, double tol) {
  const BbLpData &lp = ctx->lpdata;
  for (int m = 0; m < count; ++m) {
    const RoundColumn col = bnbround_column(ctx, moves[m].col);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp.row_sense[i] == kSenseFree) continue;
      double change = 0;
      // The changes of all moves in row i are summed before the test, because s still describes
      // the point before any of them. In x1 + x2 <= 1 at slack 0, moving x1 from 1 to 0 and x2
      // from 0 to 1 gives +1 - 1 = 0 and the row holds, though the second move alone would break
      // it.
      for (int q = 0; q < count; ++q) {
        const RoundColumn other = bnbround_column(ctx, moves[q].col);
        for (int f = 0; f < other.count; ++f)
          if (other.row(f) == i) change -= other.values[f] * (moves[q].value - x[moves[q].col]);
      }
      if (row_breaks(flip_sense(lp, i), change, s[i] + change, tol)) return false;
    }
  }
  return true;
}

void apply_moves(MipBnbContext *ctx, const Move *moves, int count, double *x, double *s,
                 double *z) {
  for (int m = 0; m < count; ++m) bnbround_shift_column(moves[m].col, moves[m].value, ctx, x, s, z);
}

// The objective gain of flipping binary k (positive: the flip lowers the signed objective).
double flip_gain(const MipBnbContext *ctx, int k, const double *x) {
  // A positive signed cost is saved by going from 1 to 0, a negative one by going from 0 to 1.
  // x[k] must be exactly 0 or 1.
  return x[k] == 1 ? signed_cost(ctx, k) : -signed_cost(ctx, k);
}

// Whether binary k is a partner whose flip breaks no row of its own and gains more than d
// together with a move of change e.
bool is_free_partner(const MipBnbContext *ctx, int k, const double *x, double e, double d) {
  // e is the signed objective change already incurred, so the partner's own gain must exceed e +
  // d. With e = -5 and d = 0.001, a class 3 partner at 1 with signed cost -3 passes, since -3.001
  // > -5: the pair still gains 2. With e = 2 the partner would need a signed cost above 2.001.
  if (!is_binary(ctx, k)) return false;
  const int cls = bnbround_class_of(ctx, k);
  const double sc = signed_cost(ctx, k);
  return (cls == kColLockedUp && x[k] == 1 && sc - d > e) ||
         (cls == kColLockedDown && x[k] == 0 && -(sc + d) > e);
}

// pos is the offset from the start of the row, not a column index. ratio is the partner's |cost|
// per unit of |coefficient|, the key by which partners are taken.
struct PartnerRecord {
  int pos;
  float ratio;
};

// The exchange rule of set-packing rows (class 3) and their reversed form (class 15).
int packing_exchange(int r, int j, double a_rj, double target, MipBnbContext *ctx, double *x,
                     double *s, double *z, double tol, double d, double e) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  const int o = static_cast<unsigned char>(lp.row_class[r]) == kRowSetPackingReversed ? -1 : 1;
  // tp is j's oriented value after the move: the plain value for a positive oriented coefficient,
  // the complement for a negative one. A partner must now sit at that same oriented value and goes
  // to the opposite one, g. In x1 + x2 + x3 <= 1 with x2 = 1, raising x1 gives tp = 1, x2 matches,
  // and g = 0.
  const double tp = ((a_rj * o > 0 && target == 0) || (a_rj * o < 0 && target == 1)) ? 0 : 1;
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const int k = lmatrix_plain_index(rm->index[q]);
    if (k == j || ctx->node.col_lower[k] == ctx->node.col_upper[k]) continue;
    const double I = rm->value[q] * o;
    if (!((I > 0 && std::fabs(x[k] - tp) <= tol) || (I < 0 && std::fabs(x[k] - (1 - tp)) <= tol)))
      continue;
    const double g = I > 0 ? 1 - tp : tp;
    const double v = signed_cost(ctx, k);
    const bool down = g < x[k];
    // Moving k down saves v and moving it up costs v. Either way the pair has to gain more than d
    // before the dearer row test is run.
    if (!(down ? v - d > e : -(v + d) > e)) continue;
    const Move pair[2] = {{j, target}, {k, g}};
    if (moves_keep_rows(ctx, pair, 2, x, s, tol)) {
      apply_moves(ctx, pair, 2, x, s, z);
      return 1;
    }
    // With exactly two entries, k has one row besides r, so a failed pair can be retried with a
    // third flip sought in that row. Triples are tested over all their rows too, so r and the rows
    // of j are checked again.
    if (bnbround_column(ctx, k).count == 2) {
      // A third binary of k's other row may bring that row back.
      const RoundColumn kc = bnbround_column(ctx, k);
      const int other = kc.row(0) == r ? kc.row(1) : kc.row(0);
      // This is the signed objective change of j and k together, which the third binary must beat
      // by d in is_free_partner.
      const double e2 = e - (down ? v : -v);
      for (int p = rm->start[other]; p < rm->start[other + 1] && lp.row_sense[other] != 0; ++p) {
        const int m = lmatrix_plain_index(rm->index[p]);
        if (m == j || m == k || !is_free_partner(ctx, m, x, e2, d)) continue;
        const Move triple[3] = {{j, target}, {k, g}, {m, 1 - x[m]}};
        if (!moves_keep_rows(ctx, triple, 3, x, s, tol)) continue;
        apply_moves(ctx, triple, 3, x, s, z);
        return 1;
      }
    }
    if ((I > 0 && tp == 1) || (I < 0 && tp == 0)) return 0;
  }
  return 0;
}

// Applies j's move and the flips of the partners at the given entries of row r.
void apply_with_partners(int j, double target, int r, const PartnerRecord *rec, int count,
                         MipBnbContext *ctx, double *x, double *s, double *z) {
  // No row test is made here. The partners have passed is_free_partner, whose classes flip in the
  // direction that breaks no row, and the caller has established that r holds afterwards. The flip
  // 1 - x[k] relies on partners being exactly 0 or 1.
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  bnbround_shift_column(j, target, ctx, x, s, z);
  for (int q = 0; q < count; ++q) {
    const int k = lmatrix_plain_index(rm->index[rm->start[r] + rec[q].pos]);
    bnbround_shift_column(k, 1 - x[k], ctx, x, s, z);
  }
}

// The two phases of the flip improvement on one point (see the header).
class FlipPass {
 public:
  FlipPass(MipBnbContext *ctx, double *x, double *s, double *z, double tol)
      : ctx_(ctx), x_(x), s_(s), z_(z), tol_(tol), d_(threshold(ctx, *z)) {}

  // Each column goes through both steps. binary_flip takes binaries of a locked class or with two
  // entries, while one_step takes columns of more than two entries, binaries among them. A binary
  // just flipped is at its better bound, so one_step leaves it there. Moves act on x, s and z at
  // once, so later columns see them.
  int first_phase() {
    int moves = 0;
    const BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      if (!bnbround_in_selected_block(ctx_, j)) continue;
      moves += binary_flip(j);
      moves += one_step(j);
    }
    return moves;
  }

  void second_phase();

 private:
  int move_or_compensate(int j, double target) {
    const Blocking b = blocking_rows(ctx_, j, target, x_, s_, tol_);
    if (b.count == 0) {
      // Even a move that breaks nothing must lower the signed objective by more than zero_tol. The
      // compensated path makes its own test against d.
      if (!(signed_cost(ctx_, j) * (target - x_[j]) < -ctx_->settings.zero_tol)) return 0;
      bnbround_shift_column(j, target, ctx_, x_, s_, z_);
      return 1;
    }
    if (b.count > 1) return 0;
    return bnbround_compensating_move(b.row, j, b.pos, b.coef, target, ctx_, x_, s_, z_, tol_, d_);
  }

  int binary_flip(int j) {
    if (!is_binary(ctx_, j)) return 0;
    const double sc = signed_cost(ctx_, j), zero = ctx_->settings.zero_tol;
    const int cls = bnbround_class_of(ctx_, j);
    const bool two = bnbround_column(ctx_, j).count == 2;
    if (x_[j] == 0 && sc < -zero && (cls == kColLockedUp || (two && sc < -d_)))
      return move_or_compensate(j, 1);
    if (x_[j] == 1 && sc > zero && (cls == kColLockedDown || (two && sc > d_)))
      return move_or_compensate(j, 0);
    return 0;
  }

  int one_step(int j) {
    const double t = x_[j], sc = signed_cost(ctx_, j);
    const double lb = ctx_->node.col_lower[j], ub = ctx_->node.col_upper[j];
    if (!((sc > d_ && t > lb + tol_) || (sc < -d_ && t < ub))) return 0;
    const int cls = bnbround_class_of(ctx_, j);
    if (bnbround_column(ctx_, j).count <= 2 || cls == kColNonlinearTerms ||
        cls == kColEqualityOnly || cls == kColLockedEquality)
      return 0;
    // Truncation goes toward zero, so the two corrections round to the nearest integer on both
    // sides: 2.7 becomes 2 and then 3, -2.7 becomes -2 and then -3.
    double u = std::trunc(t);
    if (t > u + 0.5) u += 1;
    if (t < u - 0.5) u -= 1;
    const double v = sc <= ctx_->settings.zero_tol ? std::min(ub, u + 1) : std::max(lb, u - 1);
    // Clamping to the bound can leave v equal to u: at u = 3 with an upper bound of 3 there is no
    // step to take.
    if (!(std::fabs(v - u) > tol_)) return 0;
    return move_or_compensate(j, v);
  }

  double max_violation() const;
  int best_compensation(int d_end, double spent, double o) const;
  // Flipping again restores a binary, so each column may appear once in cols. The shifts bring s
  // and z back along with x.
  void undo(const int *cols, int count) {
    for (int q = count - 1; q >= 0; --q)
      bnbround_shift_column(cols[q], 1 - x_[cols[q]], ctx_, x_, s_, z_);
  }
  bool compensate(int d_end, double o);

  MipBnbContext *ctx_;
  double *x_, *s_, *z_;
  double tol_, d_;
};

// The result is 0 when every row holds. It reads all rows, not just those of the last flip,
// because several pending flips may have broken different rows.
double FlipPass::max_violation() const {
  const BbLpData &lp = ctx_->lpdata;
  double worst = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_sense[i] == kSenseFree) continue;
    const int sense = bnbround_move_sense(lp, i);
    const double v = sense == kSenseEqual ? std::fabs(s_[i]) : sense > 0 ? -s_[i] : s_[i];
    worst = std::max(worst, v);
  }
  return worst;
}

// The list D entry (its index in col_mark) of the best paying flip for the rows violated now,
// -1 when none repairs a row within the budget -(o + d) less `spent`.
int FlipPass::best_compensation(int d_end, double spent, double o) const {
  const BbLpData &lp = ctx_->lpdata;
  const std::vector<int> &marks = ctx_->work.col_mark;
  int best = -1, best_l = 0;
  double best_j = 0;
  for (int q = lp.col_count - 1; q >= d_end; --q) {
    const int k = marks[q];
    if (k < 0) continue;  // used
    const double J = signed_cost(ctx_, k) * (1 - 2 * x_[k]);
    // J is what this flip costs, and o is the negative total of the pending gains. With o = -5, d
    // = 0.001 and 2 spent, a flip of cost 3.5 makes 5.5 > 4.999 and the walk ends. Ending instead
    // of skipping relies on the list running from cheap to dear in this direction.
    if (spent + J > -(o + d_)) break;
    const RoundColumn col = bnbround_column(ctx_, k);
    int an = 0, l = 0;
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      const int sense = bnbround_move_sense(lp, i);
      if (lp.row_sense[i] != kSenseLess && lp.row_sense[i] != kSenseGreater) continue;
      if (sense * s_[i] >= -tol_) continue;
      // an counts the violated inequality rows that k has entries in, l those its flip would bring
      // back. A flip with l == an wins at once. Otherwise more repaired rows win, provided the
      // cost stays below 1.1 times that of the best so far.
      ++an;
      if (sense * (s_[i] - col.values[e] * (1 - 2 * x_[k])) >= -tol_) ++l;
    }
    if (l == 0) continue;
    if (best < 0 || l == an || (l > best_l && J < 1.1 * best_j)) {
      best = q, best_l = l, best_j = J;
      if (l == an) break;
    }
  }
  return best;
}

// Repairs the rows violated now by paying flips; true when the point holds again, else the
// flips of this search are undone.
bool FlipPass::compensate(int d_end, double o) {
  std::vector<int> &marks = ctx_->work.col_mark;
  int used[kMaxCompensations];
  int count = 0;
  double spent = 0;
  while (count < kMaxCompensations) {
    const int q = best_compensation(d_end, spent, o);
    if (q < 0) break;
    const int k = marks[q];
    spent += signed_cost(ctx_, k) * (1 - 2 * x_[k]);
    bnbround_shift_column(k, 1 - x_[k], ctx_, x_, s_, z_);
    // The complement is negative for every column, 0 included, so best_compensation skips the
    // entry. After a successful repair the mark stays, and the column is not flipped back to pay
    // for a later gain.
    marks[q] = ~k;
    used[count++] = q;
    if (max_violation() < tol_) break;
  }
  if (max_violation() <= tol_) return true;
  for (int c = count - 1; c >= 0; --c) {
    const int k = ~marks[used[c]];
    bnbround_shift_column(k, 1 - x_[k], ctx_, x_, s_, z_);
    marks[used[c]] = k;
  }
  return false;
}

void FlipPass::second_phase() {
  const BbLpData &lp = ctx_->lpdata;
  const int n = lp.col_count;
  std::vector<int> &marks = ctx_->work.col_mark;
  if (static_cast<int>(marks.size()) < n) marks.assign(n, 0);
  const double zero = ctx_->settings.zero_tol;
  auto listed = [&](int j, bool gaining) {
    if (!is_binary(ctx_, j) || !bnbround_in_selected_block(ctx_, j)) return false;
    const int cls = bnbround_class_of(ctx_, j);
    const double sc = signed_cost(ctx_, j);
    const double low = gaining ? 0 : 1;  // the value a class 3 column must have
    return (cls == kColLockedUp && x_[j] == low && sc < -zero) ||
           (cls == kColLockedDown && x_[j] == 1 - low && sc > zero);
  };
  const std::vector<int> &order = lp.obj_level_order;
  int u_count = 0, d_end = n;
  // Both lists share the mark array, gaining columns from the front and paying ones from the back.
  // They cannot meet: a column of either class is listed on one side or the other by its current
  // value. Each list is filled from its own end of the level order.
  for (int q = n - 1; q >= 0; --q)
    if (listed(order[q], true)) marks[u_count++] = order[q];
  for (int q = 0; q < n; ++q)
    if (listed(order[q], false)) marks[--d_end] = order[q];
  if (u_count > 0 && d_end < n) {
    int pending[kMaxPending];
    int group = 0;
    double o = 0;
    for (int q = 0; q < u_count; ++q) {
      const int j = marks[q];
      // The cost must be read before the shift, since 1 - 2x changes sign once the column has
      // flipped.
      o += signed_cost(ctx_, j) * (1 - 2 * x_[j]);
      bnbround_shift_column(j, 1 - x_[j], ctx_, x_, s_, z_);
      pending[group++] = j;
      // Earlier flips that could not be repaired are still in place here, so the repair covers the
      // whole group and may spend its combined gain. Success commits the group; a third failure in
      // a row takes all three back.
      if (max_violation() <= tol_ || compensate(d_end, o)) {
        group = 0, o = 0;
      } else if (group == kMaxPending) {
        undo(pending, group);
        group = 0, o = 0;
      }
    }
    undo(pending, group);
  }
  std::fill(marks.begin(), marks.begin() + n, 0);
}

// Whether every row holds every integer column.
bool rows_hold_every_integer(const MipBnbContext *ctx) {
  // A model without rows passes, and one without a row matrix does not.
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  if (!rm) return false;
  for (int i = 0; i < lp.row_count; ++i) {
    int ints = 0;
    for (int e = rm->start[i]; e < rm->start[i + 1]; ++e)
      if (bnb_int_index(ctx, lmatrix_plain_index(rm->index[e])) >= 0) ++ints;
    if (ints != ctx->ipdata.int_col_count) return false;
  }
  return true;
}

}  // namespace

int bnbround_compensating_move(int r, int j, int /*pos*/, double a_rj, double target,
                               MipBnbContext *ctx, double *x, double *s, double *z, double tol,
                               double d) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  if (!rm) return 0;
  const double t = x[j];
  const double e = signed_cost(ctx, j) * (target - t);
  const int rclass = lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[r]);
  if (rclass == kRowSetPacking || rclass == kRowSetPackingReversed)
    return packing_exchange(r, j, a_rj, target, ctx, x, s, z, tol, d, e);
  // Equality and tight rows are turned away, because the partner walk below needs a side on which
  // slack may remain.
  const int sign = lp.row_sense[r];
  if ((rclass == kRowOddBinaryForcing && std::fabs(a_rj) > 1.5) ||
      (sign != kSenseLess && sign != kSenseGreater) || (lp.row_flags[r] & kRowTight))
    return 0;
  const int sense = bnbround_move_sense(lp, r);
  // u is the slack of r after j's move alone, H the slack if every candidate flipped as well. H
  // and sum include candidates beyond the 20 that are recorded.
  double u = s[r] - a_rj * (target - t);
  double H = u, sum = 0;
  PartnerRecord rec[kMaxRecords];
  int candidates = 0, records = 0;
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const int k = lmatrix_plain_index(rm->index[q]);
    if (k == j || !is_free_partner(ctx, k, x, e, d)) continue;
    const double a = rm->value[q], effect = (2 * x[k] - 1) * a;
    sum += flip_gain(ctx, k, x);
    ++candidates;
    const PartnerRecord one{q - rm->start[r],
                            static_cast<float>(std::fabs(signed_cost(ctx, k)) / std::fabs(a))};
    if (records < kMaxRecords) rec[records++] = one;
    H += effect;
    // One partner that repairs the row ends the search at once: its gain was already tested
    // against e and d, so the first such partner in row order is taken, not the best.
    if (row_holds(sense, u + effect, tol)) {
      apply_with_partners(j, target, r, &one, 1, ctx, x, s, z);
      return 1;
    }
  }
  if (candidates <= 2 && !(e < sum - d)) return 0;
  if (!(sense > 0 ? H > kMarginLimit : H < -kMarginLimit)) return 0;
  if (records > 2)
    std::sort(rec, rec + records,
              [](const PartnerRecord &a, const PartnerRecord &b) { return a.ratio < b.ratio; });
  double total = 0;
  int walked = 0;
  // Partners are added by rising cost per unit until the row holds. With s[r] = 0 in a <= row,
  // coefficient 1 and a step of 3, u starts at -3; two partners of effect 2 bring it to -1 and
  // then 1. If e = -5 and each gain is -1, total is -2 and -5 < -2 - d accepts the exchange.
  while (!row_holds(sense, u, tol)) {
    if (walked == records || e - d > total) return 0;
    const int k = lmatrix_plain_index(rm->index[rm->start[r] + rec[walked].pos]);
    total += flip_gain(ctx, k, x);
    u += (2 * x[k] - 1) * rm->value[rm->start[r] + rec[walked].pos];
    ++walked;
  }
  if (!(e < total - d)) return 0;
  apply_with_partners(j, target, r, rec, walked, ctx, x, s, z);
  return 1;
}

int bnbround_improve_by_flips(MipBnbContext *ctx, double *x, double *s, double *z, double tol) {
  FlipPass pass(ctx, x, s, z, tol);
  const int moves = pass.first_phase();
  const BbLpData &lp = ctx->lpdata;
  // second_phase indexes the level order once per column, so a shorter one must keep it from
  // running.
  if (ctx->bounds.obj_step > 0 && static_cast<int>(lp.obj_level_order.size()) >= lp.col_count &&
      rows_hold_every_integer(ctx))
    pass.second_phase();
  return moves;
}
