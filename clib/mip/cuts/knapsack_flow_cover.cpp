// The knapsack flow cover cut (see knapsack_flow_cover.h). After the cover's weighting every
// flow is a non-negative item of a knapsack row: a flow with a negative coefficient a enters as
// |a| u - |a| x, which is at least |a| u (1 - y) when a binary y switches it (the binary
// complemented) and the distance to its upper bound otherwise, and beta rises by |a| u. The
// inequality is the flow cover inequality of that row with its binaries lifted, written back in
// the row's own variables.
#include "mip/cuts/knapsack_flow_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/flow_cover_common.h"
#include "mip/propagation/column_implied_bounds.h"
#include "mip/small_solvers/knapsack_solver.h"

namespace {

constexpr double kInfiniteBound = 1e28;
constexpr double kTargetTol = 1e-5;
constexpr double kImprovedBy = 1e-6;
constexpr int kMaxFlows = 100;
constexpr int kMaxKnapsackFlows = 50;
// How far a linked flow must stay below its binary's share of its bound to add to its weight.
constexpr double kFillShare = 0.9;

bool linkable_column(const SeparationWorkspace *ws, int j) {
  return ws->vub_link[j] > 0 && !(ws->col_marks[j] & kColMarkScaledBound);
}

double value_less_lower(const SeparationWorkspace *ws, const FlosPoint &pt, int j, int n) {
  if (j >= n) return flow_slack_value(pt.slacks, j - n);
  return pt.x[j] - ws->lower[j];
}

// One row entry as a flow: the reading of steps 1 to 5 of the flow set.
struct FlowSetReader {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const FlosPoint &pt;
  int n;
  FlosFlowSet *set;
  int links = 0, fractional = 0;

  // False when the row gives no flow set at all.
  bool read(int j, double a) {
    const bool slack = j >= n;
    double l = 0, u;
    if (slack) {
      if (flow_slack_negated(ctx, j - n, true)) a = -a;
      u = flow_slack_upper(ctx, j - n);
    } else {
      l = ws->lower[j];
      u = sepwork_vub_capacity(*ws, j);
    }
    if (a == 0) return true;
    const bool shifted = l != 0;
    if (shifted) {
      if (l <= kFlowNoLowerBound || linkable_column(ws, j)) return false;
      set->beta -= a * l;
      if (l == u) return true;
    }
    if (u >= kFlowHugeBound) {
      if (!slack && ctx->cuts.cut_node_depth == 0) {
        double il = l, iu = u;
        if (divbandb_implied_column_bounds(ctx, ws->lower, ws->upper, j, &il, &iu) &
            kImpliedUpperBetter)
          u = iu;
      }
      if (u >= kFlowHugeBound && a > 0) return true;
    }
    const bool flow_kind = !slack && (ws->vub_link[j] > 0 || bnb_int_index(ctx, j) >= 0);
    if (!flow_kind) {
      if (a > 0) return true;
      if (u < kFlowHugeBound) {
        set->beta -= a * (u - l);
        return true;
      }
    }
    int link = !slack && flow_is_binary(ctx, ws, j) ? j + 1 : 0;
    double cap;
    if (u >= kInfiniteBound) {
      if (a < 0) return false;
      cap = kFlowUnboundedCap;
    } else {
      cap = a * (u - l);
    }
    if (!slack && !shifted && !link && !linked_binary(j, u, &link)) return false;
    set->cols.push_back(j);
    set->links.push_back(link);
    set->coefs.push_back(a);
    set->caps.push_back(cap);
    return true;
  }

