// The lifted flow cover cut "FLOW": flow set, cover and its exchanges, and the entry that tests
// and hands on the cut (see lifted_flow_cover.h). A flow x of coefficient q switched by y holds
// |q| x <= u y; without a binary y is 1. The cover is (C+, C-) with excess lambda = sum over C+
// of u - sum over C- of u - beta > 0; every exchange keeps it a cover, and the excess is taken
// again from the final cover before the lifting.
#include "mip/cuts/lifted_flow_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_slack_elimination.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/flow_cover_common.h"
#include "mip/cuts/flow_cover_lifting.h"

namespace {

constexpr double kNoRatio = 1e8;
constexpr double kExchangeGain = 1e-4;
constexpr double kFilledShare = 1.01;
// A variable-bound row's offset counts as near 0 below this many bound rounding tolerances
// (scaled by |beta| + 1).
constexpr double kBoundRowOffsetShare = 10;

// Steps 1 to 5 of the flow set for one entry; false when the row gives no cut.
struct ItemReader {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const FlosPoint &pt;
  int n;
  FlowSet *set;
  bool binary_item = false, linked = false, fractional = false;

  bool read(int j, double q) {
    if (std::fabs(q) < ctx->settings.zero_tol) return true;
    const bool slack = j >= n;
    const double l = slack ? 0.0 : ws->lower[j];
    double u = slack ? flow_slack_upper(ctx, j - n) : sepwork_vub_capacity(*ws, j);
    const bool shifted = l < 0;
    if (shifted) {
      if (l <= kFlowNoLowerBound || linked_column(j)) return false;
      set->beta -= q * l;
    }
    if (u >= kFlowHugeBound) {
      if (!slack && ctx->cuts.cut_node_depth == 0) {
        double il = l, iu = u;
        if (divbandb_implied_column_bounds(ctx, ws->lower, ws->upper, j, &il, &iu) &
            kImpliedUpperBetter)
          u = iu;
      }
      if (u >= kFlowHugeBound && q > 0 && l > kFlowNoLowerBound) {
        if (l > 0) set->beta -= q * l;
        return true;
      }
    }
    FlowItem it;
    it.col = j;
    it.q = std::fabs(q);
    const bool binary = !slack && flow_is_binary(ctx, ws, j);
    it.type = (q > 0 ? 1 : -1) * (binary ? 2 : 1);
    if (binary && ws->vub_link[j] != 0) ws->vub_link[j] = 0;
    it.u = u >= kFlowHugeBound ? kFlowUnboundedCap : it.q * (shifted ? u - l : u);
    const double value = slack ? flow_slack_value(pt.slacks, j - n) : pt.x[j];
    it.v = it.q * (shifted ? value - l : value);
    if (binary) {
      it.binary = j;
      binary_item = true;
    } else if (!slack && ws->vub_link[j] < 0) {
      if (pt.bound_rows) bound_row_binary(j, l, shifted ? u - l : u, shifted, &it);
    } else if (!slack && !link_binary(j, u, &it)) {
      return false;
    }
    if (it.y >= pt.eps && it.y < 1 - pt.eps) fractional = true;
    set->items.push_back(it);
    return true;
  }

  bool linked_column(int j) const {
    return ws->vub_link[j] > 0 && !(ws->col_marks[j] & kColMarkScaledBound);
  }

