// The rounds of the nested decomposition. Each round is one recursive pass over the tree: nodes
// are solved forward from the root with the right-hand sides their ancestors' decisions give,
// an infeasible node sends a feasibility cut to its parent, and on the way back every node gets
// optimality cuts from its children and an upper estimate of the expected cost below it. The
// root's objective is then a lower bound and its estimate an upper bound; the rounds stop when
// the gap is small, when the stochastic iteration or time budget is used up, or when the
// progress callback asks to stop.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/nbd.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool shared_stage(const NbdTree *t, int stage) {
  return t->stage_flags[static_cast<size_t>(stage)] & kNbdStageShared;
}

int park(NbdTree *t, NbdNode *n) {
  if ((n->flags & kNbdNodeParksCuts) && !(n->flags & kNbdNodeCutsParked))
    return spex_nbd_park_cuts(t, n);
  return 0;
}

bool later_periods(const NbdNode *n) {
  return n->model->flags & kNbdModelHasSuccessors;
}

// Phase A: solve the stage's nodes whose right-hand side may have changed. *infeasible gets a
// node found infeasible.
int forward(StocData *sd, NbdTree *t, NbdNode *first, int stage, NbdNode **infeasible) {
  for (NbdNode *n = first; n; n = n->next) {
    const bool keep = n->parent && (n->parent->flags & kNbdNodeUnchanged) &&
                      (n->parent->flags & kNbdNodeStable) && t->solve_all == 0;
    if (!keep) {
      int status = 12;
      int rc = spex_nbd_refresh(sd, t, n, &status);
      *infeasible = n;
      if (status == 6) return ZKERR_STOC_NODE_UNBOUNDED;
      // An unclassified node other than the root goes on with the data it has.
      if (status == 12 && rc == ZKERR_STOC_NODE_NUMERIC) {
        if (!n->parent) return rc;
        rc = 0;
      }
      ZK_CALL(rc);
      if (!shared_stage(t, stage) && n->num_cut_rows == 0) ZK_CALL(spex_nbd_share_basis(n));
      if (status == 3) return n->parent ? 0 : ZKERR_STOC_NODE_INFEASIBLE;
      *infeasible = nullptr;
    }
    ZK_CALL(park(t, n));
  }
  return 0;
}

NbdCut new_cut(const NbdNode *n) {
  NbdCut cut;
  cut.coef.assign(static_cast<size_t>(n->model->core_cols()), 0.0);
  return cut;
}

// The node of p's stage list whose data p's shared model holds.
int park_holder(NbdTree *t, NbdNode *p) {
  for (NbdNode *n = t->stage_first_node[static_cast<size_t>(p->stage)]; n; n = n->next)
    if (n->id == p->model->loaded_node) return park(t, n);
  return ZKERR_INTERNAL_ERROR;
}

// The feasibility cut of infeasible node r for its parent; *parent_status the parent's status
// after its re-solve.
int feasibility_cut(StocData *sd, NbdTree *t, NbdNode *r, int *parent_status) {
  NbdNode *p = r->parent;
  if (!p) return ZKERR_STOC_NODE_INFEASIBLE;
  NbdCut cut = new_cut(p);
  ZK_CALL(spex_nbd_cut_contribution(sd, t, r, p, &cut));
  if (p->model->loaded_node != p->id) ZK_CALL(park_holder(t, p));
  ZK_CALL(spex_nbd_prepare(sd, t, p));
  ZK_CALL(spex_nbd_add_cut(t, p, cut, -1));
  ++t->num_feas_cuts;
  r->upper = kInf;
  if (p->parent) ZK_CALL(spex_nbd_update_rhs(sd, t, p));
  ZK_CALL(spex_nbd_solve_node(sd, t, p, parent_status));
  return park(t, p);
}

