// The row pass of the MIP presolve.
#include "mippresolve/mip_row_reductions.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_processing.h"
#include "mippresolve/mip_singleton_columns.h"
#include "mippresolve/mip_substitution.h"

namespace {

// A single entry at or below this magnitude reads its right-hand side with the relaxation margin.
constexpr double kTinySingleCoef = 1e-5;
// Integer bounds are written only for values strictly inside these.
constexpr double kIntRangeLow = -2147483646.0;
constexpr double kIntRangeHigh = 2147483645.0;
constexpr int kSingleRowFixTag = 505;

constexpr int kVisitAgain = 100;  // the row changed so that it is visited again at once

bool final_result(int r) {
  return r < 0 || r > 2;
}

// The pass's tolerances, fixed for one sweep.
struct RowTolerances {
  double t, f, itol;
  double e;   // redundancy margin
  double t1;  // residual tolerance of singleton rows
  double r;   // relaxation margin of singleton rows
  double s;   // minimum width of a relaxed equation interval
  double d;   // both column bounds satisfy a singleton equation
  double g;   // minimum range of a column that may join a column group
  explicit RowTolerances(const MipPresolveTolerances &tol)
      : t(tol.feas_tol),
        f(tol.zero_tol),
        itol(tol.rounding_slack),
        e(std::min(1e-8, t / 10)),
        t1(std::max(1e-6, t)),
        r(t1 / 10),
        s(10 * t1),
        d(std::min(t / 10, 1e-7)),
        g(std::max(1e-10, f)) {}
};

struct Sweep {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  const MipPresolveTolerances *settings;
  PresolveCounters *counters;
  const MipRowPassRequest &req;
  RowTolerances tol;
  bool changed = false, columns_changed = false;
};

// The whole value nearest v, moved by itol away from zero before truncation.
double near_int(double v, double itol) {
  return std::trunc(v >= -itol ? v + itol : v - itol);
}

// Row i's state in the activity convention.
struct RowSums {
  int sense, n, kmin, kmax;
  double rmin, rmax, b;
  bool min_finite, max_finite;
};

RowSums row_sums(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  RowSums s{lp->row_sense[i],
            lp->term_count[i],
            lp->min_finite[i],
            lp->max_finite[i],
            lp->min_residual[i],
            lp->max_residual[i],
            ctx->rhs[i],
            false,
            false};
  s.min_finite = s.kmin == (s.sense == kSenseGreater ? s.n - 1 : s.n);
  s.max_finite = s.kmax == (s.sense == kSenseLess ? s.n - 1 : s.n);
  return s;
}

int column_terms(const RowSums &s) {
  return s.sense == kSenseEqual ? s.n : s.n - 1;
}

bool crossing(const RowSums &s, double t, double f) {
  return s.min_finite && s.max_finite && (s.rmin < s.rmax - t || std::fabs(s.rmin - s.rmax) < f);
}

// Whether the kept sums already point to a decision, which is then taken on exact sums.
bool points_to_decision(const RowSums &s, double t, double f) {
  if (s.sense == kSenseEqual) return crossing(s, t, f);
  if (s.sense == kSenseLess)
    return (s.min_finite && (s.rmin < -t || crossing(s, t, f))) ||
           (s.max_finite && s.rmax > -t / 10);
  return (s.max_finite && (s.rmax > t || crossing(s, t, f))) || (s.min_finite && s.rmin < t / 10);
}

// The verdict of the row tests: -1 infeasible, 1 redundant, 0 undecided.
int row_verdict(const RowSums &s, const RowTolerances &tol) {
  const bool both = s.min_finite && s.max_finite;
  const double t = tol.t;
  if (s.sense == kSenseEqual)
    return both && (s.rmin < s.rmax - t || s.rmin < -t || s.rmax > t) ? -1 : 0;
  if (s.sense == kSenseLess) {
    if ((both && s.rmin < s.rmax - t) || (s.min_finite && s.rmin < -t)) return -1;
    const bool redundant =
        s.max_finite && (s.rmax > -tol.e || (s.min_finite && std::fabs(s.rmin - s.rmax) < tol.f));
    return redundant ? 1 : 0;
  }
  if ((both && s.rmin < s.rmax - t) || (s.max_finite && s.rmax > t)) return -1;
  const bool redundant =
      s.min_finite && (s.rmin < tol.e || (s.max_finite && std::fabs(s.rmin - s.rmax) < tol.f));
  return redundant ? 1 : 0;
}

bool empty_row_infeasible(const RowSums &s, double t) {
  if (s.sense == kSenseEqual) return std::fabs(s.b) > t;
  return s.sense == kSenseLess ? s.b < -t : s.b > t;
}

// Deletes row i, its columns left in one row going to their reduction unless bounds only.
int delete_row(Sweep *P, int i, bool process) {
  const int cols = P->counters ? P->counters->cols : 0;
  const int r = mippresl_delete_row(i, P->ctx, P->counters, process ? 1 : 0, P->req.iwork_size,
                                    P->req.iwork, nullptr, nullptr, 0);
  P->changed = true;
  if (P->counters && P->counters->cols != cols) P->columns_changed = true;
  return final_result(r) ? r : 0;
}

void write_bounds(const Sweep &P, int j) {
  mippresl_write_bounds(P.ctx, j, P.req.new_lower, P.req.new_upper);
}

// The first active entry of row i with a nonzero coefficient.
bool first_entry(const MipPresolveContext *ctx, int i, int *j, double *a) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (rw->value[p] == 0.0 || ctx->col_status[rw->index[p]] < 0) continue;
    *j = rw->index[p];
    *a = rw->value[p];
    return true;
  }
  return false;
}

