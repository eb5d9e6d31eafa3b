// Applying the bound candidates of a separation round: at the root for the whole solve, below it
// for the node's subtree.
#include "mip/cuts/bound_candidates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/analysis/row_data.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/node_vub.h"
#include "mip/propagation/propagator_family.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

// Bit of BbLpData::col_flags: a continuous column that takes integral values.
constexpr int kColIntegralValues = 0x8;
constexpr double kHugeCost = 1e8;

struct ApplyTotals {
  int fixings = 0;
  bool infeasible = false;
  bool failed = false;
};

// The new double bounds of a continuous column.
struct ContinuousChange {
  double lower, upper;
};

// A lower-bound candidate o on a continuous column with bounds [l, u] and cost c. The upper-bound
// rule is the same on the reflected column (-u, -l).
ContinuousChange continuous_lower(double o, double l, double u, double c, double h, double eps,
                                  double rhs_tol, bool integral_values) {
  // A candidate at or below the lower bound changes nothing.
  if (!(o > l)) return {l, u};
  if (o == u) return {o, u};
  if (o == 0 && std::fabs(c) > kHugeCost && u < std::min(1e-7, rhs_tol)) return {0, 0};
  const double gap = std::fabs(u - o);
  if (std::fabs(c) < kHugeCost && gap <= (std::fabs(o) + 1) * eps && gap <= 1e-5) {
    const double mid = (o + u) / 2;
    return {mid, mid};
  }
  // Past the upper bound within the tolerance: the column is fixed at its upper bound.
  if (o > u) return {u, u};
  if (integral_values ? o < kHugeCost : o > l + h) return {o, u};
  return {l, u};
}

// Continuous column j's bounds as the search holds them at the root: the global bounds, which the
// row activity sums were built with. The working model's bounds may lie beyond them: the
// linked-bound step raises the model's upper bound of a column that a two-entry row with a binary
// bounds (the row keeps the bound), as it does for the rows that switch a semicontinuous column.
double global_lower(const MipBnbContext *ctx, int j) {
  const std::vector<double> &lower = ctx->node.col_lower;
  return j < static_cast<int>(lower.size()) ? lower[j] : ctx->model->lower[j];
}

double global_upper(const MipBnbContext *ctx, int j) {
  const std::vector<double> &upper = ctx->node.col_upper;
  return j < static_cast<int>(upper.size()) ? upper[j] : ctx->model->upper[j];
}

int set_lower(MipBnbContext *ctx, int j, double v) {
  const double old = global_lower(ctx, j);
  if (v == old) return 0;
  if (bandb_modify_lower_bounds(ctx, 1, &j, &v)) return -1;
  bblpdata_lower_bound_changed(&ctx->lpdata, j, old, v);
  if (j < static_cast<int>(ctx->node.col_lower.size())) ctx->node.col_lower[j] = v;
  return 0;
}

int set_upper(MipBnbContext *ctx, int j, double v) {
  const double old = global_upper(ctx, j);
  if (v == old) return 0;
  if (bandb_modify_upper_bounds(ctx, 1, &j, &v)) return -1;
  bblpdata_upper_bound_changed(&ctx->lpdata, j, old, v);
  if (j < static_cast<int>(ctx->node.col_upper.size())) ctx->node.col_upper[j] = v;
  return 0;
}

// The bounds a candidate o gives continuous column j between l and u; *beyond when it lies past
// the other bound by more than the tolerance (the node then has no point).
ContinuousChange continuous_candidate(const MipBnbContext *ctx, int j, bool is_lower, double o,
                                      double l, double u, bool *beyond) {
  const double c = ctx->model->obj_coef[j];
  const double rhs_tol = ctx->cuts.bound_round_tol;
  const double h = std::max(1e-5, rhs_tol), eps = std::min(1e-8, ctx->settings.zero_tol);
  const bool integral_values = j < static_cast<int>(ctx->lpdata.col_flags.size()) &&
                               (ctx->lpdata.col_flags[j] & kColIntegralValues);
  *beyond = is_lower ? o > u + h : o < l - h;
  if (*beyond) return {l, u};
  if (is_lower) return continuous_lower(o, l, u, c, h, eps, rhs_tol, integral_values);
  const ContinuousChange r = continuous_lower(-o, -u, -l, c, h, eps, rhs_tol, integral_values);
  return {-r.upper, -r.lower};
}

