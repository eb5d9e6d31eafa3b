// The duplicate passes of the LP presolve: parallel columns ("dcp") are merged or one of a pair
// fixed by dominance, and rows that are parallel apart from their singleton columns ("drp") are
// dropped, fix a singleton column, or are rewritten as the difference of the two rows. Both find
// their classes with one grouping of the matrix; pairwise work happens only inside a class.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/duplicate_columns.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "presolve/presolve_matrix.h"

using namespace lp_pass;

namespace {

bool finite_lower(double v) {
  return v > -kSoftInf;
}
bool finite_upper(double v) {
  return v < kSoftInf;
}

// The members of every class of two or more vectors in `link`, head first, in chain order;
// `opens(i)` says whether vector i may open a class and `member(k)` whether k may join one.
template <typename Opens, typename Member>
std::vector<std::vector<int>> classes_of(const std::vector<int> &link, Opens opens, Member member) {
  std::vector<std::vector<int>> out;
  const int n = static_cast<int>(link.size());
  for (int i = 0; i < n; ++i) {
    if (link[i] >= 0 || link[i] == -1 - i || !opens(i)) continue;
    std::vector<int> list;
    if (member(i)) list.push_back(i);
    for (int k = -1 - link[i];; k = link[k] - 1) {
      if (member(k)) list.push_back(k);
      if (link[k] == 0) break;
    }
    if (list.size() >= 2) out.push_back(std::move(list));
  }
  return out;
}

// Whether no two vectors of `a` with a non-empty considered part (the stored entries less the
// last skip[k], as the grouping reads them) share their pattern: every class then holds one such
// vector, and the grouping, whose pattern stage costs several times this hash of each pattern,
// has nothing to find. Two patterns of one hash only send the caller to the grouping.
bool patterns_distinct(const SparseMatrix *a, const int *skip) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  const int n = a->num_vectors;
  size_t size = 64;
  while (size < 2 * static_cast<size_t>(n)) size *= 2;
  std::vector<uint64_t> table(size, 0);  // 0 marks a free slot
  for (int k = 0; k < n; ++k) {
    const int begin = a->start[k];
    const int length = a->start[k + 1] - begin - (skip ? skip[k] : 0);
    if (length <= 0) continue;
    uint64_t h = static_cast<uint64_t>(length) * kMultiplier;
    for (int p = begin; p < begin + length; ++p) {
      h = (h ^ static_cast<uint32_t>(a->index[p])) * kMultiplier;
      h ^= h >> 29;
    }
    h |= 1;
    size_t slot = h & (size - 1);
    for (; table[slot] != 0; slot = (slot + 1) & (size - 1))
      if (table[slot] == h) return false;
    table[slot] = h;
  }
  return true;
}

// ---- Parallel columns --------------------------------------------------------------------------

struct ColumnClass {
  LpPresolveContext *ctx;
  PresolveCounters *counters;
  std::vector<RatioKey> order;  // members by obj_sense * cost / first coefficient
  double ztol;

  double first(int j) const { return ctx->lp.col_matrix->value[ctx->lp.col_matrix->start[j]]; }
  bool live(int q) const { return live_column(ctx, order[q].column); }
};

