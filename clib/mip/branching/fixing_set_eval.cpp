// Fixing-set evaluation and conflict reduction (see fixing_set_eval.h).
#include "mip/branching/fixing_set_eval.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "mip/branching/branching_family.h"
#include "mip/branching/strong_child_eval.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/redcost_tightening.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/infeasibility_proof.h"
#include "simplex/simplex_basis.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr double kDistanceBudget = 0.49;  // the fixings' distances to their integers add up to less
constexpr double kInfinity = 1e30;

int pool_cut_count(const SolverModel *model) {
  return model->cut_pool ? model->cut_pool->count : 0;
}

bool free_binary(const MipBnbContext *ctx, int c) {
  const int p = bnb_int_index(ctx, c);
  return p >= 0 && ctx->node.col_lower[c] == 0 && ctx->node.col_upper[c] == 1 &&
         ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

// The row type of row i of the relaxation (model rows, then the pool's cut rows; an inactive cut
// is a free row).
char relaxation_row_type(SolverModel *model, int i) {
  const int m = model->num_rows;
  if (i < m) return model->con_types ? model->con_types[i] : 'N';
  int8_t status = 0;
  char sense = 'N';
  cutpool_get_cut(model, i - m, &status, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
  return status != 0 ? sense : 'N';
}

double relaxation_rhs(SolverModel *model, int i) {
  const int m = model->num_rows;
  if (i < m) return model->rhs[i];
  double rhs = 0;
  cutpool_get_cut(model, i - m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rhs);
  return rhs;
}

// The working model's rows and cut rows with its present bounds, as the certificate check reads
// them. False when a column's cut entries cannot be read.
bool read_boxed_rows(MipBnbContext *ctx, FixingSetScratch *s, BoxedRows *lp) {
  SolverModel *model = ctx->model;
  const int n = model->num_cols, m = model->num_rows, rows = m + pool_cut_count(model);
  for (int j = 0; j < n; ++j) {
    int count = 0;
    if (cutpool_get_column_entries(model, j, &count, nullptr, nullptr) != 0) return false;
    s->col_length[j] = model->col_len[j] + count;
    s->col_lower[j] = model->lower[j];
    s->col_upper[j] = model->upper[j];
  }
  for (int i = 0; i < rows; ++i) {
    const char t = relaxation_row_type(model, i);
    const double b = relaxation_rhs(model, i);
    s->row_lower[i] = t == 'G' || t == 'E' ? b : -kInfinity;
    s->row_upper[i] = t == 'L' || t == 'E' ? b : kInfinity;
  }
  lp->num_rows = rows;
  lp->num_cols = n;
  lp->col_start = model->col_begin;
  lp->col_length = s->col_length.data();
  lp->row_index = model->a_rows;
  lp->value = model->a_values;
  lp->col_lower = s->col_lower.data();
  lp->col_upper = s->col_upper.data();
  lp->row_lower = s->row_lower.data();
  lp->row_upper = s->row_upper.data();
  lp->infinity = kInfinity;
  return true;
}

// The phase-one multipliers of the basis the infeasible solve ended with, in s->phase1 over the
// rows: y with y'B = the signs of the basic infeasibilities (+1 above an upper bound or a row's
// slack b - a x on its wrong side, -1 below). False when the model holds no factorized basis of
// that solve or nothing is infeasible in it.
bool phase_one_multipliers(MipBnbContext *ctx, FixingSetScratch *s) {
  SolverModel *model = ctx->model;
  const LpSolution *sol = model->lp_solution;
  const int rows = simplex_basis_size(model);
  const int n = model->num_cols, all_rows = model->num_rows + pool_cut_count(model);
  if (rows == 0 || rows != all_rows || !sol || !sol->x || !sol->slacks || !sol->col_basis ||
      !sol->row_basis)
    return false;
  const double u = std::max(1e-7, ctx->settings.feas_tol);
  std::fill_n(s->phase1.begin(), rows, 0.0);
  bool any = false;
  for (int j = 0; j < n; ++j) {
    const int p = sol->col_basis[j];
    if (p < 0 || p >= rows) continue;
    const double x = sol->x[j];
    if (x < model->lower[j] - u) s->phase1[p] = -1, any = true;
    if (x > model->upper[j] + u) s->phase1[p] = 1, any = true;
  }
  for (int i = 0; i < rows; ++i) {
    const int p = sol->row_basis[i];
    if (p < 0 || p >= rows) continue;
    const char t = relaxation_row_type(model, i);
    const double slack = sol->slacks[i];
    if ((t == 'G' || t == 'E') && slack > u) s->phase1[p] = 1, any = true;
    if ((t == 'L' || t == 'E') && slack < -u) s->phase1[p] = -1, any = true;
  }
  return any && advanced_dense_btran(model, s->phase1.data()) == 0;
}

// The phase-one reduced cost -y'a_j of every column over its rows and cut rows.
void phase_one_reduced_costs(const BoxedRows &lp, const double *y, double *reduced) {
  for (int j = 0; j < lp.num_cols; ++j) {
    double r = 0;
    for (int k = lp.col_start[j]; k < lp.col_start[j] + lp.col_length[j]; ++k)
      r -= y[lp.row_index[k]] * lp.value[k];
    reduced[j] = r;
  }
}

bool proves(const BoxedRows &lp, const double *y, double tolerance) {
  return rows_prove_infeasible(lp, y, tolerance);
}

// One fixing's bound released in the certificate's box (the node's bound on that side).
void release_in_box(FixingSetScratch *s, int entry, int p) {
  const int c = fixing_column(entry);
  if (entry >= 0)
    s->col_upper[c] = s->tentative.save_upper[p] >= kIntUpperInfinite ? kInfinity
                                                                      : s->tentative.save_upper[p];
  else
    s->col_lower[c] = s->tentative.save_lower[p] <= kIntLowerInfinite ? -kInfinity
                                                                      : s->tentative.save_lower[p];
}

void fix_in_box(FixingSetScratch *s, int entry, int p) {
  const int c = fixing_column(entry);
  if (entry >= 0)
    s->col_upper[c] = s->tentative.cur_upper[p];
  else
    s->col_lower[c] = s->tentative.cur_lower[p];
}

// One fixing undone: its saved bound back in the integer arrays, the sums and the model, and the
// entry swapped behind the kept part of the list.
int undo_fixing(MipBnbContext *ctx, int *list, int len, int k, int *undone, FixingSetScratch *s) {
  const int entry = list[k];
  const int p = bnb_int_index(ctx, fixing_column(entry));
  TentativeScratch &t = s->tentative;
  if (entry >= 0)
    t.cur_upper[p] = t.save_upper[p];
  else
    t.cur_lower[p] = t.save_lower[p];
  ++*undone;
  std::swap(list[k], list[len - *undone]);
  return node_tentative_apply(ctx, &t);
}

// What one analysis of an infeasible solve did.
struct ReductionPass {
  bool analysed = false;  // the certificate was conclusive and checked
  int dropped = 0;
  int trial = -1;  // position of the kept fixing the certificate leans on least, -1 none
};

// The conflict analysis of one infeasible solve (the undo pass), the certificate checked before
// each drop. Returns 0 or 2015.
int reduce_conflict(MipBnbContext *ctx, int len, int *list, int *undone, FixingSetScratch *s,
                    ReductionPass *pass) {
  *pass = ReductionPass{};
  if (!phase_one_multipliers(ctx, s)) return 0;

  BoxedRows lp;
  if (!read_boxed_rows(ctx, s, &lp)) return 0;
  const double *y = s->phase1.data();
  phase_one_reduced_costs(lp, y, s->reduced.data());
  const double tol = ctx->settings.feas_tol;
  if (!proves(lp, y, tol)) return 0;
  pass->analysed = true;
  const LpSolution *sol = ctx->model->lp_solution;
  double weakest = kInfinity;
  for (int k = 0; k < len - *undone;) {
    const int entry = list[k];
    const int c = fixing_column(entry);
    const int p = bnb_int_index(ctx, c);
    release_in_box(s, entry, p);
    if (proves(lp, y, tol)) {
      if (int rc = undo_fixing(ctx, list, len, k, undone, s)) return rc;
      ++pass->dropped;
      continue;
    }
    fix_in_box(s, entry, p);
    const double r = std::fabs(s->reduced[c]);
    if (std::fabs(sol->x[c] - s->tentative.cur_lower[p]) <= ctx->settings.feas_tol && r < weakest) {
      weakest = r;
      pass->trial = k;
    }
    ++k;
  }
  if (pass->dropped > 0) pass->trial = -1;
  return 0;
}

// The fixings written into the integer arrays, the sums and the model (bounds the node already
// has are kept).
void apply_list(MipBnbContext *ctx, int len, const int *list, TentativeScratch *t) {
  for (int k = 0; k < len; ++k) {
    const int c = fixing_column(list[k]);
    const int p = bnb_int_index(ctx, c);
    if (list[k] >= 0)
      t->cur_upper[p] = t->cur_lower[p];
    else
      t->cur_lower[p] = t->cur_upper[p];
  }
}

int row_test(MipBnbContext *ctx) {
  return bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                    ctx->settings.zero_tol, nullptr, ctx->node.col_lower.data(),
                                    ctx->node.col_upper.data());
}

// Mode 0: the fixings propagated through the rows and tightened by the root's reduced costs
// before the solve. False when that proves the fixings infeasible.
bool propagate_fixings(MipBnbContext *ctx, TentativeScratch *t) {
  const int r = node_tentative_propagate(ctx, -1, t->save_lower.data(), t->save_upper.data());
  if (r < 0) return false;
  int total = r;
  if (ctx->relax.root_reduced_costs_valid &&
      ctx->relax.root_reduced_costs.size() >= static_cast<size_t>(ctx->lpdata.col_count)) {
    const int q = bandb_reduced_cost_tighten(ctx, ctx->relax.root_objective_for_fixing,
                                             ctx->relax.root_reduced_costs.data());
    if (q < 0) return false;
    total += q;
  }
  if (total > 0 && row_test(ctx) < 0) return false;
  const int n = ctx->ipdata.int_col_count;
  std::copy_n(ctx->ipdata.int_lower.begin(), n, t->cur_lower.begin());
  std::copy_n(ctx->ipdata.int_upper.begin(), n, t->cur_upper.begin());
  return true;
}

}  // namespace

