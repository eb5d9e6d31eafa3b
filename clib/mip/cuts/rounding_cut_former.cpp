// The rounding cut former: complementation passes, right-hand-side repair, the rounding, the
// second attempts and the finishing of the cut; and the bound shift of a cut back to the columns.
#include "mip/cuts/rounding_cut_former.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/rounding_cut_divisor.h"
#include "mip/cuts/rounding_cut_improve.h"
#include "model/cut_pool.h"

namespace {

// Coefficients at or below this take no part in the complementation.
constexpr double kTakingPart = 1e-12;
// A product |a| u at or below this is too small to be worth a complementation.
constexpr double kSmallProduct = 1e-4;
// An integer-like coefficient below this, or this far from an integer relative to its size,
// makes the row fractional.
constexpr double kBelowOne = 0.999999999999;
constexpr double kIntegralGap = 1e-12;
// The right-hand side is almost 0 below this and worth repairing.
constexpr double kRepairRhs = 0.001;
// At most this many repair records are sorted.
constexpr int kMaxSortedRecords = 99;
// Row bounds at or beyond this are infinite where a cut is shifted back.
constexpr double kShiftInfinity = 1e28;

bool takes_part(const RoundingRow &row, int32_t k) {
  return std::fabs(row.a[k]) > kTakingPart && row.u[k] > 0;
}

// A continuous column that one binary literal switches on and off.
bool is_vub_linked(const RoundingRow &row, int32_t k) {
  const SeparationWorkspace *ws = row.ws;
  if (!ws || !rounding_is_column(row, k) || !ws->lower || !ws->vub_link || !ws->vlb_link)
    return false;
  const int32_t j = rounding_entry_var(row, k);
  if (ws->lower[j] != 0 || ws->vub_link[j] <= 0 || ws->vub_link[j] != ws->vlb_link[j]) return false;
  return !(ws->col_marks && (ws->col_marks[j] & kColMarkScaledBound));
}

bool is_fractional_coefficient(double a) {
  const double m = std::fabs(a);
  return m < kBelowOne || std::fabs(m - std::nearbyint(m)) > (m + 1) * kIntegralGap;
}

// The rule of pass p for a continuous entry.
bool pass_rule(int32_t pass, double a, double d, double u) {
  switch (pass) {
    case 1:
      return 2 * d > u;
    case 2:
      return (u < 2 * d && a < 0) || (2 * d < u && a > 0);
    default:
      return a > 0 && d > 0;
  }
}

struct PassCounts {
  double lower_activity = 0;   // S
  int unbounded_positive = 0;  // A
  int lower_half = 0;          // B
  int contributing = 0;        // C
};

void complement_integer(RoundingRow *row, int32_t k, int32_t pass, double *beta,
                        RoundingPassState *st, PassCounts *counts, double *cut) {
  const double u = row->u[k], d = rounding_shifted_value(*row, k);
  const double p = std::fabs(row->a[k]) * u;
  if (100 * p > kSmallProduct && p < kRoundingHuge && u < 2 * d) rounding_flip_entry(row, k, beta);
  const double a = row->a[k];
  if (a < 0) {
    counts->lower_activity = u >= kRoundingHuge || counts->lower_activity >= kRoundingInfinity
                                 ? kRoundingInfinity
                                 : counts->lower_activity - a * u;
  }
  if (pass == 1 && is_fractional_coefficient(a)) st->fractional = 1;
  cut[k] = a;
  if (rounding_shifted_value(*row, k) > 0) st->mu = std::min(st->mu, std::fabs(a));
}

void complement_continuous(RoundingRow *row, int32_t k, int32_t pass, double *beta,
                           RoundingPassState *st, PassCounts *counts, double *cut) {
  const double u = row->u[k], d = rounding_shifted_value(*row, k), a = row->a[k];
  const double p = std::fabs(a) * u;
  const bool linked = is_vub_linked(*row, k);
  if (pass == 1) {
    st->has_continuous = 1;
    if (a > 0 && u >= kRoundingHuge && d > 0) ++counts->unbounded_positive;
    if (a > 0 && u < kRoundingHuge && 2 * d < u) ++counts->lower_half;
  }
  if (!(u >= kRoundingInfinity || p >= kRoundingHuge)) {
    bool flipped = false;
    if (100 * p > kSmallProduct) {
      const SeparationWorkspace *ws = row->ws;
      const bool level_above =
          linked && (!ws->vlb_coef || ws->vlb_coef[rounding_entry_var(*row, k)] > d);
      if (!level_above && pass_rule(pass, a, d, u)) {
        rounding_flip_entry(row, k, beta);
        flipped = true;
      }
    }
    if (!flipped && linked && 2 * d > u) rounding_flip_entry(row, k, beta);
  }
  const double now = row->a[k];
  if (now > 0) {
    st->fractional = 1;
    cut[k] = now;
    if (rounding_shifted_value(*row, k) * now > rounding_rhs_tol(*row)) ++counts->contributing;
  } else {
    cut[k] = 0;
  }
}

// Pass 1 of a row whose integer terms cannot reach the right-hand side: every continuous entry
// with a negative coefficient is flipped.
void flip_negative_continuous(RoundingRow *row, double *beta, RoundingPassState *st, double *cut) {
  for (int32_t k = 0; k < row->n; ++k) {
    if (!takes_part(*row, k)) continue;
    const double a = row->a[k], u = row->u[k], p = std::fabs(a) * u;
    if (!rounding_is_integer_like(*row, k) && a < 0 && u < kRoundingInfinity &&
        100 * p > kSmallProduct && p < kRoundingHuge)
      rounding_flip_entry(row, k, beta);
  }
  for (int32_t k = 0; k < row->n; ++k) {
    if (!takes_part(*row, k)) continue;
    cut[k] = row->a[k] > 0 ? row->a[k] : 0;
    if (row->a[k] > 0) st->fractional = 1;
  }
}

}  // namespace

