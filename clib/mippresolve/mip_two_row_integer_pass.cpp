// The two-row integer pass (mippresolve/mip_two_row_integer_pass.h).
#include "mippresolve/mip_two_row_integer_pass.h"

#include <cmath>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_vub_aggregation.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kWholeTol = 1e-9;  // a value this close to a whole number is whole

struct Sweep {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  double ztol, ftol;
  MipTwoRowWork &work;
  bool row_wise_only = false;  // an entry of x was written into the row-wise copy alone
};

bool whole(double v) {
  return std::fabs(v - std::round(v)) <= kWholeTol;
}

bool usable_row(const Sweep &s, int i) {
  const BbLpData *lp = s.ctx->lp;
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
         lp->row_sense[i] != kSenseFree && !s.work.row_touched[i];
}

// The two live rows of x in column order with x's coefficients there; false unless x lies in
// exactly two rows and both are usable.
bool two_rows(const Sweep &s, int x, int rows[2], double coefs[2]) {
  const SparseMatrix *cw = s.ctx->lp->col_matrix;
  int n = 0;
  for (int p = cw->start[x]; p < cw->start[x + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (cw->value[p] == 0.0 || mippresl_row_deleted(s.ctx->lp, i)) continue;
    if (n == 2) return false;
    rows[n] = i;
    coefs[n++] = cw->value[p];
  }
  return n == 2 && usable_row(s, rows[0]) && usable_row(s, rows[1]);
}

// Row i read as g x + b y + c z (sense) r with y before z in row order.
struct ThreeTerm {
  int y = -1, z = -1;
  double g = 0, b = 0, c = 0;
};

bool three_term(const Sweep &s, int i, int x, ThreeTerm *t) {
  const MipPresolveContext *ctx = s.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int n = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (++n > 3) return false;
    if (k == x) {
      t->g = rw->value[p];
    } else if (t->y < 0) {
      t->y = k;
      t->b = rw->value[p];
    } else {
      t->z = k;
      t->c = rw->value[p];
    }
  }
  return n == 3 && t->g != 0.0 && t->z >= 0;
}

// The row holds x with coefficient +-1 and whole data over integer y and z, so that x is whole
// wherever the row is tight.
bool whole_row(const Sweep &s, int i, const ThreeTerm &t) {
  const MipPresolveContext *ctx = s.ctx;
  return std::fabs(std::fabs(t.g) - 1) <= s.ztol && whole(t.b) && whole(t.c) &&
         whole(ctx->rhs[i]) && mippresl_integer_index(ctx, t.y) >= 0 &&
         mippresl_integer_index(ctx, t.z) >= 0;
}

// The least and greatest value of b y + c z over the bounds of y and z.
struct Range {
  double lo = 0, up = 0;
  bool lo_finite = true, up_finite = true;
};

void add_term(Range *r, const BbColumnBounds &cb, double a) {
  const bool low = a > 0 ? cb.lo_finite : cb.up_finite;
  const bool high = a > 0 ? cb.up_finite : cb.lo_finite;
  r->lo_finite = r->lo_finite && low;
  r->up_finite = r->up_finite && high;
  if (low) r->lo += a * (a > 0 ? cb.lo : cb.up);
  if (high) r->up += a * (a > 0 ? cb.up : cb.lo);
}

Range term_range(const Sweep &s, const ThreeTerm &t) {
  Range r;
  add_term(&r, mippresl_column_bounds(s.ctx, t.y), t.b);
  add_term(&r, mippresl_column_bounds(s.ctx, t.z), t.c);
  return r;
}

// Row i (sense) becomes an equation when the objective takes x, which no other row holds but k,
// towards where i is tight and away from where k binds, and x's bounds always allow the tight
// value.
bool make_equation(const Sweep &s, int x, int i, int k, double w) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const int si = lp->row_sense[i], sk = lp->row_sense[k];
  ThreeTerm t;
  if ((si != kSenseLess && si != kSenseGreater) || (sk != kSenseLess && sk != kSenseGreater) ||
      !three_term(s, i, x, &t) || !whole_row(s, i, t))
    return false;
  const double v = lp->obj_sense * ctx->costs[x], sg = si * t.g, sw = sk * w;
  // Oriented, row i reads sg x + T <= R with T = si (b y + c z) and R = si r.
  const Range range = term_range(s, t);
  if (!(si > 0 ? range.lo_finite : range.up_finite)) return false;
  const double least_T = si > 0 ? range.lo : -range.up, R = si * ctx->rhs[i];
  const BbColumnBounds xb = mippresl_column_bounds(ctx, x);
  bool tight = false;
  if (v >= 0 && sg < 0 && sw > 0) tight = xb.lo_finite && least_T - R >= xb.lo - s.ftol;
  if (!tight && v <= 0 && sg > 0 && sw < 0) tight = xb.up_finite && R - least_T <= xb.up + s.ftol;
  if (!tight) return false;
  lp->row_sense[i] = kSenseEqual;
  bblpdata_mark_stale(lp, i);
  return true;
}