// Merges j into k (x_k stands for x_k + t x_j from now on): kind 8, then k's new bounds go into
// the sums of every row of the common pattern.
int merge_column(ColumnClass &cls, int j, int k, double t) {
  LpPresolveContext *ctx = cls.ctx;
  BbLpData &lp = ctx->lp;
  const double lj = ctx->lower[j], uj = ctx->upper[j], lk = ctx->lower[k], uk = ctx->upper[k];
  const double jl = t > 0 ? lj : uj, ju = t > 0 ? uj : lj;
  const bool jl_fin = t > 0 ? finite_lower(lj) : finite_upper(uj);
  const bool ju_fin = t > 0 ? finite_upper(uj) : finite_lower(lj);
  const double new_l = finite_lower(lk) && jl_fin ? lk + t * jl : -kInf;
  const double new_u = finite_upper(uk) && ju_fin ? uk + t * ju : kInf;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(ctx->stack, 3, 6, &ints, &doubles)) return kPassNoMemory;
  ints[0] = j, ints[1] = k, ints[2] = kRecParallelColumn;
  doubles[0] = ctx->costs[j], doubles[1] = lj, doubles[2] = uj;
  doubles[3] = lk, doubles[4] = uk, doubles[5] = t;
  ctx->lower[k] = new_l;
  ctx->upper[k] = new_u;
  --cls.counters->cols;
  cls.counters->nnz -= ctx->col_status[j];
  const SparseMatrix *cw = lp.col_matrix;
  const int length = cw->start[j + 1] - cw->start[j];
  const bool large =
      (finite_lower(lj) && std::fabs(lj) > 1e11) || (finite_upper(uj) && std::fabs(uj) > 1e11) ||
      (finite_lower(lk) && std::fabs(lk) > 1e11) || (finite_upper(uk) && std::fabs(uk) > 1e11);
  for (int q = 0; q < length; ++q) {
    const int r = cw->index[cw->start[j] + q];
    if (row_dead(ctx, r)) continue;
    const double aj = cw->value[cw->start[j] + q], ak = cw->value[cw->start[k] + q];
    mippresl_activity_add_bounds(&lp, r, aj, lj, uj, finite_lower(lj), finite_upper(uj));
    mippresl_activity_add_bounds(&lp, r, ak, lk, uk, finite_lower(lk), finite_upper(uk));
    mippresl_activity_remove_bounds(&lp, r, ak, new_l, new_u, finite_lower(new_l),
                                    finite_upper(new_u));
    if (large) bblpdata_mark_stale(&lp, r);
    change_queue_push(&ctx->changed_rows, r);
  }
  ctx->col_status[j] = -1;
  lp.obj_flags |= kRowStale;
  if (ctx->col_basis && ctx->col_basis[j] >= 0) ctx->col_basis[k] = ctx->col_basis[j];
  change_queue_push(&ctx->changed_cols, k);
  return kPassChanged;
}

// Each live member is merged into the next live one when their costs are in the same proportion
// as their columns.
int merge_in_proportion(ColumnClass &cls) {
  const int n = static_cast<int>(cls.order.size());
  int result = kPassNoChange;
  for (int q = 0; q < n; ++q) {
    if (!cls.live(q)) continue;
    int next = q + 1;
    while (next < n && !cls.live(next)) ++next;
    if (next == n) break;
    const int j = cls.order[q].column, k = cls.order[next].column;
    const double t = cls.first(j) / cls.first(k);
    const double gap = (cls.ctx->costs[j] - cls.ctx->costs[k] * t) * cls.ctx->lp.obj_sense;
    if (std::fabs(gap) > cls.ztol) continue;
    const int rc = merge_column(cls, j, k, t);
    if (rc != kPassChanged) return rc;
    result = kPassChanged;
  }
  return result;
}

struct Binding {
  int lower = 0, upper = 0;
};
Binding binding_of(LpPresolveContext *ctx, int h) {
  Binding b;
  double il = 0, iu = 0;
  geneli_column_bound_status(ctx, h, &b.lower, &b.upper, &il, &iu);
  return b;
}

// Compares h with the live member v: when h is cheaper in the direction its free bound allows, v
// is fixed at the bound that direction asks for and h's non-binding bound is dropped.
int dominate(ColumnClass &cls, int h, int v, Binding *b) {
  LpPresolveContext *ctx = cls.ctx;
  const double ratio = cls.first(h) / cls.first(v);
  const double gap = (ctx->costs[h] - ctx->costs[v] * ratio) * ctx->lp.obj_sense;
  bool relax_upper;
  bool at_lower;
  if (gap < -cls.ztol && !b->upper) {
    relax_upper = true;
    at_lower = ratio > 0;
  } else if (gap > cls.ztol && !b->lower) {
    relax_upper = false;
    at_lower = ratio < 0;
  } else {
    return kPassNoChange;
  }
  const double lv = ctx->lower[v], uv = ctx->upper[v];
  if (at_lower ? !finite_lower(lv) : !finite_upper(uv)) return kPassUnbounded;
  if (relax_upper && ctx->upper[h] < kInf) {
    set_upper(ctx, h, kInf);
    *b = binding_of(ctx, h);
  } else if (!relax_upper && ctx->lower[h] > -kInf) {
    set_lower(ctx, h, -kInf);
    *b = binding_of(ctx, h);
  }
  if (ctx->col_basis && ctx->col_basis[v] >= 0) ctx->col_basis[h] = ctx->col_basis[v];
  const double x = at_lower ? lv : uv;
  if (x == lv)
    set_upper(ctx, v, x);
  else
    set_lower(ctx, v, x);
  return geneli_remove_column_at_value(ctx, ctx->stack, v, cls.counters, -1, -1, lv, uv, 0, -1)
             ? kPassChanged
             : kPassNoMemory;
}

