// The duplicate-row pass of the MIP presolve: pattern groups of rows, their parallel pairs
// compared by sense and right-hand side.
#include "mippresolve/mip_duplicate_rows.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pattern_rows.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_slack_columns.h"
#include "model/duplicate_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kParallelTolFactor = 10.0;
// An equation is not compared with a partner whose ratio to it is below this (or negative): a
// tolerance on the partner's side would be scaled out of proportion on the equation's.
constexpr double kEquationRatioLimit = 1e-4;

// Bounds at or beyond this count as infinite in the dominance test.
constexpr double kDominanceBoundLimit = 1e8;

// What a parallel pair (p, q) comes to.
enum class PairOutcome { kKeepBoth, kDeleteP, kDeleteQ, kEquationP, kRange, kInfeasible };

struct PairTolerances {
  double eps;   // coefficient and gap tolerance
  double btol;  // feasibility tolerance, relative to the right-hand side
};

// The call site of the integer column removals, for the stack's records.
constexpr int kDuplicateRowFixTag = 125;

int vector_length(const SparseMatrix *m, int i) {
  return m->start[i + 1] - m->start[i];
}

int row_length(const BbLpData *lp, int i) {
  return vector_length(lp->row_matrix, i);
}

double largest_coef(const SparseMatrix *rw, int i) {
  double big = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    big = std::max(big, std::fabs(rw->value[p]));
  return big;
}

bool row_comparable(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
         lp->row_sense[i] != kSenseFree && row_length(lp, i) > 0;
}

// A column of one active row, outside the nonlinear part: its entry is set aside from the row's
// pattern.
bool singleton_column(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] == 1 && !mippresl_column_nonlinear(ctx->lp, j);
}

// The pattern part of every comparable row (its entries on columns that are no singletons, in
// stored order), the number of singleton entries set aside (tail) and the last of them (its
// column and coefficient).
struct PatternCopy {
  SparseMatrix *rows = nullptr;
  std::vector<int> tail;
  std::vector<int> aside_col;
  std::vector<double> aside_value;
  // Rows rewritten by the pass: their pattern part no longer reads as the copy's.
  std::vector<char> rewritten;
  PatternCopy() = default;
  PatternCopy(const PatternCopy &) = delete;
  PatternCopy &operator=(const PatternCopy &) = delete;
  ~PatternCopy() { lmatrix_free(&rows); }
};

bool build_pattern_copy(const MipPresolveContext *ctx, PatternCopy *copy) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const int m = lp->row_count;
  copy->rows = lmatrix_create(m, m, std::max(rw->start[m], 1));
  if (!copy->rows) return false;
  copy->tail.assign(m, 0);
  copy->aside_col.assign(m, -1);
  copy->aside_value.assign(m, 0.0);
  copy->rewritten.assign(m, 0);
  SparseMatrix *pm = copy->rows;
  int used = 0;
  for (int i = 0; i < m; ++i) {
    pm->start[i] = used;
    if (!row_comparable(lp, i)) continue;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      if (singleton_column(ctx, rw->index[p])) {
        ++copy->tail[i];
        copy->aside_col[i] = rw->index[p];
        copy->aside_value[i] = rw->value[p];
        continue;
      }
      pm->index[used] = rw->index[p];
      pm->value[used++] = rw->value[p];
    }
  }
  pm->start[m] = used;
  return true;
}

// Two equations, or equation p against inequality q.
PairOutcome equation_pair(int sq, double bp, double bq, double f, const PairTolerances &tol) {
  if (std::min(f, 1 / f) <= kEquationRatioLimit) return PairOutcome::kKeepBoth;
  const double t = bq - bp / f, tq = (std::fabs(bq) + 1) * tol.btol;
  if (sq == kSenseEqual) {
    if (std::fabs(t) > tq) return PairOutcome::kInfeasible;
    return std::fabs(bp) < std::fabs(bq) ? PairOutcome::kDeleteP : PairOutcome::kDeleteQ;
  }
  if (sq == kSenseGreater ? t > tq : t < -tq) return PairOutcome::kInfeasible;
  return PairOutcome::kDeleteQ;
}

