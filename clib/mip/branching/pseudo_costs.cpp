// Pseudo-costs and candidate scores (see pseudo_costs.h).
#include "mip/branching/pseudo_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/branching/branching_family.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Doubles as the distance used when there is no reference objective and as the upper limit of
// every cap, so comparisons against it stay in float.
constexpr float kNone = 1e20f;
// A column with this flag gets 0.5 added to both its branching distances in bnb_candidate_scores;
// its fractionality v is left as it is.
constexpr int kColPlusHalf = 0x800;
constexpr int kColNonlinearRow = 0x10;

// Write target for integer columns beyond int_stat_flags. int_flags zeroes it at each such call,
// so these columns always read as unobserved and what is written for them is dropped.
uint8_t no_flags = 0;

uint8_t &int_flags(MipBnbContext *ctx, int k) {
  auto &f = ctx->ipdata.int_stat_flags;
  if (k < static_cast<int>(f.size())) return f[k];
  no_flags = 0;
  return no_flags;
}

// The reference objective: the incumbent, else a user cutoff, else none (1e30).
double reference_objective(const MipBnbContext *ctx) {
  // The value is in the internal sense, the one of best_bound and the node bounds: the user's
  // cutoff is multiplied by obj_sign to match, so callers can subtract it from a bound directly.
  if (ctx->outcome.mip_status == 3) return ctx->incumbent.incumbent_obj;
  if (ctx->incumbent.usecutoffobj) return ctx->incumbent.cutoffobj * ctx->lpdata.obj_sign;
  return 1e30;
}

// Kind 1 or 2: the pseudo-cost of the branch direction.
void update_pseudo_cost(MipBnbContext *ctx, const BnbNode &n, const BnbNode &p, int outcome) {
  const int index = n.change.index;
  // A negative index encodes the column as -1 - j, which keeps column 0 distinguishable: -1 stands
  // for column 0 and -5 for column 4.
  const int j = index < 0 ? -1 - index : index;
  const int k = bnb_int_index(ctx, j);
  if (k < 0) return;
  const bool up = n.change.kind == kChangeIntLower;
  const double m = reference_objective(ctx);
  const bool has_m = m < 1e30;
  // Two gaps are kept: h from the global best bound, used for outcome -1, and l from the parent's
  // bound, used to scale a measured step.
  const float h = has_m ? static_cast<float>(std::fabs(ctx->bounds.best_bound - m)) : kNone;
  float cap = bnb_pscost_cap(ctx);
  const float l = has_m ? static_cast<float>(std::fabs(p.bound - m)) : kNone;
  const uint8_t bit = up ? kIntUpObserved : kIntDownObserved;
  uint8_t &flags = int_flags(ctx, k);
  const bool first = !(flags & bit);
  float w = static_cast<float>(ctx->branch.pscost_avg_weight);
  float t = 0, e = 0, o = 1;
  // The first result in a direction is taken from the bounds whatever the outcome; later on,
  // outcome -1 goes to the else branch, which raises the cost without using the step.
  if (first || outcome != -1) {
    if (first) {
      // Returns before the flag is set, so the direction stays unobserved and the next result
      // still counts as its first.
      if (outcome == -1 && !has_m) return;
      if (outcome == -1 && n.depth <= 10) cap *= 2;
      // Full weight makes the blend at the end reduce to t, which discards the initial value that
      // bandb_init_pseudocosts put there.
      w = 1;
      flags |= bit;
    }
    const double step = n.bound - p.bound;
    // Keeps the divisor positive when the recorded fraction is zero or tiny.
    const double frac = std::max(1e-5, static_cast<double>(n.branch_frac));
    const double scale = std::fabs(m) + 1;
    // With a gap above 1% of the reference, the step counts as a share of the parent's gap, scaled
    // by the cap. For best bound and parent bound 100, reference 110, step 2 and fraction 0.5, the
    // cap is 10000 and t = 10000 * 2 / 10 / 0.5 = 4000. A nearly closed gap is not divided by, as
    // the quotient would explode.
    if (has_m && l > 0.01 * scale)
      t = static_cast<float>(cap * step / l / frac);
    else if (has_m && l < 1e-6 * scale)
      t = static_cast<float>(10 * step / frac);
    else
      t = static_cast<float>(step / frac);
    // A measured degradation feeds the same pseudo-cost a strong-branching child feeds, so it
    // counts as much toward the pseudo-cost being trusted.
    std::vector<int> &observed = ctx->ipdata.int_stats[up ? 0 : 1];
    if (k < static_cast<int>(observed.size())) ++observed[k];
  } else {
    // Here t stays 0 and the old cost grows by e instead, doubled when the column's range is at
    // most 20. With w = 0.25, e = 10, an old cost of 6 and a binary column, the new cost is 0.75 *
    // 16 * 2 = 24, before the cap.
    e = has_m ? h : static_cast<float>(std::fabs(n.bound) / 10 + 1);
    // Widened to 64 bits because the difference of two int bounds can overflow an int.
    const int64_t range = int64_t{ctx->ipdata.int_upper[k]} - ctx->ipdata.int_lower[k];
    o = range <= 20 ? 2.0f : 1.0f;
  }
  if (t < -1e-8f) t = 0;
  // The history gets the raw observation t, before blending and capping, and therefore a 0 for a
  // repeated outcome -1.
  bnb_push_last_observation(ctx, k, up, t);
  float &pc = up ? bnb_pscost_up(ctx, k) : bnb_pscost_down(ctx, k);
  pc = std::min(cap, ((1 - w) * (e + pc) + w * t) * o);
}

