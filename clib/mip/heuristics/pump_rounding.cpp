// The pump's rounding and perturbation (see pump_rounding.h).
#include "mip/heuristics/pump_rounding.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"

namespace {

constexpr double kWeightCeiling = 10000;  // weights at or above it are never raised
constexpr double kAcceptDraw = 0.03;      // a flip is taken when its draw lies above this
constexpr double kMinScore = 0.002;       // candidates scored below it are never flipped

// Each call advances ctx->random, so the number and order of draws shape the whole run: adding,
// dropping or moving a call changes the draws that follow.
double uniform(MipBnbContext *ctx) {
  return bnb_random_next(&ctx->random) / static_cast<double>(kBnbRandomMax);
}

// The orientation of a set-packing row: +1 for class 3, -1 for class 15, 0 for other rows.
int packing_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowSetPacking) return 1;
  return cls == kRowSetPackingReversed ? -1 : 0;
}

bool is_unit(const BbIpData &ip, int p) {
  // A unit column need not be binary: bounds 3 and 4 qualify too. Widening to long long keeps
  // lower + 1 from overflowing at the largest int.
  return static_cast<long long>(ip.int_upper[p]) == static_cast<long long>(ip.int_lower[p]) + 1;
}

bool is_free(const BbIpData &ip, int p) {
  return ip.int_lower[p] != ip.int_upper[p];
}

bool takes_part(const BbIpData &ip, int p, int all_int) {
  return is_free(ip, p) && (all_int || is_unit(ip, p));
}

// Distance of a rounded value to x, folded to the nearer of the two sides.
double folded_distance(double x, double rounded) {
  // The score reflects how fractional x is, not which side was chosen: for x = 2.7 both the
  // rounding 3 and the rounding 2 (distance 0.7, folded) give 0.3.
  const double d = std::fabs(x - rounded);
  return d > 0.5 ? 1 - d : d;
}

// Whether a marked set-packing row of j would gain activity from its flip (raised: the flip
// moves j up).
bool flip_blocked(const MipBnbContext *ctx, const PumpRowMarks &marks, int j, bool raised) {
  // Example: once x1 has gone to 1 and marked x1 + x2 <= 1, raising x2 is blocked while lowering
  // it stays allowed. Without this test, two flips of one pass could fill the same row twice.
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int r = col.row(e);
    const int s = packing_sign(ctx->lpdata, r);
    if (s == 0 || marks.mark[r] == 0) continue;
    const double sa = s * col.values[e];
    if ((sa > 0 && raised) || (sa < 0 && !raised)) return true;
  }
  return false;
}

double raise_factor(double score, double u, double w, int iter) {
  // The cap at 0.499 keeps the divisor positive when the score reaches 0.5. Score 0.25 gives 0.5 /
  // 0.25 = 2; from 0.375 on the limit of 4 holds.
  const double base = std::min(4.0, 0.5 / (0.5 - std::min(score, 0.499)));
  // The draw sets a floor under the factor. With base 2 and u = 0.5, a weight still at 1 before
  // iteration 30 gets max(2, 1.6) = 2, while a weight raised earlier gets max(2, 2.5) = 2.5.
  return std::max(base, u + (w == 1 && iter < 30 ? 1.1 : 2.0));
}

void raise_weight(double *weights, int j, double factor) {
  // The ceiling is tested before the multiplication, so a weight just below it may end above it
  // once and then stays there.
  if (weights && weights[j] < kWeightCeiling) weights[j] *= factor;
}

// Moves a general column one unit: up when its integer part is at most max(x, lower).
void step_general(const BbIpData &ip, int p, double *rounded, double x) {
  // With x = 3.4, a rounding of 3 goes to 4 and a rounding of 4 goes to 3, so the step crosses x.
  // Taking the maximum with the lower bound sends a column at that bound up even if x lies
  // slightly below it.
  if (std::trunc(rounded[p]) <= std::max(x, static_cast<double>(ip.int_lower[p])))
    rounded[p] += 1;
  else
    rounded[p] -= 1;
}