void divbandb_rounding_complement(RoundingRow *row, int32_t pass, double *beta,
                                  RoundingPassState *st, double *cut) {
  if (pass == 1) st->has_continuous = st->fractional = 0;
  st->max_coef = 0;
  st->mu = kRoundingInfinity;
  PassCounts counts;
  for (int32_t k = 0; k < row->n; ++k) {
    if (!takes_part(*row, k)) {
      cut[k] = 0;
      continue;
    }
    st->max_coef = std::max(st->max_coef, std::fabs(row->a[k]));
    if (rounding_is_integer_like(*row, k)) {
      complement_integer(row, k, pass, beta, st, &counts, cut);
    } else {
      complement_continuous(row, k, pass, beta, st, &counts, cut);
    }
  }
  if (counts.contributing == 0 || counts.unbounded_positive > 0) st->pass_on[2] = 0;
  if (pass == 1 && counts.lower_half == 0) st->pass_on[1] = 0;
  if (pass == 1 && counts.lower_activity + *beta < rounding_rhs_tol(*row))
    flip_negative_continuous(row, beta, st, cut);
}

namespace {

// A repair record: the entry (k integer-like, ~k continuous) and the gain of its flip.
struct RepairRecord {
  int32_t code;
  double score;
};

void put_record(double *work, int r, const RepairRecord &rec) {
  work[2 * r] = rec.code;
  work[2 * r + 1] = rec.score;
}

RepairRecord get_record(const double *work, int r) {
  return {static_cast<int32_t>(work[2 * r]), work[2 * r + 1]};
}

int32_t record_entry(const RepairRecord &rec) {
  return rec.code >= 0 ? rec.code : ~rec.code;
}

struct RepairScan {
  int counted = 0, integer = 0, positive = 0, others = 0;
  int32_t last_positive = -1, last_other = -1;
  int records = 0;
};

RepairScan scan_repair(const RoundingRow &row, const double *cut, double *work) {
  RepairScan z;
  for (int32_t k = 0; k < row.n; ++k) {
    if (cut[k] == 0) continue;
    ++z.counted;
    const bool integer = rounding_is_integer_like(row, k);
    if (integer) {
      ++z.integer;
      if (row.a[k] > 0) {
        ++z.positive, z.last_positive = k;
      } else {
        ++z.others, z.last_other = k;
      }
    }
    if (!rounding_is_column(row, k) || !(row.u[k] < kShiftInfinity)) continue;
    const int32_t j = rounding_entry_var(row, k);
    const double plain = rounding_plain_value(row, k);
    const bool inside = plain < row.u[k] && row.x[j] > row.lower[j];
    if (!inside && integer) continue;
    const double d = rounding_shifted_value(row, k);
    put_record(work, z.records++,
               {integer ? k : ~k, std::fabs(row.a[k]) * std::fabs(row.u[k] / 2 - d)});
  }
  return z;
}

void flip_with_cut(RoundingRow *row, int32_t k, double *beta, double *cut) {
  rounding_flip_entry(row, k, beta);
  cut[k] = row->a[k];
}

// The single-sign rule of an all-integer row; returns whether it flipped.
bool single_sign_flip(RoundingRow *row, const RepairScan &z, double mu, double *beta, double *cut) {
  if (z.counted != z.integer || z.integer < 3) return false;
  const bool one_positive = z.positive == 1;
  if (!one_positive && z.others != 1) return false;
  const int32_t k = one_positive ? z.last_positive : z.last_other;
  const double a = row->a[k], u = row->u[k], d = rounding_shifted_value(*row, k);
  const double magnitude = one_positive ? a : -a;
  if (!((d <= 0 && magnitude == mu && u < kRoundingHuge) || 2 * d >= u)) return false;
  const double flipped = *beta + u * -a;
  if (one_positive ? !(flipped < -kRoundingSmallRhs) : !(flipped >= kRoundingSmallRhs))
    return false;
  flip_with_cut(row, k, beta, cut);
  return true;
}

void sort_records(double *work, int count) {
  RepairRecord list[kMaxSortedRecords];
  for (int r = 0; r < count; ++r) list[r] = get_record(work, r);
  std::sort(list, list + count, [](const RepairRecord &p, const RepairRecord &q) {
    const bool pc = p.code < 0, qc = q.code < 0;
    if (pc != qc) return pc;
    if (p.score != q.score) return p.score < q.score;
    return record_entry(p) < record_entry(q);
  });
  for (int r = 0; r < count; ++r) put_record(work, r, list[r]);
}

// The greedy walk over the records; returns whether it flipped.
bool greedy_flips(RoundingRow *row, const double *work, int count, double mu, double *beta,
                  double *cut) {
  bool flipped = false;
  const double enough = std::min(0.1, kRoundingSmallRhs * mu);
  for (int r = std::fabs(*beta) > kRoundingSmallRhs ? -1 : 0; r < count; ++r) {
    const int32_t k = r < 0 ? -1 : record_entry(get_record(work, r));
    const double cand = k < 0 ? *beta : *beta + row->u[k] * -row->a[k];
    if (std::fabs(cand) > kRoundingSmallRhs && std::fabs(cand / mu) >= kRoundingHuge) break;
    if (std::fabs(cand) > std::fabs(*beta)) {
      flip_with_cut(row, k, beta, cut);
      flipped = true;
    }
    if (std::fabs(*beta) > enough) break;
  }
  return flipped;
}

}  // namespace