int dominance(ColumnClass &cls) {
  const int n = static_cast<int>(cls.order.size());
  int result = kPassNoChange;
  auto compare = [&](int h, int s, Binding *b) {
    if (!cls.live(s) || !live_column(cls.ctx, h)) return kPassNoChange;
    const int rc = dominate(cls, h, cls.order[s].column, b);
    if (rc == kPassChanged) result = kPassChanged;
    return rc;
  };
  for (int l = 0; l < n; ++l) {
    if (!cls.live(l)) continue;
    const int h = cls.order[l].column;
    Binding b = binding_of(cls.ctx, h);
    if (b.lower && b.upper) continue;
    const double p = cls.first(h);
    if (l >= 2 && ((!b.upper && p < 0) || (!b.lower && p > 0)))
      for (int s = 0; s <= l - 2; ++s)
        if (const int rc = compare(h, s, &b); fatal(rc)) return rc;
    if ((!b.upper && p > 0) || (!b.lower && p < 0))
      for (int s = l + 1; s < n; ++s)
        if (const int rc = compare(h, s, &b); fatal(rc)) return rc;
  }
  return result;
}

int merge_parallel_columns(LpPresolveContext *ctx, PresolveCounters *counters,
                           const std::vector<int> &members) {
  const SparseMatrix *cw = ctx->lp.col_matrix;
  const int n = static_cast<int>(members.size());
  const int head = members[0];
  if (cw->start[head + 1] - cw->start[head] <= 1 && n >= 20) return kPassNoChange;
  ColumnClass cls{ctx, counters, {}, tolerances(ctx).ztol};
  for (int j : members) cls.order.push_back({j, ctx->lp.obj_sense * ctx->costs[j] / cls.first(j)});
  std::sort(cls.order.begin(), cls.order.end(),
            [](const RatioKey &a, const RatioKey &b) { return geneli_compare_ratio(a, b) < 0; });
  int result = merge_in_proportion(cls);
  if (fatal(result)) return result;
  const int rc = dominance(cls);
  if (fatal(rc)) return rc;
  if (rc != kPassNoChange) result = kPassChanged;
  int live = 0;
  for (int q = 0; q < n; ++q) live += cls.live(q) ? 1 : 0;
  if (live > 2) return result;
  for (int q = 0; q < n; ++q) {
    if (!cls.live(q)) continue;
    const int g = geneli_column_reductions(cls.order[q].column, ctx, ctx->stack, counters);
    if (g < 0 || g > kPassRepeat) return g;
    if (g != kPassNoChange) result = kPassChanged;
  }
  return result;
}

int duplicate_columns(LpPresolveContext *ctx, PresolveCounters *counters) {
  std::vector<std::vector<int>> classes;
  if (!geneli_parallel_column_classes(ctx, &classes)) return kPassNoChange;
  int result = kPassNoChange;
  for (const std::vector<int> &members : classes) {
    const int rc = merge_parallel_columns(ctx, counters, members);
    if (fatal(rc)) return rc;
    if (rc != kPassNoChange) result = kPassChanged;
  }
  return result;
}

// ---- Parallel rows -----------------------------------------------------------------------------

struct RowPair {
  LpPresolveContext *ctx;
  PresolveCounters *counters;
  const std::vector<int> &singletons;  // per row, its singleton entries standing last
  int *combined;                       // rows rewritten and kept in this call
  Tolerances tol;

  SparseMatrix *rw() const { return ctx->lp.row_matrix; }
  int begin(int i) const { return rw()->start[i]; }
  int end(int i) const { return rw()->start[i + 1]; }
  int last_column(int i) const { return rw()->index[end(i) - 1]; }
  double last_value(int i) const { return rw()->value[end(i) - 1]; }
  bool basis_kept() const { return ctx->col_basis != nullptr; }
};

