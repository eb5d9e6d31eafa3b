// Containment of x's rows in x's set packing rows after a probe.
#include "mippresolve/mip_probe_domination.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

// Larger rows of this many terms or more are not compared.
constexpr int kLongRow = 500;
constexpr int kTagFixed = 305;
// Smaller rows of more entries are not tried one column off.
constexpr int kNearSubsetLength = 50;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

int live_terms(const BbLpData &lp, int r) {
  return lp.term_count[r] - std::abs(lp.row_sense[r]);
}

// The sign that turns a row's unit coefficients into literals: -1 for a set packing row of the
// complements and for a greater-or-equal row of another class.
double row_sign(const BbLpData &lp, int r) {
  const int c = row_class(lp, r);
  if (c == kRowSetPackingReversed) return -1;
  if (c == kRowSetPacking) return 1;
  return lp.row_sense[r] == kSenseGreater ? -1 : 1;
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
}

// The bound row r sets on the sum of its literals when every coefficient is a unit one, read
// with the row's sign; -1 when a coefficient is not.
double literal_capacity(const MipPresolveContext *ctx, int r) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double s = row_sign(*ctx->lp, r);
  double cap = s * ctx->rhs[r];
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const double a = rw->value[p] * s;
    if (std::fabs(a) != 1) return -1;
    if (a < 0) cap += 1;
  }
  return cap;
}

struct Compare {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  int *col_marks;
  int *row_marks;
  int changed = 0;
  bool failed = false;
};

// Column marks: the position + 1 of each live column of L.
void mark_columns(Compare *w, int L) {
  const SparseMatrix *rw = w->ctx->lp->row_matrix;
  for (int p = rw->start[L]; p < rw->start[L + 1]; ++p)
    if (live_entry(w->ctx, rw, p))
      w->col_marks[lmatrix_plain_index(rw->index[p])] = p - rw->start[L] + 1;
}

void clear_columns(Compare *w, int L) {
  const SparseMatrix *rw = w->ctx->lp->row_matrix;
  for (int p = rw->start[L]; p < rw->start[L + 1]; ++p)
    w->col_marks[lmatrix_plain_index(rw->index[p])] = 0;
}

