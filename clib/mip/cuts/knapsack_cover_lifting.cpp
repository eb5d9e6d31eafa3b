// Cover extension and lifting (see knapsack_cover_lifting.h).
#include "mip/cuts/knapsack_cover_lifting.h"

#include <cmath>
#include <cstdlib>

#include "mip/context/bnb_context.h"

namespace {

// The state of one improvement of a cover.
struct Extension {
  Extension(MipBnbContext *c, KnapsackItems *items, const KnapsackTolerances &t,
            CutFloatDoubleKey *records, double *acc)
      : ctx(c), it(items), tol(t), cand(records), rhs_acc(acc) {}

  MipBnbContext *ctx;
  KnapsackItems *it;
  const KnapsackTolerances &tol;
  CutFloatDoubleKey *cand;  // fractional non-members lighter than the largest member, sorted
  double *rhs_acc;
  int cand_count = 0;
  double b = 0;  // the full target
  double maxc = 0, wc = 0;
  int maxpos = -1;
  double phi = 0;
  int extensions = 0;

  void recompute() { cutgen_cover_max_item(*it, &maxc, &wc, &maxpos); }
  // The least weight an item needs to replace the largest member.
  double replace_weight() const { return b + maxc - wc; }

  // Items i (and k) join the cover and the largest plain member is set apart.
  void replace_largest(int i, int k = -1) {
    const int largest = maxpos;
    it->in_cover[i] = 1;
    phi += 1 - it->cost[i];
    if (k >= 0) {
      it->in_cover[k] = 1;
      phi += 1 - it->cost[k];
    }
    *rhs_acc -= 1;
    it->marks[largest] = 1;
    recompute();
  }

  void sort_candidates() {
    for (int i = 0; i < it->front; ++i) {
      const double a = it->weight[i];
      if (it->in_cover[i] || !(a > 0 && a < maxc)) continue;
      cand[cand_count++] = {i, static_cast<float>(it->cost[i]), a};
    }
    std::qsort(cand, cand_count, sizeof(CutFloatDoubleKey), cutgen_cmp_float_then_double);
  }

  bool can_replace(int i) const {
    const double a = it->weight[i];
    return !it->in_cover[i] && a < maxc && a >= replace_weight();
  }

  void swaps() {
    for (bool swapped = true; swapped && maxpos >= 0;) {
      swapped = false;
      for (int q = 0; q < cand_count && !swapped; ++q) {
        if (!can_replace(cand[q].item)) continue;
        replace_largest(cand[q].item);
        swapped = true;
      }
    }
    for (int i = it->front; i < it->count && maxpos >= 0; ++i)
      if (!knapsack_item_at_one(*it, i) && can_replace(i)) replace_largest(i);
  }

  void extend(int i) {
    it->in_cover[i] = 1;
    it->marks[i] = 1;
    phi += 1 - it->cost[i];
    *rhs_acc -= 1;
    ++extensions;
  }

  // Every non-member at least as heavy as the largest member joins as an extension member.
  void extension(bool with_tail) {
    if (maxpos < 0) return;
    const int end = with_tail ? it->count : it->front;
    for (int i = 0; i < end; ++i) {
      const double a = it->weight[i];
      if (it->in_cover[i] || a == 0 || a < maxc) continue;
      if (i >= it->front && knapsack_item_at_one(*it, i)) continue;
      extend(i);
    }
  }

  // The first later candidate that pairs with candidate q to replace the largest member, -1 none.
  int pair_partner(int q) const {
    const int i = cand[q].item;
    const double ti = it->cost[i];
    for (int p = q + 1; p < cand_count; ++p) {
      const int k = cand[p].item;
      const double tk = it->cost[k], ak = it->weight[k];
      if (!(ti + tk < 1)) break;
      if (it->in_cover[k] || ak == 0 || ak >= maxc || !(ti + tk < 0.999)) continue;
      if (it->weight[i] + ak >= replace_weight()) return k;
    }
    return -1;
  }

  void pairs() {
    if (cand_count < 2 || !(phi < tol.min_violation)) return;
    bool paired = false;
    for (int q = 0; q < cand_count && maxpos >= 0; ++q) {
      const int i = cand[q].item;
      const double a = it->weight[i];
      if (it->in_cover[i] || !(a > 0 && a < maxc) || (paired && !(it->cost[i] < 1))) continue;
      const int k = pair_partner(q);
      if (k < 0) continue;
      replace_largest(i, k);
      paired = true;
    }
  }

  double abs_reduced_cost(int i) const {
    const std::vector<double> &dj = ctx->relax.snapshot.dj;
    const int c = it->code[i] < 0 ? ~it->code[i] : it->code[i];
    return c < static_cast<int>(dj.size()) ? std::fabs(dj[c]) : 0;
  }