// Inequality p (a_p = f a_q) against equation q: p reads f rhs[q] against rhs[p].
PairOutcome inequality_against_equation(int sp, double bp, double bq, double f,
                                        const PairTolerances &tol) {
  const double w = bp - f * bq, tp = (std::fabs(bp) + 1) * tol.btol;
  if (sp == kSenseGreater ? w > tp : w < -tp) return PairOutcome::kInfeasible;
  return PairOutcome::kDeleteP;
}

// Two inequalities: p bounds q's expression E = a_q x by rhs[p] / f, from the side d.
PairOutcome inequality_pair(int sp, int sq, double bp, double bq, double f,
                            const PairTolerances &tol) {
  const int d = f > 0 ? sp : -sp;
  const double t = bq - bp / f;
  if (d == sq) {
    const bool q_redundant = d == kSenseLess ? t >= 0 : t <= 0;
    return q_redundant ? PairOutcome::kDeleteQ : PairOutcome::kDeleteP;
  }
  // Opposite sides: the width of the range the two rows leave E.
  const double width = d == kSenseLess ? -t : t;
  if (width > tol.eps) return PairOutcome::kRange;
  if (width < -(std::fabs(bq) + 1) * tol.btol) return PairOutcome::kInfeasible;
  return width >= -tol.eps ? PairOutcome::kEquationP : PairOutcome::kKeepBoth;
}

PairOutcome compare_pair(const MipPresolveContext *ctx, int p, int q, double f,
                         const PairTolerances &tol) {
  const int sp = ctx->lp->row_sense[p], sq = ctx->lp->row_sense[q];
  const double bp = ctx->rhs[p], bq = ctx->rhs[q];
  if (sp == kSenseEqual) return equation_pair(sq, bp, bq, f, tol);
  if (sq == kSenseEqual) return inequality_against_equation(sp, bp, bq, f, tol);
  return inequality_pair(sp, sq, bp, bq, f, tol);
}

void delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// The ratio a range pair needs, both ways; the smallest width a slack is given.
constexpr double kRangeRatioLimit = 1e5;
constexpr double kRangeWidthFloor = 1e-6;

// The range of two opposite inequalities p and q (a_p = f a_q) that leave a_p x a range of width
// `upper`, when it can be merged: a positive ratio within the limits, and a width that is either
// nothing (within eps) or at least the floor. After the groups p takes a slack of bounds
// [0, upper] as an equation and q goes.
void note_range(const MipPresolveContext *ctx, int p, int q, double f, const PairTolerances &tol,
                std::vector<MipRowSlackRequest> *ranges) {
  if (f < 1 / kRangeRatioLimit || f > kRangeRatioLimit) return;
  const int sp = ctx->lp->row_sense[p];
  const double bp = ctx->rhs[p], bq = ctx->rhs[q];
  const double o = sp == kSenseLess ? bp - f * bq : f * bq - bp;
  if (o > tol.eps && o < kRangeWidthFloor) return;
  const double upper = o <= std::min(1e-7, tol.btol) ? 0.0 : o;
  ranges->push_back({p, q, sp, bp, bq, upper});
}

// Applies the outcome of pair (p, q); false when it shows the model infeasible.
bool apply_outcome(MipPresolveContext *ctx, PresolveCounters *counters, int p, int q, double f,
                   const PairTolerances &tol, PairOutcome outcome, bool *changed,
                   std::vector<MipRowSlackRequest> *ranges) {
  switch (outcome) {
    case PairOutcome::kKeepBoth:
      return true;
    case PairOutcome::kRange:
      note_range(ctx, p, q, f, tol, ranges);
      return true;
    case PairOutcome::kInfeasible:
      return false;
    case PairOutcome::kDeleteP:
      delete_row(ctx, counters, p);
      break;
    case PairOutcome::kEquationP:
      mipgub_make_equation(ctx, p);
      delete_row(ctx, counters, q);
      break;
    case PairOutcome::kDeleteQ:
      delete_row(ctx, counters, q);
      break;
  }
  *changed = true;
  return true;
}