  // The binary of the variable-bound row ~vub_link[j] when it holds only column j (coefficient
  // H) and a free binary g (J), and bounds the flow x (measured from its shift) by
  // x <= I + Y g with Y = -J / H and an offset I = R' / H near 0 (R' the right-hand side less
  // the shift's term, the row read in the sense in which H is positive). The flow is then
  // x - I in [0, min(w - I, Y) g] for the range w: the offset moves into beta and into the
  // cut's right-hand side. A row whose Y lies below the range switches the flow too (at g = 1
  // the row bounds it by Y): a tightened bound a little above a switch row's coefficient would
  // otherwise leave every flow of a fixed-charge network without its binary. The offset must
  // not be positive: x - I would go below 0 at x = 0.
  // Only a row whose matrix holds these two entries alone is read, so that its residual
  // right-hand side has no term of a column fixed since it was taken.
  void bound_row_binary(int j, double l, double w, bool shifted, FlowItem *it) {
    const int r = ~ws->vub_link[j];
    const SparseMatrix *rows = ctx->lpdata.row_matrix;
    if (r < 0 || r >= ctx->lpdata.row_count || !rows || rows->start[r + 1] - rows->start[r] != 2)
      return;
    int g = -1;
    double h = 0, b = 0;
    for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
      const int c = lmatrix_plain_index(rows->index[e]);
      if (c == j)
        h = rows->value[e];
      else
        g = c, b = rows->value[e];
    }
    const int sense = ctx->lpdata.row_sense[r];
    const double s = sense == kSenseEqual ? (h > 0 ? 1 : -1) : sense == kSenseLess ? 1 : -1;
    if (g < 0 || g >= n || !flow_is_binary(ctx, ws, g) || !(s * h > 0) || sense == kSenseFree)
      return;
    const double rest = s * (ws->row_rhs[r] - (shifted ? l * h : 0));
    const double offset = rest / (s * h), y_coef = -b / h;
    const double near =
        kBoundRowOffsetShare * ctx->cuts.bound_round_tol * (std::fabs(set->beta) + 1);
    if (!(std::fabs(offset) < near) || offset > 0 || !(y_coef > 0)) return;
    const double q = it->q * (it->type > 0 ? 1 : -1);
    it->binary = g;
    it->y = pt.x[g];
    it->offset = offset;
    it->u = it->q * std::min(w - offset, y_coef);
    it->v = it->q * std::max((shifted ? pt.x[j] - l : pt.x[j]) - offset, 0.0);
    set->beta -= q * offset;
    linked = true;
  }

  // The binary of a variable upper bound link x_j <= u lit (lit a binary or its complement).
  // False when the point breaks a bound for which a variable bound cut was derived.
  bool link_binary(int j, double u, FlowItem *it) {
    const int k = ws->vub_link[j];
    if (k <= 0 || (ws->col_marks[j] & kColMarkScaledBound)) return true;
    const bool complemented = k > n;
    const int b = complemented ? k - n - 1 : k - 1;
    if (b >= n || !flow_is_binary(ctx, ws, b)) return true;
    it->binary = b;
    it->complemented = complemented;
    it->y = complemented ? 1 - pt.x[b] : pt.x[b];
    linked = true;
    if ((ctx->lpdata.col_flags[j] & kColBoundCutMade) && it->type < 0 &&
        pt.x[j] - (u + 1) * pt.eps > it->y * u)
      return false;
    return true;
  }
};

// The smallest value of key over the items that qualify; -1 when none.
template <class Qualifies, class Key>
int arg_min(const FlowSet &set, Qualifies qualifies, Key key) {
  int best = -1;
  double best_key = 0;
  for (int k = 0; k < static_cast<int>(set.items.size()); ++k) {
    if (!qualifies(set.items[k])) continue;
    const double v = key(set.items[k]);
    if (best < 0 || v < best_key) best = k, best_key = v;
  }
  return best;
}