int row_slot(const SparseMatrix *rw, int i, int j) {
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j && rw->value[p] != 0.0) return p;
  return -1;
}

// Row h := h - lambda e, which takes y and z out of h; x's entry changes or takes y's slot in
// the row-wise copy.
void reduce_row(Sweep *s, int x, int e, int h, const ThreeTerm &t, double lambda) {
  MipPresolveContext *ctx = s->ctx;
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  const int py = row_slot(rw, h, t.y), px = row_slot(rw, h, x);
  const double ax = (px >= 0 ? rw->value[px] : 0) - lambda * t.g;
  mippre_set_row_entry(lp, h, t.y, 0.0);
  mippre_set_row_entry(lp, h, t.z, 0.0);
  --ctx->col_status[t.y];
  --ctx->col_status[t.z];
  s->counters->nnz -= 2;
  const bool keep = std::fabs(ax) >= s->ztol;
  if (px >= 0) {
    mippre_set_row_entry(lp, h, x, keep ? ax : 0.0);
    if (!keep) {
      --ctx->col_status[x];
      --s->counters->nnz;
    }
  } else if (keep) {
    rw->index[py] = x;
    rw->value[py] = ax;
    ++ctx->col_status[x];
    ++s->counters->nnz;
    s->row_wise_only = true;
  }
  ctx->rhs[h] -= lambda * ctx->rhs[e];
  lp->row_class[h] = kRowMixed;
  bblpdata_mark_stale(lp, h);
  s->work.row_touched[h] = 1;
}

// Whether row h holds a live column besides x, y and z. A row over y and z alone bounds x
// through the equation and is kept for the elimination.
bool holds_other_column(const Sweep &s, int h, int x, const ThreeTerm &t) {
  const SparseMatrix *rw = s.ctx->lp->row_matrix;
  for (int p = rw->start[h]; p < rw->start[h + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] != 0.0 && s.ctx->col_status[k] >= 0 && k != x && k != t.y && k != t.z)
      return true;
  }
  return false;
}

// The rows of y other than e that hold z in the ratio b : c and some other column, each reduced
// by its multiple of e while x lies in two rows. Returns how many were.
int reduce_parallel_rows(Sweep *s, int x, int e, const ThreeTerm &t) {
  const MipPresolveContext *ctx = s->ctx;
  const SparseMatrix *cw = ctx->lp->col_matrix, *rw = ctx->lp->row_matrix;
  int reduced = 0;
  for (int p = cw->start[t.y]; p < cw->start[t.y + 1] && ctx->col_status[x] == 2; ++p) {
    const int h = lmatrix_plain_index(cw->index[p]);
    if (h == e || cw->value[p] == 0.0 || !usable_row(*s, h)) continue;
    const int pz = row_slot(rw, h, t.z);
    if (pz < 0 || !holds_other_column(*s, h, x, t)) continue;
    const double lambda = cw->value[p] / t.b;
    const double az = rw->value[pz];
    if (std::fabs(az - lambda * t.c) > s->ztol * std::max(1.0, std::fabs(az))) continue;
    reduce_row(s, x, e, h, t, lambda);
    ++reduced;
  }
  return reduced;
}

// Phase one for x: the equations by dominance, then the parallel rows of its equation; an
// equation that reduced nothing makes x a candidate for the elimination.
bool visit_column(Sweep *s, int x) {
  int rows[2];
  double coefs[2];
  if (!two_rows(*s, x, rows, coefs)) return false;
  bool changed = make_equation(*s, x, rows[0], rows[1], coefs[1]);
  if (!changed) changed = make_equation(*s, x, rows[1], rows[0], coefs[0]);
  for (int q = 0; q < 2; ++q) {
    const int e = rows[q];
    ThreeTerm t;
    if (s->ctx->lp->row_sense[e] != kSenseEqual || !three_term(*s, e, x, &t)) continue;
    if (s->work.col_done[t.y] || s->work.col_done[t.z]) continue;
    if (reduce_parallel_rows(s, x, e, t) > 0) {
      s->work.col_done[x] = 1;
      return true;
    }
    s->work.candidates.push_back(x);
    s->work.candidates.push_back(e);
    return changed;
  }
  return changed;
}