// Whether every live column of S stands in L (marked) with the same literal.
bool contained(const Compare &w, int L, int S) {
  const BbLpData &lp = *w.ctx->lp;
  const SparseMatrix *rw = lp.row_matrix;
  const double sl = row_sign(lp, L), ss = row_sign(lp, S);
  for (int p = rw->start[S]; p < rw->start[S + 1]; ++p) {
    if (!live_entry(w.ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const int mark = w.col_marks[j];
    if (mark == 0) return false;
    const double in_l = rw->value[rw->start[L] + mark - 1] * sl;
    if (in_l != rw->value[p] * ss) return false;
  }
  return true;
}

// S, an equality whose literals sum to one, lies in L: L's other literals are 0 and L goes.
// Nothing happens when one of those columns cannot take its value (the model is then
// infeasible, which the row passes find).
void equality_step(Compare *w, int L, int S) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const double sl = row_sign(*lp, L);
  for (int p = rw->start[S]; p < rw->start[S + 1]; ++p)
    if (live_entry(ctx, rw, p)) w->col_marks[lmatrix_plain_index(rw->index[p])] = 0;
  std::vector<std::pair<int, int>> fix;  // column, value
  bool possible = true;
  for (int p = rw->start[L]; p < rw->start[L + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    if (w->col_marks[j] == 0) continue;  // a column of S
    const int v = rw->value[p] * sl > 0 ? 0 : 1;
    const int k = mippresl_integer_index(ctx, j);
    if (k < 0 || ctx->ip->int_lower[k] > v || ctx->ip->int_upper[k] < v) possible = false;
    fix.push_back({j, v});
  }
  clear_columns(w, L);
  if (!possible) return;
  for (const auto &[j, v] : fix) {
    if (ctx->col_status[j] < 0) continue;
    const int k = mippresl_integer_index(ctx, j);
    if (v == 0)
      mippresl_set_int_upper(ctx, j, k, 0);
    else
      mippresl_set_int_lower(ctx, j, k, 1);
    if (!mippresl_remove_fixed_column(ctx, ctx->stack, j, w->counters, 1, kTagFixed)) {
      w->failed = true;
      return;
    }
  }
  if (!mippresl_row_deleted(lp, L))
    mippresl_delete_row(L, ctx, w->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  w->row_marks[L] = 0;
  w->changed = 1;
}

// Fixes column f, whose literal with sign t (x_f for t > 0, else 1 - x_f) must be 0, and removes
// it. False when the record could not be pushed.
bool fix_literal_false(Compare *w, int f, double t) {
  MipPresolveContext *ctx = w->ctx;
  const int k = mippresl_integer_index(ctx, f);
  if (t > 0)
    mippresl_set_int_upper(ctx, f, k, 0);
  else
    mippresl_set_int_lower(ctx, f, k, 1);
  if (mippresl_remove_fixed_column(ctx, ctx->stack, f, w->counters, 1, kTagFixed)) return true;
  w->failed = true;
  return false;
}

void delete_row(Compare *w, int r) {
  mippresl_delete_row(r, w->ctx, w->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  w->row_marks[r] = 0;
  w->changed = 1;
}

// S, a row whose literals sum to at most one, against L, whose marked columns hold all of S but
// the literal of one column f that L lacks.
struct NearSubset {
  int f = -1;
  double t = 0;           // the sign of f's literal in S
  std::vector<int> in_s;  // S's other columns
};

// Whether S holds all of L's literals but that of one column f, which L lacks.
bool near_subset(const Compare &w, int L, int S, NearSubset *n) {
  const BbLpData &lp = *w.ctx->lp;
  const SparseMatrix *rw = lp.row_matrix;
  const double sl = row_sign(lp, L), ss = row_sign(lp, S);
  int odd = 0;
  for (int p = rw->start[S]; p < rw->start[S + 1]; ++p) {
    const int y = lmatrix_plain_index(rw->index[p]);
    if (rw->value[p] == 0 || w.ctx->col_status[y] <= 0) continue;
    const int mark = w.col_marks[y];
    if (mark != 0 && rw->value[rw->start[L] + mark - 1] * sl == rw->value[p] * ss) {
      n->in_s.push_back(y);
      continue;
    }
    ++odd;
    n->f = y;
    n->t = rw->value[p] * ss;
  }
  return odd == 1 && w.col_marks[n->f] == 0 &&
         (w.ctx->col_status[n->f] > 1 || lp.row_sense[S] != kSenseEqual) &&
         mippresl_unit_binary(w.ctx, n->f);
}

bool in_list(const std::vector<int> &list, int y) {
  return std::find(list.begin(), list.end(), y) != list.end();
}

// What a set packing row R holding f's literal of S says about S and L: 1 a fixing or a
// deletion, 2 S was extended by R's literals of L, 0 nothing.
int through_row(Compare *w, int L, int S, const NearSubset &n, int R) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const double sl = row_sign(*lp, L), o = row_sign(*lp, R);
  const bool s_equality = lp->row_sense[S] == kSenseEqual;
  std::vector<ProbeLiteral> add;
  for (int p = rw->start[R]; p < rw->start[R + 1]; ++p) {
    const int y = lmatrix_plain_index(rw->index[p]);
    const int mark = y == n.f ? 0 : w->col_marks[y];
    if (mark == 0 || !live_entry(ctx, rw, p)) continue;
    const double in_r = rw->value[p] * o, in_l = rw->value[rw->start[L] + mark - 1] * sl;
    if (in_r == in_l) {
      if (!in_list(n.in_s, y)) add.push_back({y, in_r > 0});
      continue;
    }
    // R holds f's literal with the complement of y's literal in L.
    if (in_list(n.in_s, y)) {
      // S holds y's literal beside f's: f's literal is 0.
      if (fix_literal_false(w, n.f, n.t)) w->changed = 1;
      return 1;
    }
    if (!s_equality) {
      // f's literal at 1 puts y's literal of L at 1, so L's other literals, S's, at 0.
      delete_row(w, S);
      return 1;
    }
  }
  if (add.empty() || s_equality) return 0;
  const int q = static_cast<int>(add.size());
  if (q >= mipprobe_free_slots(lp->row_matrix) || q >= mipprobe_free_slots(lp->col_matrix))
    return 0;
  std::sort(add.begin(), add.end(),
            [](const ProbeLiteral &a, const ProbeLiteral &b) { return a.column < b.column; });
  // Each literal of R's shares L with S's literals and R with f's: S keeps a set packing row.
  if (!mipprobe_add_literals(ctx, w->counters, S, row_sign(*lp, S), add)) return 0;
  w->changed = 1;
  if (live_terms(*lp, S) - 1 >= live_terms(*lp, L)) {
    // S now holds every literal of L.
    if (lp->row_sense[L] != kSenseEqual)
      delete_row(w, L);
    else if (fix_literal_false(w, n.f, n.t))
      delete_row(w, S);
  }
  return 2;
}

// S, one column off being held by L: through another set packing row of that column, the column
// is fixed, S goes, or S takes more of L's literals. 0 nothing, 1 a fixing or a deletion, 2 S was
// extended.
int near_subset_row(Compare *w, int L, int S) {
  MipPresolveContext *ctx = w->ctx;
  const BbLpData &lp = *ctx->lp;
  NearSubset n;
  if (literal_capacity(ctx, S) != 1 || literal_capacity(ctx, L) != 1 ||
      !packing_class(row_class(lp, S)) || !near_subset(*w, L, S, &n))
    return 0;
  const SparseMatrix *cw = lp.col_matrix;
  std::vector<int> rows;
  for (int e = cw->start[n.f]; e < cw->start[n.f + 1]; ++e) {
    const int R = lmatrix_plain_index(cw->index[e]);
    const double h = cw->value[e];
    if (h != 0 && R != L && R != S && h * n.t * row_sign(lp, R) > 0) rows.push_back(R);
  }
  for (int R : rows) {
    if (mippresl_row_deleted(&lp, R) || mippresl_row_deleted(&lp, S) ||
        !packing_class(row_class(lp, R)) || literal_capacity(ctx, R) != 1 ||
        ctx->col_status[n.f] < 0)
      continue;
    const int r = through_row(w, L, S, n, R);
    if (r != 0 || w->failed) return r;
  }
  return 0;
}

// S smaller than L, both rows of x; true when L was deleted (its comparisons end).
bool compare_pair(Compare *w, int L, int S) {
  MipPresolveContext *ctx = w->ctx;
  const BbLpData &lp = *ctx->lp;
  if (S == L || mippresl_row_deleted(&lp, S)) return false;
  const int s = live_terms(lp, S);
  if (s < 2 || live_terms(lp, L) < s) return false;
  if (!contained(*w, L, S)) {
    if (s > kNearSubsetLength || near_subset_row(w, L, S) == 0) return false;
    // Entries may have moved: L's marks are read again.
    clear_columns(w, L);
    mark_columns(w, L);
    return mippresl_row_deleted(&lp, L);
  }
  const double cap = literal_capacity(ctx, S);
  if (lp.row_sense[S] != kSenseEqual) {
    const bool reads_as_bound = lp.row_sense[S] * row_sign(lp, S) > 0;
    if (!reads_as_bound || cap < 1) return false;
    mippresl_delete_row(S, ctx, w->counters, 0, 0, nullptr, nullptr, nullptr, 0);
    w->row_marks[S] = 0;
    w->changed = 1;
    return false;
  }
  if (cap != 1) return false;
  equality_step(w, L, S);
  return true;
}

// A larger row L: a set packing row of x, not too long, whose literals sum to at most one.
bool larger_row(const Compare &w, int L) {
  const BbLpData &lp = *w.ctx->lp;
  if (mippresl_row_deleted(&lp, L) || lp.term_count[L] >= kLongRow || live_terms(lp, L) < 2 ||
      !packing_class(row_class(lp, L)))
    return false;
  const double cap = literal_capacity(w.ctx, L);
  return cap >= 0 && cap <= 1;
}

}  // namespace

int mipprobe_dominated_packing_rows(MipPresolveContext *ctx, PresolveCounters *counters, int x,
                                    int *col_marks, int *row_marks) {
  BbLpData *lp = ctx->lp;
  const int q = mippresl_integer_index(ctx, x);
  if (q < 0 || ctx->col_status[x] < 0 || ctx->ip->int_lower[q] < 0 || ctx->ip->int_upper[q] > 1)
    return 0;
  const SparseMatrix *cw = lp->col_matrix;
  std::vector<int> rows, marked;
  for (int e = cw->start[x]; e < cw->start[x + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    if (cw->value[e] == 0) continue;
    rows.push_back(r);
    if ((lp->row_flags[r] & kRowClassMark) == 0) continue;
    lp->row_flags[r] &= ~kRowClassMark;
    if (mippresl_row_deleted(lp, r) || live_terms(*lp, r) <= 1) continue;
    marked.push_back(r);
    row_marks[r] = static_cast<int>(marked.size());
  }
  if (marked.empty()) return 0;
  Compare w{ctx, counters, col_marks, row_marks};
  // Unmarked larger rows against the marked ones, then marked larger rows against all.
  for (int L : rows) {
    if (w.failed || row_marks[L] != 0 || !larger_row(w, L)) continue;
    mark_columns(&w, L);
    for (int S : marked)
      if (compare_pair(&w, L, S)) break;
    clear_columns(&w, L);
  }
  for (int L : marked) {
    if (w.failed || !larger_row(w, L)) continue;
    mark_columns(&w, L);
    for (int S : rows) {
      if (w.failed || mippresl_row_deleted(lp, L)) break;
      if (!packing_class(row_class(*lp, S))) continue;
      if (compare_pair(&w, L, S)) break;
    }
    clear_columns(&w, L);
  }
  for (int r : marked) row_marks[r] = 0;
  if (w.failed) return 3;
  return w.changed;
}