void divbandb_rounding_repair_rhs(RoundingRow *row, int32_t pass, double *beta,
                                  const RoundingPassState &st, double *cut, double *work,
                                  int32_t work_len) {
  if (!(st.mu < kRoundingInfinity && work_len > 2 * row->n && std::fabs(*beta) < kRepairRhs))
    return;
  if (pass >= 3 && st.has_continuous) return;
  const RepairScan z = scan_repair(*row, cut, work);
  bool flipped = single_sign_flip(row, z, st.mu, beta, cut);
  if (!flipped) {
    if (z.records == 0) return;
    const bool few = z.records < 11;
    const bool settled = (pass == 2 || !st.has_continuous) && std::fabs(*beta) < kRoundingSmallRhs;
    if (z.records >= 2 && z.records <= kMaxSortedRecords && (few || settled))
      sort_records(work, z.records);
    flipped = greedy_flips(row, work, z.records, st.mu, beta, cut);
  }
  if (!flipped) return;
  for (int32_t k = 0; k < row->n; ++k) {
    if (!rounding_is_integer_like(*row, k) && row->a[k] < 0) cut[k] = 0;
  }
}

namespace {

// What the finishing step learns of the cut's entries.
struct CutKinds {
  bool continuous = false, fractional = false, huge = false;
  int64_t gcd = 0;
};

// Takes the complement of entry k back in the row and in the cut.
void uncomplement(RoundingRow *row, int32_t k, double *cut, double *cut_rhs) {
  row->idx[k] = ~row->idx[k];
  row->a[k] = -row->a[k];
  cut[k] = -cut[k];
  *cut_rhs += row->u[k] * cut[k];
}

bool is_near_integer(double c, double tol) {
  return std::fabs(c - std::nearbyint(c)) <= tol;
}

void classify(const RoundingRow &row, int32_t k, double c, bool was_complemented, CutKinds *z) {
  if (std::fabs(c) >= kRoundingHuge) {
    z->huge = true;
    return;
  }
  const bool near = is_near_integer(c, rounding_zero_tol(row));
  if (!rounding_is_integer_like(row, k)) {
    z->continuous = true;
  } else if (near) {
    // Rounded, not truncated: a coefficient a hair below an integer must join with that integer.
    z->gcd = divbandb_gcd(static_cast<int>(z->gcd), static_cast<int>(std::nearbyint(std::fabs(c))));
  } else {
    z->fractional = true;
  }
  if (was_complemented && !near) z->fractional = true;
}

double round_up_divided(double rhs, double g) {
  return rhs >= 0 ? std::trunc(rhs / g + 0.999) : -std::trunc(-rhs / g);
}

// A cut of integer coefficients with a common divisor g >= 2 is divided and rounded.
void divide_by_gcd(const RoundingRow &row, double *cut, double *cut_rhs, double g) {
  for (int32_t k = 0; k < row.n; ++k) cut[k] /= g;
  *cut_rhs = round_up_divided(*cut_rhs, g);
}

// The cut with its continuous terms moved to their bounds, when that is more violated.
void keep_integer_part(const RoundingRow &row, double *cut, double *cut_rhs, double g) {
  double slack = *cut_rhs, h = *cut_rhs, integer_term = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    const double c = cut[k];
    if (c == 0) continue;
    const double y = rounding_plain_value(row, k);
    slack -= c * y;
    if (rounding_is_integer_like(row, k)) {
      integer_term -= c * y;
    } else if (c > 0) {
      if (!rounding_is_column(row, k) || !(row.u[k] < kRoundingHuge)) return;
      h -= c * row.u[k];
    }
  }
  const double t = round_up_divided(h, g), target = integer_term / g + t;
  if (!(slack < target && target > 0)) return;
  for (int32_t k = 0; k < row.n; ++k) {
    if (cut[k] == 0 || rounding_is_integer_like(row, k)) continue;
    if (cut[k] > 0) *cut_rhs -= cut[k] * row.u[k];
    cut[k] = 0;
  }
}

}  // namespace

