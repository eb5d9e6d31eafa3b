// Classification, merges, lifting and writing of the lifted flow cover inequality (see
// flow_cover_lifting.h). The inequality is
//   sum over C+ of (x + min(lambda - u, 0) (1 - y)) - sum over L- of lambda y - sum over L-- of x
//   + lifted terms <= beta + sum over C- of u,
// with the flows' own shifts and complements written back. Merged flows of one binary are one
// flow of the summed capacity, which a switched flow set allows.
#include "mip/cuts/flow_cover_lifting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"

namespace {

// Doubles as the marker for "no such flow" in the minima g and h, which start from it.
constexpr double kNoCapacity = 1e8;
constexpr double kPairGain = 1e-4;

// cls -1 marks a flow whose capacity went into another flow of the same literal, so leaving it out
// keeps that capacity from counting twice.
bool in_cover_plus(const FlowItem &it) {
  return it.z && it.type > 0 && it.cls != -1;
}
bool in_minus(const FlowItem &it) {
  return it.z && it.type < 0 && it.cls != -1;
}
bool negative_outside(const FlowItem &it) {
  return !it.z && it.type < 0 && it.cls != -1;
}

// The items that qualify, grouped by their binary literal (column, complementing) in item
// order: runs of equal keys.
template <class Qualifies>
std::vector<std::pair<int, int>> literal_groups(const FlowSet &set, Qualifies qualifies) {
  std::vector<std::pair<int, int>> keyed;
  for (int k = 0; k < static_cast<int>(set.items.size()); ++k) {
    const FlowItem &it = set.items[k];
    // Binary 5 gives key 10 plain and 11 complemented, so a binary and its complement never share
    // a run.
    if (it.binary >= 0 && qualifies(it)) keyed.push_back({2 * it.binary + it.complemented, k});
  }
  // Equal keys are ordered by item index, so the first entry of a run, into which merge_minus and
  // merge_plus sum, is its lowest-numbered item.
  std::sort(keyed.begin(), keyed.end());
  return keyed;
}

// Calls merge(first, other) for every later item of a run of one literal.
template <class Merge>
int merge_runs(const std::vector<std::pair<int, int>> &keyed, Merge merge) {
  int merged = 0;
  for (size_t p = 0; p < keyed.size();) {
    size_t q = p + 1;
    while (q < keyed.size() && keyed[q].first == keyed[p].first)
      merge(keyed[p].second, keyed[q++].second), ++merged;
    p = q;
  }
  return merged > 0;
}

double smallest_capacity(const FlowSet &set, bool (*qualifies)(const FlowItem &)) {
  double c = kNoCapacity;
  for (const FlowItem &it : set.items)
    if (qualifies(it)) c = std::min(c, it.u);
  return c;
}

// Step 4: the parts of the inequality and the first right-hand side terms.
struct Classes {
  // g is the smallest cover capacity above lambda, h the smallest capacity in L-; sigma sums the
  // capacities of the other cover flows and of L--.
  double g = kNoCapacity, h = kNoCapacity, sigma = 0;
};

Classes classify(FlowSet *set, double eps, double *rhs) {
  Classes c;
  const double lambda = set->lambda;
  for (FlowItem &it : set->items) {
    if (in_cover_plus(it)) {
      it.a = 1;
      if (it.u > lambda + eps) {
        // With lambda 3 and u 10, k is -7 and the right-hand side also falls by 7, so the flow
        // contributes x + 7 (1 - y) on the left.
        it.k = lambda - it.u;
        *rhs += it.k;
        c.g = std::min(c.g, it.u);
      } else {
        c.sigma += it.u;
      }
    } else if (negative_outside(it)) {
      // Takes whichever term subtracts less at the point. With lambda 3 and y 0.5, a flow of 2
      // becomes -3y (-1.5), while a flow of 1 keeps its own term (-1).
      if (it.v >= it.y * lambda) {
        it.k = -lambda;
        it.cls = 1;
        c.h = std::min(c.h, it.u);
      } else {
        it.a = -1;
        c.sigma += it.u;
      }
    }
  }
  return c;
}

// Step 7: the big capacities among the L- flows and the cover's positive flows.
void big_capacities(FlowSet *set, FlowLifting *lift) {
  std::vector<int> owners;
  std::vector<double> caps;
  for (int k = 0; k < static_cast<int>(set->items.size()); ++k) {
    const FlowItem &it = set->items[k];
    if (it.cls == 1 || in_cover_plus(it)) owners.push_back(k), caps.push_back(it.u);
  }
  std::vector<char> taken(caps.size(), 0);
  std::vector<int> picked;
  flow_pick_big_capacities(caps, &taken, lift->lambda, lift->eps, &picked);
  for (int p : picked) {
    FlowItem &it = set->items[owners[p]];
    // Only the mark goes: k stays -lambda, so the flow's term in the cut is unchanged.
    if (it.cls == 1) it.cls = 0;
    lift->big.push_back(it.u);
  }
}

// Step 11: the flows and binaries outside the cover, and the subtracted part.
void lift_flows(FlowSet *set, const FlowLifting &lift, double eps, double *rhs) {
  for (FlowItem &it : set->items) {
    if (it.cls == -1) continue;
    // Negative flows outside C- and the cover's own flows match no branch and keep the
    // coefficients set by classify and the merges.
    if (!it.z && it.type == 1) {
      divbandb_flow_lift_pair(lift, it.u, it.y, it.v, &it.a, &it.k);
    } else if (!it.z && it.type == 2) {
      const double f = divbandb_flow_lift_value(lift, it.u);
      it.a = 0;
      it.k = f >= eps ? f : 0;
    } else if (in_minus(it)) {
      const double f = divbandb_flow_lift_value(lift, it.u);
      it.a = 0;
      it.k = 0;
      // Lowering both sides by f adds f (1 - y) on the left: f = 2 writes -2y and takes 2 off the
      // right-hand side.
      if (f >= eps) it.k = -f, *rhs -= f;
    }
  }
}

constexpr double kGubKeepTol = 1e-7;
constexpr double kGubGain = 1e-4;

// The set-packing group of the flow's binary literal, -1 for none.
int gub_group(const FlowItem &it, const int *col_gub) {
  if (it.binary < 0) return -1;
  // Entries are one-based and signed: 3 puts the plain binary in group 2, -3 puts its complement
  // there, and 0 means no group.
  const int g = col_gub[it.binary];
  if (g > 0 && !it.complemented) return g - 1;
  if (g < 0 && it.complemented) return -g - 1;
  return -1;
}

// The largest flow of each group among the items of one part (first on ties), by group.
std::vector<std::pair<int, int>> group_representatives(const FlowSet &set, const int *col_gub,
                                                       bool (*in_part)(const FlowItem &)) {
  std::vector<std::pair<int, int>> reps;  // (group, item)
  for (int k = 0; k < static_cast<int>(set.items.size()); ++k) {
    const FlowItem &it = set.items[k];
    const int g = in_part(it) ? gub_group(it, col_gub) : -1;
    if (g < 0) continue;
    auto at = std::find_if(reps.begin(), reps.end(), [g](const auto &r) { return r.first == g; });
    if (at == reps.end())
      reps.push_back({g, k});
    else if (it.u > set.items[at->second].u)
      at->second = k;
  }
  return reps;
}

// The capacity already joined per binary column.
struct JoinedCapacity {
  std::vector<std::pair<int, double>> by_binary;