// Single-row column l fixed at v and removed: kPassInfeasible when v lies beyond its bounds (or
// an integer l has no whole value there), kPassNoMemory when its record cannot be pushed.
int fix_singleton(MipPresolveContext *ctx, PresolveCounters *counters, int l, double v,
                  const MipPresolveTolerances &s) {
  const double t = (std::fabs(v) + 1) * s.feas_tol;
  if (v < ctx->lower[l] - t || v > ctx->upper[l] + t) return kPassInfeasible;
  v = std::min(std::max(v, ctx->lower[l]), ctx->upper[l]);
  mippresl_touch_row_columns(ctx, l);
  const int k = mippresl_integer_index(ctx, l);
  if (k < 0) {
    mippresl_set_lower(ctx, l, v);
    mippresl_set_upper(ctx, l, v);
    return mippresl_remove_column_at_value(ctx, ctx->stack, l, counters) ? kPassChanged
                                                                         : kPassNoMemory;
  }
  const double n = std::round(v);
  if (std::fabs(n - v) > s.rounding_slack) return kPassInfeasible;
  mippresl_set_int_lower(ctx, l, k, static_cast<int>(n));
  mippresl_set_int_upper(ctx, l, k, static_cast<int>(n));
  return mippresl_remove_fixed_column(ctx, ctx->stack, l, counters, 1, kDuplicateRowFixTag)
             ? kPassChanged
             : kPassNoMemory;
}

// Two parallel equations whose pattern parts differ by one singleton entry in all: the
// singleton's column takes the one value both equations leave it, and its row, f times the
// other once the column is out, goes.
int singleton_equation_pair(MipPresolveContext *ctx, PresolveCounters *counters,
                            const PatternCopy &copy, int p, int q, double f,
                            const MipPresolveTolerances &s) {
  const int holder = copy.tail[p] ? p : q, l = copy.aside_col[holder];
  const double a = copy.aside_value[holder];
  if (a == 0.0 || ctx->col_status[l] != 1) return kPassNoChange;
  const double bp = ctx->rhs[p], bq = ctx->rhs[q];
  const double v = holder == p ? (bp - f * bq) / a : (bq - bp / f) / a;
  const int r = fix_singleton(ctx, counters, l, v, s);
  if (r != kPassChanged) return r;
  delete_row(ctx, counters, holder);
  return kPassChanged;
}

// Takes the live entries of row i's pattern part out of both copies.
void clear_pattern_part(MipPresolveContext *ctx, PresolveCounters *counters,
                        const PatternCopy &copy, int i) {
  const SparseMatrix *pm = copy.rows;
  for (int p = pm->start[i]; p < pm->start[i + 1]; ++p)
    if (ctx->col_status[pm->index[p]] >= 0 && pm->value[p] != 0.0)
      mipgub_set_entry(ctx, counters, i, pm->index[p], 0.0);
}

// Row r, whose pattern part is `ratio` times that of equation e, less ratio times e: what is left
// is r's singleton entries against the shifted right-hand side.
void subtract_equation(MipPresolveContext *ctx, PresolveCounters *counters, PatternCopy *copy,
                       int r, int e, double ratio) {
  clear_pattern_part(ctx, counters, *copy, r);
  ctx->rhs[r] -= ratio * ctx->rhs[e];
  ctx->lp->row_class[r] = kRowMixed;
  copy->rewritten[r] = 1;
  mippresl_refresh_row(ctx, r);
}

// Equation e with one singleton entry (column u, coefficient m) reads its pattern part as
// rhs[e] - m u: row r, whose pattern part is `ratio` times e's, takes u in its place. False when
// the copies lack the room for u's new entry (nothing changed then).
bool substitute_through_equation(MipPresolveContext *ctx, PresolveCounters *counters,
                                 PatternCopy *copy, int r, int e, double ratio) {
  const int u = copy->aside_col[e];
  if (ctx->col_status[u] != 1 || !mipprobe_reserve_entries(ctx, u, &r, 1)) return false;
  clear_pattern_part(ctx, counters, *copy, r);
  ctx->rhs[r] -= ratio * ctx->rhs[e];
  mipprobe_insert_entry(ctx, u, r, -ratio * copy->aside_value[e]);
  ++ctx->col_status[u];
  ++ctx->lp->term_count[r];
  ++counters->nnz;
  ctx->lp->row_class[r] = kRowMixed;
  bblpdata_mark_stale(ctx->lp, r);
  copy->rewritten[r] = 1;
  mippresl_refresh_row(ctx, r);
  return true;
}