// Clears every entry of row i ahead of its last `keep` ones.
void clear_front(RowPair &pr, int i, int keep) {
  SparseMatrix *rw = pr.rw();
  for (int p = pr.begin(i); p < pr.end(i) - keep; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || !live_column(pr.ctx, k)) continue;
    rw->value[p] = 0.0;
    --pr.ctx->col_status[k];
    --pr.ctx->lp.term_count[i];
    --pr.counters->nnz;
  }
}

// Singleton column s (coefficient b in row `row`) is fixed at x, the row that held it having
// been shown to be `factor` times a twin plus a multiple of s. Returns -1 - row when x lies
// outside s's bounds, 0 when the fixing waits for a later call, 1 when done, 3 on a failed push.
int fix_singleton(RowPair &pr, int row_a, int row, double factor, double x, double removal_coef) {
  LpPresolveContext *ctx = pr.ctx;
  const int s = pr.last_column(row);
  const double e = (std::fabs(x) + 1) * pr.tol.feastol;
  if (x < ctx->lower[s] - e || x > ctx->upper[s] + e) return -1 - row;
  if (*pr.combined != 0) return kPassNoChange;
  if (pr.basis_kept() && ctx->col_basis[s] < 0 && ctx->row_basis[row] < 0) return kPassNoChange;
  if (!geneli_record_row_combination(ctx->stack, row_a, row, s, factor, 0, nullptr))
    return kPassNoMemory;
  const double old_l = ctx->lower[s], old_u = ctx->upper[s];
  x = std::min(std::max(x, old_l), old_u);
  set_lower(ctx, s, x);
  set_upper(ctx, s, x);
  // The column's record lists the row with the coefficient that the combination leaves on s.
  SparseMatrix *cw = ctx->lp.col_matrix;
  int slot = -1;
  for (int p = cw->start[s]; p < cw->start[s + 1] && slot < 0; ++p)
    if (cw->index[p] == row && cw->value[p] != 0.0) slot = p;
  const double b = slot >= 0 ? cw->value[slot] : 0.0;
  if (slot >= 0) cw->value[slot] = removal_coef;
  const int pushed =
      geneli_remove_column_at_value(ctx, ctx->stack, s, pr.counters, row, row, old_l, old_u, 1, -1);
  if (slot >= 0) cw->value[slot] = b;
  if (!pushed || !geneli_record_row_removal(row, ctx, ctx->stack, pr.counters, 1))
    return kPassNoMemory;
  return kPassChanged;
}

// Row b becomes a - factor * b (scaled so that only b's singleton entries are left).
int rewrite_row(RowPair &pr, int row_a, int row_b, double factor, double scale, double rhs) {
  LpPresolveContext *ctx = pr.ctx;
  if (!geneli_record_row_combination(ctx->stack, row_a, row_b, -1, factor, 0, nullptr))
    return kPassNoMemory;
  ++*pr.combined;
  const int keep = pr.singletons[row_b];
  clear_front(pr, row_b, keep);
  bblpdata_mark_stale(&ctx->lp, row_b);
  SparseMatrix *rw = pr.rw();
  for (int p = pr.end(row_b) - keep; p < pr.end(row_b); ++p) rw->value[p] *= scale;
  ctx->rhs[row_b] = rhs;
  change_queue_push(&ctx->changed_rows, row_b);
  return kPassChanged;
}

// The end of the link's range for one column from one bound of the other: x = (p - c y) / d.
struct LinkRange {
  double lower = -kInf, upper = kInf;
  bool has_lower = false, has_upper = false;
};
LinkRange link_range(double p, double c, double d, double other_l, double other_u) {
  LinkRange r;
  const bool falling = c / d > 0;  // x falls as y rises
  auto take = [&](double y, bool from_lower) {
    const double v = (p - c * y) / d;
    if (from_lower == falling)
      r.upper = v, r.has_upper = true;
    else
      r.lower = v, r.has_lower = true;
  };
  if (finite_lower(other_l)) take(other_l, true);
  if (finite_upper(other_u)) take(other_u, false);
  return r;
}

bool link_implies(const LinkRange &r, double l, double u, double z0) {
  return (l <= -kInf || (r.has_lower && r.lower >= l - z0)) &&
         (u >= kInf || (r.has_upper && r.upper <= u + z0));
}

