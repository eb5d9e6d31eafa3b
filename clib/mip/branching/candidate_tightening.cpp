// Candidate bound tightening before a branching (see candidate_tightening.h).
//
// A tightening found at a node holds only in the node's subtree, since it rests on every bound
// change of the path down to the node: it is recorded at the node (its own change record, a
// bound-change node above it, or its fixing list), never in an ancestor's record, which would
// carry it into the ancestor's other subtrees.
#include "mip/branching/candidate_tightening.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mip/branching/branching_family.h"
#include "mip/branching/strong_child_eval.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/propagation/propagator_family.h"

namespace {

bool is_top_node(const MipBnbContext *ctx, int node) {
  if (node < 0) return true;
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count > 0 && b.cur_block >= 0 && b.cur_block < static_cast<int>(b.block_root.size()))
    return node == b.block_root[b.cur_block];
  return node == ctx->tree.root_node;
}

bool column_fixed(const MipBnbContext *ctx, int q) {
  return ctx->ipdata.int_lower[q] == ctx->ipdata.int_upper[q];
}

// A candidate list: entries [0, *n) of the three arrays.
struct CandidateList {
  int *n;
  int *cols;
  double *fracs;
  int *floors;

  void remove(int i) const {
    const int last = --*n;
    cols[i] = cols[last];
    fracs[i] = fracs[last];
    floors[i] = floors[last];
  }

  // Removes every entry whose integer position q and integer part satisfy `leaves`; returns
  // the number removed.
  template <typename Pred>
  int remove_where(const MipBnbContext *ctx, Pred leaves) const {
    int removed = 0;
    for (int i = 0; i < *n;) {
      const int q = bnb_int_index(ctx, cols[i]);
      if (q >= 0 && leaves(q, floors[i])) {
        remove(i);
        ++removed;
      } else {
        ++i;
      }
    }
    return removed;
  }
};

// Keeps the new bounds [nl, nu] of column j at the node; returns the bounds the implication walk
// changed beyond them, or a negative result.
int record_bounds(MipBnbContext *ctx, int node, int j, int q, int nl, int nu, int *work) {
  int implied = 0;
  if (nl != ctx->ipdata.int_lower[q]) {
    const int t = node_record_int_tightening(ctx, node, 0, j, nl, work);
    if (t < 0) return t;
    implied += t;
  }
  if (nu != ctx->ipdata.int_upper[q]) {
    const int t = node_record_int_tightening(ctx, node, 1, j, nu, work);
    if (t < 0) return t;
    implied += t;
  }
  return implied;
}

// The tightening of entry i: whether the entry leaves the list, with the bounds to record in
// *nl and *nu; a single entry stays, its integer part moved into the new range.
bool entry_leaves(const CandidateList &list, int i, int *nl, int *nu, int lower, int upper) {
  if (*nl == *nu) return true;
  if (*list.n > 1) return list.floors[i] < *nl || list.floors[i] >= *nu;
  if (*nl >= *nu) {
    *nl = lower;
    *nu = upper;
    return false;
  }
  list.floors[i] = std::min(std::max(list.floors[i], *nl), *nu - 1);
  return false;
}

// Whether the snapshot's point left the integer box the tightening made. The walk interpolates
// the cutoff through that point and the snapshot's objective; once a bound cuts the point off,
// the node's relaxation value lies above that objective and the line through it is too steep:
// it would claim that a range holding better points holds none.
bool snapshot_left_box(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  const std::vector<double> &x = ctx->relax.snapshot.x;
  if (static_cast<int>(x.size()) < ctx->lpdata.col_count) return true;
  const double tol = ctx->settings.feas_tol;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const double v = x[ip.int_col_list[q]];
    if (v < ip.int_lower[q] - tol || v > ip.int_upper[q] + tol) return true;
  }
  return false;
}

}  // namespace

