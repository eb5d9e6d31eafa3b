// The solve of one node model of the nested decomposition and the node status it gives: 0
// solved, 3 infeasible (confirmed by the phase-1 form, whose duals make the feasibility cut), 6
// unbounded, 12 not classified. Numerical trouble is met by the power solve, the model tried
// again under a fixed sequence of settings. A classified solution is stored in the node and
// scattered into the record's node-wise solution.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "mip/entry/mip_solve.h"
#include "model/info_items.h"
#include "model/log_callbacks.h"
#include "model/modify.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "nlp/nlp_eval.h"
#include "simplex/simplex_basis.h"
#include "stochastic/nbd.h"
#include "zunka.h"

NbdStatusProbe spex_nbd_status_probe = nullptr;

namespace {

constexpr int kUnchanged = -98765432;
constexpr double kSolutionChangeTol = 1e-8;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool holds(const NbdNode *n) {
  return n->model && n->model->loaded_node == n->id;
}

bool in_phase1(const NbdNode *n) {
  return n->model->flags & kNbdModelPhase1;
}

// The root of a core with integers keeps them; every other node solves its relaxation.
bool integer_solve(const StocData *sd, const NbdNode *n) {
  return sd->core_class != 10 && !n->parent;
}

void warn(SolverModel *m, const char *format, int status) {
  if (m->lp_params->lp_printlevel < 0) return;
  char line[256];
  std::snprintf(line, sizeof line, format, status);
  model_forward_log_line(m, line);
}

struct Settings {
  int method;
  int presolve = kUnchanged;
  int scaling = kUnchanged;
  double opt_tol = kUnchanged;
  double piv_tol = kUnchanged;
};

// One solve with the settings as a request on the node's model (the pivot tolerance, which no
// request carries, on the model's own block for the time of the solve). *solver_status gets
// the solver's status.
int optimize(StocData *sd, NbdTree *t, NbdNode *n, const Settings &set, int *solver_status) {
  SolverModel *m = n->model->solver;
  *solver_status = 12;
  const bool integer = integer_solve(sd, n);
  const double piv = m->simplex_params->lp_piv_zerotol;
  if (set.piv_tol > 0) m->simplex_params->lp_piv_zerotol = set.piv_tol;
  int rc = 0;
  if (integer) {
    rc = bnbsolve_solve_mip(m, solver_status, *t->edits);
    ++sd->solve.mip_solves;
  } else {
    SolveRequest request = solve_request_of(m, set.method);
    request.lp_presolve = param(sd, ZK_IPARAM_STOC_NODELP_PRELEVEL);
    request.ius_solution = 1;
    if (set.presolve >= 0) request.lp_presolve = set.presolve;
    if (set.scaling >= 0) request.lp_scale = set.scaling;
    if (set.opt_tol > 0) request.opt_tol = set.opt_tol;
    SolveOutcome outcome;
    rc = dispatch_solve(m, request, &outcome);
    *solver_status = outcome.status;
    ++sd->solve.lp_solves;
  }
  m->simplex_params->lp_piv_zerotol = piv;
  if (spex_nbd_status_probe) *solver_status = spex_nbd_status_probe(n->num_solves, *solver_status);
  int sim = 0, bar = 0;
  model_get_info(m, integer ? ZK_IINFO_MIP_SIM_ITER : ZK_IINFO_SIM_ITER, &sim);
  model_get_info(m, integer ? ZK_IINFO_MIP_BAR_ITER : ZK_IINFO_BAR_ITER, &bar);
  sd->solve.simplex_iters += sim;
  sd->solve.barrier_iters += bar;
  ++n->num_solves;
  return rc;
}

int objective_of(StocData *sd, NbdNode *n, double *objective) {
  return model_get_info(n->model->solver, integer_solve(sd, n) ? ZK_DINFO_MIP_OBJ : ZK_DINFO_POBJ,
                        objective);
}

// The retry sequence: the method outermost, the pivot tolerance innermost.
int power_solve(StocData *sd, NbdTree *t, NbdNode *n, int *status) {
  const int methods[4] = {param(sd, ZK_IPARAM_STOC_REOPT), 1, 2, 3};
  const int scalings[2] = {kUnchanged, 0}, presolves[2] = {kUnchanged, 0};
  const double opt_tols[3] = {kUnchanged, 1e-6, 1e-5}, piv_tols[3] = {kUnchanged, 1e-8, 1e-7};
  int last_class = 0, infeasible = 0, other = 0;
  for (int method : methods)
    for (int scaling : scalings)
      for (int presolve : presolves)
        for (double opt_tol : opt_tols)
          for (double piv_tol : piv_tols) {
            *status = last_class;
            int solver_status = 12;
            optimize(sd, t, n, {method, presolve, scaling, opt_tol, piv_tol}, &solver_status);
            if (solver_status == 1 || solver_status == 2) {
              *status = 0;
              return 0;
            }
            if (solver_status == 4) {
              *status = 6;
              return 0;
            }
            if (solver_status == 3 || solver_status == 7) {
              last_class = 3;
              ++infeasible;
            } else if (solver_status == 6) {
              last_class = 6;
            } else {
              last_class = 12;
              ++other;
            }
          }
  if (last_class == 6) {
    *status = 6;
    return 0;
  }
  *status = other == 0 && infeasible < 2 ? 6 : 12;
  return ZKERR_STOC_NODE_NUMERIC;
}

// The first solve by ZK_IPARAM_STOC_REOPT, with the power solve after a numerical stop.
int first_solve(StocData *sd, NbdTree *t, NbdNode *n, int *solver_status, int *status) {
  const int rc = optimize(sd, t, n, {param(sd, ZK_IPARAM_STOC_REOPT)}, solver_status);
  if (rc != ZKERR_NUMERIC_INSTABILITY && rc != ZKERR_ITERATION_LIMIT) return 0;
  ZK_CALL(power_solve(sd, t, n, status));
  *solver_status = *status == 0 ? 2 : *status == 6 ? 4 : 12;
  return 0;
}

// After phase 1 found the data feasible: the normal form, solved by the power solve.
int recover(StocData *sd, NbdTree *t, NbdNode *n, int *status) {
  ZK_CALL(spex_nbd_leave_phase1(t, n));
  return power_solve(sd, t, n, status);
}

int store_solution(StocData *sd, NbdNode *n);

int finish(StocData *sd, NbdNode *n, int status) {
  return status == 12 ? 0 : store_solution(sd, n);
}

// The node-wise solution: the block's values at the node's places in the implicit equivalent,
// its duals and reduced costs weighed as there (the equivalent weighs costs by the node's
// probability and keeps the core's sense), and the rows' slacks at the primal values.
int scatter(StocData *sd, NbdNode *n) {
  SolverModel *m = n->model->solver;
  const NbdNodeModel &rec = *n->model;
  std::vector<double> slacks(static_cast<size_t>(m->num_rows), 0.0),
      reduced(static_cast<size_t>(m->num_cols), 0.0);
  int failures = 0;
  nlpeval_row_slacks(m, n->primal.data(), slacks.data(), &failures, 0, 0);
  if (!integer_solve(sd, n)) query_reduced_costs(m, reduced.data());
  const double weight = sd->structure.objective_sense * n->prob;
  std::vector<int> tree_nodes, periods;
  spex_nbd_blocks(sd, n, &tree_nodes, &periods);
  for (size_t b = 0; b < tree_nodes.size(); ++b) {
    int first_col = 0, first_row = 0;
    ZK_CALL(spex_get_info(sd, 2228, tree_nodes[b], &first_col));
    ZK_CALL(spex_get_info(sd, 2229, tree_nodes[b], &first_row));
    for (int j = rec.col_start[b]; j < rec.col_start[b + 1]; ++j) {
      const size_t at = static_cast<size_t>(first_col + j - rec.col_start[b]);
      sd->node_primal[at] = n->primal[j];
      sd->node_reduced_costs[at] = weight * reduced[j];
    }
    for (int i = rec.row_start[b]; i < rec.row_start[b + 1]; ++i) {
      const size_t at = static_cast<size_t>(first_row + i - rec.row_start[b]);
      sd->node_dual[at] = weight * n->dual[i];
      sd->node_slacks[at] = slacks[i];
    }
  }
  return 0;
}

int store_solution(StocData *sd, NbdNode *n) {
  if (!holds(n)) return ZKERR_INTERNAL_ERROR;
  SolverModel *m = n->model->solver;
  const size_t N = static_cast<size_t>(m->num_cols), M = static_cast<size_t>(m->num_rows);
  std::vector<double> old;
  old.swap(n->primal);
  n->col_status.assign(N, 0);
  n->row_status.assign(M, 0);
  n->primal.assign(N, 0.0);
  n->dual.assign(M, 0.0);
  const bool integer = integer_solve(sd, n);
  if (query_basis(m, n->col_status.data(), n->row_status.data()) != 0) {
    n->col_status.clear();
    n->row_status.clear();
  }
  const int duals = query_dual_solution(m, n->dual.data());
  if (duals != 0 && !integer) return duals;
  ZK_CALL(integer ? query_mip_primal_solution(m, n->primal.data())
                  : query_primal_solution(m, n->primal.data()));
  n->flags &= ~kNbdNodeUnchanged;
  if ((n->flags & kNbdNodeSolved) && old.size() >= static_cast<size_t>(n->model->core_cols())) {
    double change = 0;
    for (int j = 0; j < n->model->core_cols(); ++j)
      change += std::fabs(old[j] - n->primal[j]) / std::max(std::fabs(old[j]), 1.0);
    if (change < kSolutionChangeTol) n->flags |= kNbdNodeUnchanged;
  }
  ZK_CALL(objective_of(sd, n, &n->objective));
  if (!in_phase1(n)) ZK_CALL(scatter(sd, n));
  n->flags &= ~kNbdNodeNewCuts;
  n->flags |= kNbdNodeSolved | kNbdNodeCurrent | kNbdNodeHasPrimal | kNbdNodeHasDuals;
  if (!n->col_status.empty()) n->flags |= kNbdNodeHasBasis;
  if (in_phase1(n)) {
    n->flags |= kNbdNodeUpperValid;
    n->upper = 1e30;
  } else if (!(n->model->flags & kNbdModelHasSuccessors)) {
    n->flags |= kNbdNodeUpperValid;
    n->upper = n->objective;
  }
  if (in_phase1(n))
    n->flags |= kNbdNodePhase1;
  else
    n->flags &= ~kNbdNodePhase1;
  const bool open =
      std::find(n->group_has_cut.begin(), n->group_has_cut.end(), 0) != n->group_has_cut.end();
  if (open)
    n->flags |= kNbdNodeThetaOpen;
  else
    n->flags &= ~kNbdNodeThetaOpen;
  return 0;
}

// Phase 1 of a model in that form: infeasible while the artificials' total stays above the
// tolerance (or when the form itself has no solution), else back to the normal form and the
// power solve.
int phase1_outcome(StocData *sd, NbdTree *t, NbdNode *n, int solver_status, int *status) {
  if (solver_status == 3 || solver_status == 7) {
    // The cut rows, which no artificial covers, cannot hold: the node is infeasible and its
    // phase-1 form has no solution to store.
    *status = 3;
    n->primal.clear();
    n->dual.clear();
    n->flags &= ~(kNbdNodeHasPrimal | kNbdNodeHasDuals | kNbdNodeCurrent | kNbdNodeSolved);
    return 0;
  }
  double objective = 0;
  ZK_CALL(objective_of(sd, n, &objective));
  if (objective > sd->decomp_feastol) {
    *status = 3;
    return store_solution(sd, n);
  }
  ZK_CALL(recover(sd, t, n, status));
  return finish(sd, n, *status);
}

}  // namespace