// A bound within (|bound| + 1) z0 of x, lower first; false when neither is that close.
bool snap(double x, double l, double u, double z0, double *out) {
  if (finite_lower(l) && std::fabs(x - l) < (std::fabs(l) + 1) * z0) {
    *out = l;
    return true;
  }
  if (finite_upper(u) && std::fabs(x - u) < (std::fabs(u) + 1) * z0) {
    *out = u;
    return true;
  }
  return false;
}

// Both columns of the link row m are fixed at the values the link closes on (kinds 12, 3, 3, 2).
int fix_link(RowPair &pr, int m, const int cols[2], const double coefs[2], const double xs[2]) {
  LpPresolveContext *ctx = pr.ctx;
  const double z0 = pr.tol.aij_zerotol;
  double snapped[2];
  for (int q = 0; q < 2; ++q)
    if (!snap(xs[q], ctx->lower[cols[q]], ctx->upper[cols[q]], z0, &snapped[q]))
      return kPassNoChange;
  if (pr.basis_kept() && ctx->basis_flag && ctx->col_basis[cols[0]] >= 0 &&
      ctx->col_basis[cols[1]] >= 0)
    return kPassNoChange;
  if (!geneli_record_forcing_pair(ctx, ctx->stack, m, 2, cols, coefs)) return kPassNoMemory;
  for (int q = 0; q < 2; ++q) {
    const int s = cols[q];
    const double x = snapped[q], old_l = ctx->lower[s], old_u = ctx->upper[s];
    const int row_l = x > old_l ? m : -1, row_u = old_u > x ? m : -1;
    set_lower(ctx, s, x);
    set_upper(ctx, s, x);
    if (!geneli_remove_column_with_row(ctx, ctx->stack, s, pr.counters, row_l, row_u, old_l, old_u,
                                       0, m, m, coefs[q]))
      return kPassNoMemory;
  }
  return geneli_record_row_removal(m, ctx, ctx->stack, pr.counters, 0) ? kPassChanged
                                                                       : kPassNoMemory;
}

// Rows R and m each with one singleton column: m becomes the link a1 s1 + o s2 = p between the
// two; when the link closes on a single point both columns are fixed there.
int link_singletons(RowPair &pr, int r, int m, double u) {
  LpPresolveContext *ctx = pr.ctx;
  const SparseMatrix *cw = ctx->lp.col_matrix;
  if (pr.end(r) - pr.begin(r) <= 2 || pr.end(m) - pr.begin(m) <= 2 ||
      cw->nz_capacity <= cw->start[ctx->lp.col_count])
    return kPassNoChange;
  const double z0 = pr.tol.aij_zerotol, f = pr.tol.feastol;
  const int s1 = pr.last_column(r), s2 = pr.last_column(m);
  const double a1 = pr.last_value(r), o = -u * pr.last_value(m);
  const double p = ctx->rhs[r] - u * ctx->rhs[m];
  const double l1 = ctx->lower[s1], u1 = ctx->upper[s1], l2 = ctx->lower[s2], u2 = ctx->upper[s2];
  LinkRange r2 = link_range(p, a1, o, l1, u1);
  const LinkRange r1 = link_range(p, o, a1, l2, u2);
  bool candidate = false;
  double xs[2] = {0, 0};
  if (!link_implies(r2, l2, u2, z0) && !link_implies(r1, l1, u1, z0)) {
    if (l2 > -kInf) r2.lower = r2.has_lower ? std::max(r2.lower, l2) : l2, r2.has_lower = true;
    if (u2 < kInf) r2.upper = r2.has_upper ? std::min(r2.upper, u2) : u2, r2.has_upper = true;
    // An empty range: no value of s2 within its bounds meets the link.
    if (r2.has_lower && r2.has_upper && r2.upper < r2.lower - f) return kPassInfeasible;
    if (r2.has_lower && r2.has_upper && std::fabs(r2.upper - r2.lower) < z0) {
      candidate = true;
      xs[0] = r2.lower;
      xs[1] = (p - o * r2.lower) / a1;
    }
  }
  const int32_t copied = s1;
  if (!geneli_record_row_combination(ctx->stack, r, m, -1, u, 1, &copied)) return kPassNoMemory;
  bblpdata_mark_stale(&ctx->lp, m);
  ctx->rhs[m] = p;
  clear_front(pr, m, 1);
  SparseMatrix *rw = pr.rw();
  rw->value[pr.end(m) - 1] = o;
  rw->index[pr.begin(m)] = s1;
  rw->value[pr.begin(m)] = a1;
  ++ctx->col_status[s1];
  ++ctx->lp.term_count[m];
  ++pr.counters->nnz;
  change_queue_push(&ctx->changed_rows, m);
  if (candidate && *pr.combined == 0) {
    const int cols[2] = {s2, s1};
    const double coefs[2] = {o, a1};
    const int rc = fix_link(pr, m, cols, coefs, xs);
    if (rc == kPassNoMemory) return rc;
    if (rc == kPassNoChange) ++*pr.combined;
  } else {
    ++*pr.combined;
  }
  return kPassChanged;
}