int node_tighten_candidate_list(MipBnbContext *ctx, int node, int *n, int *columns, double *fracs,
                                int *floors, int *work) {
  const CandidateList list{n, columns, fracs, floors};
  int removed = 0, implied = 0;
  const MipComponentBatch loop = propagator_implied_bounds_loop(ctx);
  for (int i = 0; i < *n;) {
    const int j = columns[i];
    const int q = bnb_int_index(ctx, j);
    if (q < 0) {
      ++i;
      continue;
    }
    if (column_fixed(ctx, q)) {
      list.remove(i);
      ++removed;
      continue;
    }
    const int lower = ctx->ipdata.int_lower[q], upper = ctx->ipdata.int_upper[q];
    int nl = lower, nu = upper;
    const int r = propagator_implied_bounds(ctx, MipCallPlace::kBranching, j, &nl, &nu);
    if (r == -1) return kTightenInfeasible;
    if (r < 1 || r > 3) {
      ++i;
      continue;
    }
    nl = std::max(nl, lower);
    nu = std::min(nu, upper);
    if (nl > nu) return kTightenInfeasible;
    const bool walk = std::fabs(fracs[i]) > 1e-4;
    const bool leaves = entry_leaves(list, i, &nl, &nu, lower, upper);
    if (leaves) {
      list.remove(i);
      ++removed;
    } else {
      ++i;
    }
    const int t = record_bounds(ctx, node, j, q, nl, nu, walk ? work : nullptr);
    if (t < 0) return t == -2 ? kTightenOutOfMemory : kTightenInfeasible;
    implied += t;
  }
  if (implied > 0)
    removed += list.remove_where(ctx, [ctx](int q, int) { return column_fixed(ctx, q); });
  return removed;
}

namespace {

int tighten_candidates(MipBnbContext *ctx, int *first_count, int second_start, int *second_count,
                       int *columns, double *fracs, int *floors, int *keep_flag, int node,
                       int *asked, int *work, const RcRecord *rc) {
  const int at = is_top_node(ctx, node) ? -1 : node;
  int total = 0, c = 0;
  do {
    c = node_tighten_candidate_list(ctx, at, first_count, columns, fracs, floors, work);
    if (c == kTightenOutOfMemory) return c;
    if (c != 0) *asked = 1;
    if (second_count && c >= 0) {
      const int d = node_tighten_candidate_list(ctx, at, second_count, columns + second_start,
                                                fracs + second_start, floors + second_start, work);
      if (d == kTightenOutOfMemory) return d;
      if (d >= 0) {
        if (keep_flag) *keep_flag = 0;
        c += d;
      } else {
        c = d;
      }
    }
    if (c > 0) total += c;
  } while (c > 0);
  if (c < 0) return kTightenInfeasible;
  if (total == 0) return 0;
  // The node's own reduced costs: the snapshot's are the root's below it, and it records no bound
  // for them, so that fixing by them would reach past the gap.
  if (!(ctx->relax.snapshot.dinf < std::min(1e-6, ctx->settings.feas_tol)) || !rc || !rc->valid ||
      !rc->rc)
    return total;
  int error = 0;
  const int fixed =
      propagator_reduced_cost_fixing(ctx, MipCallPlace::kBranching, rc->bound, rc->rc, &error);
  if (error) return kTightenModelRefused;
  if (fixed < 0) return kTightenInfeasible;
  if (fixed == 0) return total;
  // Fixed now, or the integer part (when not negative) outside the remaining range.
  const auto outside = [ctx](int q, int fl) {
    const BbIpData &ip = ctx->ipdata;
    return column_fixed(ctx, q) || (fl >= 0 && (fl < ip.int_lower[q] || fl >= ip.int_upper[q]));
  };
  total += CandidateList{first_count, columns, fracs, floors}.remove_where(ctx, outside);
  if (second_count)
    total += CandidateList{second_count, columns + second_start, fracs + second_start,
                           floors + second_start}
                 .remove_where(ctx, outside);
  return total;
}

}  // namespace

int node_tighten_candidates(MipBnbContext *ctx, int *first_count, int second_start,
                            int *second_count, int *columns, double *fracs, int *floors,
                            int *keep_flag, int node, int *asked, int *work, const RcRecord *rc) {
  const int r = tighten_candidates(ctx, first_count, second_start, second_count, columns, fracs,
                                   floors, keep_flag, node, asked, work, rc);
  if (r >= 0 && keep_flag && *keep_flag && snapshot_left_box(ctx)) *keep_flag = 0;
  return r;
}

int cand_tighten_run(const MipView &view, BranchingCall &call) {
  const int removed = node_tighten_candidates(
      view.records, &call.cand_count, 0, nullptr, call.cand_cols, call.cand_fracs, call.cand_floors,
      &call.keep, call.node, &call.asked, call.work, call.rc);
  if (removed > 0) call.found = call.used = removed;
  return removed;
}