void divbandb_rounding_finish(RoundingRow *row, double *cut, double *cut_rhs, int32_t *status,
                              double tol) {
  CutKinds z;
  for (int32_t k = 0; k < row->n; ++k) {
    const bool was_complemented = rounding_is_complemented(*row, k);
    if (was_complemented) uncomplement(row, k, cut, cut_rhs);
    if (cut[k] != 0) classify(*row, k, cut[k], was_complemented, &z);
  }
  const double g = z.huge ? 1 : static_cast<double>(z.gcd);
  if (!z.continuous && g >= 2 && !z.fractional) divide_by_gcd(*row, cut, cut_rhs, g);
  if (z.continuous && g >= 2 && z.fractional) keep_integer_part(*row, cut, cut_rhs, g);
  *status = -1;
  if (*cut_rhs <= tol) *cut_rhs = std::min(0.0, *cut_rhs);
}

namespace {

void negate(double *v, int32_t n) {
  for (int32_t k = 0; k < n; ++k) v[k] = -v[k];
}

// Takes back every complement mark of a pass that formed no cut.
void remove_marks(RoundingRow *row) {
  for (int32_t k = 0; k < row->n; ++k) {
    if (!rounding_is_complemented(*row, k)) continue;
    row->idx[k] = ~row->idx[k];
    row->a[k] = -row->a[k];
  }
}

// The caller's choices of one former call.
struct FormerRequest {
  double tol, min_violation;
  double *work;
  int32_t work_len, accept_first, restrict_continuous;
};

// Step 6 of pass 1: the cut of the tightened copy of the row, when the first one is missing or
// too weakly violated and the tightened one is more violated.
void try_tightened(const RoundingRow &row, const FormerRequest &req, const RoundingPassState &st,
                   double beta, double *cut, double *cut_rhs, int32_t *status) {
  const double current = *status == -1 ? divbandb_rounding_violation(row, -1, cut, *cut_rhs) : 0;
  if (*status == -1 && !(current < req.min_violation)) return;
  double rhs = 0;
  int32_t tight_status = 0;
  divbandb_rounding_divisor_tightened(row, beta, st.max_coef, req.tol, &rhs, &tight_status,
                                      req.work_len, req.work, st.fractional);
  if (tight_status != -1) return;
  const double v = divbandb_rounding_violation(row, -1, req.work, rhs);
  if (!(v >= 0 && v > current)) return;
  std::memcpy(cut, req.work, sizeof(double) * row.n);
  *cut_rhs = rhs;
  *status = -1;
}

// Steps 3.2 to 3.6 of one pass: complement, repair, round, improve, tighten. The cut is left
// in the complemented form of the pass.
void form_pass(RoundingRow *row, const FormerRequest &req, int32_t pass, double beta,
               RoundingPassState *st, double *cut, double *cut_rhs, int32_t *status) {
  divbandb_rounding_complement(row, pass, &beta, st, cut);
  divbandb_rounding_repair_rhs(row, pass, &beta, *st, cut, req.work, req.work_len);
  *status = 0;
  DivisorOutcome out;
  if (st->mu < kRoundingHuge && std::fabs(beta) > kRoundingSmallRhs) {
    DivisorRequest dr;
    dr.beta = beta;
    dr.max_coef = st->max_coef;
    dr.eps = req.tol;
    dr.work_len = req.work_len;
    dr.work = req.work;
    dr.fractional = st->fractional;
    dr.restrict_continuous = req.restrict_continuous;
    divbandb_rounding_divisor(*row, dr, cut, 1, &out);
    *status = out.status;
    *cut_rhs = out.cut_rhs;
  }
  if (*status == -1 && out.pure) {
    ImproveRequest ir;
    ir.delta = out.delta_used;
    ir.max_coef = st->max_coef;
    ir.eps = req.tol;
    ir.fractional = st->fractional;
    ir.restrict_continuous = req.restrict_continuous;
    ir.work_len = req.work_len;
    ir.work = req.work;
    double scale_limit = out.scale_limit;
    divbandb_rounding_improve(row, ir, &beta, &scale_limit, cut_rhs, cut);
  }
  if (pass == 1 && st->has_continuous && out.tightening_hint && req.work_len >= 2 * row->n)
    try_tightened(*row, req, *st, beta, cut, cut_rhs, status);
}

// The three passes; returns with the kept cut's status (0 none).
void run_passes(RoundingRow *row, const FormerRequest &req, double beta, double *cut,
                double *cut_rhs, int32_t *status) {
  RoundingPassState st;
  for (int32_t pass = 1; pass <= 3; ++pass) {
    if (!st.pass_on[pass - 1]) continue;
    form_pass(row, req, pass, beta, &st, cut, cut_rhs, status);
    const bool first_accepted = pass == 1 && req.accept_first;
    if (*status == -1) {
      divbandb_rounding_finish(row, cut, cut_rhs, status, req.tol);
      const double v = divbandb_rounding_violation(*row, *status, cut, *cut_rhs);
      if (v > req.min_violation || (row->n == 1 && v > 0) || first_accepted) return;
      *status = 0;
      continue;
    }
    remove_marks(row);
    // Passes 2 and 3 only change how continuous entries are complemented.
    if (!st.has_continuous || first_accepted) return;
  }
}

}  // namespace