  // The pointer goes into by_binary and is valid only until the next push_back; gub_strengthen
  // appends only when it got null.
  double *of(int binary) {
    for (auto &b : by_binary)
      if (b.first == binary) return &b.second;
    return nullptr;
  }
};

// The strengthening of one part: `joins` decides whether the candidate flow joins, first on
// its binary or not, and sets its multiplier and binary coefficient.
template <class Joins>
int gub_strengthen(FlowSet *set, const int *col_gub, bool (*in_part)(const FlowItem &),
                   bool (*candidate)(const FlowItem &), Joins joins) {
  if (!col_gub) return 0;
  // Can be computed once: representatives have z set and candidates do not, so no joining flow
  // changes a representative.
  const auto reps = group_representatives(*set, col_gub, in_part);
  JoinedCapacity joined;
  int count = 0;
  for (FlowItem &it : set->items) {
    const int g = candidate(it) ? gub_group(it, col_gub) : -1;
    if (g < 0) continue;
    auto at = std::find_if(reps.begin(), reps.end(), [g](const auto &r) { return r.first == g; });
    if (at == reps.end()) continue;
    const FlowItem &rep = set->items[at->second];
    if (rep.binary == it.binary) continue;
    double *sum = joined.of(it.binary);
    // The limit holds per binary. Under a representative of 10, a flow of 6 joins, a further 5 on
    // the same binary is refused (11), and an 8 on another binary may still join.
    if (rep.u < it.u + (sum ? *sum : 0.0)) continue;
    if (!joins(&it, rep, sum == nullptr)) continue;
    if (sum)
      *sum += it.u;
    else
      joined.by_binary.push_back({it.binary, it.u});
    ++count;
  }
  return count;
}

bool in_cover_or_binary_item(const FlowItem &it) {
  return it.z && it.type > 0 && it.cls != -1;
}
bool positive_outside(const FlowItem &it) {
  return !it.z && it.type == 1 && it.cls != -1;
}

// Step 13.
int write_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const FlowSet &set, double eps,
              double rhs, std::vector<int> *cut_cols, std::vector<double> *cut_coefs,
              double *cut_rhs) {
  const int n = ctx->lpdata.col_count;
  // Each flow writes at most its column and its binary: one allocation per cut.
  cut_cols->reserve(2 * set.items.size());
  cut_coefs->reserve(2 * set.items.size());
  FlowCutWriter w{ws, n, cut_cols, cut_coefs};
  for (const FlowItem &it : set.items) {
    if (it.type == 2 || it.type == -2) {
      // A binary item is flow and switch in one column, so both coefficients go into a single
      // entry.
      if (std::fabs(it.a) > eps || std::fabs(it.k) > eps) w.add(it.col, it.k + it.q * it.a);
      continue;
    }
    if (std::fabs(it.a) > eps) {
      w.add(it.col, it.q * it.a);
      rhs += it.q * it.a * it.offset;
    }
    if (!(std::fabs(it.k) > eps)) continue;
    if (it.binary < 0) {
      // Without a binary the flow is always switched on, so its coefficient is a constant and
      // moves to the right.
      rhs -= it.k;
    } else if (it.complemented) {
      // k (1 - b) is k - k b: k = -7 writes +7b and raises the right-hand side by 7.
      w.add(it.binary, -it.k);
      rhs -= it.k;
    } else {
      w.add(it.binary, it.k);
    }
  }
  for (size_t p = 0; p < cut_cols->size(); ++p) {
    const int j = (*cut_cols)[p];
    if (j >= n) continue;
    ws->col_scratch[j] = 0;
    // Turns an entry on x - lower into one on x: coefficient 2 with lower -5 adds -10. It runs
    // after all adds so that it uses each column's summed coefficient.
    if (ws->lower[j] < 0) rhs += (*cut_coefs)[p] * ws->lower[j];
    if (flow_is_binary(ctx, ws, j)) ws->vub_link[j] = 0;
  }
  *cut_rhs = rhs;
  return static_cast<int>(cut_cols->size());
}

}  // namespace