int ensure_primal(StocData *sd, NbdTree *t, NbdNode *n) {
  int status = 0;
  if (!(n->flags & kNbdNodeHasPrimal) && spex_nbd_refresh(sd, t, n, &status) != 0)
    return ZKERR_INTERNAL_ERROR;
  return n->primal.empty() ? ZKERR_INTERNAL_ERROR : 0;
}

int ensure_current(StocData *sd, NbdTree *t, NbdNode *n) {
  int status = 0;
  return (n->flags & kNbdNodeCurrent) ? 0 : spex_nbd_refresh(sd, t, n, &status);
}

// Phase C for one node: its upper estimate and the optimality cuts of its groups.
int backward_node(StocData *sd, NbdTree *t, NbdNode *n) {
  ZK_CALL(ensure_primal(sd, t, n));
  n->upper = n->objective;
  if (const int rc = ensure_current(sd, t, n); rc != 0) {
    n->upper = kInf;
    return rc;
  }
  n->upper = n->objective;
  n->flags |= kNbdNodeUpperValid;
  if (n->num_groups == 0) {
    n->flags |= kNbdNodeStable;
    return park(t, n);
  }
  const int C = n->model->core_cols();
  std::vector<NbdCut> cuts;
  std::vector<int> groups;
  for (int g = 0; g < n->num_groups; ++g) {
    const double theta = n->primal[static_cast<size_t>(C + g)];
    double expected = 0;
    for (int k = n->group_start[g]; k < n->group_start[g + 1]; ++k) {
      NbdNode *c = n->children[static_cast<size_t>(k)];
      ZK_CALL(ensure_current(sd, t, c));
      const double w = c->prob / n->prob;
      expected += w * c->objective;
      if ((c->flags & kNbdNodeUpperValid) && (n->flags & kNbdNodeUpperValid)) {
        n->upper += w * c->upper;
      } else {
        n->flags &= ~kNbdNodeUpperValid;
        n->upper = kInf;
      }
    }
    if (n->flags & kNbdNodeUpperValid) n->upper -= theta;
    const bool cut = !n->group_has_cut[g] ||
                     expected > theta + 0.25 * std::max(std::fabs(theta), 1.0) * t->rel_tol;
    if (!cut) continue;
    NbdCut c = new_cut(n);
    for (int k = n->group_start[g]; k < n->group_start[g + 1]; ++k)
      ZK_CALL(spex_nbd_cut_contribution(sd, t, n->children[static_cast<size_t>(k)], n, &c));
    cuts.push_back(std::move(c));
    groups.push_back(g);
  }
  if (cuts.empty()) {
    n->flags |= kNbdNodeStable;
    return park(t, n);
  }
  ZK_CALL(spex_nbd_prepare(sd, t, n));
  for (size_t i = 0; i < cuts.size(); ++i) {
    ZK_CALL(spex_nbd_add_cut(t, n, cuts[i], groups[i]));
    ++t->num_opt_cuts;
  }
  const uint32_t upper_valid = n->flags & kNbdNodeUpperValid;
  const double upper = n->upper;
  if (n->parent) ZK_CALL(spex_nbd_update_rhs(sd, t, n));
  n->flags |= upper_valid;
  int status = 0;
  ZK_CALL(spex_nbd_solve_node(sd, t, n, &status));
  n->upper = upper;
  if (upper_valid) n->flags |= kNbdNodeUpperValid;
  if (n->flags & kNbdNodeUnchanged)
    n->flags |= kNbdNodeStable;
  else
    n->flags &= ~kNbdNodeStable;
  ZK_CALL(ensure_primal(sd, t, n));
  return park(t, n);
}