// Kind 6: the side score of a set-packing row split.
void update_pack_score(MipBnbContext *ctx, const BnbNode &n, const BnbNode &p, int outcome) {
  // The index encodes row and side together as -1 - r, with the row count added to r for side b.
  // With 100 rows, -8 is row 7 on side a and -108 is row 7 on side b. A nonnegative index gives a
  // negative r and is ignored.
  int r = -1 - n.change.index;
  const int rows = ctx->lpdata.row_count;
  const bool side_b = r >= rows;
  if (side_b) r -= rows;
  if (r < 0 || r >= static_cast<int>(ctx->branch.row_pack_slot.size())) return;
  // Slots are stored plus one, so 0 means that the row has no score and becomes -1 here.
  const int s = ctx->branch.row_pack_slot[r] - 1;
  if (s < 0 || s >= static_cast<int>(ctx->branch.pack_flags.size()) ||
      s >= static_cast<int>(ctx->branch.pack_score_a.size()) ||
      s >= static_cast<int>(ctx->branch.pack_score_b.size()))
    return;
  const double m = reference_objective(ctx);
  const bool has_m = m < 1e30;
  const float g = has_m ? static_cast<float>(std::fabs(n.bound - m)) : kNone;
  const float cap = bnb_pscost_cap(ctx);
  const uint8_t bit = side_b ? 2 : 1;
  float &score = side_b ? ctx->branch.pack_score_b[s] : ctx->branch.pack_score_a[s];
  float t = static_cast<float>(n.bound - p.bound);
  // The first observation of a side is stored as the plain bound change, neither blended nor
  // capped. As for columns, outcome -1 without a reference leaves the side unobserved.
  if (!(ctx->branch.pack_flags[s] & bit)) {
    if (outcome == -1 && !has_m) return;
    ctx->branch.pack_flags[s] |= bit;
    score = t < -1e-8f ? 0 : t;
    return;
  }
  float e = 0;
  // A repeated outcome -1 has no usable step; the node's own gap to the reference is added to the
  // old score instead, which raises it when that gap is large enough to outweigh the factor 1 - w.
  if (outcome == -1) {
    t = 0;
    e = g;
  }
  if (t < -1e-8f) t = 0;
  const float w = static_cast<float>(ctx->branch.pscost_avg_weight);
  score = std::min(cap, (1 - w) * (e + score) + w * t);
}

}  // namespace

