// Pairs of rows of one binary over a common expression: redundant rows and conflict edges.
#include "mippresolve/mip_binary_expression_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_threshold_rows.h"
#include "presolve/lp_presolve.h"

namespace {

// Members of one group compared with each other at most; a larger group compares its first.
constexpr int kGroupLimit = 256;
// The relative coefficient tolerance of two multiples.
constexpr double kParallelTol = 1e-9;
// The least crossing, relative to the bound's size, that makes two values exclude each other.
constexpr double kCrossingTol = 1e-6;

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

double feas_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->feas_tol : MipPresolveTolerances{}.feas_tol;
}

bool read_candidate(const MipPresolveContext *ctx, int i, OneBinaryRow *c) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) || lp->row_sense[i] == kSenseFree)
    return false;
  const SparseMatrix *rw = lp->row_matrix;
  c->row = i;
  c->binary = -1;
  c->cols.clear();
  c->vals.clear();
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    if (mippresl_column_nonlinear(lp, j)) return false;
    if (mippresl_unit_binary(ctx, j)) {
      if (c->binary >= 0) return false;
      c->binary = j;
      c->h = rw->value[p];
      continue;
    }
    c->cols.push_back(j);
    c->vals.push_back(rw->value[p]);
  }
  return c->binary >= 0 && c->cols.size() >= 2;
}

// What a row says of the expression E of the pair's first row: E bounded by b - h v at the
// value v of its binary, from above, from below or both.
struct ExpressionBound {
  int binary;
  double b, h;
  bool upper, lower;
  double at(int v) const { return b - h * v; }
  bool inequality() const { return upper != lower; }
};

// Row c read over E = f times its own expression.
ExpressionBound bound_of(const MipPresolveContext *ctx, const OneBinaryRow &c, double f) {
  const int s = ctx->lp->row_sense[c.row];
  ExpressionBound e{c.binary, f * ctx->rhs[c.row], f * c.h, s != kSenseGreater, s != kSenseLess};
  if (f < 0) std::swap(e.upper, e.lower);
  return e;
}

// The value pairs (p's binary, q's binary) a point can take; a packing row over both binaries
// excludes the pair at which both its literals are on.
struct ValuePairs {
  bool allowed[2][2] = {{true, true}, {true, true}};
  ValuePairs swapped() const {
    ValuePairs t;
    for (int v = 0; v < 2; ++v)
      for (int w = 0; w < 2; ++w) t.allowed[v][w] = allowed[w][v];
    return t;
  }
};

// Whether bound p is redundant beside q: from the side p bounds E, q's bound is at least as
// tight at every value pair of both binaries that a point can take.
bool redundant_beside(const ExpressionBound &p, const ExpressionBound &q, const ValuePairs &pairs,
                      double tol) {
  if (!p.inequality() || !(p.upper ? q.upper : q.lower)) return false;
  for (int v = 0; v < 2; ++v) {
    for (int w = 0; w < 2; ++w) {
      if (!pairs.allowed[v][w]) continue;
      const double slack = p.upper ? p.at(v) - q.at(w) : q.at(w) - p.at(v);
      if (slack < -tol * (1 + std::fabs(p.at(v)))) return false;
    }
  }
  return true;
}

// The sign of binary j's literal in row i read in orientation s (the row times s at most, or
// for an equation exactly, its right-hand side) when that makes i a packing row (literals over
// binaries summing to at most 1), else 0.
int packing_literal_sign(const MipPresolveContext *ctx, int i, int j, int s) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int negatives = 0, sign = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const double a = s * rw->value[p];
    if (!mippresl_unit_binary(ctx, k) || std::fabs(std::fabs(a) - 1) > kParallelTol) return 0;
    negatives += a < 0;
    if (k == j) sign = a > 0 ? 1 : -1;
  }
  return std::fabs(s * ctx->rhs[i] - (1 - negatives)) <= kParallelTol ? sign : 0;
}

// The orientations in which row i can be a packing row: its less-or-equal form, and for an
// equation both.
int orientations(const BbLpData *lp, int i, int *s) {
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) return 0;
  switch (lp->row_sense[i]) {
    case kSenseLess:
      s[0] = 1;
      return 1;
    case kSenseGreater:
      s[0] = -1;
      return 1;
    case kSenseEqual:
      s[0] = 1;
      s[1] = -1;
      return 2;
    default:
      return 0;
  }
}