void divbandb_flow_lift_pair(const FlowLifting &lift, double u, double y, double v, double *m,
                             double *d) {
  // Needs at least one breakpoint, in ascending order, so flow_lifting_breakpoints must have
  // reported ready.
  const int k = lift.count();
  const double total = lift.big[k - 1], lambda = lift.lambda, eps = lift.eps;
  *m = 0;
  *d = 0;
  // Past the last breakpoint less lambda the binary coefficient no longer depends on u. With
  // breakpoints 10 and 18 and lambda 3, u = 16 gives d = -(18 - 6) = -12, provided beta exceeds
  // 16.
  if (u > total - lambda + eps) {
    if (u < lift.beta - eps && v - y * (total - k * lambda) > 0) *m = 1, *d = -(total - k * lambda);
  } else {
    int q = 0;
    while (q < k && !(u <= lift.big[q])) ++q;
    // Keeps q inside the array when eps lets u pass the last breakpoint.
    q = std::min(q, k - 1);
    const double p = q > 0 ? lift.big[q - 1] : 0.0, top = lift.big[q];
    // Within lambda below a breakpoint d is flat: with the same numbers, u = 8 and u = 10 both
    // give -7.
    if (u > top - lambda) {
      if (v - y * (top - (q + 1) * lambda) > 0) *m = 1, *d = -(top - (q + 1) * lambda);
    } else if (u >= p) {
      // On the slope d follows u: u = 12 has q = 1 and gives -(12 - 3) = -9. Below the first slope
      // q is 0, r equals u and the pair stays (0, 0).
      const double r = u - q * lambda;
      if (v - y * r > kPairGain * u && u > r) *m = 1, *d = -r;
    }
  }
  // When -d reaches u, the term cannot be positive for any flow within u y, so it stays only if
  // the point itself shows a clear gain.
  if (u <= -*d && !(y * *d + v * *m > std::max(kPairGain, eps * std::max(*m, *d)))) *m = 0, *d = 0;
}