// Moves column j's bounds to [lo, hi] where they tighten (integer columns by whole values).
// false when an integer column is left without a whole value.
bool tighten_to(MipPresolveContext *ctx, int j, double lo, double hi) {
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) {
    if (hi < ctx->upper[j]) mippresl_set_upper(ctx, j, hi);
    if (lo > ctx->lower[j]) mippresl_set_lower(ctx, j, lo);
    return true;
  }
  // Whole values inside [lo, hi], rounded inward.
  const double itol = ctx->tolerances ? ctx->tolerances->rounding_slack : 1e-6;
  const double up = std::floor(hi + itol), down = std::ceil(lo - itol);
  if (up < kIntRangeHigh && up < ctx->ip->int_upper[k])
    mippresl_set_int_upper(ctx, j, k, static_cast<int>(up));
  if (down > kIntRangeLow && down > ctx->ip->int_lower[k])
    mippresl_set_int_lower(ctx, j, k, static_cast<int>(down));
  return ctx->ip->int_lower[k] <= ctx->ip->int_upper[k];
}

// Both bounds of column j at q (an integer column at the whole value k = q).
void fix_at(MipPresolveContext *ctx, int j, double q) {
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    const int v = static_cast<int>(q);
    if (ctx->ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
    if (ctx->ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
    return;
  }
  if (ctx->upper[j] != q) mippresl_set_upper(ctx, j, q);
  if (ctx->lower[j] != q) mippresl_set_lower(ctx, j, q);
}

// What a singleton row leads to.
enum class Single { kApplied, kDeleteOnly, kKeep, kInfeasible };

// The singleton equation a x_j = b.
Single single_equation(Sweep *P, int j, double a, double b) {
  MipPresolveContext *ctx = P->ctx;
  const RowTolerances &tol = P->tol;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (std::fabs(b - a * l) <= tol.d && std::fabs(b - a * u) <= tol.d) return Single::kDeleteOnly;
  double lo = (b - tol.r) / a, hi = (b + tol.r) / a;
  if (lo > hi) std::swap(lo, hi);
  if (std::fabs(a) < tol.t1 && hi - lo > tol.s) {
    if (!tighten_to(ctx, j, lo, hi)) return Single::kInfeasible;
    write_bounds(*P, j);
    return Single::kDeleteOnly;
  }
  double q = b / a;
  if (q < l - tol.t || q > u + tol.t) return Single::kInfeasible;
  q = std::clamp(q, l, u);
  if (mippresl_integer_index(ctx, j) >= 0) {
    if (!(std::fabs(q) < kIntRangeHigh)) return Single::kKeep;
    const double k = near_int(q, tol.itol);
    if (std::fabs(k - q) > tol.itol || std::fabs(b - a * k) > tol.t1) return Single::kInfeasible;
    q = k;
  }
  fix_at(ctx, j, q);
  return Single::kApplied;
}

// The singleton inequality o a x_j <= o b (o = 1 for L, -1 for G) bounding x_j from below.
Single single_lower(Sweep *P, int j, double a, double b, int o) {
  MipPresolveContext *ctx = P->ctx;
  const RowTolerances &tol = P->tol;
  const double l = ctx->lower[j], u = ctx->upper[j];
  double cand = b / a;
  if (std::fabs(a) <= kTinySingleCoef) cand = std::max((b + o * tol.r) / a, l);
  if (!(cand > l)) return Single::kApplied;
  if (cand > u + tol.t) return Single::kInfeasible;
  cand = std::min(cand, u);
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) {
    mippresl_set_lower(ctx, j, cand);
    return Single::kApplied;
  }
  if (!(cand > kIntRangeLow && cand < kIntRangeHigh)) return Single::kKeep;
  double v = std::floor(cand);
  if (o * (a * v - b) > tol.t1 || v < cand - tol.itol) v += 1;
  if (v > ctx->ip->int_upper[k]) return Single::kInfeasible;
  if (v > ctx->ip->int_lower[k]) mippresl_set_int_lower(ctx, j, k, static_cast<int>(v));
  return Single::kApplied;
}

