// The tightened rounding and the improvement of a pure-integer rounding cut.
#include "mip/cuts/rounding_cut_improve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/cuts/rounding_cut_divisor.h"
#include "mip/cuts/rounding_cut_mixed.h"

namespace {

// More candidates than this: the row is too long for the one-at-a-time improvement.
constexpr int kMaxImproveCandidates = 99;

// The test a != 0 matters when the zero tolerance is 0, where a zero coefficient would pass the
// first comparison.
bool qualifies(const RoundingRow &row, int32_t k) {
  const double a = row.a[k];
  return std::fabs(a) >= rounding_zero_tol(row) && a != 0 && row.u[k] > 0;
}

bool is_negative_integer(const RoundingRow &row, int32_t k) {
  return qualifies(row, k) && rounding_is_integer_like(row, k) && row.a[k] < 0;
}

// The largest slack of the row, beta + S; false when S is infinite.
bool slack_bound(const RoundingRow &row, double beta, double *o) {
  // S sums u_k |a_k| over the negative integer entries, so beta + S is the right-hand side left
  // once all of them are complemented. Negative continuous entries stay out: their terms are at
  // most 0, and dropping them only relaxes the row.
  double s = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    if (!is_negative_integer(row, k)) continue;
    if (row.u[k] >= kRoundingHuge) return false;
    s += -row.a[k] * row.u[k];
  }
  *o = beta + s;
  return true;
}

// Writes the tightened copy of the row's coefficients; returns its right-hand side.
double tighten_copy(const RoundingRow &row, double beta, double o, double eps, double *tight) {
  // Complemented, an entry with a magnitude above o satisfies the row alone at its first unit, so
  // magnitude o serves as well. With a = -10, u = 2 and beta = -15, o is 5: the coefficient
  // becomes -5 and beta becomes -15 + 2 * 5 = -5.
  double tightened_beta = beta;
  for (int32_t k = 0; k < row.n; ++k) {
    const double a = row.a[k];
    tight[k] = a;
    if (is_negative_integer(row, k) && (eps + 1) * o < -a && row.u[k] < kRoundingHuge) {
      tight[k] = -o;
      tightened_beta += row.u[k] * -(a + o);
    }
  }
  return tightened_beta;
}

double activity(const RoundingRow &row) {
  double z = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    if (qualifies(row, k)) z += row.a[k] * rounding_shifted_value(row, k);
  }
  return z;
}

}  // namespace

void divbandb_rounding_divisor_tightened(const RoundingRow &row, double beta, double max_coef,
                                         double eps, double *cut_rhs, int32_t *status,
                                         int32_t work_len, double *work, int32_t fractional) {
  *status = 0;
  const int32_t n = row.n;
  if (work_len - n < n) return;
  double o = 0;
  if (!slack_bound(row, beta, &o) || o <= rounding_zero_tol(row)) return;
  double *tight = work + n;
  // The copy shares every array except the coefficients, so tightening leaves the caller's a as it
  // was.
  RoundingRow copy = row;
  copy.a = tight;
  const double tightened_beta = tighten_copy(row, beta, o, eps, tight);
  // The tightened row is violated at the point itself: its rounding adds nothing.
  if (tightened_beta - activity(copy) > 0) return;
  if (std::fabs(tightened_beta) < kRoundingSmallRhs || n < 1) return;
  double o2 = 0;
  // Tightening keeps this slack the same in exact arithmetic, since beta gains what S loses (-15 +
  // 20 and -5 + 10 are both 5). Here it must also clear the right-hand side tolerance.
  if (!slack_bound(copy, tightened_beta, &o2) || o2 <= rounding_rhs_tol(copy)) return;
  if (work_len < 3 * n) return;
  DivisorRequest req;
  req.beta = tightened_beta;
  req.max_coef = max_coef;
  req.eps = eps;
  req.work_len = work_len - 2 * n;
  req.work = work + 2 * n;
  req.fractional = fractional;
  req.shift = 0;
  DivisorOutcome out;
  divbandb_rounding_divisor(copy, req, work, 0, &out);
  if (out.status != -1) return;
  // The reduction to o is valid for the row without its negative continuous terms, so once a
  // coefficient has changed, the cut must give up its own. Clearing a negative coefficient can
  // only weaken a >= cut.
  if (!std::equal(tight, tight + n, row.a)) divbandb_rounding_drop_linked_negatives(copy, work);
  *cut_rhs = out.cut_rhs;
  *status = -1;
}