// Steps 1 to 5 of the cover. False when the cover cannot reach D.
bool choose_cover(FlowSet *set, double eps) {
  double s = 0;
  set->d = set->beta;
  for (FlowItem &it : set->items) {
    it.status = 0, it.z = 0, it.ratio = kNoRatio;
    if (it.type < 0) {
      if (it.u >= (1 - eps) * kFlowHugeBound) {
        it.z = 1;
        continue;
      }
      set->d += it.u;
      if (it.u > it.v) it.status = 1, it.ratio = it.y / it.u, s += it.u;
    } else if (it.v > eps) {
      if (it.u >= kFlowUnboundedCap) return false;
      it.ratio = (1 - it.y) / it.u;
      it.status = it.v > it.u * it.y - eps ? 1 : 2;
      if (it.status == 1) s += it.u;
    }
  }
  while (set->d + eps > s) {
    const int k = arg_min(
        *set, [](const FlowItem &it) { return it.status == 2 && it.u < kFlowUnboundedCap; },
        [](const FlowItem &it) { return it.u * it.y - it.v; });
    if (k < 0) return false;
    FlowItem &it = set->items[k];
    if (it.u * it.y - it.v >= (1 - eps) * kFlowHugeBound) return false;
    it.status = 1;
    s += it.u;
  }
  double total = 0;
  for (FlowItem &it : set->items)
    if (it.status == 1 && it.ratio < eps) it.z = 1, total += it.u;
  while (set->d + eps > total) {
    const int k = arg_min(
        *set, [](const FlowItem &it) { return it.status == 1 && !it.z; },
        [](const FlowItem &it) { return it.ratio; });
    if (k < 0) return false;
    set->items[k].z = 1;
    total += set->items[k].u;
  }
  set->e_tol = (std::fabs(set->d) + 1) * eps;
  std::vector<CutFkeyRecord> cheap;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.z && it.status == 1 && it.ratio < eps && total - it.u > set->d + set->e_tol)
      cheap.push_back({k, static_cast<float>(it.u)});
  }
  if (cheap.size() > 1)
    std::qsort(cheap.data(), cheap.size(), sizeof(CutFkeyRecord), divbandb_cmp_fkey_asc);
  for (const CutFkeyRecord &r : cheap) {
    FlowItem &it = set->items[r.index];
    if (total - it.u > set->d + set->e_tol) it.z = 0, total -= it.u;
  }
  for (FlowItem &it : set->items)
    if (it.type < 0) it.z = 1 - it.z;
  set->lambda = total - set->d;
  return true;
}

void swap_cover(FlowSet *set, int out, int in) {
  set->items[out].z = 0;
  set->items[in].z = 1;
  set->lambda += set->items[in].u - set->items[out].u;
}

// Step 6: a cover flow whose capacity is lambda swapped for one outside with a larger flow.
void single_exchange(FlowSet *set, double eps) {
  const double e = set->e_tol;
  std::vector<int> a;
  std::vector<CutFkeyRecord> b;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.type <= 0 || std::fabs(it.u - set->lambda) > e) continue;
    if (it.z && it.u > 10 * e) a.push_back(k);
    if (!it.z && it.v > eps && it.u >= 10 * e) b.push_back({k, static_cast<float>(it.v)});
  }
  if (a.empty() || b.empty()) return;
  auto largest_in_cover = [&](size_t from) {
    int best = -1;
    for (size_t p = from; p < a.size(); ++p)
      if (set->items[a[p]].z && (best < 0 || set->items[a[p]].v > set->items[a[best]].v))
        best = static_cast<int>(p);
    return best;
  };
  if (b.size() == 1) {
    const int p = largest_in_cover(0);
    if (p >= 0 && set->items[a[p]].v < set->items[b[0].index].v) swap_cover(set, a[p], b[0].index);
    return;
  }
  std::qsort(b.data(), b.size(), sizeof(CutFkeyRecord), divbandb_cmp_fkey_asc);
  for (size_t p = 0; p < std::min(a.size(), b.size()); ++p) {
    const int q = largest_in_cover(p);
    if (q < 0) return;
    const int in = b[b.size() - 1 - p].index;
    if (!(set->items[in].v > set->items[a[q]].v)) return;
    swap_cover(set, a[q], in);
    std::swap(a[p], a[q]);
  }
}