// The same bounding x_j from above.
Single single_upper(Sweep *P, int j, double a, double b, int o) {
  MipPresolveContext *ctx = P->ctx;
  const RowTolerances &tol = P->tol;
  const double l = ctx->lower[j], u = ctx->upper[j];
  double cand = b / a;
  if (std::fabs(a) <= kTinySingleCoef) cand = std::min((b + o * tol.r) / a, u);
  if (!(cand < u)) return Single::kApplied;
  if (cand < l - (std::fabs(l) + 1) * tol.t) return Single::kInfeasible;
  cand = std::max(cand, l);
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) {
    mippresl_set_upper(ctx, j, cand);
    return Single::kApplied;
  }
  if (!(cand > kIntRangeLow && cand < kIntRangeHigh)) return Single::kKeep;
  double v = std::floor(cand);
  if (v + 1 < cand + tol.itol && o * (a * (v + 1) - b) < tol.t1) v += 1;
  if (v < ctx->ip->int_lower[k]) return Single::kInfeasible;
  if (v < ctx->ip->int_upper[k]) mippresl_set_int_upper(ctx, j, k, static_cast<int>(v));
  return Single::kApplied;
}

// Removes column j once its bounds met. false when the stack cannot grow.
bool remove_if_fixed(Sweep *P, int j) {
  MipPresolveContext *ctx = P->ctx;
  if (std::fabs(ctx->upper[j] - ctx->lower[j]) >= P->tol.f) return true;
  P->columns_changed = true;
  if (mippresl_integer_index(ctx, j) >= 0)
    return mippresl_remove_fixed_column(ctx, P->stack, j, P->counters, 1, kSingleRowFixTag) != 0;
  if (ctx->upper[j] != ctx->lower[j]) mippresl_set_upper(ctx, j, ctx->lower[j]);
  return mippresl_remove_column_at_value(ctx, P->stack, j, P->counters) != 0;
}

// Row i of one active column becomes bounds of that column and goes.
int singleton_row(Sweep *P, int i, const RowSums &s) {
  int j = -1;
  double a = 0;
  if (!first_entry(P->ctx, i, &j, &a)) return 0;
  Single outcome;
  if (s.sense == kSenseEqual)
    outcome = single_equation(P, j, a, s.b);
  else if (a * s.sense <= 0)
    outcome = single_lower(P, j, a, s.b, s.sense);
  else
    outcome = single_upper(P, j, a, s.b, s.sense);
  if (outcome == Single::kInfeasible) return -1;
  if (outcome == Single::kKeep) return 0;
  if (outcome == Single::kApplied) {
    P->changed = true;
    write_bounds(*P, j);
    if (!remove_if_fixed(P, j)) return 3;
  }
  return delete_row(P, i, false);
}