int node_fixing_set_size_scratch(MipBnbContext *ctx, FixingSetScratch *s) {
  if (int rc = node_tentative_size_scratch(ctx, &s->tentative)) return rc;
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  const size_t rows = static_cast<size_t>(ctx->model->num_rows + pool_cut_count(ctx->model));
  try {
    s->phase1.assign(rows + 1, 0);
    s->row_lower.assign(rows + 1, 0);
    s->row_upper.assign(rows + 1, 0);
    for (auto *v : {&s->reduced, &s->col_lower, &s->col_upper, &s->pair_dist}) v->assign(n, 0);
    s->col_length.assign(n, 0);
    s->pair_col.assign(n, 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return 0;
}

int node_eval_fixing_set(MipBnbContext *ctx, int len, int *list, int *undone, double *child_obj,
                         int *frac_count, int *solved, int *err, int mode, FixingSetScratch *s) {
  *undone = *frac_count = *solved = 0;
  TentativeScratch &t = s->tentative;
  if (static_cast<int>(t.save_lower.size()) < ctx->ipdata.int_col_count) return kChildStop;
  if (int rc = node_flush_int_bounds(ctx)) {
    *err = rc;
    return kChildStop;
  }
  const int n = ctx->ipdata.int_col_count;
  std::copy_n(ctx->ipdata.int_lower.begin(), n, t.save_lower.begin());
  std::copy_n(ctx->ipdata.int_upper.begin(), n, t.save_upper.begin());
  t.cur_lower = t.save_lower;
  t.cur_upper = t.save_upper;
  apply_list(ctx, len, list, &t);
  int status = kRelaxInfeasible;
  const double deadline = node_child_deadline(ctx, 0);
  const double limit = ctx->settings.timlim;
  const int before_limit = deadline >= 0 && (limit < 0 || deadline < limit);
  bandb_apply_int_bounds(ctx, t.cur_lower.data(), t.cur_upper.data(), nullptr, nullptr, 0);
  bool feasible = row_test(ctx) >= 0;
  if (feasible && mode == kFixingSetPropagate) feasible = propagate_fixings(ctx, &t);
  // The integer arrays hold the fixings; the model gets them from the node's bounds.
  bandb_apply_int_bounds(ctx, t.save_lower.data(), t.save_upper.data(), nullptr, nullptr, 0);
  if (feasible) {
    if (int rc = node_tentative_apply(ctx, &t)) *err = rc;
    int before_repair = 0;
    for (bool first = true; !*err; first = false) {
      status = node_tentative_solve(ctx, deadline, 1, &t);
      *solved = 1;

      if (status != kRelaxInfeasible && !first && mode >= kFixingSetOnePass) {
        // The last repair released too much: its fixings belong to the conflict again.
        status = kRelaxInfeasible;
        *undone = before_repair;
        break;
      }
      if (status != kRelaxInfeasible || mode == kFixingSetPropagate) break;
      before_repair = *undone;
      ReductionPass pass;
      if (int rc = reduce_conflict(ctx, len, list, undone, s, &pass)) *err = rc;
      if (!pass.analysed || mode == kFixingSetOnePass || *err) break;
      if (pass.dropped > 0) continue;
      if (len - *undone <= 2 || pass.trial < 0) break;
      if (int rc = undo_fixing(ctx, list, len, pass.trial, undone, s)) *err = rc;
    }
  }
  if (int rc = node_tentative_restore(ctx, &t)) *err = rc;
  if (*err == 2015) return kChildStop;
  return node_tentative_verdict(ctx, status, before_limit, child_obj, frac_count, err, &t);
}

int node_try_fixing_set(MipBnbContext *ctx, int *list_len, int *list, int exclude_col,
                        int cand_count, const int *cand_cols, const double *x, int mode,
                        double *child_obj, int node, int *err, FixingSetScratch *s) {
  *list_len = 0;
  *err = 0;
  if (cand_count <= 0 || static_cast<int>(s->pair_col.size()) < cand_count) return 0;
  int q = 0;
  for (int i = 0; i < cand_count; ++i) {
    const int c = cand_cols[i];
    if (c == exclude_col || !free_binary(ctx, c)) continue;
    s->pair_col[q] = c;
    s->pair_dist[q++] = std::min(x[c], 1 - x[c]);
  }
  if (q < 2) return 0;
  int *order = s->tentative.int_buffer.data();
  if (static_cast<int>(s->tentative.int_buffer.size()) < q) return 0;
  std::iota(order, order + q, 0);
  std::sort(order, order + q, [&](int a, int b) { return s->pair_dist[a] < s->pair_dist[b]; });
  const int most = std::max(10, q / 2);
  double sum = 0;
  int taken = 0;
  for (int k = 0; k < q && taken <= most; ++k) {
    const int e = order[k];
    if (sum + s->pair_dist[e] > kDistanceBudget) break;
    sum += s->pair_dist[e];
    const int c = s->pair_col[e];
    list[taken++] = x[c] > 0.5 ? ~c : c;
  }
  if (taken < 2) return 0;
  int undone = 0, frac = 0, solved = 0;
  const int v = node_eval_fixing_set(ctx, taken, list, &undone, child_obj, &frac, &solved, err,
                                     mode, s);
  if (solved && !ctx->structure.nonlinear) {
    const int top = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
                            ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_root.size())
                        ? ctx->blocks.block_root[ctx->blocks.cur_block]
                        : ctx->tree.root_node;
    bandb_load_node_basis(ctx, node >= 0 ? node : top, 0, nullptr);
  }
  if (v == kChildPruned && *err == 0) {
    *list_len = taken - undone;
    return kChildPruned;
  }
  *list_len = taken;
  return v < 0 ? v : 1;
}

int fixset_try_run(const MipView &view, BranchingCall &call) {
  const int v = node_try_fixing_set(view.records, &call.fixing_count, call.fixings, call.column,
                                    call.cand_count, call.candidates, call.x, call.fixing_mode,
                                    &call.objective, call.node, &call.err, call.fixing_scratch);
  if (v == -1 && call.fixing_count > 0) call.found = 1;
  return v;
}