// Parallel rows p and q (pattern parts a_p = f a_q) of which one holds singleton entries. Against
// an equation without them, the other row loses its pattern part (and when that leaves no
// singleton but one in two equations, the singleton is fixed instead); against an equation with
// one singleton, the other row takes the singleton in place of its pattern part. A rewritten row
// is marked in the copy. 0 or kPassChanged, or a final result.
int rows_with_singletons(MipPresolveContext *ctx, PresolveCounters *counters, PatternCopy *copy,
                         int p, int q, double f, const MipPresolveTolerances &s) {
  const BbLpData *lp = ctx->lp;
  const bool p_inequality = lp->row_sense[p] != kSenseEqual;
  const bool q_inequality = lp->row_sense[q] != kSenseEqual;
  const int g = copy->tail[p] + p_inequality, e = copy->tail[q], h = q_inequality;
  if (g == 0 || e + h == 0) {
    if (g + e + h == 1) return singleton_equation_pair(ctx, counters, *copy, p, q, f, s);
    if (e + h == 0)
      subtract_equation(ctx, counters, copy, p, q, f);
    else
      subtract_equation(ctx, counters, copy, q, p, 1 / f);
    return kPassChanged;
  }
  if (g != 1 || e != (q_inequality ? 0 : 1) || (p_inequality && q_inequality) ||
      row_length(lp, p) <= 2 || row_length(lp, q) <= 2)
    return kPassNoChange;
  const int r = p_inequality ? p : q, eq = r == p ? q : p;
  return substitute_through_equation(ctx, counters, copy, r, eq, r == p ? f : 1 / f)
             ? kPassChanged
             : kPassNoChange;
}

// Which of two inequalities r and s of one pattern makes the other redundant. Written in their
// <= forms with every column shifted to the bound where its entry takes its least value, both
// rows read sum |a_k| y_k <= u and sum |b_k| y_k <= v over y >= 0 when each column's entries
// share their sign; r then holds sum |b_k| y_k to at most u / min |a_k / b_k|.
// kStopped: a column's entries differ in sign or its bound is infinite, and the rows were not
// compared.
enum class Dominance { kNone, kStopped, kDeleteS, kDeleteR };

Dominance dominance(const MipPresolveContext *ctx, int r, int s, double eps) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const int sr = lp->row_sense[r], ss = lp->row_sense[s];
  if (sr == kSenseEqual || ss == kSenseEqual) return Dominance::kNone;
  const int *cols = rw->index + rw->start[r];
  const double *ar = rw->value + rw->start[r], *as = rw->value + rw->start[s];
  double u = sr * ctx->rhs[r], v = ss * ctx->rhs[s];
  double pmin = HUGE_VAL, qmin = HUGE_VAL;
  for (int k = 0; k < row_length(lp, r); ++k) {
    const double a = sr * ar[k], b = ss * as[k];
    if (a * b <= 0) return Dominance::kStopped;
    const int c = cols[k];
    const double bound = a < 0 ? ctx->upper[c] : ctx->lower[c];
    if (std::fabs(bound) >= kDominanceBoundLimit) return Dominance::kStopped;
    u -= a * bound;
    v -= b * bound;
    pmin = std::min(pmin, std::fabs(a / b));
    qmin = std::min(qmin, std::fabs(b / a));
  }
  if (u <= pmin * v + std::min(0.01, (1 + std::fabs(v)) * eps)) return Dominance::kDeleteS;
  if (v <= qmin * u + std::min(0.01, (1 + std::fabs(u)) * eps)) return Dominance::kDeleteR;
  return Dominance::kNone;
}

// Two inequalities over two live columns P and K that, in their <= forms, give P entries of one
// sign and integer K entries of opposite signs read K between two lines in P:
// W - V P <= K <= T - U P. When the lines meet at P's lower bound in a value X that is not whole,
// P must rise until a whole K fits between them; the least such P is its new lower bound.
struct TwoRowLines {
  int p_col = -1, k_col = -1;
  double v = 0, w = 0, u = 0, t = 0;
};

// The smallest lower bound on a P above which no bound is new.
constexpr double kLowerBoundLimit = -1e6;
constexpr double kWholeSlack = 1e-6;