// What one pair (reference r, member m) of a class did.
struct PairOutcome {
  int rc;           // 0, 1, 3 or an infeasible code
  bool m_leaves;    // m is out of the list
  bool r_finished;  // r is done as a reference
};

PairOutcome treat_pair(RowPair &pr, int r, int m) {
  LpPresolveContext *ctx = pr.ctx;
  const SparseMatrix *rw = pr.rw();
  const double u = rw->value[pr.begin(r)] / rw->value[pr.begin(m)];
  const double g = ctx->rhs[r] - u * ctx->rhs[m];
  const int sr = pr.singletons[r], sm = pr.singletons[m];
  if (sr == 0 && sm == 0) {
    if (std::fabs(g) > (std::fabs(ctx->rhs[m]) + 1) * pr.tol.feastol) return {-1 - m, false, false};
    if (!geneli_record_row_removal(m, ctx, ctx->stack, pr.counters, 1))
      return {kPassNoMemory, false, false};
    return {kPassChanged, true, false};
  }
  if (sr == 0 && sm == 1) {
    const double b = pr.last_value(m);
    const int rc = fix_singleton(pr, r, m, u, -g / (u * b), -u * b);
    return {rc, rc == kPassChanged, false};
  }
  if (sr == 1 && sm == 0) {
    const double b = pr.last_value(r);
    const int rc = fix_singleton(pr, m, r, 1 / u, g / b, -b / u);
    return {rc, false, rc == kPassChanged};
  }
  if (sr == 0) {
    if (pr.basis_kept() && ctx->row_basis[m] < 0) return {kPassNoChange, false, false};
    const int rc = rewrite_row(pr, r, m, u, -u, g);
    return {rc, rc == kPassChanged, false};
  }
  if (sm == 0) {
    if (pr.basis_kept() && ctx->row_basis[r] < 0) {
      bool basic = false;
      for (int p = pr.end(r) - sr; p < pr.end(r); ++p) basic = basic || is_basic(ctx, rw->index[p]);
      if (!basic) return {kPassNoChange, false, false};
    }
    const int rc = rewrite_row(pr, m, r, 1 / u, -1 / u, ctx->rhs[m] - ctx->rhs[r] / u);
    return {rc, false, rc == kPassChanged};
  }
  if (sr == 1 && sm == 1) {
    const int rc = link_singletons(pr, r, m, u);
    return {rc, rc == kPassChanged, rc == kPassChanged};
  }
  return {kPassNoChange, false, false};
}

int combine_parallel_rows(RowPair &pr, std::vector<int> list) {
  int result = kPassNoChange;
  for (size_t k = 0; k < list.size(); ++k) {
    const int r = list[k];
    for (size_t j = k + 1; j < list.size();) {
      const PairOutcome out = treat_pair(pr, r, list[j]);
      if (out.rc < 0 || out.rc == kPassNoMemory) return out.rc;
      if (out.rc == kPassChanged) result = kPassChanged;
      if (out.m_leaves) {
        list[j] = list.back();
        list.pop_back();
      } else {
        ++j;
      }
      if (out.r_finished) break;
    }
  }
  return result;
}