// Narrows the range of T = b y + c z by row h when h holds y and z alone in that ratio.
void narrow_by_image(const Sweep &s, int h, const ThreeTerm &t, Range *r) {
  const MipPresolveContext *ctx = s.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double ay = 0, az = 0;
  for (int p = rw->start[h]; p < rw->start[h + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (k == t.y) {
      ay = rw->value[p];
    } else if (k == t.z) {
      az = rw->value[p];
    } else {
      return;
    }
  }
  const double lambda = ay / t.b;
  if (ay == 0.0 || std::fabs(az - lambda * t.c) > s.ztol * std::max(1.0, std::fabs(az))) return;
  // lambda T (sense) rhs: an upper bound on T when the sense and lambda agree.
  const int sense = ctx->lp->row_sense[h];
  const double bound = ctx->rhs[h] / lambda;
  const bool upper = sense == kSenseEqual || (sense == kSenseLess) == (lambda > 0);
  const bool lower = sense == kSenseEqual || (sense == kSenseGreater) == (lambda > 0);
  if (upper && (!r->up_finite || bound < r->up)) r->up = bound, r->up_finite = true;
  if (lower && (!r->lo_finite || bound > r->lo)) r->lo = bound, r->lo_finite = true;
}

// Which of x's bounds x = (r - T) / g keeps for every whole T that the bounds of y and z and
// the image rows of e allow.
struct KeptBounds {
  bool lower = false, upper = false;
};

KeptBounds kept_bounds(const Sweep &s, int x, int e, const ThreeTerm &t) {
  const MipPresolveContext *ctx = s.ctx;
  Range range = term_range(s, t);
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[t.y]; p < cw->start[t.y + 1]; ++p) {
    const int h = lmatrix_plain_index(cw->index[p]);
    if (h != e && cw->value[p] != 0.0 && usable_row(s, h)) narrow_by_image(s, h, t, &range);
  }
  const double lo = std::ceil(range.lo - kWholeTol), up = std::floor(range.up + kWholeTol);
  const double r = ctx->rhs[e];
  // The least x comes from the greatest T when g > 0, from the least when g < 0.
  const bool least_finite = t.g > 0 ? range.up_finite : range.lo_finite;
  const bool most_finite = t.g > 0 ? range.lo_finite : range.up_finite;
  const double x_lo = t.g > 0 ? r - up : lo - r, x_up = t.g > 0 ? r - lo : up - r;
  const BbColumnBounds xb = mippresl_column_bounds(ctx, x);
  KeptBounds kept;
  kept.lower = !xb.lo_finite || (least_finite && x_lo >= xb.lo - s.ftol);
  kept.upper = !xb.up_finite || (most_finite && x_up <= xb.up + s.ftol);
  return kept;
}

bool free_slot(const MipPresolveContext *ctx, const SparseMatrix *cw, int p) {
  return cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, lmatrix_plain_index(cw->index[p]));
}

// Whether column j can take an entry of row o: it holds one, or a free slot, or one can be made.
bool room_in_row(const Sweep &s, int j, int o) {
  MipPresolveContext *ctx = s.ctx;
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (free_slot(ctx, cw, p) || lmatrix_plain_index(cw->index[p]) == o) return true;
  return mippresl_ensure_column_space(ctx->lp, ctx->col_status, j, 1) == 1;
}

// Adds v to column j's coefficient in row o (column-wise copy), taking a free slot when j was not
// in o (the slots of a deleted row are free).
void add_to_column(const Sweep &s, int j, int o, double v) {
  MipPresolveContext *ctx = s.ctx;
  SparseMatrix *cw = ctx->lp->col_matrix;
  int slot = -1;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (free_slot(ctx, cw, p)) {
      if (slot < 0) slot = p;
      continue;
    }
    if (lmatrix_plain_index(cw->index[p]) != o) continue;
    cw->value[p] += v;
    if (std::fabs(cw->value[p]) < s.ztol) {
      cw->value[p] = 0.0;
      --ctx->col_status[j];
      --s.counters->nnz;
    }
    return;
  }
  if (slot < 0 || std::fabs(v) < s.ztol) return;
  cw->index[slot] = o;
  cw->value[slot] = v;
  ++ctx->col_status[j];
  ++s.counters->nnz;
}

// Row e keeps the bound of x that y and z do not imply: b y + c z (sense) r - g bound, without x.
void keep_bound_row(const Sweep &s, int x, int e, const ThreeTerm &t, const KeptBounds &kept) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const BbColumnBounds xb = mippresl_column_bounds(ctx, x);
  const double bound = kept.lower ? xb.up : xb.lo;
  // x >= lb reads T <= r - g lb for g > 0; x <= ub reads T >= r - g ub; g < 0 turns both.
  const bool less = kept.lower ? t.g < 0 : t.g > 0;
  mippre_set_row_entry(lp, e, x, 0.0);
  --ctx->col_status[x];
  --s.counters->nnz;
  ctx->rhs[e] -= t.g * bound;
  lp->row_sense[e] = less ? kSenseLess : kSenseGreater;
  lp->row_class[e] = kRowMixed;
  bblpdata_mark_stale(lp, e);
}