int spex_nbd_enter_phase1(NbdTree *t, NbdNode *n) {
  NbdNodeModel &rec = *n->model;
  if (rec.flags & kNbdModelPhase1) return ZKERR_INTERNAL_ERROR;
  SolverModel *m = rec.solver;
  const int R = rec.core_rows(), K = m->num_cols;
  std::vector<int> begins(static_cast<size_t>(2 * R) + 1), rows(static_cast<size_t>(2 * R));
  std::vector<double> values(rows.size()), costs(rows.size(), 1.0);
  for (int i = 0; i < 2 * R; ++i) {
    begins[i] = i;
    rows[i] = i % R;
    values[i] = i < R ? 1.0 : -1.0;
  }
  begins[2 * R] = 2 * R;
  ZK_CALL(t->edits->add_cols(m, 2 * R, nullptr, nullptr, begins.data(), nullptr, values.data(),
                             rows.data(), costs.data(), nullptr, nullptr));
  rec.saved_objective.assign(m->obj_coef, m->obj_coef + m->num_cols);
  std::vector<int> cols(static_cast<size_t>(K));
  for (int j = 0; j < K; ++j) cols[j] = j;
  const std::vector<double> zero(static_cast<size_t>(K), 0.0);
  ZK_CALL(modify_objective(m, K, cols.data(), zero.data()));
  rec.flags |= kNbdModelPhase1;
  return 0;
}

