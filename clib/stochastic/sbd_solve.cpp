// Block Benders decomposition: the master (stage 0 with one theta column per block) is solved,
// every block is evaluated at the master's decision, and the blocks' optimality and feasibility
// cuts are added to the master, pass after pass, until the gap between the master's objective
// Z(L) and the decision's true cost Z(U) is within the tolerances, no pass adds a cut, or an
// error ends it. The iteration and time limits of the stochastic solve and the progress callback
// are checked between passes. The block models are the solve's own working models, deleted when
// it ends.
#include <cmath>
#include <numeric>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/callback_dispatch.h"
#include "model/callback_info.h"
#include "model/info_items.h"
#include "model/modify.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/sbd.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

double dparam(const StocData *sd, int id) {
  return sd->dou_params[id - kStocFirstParamId];
}

bool candidates_wanted(const StocData *sd) {
  const StocData *parent = sd->owner_model->parent_stoc_data;
  return parent && (parent->flags & kStocChanceMip);
}

int master_columns(const SbdWork *w) {
  return spex_sbd_block(w->sd, 0, 0).cols;
}

// The sub-solves' print levels: an integer core's relaxations are quiet, the rest one level of
// detail below the owner's.
void choose_print_levels(SbdWork *w) {
  const SolverModel *owner = w->sd->owner_model;
  const int lp = owner->lp_params->lp_printlevel, mip = owner->mip_params->mip_printlevel;
  const int c = w->sd->core_class;
  w->print_lp = c == 15 || c == 16 || c == 19 ? 0 : std::max(lp - 1002, 0);
  w->print_mip = std::max(mip - 1002, 0);
}

int create_work(SbdWork *w) {
  StocData *sd = w->sd;
  const StocStructure &s = sd->structure;
  int max_rows = 0, max_cols = 0;
  for (int t = 0; t < s.stage_count; ++t) {
    max_rows = std::max(max_rows, spex_sbd_block(sd, t, t).rows);
    max_cols = std::max(max_cols, spex_sbd_block(sd, t, t).cols);
  }
  w->col_list.resize(static_cast<size_t>(max_rows + 1 + 2 * max_cols));
  std::iota(w->col_list.begin(), w->col_list.end(), 0);
  w->row_list.resize(static_cast<size_t>(max_rows + 1));
  std::iota(w->row_list.begin(), w->row_list.end(), 0);
  w->rhs_work.assign(static_cast<size_t>(max_rows + 1), 0.0);
  int error = 0;
  w->state.rel_tol = dparam(sd, ZK_DPARAM_STOC_RELOPTTOL);
  w->state.abs_tol = dparam(sd, ZK_DPARAM_STOC_ABSOPTTOL);
  w->state.root = spex_sbd_create_node(0, s.stage_count - 1, &error);
  return error;
}

long long iterations(const StocData *sd) {
  return sd->solve.simplex_iters + sd->solve.barrier_iters + sd->solve.nlp_iters;
}

void log_progress(SbdWork *w, double low, double high) {
  StocData *sd = w->sd;
  SbdState &st = w->state;
  if (st.log_rows % 20 == 0)
    spex_log(sd, 0, "\n\n%4s %8s %6s+%-6s %16s %16s %9s %9s %7s\n", "Pass", "Iters", "oCuts",
             "fCuts", "Z(L)", "Z(U)", "AbsGap", "RelGap", "Time");
  spex_log(sd, 0, "\n%4d %8lld %6d+%-6d %16.6e %16.6e %9.1e %9.1e %7.2f", st.pass, iterations(sd),
           st.opt_cuts, st.feas_cuts, low, high, st.abs_gap, st.rel_gap,
           spex_clock_seconds() - sd->solve.start_time);
  ++st.log_rows;
}