// Puts a unit column at its other bound; returns whether it went down.
bool flip_unit(const BbIpData &ip, int p, double *rounded) {
  const bool lowered = rounded[p] != ip.int_lower[p];
  rounded[p] = lowered ? ip.int_lower[p] : ip.int_upper[p];
  return lowered;
}

// The random pass of bnbheu_pump_flip over the sorted candidates.
int random_flips(MipBnbContext *ctx, double *rounded, const double *x, double *weights,
                 PumpRowMarks *marks, const PumpFlipCandidate *cand, int count, int *state,
                 int max_flips, int iter) {
  const BbIpData &ip = ctx->ipdata;
  int flips = 0;
  // The limit is on candidates looked at, so one that is blocked or refused is not replaced by a
  // less certain one further down. Flips made by row propagation count as well and can end the
  // loop earlier.
  const int limit = std::min(count, max_flips);
  for (int c = 0; c < limit && flips < max_flips; ++c) {
    if (cand[c].score < kMinScore) break;
    const int p = cand[c].pos, j = ip.int_col_list[p];
    if (state[p] != kFlipCandidate) continue;
    const double w = weights ? weights[j] : 1;
    if (is_unit(ip, p)) {
      const bool lowered = rounded[p] != ip.int_lower[p];
      const bool blocked = flip_blocked(ctx, *marks, j, !lowered);
      // Drawn even when the flip is blocked, so that each unit candidate reaching this point uses
      // exactly one random number.
      const double u = uniform(ctx);
      if (blocked || u <= kAcceptDraw) continue;
      flip_unit(ip, p, rounded);
      // Has to follow the flip: it marks the rows that gained activity, which blocks later
      // candidates in them, and switches off close columns that are active there.
      bnbheu_pump_mark_column_rows(ctx, marks, j, lowered, state, &flips, rounded);
      ++flips;
      // The flip stands and is counted either way; just the weight increase is skipped when a
      // kColLockedUp column went up or a kColLockedDown column went down.
      const int cls = bnbround_col_class(ctx->lpdata, j);
      if ((cls == kColLockedUp && !lowered) || (cls == kColLockedDown && lowered)) continue;
      raise_weight(weights, j, raise_factor(cand[c].score, u, w, iter));
    } else {
      const double u = uniform(ctx);
      if (u <= kAcceptDraw) continue;
      step_general(ip, p, rounded, x[j]);
      ++flips;
      raise_weight(weights, j, raise_factor(cand[c].score, u, w, iter));
    }
  }
  return flips;
}

// The deterministic pass when the random one flipped nothing.
int sure_flips(const MipBnbContext *ctx, double *rounded, const double *x, double *weights,
               const PumpFlipCandidate *cand, int count, const int *state, int max_flips) {
  const BbIpData &ip = ctx->ipdata;
  int flips = 0;
  // Unlike the random pass, this one draws nothing, ignores row marks and may walk the whole list
  // until max_flips is reached.
  for (int c = 0; c < count && flips < max_flips; ++c) {
    if (cand[c].score < kMinScore) break;
    const int p = cand[c].pos, j = ip.int_col_list[p];
    if (is_unit(ip, p)) {
      flip_unit(ip, p, rounded);
    } else {
      if (state[p] != kFlipCandidate) continue;
      step_general(ip, p, rounded, x[j]);
    }
    ++flips;
    raise_weight(weights, j, 2.0);
  }
  return flips;
}

// The nearest integer of v, rounded away from zero at one half.
double nearest(double v, double tol) {
  return std::trunc(v < -tol ? v - 0.5 : v + 0.5);
}