int spex_nbd_leave_phase1(NbdTree *t, NbdNode *n) {
  NbdNodeModel &rec = *n->model;
  if (!(rec.flags & kNbdModelPhase1)) return ZKERR_INTERNAL_ERROR;
  SolverModel *m = rec.solver;
  const int R = rec.core_rows(), K = m->num_cols - 2 * R;
  std::vector<int> artificials(static_cast<size_t>(2 * R));
  for (int i = 0; i < 2 * R; ++i) artificials[i] = K + i;
  std::vector<int> cols(static_cast<size_t>(m->num_cols)), rows(static_cast<size_t>(m->num_rows));
  bool basic = false;
  if (query_basis(m, cols.data(), rows.data()) == 0)
    for (int j = K; j < K + 2 * R; ++j) basic = basic || cols[j] >= 0;
  if (basic && simplex_basis_size(m) > 0) simplex_pivot_out(m, artificials.data(), 2 * R);
  int rc = t->edits->delete_cols(m, 2 * R, artificials.data());
  if (rc == 0) {
    std::vector<int> first(static_cast<size_t>(K));
    for (int j = 0; j < K; ++j) first[j] = j;
    rc = modify_objective(m, K, first.data(), rec.saved_objective.data());
  }
  rec.saved_objective.clear();
  if (rc == 0) rec.flags &= ~kNbdModelPhase1;
  return rc;
}