bool set_partitioning_class(const BbLpData *lp, int i) {
  const int c = static_cast<unsigned char>(lp->row_class[i]);
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

bool doubleton_candidate(const Sweep &P, int i, const RowSums &s) {
  return !P.req.bounds_only && (P.req.level & 0x10) && s.sense == kSenseEqual && s.n == 2 &&
         (P.req.all_doubletons || set_partitioning_class(P.ctx->lp, i));
}

// Writes the bounds of row i's columns after a forcing row fixed them.
void write_row_bounds(const Sweep &P, int i) {
  if (!P.req.new_lower && !P.req.new_upper) return;
  const SparseMatrix *rw = P.ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0) write_bounds(P, rw->index[p]);
}

// The group step: the row's single-row columns merged by the context's pass, then each left in
// one row through its reduction.
int singleton_groups(Sweep *P, int i) {
  MipPresolveContext *ctx = P->ctx;
  int *list = P->req.iwork;
  const int size = P->req.iwork_size;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int listed = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1] && listed < size; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] != 1 || mippresl_column_nonlinear(ctx->lp, j) ||
        std::fabs(ctx->upper[j] - ctx->lower[j]) <= P->tol.g)
      continue;
    list[listed++] = j;
  }
  if (listed < 2) return 0;
  const int r = ctx->merge_singleton_groups(ctx, P->stack, P->settings, P->counters, listed, list);
  if (final_result(r)) return r;
  if (r == 0) return 0;
  P->changed = P->columns_changed = true;
  if (listed >= size) return 0;
  for (int t = 0; t < listed; ++t) {
    const int j = list[t];
    if (ctx->col_status[j] != 1) continue;
    const int c =
        mippresl_singleton_column(ctx, P->stack, P->settings, P->counters, 0, j, 0, size - listed,
                                  list + listed, P->req.new_lower, P->req.new_upper);
    if (final_result(c)) return c;
  }
  return 0;
}

// Step 6 on a row of two or more columns: forcing row, then the two-entry equation or groups.
int longer_row(Sweep *P, int i, const RowSums &s) {
  MipPresolveContext *ctx = P->ctx;
  const int forced =
      mippresl_forcing_row(ctx, P->stack, P->settings, P->counters, i, nullptr, nullptr, 0);
  if (forced == 3) return 3;
  if (forced > 0) {
    P->changed = P->columns_changed = true;
    write_row_bounds(*P, i);
    return kVisitAgain;
  }
  if (P->req.bounds_only) return 0;
  if (doubleton_candidate(*P, i, s)) {
    int *work = P->req.iwork_size >= ctx->lp->col_count ? P->req.iwork : nullptr;
    const int r =
        mippresl_doubleton_equation(ctx, P->stack, P->settings, P->counters, i, P->req.new_lower,
                                    P->req.new_upper, work, work ? P->req.iwork_size : 0);
    if (final_result(r)) return r;
    if (r != 0) P->changed = P->columns_changed = true;
    return 0;
  }
  if (ctx->merge_singleton_groups && P->req.iwork) return singleton_groups(P, i);
  return 0;
}

bool memo_matches(const MipRowMemo &m, const RowSums &s) {
  return m.terms == s.n && m.min_finite == s.kmin && m.max_finite == s.kmax && m.sense == s.sense &&
         m.min_residual == s.rmin && m.max_residual == s.rmax && m.rhs == s.b;
}

// Whether the memo lets row i go unvisited: the sums it was left undecided with, and no step
// that reads more than the sums.
bool unchanged_since(const Sweep &P, int i) {
  if (!P.req.memo || (P.ctx->lp->row_flags[i] & kRowStale)) return false;
  const RowSums s = row_sums(P.ctx, i);
  if (!memo_matches((*P.req.memo)[i], s) || doubleton_candidate(P, i, s)) return false;
  return P.req.bounds_only || !P.ctx->merge_singleton_groups || column_terms(s) < 2;
}

void remember(const Sweep &P, int i) {
  if (!P.req.memo || mippresl_row_deleted(P.ctx->lp, i) || (P.ctx->lp->row_flags[i] & kRowStale))
    return;
  const RowSums s = row_sums(P.ctx, i);
  (*P.req.memo)[i] = {s.n, s.kmin, s.kmax, s.sense, s.rmin, s.rmax, s.b};
}