// Moves the singleton entries of row i (linear columns of status 1) behind the others, keeping
// both groups in order; *moved is set when an entry changed its place. `tail` is scratch.
// Returns their number.
int singletons_last(LpPresolveContext *ctx, int i, std::vector<std::pair<int32_t, double>> *tail,
                    bool *moved) {
  SparseMatrix *rw = ctx->lp.row_matrix;
  tail->clear();
  int at = rw->start[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double v = rw->value[p];
    if (v != 0.0 && ctx->col_status[k] == 1 && !is_quadratic(ctx, k)) {
      tail->emplace_back(k, v);
      continue;
    }
    if (at != p) *moved = true;
    rw->index[at] = k;
    rw->value[at++] = v;
  }
  for (const auto &[k, v] : *tail) rw->index[at] = k, rw->value[at++] = v;
  return static_cast<int>(tail->size());
}

int duplicate_rows(LpPresolveContext *ctx, PresolveCounters *counters) {
  BbLpData &lp = ctx->lp;
  std::vector<int> singletons;
  std::vector<std::vector<int>> classes;
  bool reordered = false;
  const bool grouped = geneli_parallel_row_classes(ctx, &singletons, &classes, &reordered);
  int result = kPassNoChange;
  if (grouped) {
    int combined = 0;
    RowPair pr{ctx, counters, singletons, &combined, tolerances(ctx)};
    for (const std::vector<int> &members : classes) {
      const int rc = combine_parallel_rows(pr, members);
      if (rc < 0) return kPassInfeasible;
      if (rc == kPassNoMemory) return rc;
      if (rc != kPassNoChange) result = kPassChanged;
    }
  }
  // The copies come in compacted and in step (the pass loop compacts after every change), so
  // rows whose singletons stood last already leave nothing to rebuild.
  if (reordered || result == kPassChanged) {
    if (!mippresl_compact_rows(&lp, ctx->col_status, 1) || !presolve_rebuild_rowwise(&lp))
      return kPassNoMemory;
  }
  return result;
}

}  // namespace

bool geneli_parallel_column_classes(const LpPresolveContext *ctx,
                                    std::vector<std::vector<int>> *classes) {
  const BbLpData &lp = ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  const int n = lp.col_count;
  classes->clear();
  if (patterns_distinct(cw, nullptr)) return true;
  std::vector<int> work(lmatrix_duplicate_work_size(lp.row_count, n)), link(n);
  if (lmatrix_find_duplicate_columns(cw, lp.row_count, work.data(), link.data(), nullptr, 1,
                                     tolerances(ctx).ztol) <= 0)
    return false;
  *classes = classes_of(
      link, [&](int i) { return cw->start[i + 1] > cw->start[i]; },
      [&](int k) { return live_column(ctx, k) && !is_quadratic(ctx, k); });
  return true;
}

bool geneli_parallel_row_classes(LpPresolveContext *ctx, std::vector<int> *singletons,
                                 std::vector<std::vector<int>> *classes, bool *reordered) {
  const BbLpData &lp = ctx->lp;
  const int m = lp.row_count, n = lp.col_count;
  singletons->assign(m, 0);
  std::vector<std::pair<int32_t, double>> tail;
  bool moved = false;
  for (int i = 0; i < m; ++i)
    if (!row_dead(ctx, i) && !row_excluded(ctx, i))
      (*singletons)[i] = singletons_last(ctx, i, &tail, &moved);
  if (reordered) *reordered = moved;
  classes->clear();
  const SparseMatrix *rw = lp.row_matrix;
  if (patterns_distinct(rw, singletons->data())) return true;
  std::vector<int> work(lmatrix_duplicate_work_size(n, m)), link(m);
  if (lmatrix_find_duplicate_columns(rw, n, work.data(), link.data(), singletons->data(), 1,
                                     tolerances(ctx).ztol) <= 0)
    return false;
  // Only equations combine: an inequality left without its slack keeps its own sense.
  *classes = classes_of(
      link, [&](int i) { return rw->start[i + 1] - (*singletons)[i] > rw->start[i]; },
      [&](int k) {
        return !row_excluded(ctx, k) && !row_dead(ctx, k) && lp.row_sense[k] == kSenseEqual;
      });
  return true;
}

int geneli_duplicate_columns(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return duplicate_columns(ctx, counters); });
}

int geneli_duplicate_rows(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return duplicate_rows(ctx, counters); });
}