// The stochastic solve's limits and the progress callback between two passes: 2016, 2017, 2023.
int check_limits(SbdWork *w) {
  StocData *sd = w->sd;
  const int iteration_limit = param(sd, ZK_IPARAM_STOC_ITER_LIM);
  if (iteration_limit >= 0 && iterations(sd) - w->iterations_at_start >= iteration_limit)
    return ZKERR_ITERATION_LIMIT;
  const double time_limit = dparam(sd, ZK_DPARAM_STOC_TIME_LIM);
  if (time_limit >= 0 && spex_clock_seconds() - w->solve_start >= time_limit)
    return ZKERR_TIME_LIMIT;
  if (callback_dispatch(sd->owner_model, sd->run_stamp, -1, kLocStochastic, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

// A candidate's values fixed as both bounds of the master's columns, or the stage block's
// bounds back.
int set_master_bounds(SbdWork *w, SbdNode *root, const double *lower, const double *upper) {
  SolverModel *m = root->model->model;
  const int c0 = master_columns(w);
  ZK_CALL(modify_lower_bounds(m, c0, w->col_list.data(), lower));
  return modify_upper_bounds(m, c0, w->col_list.data(), upper);
}

int restore_master_bounds(SbdWork *w, SbdNode *root) {
  const StageBlock &b = spex_sbd_block(w->sd, 0, 0);
  std::vector<double> lower = b.lower, upper = b.upper;
  const double bound = dparam(w->sd, ZK_DPARAM_STOC_INFBND);
  if (bound < kInf)
    for (int j = 0; j < b.cols; ++j) {
      lower[j] = std::max(lower[j], -bound);
      upper[j] = std::min(bound, upper[j]);
    }
  return set_master_bounds(w, root, lower.data(), upper.data());
}

int solve_master(SbdWork *w, SbdNode *root) {
  if (root->parent) return ZKERR_INTERNAL_ERROR;
  bool fixed = false;
  if (param(w->sd, ZK_IPARAM_STOC_SBD_NUMCANDID) > 0 && root->pool) {
    std::vector<double> values;
    double objective = 0;
    int status = kSbdUnknown;
    spex_sbd_pool_pop(root->pool.get(), &values, &objective, &status);
    if ((status == 1 || status == 2 || status == 5) && !values.empty()) {
      ZK_CALL(set_master_bounds(w, root, values.data(), values.data()));
      root->flags |= kSbdNodeCandidate;
      fixed = true;
    }
  }
  int rc = spex_sbd_solve_node(w, root);
  if (root->status == kSbdInfeasible)
    rc = ZKERR_STOC_NODE_INFEASIBLE;
  else if (root->status == kSbdOptimal && fixed)
    root->status = kSbdCandidateSolved;
  else if (root->status == 6)
    rc = ZKERR_INTERNAL_ERROR;
  else if (root->status != kSbdOptimal && root->status != kSbdUnbounded && rc == 0)
    rc = ZKERR_STOC_NODE_NUMERIC;
  if (!fixed) return rc;
  root->flags &= ~kSbdNodeCandidate;
  return restore_master_bounds(w, root);
}

// Z(U) of the pass: the master's objective plus each block's cost less its theta value; 1e30
// while some block has no valid cost.
void sum_upper_value(SbdWork *w, SbdNode *root) {
  const int c0 = master_columns(w);
  root->flags |= kSbdNodeUpperValid;
  for (const auto &child : root->children) {
    if (!(child->flags & kSbdNodeUpperValid)) {
      root->flags &= ~kSbdNodeUpperValid;
      root->upper_value = kInf;
      return;
    }
    root->upper_value += child->upper_value - root->primal[c0 + child->id - 1];
  }
}

// Stores a block's ready cuts: block index i - 1 for an optimality cut, -i for a feasibility
// cut.
int store_ready_cuts(SbdWork *w, SbdNode *root, SbdNode *block, bool both) {
  for (SbdCut *cut : {&block->cut_a, &block->cut_b}) {
    if (cut == &block->cut_b && !both) break;
    if (!(cut->flags & kSbdCutReady)) continue;
    const int index = cut->flags & kSbdCutFeasibility ? -block->id : block->id - 1;
    ZK_CALL(spex_sbd_store_cut(w, root, cut, index));
  }
  return 0;
}

int master_primal(SbdWork *w, SbdNode *root) {
  if (!(root->flags & kSbdNodeHasPrimal)) {
    ZK_CALL(spex_sbd_load_node_model(w, root));
    ZK_CALL(spex_sbd_solve_node(w, root));
  }
  return root->primal.empty() ? ZKERR_INTERNAL_ERROR : 0;
}

int evaluate_blocks(SbdWork *w, SbdNode *root) {
  ZK_CALL(master_primal(w, root));
  for (auto &child : root->children) {
    ZK_CALL(spex_sbd_set_node_rhs(w, child.get()));
    if (spex_sbd_block_cut(w, child.get()) != 0 && child->status == kSbdUnbounded)
      return ZKERR_STOC_NODE_UNBOUNDED;
  }
  sum_upper_value(w, root);
  for (auto &child : root->children) ZK_CALL(store_ready_cuts(w, root, child.get(), false));
  return 0;
}

int evaluate_ray(SbdWork *w, SbdNode *root) {
  ZK_CALL(master_primal(w, root));
  for (auto &child : root->children) {
    ZK_CALL(spex_sbd_homogenize(w, child.get()));
    ZK_CALL(spex_sbd_set_node_rhs(w, child.get()));
    if (spex_sbd_block_cut(w, child.get()) == ZKERR_STOC_NODE_UNBOUNDED)
      return ZKERR_STOC_NODE_UNBOUNDED;
    ZK_CALL(spex_sbd_restore_node_model(w, child.get()));
  }
  sum_upper_value(w, root);
  for (auto &child : root->children) ZK_CALL(store_ready_cuts(w, root, child.get(), true));
  return 0;
}

// Moves the stored rows into the node's model in one call, freeing each block's theta column at
// its first optimality cut.
int add_stored_cuts(SbdWork *w, SbdNode *node, const SbdCutStore &store) {
  if (store.rows == 0) return 0;
  SolverModel *m = node->model->model;
  const int c0 = master_columns(w);
  for (int i = 0; i < store.rows; ++i) {
    const int b = store.block[i];
    if (b < 0) {
      ++w->state.feas_cuts;
      continue;
    }
    ++w->state.opt_cuts;
    if (node->theta_active[static_cast<size_t>(b)]) continue;
    const int col = c0 + b;
    const double up = kInf, low = -kInf;
    ZK_CALL(modify_upper_bounds(m, 1, &col, &up));
    ZK_CALL(modify_lower_bounds(m, 1, &col, &low));
    node->theta_active[static_cast<size_t>(b)] = 1;
  }
  ZK_CALL(w->edits->add_rows(m, store.rows, store.type.data(), nullptr, store.row_start.data(),
                             store.value.data(), store.col_index.data(), store.rhs.data()));
  node->cut_rows += store.rows;
  node->duals.clear();
  node->col_status.clear();
  node->row_status.clear();
  node->flags &= ~(kSbdNodeHasBasis | kSbdNodeHasDuals | kSbdNodeHasPrimal | kSbdNodeCurrent);
  node->flags |= kSbdNodeNewCuts;
  return 0;
}

// The objective cut, offered once when the master's objective is a lower bound.
int offer_objective_cut(SbdWork *w, SbdNode *root) {
  StocData *sd = w->sd;
  if (!candidates_wanted(sd) || param(sd, ZK_IPARAM_STOC_SBD_OBJCUTFLAG) == 0 ||
      (root->flags & kSbdNodeThetaOpen) || !w->obj_cut || w->obj_cut_marker >= 0)
    return 0;
  w->obj_cut_marker = root->model->model->num_rows - 1;
  const int rc = add_stored_cuts(w, root, *w->obj_cut);
  spex_log(sd, 1,
           rc == 0 ? "\nAdded objective-cut to the master (rhs: %g)..."
                   : "\nFailed to add objective-cut to the master (rhs: %g)...",
           w->obj_cut->rhs[0]);
  return 0;
}

bool gap_closed(const SbdWork *w, const SbdNode *root) {
  const SbdState &st = w->state;
  return !(root->flags & kSbdNodeThetaOpen) &&
         (std::fabs(st.rel_gap) < st.rel_tol || std::fabs(st.abs_gap) < st.abs_tol);
}

enum class PassEnd { kGoOn, kResults, kInfeasible };

// One pass; *end says how the loop goes on.
int run_pass(SbdWork *w, double *low, double *high, PassEnd *end) {
  SbdState &st = w->state;
  SbdNode *root = st.root.get();
  const int opt_before = st.opt_cuts, feas_before = st.feas_cuts;
  ++st.pass;
  ZK_CALL(solve_master(w, root));
  const bool evaluated = root->status == kSbdOptimal || root->status == kSbdUnbounded;
  if (evaluated) {
    root->lower_value = root->objective;
    if (root->flags & kSbdNodeThetaOpen) root->lower_value = -kInf;
  }
  if (root->status == kSbdOptimal || root->status == kSbdCandidateSolved)
    ZK_CALL(evaluate_blocks(w, root));
  else if (root->status == kSbdUnbounded)
    ZK_CALL(evaluate_ray(w, root));
  else if (root->status == kSbdInfeasible)
    return *end = PassEnd::kInfeasible, 0;
  else
    return ZKERR_INTERNAL_ERROR;
  if (st.infeasible) return *end = PassEnd::kInfeasible, 0;
  if (evaluated) {
    *low = root->lower_value;
    *high = root->upper_value;
    st.abs_gap = *high - *low;
    st.rel_gap = std::fabs(*high - *low) / std::max(std::fabs(*low), 1.0);
    log_progress(w, *low, *high);
    if (gap_closed(w, root)) return *end = PassEnd::kResults, 0;
  }
  if (root->pool && root->pool->top >= 0 && candidates_wanted(w->sd))
    return *end = PassEnd::kGoOn, 0;
  ZK_CALL(add_stored_cuts(w, root, *root->cut_store));
  spex_sbd_cutstore_clear(root->cut_store.get());
  ZK_CALL(offer_objective_cut(w, root));
  if (st.opt_cuts != opt_before || st.feas_cuts != feas_before) return *end = PassEnd::kGoOn, 0;
  // No cut, yet some block has no cost at the master's point (its cut failed): the master's
  // point is no solution, and the next pass would be the same.
  if (!(root->flags & kSbdNodeUpperValid)) return ZKERR_STOC_NODE_NUMERIC;
  *end = PassEnd::kResults;
  return 0;
}

// The first `count` values of a block model's vector (its stage's columns or rows: a model left
// in phase-1 form holds more columns) into `to` from `offset`.
int copy_model_vector(SolverModel *m, int (*query)(SolverModel *, double *), int count,
                      std::vector<double> *to, int offset, double factor) {
  std::vector<double> values(static_cast<size_t>(std::max(m->num_cols, m->num_rows)) + 1);
  ZK_CALL(query(m, values.data()));
  for (int i = 0; i < count; ++i) (*to)[static_cast<size_t>(offset + i)] = factor * values[i];
  return 0;
}

// The record's node solution in the layout of the implicit equivalent, duals and reduced costs
// in the owner's sense, and the master's status.
int collect_results(SbdWork *w, SbdNode *root, int *status) {
  StocData *sd = w->sd;
  int C = 0, R = 0;
  ZK_CALL(spex_get_info(sd, 2230, -1, &C));
  ZK_CALL(spex_get_info(sd, 2232, -1, &R));
  sd->node_primal.assign(static_cast<size_t>(C), 0.0);
  sd->node_reduced_costs.assign(static_cast<size_t>(C), 0.0);
  sd->node_slacks.assign(static_cast<size_t>(R), 0.0);
  sd->node_dual.assign(static_cast<size_t>(R), 0.0);
  const double sense = sd->core_objsense;
  const bool mip = spex_sbd_integer_master(w, root);
  SolverModel *master = root->model->model;
  const StageBlock &b0 = spex_sbd_block(sd, 0, 0);
  for (int j = 0; j < b0.cols && static_cast<size_t>(j) < root->primal.size(); ++j) {
    sd->node_primal[j] = root->primal[j];
    if (!mip) sd->node_reduced_costs[j] = sense * root->reduced_costs[j];
  }
  if (!mip) {
    std::vector<double> slacks(static_cast<size_t>(master->num_rows) + 1);
    ZK_CALL(query_slacks(master, slacks.data()));
    for (int i = 0; i < b0.rows; ++i) {
      sd->node_slacks[i] = slacks[i];
      sd->node_dual[i] = sense * root->duals[i];
    }
  }
  ZK_CALL(model_get_info(master, mip ? ZK_IINFO_MIP_STATUS : ZK_IINFO_MODEL_STATUS, status));
  model_get_info(master, mip ? ZK_DINFO_MIP_PFEAS : ZK_DINFO_PINFEAS, &sd->solve.primal_infeas);
  sd->solve.dual_infeas = 0;
  if (!mip) model_get_info(master, ZK_DINFO_DINFEAS, &sd->solve.dual_infeas);
  for (auto &child : root->children) {
    int col = 0, row = 0;
    ZK_CALL(spex_get_info(sd, 2228, child->id, &col));
    ZK_CALL(spex_get_info(sd, 2229, child->id, &row));
    SolverModel *m = child->model->model;
    const StageBlock &b = spex_sbd_block(sd, child->id, child->id);
    ZK_CALL(copy_model_vector(m, query_primal_solution, b.cols, &sd->node_primal, col, 1));
    ZK_CALL(copy_model_vector(m, query_reduced_costs, b.cols, &sd->node_reduced_costs, col, sense));
    ZK_CALL(copy_model_vector(m, query_slacks, b.rows, &sd->node_slacks, row, 1));
    ZK_CALL(copy_model_vector(m, query_dual_solution, b.rows, &sd->node_dual, row, sense));
  }
  return 0;
}

int start_solve(SbdWork *w) {
  StocData *sd = w->sd;
  ZK_CALL(model_get_info(sd->owner_model, kInfoModelClass, &sd->core_class));
  choose_print_levels(w);
  ZK_CALL(create_work(w));
  SbdNode *root = w->state.root.get();
  ZK_CALL(spex_sbd_load_node_model(w, root));
  root->status = kSbdUnknown;
  const int k = param(sd, ZK_IPARAM_STOC_SBD_NUMCANDID);
  if (k > 0 && candidates_wanted(sd)) {
    int error = 0;
    root->pool = spex_sbd_pool_create(k, master_columns(w), &error);
    ZK_CALL(error);
  }
  w->solve_start = spex_clock_seconds();
  w->iterations_at_start = iterations(sd);
  return 0;
}

}  // namespace

int spex_solve_block_benders(StocData *sd, int *status, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  int solve_status = 12;
  if (status) *status = solve_status;
  if (!sd->owner_model) return ZKERR_INTERNAL_ERROR;
  sd->flags |= kStocBlockBendersRun;
  spex_log(sd, 1, "\nSBD solver is initializing.\n");
  SbdWork w;
  w.sd = sd;
  w.edits = &edits;
  double low = -kInf, high = kInf;
  int rc = start_solve(&w);
  PassEnd end = PassEnd::kGoOn;
  while (rc == 0 && end == PassEnd::kGoOn) {
    if (w.state.pass > 0) rc = check_limits(&w);
    if (rc == 0) rc = run_pass(&w, &low, &high, &end);
  }
  if (rc == 0 && end == PassEnd::kInfeasible) {
    solve_status = 3;
    low = high = kInf;
    sd->solve.primal_infeas = 1.0;
  } else if (rc == 0) {
    rc = collect_results(&w, w.state.root.get(), &solve_status);
  }
  sd->obj_value = sd->solve.lower_bound = low * sd->core_objsense;
  sd->solve.upper_bound = high * sd->core_objsense;
  if (status) *status = solve_status;
  return rc;
}