// The column must be an integer column: its index s.k is used unchecked for the cost arrays here
// and for the bounds in the callers.
CandidateScores bnb_candidate_scores(MipBnbContext *ctx, int column, double frac,
                                     bool signed_distances) {
  CandidateScores s{};
  if (signed_distances) {
    // A negative fraction is measured from the integer above: -0.3 gives a down distance of 0.7
    // and an up distance of 0.3, while +0.3 gives 0.3 and 0.7.
    s.down_dist = frac > 0 ? frac : 1 - std::fabs(frac);
    s.up_dist = frac > 0 ? 1 - frac : std::fabs(frac);
  } else {
    s.down_dist = frac;
    s.up_dist = 1 - frac;
  }
  const auto &cf = ctx->lpdata.col_flags;
  if (column < static_cast<int>(cf.size()) && (cf[column] & kColPlusHalf)) {
    s.down_dist += 0.5;
    s.up_dist += 0.5;
  }
  s.k = bnb_int_index(ctx, column);
  // b and c estimate the objective change of the down and the up child: cost per unit times the
  // distance to be moved. mx and mn are the larger and smaller of the two.
  s.b = bnb_pscost_down(ctx, s.k) * s.down_dist;
  s.c = bnb_pscost_up(ctx, s.k) * s.up_dist;
  s.mx = std::max(s.b, s.c);
  s.mn = std::min(s.b, s.c);
  // Distance to the nearest integer, the same for either sign of frac and at most 0.5 for a
  // fraction within -1..1.
  s.v = std::min(std::fabs(frac), 1 - std::fabs(frac));
  return s;
}

// Weight of the larger of the two side estimates (mx) in the scores, whatever the setting's name
// suggests; bnb_pscost_weight_min supplies the weight of the smaller one.
double bnb_pscost_weight_max(const MipBnbContext *ctx) {
  return ctx->settings.pseudo_cost_down;
}

double bnb_pscost_weight_min(const MipBnbContext *ctx) {
  return ctx->settings.pseudo_cost_up;
}

// The scores of such columns are multiplied by 0.9995, so that between near-equal candidates one
// of another class is preferred.
bool bnb_column_class_three_or_four(const MipBnbContext *ctx, int j) {
  const int c = col_class(ctx, j);
  return c == 3 || c == 4;
}