void apply_continuous(MipBnbContext *ctx, int j, bool is_lower, double o, ApplyTotals *t) {
  const double l = global_lower(ctx, j), u = global_upper(ctx, j);
  bool beyond = false;
  const ContinuousChange ch = continuous_candidate(ctx, j, is_lower, o, l, u, &beyond);
  if (beyond) {
    t->infeasible = true;
    return;
  }
  if (ch.lower == l && ch.upper == u) return;
  // The model never holds crossed bounds on the way: a snap above the old upper bound moves the
  // upper bound first.
  const int rc = ch.lower > u ? (set_upper(ctx, j, ch.upper) || set_lower(ctx, j, ch.lower))
                              : (set_lower(ctx, j, ch.lower) || set_upper(ctx, j, ch.upper));
  if (rc) {
    t->failed = true;
    return;
  }
  if (ch.lower == ch.upper) ++t->fixings;
}

// An integer candidate as a change record of the node code; -1 when the implications found the
// node infeasible, else 0.
int apply_integer(MipBnbContext *ctx, int j, int p, bool is_lower, double o, int *probe_work,
                  ApplyTotals *t) {
  // The value becomes an int: only values strictly inside the integer bound range.
  if (!(o > kIntLowerInfinite && o < kIntUpperInfinite)) return 0;
  const double l = ctx->model->lower[j], u = ctx->model->upper[j];
  if (is_lower ? !(o > l) : !(o < u)) return 0;
  const bool was_binary = l == 0 && u == 1;
  const double value = std::trunc(o);
  int infeasible = 0, rc = 0;
  if (is_lower) {
    BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_lower[p]), value, j, 0,
                        kChangeIntLower};
    rc = node_tighten_int_lower(&rec, ctx, 0, 0, &infeasible);
  } else {
    BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_upper[p]), value, j, 0,
                        kChangeIntUpper};
    rc = node_tighten_int_upper(&rec, ctx, 0, 0, &infeasible);
  }
  if (rc) {
    t->failed = true;
    return 0;
  }
  if (infeasible || ctx->ipdata.int_upper[p] < ctx->ipdata.int_lower[p]) {
    t->infeasible = true;
    return 0;
  }
  // At the root the change holds for the whole solve: the global bounds, which the separators
  // and the residual right-hand sides read, take it as the working model does.
  node_int_bounds_to_global(ctx, j, p);
  if (ctx->ipdata.int_lower[p] != ctx->ipdata.int_upper[p]) return 0;
  ++t->fixings;
  ++ctx->cuts.fixings;
  if (!was_binary || !probe_work) return 0;
  const int found = propagator_implications(ctx, MipCallPlace::kRootCutRound, j, probe_work, -1,
                                            ctx->node.col_lower.data(), ctx->node.col_upper.data());
  if (found < 0) return -1;
  t->fixings += found;
  ctx->cuts.fixings += found;
  return 0;
}

// The right-hand sides less the terms of every column fixed at a non-zero value within the given
// bounds.
void rebuild_residual(const MipBnbContext *ctx, double *row_residual, const double *lower,
                      const double *upper) {
  const SolverModel *model = ctx->model;
  const int m = ctx->lpdata.row_count, n = ctx->lpdata.col_count;
  std::copy(model->rhs, model->rhs + m, row_residual);
  for (int j = 0; j < n; ++j) {
    const double v = lower[j];
    if (v != upper[j] || v == 0) continue;
    const int begin = model->col_begin[j], end = begin + model->col_len[j];
    for (int e = begin; e < end; ++e)
      if (model->a_rows[e] < m) row_residual[model->a_rows[e]] -= model->a_values[e] * v;
  }
}

// Below the root a candidate holds in the node's subtree only: each bound it moves becomes a
// change of the tree at the current node (node_vub.h), which the search undoes when it leaves the
// subtree. The bounds it is read against are the node's: the working model's, and the integer
// bounds of an integer column, which move only where they tighten.
void record_below_root(MipBnbContext *ctx, int j, bool is_lower, double value, ApplyTotals *t) {
  if (bandb_node_bound_change(ctx, ctx->tree.cur_node, j, is_lower, value) != 0) t->failed = true;
}

