// The knapsack rewrite and the domination of set packing rows after a probe side.
#include "mippresolve/mip_probe_packing_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/presolve_matrix.h"

namespace {

// Candidate set packing rows of this many terms or more are not read.
constexpr int kLongCandidate = 100;
// A dominated row has fewer terms than this.
constexpr int kLongDominated = 50;

using Literal = ProbeLiteral;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
}

bool has_entry(const MipPresolveContext *ctx, int i, int k) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (live_entry(ctx, rw, p) && lmatrix_plain_index(rw->index[p]) == k) return true;
  return false;
}

// Whether a coefficient c of a set packing row of class `cls` stands for the literal x.
bool positive_in(int cls, double c) {
  return cls == kRowSetPacking ? c > 0 : c < 0;
}

// Counts the literals of `lits` (sorted by column) that set packing row r holds with the same
// polarity; *opposite is set when r holds one of their columns the other way.
int shared_literals(const MipPresolveContext *ctx, int r, const std::vector<Literal> &lits,
                    bool *opposite) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int cls = row_class(*ctx->lp, r);
  int h = 0;
  size_t q = 0;
  *opposite = false;
  for (int p = rw->start[r]; p < rw->start[r + 1] && q < lits.size(); ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int c = lmatrix_plain_index(rw->index[p]);
    while (q < lits.size() && lits[q].column < c) ++q;
    if (q == lits.size() || lits[q].column != c) continue;
    if (positive_in(cls, rw->value[p]) == lits[q].positive)
      ++h;
    else
      *opposite = true;
  }
  return h;
}

// Whether set packing row r (coefficient c of k) holds the literal of k that the side makes 0.
bool holds_false_literal(const ProbeSideRows &side, int cls, double c) {
  const bool positive = positive_in(cls, c);
  return side.side == kProbeUpSide ? !positive : positive;
}

// A set packing row of fewer than kLongCandidate terms that is no equality.
bool packing_candidate(const BbLpData &lp, int r) {
  return !mippresl_row_deleted(&lp, r) && packing_class(row_class(lp, r)) &&
         lp.row_sense[r] != kSenseEqual && lp.term_count[r] < kLongCandidate;
}

// The literals of set packing row r, sorted by column.
std::vector<Literal> row_literals(const MipPresolveContext *ctx, int r) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int cls = row_class(*ctx->lp, r);
  std::vector<Literal> lits;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (live_entry(ctx, rw, p))
      lits.push_back({lmatrix_plain_index(rw->index[p]), positive_in(cls, rw->value[p])});
  return lits;
}

// Where literal l stands in `lits` (sorted by column): 1 the same literal, -1 its complement, 0
// absent.
int find_literal(const std::vector<Literal> &lits, const Literal &l) {
  const auto at = std::lower_bound(lits.begin(), lits.end(), l.column,
                                   [](const Literal &a, int c) { return a.column < c; });
  if (at == lits.end() || at->column != l.column) return 0;
  return at->positive == l.positive ? 1 : -1;
}

// Row i's literals `lits` (all false on the side) merged into B, the set packing row through k
// that shares most of them, or into a third such row r, when every literal of i lies in B or r
// and the row taking them has no literal outside i, B and r: any two literals of the union then
// share row i, B or r, so the union is a set packing row, and it holds row i.
bool merge_through_third_row(MipPresolveContext *ctx, PresolveCounters *counters,
                             const ProbeSideRows &side, int i, const std::vector<Literal> &lits,
                             int b) {
  const BbLpData &lp = *ctx->lp;
  const std::vector<Literal> in_b = row_literals(ctx, b);
  const SparseMatrix *cw = lp.col_matrix;
  for (int e = cw->start[side.k]; e < cw->start[side.k + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    if (cw->value[e] == 0 || r == i || r == b || !packing_candidate(lp, r)) continue;
    const std::vector<Literal> in_r = row_literals(ctx, r);
    bool rejected = false, r_inside = true;
    for (const Literal &l : in_r) {
      const int at_i = find_literal(lits, l), at_b = find_literal(in_b, l);
      rejected = rejected || at_i < 0 || at_b < 0;
      r_inside = r_inside && (at_i > 0 || at_b > 0);
    }
    if (rejected) continue;
    std::vector<Literal> not_in_r, not_in_b;
    bool covered = true;
    for (const Literal &l : lits) {
      const bool at_r = find_literal(in_r, l) > 0, at_b = find_literal(in_b, l) > 0;
      covered = covered && (at_r || at_b);
      if (!at_r) not_in_r.push_back(l);
      if (!at_b) not_in_b.push_back(l);
    }
    if (!covered) continue;
    bool b_inside = true;
    for (const Literal &l : in_b)
      b_inside = b_inside && (find_literal(lits, l) > 0 || find_literal(in_r, l) > 0);
    const int x = r_inside ? r : (b_inside ? b : -1);
    if (x < 0) continue;
    const double sign = row_class(lp, x) == kRowSetPackingReversed ? -1 : 1;
    if (!mipprobe_add_literals(ctx, counters, x, sign, x == r ? not_in_r : not_in_b)) continue;
    ctx->lp->row_flags[x] |= kRowClassMark;
    mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
    return true;
  }
  return false;
}

// A set packing row through k holding k's false literal and every literal of `free_lits`.
bool witness_exists(const MipPresolveContext *ctx, const ProbeSideRows &side,
                    const std::vector<Literal> &free_lits) {
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  for (int e = cw->start[side.k]; e < cw->start[side.k + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double c = cw->value[e];
    const int cls = row_class(lp, r);
    if (c == 0 || mippresl_row_deleted(&lp, r) || !packing_class(cls) ||
        !holds_false_literal(side, cls, c))
      continue;
    bool opposite = false;
    if (shared_literals(ctx, r, free_lits, &opposite) == static_cast<int>(free_lits.size()))
      return true;
  }
  return false;
}

// The reading of the knapsack row: the free 0/1 columns' literals, the capacity M with every
// free column at its literal's 0, the fixed columns' sum S and the largest free coefficient A.
struct Knapsack {
  std::vector<Literal> free_lits;
  std::vector<int> free_pos;
  double M = 0, S = 0, A = 0;
  int fixed = 0;
};

bool read_knapsack(const MipPresolveContext *ctx, const ProbeSideRows &side, int i, double o,
                   Knapsack *kn) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  kn->M = ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const double a = rw->value[p];
    const double L = side.lower_work[j], U = side.upper_work[j];
    if (ctx->lower[j] != ctx->upper[j]) {
      if (mippresl_integer_index(ctx, j) < 0 || L != 0 || U != 1) return false;
      kn->A = std::max(kn->A, std::fabs(a));
      if (o * a < 0) kn->M -= a;
      kn->free_lits.push_back({j, o * a > 0});
      kn->free_pos.push_back(p);
    } else if (o * a > 0) {
      if (ctx->upper[j] != L) return false;
      kn->S += a * L;
      ++kn->fixed;
    } else {
      if (ctx->lower[j] != U) return false;
      kn->S += a * U;
      ++kn->fixed;
    }
  }
  return true;
}

}  // namespace