namespace {

int most_fractional(MipBnbContext *ctx, int count, const int *columns, const double *fracs) {
  int best = 0;
  double best_v = 0, best_s = 0;
  for (int p = 0; p < count; ++p) {
    const CandidateScores s = bnb_candidate_scores(ctx, columns[p], fracs[p], true);
    const double score = bnb_column_class_three_or_four(ctx, columns[p]) ? s.mn * 0.9995 : s.mn;
    // Fractionality decides when it differs by more than about 5%, otherwise the smaller side
    // estimate does. Against a best v of 0.40, 0.43 wins outright, 0.39 wins only with a better
    // score and 0.38 loses. Since the margin is relative to the current best, the pick can depend
    // on the candidates' order.
    if (p == 0 || s.v > 1.05 * best_v || (best_v < 1.05 * s.v && best_s < score)) {
      best = p;
      best_v = s.v;
      best_s = score;
    }
  }
  return best;
}

// The pick's score of candidate p.
double pick_score(MipBnbContext *ctx, int column, double frac, int floor, double z, int depth) {
  const CandidateScores s = bnb_candidate_scores(ctx, column, frac, true);
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx), w = std::max(a, b);
  const double inc = ctx->incumbent.incumbent_obj, bb = ctx->bounds.best_bound;
  // z comes in the model's sense; the sign brings it to that of incumbent_obj and best_bound.
  const double sz = ctx->lpdata.obj_sign * z;
  double c = 1e30, q = 1;
  if (inc < 1e30) {
    c = std::fabs(sz - inc) + ctx->bounds.obj_step;
    q = c / (std::fabs(inc) + 1);
  }
  const int64_t lb = ctx->ipdata.int_lower[s.k], ub = ctx->ipdata.int_upper[s.k];
  int64_t r = ub - lb;
  // The two distances add up to r, so both reach r / 2 only when floor is the exact middle: in
  // 0..10, floor 5 halves the range to 5 and floor 4 leaves it at 10.
  if (r > 1 && floor - lb >= r / 2.0 && ub - floor >= r / 2.0) r /= 2;
  const double root_r = std::sqrt(static_cast<double>(std::max<int64_t>(r, 1)));
  const int rule = ctx->branch.pseudocost_rule;
  // Rules 1 and 2 stop at the weighted sum, with fractionality weighing far less; the bonuses and
  // multipliers below belong to the other rules.
  if (rule == 1 || rule == 2) return a * s.mx + s.v * w / (100 * root_r) + b * s.mn;
  double score = a * s.mx + 0.48 * w / root_r * s.v + b * s.mn;
  if (s.mn > (std::fabs(bb) + 1) * 1e-5) score *= 1.0005;
  if (rule == 0 || rule == 3) {
    // Once the larger side is a noticeable part of the gap c, its lead over the smaller side is
    // weighed against the gap. For c = 10, mn = 2 and mx = 8, l is 6: 6a is taken back from the 8a
    // given above and b * 0.75 * 8 * 6 / 10 = 3.6b is added.
    if (q > 1e-5 && c < 1e30 && s.mx > c / 10) {
      const double x = std::min(s.mx, c);
      const double l = std::max(x - s.mn, 0.0);
      score += b * 0.75 * x * l / c - l * a;
    }
    // Near the top of the tree, while the relaxation still sits at the global bound, candidates
    // whose smaller side also moves the objective gain extra, quadratically up to the gap.
    if (q > 1e-4 && std::fabs(sz - bb) < (std::fabs(bb) + 1) * 1e-5 && depth <= 10) {
      const double mc = std::min(s.mn, c);
      score += b * 0.1 * mc * mc / c;
    }
  }
  const double half = (s.b + s.c) / 2;
  // Rewards balanced estimates. Sides of 2 and 9 average 5.5 and both exceed 1.1, so the bonus
  // applies; with 1 and 10 it does not. Two zero estimates fail the strict test.
  if (s.b > 0.2 * half && s.c > 0.2 * half) score += b * half;
  if (bnb_column_class_three_or_four(ctx, column)) score *= 0.9995;
  // The fractionality is judged relative to the size of the value: at floor 999 it must exceed
  // 0.005, and at floor 99999 the limit of 0.5 can no longer be exceeded.
  if (s.v > std::fabs(floor + 1.0) * 5e-6) score *= 50;
  return score;
}

// Multiplier for a candidate's score by the distance of its relaxation value from the reference
// point: the further the two disagree, the earlier the column is branched on.
double reference_factor(double distance) {
  if (distance > 0.5) return 30;
  if (distance > 0.25) return 8;
  if (distance > 0.1) return 6;
  if (distance > 0.01) return 4;
  if (distance > 0.001) return 2;
  if (distance > 1e-4) return 1.5;
  return 1;
}

// Sorts positions start..count-1 by descending score, ties by ascending position.
void write_order(std::vector<std::pair<double, int>> &scored, int count, int start, int *order) {
  // Breaking ties by position makes the order total, so the unstable sort still gives a
  // reproducible ranking. The scored list must hold exactly the positions from start on, or order
  // is filled incompletely or overrun.
  std::sort(scored.begin(), scored.end(), [](const auto &l, const auto &r) {
    return l.first != r.first ? l.first > r.first : l.second < r.second;
  });
  for (int p = 0; p < start && p < count; ++p) order[p] = p;
  for (size_t t = 0; t < scored.size(); ++t) order[start + static_cast<int>(t)] = scored[t].second;
}