bool read_two_row_lines(const MipPresolveContext *ctx, const PatternCopy &copy, int r, int s,
                        double eps, TwoRowLines *out) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *pm = copy.rows;
  int at[2], live = 0;
  for (int k = 0; k < vector_length(pm, r); ++k) {
    if (ctx->col_status[pm->index[pm->start[r] + k]] < 0) continue;
    if (live == 2) return false;
    at[live++] = k;
  }
  if (live != 2) return false;
  const int sr = lp->row_sense[r], ss = lp->row_sense[s], sigma = sr * ss;
  const double *ar = pm->value + pm->start[r], *as = pm->value + pm->start[s];
  int ip, ik;
  if (ar[at[0]] / as[at[0]] * sigma > 0)
    ip = at[0], ik = at[1];
  else if (ar[at[1]] / as[at[1]] * sigma > 0)
    ip = at[1], ik = at[0];
  else
    return false;
  const int pc = pm->index[pm->start[r] + ip], kc = pm->index[pm->start[r] + ik];
  const bool k_integer = mippresl_integer_index(ctx, kc) >= 0 ||
                         (ctx->implied_int && ctx->implied_int[kc]);
  const double a_rk = ar[ik], a_sk = as[ik], a_rp = ar[ip], a_sp = as[ip];
  const double mag_rk = std::fabs(a_rk), mag_sk = std::fabs(a_sk);
  if (ctx->lower[pc] <= kLowerBoundLimit || !k_integer || sigma * (a_rk / a_sk) >= 0 ||
      std::fabs(std::trunc(mag_rk + kWholeSlack) - mag_rk) >= eps)
    return false;
  const double ao = sr * ctx->rhs[r], bo = ss * ctx->rhs[s];
  out->p_col = pc;
  out->k_col = kc;
  if (sr * a_rk <= 0) {
    out->v = -sr * a_rp / mag_rk, out->w = -ao / mag_rk;
    out->u = ss * a_sp / mag_sk, out->t = bo / mag_sk;
  } else {
    out->u = sr * a_rp / mag_rk, out->t = ao / mag_rk;
    out->v = -ss * a_sp / mag_sk, out->w = -bo / mag_sk;
  }
  return true;
}

// The least P at or above its lower bound where a whole K lies between the lines, when they meet
// there in a value that is not whole; HUGE_VAL when there is none or they do not meet.
double least_whole_crossing(const MipPresolveContext *ctx, const TwoRowLines &l, double eps,
                            double whole_tol) {
  const double lo_p = ctx->lower[l.p_col];
  const double x = l.w - lo_p * l.v;
  const double f = std::trunc(std::fabs(x) + 0.1);
  if (std::fabs(x - (l.t - lo_p * l.u)) >= eps || std::fabs(f - std::fabs(x)) <= whole_tol)
    return HUGE_VAL;
  const double whole = std::copysign(f, x);
  const double below = x > whole ? whole : whole - 1, above = below + 1;
  double z = HUGE_VAL;
  // The lower line falls to `below` as P rises when V > 0, the upper one rises to `above` when
  // U < 0.
  if (l.v > 0) z = std::min(z, (l.w - below) / l.v);
  if (l.u < 0) z = std::min(z, (l.t - above) / l.u);
  return z;
}

// Rule of two inequalities over two live columns that the dominance test could not compare:
// P's lower bound raised to where a whole K first fits between the rows. 0 or kPassChanged.
int raise_lower_by_two_rows(MipPresolveContext *ctx, const PatternCopy &copy, int r, int s,
                            const MipPresolveTolerances &tol) {
  TwoRowLines l;
  if (!read_two_row_lines(ctx, copy, r, s, tol.zero_tol, &l)) return kPassNoChange;
  const double whole_tol = std::min(std::max(10 * tol.rounding_slack, 1e-5), 0.1);
  const double z = least_whole_crossing(ctx, l, tol.zero_tol, whole_tol);
  const int j = l.p_col;
  const double margin = std::max(1e-5, tol.feas_tol);
  // Beyond P's upper bound the rows leave no point; that is for the bound passes to show.
  if (z == HUGE_VAL || z <= ctx->lower[j] + margin || z > ctx->upper[j]) return kPassNoChange;
  mippresl_touch_row_columns(ctx, j);
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) {
    mippresl_set_lower(ctx, j, z);
    return kPassChanged;
  }
  double g = std::trunc(z);
  if (g < z - whole_tol) g += 1;
  if (g > ctx->upper[j]) return kPassNoChange;
  mippresl_set_int_lower(ctx, j, k, static_cast<int>(g));
  return kPassChanged;
}