// Step 7: a small cover flow swapped for a flow outside whose gain at the point is largest.
void second_exchange(FlowSet *set) {
  const double e = set->e_tol, f = set->lambda;
  bool have_a = false, have_b = false;
  double s3 = 0, s2 = 0;
  int a = -1;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.type > 0 && it.z && it.u <= e + f) {
      have_a = true;
      if (a < 0 || it.v > set->items[a].v) a = k;
    }
    if (it.type > 0 && !it.z && it.u > e && it.u < f - e) have_b = true;
    if (it.type > 0 && it.z && it.u >= f - e) s3 += 1 - it.y;
    if (it.type < 0 && !it.z && it.v >= it.y * (f - e)) s2 += it.y;
  }
  if (!have_a || !have_b || a < 0) return;
  int best = -1;
  double best_gain = 0;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.type <= 0 || it.z || !(it.u > e && it.u < f - 10 * e)) continue;
    const double gain = it.v - set->items[a].v + (f - it.u) * (s3 + s2);
    if (best < 0 || gain > best_gain) best = k, best_gain = gain;
  }
  if (best >= 0 && best_gain > kExchangeGain) swap_cover(set, a, best);
}

// The excess of the cover as its flags now stand.
double cover_excess(const FlowSet &set) {
  double lambda = -set.beta;
  for (const FlowItem &it : set.items) {
    if (!it.z) continue;
    lambda += it.type > 0 ? it.u : -it.u;
  }
  return lambda;
}

// The value of entry j of a cut: the column's value, or its row's slack (raw, or as the
// non-negative variable of the signed reading).
double entry_value(const FlosPoint &pt, int n, int j, bool raw) {
  if (j < n) return pt.x[j];
  if (!pt.slacks) return 0;
  return raw ? pt.slacks[j - n] : std::fabs(pt.slacks[j - n]);
}

double cut_violation(const FlosPoint &pt, int n, const std::vector<int> &cols,
                     const std::vector<double> &coefs, double rhs, bool raw) {
  double v = -rhs;
  for (size_t k = 0; k < cols.size(); ++k)
    if (std::fabs(coefs[k]) > 1e-10) v += coefs[k] * entry_value(pt, n, cols[k], raw);
  return v;
}

bool all_binaries(MipBnbContext *ctx, SeparationWorkspace *ws, int nnz, const int *cols) {
  for (int k = 0; k < nnz; ++k)
    if (!flow_is_binary(ctx, ws, cols[k])) return false;
  return true;
}

}  // namespace

bool divbandb_flow_cover_set(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                             int nnz, const int *cols, const double *coefs, double rhs,
                             FlowSet *set) {
  set->items.clear();
  set->items.reserve(nnz);
  set->beta = rhs;
  ItemReader reader{ctx, ws, pt, ctx->lpdata.col_count, set};
  for (int k = 0; k < nnz; ++k)
    if (!reader.read(cols[k], coefs[k])) return false;
  if (set->items.empty()) return false;
  if (!(reader.binary_item && reader.linked) && !reader.fractional) return false;
  if (!choose_cover(set, pt.eps)) return false;
  single_exchange(set, pt.eps);
  second_exchange(set);
  divbandb_flow_cover_exchange(set, pt.eps);
  divbandb_flow_cover_shared_swap(ws, set);
  set->lambda = cover_excess(*set);
  return set->lambda > set->e_tol;
}