  // Step 5: the binary of a variable upper bound x_j <= u y. False when the point breaks a bound
  // for which a variable bound cut was derived.
  bool linked_binary(int j, double u, int *link) {
    const int k = ws->vub_link[j];
    if (k < 1 || k > n || (ws->col_marks[j] & kColMarkScaledBound) ||
        !flow_is_binary(ctx, ws, k - 1))
      return true;
    const double y = pt.x[k - 1];
    if ((ctx->lpdata.col_flags[j] & kColBoundCutMade) && pt.x[j] - (u + 1) * pt.eps > y * u)
      return false;
    *link = k;
    ++links;
    if (y > pt.eps && y < 1 - pt.eps) ++fractional;
    return true;
  }
};

// The cover's weighting, step 1 and 2: flows with a negative coefficient turned into
// non-negative items (beta raised by their capacity), the weight of each item.
struct CoverWeights {
  std::vector<double> w;
  double c_min = 0, linked_total = 0;
  int integral_caps = 0;
};

CoverWeights weigh_flows(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                         FlosFlowSet *set) {
  const int n = ctx->lpdata.col_count, t = set->count();
  CoverWeights cw;
  cw.w.assign(t, 0.0);
  bool have_min = false;
  for (int i = 0; i < t; ++i) {
    double &cap = set->caps[i];
    const double a = set->coefs[i];
    if (set->links[i] > 0) {
      const double y = value_less_lower(ws, pt, set->links[i] - 1, n);
      if (a < 0) {
        set->beta -= cap;
        cap = -cap;
        cw.w[i] = std::clamp(y, 0.0, 1.0);
      } else {
        cw.w[i] = std::clamp(1 - y, 0.0, 1.0);
      }
      cw.c_min = have_min ? std::min(cw.c_min, cap) : cap;
      have_min = true;
      cw.linked_total += cap;
    } else {
      double v = value_less_lower(ws, pt, set->cols[i], n);
      if (a < 0) {
        set->beta -= cap;
        cap = -cap;
        v = cap / std::fabs(a) - v;
      }
      cw.w[i] = std::fabs(a) * v;
    }
    if (std::fabs(cap - std::round(cap)) <= ctx->settings.zero_tol) ++cw.integral_caps;
  }
  if (cw.c_min == 0) return cw;
  const double o = cw.c_min > 1 ? cw.c_min + 0.5 : 1;
  for (int i = 0; i < t; ++i) {
    const int j = set->cols[i], link = set->links[i];
    if (link == 0) {
      cw.w[i] /= o;
      continue;
    }
    if (set->coefs[i] <= 0 || link == j + 1 || j >= n) continue;
    const double f = pt.x[j] - ws->lower[j];
    const double y = value_less_lower(ws, pt, link - 1, n);
    if (f < kFillShare * sepwork_vub_capacity(*ws, j) * y)
      cw.w[i] += (y * set->caps[i] - set->coefs[i] * f) / o;
  }
  return cw;
}

// The cover by knapsack: the least weight of items whose capacities reach the target.
bool knapsack_cover(MipBnbContext *ctx, const FlosFlowSet &set, const CoverWeights &cw,
                    double target, std::vector<char> *in_cover) {
  const int t = set.count();
  std::vector<double> weights(set.caps), chosen(t, 0.0);
  const int room = 2 * t + 4096;
  std::vector<double> dwork(room);
  std::vector<int> iwork(room);
  double objective = 0;
  int status = 0;
  const int rc = knapsolve_knapsack(
      ctx->model, -1, t, weights.data(), target, cw.w.data(), nullptr, chosen.data(), dwork.data(),
      iwork.data(), room, room, &objective, &status, -2.0, ctx->settings.zero_tol,
      ctx->cuts.bound_round_tol, ctx->settings.inttol, PackedTimeStamp{});
  if (rc != 0 || status != kKnapsackSolved) return false;
  for (int i = 0; i < t; ++i) (*in_cover)[i] = chosen[i] > 0.5;
  return true;
}

// Steps 3 to 5 of the cover: the target, the greedy walk and, where the greedy cover is not
// clearly good, the knapsack. False when there is no cover.
bool choose_cover(MipBnbContext *ctx, const FlosPoint &pt, const FlosFlowSet &set,
                  const CoverWeights &cw, std::vector<char> *in_cover) {
  const int t = set.count();
  const double beta = set.beta;
  const double target =
      divbandb_flos_cover_target(beta, cw.integral_caps == t, ctx->settings.zero_tol);
  if (target <= kTargetTol || cw.linked_total - kTargetTol <= target) return false;
  if (t <= 1 || t > kMaxFlows) return false;
  std::vector<CutFkeyKeyRecord> records(t);
  for (int i = 0; i < t; ++i) {
    const double cap = set.caps[i];
    records[i] = {i, static_cast<float>(cap > 0 ? cw.w[i] / cap : kFlowUnboundedCap), -cap};
  }
  std::qsort(records.data(), t, sizeof(CutFkeyKeyRecord), divbandb_cmp_fkey_asc_key_desc);
  const double tol = ctx->cuts.bound_round_tol;
  double total = 0, weight = 0;
  int p = 0;
  while (p < t && target - tol > total + set.caps[records[p].index]) {
    total += set.caps[records[p].index];
    weight += cw.w[records[p].index];
    ++p;
  }
  if (p == t) return false;
  const int k = records[p].index;
  const double share = (target - total) / set.caps[k];
  if (share >= 1 - tol || weight + cw.w[k] < 1 - pt.min_score) {
    for (int q = 0; q <= p; ++q) (*in_cover)[records[q].index] = 1;
    return true;
  }
  return t <= kMaxKnapsackFlows && knapsack_cover(ctx, set, cw, target, in_cover);
}

// What step 1 of the coefficient routine finds: the lifting's big capacities and thresholds.
struct FlosClasses {
  std::vector<char> marked;  // linked negative flows in the cover that a binary term replaces
  FlowLifting lift;
  double g = kFlowUnboundedCap, o = kFlowUnboundedCap, sigma = 0;
};

FlosClasses classify_flows(MipBnbContext *ctx, const FlosPoint &pt, const FlosFlowSet &set,
                           const std::vector<char> &in_cover, double lambda) {
  const int t = set.count();
  FlosClasses fc;
  fc.marked.assign(t, 0);
  fc.lift.beta = set.beta;
  fc.lift.lambda = lambda;
  fc.lift.eps = pt.eps;
  std::vector<double> candidates;
  std::vector<char> taken;
  const double tol = ctx->cuts.bound_round_tol;
  for (int i = 0; i < t; ++i) {
    const int j = set.cols[i], link = set.links[i];
    const double c = set.caps[i], a = set.coefs[i];
    const bool own = link == j + 1;
    if (link > 0 && a < 0) fc.lift.beta += c;
    if (in_cover[i] && (link == 0 || own || a >= 0)) {
      if (c > lambda + pt.eps)
        fc.g = std::min(fc.g, c);
      else
        fc.sigma += c;
      candidates.push_back(c);
    } else if (link > 0 && a < 0 && !own) {
      if (in_cover[i] && -a * pt.x[j] - tol > lambda * pt.x[link - 1]) {
        fc.marked[i] = 1;
        fc.o = std::min(fc.o, c);
        candidates.push_back(c);
      } else {
        fc.sigma += c;
      }
    }
  }
  taken.assign(candidates.size(), 0);
  std::vector<int> picked;
  flow_pick_big_capacities(candidates, &taken, lambda, pt.eps, &picked);
  for (int q : picked) fc.lift.big.push_back(candidates[q]);
  return fc;
}

// Step 6: a binary of the row as a flow of its own.
double write_own_binary(const FlowLifting &lift, double eps, double c, double a, bool in_cover,
                        double *constant) {
  if (in_cover) {
    const double v = std::max(c - lift.lambda, 0.0);
    *constant -= a >= 0 ? v : c;
    return a >= 0 ? c - v : v - c;
  }
  const double f = divbandb_flow_lift_value(lift, c);
  if (f < eps) return 0;
  if (a >= 0) return f;
  *constant -= f;
  return -f;
}

}  // namespace