// Pair (p, q) of one pattern: by table when parallel, else by dominance (and, in a group of two
// rows that dominance cannot compare, by the two-row bound), either only when neither row sets
// entries aside; parallel rows with singleton entries go to their own rules. 0 or kPassChanged,
// or a final result.
int reduce_pair(MipPresolveContext *ctx, PresolveCounters *counters, PatternCopy *copy, int p,
                int q, bool two_rows, const MipPresolveTolerances &s, bool *changed,
                std::vector<MipRowSlackRequest> *ranges) {
  const PairTolerances tol{s.zero_tol, s.feas_tol};
  double f = 0;
  const bool parallel = mipdup_parallel_rows(copy->rows, p, q, tol.eps, &f);
  if (copy->tail[p] || copy->tail[q]) {
    if (!parallel) return kPassNoChange;
    const int r = rows_with_singletons(ctx, counters, copy, p, q, f, s);
    if (r == kPassChanged) *changed = true;
    return r == kPassChanged ? kPassNoChange : r;
  }
  if (parallel) {
    const bool feasible = apply_outcome(ctx, counters, p, q, f, tol,
                                        compare_pair(ctx, p, q, f, tol), changed, ranges);
    return feasible ? kPassNoChange : kPassInfeasible;
  }
  const Dominance d = dominance(ctx, p, q, tol.eps);
  if (d == Dominance::kStopped && two_rows &&
      raise_lower_by_two_rows(ctx, *copy, p, q, s) == kPassChanged)
    *changed = true;
  if (d != Dominance::kDeleteS && d != Dominance::kDeleteR) return kPassNoChange;
  delete_row(ctx, counters, d == Dominance::kDeleteS ? q : p);
  *changed = true;
  return kPassNoChange;
}

// The live members of the pattern group headed by row `head`.
void collect_group(const BbLpData *lp, const std::vector<int> &links, int head,
                   std::vector<int> *members) {
  members->clear();
  for (int r = head;;) {
    if (!mippresl_row_deleted(lp, r)) members->push_back(r);
    const int link = links[r];
    if (link == 0) break;
    r = r == head ? -link - 1 : link - 1;
  }
}

// The class rules of one group, then every pair of the rows they left as they were: 0, or a
// final result.
int reduce_group(MipPresolveContext *ctx, PresolveCounters *counters, PatternCopy *copy,
                 std::vector<int> &members, const MipPresolveTolerances &s, bool *changed,
                 std::vector<MipRowSlackRequest> *ranges) {
  const BbLpData *lp = ctx->lp;
  const int rules = mipdup_row_group_rules(ctx, s, counters, copy->tail, &members, ranges);
  if (rules == kPassNoMemory) return rules;
  if (rules != kPassNoChange) *changed = true;
  const auto in_play = [&](int i) { return !mippresl_row_deleted(lp, i) && !copy->rewritten[i]; };
  const bool two_rows = members.size() == 2;
  for (size_t x = 0; x < members.size(); ++x) {
    const int p = members[x];
    for (size_t y = x + 1; y < members.size() && in_play(p); ++y) {
      const int q = members[y];
      if (!in_play(q)) continue;
      const int r = reduce_pair(ctx, counters, copy, p, q, two_rows, s, changed, ranges);
      if (r != kPassNoChange) return r;
    }
  }
  return kPassNoChange;
}