int divbandb_flow_gub_minus(FlowSet *set, const int *col_gub) {
  return gub_strengthen(
      set, col_gub, in_minus,
      [](const FlowItem &it) { return negative_outside(it) && (it.a != 0 || it.k != 0); },
      [](FlowItem *it, const FlowItem &rep, bool first) {
        const double term = it->k * it->y + it->a * it->v;
        // The first flow on a binary trades its term for rep.k y. With y 0.5, going from k = -3 to
        // rep.k = -2 lifts the left side from -1.5 to -1, so it joins.
        if (first ? term - it->y * rep.k > kGubKeepTol : term > kGubKeepTol) return false;
        if (first) it->k = rep.k;
        it->a = 0;
        return true;
      });
}

int divbandb_flow_gub_plus(FlowSet *set, const int *col_gub) {
  return gub_strengthen(set, col_gub, in_cover_or_binary_item, positive_outside,
                        [](FlowItem *it, const FlowItem &rep, bool first) {
                          // gain is the present term less the joined one, so negative means
                          // joining helps: from (0, 0) with v 4, y 0.5 and rep.k -6 it is 0 - 4 +
                          // 3 = -1.
                          double gain = it->k * it->y + it->a * it->v - it->v;
                          if (first) gain -= it->y * rep.k;
                          if (!(gain < -kGubGain || (gain <= kGubKeepTol && rep.k == 0)))
                            return false;
                          it->a = 1;
                          // The representative's binary coefficient is charged once per binary;
                          // later flows on it add only their flow.
                          it->k = first ? rep.k : 0;
                          return true;
                        });
}

int divbandb_flow_merge_minus(FlowSet *set) {
  return merge_runs(literal_groups(*set, in_minus), [set](int first, int other) {
    // The flow value is not summed because no later step reads v for these flows.
    set->items[first].u += set->items[other].u;
    set->items[other].cls = -1;
  });
}