double round_directed(double v, double r, double f, double tol, int mode) {
  // A value within tol of an integer keeps it in both directed modes. Beyond that, rounding up
  // turns 2.3 (nearest 2) into 3 and leaves 2.7 at 3, since r already lies above v.
  if (f <= tol) return r;
  if (mode == kPumpRoundUp && v > r) return r + 1;
  if (mode == kPumpRoundDown && v < r) return r - 1;
  return r;
}

// Turns a repeated tie of a column tied to a row round (see the header).
double apply_tie_rule(double v, double r, double f, int j, int *tie_counts,
                      const int *defining_row) {
  if (std::fabs(f - 0.5) > 0.001 || defining_row[j] == 0) {
    tie_counts[j] = 0;
    return r;
  }
  // The count is read before this tie is added, so the seventh tie in a row is the first turned
  // round (2.5 rounded to 3 becomes 2). The count then restarts at 1, which makes the thirteenth
  // the next.
  if (tie_counts[j] > 5 && v != r) {
    r = r > v ? r - 1 : r + 1;
    tie_counts[j] = 0;
  }
  ++tie_counts[j];
  return r;
}

// The binaries of variable upper bounds x <= u y follow x: a binary in two rows goes to 0 when
// x lies in the lower half of its range, to 1 when it lies above it.
void repair_upper_links(const MipBnbContext *ctx, const double *x, double *out, const int *col_mask,
                        double tol) {
  const std::vector<int> &links = ctx->cuts.var_bounds.vub_link_store;
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.col_count;
  const int count = std::min(static_cast<int>(links.size()), n);
  for (int j = 0; j < count; ++j) {
    // Links are stored as column number plus one, so an entry of 0 gives y = -1 and is skipped.
    const int y = links[j] - 1;
    if (y < 0 || y >= n || ctx->node.col_lower[j] != 0) continue;
    if (col_mask && col_mask[y]) continue;
    const int p = bnb_int_index(ctx, y);
    if (p < 0 || ip.int_lower[p] != 0 || ip.int_upper[p] != 1) continue;
    if (bnbround_column(ctx, y).count != 2) continue;
    const double v = x[j], bound = ctx->node.col_upper[j];
    // Values at either end of the range leave the binary as rounded. With bound 10, x = 3 turns a
    // 1 into 0, x = 7 turns a 0 into 1, and x = 5 changes nothing.
    if (!(v > tol && v < bound - tol)) continue;
    if (v < bound / 2 && out[p] == 1)
      out[p] = 0;
    else if (v > bound / 2 + tol && out[p] == 0)
      out[p] = 1;
  }
}

}  // namespace

void bnbheu_pump_row_marks_init(PumpRowMarks *marks, int num_rows) {
  marks->count = 0;
  // One slot per row is enough, because a row that already has a mark is not listed again.
  marks->rows.assign(num_rows, 0);
  marks->mark.assign(num_rows, 0);
}

void bnbheu_pump_clear_row_marks(PumpRowMarks *marks) {
  // Resets the listed rows alone, so the cost follows the number of marks rather than the model
  // size. A mark set without an entry in rows would survive.
  for (int k = 0; k < marks->count; ++k) marks->mark[marks->rows[k]] = 0;
  marks->count = 0;
}