void rank_full(MipBnbContext *ctx, int count, const int *columns, const double *fracs,
               const int *floors, double z, int start, int *order) {
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx), w = std::max(a, b);
  // Both objectives are in the model's sense here. The lower limit keeps the divisions by g finite
  // when the relaxation meets the incumbent.
  const double g = std::max(std::fabs(z - ctx->incumbent.incumbent_user_obj), 1e-4);
  const double bb = ctx->bounds.best_bound;
  const MipSolution *mip = ctx->model ? ctx->model->mip_solution : nullptr;
  const double *reference = mip ? mip->x : nullptr;
  std::vector<std::pair<double, int>> scored;
  for (int p = start; p < count; ++p) {
    const CandidateScores s = bnb_candidate_scores(ctx, columns[p], fracs[p], false);
    double score = 0.48 * w * std::min(s.down_dist, s.up_dist) + a * s.mx + b * s.mn;
    // Beyond a tenth of the gap the linear term a * mx is cancelled and replaced by a quadratic
    // one: with g = 10 and mx = 4, 4a becomes b * 0.75 * 16 / 10 = 1.2b.
    if (g / 10 < s.mx) score += b * 0.75 * s.mx * s.mx / g - a * s.mx;
    if (std::fabs(ctx->lpdata.obj_sign * z - bb) < (std::fabs(bb) + 1) * 1e-5)
      score += 5 * s.mn * s.mn / g * w;
    const double half = (s.b + s.c) / 2;
    if (s.b > 0.2 * half && s.c > 0.2 * half && w > 0) score += 18.75 * half / w;
    if (std::fabs(floors[p] + 1.0) * 5e-6 < s.v / 100) score *= 18.75;
    if (bnb_column_class_three_or_four(ctx, columns[p])) score *= 0.9995;
    if (reference) {
      const double u = reference[columns[p]];
      // Where the stored solution lies above the column's lower bound, the factor is 2 - v, which
      // favours nearly integral values; at the lower bound it is 1 + v, which favours fractional
      // ones. For v = 0.3 these are 1.7 and 1.3.
      if (u > ctx->ipdata.int_lower[s.k] + 0.5) {
        if (1 - s.v >= 0.001) score *= 2 - s.v;
      } else if (u < ctx->ipdata.int_upper[s.k] - 0.5 && s.v >= 0.001) {
        score *= 1 + s.v;
      }
    }
    scored.emplace_back(score, p);
  }
  write_order(scored, count, start, order);
}

}  // namespace

// int_obj_cost holds the up costs and int_obj_cost_copy the down costs; the second is no copy of
// the first. The index is not checked in either accessor.
float &bnb_pscost_up(MipBnbContext *ctx, int k) {
  return ctx->ipdata.int_obj_cost[k];
}

float &bnb_pscost_down(MipBnbContext *ctx, int k) {
  return ctx->ipdata.int_obj_cost_copy[k];
}

float bnb_pscost_cap(const MipBnbContext *ctx) {
  const double m = reference_objective(ctx);
  if (m >= 1e30) return kNone;
  // The cap follows the global gap: a best bound of 100 and a reference of 102.5 give 2500. It
  // shrinks as the gap closes, so a later update can lower a cost that was stored under a larger
  // cap.
  return std::min(kNone, 1000 * static_cast<float>(std::fabs(ctx->bounds.best_bound - m)));
}

int &bnb_sb_count_up(MipBnbContext *ctx, int k) {
  return ctx->ipdata.int_stats[0][k];
}

int &bnb_sb_count_down(MipBnbContext *ctx, int k) {
  return ctx->ipdata.int_stats[1][k];
}

void bnb_push_last_observation(MipBnbContext *ctx, int k, bool up, float t) {
  std::vector<float> &last = up ? ctx->branch.pscost_up_last : ctx->branch.pscost_down_last;
  if (k < 0 || 2 * static_cast<size_t>(k) + 1 >= last.size()) return;
  // Each integer column owns two entries, the older observation at 2k and the newest at 2k + 1,
  // with -1 for empty. Pushing 3 and then 5 gives (-1, 3) and then (3, 5); an empty entry is not
  // shifted.
  if (last[2 * k + 1] >= 0) last[2 * k] = last[2 * k + 1];
  last[2 * k + 1] = t;
}