int divbandb_flow_merge_lminus(FlowSet *set, double *sigma) {
  auto keyed = literal_groups(
      *set, [](const FlowItem &it) { return negative_outside(it) && !it.complemented; });
  int merged = 0;
  for (size_t p = 0; p < keyed.size();) {
    size_t q = p;
    int rep = -1;
    while (q < keyed.size() && keyed[q].first == keyed[p].first) {
      // A run without a flow of L- has no representative and stays as it is.
      if (rep < 0 && set->items[keyed[q].second].cls == 1) rep = keyed[q].second;
      ++q;
    }
    for (size_t r = p; rep >= 0 && r < q; ++r) {
      FlowItem &it = set->items[keyed[r].second];
      if (keyed[r].second == rep) continue;
      set->items[rep].u += it.u;
      if (it.cls != 1) *sigma -= it.u;
      // The representative's single -lambda y now stands for this flow too; with both coefficients
      // zero it is not written and gub_minus passes it over.
      it.a = it.k = 0;
      it.cls = 0;
      merged = 1;
    }
    p = q;
  }
  return merged;
}

int divbandb_flow_merge_plus(FlowSet *set, double *sigma, double *rhs) {
  auto keyed =
      literal_groups(*set, [](const FlowItem &it) { return in_cover_plus(it) && it.type == 1; });
  int merged = 0;
  for (size_t p = 0; p < keyed.size();) {
    size_t q = p + 1;
    while (q < keyed.size() && keyed[q].first == keyed[p].first) ++q;
    if (q - p >= 2) {
      FlowItem &rep = set->items[keyed[p].second];
      *rhs -= rep.k;
      for (size_t r = p + 1; r < q; ++r) {
        FlowItem &it = set->items[keyed[r].second];
        *rhs -= it.k;
        rep.u += it.u;
        rep.v += it.v;
        *sigma += it.v;
        // The multiplier a stays 1, so write_cut still writes this flow's column; only its binary
        // coefficient moves to the first flow.
        it.cls = -1;
        it.k = 0;
      }
      // Two flows of 4 and 5 under lambda 6 have no binary coefficient alone, but merged to 9 they
      // get -3.
      rep.k = std::min(set->lambda - rep.u, 0.0);
      *rhs += rep.k;
      merged = 1;
    }
    p = q;
  }
  return merged;
}

int divbandb_flow_lift_cover(MipBnbContext *ctx, SeparationWorkspace *ws, FlowSet *set, double eps,
                             const int *col_gub, std::vector<int> *cut_cols,
                             std::vector<double> *cut_coefs, double *cut_rhs) {
  cut_cols->clear();
  cut_coefs->clear();
  double rhs = set->beta;
  // The merges leave summed capacities in the set while this reset revives the merged flows, so a
  // second call on the same set would sum them again.
  for (FlowItem &it : set->items) it.cls = 0, it.a = 0, it.k = 0;
  divbandb_flow_merge_minus(set);
  for (const FlowItem &it : set->items)
    if (in_minus(it)) rhs += it.u;
  Classes c = classify(set, eps, &rhs);
  if (divbandb_flow_merge_lminus(set, &c.sigma))
    c.h = smallest_capacity(*set, [](const FlowItem &it) { return it.cls == 1 && it.type < 0; });
  if (divbandb_flow_merge_plus(set, &c.sigma, &rhs))
    c.g = smallest_capacity(
        *set, [](const FlowItem &it) { return it.z && it.type > 0 && it.cls != -1 && it.k < 0; });
  FlowLifting lift;
  lift.beta = set->beta;
  lift.lambda = set->lambda;
  lift.eps = eps;
  big_capacities(set, &lift);
  const int ready = flow_lifting_breakpoints(&lift, c.g, c.h, c.sigma);
  // Returns before write_cut, so the workspace and *cut_rhs are untouched and the cut arrays are
  // empty.
  if (ready == kFlowLiftingFailed) return 0;
  // With any other status the unlifted cover inequality is still strengthened and written.
  if (ready == kFlowLiftingReady) lift_flows(set, lift, eps, &rhs);
  divbandb_flow_gub_minus(set, col_gub);
  divbandb_flow_gub_plus(set, col_gub);
  return write_cut(ctx, ws, *set, eps, rhs, cut_cols, cut_coefs, cut_rhs);
}
