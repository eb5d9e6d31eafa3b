// Objective branching after strong branching (see objective_branching.h).
#include "mip/branching/objective_branching.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/nodes/tree_bounds.h"
#include "model/solver_model.h"

namespace {

constexpr int kNonlinearObjective = 0x10;  // bit of BbLpData::obj_flags
constexpr int kCutSenseG = -1;             // divbandb_add_cut: a 'G' row
constexpr int kCutStored = 1;
constexpr double kLargeValue = 1e8;

// The internal-sense bound of a child rounded to an objective value a solution can have, back in
// the model's sense.
double rounded(const MipBnbContext *ctx, double obj) {
  const double s = ctx->lpdata.obj_sign;
  return node_round_objective_bound(ctx, obj * s) * s;
}

// The entries the step compares.
struct Picks {
  const SbLogEntry *chosen = nullptr;     // the chosen column's entry
  const SbLogEntry *best = nullptr;       // the highest score
  const SbLogEntry *best_down = nullptr;  // the largest down-child objective
  const SbLogEntry *best_up = nullptr;    // the largest up-child objective
  double score = 0, down_gain = 0, up_gain = 0;
  double w = 0, C = 0;  // the largest down and up objectives (internal sense)
};

// The expected gain of branching on the entry's column: each child's rise weighed by the chance
// of its side (the up child by the fraction).
double expected_gain(const MipBnbContext *ctx, const SbLogEntry &e, double z) {
  double gain = 0;
  if (e.down_recorded) gain += (1 - e.frac) * (rounded(ctx, e.down_obj) - z);
  if (e.up_recorded) gain += e.frac * (rounded(ctx, e.up_obj) - z);
  return gain;
}

Picks pick_entries(const MipBnbContext *ctx, const std::vector<SbLogEntry> &log, int column,
                   double z) {
  const double s = ctx->lpdata.obj_sign;
  Picks p;
  p.w = p.C = z * s;
  for (const SbLogEntry &e : log) {
    if (e.column == column) p.chosen = &e;
    const double score = s * expected_gain(ctx, e, z);
    if (!p.best || score > p.score) {
      p.best = &e;
      p.score = score;
    }
    if (e.down_recorded && e.down_obj * s > p.w) {
      p.w = e.down_obj * s;
      p.best_down = &e;
      p.down_gain = score;
    }
    if (e.up_recorded && e.up_obj * s > p.C) {
      p.C = e.up_obj * s;
      p.best_up = &e;
      p.up_gain = score;
    }
  }
  return p;
}

// The entry whose column carries the cut: the best up child's when it gains most, the best down
// child's when it gains more than the best up child's but less than the best score, else the
// chosen column's.
const SbLogEntry *cut_entry(const Picks &p) {
  const double h = p.best_up ? p.up_gain : 0, l = p.best_down ? p.down_gain : 0, c = p.score;
  if (h > l && h > c) return p.best_up;
  if (h < l && h < c) return p.best_down;
  return p.chosen;
}

// The "BOBJ" cut G s y - (U - L) x_j >= L - s k for the entry's binary column j. Returns 1 when
// the pool took it. It is offered only when the node's point violates it, so that solving the
// node again with it cannot make the same cut.
int add_objective_branching_cut(MipBnbContext *ctx, const SbLogEntry &e, double z) {
  const BbLpData &lp = ctx->lpdata;
  const int j = e.column, y = lp.obj_index[0];
  if (j == y || !e.down_recorded || !e.up_recorded || e.int_part != 0 || !(e.frac > 0) ||
      ctx->model->lower[j] != 0 || ctx->model->upper[j] != 1)
    return 0;
  const double s = lp.obj_sign;
  const double L = node_round_objective_bound(ctx, e.down_obj * s);
  const double U = node_round_objective_bound(ctx, e.up_obj * s);
  const double o = U - L;
  const double shift = lp.obj_constant * s;
  // At the node's point G s y = z s - s k and x_j = frac.
  if (!(L + o * e.frac - z * s > (std::fabs(z) + 1) * 1e-5)) return 0;
  const double g = lp.obj_value[0];
  const int cols[2] = {std::min(j, y), std::max(j, y)};
  const double coefs[2] = {cols[0] == y ? g * s : -o, cols[0] == y ? -o : g * s};
  int count = 0;
  return divbandb_add_cut(ctx, 1, kCutSenseG, ctx->settings.zero_tol, L - shift, 2, cols, coefs,
                          &count, 0, nullptr, 0, "BOBJ") == kCutStored;
}

// The smaller child bound of the chosen column (internal sense), or the node's when a child is
// missing: a child that was not solved bounds nothing.
double chosen_bound(const MipBnbContext *ctx, const Picks &p, double z) {
  const double s = ctx->lpdata.obj_sign;
  if (!p.chosen || !p.chosen->down_recorded || !p.chosen->up_recorded) return z * s;
  return std::min(p.chosen->down_obj * s, p.chosen->up_obj * s);
}

}  // namespace

int node_objective_branching(MipBnbContext *ctx, const std::vector<SbLogEntry> &log, int column,
                             double z, int depth, int *err) {
  *err = 0;
  const BbLpData &lp = ctx->lpdata;
  if (log.empty() || (lp.obj_flags & kNonlinearObjective) || lp.obj_count < 1) return 0;
  const double s = lp.obj_sign, D = z * s;
  const Picks p = pick_entries(ctx, log, column, z);
  if (lp.obj_count == 1 && std::max(p.w, p.C) > D + (std::fabs(z) + 1) * 1e-5) {
    const double h = p.best_up ? p.up_gain : 0, l = p.best_down ? p.down_gain : 0;
    const double g = lp.obj_value[0];
    if (std::max({h, l, p.score}) > 0.0055625 * std::max(std::fabs(g), 1.0)) {
      const SbLogEntry *e = cut_entry(p);
      if (e && depth == 0 && add_objective_branching_cut(ctx, *e, z)) return 1;
    }
  }
  if (depth != 0) return 0;
  const double e = chosen_bound(ctx, p, z);
  if (!(std::fabs(e) < kLargeValue) || !(e > D + (std::fabs(z) + 1) * 0.01) || lp.obj_count <= 1 ||
      ctx->blocks.block_count != 0)
    return 0;
  bandb_update_best_bound(ctx, e);
  const int limit = 1;
  int count = 0, outcome = kObjectiveCutNothing;
  *err = divbandb_objective_cuts(ctx, 2, 0, 0, &limit, &count, nullptr, nullptr, 0,
                                 ctx->settings.cut_level_tree, 0, &outcome);
  return *err ? 0 : outcome;
}