// The progress row (and every 20 rows the header) through the root's model.
void log_round(StocData *sd, NbdTree *t) {
  SolverModel *m = t->root->model ? t->root->model->solver : nullptr;
  if (!m || m->lp_params->lp_printlevel < 0 || sd->solve.owner_lp_print < 0) return;
  char line[256];
  if (t->log_rows % 20 == 0) {
    std::snprintf(line, sizeof line, "\n\n%6s %8s %6s+%-6s %13s %13s %11s %11s %9s\n", "Rounds",
                  "Iters", "oCuts", "fCuts", "EV(Z(L))", "EV(Z(U))", "AbsGap", "RelGap", "Time");
    model_forward_log_line(m, line);
  }
  const StocSolveWork &w = sd->solve;
  const double lo = w.lower_bound, up = w.upper_bound;
  std::snprintf(line, sizeof line, "\n%6d %8d %6d+%-6d %13.5e %13.5e %11.3e %11.3e %9.2f", t->round,
                static_cast<int>(w.simplex_iters + w.barrier_iters + w.nlp_iters), t->num_opt_cuts,
                t->num_feas_cuts, lo, up, up - lo,
                std::fabs(up - lo) / std::max(std::fabs(lo), 1.0),
                spex_clock_seconds() - w.start_time);
  model_forward_log_line(m, line);
  ++t->log_rows;
}

// The stochastic budgets at the end of a round: 2016 or 2017 when one is used up.
int budget_left(const StocData *sd) {
  const StocSolveWork &w = sd->solve;
  const int iterations = param(sd, ZK_IPARAM_STOC_ITER_LIM);
  if (iterations >= 0 && w.simplex_iters + w.barrier_iters + w.nlp_iters >= iterations)
    return ZKERR_ITERATION_LIMIT;
  const double seconds = sd->dou_params[ZK_DPARAM_STOC_TIME_LIM - kStocFirstParamId];
  if (seconds >= 0) {
    const PackedTimeStamp now = tstamp_now();
    if (tstamp_seconds(tstamp_diff(&now, &sd->run_stamp)) >= seconds) return ZKERR_TIME_LIMIT;
  }
  return 0;
}

int root_objective(StocData *sd, NbdTree *t, double *value) {
  NbdNode *root = t->root;
  int status = 0;
  if (!(root->flags & kNbdNodeCurrent)) {
    const int rc = spex_nbd_refresh(sd, t, root, &status);
    if (rc != 0) {
      *value = kInf;
      return rc;
    }
  }
  *value = root->objective;
  return 0;
}

// One round; *met is set when the gap test ends the run.
int run_round(StocData *sd, NbdTree *t, bool *met) {
  const int opt = t->num_opt_cuts, feas = t->num_feas_cuts;
  ++t->round;
  NbdNode *root = t->root;
  int rc = 0;
  spex_nbd_pass(sd, t, root, 0, &rc);
  if (rc != 0) return rc;
  if (root->flags & kNbdNodeThetaOpen)
    root->lower = -kInf;
  else
    ZK_CALL(root_objective(sd, t, &root->lower));
  sd->obj_value = root->lower;
  sd->solve.lower_bound = std::max(sd->solve.lower_bound, root->lower);
  sd->solve.upper_bound = std::min(sd->solve.upper_bound, root->upper);
  log_round(sd, t);
  ZK_CALL(root_objective(sd, t, &root->lower));
  t->abs_gap = root->upper - root->lower;
  t->rel_gap = std::fabs(t->abs_gap) / std::max(std::fabs(root->lower), 1.0);
  if (!(root->flags & kNbdNodeThetaOpen) &&
      (std::fabs(t->rel_gap) < t->rel_tol || std::fabs(t->abs_gap) < t->abs_tol)) {
    *met = true;
    return 0;
  }
  if (opt == t->num_opt_cuts && feas == t->num_feas_cuts) {
    if (t->solve_all == 1) return ZKERR_STOC_NODE_NUMERIC;
    t->solve_all = 1;
  } else {
    t->solve_all = 0;
  }
  ZK_CALL(budget_left(sd));
  return callback_dispatch(root->model->solver, sd->build_start, -1, kLocStochastic, 1) < 0
             ? ZKERR_USER_INTERRUPT
             : 0;
}

