// The pseudo-cost pre-pick of strong branching (see strong_prepick.h).
#include "mip/branching/strong_prepick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "mip/branching/pseudo_costs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "model/solver_model.h"

namespace {

// Picks one branching candidate from recorded pseudo-costs, without solving a relaxation. Both
// entry points permute the caller's three arrays in place through walk_observed, which scores
// observed candidates as it meets them and pushes the others to the back. With an incumbent and
// rule 0 or 3 incumbent_score ranks them; otherwise basic_score does, with a BasicPass shared
// between candidates and sometimes a second pass. The returned position refers to the permuted
// arrays, so the caller must look up its candidate after the call.
constexpr int kColNonlinearRow = 0x10;

// The candidate arrays the pre-pick permutes.
struct CandidateArrays {
  int *cols;
  double *fracs;
  int *ints;

  void swap(int p, int q) const {
    std::swap(cols[p], cols[q]);
    std::swap(fracs[p], fracs[q]);
    std::swap(ints[p], ints[q]);
  }
};

bool is_observed(const MipBnbContext *ctx, int k) {
  const uint8_t both = kIntUpObserved | kIntDownObserved;
  // A negative k counts as unobserved, and testing it first keeps a negative index out of the flag
  // lookup.
  return k >= 0 && (bnb_int_flags(ctx, k) & both) == both;
}

bool wide_range(const MipBnbContext *ctx, int k) {
  // Taken in 64 bits because two int bounds can lie further apart than an int holds, such as
  // -2000000000 and 2000000000. A width of exactly 20 is not wide.
  return int64_t{ctx->ipdata.int_upper[k]} - ctx->ipdata.int_lower[k] > 20;
}

// Walks the front of the list and moves every unobserved candidate behind it; `score` is called
// for each observed position. Returns the number of positions left in front.
template <typename Score>
int walk_observed(MipBnbContext *ctx, const CandidateArrays &c, int count, int *moved,
                  Score score) {
  int n = count;
  // p stays put after a swap because the entry brought in is still untested. With A, B, C, D and
  // only B and D observed, the list becomes D, B, C, A, then C swaps with itself: 2 stay in front
  // and *moved grows by 2. Positions already scored are never swapped again, so a best position
  // noted by `score` stays valid.
  for (int p = 0; p < n;) {
    if (!is_observed(ctx, bnb_int_index(ctx, c.cols[p]))) {
      c.swap(p, n - 1);
      --n;
      ++*moved;
      continue;
    }
    score(p);
    ++p;
  }
  return n;
}

// The score against the incumbent with gap g (pseudo-cost rules 0 and 3).
double incumbent_score(MipBnbContext *ctx, int col, double frac, int floor, double g) {
  const CandidateScores s = bnb_candidate_scores(ctx, col, frac, true);
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx);
  const double w = std::max(a, b);
  double score = b * s.mn + 0.48 * std::min(s.up_dist, s.down_dist) * w + a * s.mx +
                 0.75 * s.mx * s.mx * a / g;
  if (wide_range(ctx, s.k)) score *= 0.99;
  const double half = (s.b + s.c) / 2;
  // The bonus needs both s.b and s.c above a tenth of their sum: 2 and 8 pass (threshold 1), 0.5
  // and 9.5 do not. Testing w > 0 prevents a division by zero.
  if (s.b > 0.2 * half && s.c > 0.2 * half && w > 0) score += 18.75 * half / w;
  if (s.mx >= g) score += s.mx * w;
  if (s.mn >= g) score += s.mn * w;
  if (std::fabs(floor + 1.0) * 5e-6 < s.v) score *= 18.75;
  if (bnb_column_class_three_or_four(ctx, col)) score *= 1.0005;
  return score;
}

// What the basic score carries from one candidate to the next and into the second pass.
struct BasicPass {
  double g;
  double h;       // integrality threshold
  bool second;    // the second pass
  double factor;  // 10 once a column of a nonlinear row was seen
};

