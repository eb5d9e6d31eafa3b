// The two-row reduction of integer columns (mippresolve/mip_two_row_integers.h).
#include "mippresolve/mip_two_row_integers.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr double kViolationMargin = 1e-4;  // how far T must be violated one unit off j's bound
// Values of a column's mark; 0 means it is not in the first row, so a column of the second row
// alone stays 0. kRelaxesT is set only while one sub-step runs.
constexpr int kInRowA = 1, kShared = 2, kRelaxesT = 3;

// The other live entries of row i (column j left out).
struct Entry {
  int k;
  double a;
};

void other_entries(const MipPresolveContext *ctx, int i, int j, std::vector<Entry> *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  out->clear();
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k != j && rw->value[p] != 0.0 && ctx->col_status[k] >= 0) out->push_back({k, rw->value[p]});
  }
}

double coefficient(const MipPresolveContext *ctx, int i, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j) return rw->value[p];
  return 0;
}

// State of one call, shared by both sub-steps: rows[k] holds the entries of row[k] without j, and
// marks is the caller's array, so it must be cleared before returning.
struct TwoRows {
  MipPresolveContext *ctx;
  int j;
  double s;
  std::vector<int> &marks;
  std::vector<Entry> rows[2];
  int row[2];
};

// Marks the columns of both rows (2: in both). False when fewer than two are shared.
bool mark_shared(TwoRows &R) {
  for (const Entry &e : R.rows[0]) R.marks[e.k] = kInRowA;
  int shared = 0;
  for (const Entry &e : R.rows[1])
    if (R.marks[e.k] == kInRowA) {
      R.marks[e.k] = kShared;
      ++shared;
    }
  return shared >= 2;
}

// One sub-step with test row t and bound row b (indices into R.rows). Returns whether j's
// integer bound moved.
bool sub_step(TwoRows &R, int t, int b) {
  MipPresolveContext *ctx = R.ctx;
  const BbLpData *lp = ctx->lp;
  const int j = R.j, q = mippresl_integer_index(ctx, j);
  const int T = R.row[t], B = R.row[b];
  const double pT = lp->row_sense[T], pB = lp->row_sense[B];
  const double aT = coefficient(ctx, T, j), aB = coefficient(ctx, B, j);
  const double l = ctx->ip->int_lower[q], u = ctx->ip->int_upper[q];
  double sum = aT * l - ctx->rhs[T];
  for (const Entry &e : R.rows[t]) {
    const BbColumnBounds kb = mippresl_column_bounds(ctx, e.k);
    if (!kb.lo_finite) return false;
    // With pT orienting T as a <= row, a negative product means that raising this column loosens
    // T. Only an integer column shared with B qualifies, since leaving its lower bound must mean a
    // rise of at least one.
    const bool relaxing = pT * e.a < 0;
    if (relaxing && (R.marks[e.k] != kShared || mippresl_integer_index(ctx, e.k) < 0)) return false;
    sum += e.a * kb.lo;
  }
  const double V = pT * sum, c = pT * aT;
  // V is T's excess with j at l and the others at their lower bounds. For 3j - 2k <= 1 with zero
  // lower bounds, V = -1 and c = 3, so j = 1 gives an excess of 2 and k must rise.
  const bool lowers = c > 0 && c + V > kViolationMargin && R.s >= 0;
  const bool raises = c < 0 && (u - 1 - l) * c + V > kViolationMargin && R.s <= 0;
  if (!lowers && !raises) return false;
  for (const Entry &e : R.rows[t])
    if (pT * e.a < 0) R.marks[e.k] = kRelaxesT;
  // worst collects what tightens B at its upper bounds, while room is the right-hand side less j
  // at l and the relaxing columns at their lower bounds.
  double worst = 0, room = ctx->rhs[B] - aB * l;
  double m = 1e300;
  bool ok = true;
  for (const Entry &e : R.rows[b]) {
    const BbColumnBounds kb = mippresl_column_bounds(ctx, e.k);
    if (pB * e.a > 0) {
      ok = ok && kb.up_finite && R.marks[e.k] != kRelaxesT;
      worst += e.a * kb.up;
    } else {
      ok = ok && kb.lo_finite;
      room -= e.a * kb.lo;
      if (R.marks[e.k] == kRelaxesT) m = std::min(m, std::fabs(e.a));
    }
  }
  // Done before any return below, because the other sub-step tests for kShared.
  for (const Entry &e : R.rows[t])
    if (R.marks[e.k] == kRelaxesT) R.marks[e.k] = kShared;
  // Every column that relaxes T must relax B too: one that tightens B would not help it.
  if (!ok || m == 1e300) return false;
  // B's largest excess with j at l; a negative value is slack.
  const double G = pB * worst - pB * room;
  const double step = pB * aB;
  if (lowers) {
    if (m >= G) return false;
    // Each unit of j takes -step off the excess. With G = 5, m = 2 and step = -2, delta is 1.5 and
    // the new upper bound is l + 2.
    const double delta = std::max(0.0, std::min(u - l, (G - m) / -step));
    const double v = l + std::ceil(delta);
    if (v >= u) return false;
    mippresl_set_int_upper(ctx, j, q, static_cast<int>(v));
    return true;
  }
  // The same count from the other end: G2 is the excess with j at u, and each unit down takes step
  // off it.
  const double G2 = G + (u - l) * step;
  const double delta = m >= G2 ? 0.0 : std::max(0.0, std::min(u - l, (G2 - m) / step));
  const double v = u - std::ceil(delta);
  if (v <= l) return false;
  mippresl_set_int_lower(ctx, j, q, static_cast<int>(v));
  return true;
}

}  // namespace

bool mippre_two_row_integer_bounds(MipPresolveContext *ctx, int j, double s,
                                   std::vector<int> *marks) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  TwoRows R{ctx, j, s, *marks, {}, {-1, -1}};
  int found = 0;
  // A third live row overwrites slot 1, but found is then 3 and the call ends before any mark is
  // set.
  for (int p = cw->start[j]; p < cw->start[j + 1] && found < 3; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]))
      R.row[std::min(found++, 1)] = cw->index[p];
  if (found != 2) return false;
  other_entries(ctx, R.row[0], j, &R.rows[0]);
  other_entries(ctx, R.row[1], j, &R.rows[1]);
  bool moved = false;
  if (mark_shared(R)) {
    moved = sub_step(R, 0, 1);
    // Bounds are read afresh here, so this sub-step sees what the first one moved; the call stands
    // before the || so that it runs either way.
    moved = sub_step(R, 1, 0) || moved;
  }
  for (int t = 0; t < 2; ++t)
    for (const Entry &e : R.rows[t]) R.marks[e.k] = 0;
  return moved;
}