// One visit of row i: 0 done, kVisitAgain, or a final result.
int visit(Sweep *P, int i) {
  MipPresolveContext *ctx = P->ctx;
  BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
      lp->row_sense[i] == kSenseFree || unchanged_since(*P, i))
    return 0;
  if (points_to_decision(row_sums(ctx, i), P->tol.t, P->tol.f)) bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
  const RowSums s = row_sums(ctx, i);
  const int cols = column_terms(s);
  if (cols == 0) {
    if (empty_row_infeasible(s, P->tol.t)) return -1;
    return delete_row(P, i, !P->req.bounds_only);
  }
  const int verdict = row_verdict(s, P->tol);
  if (verdict < 0) return -1;
  if (verdict > 0) return delete_row(P, i, !P->req.bounds_only);
  const int r = cols == 1 ? singleton_row(P, i, s) : longer_row(P, i, s);
  // The outcome on a row of two or more columns follows from its sums alone (but for the steps
  // unchanged_since excludes); a single column's row also reads its coefficient.
  if (r == 0 && cols >= 2 && !mippresl_row_deleted(lp, i)) remember(*P, i);
  return r;
}

// The live linear two-entry set partitioning equations, in index order.
std::vector<int> set_partitioning_pairs(const MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  std::vector<int> rows;
  for (int i = 0; i < lp->row_count; ++i)
    if (!mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
        lp->row_sense[i] == kSenseEqual && lp->term_count[i] == 2 && set_partitioning_class(lp, i))
      rows.push_back(i);
  return rows;
}

// Whether the two-entry steps may list the set partitioning equations.
bool pairs_allowed(const MipPresolveContext *ctx, const MipRowPassRequest &req) {
  const int64_t n = ctx->lp->col_count, nint = ctx->ip ? ctx->ip->int_col_count : 0;
  return (req.level & 0x10) && nint + 2 * n <= req.iwork_size && req.fill_room > 0;
}

// The bulk substitution of the listed rows: 2 substituted, 0, or 3 out of memory.
int substitute_listed(MipPresolveContext *ctx, PresolveStack *stack,
                      const MipPresolveTolerances *settings, PresolveCounters *counters,
                      const MipRowPassRequest &req, const std::vector<int> &rows) {
  const int r = mipeli_substitute_doubletons(ctx, stack, settings, counters, req.fill_room,
                                             rows.data(), static_cast<int>(rows.size()));
  if (r == kSubstituteNoMemory) return 3;
  return r == kSubstituteMade ? 2 : 0;
}

// The closing bulk substitution of a sweep that changed nothing.
int substitute_pairs(Sweep *P) {
  const MipRowPassRequest &req = P->req;
  if (req.bounds_only || req.new_lower || !pairs_allowed(P->ctx, req)) return 0;
  const std::vector<int> rows = set_partitioning_pairs(P->ctx);
  if (rows.size() < 3) return 0;
  return substitute_listed(P->ctx, P->stack, P->settings, P->counters, req, rows);
}

}  // namespace

int mippre_row_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRowPassRequest &request) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  Sweep P{ctx, stack, settings, counters, request, RowTolerances(tol)};
  const int rows = ctx->lp->row_count;
  // Rows renumbered by a purge change the row count: the memo starts afresh.
  if (request.memo && static_cast<int>(request.memo->size()) != rows)
    request.memo->assign(rows, MipRowMemo{});
  for (int t = 0; t < rows; ++t) {
    const int i = request.reverse ? rows - 1 - t : t;
    int r;
    do {
      r = visit(&P, i);
    } while (r == kVisitAgain);
    if (final_result(r)) return r;
  }
  if (P.changed || P.columns_changed) return (P.changed ? 1 : 0) + (P.columns_changed ? 1 : 0);
  return substitute_pairs(&P);
}

int mippre_pair_equations(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRowPassRequest &request) {
  if (!pairs_allowed(ctx, request)) return 0;
  const std::vector<int> rows = set_partitioning_pairs(ctx);
  if (rows.size() >= 3) {
    const int r = substitute_listed(ctx, stack, settings, counters, request, rows);
    return r == 2 ? 1 : r;
  }
  int outcome = 0;
  const int n = ctx->lp->col_count;
  for (int i : rows) {
    if (ctx->lp->row_flags[i] & kRowStale) continue;
    const int r = mippresl_doubleton_equation(ctx, stack, settings, counters, i, nullptr, nullptr,
                                              request.iwork + n, request.iwork_size - n);
    if (final_result(r)) return r;
    if (r != 0) outcome = 1;
  }
  return outcome;
}