// The noted slacks whose rows (and partners) are still live and as they were, each row once:
// the row becomes an equation with its slack and the partner goes. 0, kPassChanged or
// kPassNoMemory.
int append_noted_slacks(MipPresolveContext *ctx, PresolveCounters *counters,
                        const PatternCopy &copy, const std::vector<MipRowSlackRequest> &slacks) {
  const BbLpData *lp = ctx->lp;
  std::vector<char> used(lp->row_count, 0);
  const auto as_noted = [&](int i, double rhs) {
    return !used[i] && !mippresl_row_deleted(lp, i) && !copy.rewritten[i] && ctx->rhs[i] == rhs;
  };
  std::vector<int> rows, partners;
  std::vector<double> uppers;
  for (const MipRowSlackRequest &r : slacks) {
    const bool partner_ok = r.partner < 0 || as_noted(r.partner, r.partner_rhs);
    if (!as_noted(r.row, r.rhs) || !partner_ok || lp->row_sense[r.row] != r.sense) continue;
    used[r.row] = 1;
    if (r.partner >= 0) used[r.partner] = 1;
    rows.push_back(r.row);
    partners.push_back(r.partner);
    uppers.push_back(r.upper);
  }
  const int added = mippre_append_range_slacks(ctx, counters, static_cast<int>(rows.size()),
                                               rows.data(), uppers.data());
  if (added < 0) return kPassNoMemory;
  for (int t = 0; t < added; ++t)
    if (partners[t] >= 0) delete_row(ctx, counters, partners[t]);
  return added > 0 ? kPassChanged : kPassNoChange;
}

bool group_head(const std::vector<int> &links, int i) {
  return links[i] < 0 && links[i] != -(i + 1);
}

int duplicate_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                   PresolveCounters *counters) {
  BbLpData *lp = ctx->lp;
  // The finder compares stored patterns: entries of removed columns and free slots go first.
  mippresl_compact_rows(lp, ctx->col_status, 0);
  PatternCopy copy;
  if (!build_pattern_copy(ctx, &copy)) return kPassNoMemory;
  const int m = lp->row_count;
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &s = settings ? *settings : defaults;
  std::vector<int> links(m, 0);
  std::vector<int> finder(lmatrix_duplicate_work_size(lp->col_count, m), 0);
  if (lmatrix_find_duplicate_columns(copy.rows, lp->col_count, finder.data(), links.data(), nullptr,
                                     0, s.zero_tol) <= 0)
    return kPassNoChange;
  std::vector<int> members;
  std::vector<MipRowSlackRequest> ranges;
  bool changed = false;
  for (int i = 0; i < m; ++i) {
    if (!group_head(links, i) || copy.rows->start[i + 1] == copy.rows->start[i]) continue;
    collect_group(lp, links, i, &members);
    if (members.size() < 2) continue;
    const int r = reduce_group(ctx, counters, &copy, members, s, &changed, &ranges);
    if (r != kPassNoChange) return r;
  }
  const int merged = append_noted_slacks(ctx, counters, copy, ranges);
  if (merged == kPassNoMemory) return merged;
  if (!changed && merged != kPassChanged) return kPassNoChange;
  // Deleted rows and cleared entries go at once, so that the passes after this one see both
  // copies compact.
  return mippresl_compact_columns(lp, ctx->col_status, 1) ? kPassChanged : kPassNoMemory;
}

}  // namespace

bool mipdup_parallel_rows(const SparseMatrix *rw, int r, int s, double coef_tol, double *ratio) {
  const int m = vector_length(rw, r);
  if (vector_length(rw, s) != m || m == 0) return false;
  const int *jr = rw->index + rw->start[r], *js = rw->index + rw->start[s];
  const double *ar = rw->value + rw->start[r], *as = rw->value + rw->start[s];
  if (ar[0] == 0.0 || as[0] == 0.0) return false;
  const double f = ar[0] / as[0], inverse = as[0] / ar[0];
  const double tol_r = kParallelTolFactor * coef_tol * largest_coef(rw, r);
  const double tol_s = kParallelTolFactor * coef_tol * largest_coef(rw, s);
  for (int k = 0; k < m; ++k) {
    if (jr[k] != js[k] || ar[k] == 0.0 || as[k] == 0.0) return false;
    if (std::fabs(ar[k] - f * as[k]) > tol_r || std::fabs(ar[k] * inverse - as[k]) > tol_s)
      return false;
  }
  *ratio = f;
  return true;
}

int mipdup_pass_duplicate_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                               PresolveCounters *counters) {
  try {
    return duplicate_rows(ctx, settings, counters);
  } catch (const std::bad_alloc &) {
    return kPassNoMemory;
  }
}
