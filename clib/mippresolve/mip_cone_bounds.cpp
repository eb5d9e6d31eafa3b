// Bounds and drops of cones whose members the MIP presolve removed.
#include "mippresolve/mip_cone_bounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kKeep = 0;
constexpr int kDrop = -1;
constexpr int kRemovalTag = 29;

struct ConeSettings {
  double zero_tol, feas_tol, int_tol;
};

// What the removed members of one cone give: the head term h, the removed heads, the sum of the
// squared removed tail values, the removed members, the open members (the last one met), and
// whether a removed head is negative (no cone holds then).
struct ConeState {
  char type = 0;
  int count = 0, heads = 0;
  double head_term = 0, tail_squares = 0;
  int removed_heads = 0, removed = 0, open = 0, last_open = -1;
  bool negative_head = false;
};

bool removed(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] < 0;
}

ConeState read_cone(const MipPresolveContext *ctx, char type, const std::vector<int> &members,
                    int count, double feas_tol) {
  ConeState s;
  s.type = type;
  s.count = count;
  s.heads = type == 'R' ? std::min(count, 2) : std::min(count, 1);
  double head_product = 1;
  for (int p = 0; p < count; ++p) {
    const int j = members[p];
    if (!removed(ctx, j)) {
      ++s.open;
      s.last_open = p;
      continue;
    }
    const double v = ctx->lower[j];
    ++s.removed;
    if (p < s.heads) {
      ++s.removed_heads;
      head_product *= v;
      s.negative_head = s.negative_head || v < -feas_tol;
    } else {
      s.tail_squares += v * v;
    }
  }
  if (s.removed_heads > 0)
    s.head_term = type == 'R' ? 2 * head_product : head_product * head_product;
  return s;
}

// Raises column j's lower bound to v (an integer column to v rounded up within int_tol), removing
// it once its bounds meet. 1 moved, 0 nothing to move, -1 infeasible, kPassNoMemory.
int raise_lower(MipPresolveContext *ctx, PresolveCounters *counters, int j, double v,
                const ConeSettings &t) {
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    const double rounded = std::ceil(v - t.int_tol);
    if (rounded <= ctx->ip->int_lower[k]) return 0;
    if (rounded > ctx->ip->int_upper[k]) return kPassInfeasible;
    mippresl_set_int_lower(ctx, j, k, static_cast<int>(rounded));
    if (ctx->ip->int_lower[k] < ctx->ip->int_upper[k]) return 1;
    return mippresl_remove_fixed_column(ctx, ctx->stack, j, counters, 1, kRemovalTag)
               ? 1
               : kPassNoMemory;
  }
  if (v <= ctx->lower[j]) return 0;
  if (v > ctx->upper[j] + t.feas_tol) return kPassInfeasible;
  mippresl_set_lower(ctx, j, std::min(v, ctx->upper[j]));
  if (ctx->lower[j] < ctx->upper[j]) return 1;
  return mippresl_remove_column_at_value(ctx, ctx->stack, j, counters) ? 1 : kPassNoMemory;
}

// The mirror of raise_lower.
int lower_upper(MipPresolveContext *ctx, PresolveCounters *counters, int j, double v,
                const ConeSettings &t) {
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    const double rounded = std::floor(v + t.int_tol);
    if (rounded >= ctx->ip->int_upper[k]) return 0;
    if (rounded < ctx->ip->int_lower[k]) return kPassInfeasible;
    mippresl_set_int_upper(ctx, j, k, static_cast<int>(rounded));
    if (ctx->ip->int_lower[k] < ctx->ip->int_upper[k]) return 1;
    return mippresl_remove_fixed_column(ctx, ctx->stack, j, counters, 1, kRemovalTag)
               ? 1
               : kPassNoMemory;
  }
  if (v >= ctx->upper[j]) return 0;
  if (v < ctx->lower[j] - t.feas_tol) return kPassInfeasible;
  mippresl_set_upper(ctx, j, std::max(v, ctx->lower[j]));
  if (ctx->lower[j] < ctx->upper[j]) return 1;
  return mippresl_remove_column_at_value(ctx, ctx->stack, j, counters) ? 1 : kPassNoMemory;
}

// A result of the bound moves: a final one passes on, a move counts as a change.
bool final_move(int r) {
  return r == kPassInfeasible || r == kPassNoMemory;
}