double divbandb_flos_cover_target(double beta, bool integral_caps, double zero_tol) {
  const bool integral = integral_caps && std::fabs(beta) < kFlowHugeBound &&
                        std::fabs(beta - std::round(beta)) <= zero_tol;
  return integral ? 1 + beta : beta + kTargetTol * (std::fabs(beta) + 1);
}

int divbandb_implied_column_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int j, double *out_lower, double *out_upper) {
  *out_lower = lower[j];
  *out_upper = upper[j];
  ColumnBoundQuery q;
  q.column = j;
  q.lower = lower;
  q.upper = upper;
  q.lo = lower[j];
  q.up = upper[j];
  const bool integer = bnb_int_index(ctx, j) >= 0;
  q.lo_finite = integer ? q.lo >= -2147483646.0 : q.lo > -kInfiniteBound;
  q.up_finite = integer ? q.up <= 2147483645.0 : q.up < kInfiniteBound;
  ColumnImpliedBounds b;
  b.implied_lower = q.lo;
  b.implied_upper = q.up;
  bandb_column_implied_bounds(ctx, q, 0, bandb_column_length(ctx, j), bandb_column_rows(ctx, j),
                              bandb_column_values(ctx, j), &b);
  bandb_column_bound_from_row(ctx, q, &b);
  int result = 0;
  if (b.found_upper && b.implied_upper < upper[j] - kImprovedBy) {
    *out_upper = b.implied_upper;
    result |= kImpliedUpperBetter;
  }
  if (b.found_lower && b.implied_lower > lower[j] + kImprovedBy) {
    *out_lower = b.implied_lower;
    result |= kImpliedLowerBetter;
  }
  return result;
}

int divbandb_flos_flow_set(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                           int nnz, int direction, double rhs, const int *cols, const double *coefs,
                           CutCandidate *cand) {
  const double s = direction < 0 ? -1.0 : 1.0;
  FlosFlowSet set;
  set.beta = s * rhs;
  FlowSetReader reader{ctx, ws, pt, ctx->lpdata.col_count, &set};
  for (int k = 0; k < nnz; ++k)
    if (!reader.read(cols[k], s * coefs[k])) return 0;
  if (reader.links == 0 || reader.fractional == 0) return 0;
  return divbandb_flos_cover(ctx, ws, pt, &set, cand);
}