namespace {

struct ImproveCandidate {
  int32_t entry;
  double score;
};

// An entry whose flip the improvement tries: an integer column strictly inside its range.
bool is_improve_candidate(const RoundingRow &row, int32_t k) {
  const double a = std::fabs(row.a[k]), u = row.u[k];
  if (!rounding_is_column(row, k) || !rounding_is_integer_like(row, k)) return false;
  if (!(u > 0 && a > rounding_zero_tol(row) && u < 1e28)) return false;
  // The product a * u is how far a flip moves the right-hand side; neither a huge nor a negligible
  // move is tried.
  if (!(a * u < kRoundingHuge && 10 * a * u > kRoundingSmallRhs)) return false;
  const double d = rounding_plain_value(row, k);
  return d > 0 && d < u;
}

// The candidates farthest from the middle of their ranges first; -1 when there are none or too
// many. *s receives the lower-activity sum of the integer entries.
int collect_candidates(const RoundingRow &row, ImproveCandidate *list, double *s) {
  int count = 0;
  *s = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    if (rounding_is_integer_like(row, k) && row.a[k] < 0 && *s < kRoundingInfinity)
      *s = row.u[k] >= kRoundingHuge ? kRoundingInfinity : *s - row.a[k] * row.u[k];
    if (!is_improve_candidate(row, k)) continue;
    // One candidate too many abandons the whole improvement, which also keeps the caller's fixed
    // array from overflowing.
    if (count == kMaxImproveCandidates) return -1;
    const double d = rounding_shifted_value(row, k);
    // The distance is negated so that an ascending sort puts the largest first: with u = 1, a
    // value of 0.9 scores -0.4 and 0.5 scores 0. Complementing the entry does not change its
    // score.
    list[count++] = {k, -std::fabs(d - row.u[k] / 2)};
  }
  std::sort(list, list + count, [](const ImproveCandidate &p, const ImproveCandidate &q) {
    return p.score < q.score || (p.score == q.score && p.entry < q.entry);
  });
  return count > 0 ? count : -1;
}

// The cut c >= c0, its violation v0, its divisor delta and the row's beta describe one current
// form and must change together when a flip is kept.
struct ImproveState {
  RoundingRow *row;
  const ImproveRequest &req;
  double *beta, *scale_limit, *c;
  double delta, v0, c0, t1, base;
  bool taken = false;
};

// The rounding of the flipped entry's coefficient alone lifts the violation enough: only that
// coefficient and the right-hand side change.
bool quick_update(ImproveState *s, int32_t k, double flipped_beta, double whole) {
  RoundingRow &row = *s->row;
  const double a = row.a[k], d = rounding_shifted_value(row, k), u = row.u[k];
  const double capped = s->base < kRoundingInfinity ? std::min(-a, s->base) : -a;
  const double tau = std::min({rounding_zero_tol(row), rounding_rhs_tol(row), s->req.eps});
  const double c2 = rounding_coefficient(capped / s->delta, tau);
  // The left side is the plain violation gained. With delta = 1, a = 1.5, u = 1, d = 0.9 and beta
  // = 2.8, the flip gives beta 1.3: the right-hand side goes from 3 to 2 and the coefficient from
  // 2 to -1, a gain of -1 + 1.8 + 0.1 = 0.9.
  if (!(c2 < kRoundingHuge && (whole - s->c0) + s->c[k] * d - c2 * (u - d) > rounding_rhs_tol(row)))
    return false;
  double beta = *s->beta;
  rounding_flip_entry(&row, k, &beta);
  s->c[k] = c2;
  // A capped coefficient rests on the same slack argument as the tightened row, so negative
  // continuous terms have to go here too.
  if (capped < -a) divbandb_rounding_drop_linked_negatives(row, s->c);
  *s->beta = flipped_beta;
  s->c0 = whole;
  s->v0 = divbandb_rounding_violation(row, -1, s->c, s->c0);
  return true;
}