// Every tail member at 0 (and an open head of a rotated cone at 0 or above): a removed member
// elsewhere makes the cone infeasible. Returns 1 when it moved a bound, 0, or a final result.
int zero_tail(MipPresolveContext *ctx, PresolveCounters *counters, const std::vector<int> &members,
              const ConeState &s, const ConeSettings &t) {
  int changed = 0;
  for (int p = 0; p < s.count; ++p) {
    const int j = members[p];
    if (removed(ctx, j)) {
      if (p >= s.heads && std::fabs(ctx->lower[j]) > t.feas_tol) return kPassInfeasible;
      continue;
    }
    int r = raise_lower(ctx, counters, j, 0, t);
    if (final_move(r)) return r;
    changed |= r;
    if (p < s.heads || removed(ctx, j)) continue;
    r = lower_upper(ctx, counters, j, 0, t);
    if (final_move(r)) return r;
    changed |= r;
  }
  return changed;
}

// The removed heads and the removed tail members of nonzero value come back as fixed columns of
// no rows and no cost (their cost is in the objective constant already).
void bring_back(MipPresolveContext *ctx, PresolveCounters *counters,
                const std::vector<int> &members, const ConeState &s) {
  for (int p = 0; p < s.count; ++p) {
    const int j = members[p];
    if (!removed(ctx, j) || (p >= s.heads && ctx->lower[j] == 0)) continue;
    ctx->col_status[j] = 0;
    ctx->costs[j] = 0;
    ++counters->cols;
  }
}

// Cone c decided: 1 changed, 0 not, or a final result; *keep receives the cone's mark.
int decide_cone(MipPresolveContext *ctx, PresolveCounters *counters,
                const std::vector<int> &members, const ConeState &s, const ConeSettings &t,
                int *keep) {
  *keep = kKeep;
  if (s.count == 0) {
    *keep = kDrop;
    return 1;
  }
  if (s.negative_head) return kPassInfeasible;
  if (s.removed == s.count) {
    if (s.tail_squares > s.head_term + t.feas_tol) return kPassInfeasible;
    *keep = kDrop;
    return 1;
  }
  const bool open_head = s.open == 1 && s.last_open < s.heads;
  if (open_head && s.type == 'R' && s.head_term > t.feas_tol) {
    const int r = raise_lower(ctx, counters, members[s.last_open], s.tail_squares / s.head_term, t);
    if (final_move(r)) return r;
    *keep = kDrop;
    return 1;
  }
  if (open_head && s.type == 'Q') {
    const int r = raise_lower(ctx, counters, members[0], std::sqrt(s.tail_squares), t);
    if (final_move(r)) return r;
    *keep = kDrop;
    return 1;
  }
  if (s.removed_heads > 0 && std::fabs(s.head_term) < t.zero_tol) {
    const int r = zero_tail(ctx, counters, members, s, t);
    if (final_move(r)) return r;
    *keep = kDrop;
    return 1;
  }
  if (s.removed == 0) return 0;
  bring_back(ctx, counters, members, s);
  return 1;
}

}  // namespace

int mippre_cone_bounds(MipPresolveContext *ctx, SolverModel *model, PresolveCounters *counters,
                       int32_t *cone_keep, double int_tol) {
  const int cones = ctx->lp->cone_count;
  if (cones <= 0) return 0;
  // Columns brought back must hold none of their old entries, whose share the rows absorbed.
  if (!mippresl_compact_columns(ctx->lp, ctx->col_status, 1)) return kPassNoMemory;
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &tol = ctx->tolerances ? *ctx->tolerances : defaults;
  const ConeSettings settings{tol.zero_tol, tol.feas_tol, int_tol};
  std::vector<int> members(static_cast<size_t>(model->num_cols) + 1);
  int changed = 0;
  for (int c = 0; c < cones; ++c) {
    cone_keep[c] = kKeep;
    char type = 0;
    int count = 0;
    if (query_cone_data(model, c, &type, &count, members.data()) != 0) continue;
    const ConeState s = read_cone(ctx, type, members, count, settings.feas_tol);
    const int r = decide_cone(ctx, counters, members, s, settings, &cone_keep[c]);
    if (r < 0 || r > 2) return r;
    changed |= r;
  }
  return changed;
}
