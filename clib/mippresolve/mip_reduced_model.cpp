#include "mippresolve/mip_reduced_model.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_nonlinear_rows.h"
#include "mippresolve/mip_point_map.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduced_eval.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/lp_reduced_model.h"

namespace {

bool row_live(const BbLpData &lp, int i) {
  return (lp.row_flags[i] & kRowIgnored) == 0;
}

bool is_integer(const MipPresolveContext &ctx, int j) {
  const BbIpData *ip = ctx.ip;
  return ip && j < static_cast<int>(ip->int_map.size()) && ip->int_map[j] >= 0;
}

// The presolved bounds of column j; an integer column's rounded inward to whole values and
// tightened by its integer bounds.
void column_bounds(const MipPresolveContext &ctx, int j, double *lower, double *upper) {
  *lower = ctx.lower[j];
  *upper = ctx.upper[j];
  if (!is_integer(ctx, j)) return;
  const int q = ctx.ip->int_map[j];
  if (*lower > -1e30) *lower = std::ceil(*lower - kMipReducedIntTol);
  if (*upper < 1e30) *upper = std::floor(*upper + kMipReducedIntTol);
  if (ctx.ip->int_lower[q] > kIntMinusInfinity + 1)
    *lower = std::max(*lower, static_cast<double>(ctx.ip->int_lower[q]));
  if (ctx.ip->int_upper[q] < kIntPlusInfinity - 1)
    *upper = std::min(*upper, static_cast<double>(ctx.ip->int_upper[q]));
}

// Records and then writes one tightened bound of the caller's model (kind 7: j for a lower, ~j
// for an upper bound, the old value as the double).
int tighten_in_place(SolverModel *model, PresolveStack *stack, int j, bool lower, double old_value,
                     double value) {
  int32_t *ints = nullptr;
  double *doubles = nullptr;
  if (!presolve_push_record(stack, 2, 1, &ints, &doubles)) return ZKERR_OUT_OF_MEMORY;
  ints[0] = lower ? j : ~j;
  ints[1] = kMipRecCallerBound;
  doubles[0] = old_value;
  return lower ? modify_lower_bounds(model, 1, &j, &value)
               : modify_upper_bounds(model, 1, &j, &value);
}

int tighten_each_bound(SolverModel *model, PresolveStack *stack, const MipPresolveContext &ctx) {
  for (int j = 0; j < model->num_cols; ++j) {
    double lower = 0, upper = 0;
    column_bounds(ctx, j, &lower, &upper);
    const double old_lower = model->lower[j], old_upper = model->upper[j];
    if (lower > old_lower && lower <= old_upper) {
      const int rc = tighten_in_place(model, stack, j, true, old_lower, lower);
      if (rc != 0) return rc;
    }
    if (upper < old_upper && upper >= model->lower[j]) {
      const int rc = tighten_in_place(model, stack, j, false, old_upper, upper);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

struct ReducedData {
  std::vector<int> row_orig, col_orig, row_new;
  std::vector<double> lower, upper;  // per presolve column
  std::vector<int> begins{0}, rows;
  std::vector<double> values, costs, rhs, col_lower, col_upper;
  std::string types, var_types;
  std::vector<int> priorities;
  double constant = 0;
  std::vector<double> quad_costs;  // per presolve column: the share of folded quadratic terms
  QuadEntries quad;                // the objective's terms between kept columns
  std::string cone_types;          // the kept cones, their members in the reduced columns
  std::vector<int> cone_begins{0}, cone_members;
  CallerNonlinearRows nonlinear;  // the caller's nonlinear rows; empty for a linear model
};

// Reduced column of each presolve column, -1 for a removed one.
std::vector<int> reduced_numbers(const MipPresolveContext &ctx, const ReducedData &d) {
  std::vector<int> col_new(ctx.lp->col_count, -1);
  for (size_t k = 0; k < d.col_orig.size(); ++k) col_new[d.col_orig[k]] = static_cast<int>(k);
  return col_new;
}

// A live row without an entry on a kept column whose right-hand side holds at 0 within the
// feasibility tolerance constrains nothing; kept, a right-hand side of rounding noise that a
// substitution left (0 = -2e-16) is an infeasible row to the linear solver.
bool empty_row_holds(const MipPresolveContext &ctx, int i) {
  const BbLpData &lp = *ctx.lp;
  const SparseMatrix *rw = lp.row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0 && ctx.col_status[rw->index[p]] >= 0) return false;
  const double tol = ctx.tolerances ? ctx.tolerances->feas_tol : MipPresolveTolerances{}.feas_tol;
  const double b = ctx.rhs[i];
  switch (lp.row_sense[i]) {
    case kSenseEqual:
      return std::fabs(b) <= tol;
    case kSenseLess:
      return b >= -tol;
    case kSenseGreater:
      return b <= tol;
    default:
      return true;
  }
}

bool fixed(const MipPresolveContext &ctx, int j) {
  return ctx.lower[j] == ctx.upper[j];
}

bool nonlinear_row(const ReducedData &d, int i) {
  return i < static_cast<int>(d.nonlinear.nonlinear_row.size()) && d.nonlinear.nonlinear_row[i];
}

// The kept columns' entries in kept rows, in row order, from the row-wise copy; a nonlinear row
// takes the caller's entries, whose coefficients the copy holds as ones at nonlinear entries.
void gather_columns(const MipPresolveContext &ctx, ReducedData *d) {
  const BbLpData &lp = *ctx.lp;
  const int n = static_cast<int>(d->col_orig.size());
  std::vector<int> col_new(lp.col_count, -1);
  for (int k = 0; k < n; ++k) col_new[d->col_orig[k]] = k;
  std::vector<std::vector<std::pair<int, double>>> entries(n);
  const SparseMatrix *rw = lp.row_matrix;
  for (int i : d->row_orig) {
    if (nonlinear_row(*d, i)) {
      for (const auto &e : d->nonlinear.rows[i])
        if (col_new[e.col] >= 0) entries[col_new[e.col]].emplace_back(d->row_new[i], e.value);
      continue;
    }
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int k = col_new[rw->index[p]];
      if (k < 0 || rw->value[p] == 0) continue;
      auto &column = entries[k];
      if (!column.empty() && column.back().first == d->row_new[i])
        column.back().second += rw->value[p];
      else
        column.emplace_back(d->row_new[i], rw->value[p]);
    }
  }
  for (int k = 0; k < n; ++k) {
    for (const auto &[row, value] : entries[k]) {
      if (value == 0 && !nonlinear_row(*d, d->row_orig[row])) continue;
      d->rows.push_back(row);
      d->values.push_back(value);
    }
    d->begins.push_back(static_cast<int>(d->rows.size()));
  }
}

// The stack holds nothing but these records: when one bound cannot be written or recorded, the
// bounds written before are put back.
int tighten_caller_bounds(SolverModel *model, PresolveStack *stack, const MipPresolveContext &ctx) {
  const int rc = tighten_each_bound(model, stack, ctx);
  if (rc != 0) {
    std::vector<double> scratch(static_cast<size_t>(stack->orig_ncols) + 1);
    mippre_postsolve(*stack, model, scratch.data(), nullptr);
    stack->int_top = stack->double_top = 0;
  }
  return rc;
}

// An integer column left in [V, V + 1], V not 0, becomes a binary x' = x - V: the rows of its
// entries (reduced column k) and the objective constant take V's share. 0 when the record could
// not be pushed.
int shift_to_binary(MipPresolveContext *ctx, PresolveStack *stack, int k, ReducedData *d) {
  const int j = d->col_orig[k];
  const double v = d->lower[j];
  if (!is_integer(*ctx, j) || v == 0 || d->upper[j] != v + 1) return 1;
  if ((ctx->lp->col_flags[j] & kColNonlinear) != 0) return 1;
  // The caller's functions read the column itself.
  if (j < static_cast<int>(d->nonlinear.touched.size()) && d->nonlinear.touched[j]) return 1;
  if (!mippresl_record_shift(ctx, stack, j, v)) return 0;
  for (int p = d->begins[k]; p < d->begins[k + 1]; ++p) d->rhs[d->rows[p]] -= d->values[p] * v;
  d->constant += ctx->costs[j] * v;
  d->lower[j] = 0;
  d->upper[j] = 1;
  return 1;
}

// The objective's quadratic terms in the reduced columns: a term with a column the presolve
// fixed leaves its share in the costs of the kept columns and in the constant. False when a term
// holds a column that went without being fixed: its value is known only to the postsolve, so no
// reduced objective can stand for the term. The terms of a column the quadratic substitution
// took out give way to the terms it wrote (`new_terms`, or null), which are merged in.
bool carry_quadratic_terms(const SolverModel *model, const MipPresolveContext &ctx,
                           const PresolveQuadTerms *new_terms, ReducedData *d) {
  const std::vector<int> col_new = reduced_numbers(ctx, *d);
  d->quad_costs.assign(ctx.lp->col_count, 0.0);
  std::vector<char> substituted(ctx.lp->col_count, 0);
  if (new_terms)
    for (int j : new_terms->substituted) substituted[j] = 1;
  QuadEntries terms;
  genpre_read_quadratic_terms(model, &terms);
  for (int t = 0; t < terms.count(); ++t) {
    const int c1 = terms.cols1[t], c2 = terms.cols2[t];
    if (substituted[c1] || substituted[c2]) continue;
    const double v = terms.values[t];
    const bool keep1 = col_new[c1] >= 0, keep2 = col_new[c2] >= 0;
    if ((!keep1 && !fixed(ctx, c1)) || (!keep2 && !fixed(ctx, c2))) return false;
    if (keep1 && keep2)
      d->quad.add(-1, col_new[c1], col_new[c2], v);
    else if (c1 == c2)
      d->constant += 0.5 * v * ctx.lower[c1] * ctx.lower[c1];
    else if (keep1)
      d->quad_costs[c1] += v * ctx.lower[c2];
    else if (keep2)
      d->quad_costs[c2] += v * ctx.lower[c1];
    else
      d->constant += v * ctx.lower[c1] * ctx.lower[c2];
  }
  return !new_terms || genpre_merge_quadratic_terms(&d->quad, *new_terms, col_new.data()) == 1;
}

// The cones marked kept (cone_keep 0), their members renumbered; a removed tail member at 0 adds
// nothing to its cone and is left out. False when a kept cone holds any other removed member,
// or when the cones were not decided (no marks).
bool carry_cones(SolverModel *model, const MipPresolveContext &ctx, const int32_t *cone_keep,
                 ReducedData *d) {
  if (!cone_keep) return false;
  const std::vector<int> col_new = reduced_numbers(ctx, *d);
  std::vector<int> members(static_cast<size_t>(model->num_cols) + 1);
  for (int c = 0; c < model->num_cones; ++c) {
    if (cone_keep[c] != 0) continue;
    char type = 0;
    int count = 0;
    if (query_cone_data(model, c, &type, &count, members.data()) != 0) return false;
    const int heads = type == 'R' ? 2 : 1;
    for (int p = 0; p < count; ++p) {
      const int j = members[p];
      if (col_new[j] >= 0)
        d->cone_members.push_back(col_new[j]);
      else if (p < heads || !fixed(ctx, j) || ctx.lower[j] != 0)
        return false;
    }
    d->cone_types += type;
    d->cone_begins.push_back(static_cast<int>(d->cone_members.size()));
  }
  return true;
}

int load_reduced(SolverModel *model, SolverModel *reduced, const MipPresolveContext &ctx,
                 ReducedData *d) {
  const int n = static_cast<int>(d->col_orig.size()), m = static_cast<int>(d->row_orig.size());
  for (int j : d->col_orig) {
    d->costs.push_back(ctx.costs[j] + (d->quad_costs.empty() ? 0.0 : d->quad_costs[j]));
    d->col_lower.push_back(d->lower[j]);
    d->col_upper.push_back(d->upper[j]);
    const bool binary = d->lower[j] == 0 && d->upper[j] == 1;
    d->var_types += is_integer(ctx, j) ? (binary ? 'B' : 'I') : 'C';
    if (model->var_priorities)
      d->priorities.push_back(j < model->num_cols ? model->var_priorities[j] : 0);
  }
  genpre_inherit_settings(model, reduced);
  int rc =
      load_lp_data(reduced, m, n, ctx.lp->obj_sense, d->constant, d->costs.data(), d->rhs.data(),
                   d->types.data(), static_cast<int>(d->rows.size()), d->begins.data(), nullptr,
                   d->values.data(), d->rows.data(), d->col_lower.data(), d->col_upper.data());
  if (rc == 0 && d->quad.count() > 0)
    rc = load_qc_data(reduced, d->quad.count(), d->quad.rows.data(), d->quad.cols1.data(),
                      d->quad.cols2.data(), d->quad.values.data());
  if (rc == 0 && !d->cone_types.empty())
    rc = load_cone_data(reduced, static_cast<int>(d->cone_types.size()), d->cone_types.data(),
                        d->cone_begins.data(), d->cone_members.data());
  if (rc == 0) rc = load_var_types(reduced, d->var_types.data());
  if (rc == 0 && model->var_priorities) rc = load_var_priorities(reduced, d->priorities.data());
  return rc;
}

bool has_nonlinear_functions(const SolverModel *model) {
  return model->nlp_nz > 0 || model->nlp_obj_nz > 0;
}

// A reduced model of a nonlinear model evaluates the caller's functions at the expanded point: the
// presolve must have left them as they were, some column must stay and, with a nonlinear
// objective, one of its nonlinear columns (the objective is then nonlinear in the reduced model
// too; its value at the fixed columns alone would rest on the costs matching the caller's
// routine).
bool nonlinear_parts_stay(const SolverModel *model, const MipPresolveContext &ctx,
                          const PresolveStack &stack, const ReducedData &d) {
  if (d.col_orig.empty()) return false;
  const int32_t *cols = model->nlp_obj_cols;
  if (model->nlp_obj_nz > 0 &&
      std::none_of(cols, cols + model->nlp_obj_nz, [&](int j) { return ctx.col_status[j] >= 0; }))
    return false;
  return mippre_nonlinear_reducible(d.nonlinear, model, ctx, stack, d.row_new);
}

// The evaluation routines of the reduced model, with the presolved bounds of the caller's columns
// (before the shifts to binaries, which leave the caller's functions' columns alone).
int install_evaluation(SolverModel *reduced, PresolveStack *stack, const MipPresolveContext &ctx,
                       const ReducedData &d) {
  const int n = stack->orig_ncols;
  std::vector<double> lower(n), upper(n);
  for (int j = 0; j < n; ++j) column_bounds(ctx, j, &lower[j], &upper[j]);
  return mippre_install_reduced_evaluation(reduced, stack, d.row_new, d.row_orig, d.col_orig,
                                           lower.data(), upper.data());
}

// The caller's start point, mapped into the reduced columns, is where the reduced model's
// nonlinear solves start; a point that cannot be mapped is left out.
int carry_start_point(SolverModel *reduced, const SolverModel *model, const PresolveStack &stack) {
  if (!model->start_point) return 0;
  std::vector<double> mapped(reduced->num_cols, 0.0);
  if (mippre_map_point_forward(stack, model->start_point, mapped.data(), nullptr) != 0) return 0;
  return load_start_point(reduced, mapped.data());
}

int build(SolverModel **reduced, SolverModel *model, PresolveStack *stack, MipPresolveContext *ctx,
          const int32_t *cone_keep, const PresolveQuadTerms *new_terms, int force, int *outcome) {
  const BbLpData &lp = *ctx->lp;
  ReducedData d;
  d.row_new.assign(lp.row_count, -1);
  for (int i = 0; i < lp.row_count; ++i) {
    if (!row_live(lp, i) || empty_row_holds(*ctx, i)) continue;
    d.row_new[i] = static_cast<int>(d.row_orig.size());
    d.row_orig.push_back(i);
  }
  for (int j = 0; j < lp.col_count; ++j)
    if (ctx->col_status[j] >= 0) d.col_orig.push_back(j);
  // With every column gone a kept row is empty and fails at 0: the model has no point. Taken for
  // a solved model, it was reported with a point that breaks that row.
  if (d.col_orig.empty() && !d.row_orig.empty()) {
    *outcome = kMipReducedInfeasible;
    return 0;
  }
  const bool changed = force || static_cast<int>(d.row_orig.size()) != model->num_rows ||
                       static_cast<int>(d.col_orig.size()) != model->num_cols ||
                       lp.col_count != model->num_cols;
  if (!changed) return tighten_caller_bounds(model, stack, *ctx);
  d.constant = lp.obj_constant;
  if (has_nonlinear_functions(model)) {
    const int rc = mippre_read_nonlinear_rows(model, &d.nonlinear);
    if (rc != 0) return rc;
    if (!nonlinear_parts_stay(model, *ctx, *stack, d)) {
      *outcome = kMipReducedNonlinearLost;
      return 0;
    }
  }
  if ((model->qc_nz > 0 && !carry_quadratic_terms(model, *ctx, new_terms, &d)) ||
      (model->num_cones > 0 && !carry_cones(model, *ctx, cone_keep, &d))) {
    *outcome = kMipReducedNonlinearLost;
    return 0;
  }
  stack->reduced_ncols = static_cast<int>(d.col_orig.size());
  if (d.col_orig.empty()) {
    stack->solved_objective = d.constant;
    *outcome = kMipReducedAllRemoved;
    return 0;
  }
  d.lower.resize(lp.col_count);
  d.upper.resize(lp.col_count);
  for (int j : d.col_orig) column_bounds(*ctx, j, &d.lower[j], &d.upper[j]);
  for (int i : d.row_orig) {
    d.rhs.push_back(ctx->rhs[i]);
    d.types += genpre_row_type(lp.row_sense[i]);
  }
  gather_columns(*ctx, &d);
  const int n = static_cast<int>(d.col_orig.size());
  for (int k = 0; k < n; ++k)
    if (!shift_to_binary(ctx, stack, k, &d)) return ZKERR_OUT_OF_MEMORY;
  int32_t *map = nullptr;
  double *none = nullptr;
  if (!presolve_push_record(stack, n + 2, 0, &map, &none)) return ZKERR_OUT_OF_MEMORY;
  std::copy(d.col_orig.begin(), d.col_orig.end(), map);
  map[n] = n;
  map[n + 1] = kMipRecColumnMap;
  int error = 0;
  *reduced = model_create(model->env, &error);
  if (!*reduced) return ZKERR_OUT_OF_MEMORY;
  int rc = load_reduced(model, *reduced, *ctx, &d);
  if (rc == 0 && has_nonlinear_functions(model)) rc = install_evaluation(*reduced, stack, *ctx, d);
  if (rc == 0 && has_nonlinear_functions(model)) rc = carry_start_point(*reduced, model, *stack);
  if (rc != 0) return rc;
  for (int k = 0; k < n; ++k) ctx->col_status[d.col_orig[k]] = k;
  *outcome = kMipReducedBuilt;
  return 0;
}

}  // namespace

void mippre_prune_graph(MipPresolveContext *ctx, double zero_tol) {
  ConflictGraph *g = ctx->graph;
  if (!g) return;
  const int cols = std::min(ctx->lp->col_count, g->n);
  for (int j = 0; j < cols; ++j) {
    double lower = 0, upper = 0;
    column_bounds(*ctx, j, &lower, &upper);
    const bool binary = ctx->col_status[j] >= 0 && is_integer(*ctx, j) && lower == 0 && upper == 1;
    if (!binary || std::abs(ctx->costs[j]) < zero_tol) bnbgraph_remove_node_edges(g, j, 1);
  }
  // Columns past the working copy's have no model behind them.
  for (int j = cols; j < g->n; ++j) bnbgraph_remove_node_edges(g, j, 1);
  bnbgraph_compact(g);
}

void mippre_prune_graph_for_caller(MipPresolveContext *ctx, const int32_t *col_marks) {
  ConflictGraph *g = ctx->graph;
  if (!g) return;
  const int cols = std::min(ctx->lp->col_count, g->n);
  for (int j = 0; j < cols; ++j)
    if (col_marks[j] & kColRecorded) bnbgraph_remove_node_edges(g, j, 1);
}

int mippre_copy_graph(const ConflictGraph *graph, int cols, const int *map, ConflictGraph **out) {
  *out = nullptr;
  if (!graph) return 0;
  const int slots = graph->used - graph->free_top;
  if (slots <= 10) return 0;
  *out = bnbgraph_create(cols, (slots + 2) / 2);
  if (*out && bnbgraph_copy_edges(*out, graph, map, map != nullptr) == graph->n) return 0;
  bnbgraph_free(out);
  return ZKERR_OUT_OF_MEMORY;
}

int mippre_build_reduced_model(SolverModel **reduced, SolverModel *model, PresolveStack *stack,
                               MipPresolveContext *ctx, const int32_t *cone_keep,
                               const PresolveQuadTerms *new_terms, int force, int *outcome) {
  *reduced = nullptr;
  *outcome = kMipReducedNothingRemoved;
  int rc = 0;
  try {
    rc = build(reduced, model, stack, ctx, cone_keep, new_terms, force, outcome);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc != 0) {
    if (*reduced) model_delete(reduced);
    *outcome = kMipReducedNothingRemoved;
  }
  return rc;
}