// Forms a new cut of the row with entry k flipped; keeps the flip when the cut is more violated.
void reform(ImproveState *s, int32_t k, double flipped_beta) {
  RoundingRow &row = *s->row;
  double beta = *s->beta;
  rounding_flip_entry(&row, k, &beta);
  // The trial cut is built apart from c, so a trial that is no better leaves the current cut
  // intact.
  double *second = s->req.work + row.n;
  DivisorRequest req;
  req.beta = flipped_beta;
  req.max_coef = s->req.max_coef;
  req.eps = s->req.eps;
  req.scaling = 1;
  req.fractional = s->req.fractional;
  req.restrict_continuous = s->req.restrict_continuous;
  DivisorOutcome out;
  out.scale_limit = *s->scale_limit;
  divbandb_rounding_divisor(row, req, second, 0, &out);
  *s->scale_limit = out.scale_limit;
  const double v =
      out.status != 0 ? divbandb_rounding_violation(row, out.status, second, out.cut_rhs) : 0;
  if (out.status != 0 && v > s->v0) {
    std::memcpy(s->c, second, sizeof(double) * row.n);
    s->c0 = out.cut_rhs;
    *s->beta = flipped_beta;
    s->v0 = v;
    s->delta = out.delta_used;
    s->taken = true;
    return;
  }
  // A second flip undoes the first: the sign and the mark return, and the row is ready for the
  // next candidate.
  rounding_flip_entry(&row, k, &beta);
}

void try_candidate(ImproveState *s, int32_t k) {
  const RoundingRow &row = *s->row;
  const double beta = *s->beta, flipped = beta + row.u[k] * -row.a[k];
  const double q = flipped / s->delta;
  const double t =
      std::min(kRoundingMaxTol, std::max(1.0, s->req.max_coef / s->delta) * s->req.eps);
  const double whole = rounding_ceil(q, t), g = whole - q;
  // A flip is tried only if beta keeps its sign and the new quotient leaves a usable fraction: 1.3
  // rounds to 2, so g = 0.7 and 1 - g = 0.3 must exceed their tolerances.
  if (!(std::fabs(flipped) > kRoundingSmallRhs && beta * flipped > 0 &&
        std::fabs(flipped) < kRoundingHuge && t < g && s->t1 < std::fabs(1 - g)))
    return;
  // The one-coefficient update is cheap and keeps the divisor; a full rounding runs only when it
  // is refused, with the row still unflipped.
  if (quick_update(s, k, flipped, whole)) {
    s->taken = true;
    return;
  }
  reform(s, k, flipped);
}

}  // namespace

int32_t divbandb_rounding_improve(RoundingRow *row, const ImproveRequest &req, double *beta,
                                  double *scale_limit, double *cut_rhs, double *c) {
  const double eps2 = std::max(req.eps, 1e-4);
  const double v0 = divbandb_rounding_violation(*row, -1, c, *cut_rhs);
  if (v0 < req.eps / 10 || req.work_len < 2 * row->n || row->n < 1) return 0;
  ImproveCandidate list[kMaxImproveCandidates];
  double s = 0;
  const int count = collect_candidates(*row, list, &s);
  if (count < 0) return 0;
  ImproveState st{row, req, beta, scale_limit, c, req.delta, v0, *cut_rhs, 0, 0};
  st.t1 =
      divbandb_rounding_tolerance(req.fractional, eps2, std::max(req.max_coef, *beta), req.delta);
  // This cap is computed once because flips preserve it: whatever beta gains or loses, the sum
  // over negative integer entries loses or gains.
  st.base = std::max(rounding_zero_tol(*row), s + *beta);
  for (int i = 0; i < count; ++i) try_candidate(&st, list[i].entry);
  // Without a kept flip, the row, beta and the cut are as they were on entry.
  if (!st.taken) return 0;
  *cut_rhs = st.c0;
  return 1;
}