void continuous_below_root(MipBnbContext *ctx, int j, bool is_lower, double o, ApplyTotals *t) {
  const double l = ctx->model->lower[j], u = ctx->model->upper[j];
  bool beyond = false;
  const ContinuousChange ch = continuous_candidate(ctx, j, is_lower, o, l, u, &beyond);
  if (beyond) {
    t->infeasible = true;
    return;
  }
  // As at the root, a snap above the old upper bound moves the upper bound first.
  const bool upper_first = ch.lower > u;
  for (int turn = 0; turn < 2 && !t->failed; ++turn) {
    const bool lower = upper_first == (turn == 1);
    if ((lower ? ch.lower : ch.upper) != (lower ? l : u))
      record_below_root(ctx, j, lower, lower ? ch.lower : ch.upper, t);
  }
  if (!t->failed && ch.lower == ch.upper && l != u) ++t->fixings;
}

void integer_below_root(MipBnbContext *ctx, int j, int p, bool is_lower, double o,
                        ApplyTotals *t) {
  if (!(o > kIntLowerInfinite && o < kIntUpperInfinite)) return;
  const double value = std::trunc(o);
  if (is_lower ? !(value > ctx->ipdata.int_lower[p]) : !(value < ctx->ipdata.int_upper[p])) return;
  record_below_root(ctx, j, is_lower, value, t);
  if (t->failed) return;
  if (ctx->ipdata.int_upper[p] < ctx->ipdata.int_lower[p])
    t->infeasible = true;
  else if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p])
    ++t->fixings;
}

// Candidate k of the record: its column j (a model column), side and value.
struct Candidate {
  int j;
  bool is_lower;
  double value;
};

bool read_candidate(const MipBnbContext *ctx, const CutCandidate *rec, int k, Candidate *c) {
  const int code = rec->bound_cols[k];
  c->is_lower = code < 0;
  c->j = c->is_lower ? ~code : code;
  c->value = rec->bound_values[k];
  return c->j < ctx->lpdata.col_count;
}

bool below_the_root(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  return node >= 0 && node != ctx->tree.root_node && ctx->tree.pool.nodes[node].parent >= 0;
}

int apply_below_root(MipBnbContext *ctx, const CutCandidate *rec, double *row_residual) {
  const MipDebugBox before = mipdebug_box_now(ctx);
  ApplyTotals t;
  Candidate c;
  for (int k = 0; k < rec->bound_count && !t.failed && !t.infeasible; ++k) {
    if (!read_candidate(ctx, rec, k, &c)) continue;
    const int p = bnb_int_index(ctx, c.j);
    if (p < 0)
      continuous_below_root(ctx, c.j, c.is_lower, c.value, &t);
    else
      integer_below_root(ctx, c.j, p, c.is_lower, c.value, &t);
  }
  mipdebug_box_after(ctx, before, "bound candidates");
  if (t.failed) return -2;
  if (t.infeasible) {
    mipdebug_check_infeasible(ctx, before, "bound candidates");
    return -1;
  }
  if (t.fixings && row_residual)
    rebuild_residual(ctx, row_residual, ctx->model->lower, ctx->model->upper);
  return rec->bound_count + t.fixings;
}

}  // namespace

int divbandb_apply_bound_candidates(MipBnbContext *ctx, const CutCandidate *rec,
                                    double *row_residual, int *probe_work) {
  if (ctx->cuts.cut_node_depth > 0) {
    if (rec->bound_count == 0 || !below_the_root(ctx)) return 0;
    return apply_below_root(ctx, rec, row_residual);
  }
  ApplyTotals t;
  Candidate c;
  for (int k = 0; k < rec->bound_count && !t.failed; ++k) {
    if (!read_candidate(ctx, rec, k, &c)) continue;
    const int p = bnb_int_index(ctx, c.j);
    if (p < 0) {
      apply_continuous(ctx, c.j, c.is_lower, c.value, &t);
    } else if (apply_integer(ctx, c.j, p, c.is_lower, c.value, probe_work, &t)) {
      return -1;
    }
  }
  if (t.failed) return -2;
  // The root's separators read the global bounds beside these right-hand sides: a continuous
  // column fixed there may still be free in the working model, whose upper bound the linked-bound
  // step relaxed, and is then taken off its rows here.
  if (t.fixings && row_residual) {
    const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
    const bool global = ctx->node.col_lower.size() >= n && ctx->node.col_upper.size() >= n;
    rebuild_residual(ctx, row_residual, global ? ctx->node.col_lower.data() : ctx->model->lower,
                     global ? ctx->node.col_upper.data() : ctx->model->upper);
  }
  bandb_update_row_slack_bounds(ctx, ctx->model->lower, ctx->model->upper, 0);
  return t.infeasible ? -1 : rec->bound_count + t.fixings;
}