void divbandb_form_rounding_cut(MipBnbContext *ctx, SeparationWorkspace *ws, int32_t n,
                                double *coefs, const double *x, const double *slack,
                                const double *lower, double rhs, int32_t sense,
                                const double *ranges, double *cut, double *cut_rhs, int32_t *idx,
                                int32_t *status, double tol, double min_violation, double *work,
                                int32_t work_len, int32_t accept_first,
                                int32_t restrict_continuous) {
  *status = 0;
  if (n < 1) return;
  RoundingRow row = rounding_row(ctx, ws, n, idx, coefs, ranges, x, slack, lower);
  // Every cut is formed as >=: a <= row is negated on entry and the cut back on exit. A sense of
  // 0 reads as >= on both sides, so that the caller's coefficients come back as they went in.
  const bool less = sense >= 1;
  if (less) negate(coefs, n);
  const FormerRequest req{tol, min_violation, work, work_len, accept_first, restrict_continuous};
  run_passes(&row, req, less ? -rhs : rhs, cut, cut_rhs, status);
  if (!less) return;
  negate(coefs, n);
  if (*status == 0) return;
  negate(cut, n);
  *cut_rhs = -*cut_rhs;
  *status = -*status;
}

int32_t divbandb_shift_row_bounds(int32_t ncols, int32_t row_count, const double *lower,
                                  const double *upper, double *rhs, int32_t n, const int32_t *idx,
                                  double *coefs, const int32_t *row_signs, SolverModel *model) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = idx[k];
    if (ncols < 0 || v < ncols) {
      const double l = lower[v];
      if (l != 0 && l > -kShiftInfinity) {
        *rhs += l * coefs[k];
      } else if (l <= -kShiftInfinity && upper[v] < kShiftInfinity) {
        *rhs -= upper[v] * coefs[k];
        coefs[k] = -coefs[k];
      }
      continue;
    }
    const int32_t r = v - ncols;
    if (r < row_count) {
      if (row_signs[r] < 0) coefs[k] = -coefs[k];
      continue;
    }
    const int32_t cut_index = r - row_count;
    char cut_sense = 0;
    cutpool_get_senses(model, 1, &cut_index, &cut_sense);
    if (cut_sense == 'G') coefs[k] = -coefs[k];
  }
  return n;
}