void bandb_init_pseudocosts(MipBnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  const size_t size = ip.int_obj_cost.size();
  // Without cost arrays of sufficient size nothing is initialised, and the counts and histories
  // keep their state as well.
  if (size < static_cast<size_t>(ip.int_col_count) || ip.int_obj_cost_copy.size() < size) return;
  for (std::vector<int> &count : ip.int_stats) count.assign(size, 0);
  ctx->branch.pscost_up_last.assign(2 * size, -1.0f);
  ctx->branch.pscost_down_last.assign(2 * size, -1.0f);
  const BnbReducedCostData &rc = ctx->rcdata;
  const std::vector<double> &dj = ctx->relax.snapshot.dj;
  for (int k = 0; k < ip.int_col_count; ++k) {
    const int j = ip.int_col_list[k];
    // Valid reduced-cost data comes first, then the magnitude of the relaxation's dj for both
    // directions. A column covered by neither keeps the costs it has.
    if (rc.rc_data_valid && static_cast<size_t>(j) < rc.rc_up_cost.size() &&
        static_cast<size_t>(j) < rc.rc_down_cost.size()) {
      bnb_pscost_down(ctx, k) = std::fabs(rc.rc_up_cost[j]);
      bnb_pscost_up(ctx, k) = std::fabs(rc.rc_down_cost[j]);
    } else if (static_cast<size_t>(j) < dj.size()) {
      bnb_pscost_down(ctx, k) = bnb_pscost_up(ctx, k) = static_cast<float>(std::fabs(dj[j]));
    }
  }
}

void node_update_branch_scores(int node, MipBnbContext *ctx, int outcome) {
  const BnbNode &n = ctx->tree.pool.nodes[node];
  // The root has no parent bound to measure a change against.
  if (n.parent < 0) return;
  const BnbNode &p = ctx->tree.pool.nodes[n.parent];
  switch (n.change.kind) {
    case kChangeIntUpper:
    case kChangeIntLower:
      update_pseudo_cost(ctx, n, p, outcome);
      return;
    case kChangeFixingsOnly:
      update_pack_score(ctx, n, p, outcome);
      return;
    default:
      return;
  }
}

int node_pick_by_pscost(MipBnbContext *ctx, int count, const int *columns, const double *fracs,
                        const int *floors, const double *reference, double z, int depth) {
  if (count <= 0) return -1;
  // Branch rule 2 ignores both the reference point and the depth.
  if (ctx->settings.branchrule == 2) return most_fractional(ctx, count, columns, fracs);
  int best = -1;
  double best_score = 0;
  for (int p = 0; p < count; ++p) {
    double score = pick_score(ctx, columns[p], fracs[p], floors[p], z, depth);
    if (reference)
      score *= reference_factor(std::fabs(fracs[p] + floors[p] - reference[columns[p]]));
    // Binaries occupy the first bin_count integer indices. On an equal score a binary replaces the
    // current best, while another integer column does not.
    const bool binary = bnb_int_index(ctx, columns[p]) < ctx->ipdata.bin_count;
    if (best < 0 || score > best_score || (score == best_score && binary)) {
      best = p;
      best_score = score;
    }
  }
  return best;
}

void node_rank_candidates(MipBnbContext *ctx, int count, const int *columns, const double *fracs,
                          const int *floors, double z, int plain, int start, int *order) {
  const int rule = ctx->branch.pseudocost_rule;
  // The full ranking divides by the gap to the incumbent and so needs one; a nonzero plain or
  // another rule selects the basic ranking.
  if (ctx->outcome.mip_status == 3 && plain == 0 && (rule == 0 || rule == 3)) {
    rank_full(ctx, count, columns, fracs, floors, z, start, order);
    return;
  }
  // Without an incumbent the gap becomes 1, which leaves the estimates in the basic ranking
  // unscaled.
  const double g = ctx->outcome.mip_status == 3
                       ? std::max(std::fabs(z - ctx->incumbent.incumbent_user_obj), 1e-4)
                       : 1.0;
  node_rank_candidates_basic(ctx, count, columns, fracs, floors, g, start, order);
}