  // Tail members that the cover does not need leave it, the one of smallest |reduced cost| first.
  void trim() {
    while (wc >= b) {
      int best = -1;
      double best_dj = 0;
      for (int i = it->front; i < it->count; ++i) {
        if (!knapsack_plain_member(*it, i) || wc - it->weight[i] < b) continue;
        const double dj = abs_reduced_cost(i), margin = (best_dj + 1) * tol.eps;
        const bool better = best < 0 || dj < best_dj - margin ||
                            (std::fabs(dj - best_dj) <= margin && it->weight[i] < it->weight[best]);
        if (!better) continue;
        best = i;
        best_dj = dj;
      }
      if (best < 0) break;
      it->in_cover[best] = 0;
      wc -= it->weight[best];
    }
    recompute();
  }

  // Lifting coefficients of the marked members heavier than every plain member. With the plain
  // members C (k of them, total wc) and a set M of lifted members at one, a feasible point has
  // fewer than b in weight, so the plain members at zero weigh more than a(M). Taking alpha_m
  // as the largest h whose h heaviest plain members weigh at most a_m makes the h's of M
  // together fit into a(M), hence fewer than the plain members at zero: the cut holds. (The
  // threshold a_m + wc - b in place of a_m would overcount as soon as two lifted members fit.)
  int lift(CutFloatKey *keys) {
    int k = 0;
    for (int i = 0; i < it->count; ++i)
      if (knapsack_plain_member(*it, i)) keys[k++] = {i, static_cast<float>(it->weight[i])};
    std::qsort(keys, k, sizeof(CutFloatKey), cutgen_cmp_float_key);
    int lifted = 0;
    for (int m = 0; m < it->count; ++m) {
      if (!it->in_cover[m] || it->marks[m] == 0 || !(it->weight[m] > maxc)) continue;
      const double need = wc - it->weight[m];
      double sum = 0;
      int u = 0;
      for (; u < k; ++u) {
        sum += it->weight[keys[u].item];
        if (sum >= need) break;
      }
      if (u >= k || u + 2 >= k) continue;
      it->marks[m] = -(k - 1 - u);
      lifted = 1;
    }
    return lifted;
  }
};

}  // namespace

void cutgen_cover_max_item(const KnapsackItems &it, double *maxc, double *total, int *pos) {
  *maxc = 0;
  *total = 0;
  *pos = -1;
  for (int i = 0; i < it.count; ++i) {
    if (!knapsack_plain_member(it, i)) continue;
    *total += it.weight[i];
    if (*pos < 0 || it.weight[i] > *maxc) {
      *maxc = it.weight[i];
      *pos = i;
    }
  }
}

double cutgen_extend_cover(MipBnbContext *ctx, KnapsackItems *it, const KnapsackRowMeasures &row,
                           const KnapsackTolerances &tol, const double *x, const double *lower,
                           CutFloatDoubleKey *records, CutFloatKey *keys, double *full_target,
                           int *lifted, double *rhs_acc) {
  Extension e(ctx, it, tol, records, rhs_acc);
  e.b = row.target;
  for (int i = it->front; i < it->count; ++i)
    if (it->in_cover[i]) e.b += it->weight[i];
  *full_target = e.b;
  *lifted = 0;
  knapsack_restore_weights(it, x, lower);
  e.recompute();
  e.phi = 1 - row.cover_cost;
  e.sort_candidates();
  e.swaps();
  e.extension(false);
  e.pairs();
  e.extension(true);
  e.trim();
  if (e.extensions > 0 && e.phi >= tol.min_violation && row.true_binaries) *lifted = e.lift(keys);
  return e.phi;
}

double cutgen_build_cover_cut(const KnapsackItems &it, const double *lower, const double *row_coef,
                              double *rhs_acc, int *idx, double *coef, int *count,
                              double *row_weight) {
  int nnz = 0;
  double complemented = 0;
  *row_weight = 0;
  for (int i = 0; i < it.count; ++i) {
    if (!it.in_cover[i]) continue;
    const int code = it.code[i], j = code < 0 ? ~code : code;
    const double alpha = it.marks[i] < 0 ? -it.marks[i] : 1;
    const double a = code < 0 ? -alpha : alpha;
    if (code < 0) complemented += alpha;
    if (lower[j] != 0) *rhs_acc += a * lower[j];
    idx[nnz] = it.marks[i] != 0 ? ~j : j;
    coef[nnz++] = a;
    if (it.marks[i] == 0) *row_weight += std::fabs(row_coef[it.row_pos[i]]);
  }
  *count = nnz;
  return *rhs_acc + nnz - complemented - 1;
}