int divbandb_flos_cover(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                        FlosFlowSet *set, CutCandidate *cand) {
  const int n = ctx->lpdata.col_count, t = set->count();
  if (t <= 1 || t > kMaxFlows) return 0;
  const CoverWeights cw = weigh_flows(ctx, ws, pt, set);
  std::vector<char> in_cover(t, 0);
  if (!choose_cover(ctx, pt, *set, cw, &in_cover)) return 0;
  double covered = 0;
  for (int i = 0; i < t; ++i)
    if (in_cover[i]) covered += set->caps[i];
  const double lambda = covered - set->beta;
  if (lambda <= kTargetTol) return 0;
  std::vector<int> cut_cols;
  std::vector<double> cut_coefs;
  double cut_rhs = 0;
  if (!divbandb_flos_coefficients(ctx, ws, pt, *set, in_cover, lambda, &cut_cols, &cut_coefs,
                                  &cut_rhs))
    return 0;
  int kept = 0;
  double violation = -cut_rhs;
  for (size_t p = 0; p < cut_cols.size(); ++p) {
    const int j = cut_cols[p];
    double a = cut_coefs[p];
    if (flow_is_binary(ctx, ws, j)) ws->vub_link[j] = 0;
    if (a == 0) continue;
    if (j >= n && flow_slack_negated(ctx, j - n, true)) a = -a;
    violation += a * (j < n ? pt.x[j] : (pt.slacks ? pt.slacks[j - n] : 0.0));
    cut_cols[kept] = j;
    cut_coefs[kept++] = a;
  }
  if (!(violation > pt.min_score)) return 0;
  return cutgen_check_cut(cand, 1, kept, cut_cols.data(), cut_coefs.data(), cut_rhs, "FLOS",
                          violation, pt.min_score, ctx->settings.zero_tol, ctx->settings.inttol,
                          ws->lower, ws->upper, pt.x, nullptr, n, 1, ctx);
}

int divbandb_flos_coefficients(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                               const FlosFlowSet &set, const std::vector<char> &in_cover,
                               double lambda, std::vector<int> *cut_cols,
                               std::vector<double> *cut_coefs, double *cut_rhs) {
  const int n = ctx->lpdata.col_count, t = set.count();
  FlosClasses fc = classify_flows(ctx, pt, set, in_cover, lambda);
  if (flow_lifting_breakpoints(&fc.lift, fc.g, fc.o, fc.sigma) != kFlowLiftingReady) return 0;
  cut_cols->clear();
  cut_coefs->clear();
  FlowCutWriter cut{ws, n, cut_cols, cut_coefs};
  double rhs = set.beta, constant = 0;
  const double tol = ctx->cuts.bound_round_tol, eps = pt.eps;
  for (int i = 0; i < t; ++i) {
    const int j = set.cols[i];
    if (set.links[i] != j + 1) continue;
    cut.add(j, write_own_binary(fc.lift, eps, set.caps[i], set.coefs[i], in_cover[i], &constant));
  }
  for (int i = 0; i < t; ++i) {
    const int j = set.cols[i], link = set.links[i];
    const double c = set.caps[i], a = set.coefs[i];
    const double l = j < n ? ws->lower[j] : 0.0;
    if (link == j + 1) continue;
    if (link == 0) {
      if (!in_cover[i]) continue;
      if (a < 0) constant -= c;
      cut.add(j, a);
      rhs += a * l;
      continue;
    }
    const int y = link - 1;
    if (a < 0) {
      rhs -= c;
      if (!in_cover[i]) {
        constant += c;
        const double f = divbandb_flow_lift_value(fc.lift, c);
        if (f > eps) {
          cut.add(y, -f);
          constant -= f;
        }
      } else if (-a * (pt.x[j] - l) - tol > lambda * pt.x[y]) {
        cut.add(y, -lambda);
      } else {
        cut.add(j, a);
        rhs += a * l;
      }
      continue;
    }
    // A flow of positive coefficient outside the cover gets no term, nor does its binary: the
    // inequality holds without them, and they are not lifted as the lifted flow cover lifts its
    // flows outside the cover.
    if (!in_cover[i]) continue;
    cut.add(j, a);
    rhs += a * l;
    if (c - lambda > ctx->settings.zero_tol) {
      cut.add(y, -(c - lambda));
      constant -= c - lambda;
    }
  }
  cut.clear_marks();
  *cut_rhs = rhs + constant;
  return 1;
}