int spex_nbd_solve_node(StocData *sd, NbdTree *t, NbdNode *n, int *status) {
  *status = 0;
  int period = 0;
  ZK_CALL(spex_nbd_first_period(sd, n, &period));
  if (!holds(n) || !(n->model->flags & kNbdModelBuilt)) return ZKERR_INTERNAL_ERROR;
  int solver_status = 12;
  if (in_phase1(n)) {
    ZK_CALL(first_solve(sd, t, n, &solver_status, status));
    return phase1_outcome(sd, t, n, solver_status, status);
  }
  ZK_CALL(first_solve(sd, t, n, &solver_status, status));
  SolverModel *m = n->model->solver;
  switch (solver_status) {
    case 1:
    case 2:
      *status = 0;
      return store_solution(sd, n);
    case 3:
      *status = 3;
      ZK_CALL(spex_nbd_enter_phase1(t, n));
      ZK_CALL(first_solve(sd, t, n, &solver_status, status));
      return phase1_outcome(sd, t, n, solver_status, status);
    case 4:
      *status = 6;
      return store_solution(sd, n);
    case 6:
      warn(m,
           "\nWarning: Unexpected ZK_STATUS_INFORUNB status (%d) at termination. Attempting "
           "power solve...\n",
           solver_status);
      ZK_CALL(power_solve(sd, t, n, status));
      return finish(sd, n, *status);
    default:
      warn(m, "\nWarning: Unhandled status (%d)\n", solver_status);
      *status = 12;
      return 0;
  }
}

int spex_nbd_refresh(StocData *sd, NbdTree *t, NbdNode *n, int *status) {
  *status = 12;
  ZK_CALL(spex_nbd_prepare(sd, t, n));
  if (n->parent) ZK_CALL(spex_nbd_update_rhs(sd, t, n));
  return spex_nbd_solve_node(sd, t, n, status);
}