void bnbheu_pump_round_point(MipBnbContext *ctx, const double *x, double *out, int all_int,
                             double threshold, int mode, int *tie_counts, const int *defining_row,
                             const int *col_mask) {
  const BbIpData &ip = ctx->ipdata;
  const double tol = std::min(std::max(ctx->settings.feas_tol, 1e-8), 1e-5);
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (col_mask && col_mask[j]) continue;
    const double lo = ip.int_lower[p], up = ip.int_upper[p];
    if (lo == up) {
      out[p] = lo;
      continue;
    }
    if (!all_int && !is_unit(ip, p)) {
      out[p] = x[j];
      continue;
    }
    // An LP value may overshoot its bound by the solver's tolerance; clamping first keeps that
    // from being rounded outward. The node's lower bound must not exceed its upper bound here.
    const double v = std::clamp(x[j], ctx->node.col_lower[j], ctx->node.col_upper[j]);
    double r = nearest(v, tol);
    const double f = folded_distance(v, r);
    // A random number is used only for a value beyond the threshold when neither directed mode is
    // set: 2.5 then goes down to 2 in about one case of ten and otherwise up to 3.
    if (f <= threshold)
      r = round_directed(v, r, f, tol, mode);
    else if (mode == kPumpRoundUp || mode == kPumpRoundDown)
      r = round_directed(v, r, f, tol, mode);
    else
      r = uniform(ctx) < 0.1 ? std::floor(v) : std::ceil(v);
    // f is still the distance to the nearest integer, even if the mode has moved r, so a tie is
    // recognised in every mode.
    if (tie_counts && defining_row) r = apply_tie_rule(v, r, f, j, tie_counts, defining_row);
    out[p] = std::clamp(r, lo, up);
  }
  // Runs after the loop because it compares and overwrites finished roundings, and a binary may
  // come at any position relative to its bounded column.
  repair_upper_links(ctx, x, out, col_mask, tol);
}

int bnbheu_pump_flip(MipBnbContext *ctx, double *rounded, const double *x, double *weights,
                     PumpRowMarks *marks, PumpFlipCandidate *candidates, int *state, int max_flips,
                     int all_int, int iter) {
  const BbIpData &ip = ctx->ipdata;
  // Never below kMinScore, so a column too certain to be flipped is classed as close, which leaves
  // it open to row propagation.
  const double close = std::max(ctx->settings.inttol, kMinScore);
  int count = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    state[p] = kFlipNone;
    if (!takes_part(ip, p, all_int)) continue;
    const double f = folded_distance(x[ip.int_col_list[p]], rounded[p]);
    if (f <= close) {
      state[p] = kFlipClose;
      continue;
    }
    state[p] = kFlipCandidate;
    candidates[count++] = PumpFlipCandidate{p, static_cast<float>(f)};
  }
  if (count == 0) return 0;
  std::sort(candidates, candidates + count,
            [](const PumpFlipCandidate &a, const PumpFlipCandidate &b) {
              // Breaking equal scores by position gives a total order, so the outcome does not
              // depend on how std::sort places equal elements.
              return a.score != b.score ? a.score > b.score : a.pos < b.pos;
            });
  int flips =
      random_flips(ctx, rounded, x, weights, marks, candidates, count, state, max_flips, iter);
  // Without a random flip there was no propagation or weight change either, so the second pass
  // starts from the caller's rounding.
  if (flips == 0) flips = sure_flips(ctx, rounded, x, weights, candidates, count, state, max_flips);
  bnbheu_pump_clear_row_marks(marks);
  return flips;
}

void bnbheu_pump_mark_column_rows(const MipBnbContext *ctx, PumpRowMarks *marks, int column,
                                  int lowered, int *state, int *flips, double *rounded) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const SparseMatrix *rm = lp.row_matrix;
  const RoundColumn col = bnbround_column(ctx, column);
  for (int e = 0; e < col.count; ++e) {
    const int r = col.row(e);
    const int s = packing_sign(lp, r);
    // Skipping marked rows lets each row propagate at most once until the marks are cleared.
    if (s == 0 || marks->mark[r] != 0) continue;
    const double sa = s * col.values[e];
    if (!((sa > 0 && !lowered) || (sa < 0 && lowered))) continue;
    // The added 1 keeps the mark nonzero when the first entry of the column sets it.
    marks->mark[r] = e + 1;
    marks->rows[marks->count++] = r;
    if (!state || !rm) continue;
    for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
      const int k = lmatrix_plain_index(rm->index[q]);
      const int p = bnb_int_index(ctx, k);
      // Open candidates are left to their own draw, and a column already propagated is not flipped
      // back by a second row.
      if (k == column || p < 0 || !is_unit(ip, p) || state[p] != kFlipClose) continue;
      const double sk = s * rm->value[q];
      // Active means contributing its larger amount: at the upper value for a positive signed
      // coefficient, at the lower value for a negative one. After x1 rises in x1 + x2 <= 1, a
      // close x2 at 1 goes to 0.
      const bool active =
          (sk > 0 && rounded[p] == ip.int_upper[p]) || (sk < 0 && rounded[p] == ip.int_lower[p]);
      if (!active) continue;
      flip_unit(ip, p, rounded);
      state[p] = kFlipPropagated;
      ++*flips;
    }
  }
}