int zero_node_solution(StocData *sd) {
  int cols = 0, rows = 0;
  ZK_CALL(spex_get_info(sd, 2230, -1, &cols));
  ZK_CALL(spex_get_info(sd, 2232, -1, &rows));
  sd->node_primal.assign(static_cast<size_t>(cols), 0.0);
  sd->node_reduced_costs.assign(static_cast<size_t>(cols), 0.0);
  sd->node_dual.assign(static_cast<size_t>(rows), 0.0);
  sd->node_slacks.assign(static_cast<size_t>(rows), 0.0);
  return 0;
}

int run(StocData *sd, NbdWork *work, const MipModelEdits &edits, int *status) {
  ZK_CALL(zero_node_solution(sd));
  int rc = 0;
  work->tree = spex_nbd_build_tree(sd, &rc);
  if (!work->tree) return rc ? rc : ZKERR_OUT_OF_MEMORY;
  work->tree->edits = &edits;
  ZK_CALL(rc);
  sd->solve.lower_bound = -kInf;
  sd->solve.upper_bound = kInf;
  sd->solve.solver_start = spex_clock_seconds();
  bool met = false;
  while (!met) ZK_CALL(run_round(sd, work->tree, &met));
  *status = 2;
  return 0;
}

}  // namespace

NbdNode *spex_nbd_pass(StocData *sd, NbdTree *t, NbdNode *first, int stage, int *error) {
  *error = 0;
  NbdNode *infeasible = nullptr;
  if ((*error = forward(sd, t, first, stage, &infeasible)) != 0 || infeasible) return infeasible;
  NbdNode *c = first;
  while (later_periods(c)) {
    NbdNode *r = spex_nbd_pass(sd, t, c->children.front(), stage + 1, error);
    if (*error != 0) return r;
    if (!r) break;
    int parent_status = 0;
    if ((*error = feasibility_cut(sd, t, r, &parent_status)) != 0) return r;
    NbdNode *p = r->parent;
    if (parent_status == 3) {
      if (!p->parent) *error = ZKERR_STOC_NODE_INFEASIBLE;
      return p;
    }
    c = p;
  }
  for (NbdNode *n = c; n; n = n->next)
    if ((*error = backward_node(sd, t, n)) != 0) return n;
  return nullptr;
}

int spex_solve_nested_benders(StocData *sd, int *status, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  int st = 12;
  int rc = 0;
  const int reopt = param(sd, ZK_IPARAM_STOC_REOPT);
  if (!sd->owner_model) {
    rc = ZKERR_INTERNAL_ERROR;
  } else if (reopt >= 8 && reopt <= 11) {
    rc = ZKERR_UNKNOWN_SOLVER;
  } else {
    sd->release_nbd_work = spex_free_decomp_workspace;
    spex_free_decomp_workspace(&sd->nbd_work);
    sd->nbd_work = new (std::nothrow) NbdWork;
    if (!sd->nbd_work) {
      rc = ZKERR_OUT_OF_MEMORY;
    } else {
      rc = run(sd, sd->nbd_work, edits, &st);
    }
  }
  NbdTree *t = sd->nbd_work ? sd->nbd_work->tree : nullptr;
  const double sense = sd->structure.objective_sense;
  sd->obj_value *= sense;
  sd->solve.lower_bound *= sense;
  sd->solve.upper_bound *= sense;
  if (t) {
    sd->solve.nbd_opt_cuts = t->num_opt_cuts;
    sd->solve.nbd_feas_cuts = t->num_feas_cuts;
  }
  // Only a finished run leaves a solution by node for the queries.
  if (st != 2) {
    sd->node_primal.clear();
    sd->node_reduced_costs.clear();
    sd->node_slacks.clear();
    sd->node_dual.clear();
  }
  sd->solve_status = st;
  if (status) *status = st;
  if (t && t->root && t->root->model && t->root->model->solver &&
      callback_dispatch(t->root->model->solver, sd->build_start, -1, kLocStochastic, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return rc;
}