int divbandb_flow_cover_exchange(FlowSet *set, double eps) {
  const double lambda = set->lambda, e = set->e_tol;
  std::vector<CutFkeyRecord> in;
  double p = 0, s = 0;
  int out = -1;
  double out_d = 0;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.type > 0 && !it.z && it.u < kFilledShare * it.v) {
      in.push_back({k, static_cast<float>(it.u)});
      p += it.u;
    }
    if (it.type > 0 && it.z && it.u >= lambda) s += 1 - it.y;
    if (it.type < 0 && !it.z) {
      const double d = it.u - std::min(it.y * lambda, it.v);
      if (out < 0 || d < out_d) out = k, out_d = d;
    }
  }
  if (in.empty() || out < 0) return 0;
  double f = lambda + p - set->items[out].u;
  if (!(f > e && f < lambda) || !(s > kExchangeGain)) return 0;
  double g = p - out_d + (lambda - f) * s;
  if (in.size() >= 2) {
    std::qsort(in.data(), in.size(), sizeof(CutFkeyRecord), divbandb_cmp_fkey_asc);
    for (size_t r = 0; r < in.size();) {
      const double u = set->items[in[r].index].u;
      const double f2 = f - u;
      if (f2 <= e) break;
      const double g2 = p - out_d - u + (lambda - f2) * s;
      if (g2 > g) {
        p -= u, g = g2, f = f2;
        in[r] = in.back();
        in.pop_back();
      } else {
        ++r;
      }
    }
  }
  double extra = 0;
  for (const CutFkeyRecord &r : in) {
    const FlowItem &it = set->items[r.index];
    if (it.u > f) extra += (it.u - f) * (1 - it.y);
  }
  if (!(g + extra > eps)) return 0;
  for (const CutFkeyRecord &r : in) set->items[r.index].z = 1;
  set->items[out].z = 1;
  set->lambda = lambda - set->items[out].u + p;
  return 1;
}

void divbandb_flow_cover_shared_swap(SeparationWorkspace *ws, FlowSet *set) {
  const double e = set->e_tol;
  // The binaries of the cover's flows in order of first meeting (ws->col_scratch: position + 1),
  // with the number of cover flows each carries, their capacity and the first of them.
  std::vector<int> binaries, first, counts;
  std::vector<double> sums;
  auto own_binary = [](const FlowItem &it) { return it.complemented ? -1 : it.binary; };
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    const int b = own_binary(it);
    if (it.type != 1 || !it.z || b < 0) continue;
    if (ws->col_scratch[b] == 0) {
      binaries.push_back(b), first.push_back(k), counts.push_back(0), sums.push_back(0);
      ws->col_scratch[b] = static_cast<int>(binaries.size());
    }
    ++counts[ws->col_scratch[b] - 1];
    sums[ws->col_scratch[b] - 1] += it.u;
  }
  double f = set->lambda;
  bool swapped = false;
  for (;;) {
    int pick = -1;
    for (size_t p = 0; p < binaries.size(); ++p)
      if (counts[p] == 1 && (pick < 0 || sums[p] < sums[pick])) pick = static_cast<int>(p);
    if (pick < 0) break;
    const int ia = first[pick];
    const FlowItem &a = set->items[ia];
    int in = -1;
    for (int k = 0; k < static_cast<int>(set->items.size()) && in < 0; ++k) {
      const FlowItem &m = set->items[k];
      const int b = own_binary(m);
      if (m.type != 1 || m.z || b < 0 || ws->col_scratch[b] == 0) continue;
      const double o = sums[ws->col_scratch[b] - 1];
      const double room = f <= o ? m.u : m.u - f + o;
      if (f <= m.u + o && f - a.u + m.u > e && a.u >= m.u &&
          std::max(a.u - f, 0.0) * (1 - a.y) + a.v < (1 - m.y) * room + m.v)
        in = k;
    }
    counts[pick] = 0;
    if (in < 0) break;
    set->items[ia].z = 0;
    set->items[in].z = 1;
    f += set->items[in].u - set->items[ia].u;
    swapped = true;
  }
  for (int b : binaries) ws->col_scratch[b] = 0;
  if (swapped) set->lambda = f;
}