namespace {

// One pass of the restart with allowance a; returns the flips.
int restart_pass(MipBnbContext *ctx, double *rounded, const double *reference, const double *x,
                 PumpRowMarks *marks, int all_int, double a) {
  const BbIpData &ip = ctx->ipdata;
  int flips = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (!takes_part(ip, p, all_int) || rounded[p] != reference[p]) continue;
    const int j = ip.int_col_list[p];
    const double u1 = uniform(ctx);
    // A first draw of at most about 0.27 gives rho = 0, which lies below t for any distance, as a
    // is positive. Otherwise a second draw less 0.27 decides: for 0.8, rho = 0.53, so at a = 0.03
    // a distance of 0.7 passes and 0.2 does not.
    const double rho = (u1 - 0.3) + 0.03 > 0 ? (uniform(ctx) - 0.3) + 0.03 : 0;
    const double t = std::fabs(x[j] - rounded[p]) + a;
    // General columns at a bound step inward, which keeps them in range; others step towards x,
    // and one further draw picks the direction when the value equals x exactly.
    if (!is_unit(ip, p)) {
      if (rho >= t) continue;
      if (rounded[p] <= ip.int_lower[p])
        rounded[p] += 1;
      else if (rounded[p] >= ip.int_upper[p])
        rounded[p] -= 1;
      else if (rounded[p] != x[j])
        rounded[p] += rounded[p] < x[j] ? 1 : -1;
      else
        rounded[p] += (uniform(ctx) - 0.3) + 0.3 <= 0.5 ? -1 : 1;
      ++flips;
      continue;
    }
    const bool lowered = rounded[p] != ip.int_lower[p];
    if (flip_blocked(ctx, *marks, j, !lowered)) continue;
    // A unit column in a marked packing row flips whatever rho says. As the blocked case is
    // already gone, this makes room: after x1 rises in x1 + x2 <= 1, an x2 at 1 reached later is
    // lowered.
    bool has_marked = false;
    const RoundColumn col = bnbround_column(ctx, j);
    for (int e = 0; e < col.count && !has_marked; ++e)
      has_marked = packing_sign(ctx->lpdata, col.row(e)) != 0 && marks->mark[col.row(e)] != 0;
    if (!(rho < t || has_marked)) continue;
    flip_unit(ip, p, rounded);
    // Marks without propagating, since this loop treats the other columns of the row itself when
    // it reaches them.
    bnbheu_pump_mark_column_rows(ctx, marks, j, lowered, nullptr, nullptr, nullptr);
    ++flips;
  }
  return flips;
}

}  // namespace

void bnbheu_pump_restart(MipBnbContext *ctx, double *rounded, const double *reference,
                         const double *x, PumpRowMarks *marks, int all_int) {
  double a = 0.03;
  for (int pass = 0; pass < 4; ++pass) {
    const int flips = restart_pass(ctx, rounded, reference, x, marks, all_int, a);
    // Doubling before the test gives allowances of 0.03, 0.06, 0.12 and 0.24; the next value,
    // 0.48, ends the loop even if nothing was flipped.
    a = std::min(2 * a, 0.5);
    if (flips > 0 || a >= 0.4) break;
  }
  bnbheu_pump_clear_row_marks(marks);
}