// Takes x out of the model's counts once its rows no longer hold it.
void take_column_out(const Sweep &s, int x) {
  MipPresolveContext *ctx = s.ctx;
  SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[x]; p < cw->start[x + 1]; ++p) cw->value[p] = 0.0;
  ctx->col_status[x] = -1;
  --s.counters->cols;
  --s.counters->int_cols;
  if (ctx->binary_marks && ctx->binary_marks[x]) {
    ctx->binary_marks[x] = 0;
    --s.counters->bin_cols;
  }
}

// Phase two: x = (r - b y - c z) / g goes into its other row o; e goes, or keeps the bound of x
// that the bounds of y and z do not imply. Returns 0 when the candidate no longer applies, 1 when
// x was eliminated, 3 when the record push failed.
int eliminate(const Sweep &s, int x, int e) {
  MipPresolveContext *ctx = s.ctx;
  MipTwoRowWork &w = s.work;
  int rows[2];
  double coefs[2];
  ThreeTerm t;
  if (w.col_done[x] || ctx->col_status[x] != 2 || !two_rows(s, x, rows, coefs)) return 0;
  if ((rows[0] != e && rows[1] != e) || ctx->lp->row_sense[e] != kSenseEqual) return 0;
  if (!three_term(s, e, x, &t) || w.col_done[t.y] || w.col_done[t.z] || !whole_row(s, e, t))
    return 0;
  if (mippresl_column_nonlinear(ctx->lp, x)) return 0;
  const KeptBounds kept = kept_bounds(s, x, e, t);
  const bool whole = kept.lower && kept.upper;
  if (!kept.lower && !kept.upper) return 0;
  const int o = rows[0] == e ? rows[1] : rows[0];
  if (!whole && (!room_in_row(s, t.y, o) || !room_in_row(s, t.z, o))) return 0;
  const double G = rows[0] == e ? coefs[1] : coefs[0], r = ctx->rhs[e];
  if (!mippresl_record_column_from_row(ctx, s.stack, ctx->costs, 0, e, x, t.g, s.counters, 0))
    return 3;
  BbLpData *lp = ctx->lp;
  lp->obj_constant += ctx->costs[x] * r / t.g;
  if (ctx->costs[x] != 0.0) lp->obj_flags |= kRowStale;
  if (whole)
    mippresl_delete_row(e, ctx, s.counters, 0, 0, nullptr, nullptr, nullptr, 0);
  else
    keep_bound_row(s, x, e, t, kept);
  ctx->rhs[o] -= G * r / t.g;
  add_to_column(s, t.y, o, -G * t.b / t.g);
  add_to_column(s, t.z, o, -G * t.c / t.g);
  --s.counters->nnz;  // x's entry in o
  take_column_out(s, x);
  lp->row_class[o] = kRowMixed;
  bblpdata_mark_stale(lp, o);
  w.row_touched[o] = w.row_touched[e] = 1;
  w.col_done[x] = w.col_done[t.y] = w.col_done[t.z] = 1;
  return 1;
}

}  // namespace

int mippre_two_row_integer_pass(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                MipTwoRowWork *work) {
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &tol = settings ? *settings : defaults;
  BbLpData *lp = ctx->lp;
  work->col_done.assign(static_cast<size_t>(lp->col_count), 0);
  work->row_touched.assign(static_cast<size_t>(lp->row_count), 0);
  work->candidates.clear();
  Sweep s{ctx, stack, counters, tol.zero_tol, tol.feas_tol, *work};
  bool changed = false;
  const BbIpData &ip = *ctx->ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int x = ip.int_col_list[q];
    if (ctx->col_status[x] != 2 || work->col_done[x] || mippresl_column_nonlinear(lp, x)) continue;
    changed = visit_column(&s, x) || changed;
  }
  if (s.row_wise_only &&
      (!mippresl_compact_rows(lp, ctx->col_status, 1) || !presolve_rebuild_rowwise(lp)))
    return 3;
  bool eliminated = false;
  for (size_t k = 0; k + 1 < work->candidates.size(); k += 2) {
    const int r = eliminate(s, work->candidates[k], work->candidates[k + 1]);
    if (r == 3) return 3;
    eliminated = eliminated || r == 1;
  }
  if (eliminated &&
      (!mippresl_compact_columns(lp, ctx->col_status, 1) || !presolve_rebuild_colwise(lp)))
    return 3;
  return changed || eliminated ? 1 : 0;
}