void node_rank_candidates_basic(MipBnbContext *ctx, int count, const int *columns,
                                const double *fracs, const int *floors, double g, int start,
                                int *order) {
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx), w = std::max(a, b);
  const int rule = ctx->branch.pseudocost_rule;
  double f = 1;
  std::vector<std::pair<double, int>> scored;
  for (int p = start; p < count; ++p) {
    const int j = columns[p];
    const CandidateScores s = bnb_candidate_scores(ctx, j, fracs[p], false);
    const double t =
        (ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0) * ctx->lpdata.obj_sign;
    // Half the objective change over the distance on the side chosen by the sign of t, never
    // negative for distances that are not: t = 4 with a down distance of 0.25 gives 0.5, t = -4
    // with an up distance of 0.75 gives 1.5.
    double pen = t >= 0 ? 0.5 * s.down_dist * t : -0.5 * t * s.up_dist;
    if (col_flags(ctx, j) & kColNonlinearRow) {
      f = 10;
      pen += 10 * s.mn;
    }
    const double near = std::min(s.down_dist, s.up_dist);
    double score = 0;
    if (rule == 1 || rule == 2) {
      score = 0.48 * w * near / 100 + b * s.mn / g + a * s.mx / g;
    } else {
      score = 0.48 * w * near + b * s.mn / g + a * s.mx / g + 0.1 * w * pen / g;
      if (s.mx > 0.5 * g) score += b * s.mx / g;
      if (int64_t{ctx->ipdata.int_upper[s.k]} - ctx->ipdata.int_lower[s.k] == 1)
        score += a * 0.48 * std::max(s.down_dist, s.up_dist) / 10;
      const double half = (s.b + s.c) / 2;
      if (s.b > 0.3 * half && s.c > 0.3 * half && w > 0) score += 18.75 * half / g / w;
      if (std::fabs(floors[p] + 1.0) * 5e-4 < s.v) score *= 18.75;
      if (bnb_column_class_three_or_four(ctx, j)) score *= 0.9995;
    }
    scored.emplace_back(score * f, p);
  }
  write_order(scored, count, start, order);
}

double bnb_fallback_split_value(double lb, double ub) {
  const bool lower_infinite = lb <= -kFallbackInfinity, upper_infinite = ub >= kFallbackInfinity;
  // Halving a finite range ends after a logarithm of its width however wide it is; a split next
  // to one end would take away a single value per level. Beside an infinite side the distance
  // from 0 doubles at each level, for the same reason.
  if (!lower_infinite && !upper_infinite) return std::floor(lb + (ub - lb) / 2);
  if (lower_infinite && upper_infinite) return 0;
  // From a lower bound of 0 the split is at 1, from 2 at 4 and from 5 at 10. The minimum step of 1
  // is what lets it leave 0; the last line mirrors this for an infinite lower side.
  if (upper_infinite) return lb < 0 ? 0 : lb + std::max(lb, 1.0);
  return ub > 0 ? 0 : ub - std::max(-ub, 1.0);
}