double basic_score(MipBnbContext *ctx, int col, double frac, int floor, BasicPass *pass,
                   double *mx) {
  const CandidateScores s = bnb_candidate_scores(ctx, col, frac, true);
  *mx = s.mx;
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx);
  const double w = std::max(a, b), g = pass->g;
  const double t =
      ctx->lpdata.obj_sign * (ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[col] : 0);
  double pen = t < 0 ? 0.5 * s.up_dist * -t : 0.5 * s.down_dist * t;
  // The factor is not reset, so it scales this candidate, those visited after it and the whole
  // second pass; scores already compared keep their size.
  if (col_flags(ctx, col) & kColNonlinearRow) {
    pass->factor = 10;
    pen += 10 * s.mn;
  }
  const double near = std::min(s.up_dist, s.down_dist);
  const int rule = ctx->branch.pseudocost_rule;
  double score = 0;
  if (rule == 1 || rule == 2) {
    score = b * s.mn / g + 0.48 * near * w / 100 + a * s.mx / g;
  } else {
    score = b * s.mn / g + 0.48 * near * w + a * s.mx / g + 0.1 * pen * w / g;
    // node_best_pscost_candidate sends rules 0 and 3 here only without an incumbent, so this term
    // takes effect only when the basic entry point is called directly.
    if ((rule == 0 || rule == 3) && ctx->incumbent.incumbent_obj < 1e30)
      score += 0.36 * (s.mx / g) * (s.mx / g) * w;
    if (wide_range(ctx, s.k)) score *= 0.99;
    if (s.mn > g && g != 1) score += a * 2 * s.mx / g;
    const double half = (s.b + s.c) / 2;
    if (s.b > 0.2 * half && s.c > 0.2 * half && w > 0) score += 18.75 * half / g / w;
    if (std::fabs(floor + 1.0) * pass->h < s.v) score *= pass->second ? w : 1.1;
    if (bnb_column_class_three_or_four(ctx, col)) score *= 0.9995;
  }
  return score * pass->factor;
}

}  // namespace

int node_best_pscost_candidate(int count, int *cand_col, int *moved, double *cand_frac,
                               int *cand_int, MipBnbContext *ctx, double node_ref) {
  *moved = 0;
  if (count <= 0) return -1;
  const double inc = ctx->incumbent.incumbent_obj;
  if (inc >= 1e30)
    return node_best_pscost_candidate_basic(count, cand_col, moved, cand_frac, cand_int, ctx, 1.0);
  // The floor of 1e-4 keeps the divisions by g finite when the node's reference equals the
  // incumbent's objective.
  const double g = std::max(std::fabs(node_ref - inc), 1e-4);
  const int rule = ctx->branch.pseudocost_rule;
  if (rule != 0 && rule != 3)
    return node_best_pscost_candidate_basic(count, cand_col, moved, cand_frac, cand_int, ctx, g);
  const CandidateArrays c{cand_col, cand_frac, cand_int};
  int best = -1;
  double best_score = 0;
  walk_observed(ctx, c, count, moved, [&](int p) {
    const double score = incumbent_score(ctx, cand_col[p], cand_frac[p], cand_int[p], g);
    // The first observed candidate is taken whatever its score; after that only a strictly higher
    // score wins, so ties keep the earlier position.
    if (best < 0 || score > best_score) {
      best = p;
      best_score = score;
    }
  });
  return best;
}

int node_best_pscost_candidate_basic(int count, int *cand_col, int *moved, double *cand_frac,
                                     int *cand_int, MipBnbContext *ctx, double g) {
  *moved = 0;
  if (count <= 0) return -1;
  const CandidateArrays c{cand_col, cand_frac, cand_int};
  BasicPass pass{g, 5e-6, false, 1.0};
  int best = -1, observed = 0;
  double best_score = 0, smallest_mx = 1e30;
  const auto score = [&](int p) {
    double mx = 0;
    const double d = basic_score(ctx, cand_col[p], cand_frac[p], cand_int[p], &pass, &mx);
    ++observed;
    smallest_mx = std::min(smallest_mx, mx);
    if (best < 0 || d > best_score) {
      best = p;
      best_score = d;
    }
  };
  const int front = walk_observed(ctx, c, count, moved, score);
  // A rerun cannot change the choice with a single candidate, hence front > 1. The first pass's
  // best score is kept, so a second-pass score must exceed it to replace the position.
  if (observed > 0 && smallest_mx < 1e-6 && front > 1) {
    pass.second = true;
    pass.h = 5e-4;
    for (int p = 0; p < front; ++p) score(p);
  }
  return best;
}