// The value pairs of binaries y (p's) and z (q's) left by the packing rows holding both.
ValuePairs value_pairs(const MipPresolveContext *ctx, int y, int z) {
  ValuePairs pairs;
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[y]; p < cw->start[y + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mipgub_row_coefficient(ctx, i, z) == 0.0) continue;
    int s[2];
    const int count = orientations(ctx->lp, i, s);
    for (int t = 0; t < count; ++t) {
      const int sy = packing_literal_sign(ctx, i, y, s[t]);
      const int sz = packing_literal_sign(ctx, i, z, s[t]);
      if (sy != 0 && sz != 0) pairs.allowed[sy > 0 ? 1 : 0][sz > 0 ? 1 : 0] = false;
    }
  }
  return pairs;
}

int literal_node(const ConflictGraph *g, int j, int v) {
  return v == 1 ? j : bnbgraph_complement(g, j);
}

// The edges of the values where upper bound u falls below lower bound l; true when one was added.
bool add_crossing_edges(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                        const ExpressionBound &u, const ExpressionBound &l) {
  ConflictGraph *g = ctx->graph;
  if (u.binary >= g->n || l.binary >= g->n) return false;
  const double x = std::max(feas_tol(settings), kCrossingTol);
  bool cross[2][2];
  for (int v = 0; v < 2; ++v)
    for (int w = 0; w < 2; ++w) cross[v][w] = u.at(v) < l.at(w) - (std::fabs(l.at(w)) + 1) * x;
  // A value excluded whatever the other binary does is a fixing, not a conflict.
  for (int t = 0; t < 2; ++t)
    if ((cross[t][0] && cross[t][1]) || (cross[0][t] && cross[1][t])) return false;
  const int limit = 6 * ctx->lp->col_count;
  bool added = false;
  for (int v = 0; v < 2; ++v)
    for (int w = 0; w < 2; ++w)
      if (cross[v][w])
        added |= bnbgraph_add_edge(g, literal_node(g, u.binary, v), literal_node(g, l.binary, w), 1,
                                   limit) == 1;
  return added;
}

bool add_edges(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
               const ExpressionBound &p, const ExpressionBound &q) {
  if (!ctx->graph) return false;
  bool added = false;
  if (p.upper && q.lower) added |= add_crossing_edges(ctx, settings, p, q);
  if (p.lower && q.upper) added |= add_crossing_edges(ctx, settings, q, p);
  return added;
}

void delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Compares the members of one group in pairs; true when something changed.
bool compare_group(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                   PresolveCounters *counters, const std::vector<OneBinaryRow> &cands,
                   const std::vector<int> &members) {
  const BbLpData *lp = ctx->lp;
  const double tol = zero_tol(settings);
  const size_t count = std::min(members.size(), static_cast<size_t>(kGroupLimit));
  bool changed = false;
  for (size_t a = 0; a + 1 < count; ++a) {
    const OneBinaryRow &p = cands[members[a]];
    for (size_t b = a + 1; b < count && !mippresl_row_deleted(lp, p.row); ++b) {
      const OneBinaryRow &q = cands[members[b]];
      double f = 0;
      if (mippresl_row_deleted(lp, q.row) || q.binary == p.binary ||
          !mipdup_expression_multiple(p, q, &f))
        continue;
      const ExpressionBound bp = bound_of(ctx, p, 1), bq = bound_of(ctx, q, f);
      const ValuePairs pairs = value_pairs(ctx, p.binary, q.binary);
      if (redundant_beside(bp, bq, pairs, tol)) {
        delete_row(ctx, counters, p.row);
        changed = true;
      } else if (redundant_beside(bq, bp, pairs.swapped(), tol)) {
        delete_row(ctx, counters, q.row);
        changed = true;
      } else {
        changed |= add_edges(ctx, settings, bp, bq);
      }
    }
  }
  return changed;
}

}  // namespace

int mipdup_pass_one_binary_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                                PresolveCounters *counters) {
  const BbLpData *lp = ctx->lp;
  std::vector<OneBinaryRow> cands;
  std::map<std::vector<int>, std::vector<int>> groups;
  OneBinaryRow c;
  for (int i = 0; i < lp->row_count; ++i) {
    if (!read_candidate(ctx, i, &c)) continue;
    groups[c.cols].push_back(static_cast<int>(cands.size()));
    cands.push_back(c);
  }
  bool changed = false;
  for (const auto &group : groups) {
    if (group.second.size() < 2) continue;
    int records = 0;
    const int threshold =
        mipdup_threshold_rows(ctx, settings, counters, cands, group.second, &records);
    if (threshold == kPassNoMemory) return kPassNoMemory;
    // The threshold step rewrote the group's rows; a group of threshold rows alone is kept
    // whole for it, as a covering row may still come.
    if (threshold != kPassNoChange) {
      changed = true;
      continue;
    }
    if (records < static_cast<int>(group.second.size()))
      changed |= compare_group(ctx, settings, counters, cands, group.second);
  }
  return changed ? kPassChanged : kPassNoChange;
}