namespace {

// The bounds column j (integer k) holds at the node: its int bounds where they hold a value,
// and the node's own bounds, which keep a bound beyond the int range, whichever is tighter.
void fallback_range(const MipBnbContext *ctx, int k, int j, double *lb, double *ub) {
  const BbIpData &ip = ctx->ipdata;
  *lb = ctx->model ? std::ceil(ctx->model->lower[j] - 1e-9) : -kFallbackInfinity;
  *ub = ctx->model ? std::floor(ctx->model->upper[j] + 1e-9) : kFallbackInfinity;
  // The int limits stand for an infinite bound and must not tighten the range, as the model's
  // double bound may lie beyond them.
  if (ip.int_lower[k] > kIntLowerInfinite) *lb = std::max(*lb, double(ip.int_lower[k]));
  if (ip.int_upper[k] < kIntUpperInfinite) *ub = std::min(*ub, double(ip.int_upper[k]));
}

// Whether the split of [lb, ub] at f leaves both children smaller than the range: a column
// fixed by its node bounds beyond the int range has equal int bounds only in its double ones,
// and above 2^53 the doubles no longer tell f from f + 1.
bool fallback_split_progresses(double lb, double ub, double f) {
  // f >= lb keeps the lower child nonempty and f < ub the upper one, since the children are x <= f
  // and x >= f + 1.
  return lb < ub && f >= lb && f < ub && f + 1 > f;
}

}  // namespace

int node_pick_branch_by_scores(int node, MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  int best = -1;
  float best_score = 0;
  double best_split = 0;
  for (int k = 0; k < ip.int_col_count; ++k) {
    const int j = ip.int_col_list[k];
    double lb = 0, ub = 0;
    fallback_range(ctx, k, j, &lb, &ub);
    const double f = bnb_fallback_split_value(lb, ub);
    if (!fallback_split_progresses(lb, ub, f)) continue;
    // While a block is being solved, only its own columns may be split. col_block stores the block
    // number plus one, and columns beyond the array belong to no block.
    if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
        (j >= static_cast<int>(ctx->blocks.col_block.size()) ||
         ctx->blocks.col_block[j] != ctx->blocks.cur_block + 1))
      continue;
    const float score = std::min(bnb_pscost_down(ctx, k), bnb_pscost_up(ctx, k));
    // The strict comparison keeps the first column on equal scores, so the choice is deterministic
    // even when all costs are zero.
    if (best < 0 || score > best_score) {
      best = k;
      best_score = score;
      best_split = f;
    }
  }
  // Also returns 0 when no column can be split; pscost_score_split_run tells the two cases apart
  // by the node's child flags.
  if (best < 0) return 0;
  ctx->tree.pool.nodes[node].flags |= kNodeAuxiliary;
  // There is no fractional relaxation value behind this split, so a neutral 0.5 is passed as the
  // fraction.
  if (node_create_var_children(ctx, node, ip.int_col_count, ip.int_col_list[best], best_split, 0.5,
                               nullptr, nullptr))
    return 2001;
  const bool top = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
                           ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_root.size())
                       ? node == ctx->blocks.block_root[ctx->blocks.cur_block]
                       : node == ctx->tree.root_node;
  // Only the root of the tree, or of the current block while one is being solved, keeps its basis
  // slot.
  if (!top) ctx->tree.pool.nodes[node].basis_slot = -1;
  return 0;
}

int pscost_start_run(const MipView &view, BranchingCall &) {
  bandb_init_pseudocosts(view.records);
  return 0;
}

int pscost_score_split_run(const MipView &view, BranchingCall &call) {
  MipBnbContext *ctx = view.records;
  const int rc = node_pick_branch_by_scores(call.node, ctx);
  const BnbNode &n = ctx->tree.pool.nodes[call.node];
  if (rc == 0 && (n.flags & (kNodeChild0 | kNodeChild1))) call.found = call.used = 1;
  return rc;
}

int pscost_update_run(const MipView &view, BranchingCall &call) {
  node_update_branch_scores(call.node, view.records, call.node_outcome);
  return 0;
}

// Returns the chosen position in the candidate list, or -1 for none, where the other run functions
// return an error code.
int pscost_pick_run(const MipView &view, BranchingCall &call) {
  const int p = node_pick_by_pscost(view.records, call.cand_count, call.cand_cols, call.cand_fracs,
                                    call.cand_floors, call.reference, call.objective, call.depth);
  if (p >= 0) call.found = 1;
  return p;
}