int divbandb_lifted_flow_cover(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                               int nnz, const int *cols, const double *coefs, double rhs,
                               std::vector<int> *cut_cols, std::vector<double> *cut_coefs,
                               double *cut_rhs) {
  cut_cols->clear();
  cut_coefs->clear();
  FlowSet set;
  if (!divbandb_flow_cover_set(ctx, ws, pt, nnz, cols, coefs, rhs, &set)) return 0;
  return divbandb_flow_lift_cover(ctx, ws, &set, pt.eps, pt.col_gub, cut_cols, cut_coefs, cut_rhs);
}

int divbandb_flow_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                      int direction, int nnz, const int *cols, const double *coefs, double rhs,
                      int max_cuts, int *cut_count, CutCandidate *cand, int eliminate_slacks) {
  const int n = ctx->lpdata.col_count;
  if (all_binaries(ctx, ws, nnz, cols)) return 0;
  const double s = direction == -1 ? -1.0 : 1.0;
  std::vector<int> row_cols(cols, cols + nnz);
  std::vector<double> row_coefs(nnz);
  bool slacks = false;
  for (int k = 0; k < nnz; ++k) {
    row_coefs[k] = s * coefs[k];
    if (cols[k] < n) continue;
    slacks = true;
    if (flow_slack_negated(ctx, cols[k] - n, false)) row_coefs[k] = -row_coefs[k];
  }
  std::vector<int> cut_cols;
  std::vector<double> cut_coefs;
  double cut_rhs = 0;
  if (divbandb_lifted_flow_cover(ctx, ws, pt, nnz, row_cols.data(), row_coefs.data(), s * rhs,
                                 &cut_cols, &cut_coefs, &cut_rhs) == 0)
    return 0;
  double v = cut_violation(pt, n, cut_cols, cut_coefs, cut_rhs, false);
  if (!(v > 0.25 * pt.min_score)) return 0;
  const double eps = ctx->cuts.cut_small_tol;
  auto strengthen = [&](bool raw) {
    cutgen_strengthen_cut(static_cast<int>(cut_cols.size()), cut_coefs.data(), pt.x, nullptr,
                          nullptr, &cut_rhs, cut_cols.data(), 1, eps, "FLOW", ctx, ws, raw);
    v = cut_violation(pt, n, cut_cols, cut_coefs, cut_rhs, raw);
  };
  if (cand) strengthen(false);
  slacks = std::any_of(cut_cols.begin(), cut_cols.end(), [n](int j) { return j >= n; });
  bool raw = false;
  if (slacks) {
    for (size_t k = 0; k < cut_cols.size(); ++k)
      if (cut_cols[k] >= n && flow_slack_negated(ctx, cut_cols[k] - n, false))
        cut_coefs[k] = -cut_coefs[k];
    raw = true;
    if (eliminate_slacks || !cand) {
      int count = static_cast<int>(cut_cols.size());
      cut_cols.resize(std::max(count, n));
      cut_coefs.resize(std::max(count, n));
      std::vector<int> positions(n);
      std::vector<double> dense(n);
      if (!divbandb_cut_eliminate_slacks(ctx, ws, &cut_rhs, &count, cut_cols.data(),
                                         cut_coefs.data(), positions.data(), dense.data(), 1, pt.x))
        return 0;
      cut_cols.resize(count);
      cut_coefs.resize(count);
      v = cut_violation(pt, n, cut_cols, cut_coefs, cut_rhs, true);
    }
  }
  const int count = static_cast<int>(cut_cols.size());
  if (!cand) {
    strengthen(raw);
    return divbandb_add_cut(ctx, max_cuts, 1, ctx->settings.zero_tol, cut_rhs, count,
                            cut_cols.data(), cut_coefs.data(), cut_count, 0, ws->row_rhs, 0,
                            "FLOW") == 1;
  }
  return cutgen_check_cut(cand, 1, count, cut_cols.data(), cut_coefs.data(), cut_rhs, "FLOW", v,
                          pt.min_score, ctx->settings.zero_tol, ctx->settings.inttol, ws->lower,
                          ws->upper, pt.x, nullptr, n, 1, ctx);
}