int mipprobe_knapsack_rewrite(MipPresolveContext *ctx, PresolveCounters *counters,
                              const ProbeSideRows &side, int i) {
  BbLpData *lp = ctx->lp;
  const double o = lp->row_sense[i] == kSenseGreater ? -1 : 1;
  if (has_entry(ctx, i, side.k)) return 0;
  Knapsack kn;
  if (!read_knapsack(ctx, side, i, o, &kn) || kn.fixed == 0 || kn.free_lits.empty()) return 0;
  // On the side one free literal at most is true: each free coefficient must fit what the fixed
  // columns leave, or the rewrite would drop a limit the row sets there.
  if (std::fabs(o * (kn.M - kn.S) - kn.A) > 1e-8) return 0;
  if (mipprobe_free_slots(lp->col_matrix) < 1 || !witness_exists(ctx, side, kn.free_lits)) return 0;
  if (!mipprobe_reserve_entries(ctx, side.k, &i, 1)) return 0;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (size_t q = 0; q < kn.free_lits.size(); ++q) {
    const int j = kn.free_lits[q].column;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (lmatrix_plain_index(rw->index[p]) == j) rw->value[p] = 0;
    for (int e = cw->start[j]; e < cw->start[j + 1]; ++e)
      if (lmatrix_plain_index(cw->index[e]) == i) cw->value[e] = 0;
    --ctx->col_status[j];
    --counters->nnz;
  }
  const bool up = side.side == kProbeUpSide;
  const double u = up ? kn.M - kn.S : -(kn.M - kn.S);
  mipprobe_insert_entry(ctx, side.k, i, u);
  ++ctx->col_status[side.k];
  ++counters->nnz;
  ctx->rhs[i] = up ? kn.M : kn.S;
  lp->row_class[i] = kRowMixed;
  if (u != std::round(u)) lp->row_flags[i] &= ~kRowIntegralCoefs;
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
  return 1;
}

int mipprobe_dominated_by_packing_row(MipPresolveContext *ctx, PresolveCounters *counters,
                                      const ProbeSideRows &side, int i) {
  const BbLpData &lp = *ctx->lp;
  const int s = lp.row_sense[i];
  if (s == kSenseEqual || lp.term_count[i] >= kLongDominated || !packing_class(row_class(lp, i)) ||
      has_entry(ctx, i, side.k))
    return 0;
  const double o = s == kSenseGreater ? -1 : 1;
  std::vector<Literal> lits;
  const SparseMatrix *rw = lp.row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const bool positive = rw->value[p] * o > 0;
    if (ctx->lower[j] != ctx->upper[j]) return 0;
    if ((ctx->lower[j] == 1) == positive) return 0;  // a true literal
    lits.push_back({j, positive});
  }
  if (lits.empty()) return 0;
  const SparseMatrix *cw = lp.col_matrix;
  const int n = static_cast<int>(lits.size());
  int best = -1, best_shared = 0;
  for (int e = cw->start[side.k]; e < cw->start[side.k + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    if (cw->value[e] == 0 || r == i || !packing_candidate(lp, r) ||
        lp.term_count[r] < lp.term_count[i])
      continue;
    bool opposite = false;
    const int h = shared_literals(ctx, r, lits, &opposite);
    if (h == n) {
      mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
      return 1;
    }
    if (!opposite && h > best_shared) {
      best = r;
      best_shared = h;
    }
  }
  if (best < 0 || 2 * best_shared < n + 1) return 0;
  return merge_through_third_row(ctx, counters, side, i, lits, best) ? 1 : 0;
}
