// The block models of block Benders decomposition: each node's model is loaded once from its
// stage block (the master with its bounds truncated, one theta column per block and the
// objective-cut row set aside), a block's right-hand side follows the master's decision (or its
// ray), and a node is solved with recovery: numerical trouble and an iteration limit take the
// power solve over scale, presolve and tolerances; an infeasible block takes its phase-1 form.
// The parameters a solve changes are the node model's own and are put back after each solve.
#include <cmath>
#include <numeric>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "mip/entry/kbest_solutions.h"
#include "model/info_items.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/modify.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "simplex/simplex_ray.h"
#include "stochastic/sbd.h"
#include "stochastic/sp_solve.h"
#include "zunka.h"

// Holds one solver model per tree node and moves it between its own, homogenized and phase-1
// forms, with flag bits on the model telling which form is in place. A node is loaded first, a
// block then gets its right-hand side, and the solve picks its route by form and ends by copying
// the results into the node. The node's own flags say which of those results still fit the model,
// so writing a right-hand side clears them and reading a solution sets them again. The work record
// lends the index lists, the right-hand side scratch array and the model editing calls, and the
// solve counters add up in the stochastic record.
SbdNodeModel::~SbdNodeModel() {
  spex_free_work_model(&model);
}

namespace {

// Bounds of at least this size count as infinite here: truncation, homogenizing and the objective
// cut all test against it.
constexpr double kInf = 1e30;

// Parameter ids share one numbering, and the array position is the id less its first value. The
// double parameters below use the same base.
int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

double dparam(const StocData *sd, int id) {
  return sd->dou_params[id - kStocFirstParamId];
}

// Gives null until the node has a model. The solve helpers below use the result without a test, so
// loading has to come first.
SolverModel *model_of(const SbdNode *node) {
  return node->model ? node->model->model : nullptr;
}

int read_int(SolverModel *m, int item, int *value) {
  return model_get_info(m, item, value);
}

int read_real(SolverModel *m, int item, double *value) {
  return model_get_info(m, item, value);
}

// A new working model of the owner's environment with the owner's settings and callbacks and
// the print levels and node presolve of the decomposition.
int new_block_model(SbdWork *w, SolverModel **out) {
  StocData *sd = w->sd;
  const int rc = spex_new_work_model(sd, w->print_lp, w->print_mip, out);
  SolverModel *m = *out;
  // Done before the return code is tested, because a model may have been handed out along with an
  // error. The caller passes the node model's own pointer, so its destructor frees the model in
  // that case too.
  if (m) spex_detach_work_model(m);
  if (rc != 0) return rc;
  m->lp_params->lp_prelevel = param(sd, ZK_IPARAM_STOC_NODELP_PRELEVEL);
  m->lp_params->solver_iusol = 1;
  return 0;
}

bool has_integer_columns(const StageBlock &b) {
  for (char t : b.col_types)
    if (t != 'C') return true;
  return false;
}

// The stage block's data into the empty model: costs in the minimising sense; the master
// alone carries the objective constant, which the blocks' costs would count again in Z(U).
int load_stage_block(SbdWork *w, int id, SolverModel *m) {
  // With a sense of -1, a cost of 5 is loaded as -5. Types and cones refer to columns, so they
  // follow the linear data that creates them.
  StocData *sd = w->sd;
  const StageBlock &b = spex_sbd_block(sd, id, id);
  const double sense = sd->core_objsense;
  std::vector<double> costs(b.cost.begin(), b.cost.end());
  for (double &c : costs) c *= sense;
  std::vector<int> lengths(static_cast<size_t>(b.cols));
  for (int j = 0; j < b.cols; ++j) lengths[j] = b.col_start[j + 1] - b.col_start[j];
  std::vector<double> lower = b.lower, upper = b.upper;
  const double bound = dparam(sd, ZK_DPARAM_STOC_INFBND);
  // Only the first stage is boxed. With a bound of 1e6, a free column becomes [-1e6, 1e6] and a
  // column in [0, 5] stays as it is. The theta columns are added after this step and are not
  // touched by it.
  const bool truncate = id == 0 && bound < kInf;
  if (truncate)
    for (int j = 0; j < b.cols; ++j) {
      lower[j] = std::max(lower[j], -bound);
      upper[j] = std::min(bound, upper[j]);
    }
  const double constant = id == 0 ? sense * sd->structure.objective_constant : 0.0;
  // A first stage without rows still hands the loader its (empty) row arrays.
  const double no_rhs = 0;
  const char no_types = 'E';
  ZK_CALL(load_lp_data(
      m, b.rows, b.cols, 1, constant, costs.data(), b.rows > 0 ? b.rhs.data() : &no_rhs,
      b.rows > 0 ? b.row_types.data() : &no_types, b.nonzeros, b.col_start.data(), lengths.data(),
      b.values.data(), b.nz_row.data(), lower.data(), upper.data()));
  if (truncate) spex_log(w->sd, 2, "\nTruncated bounds for SBD node %d: %g", id, bound);
  if (has_integer_columns(b)) {
    std::string types(b.col_types.begin(), b.col_types.end());
    ZK_CALL(load_var_types(m, types.c_str()));
  }
  if (b.cone_count > 0)
    ZK_CALL(load_cone_data(m, b.cone_count, b.cone_types.data(), b.cone_start.data(),
                           b.cone_cols.data()));
  return 0;
}

// The master's theta columns (cost 1, fixed at 0 until their block's first optimality cut) and
// the objective-cut row, which waits in the work record for the pass loop.
int add_theta(SbdWork *w, SbdNode *node) {
  // Theta k goes to column b.cols + k and belongs to the node with id k + 1. The cut code finds a
  // block's theta by the same rule, so no other column may come between.
  const int n = static_cast<int>(node->children.size());
  if (n == 0) return 0;
  StocData *sd = w->sd;
  SolverModel *m = model_of(node);
  std::vector<double> ones(static_cast<size_t>(n), 1.0), zeros(static_cast<size_t>(n), 0.0);
  const int rc = w->edits->add_cols(m, n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    ones.data(), zeros.data(), zeros.data());
  if (rc != 0) {
    spex_log(sd, 2, "\nError: Failed to add theta variables for SBD node %d, error %d", node->id,
             rc);
    return rc;
  }
  const double cut_value = dparam(sd, ZK_DPARAM_STOC_SBD_OBJCUTVAL);
  // A cut value of 1e30 or more in size means that no objective cut is wanted, and w->obj_cut
  // stays as it was.
  if (std::fabs(cut_value) < kInf) {
    const StageBlock &b = spex_sbd_block(sd, 0, 0);
    int error = 0;
    auto store = spex_sbd_cutstore_create(b.cols + n, 1, &error);
    if (error) return error;
    for (int j = 0; j < b.cols; ++j)
      if (std::fabs(b.cost[j]) > kSbdZero) {
        store->col_index[store->nonzeros] = j;
        store->value[store->nonzeros++] = sd->core_objsense * b.cost[j];
      }
    for (int k = 0; k < n; ++k) {
      store->col_index[store->nonzeros] = b.cols + k;
      store->value[store->nonzeros++] = 1.0;
    }
    store->row_start[1] = store->nonzeros;
    // The row bounds the minimised objective from below. With sense 1, costs 2, 0, 3, two blocks
    // and a cut value of 50 it reads 2 x0 + 3 x2 + theta_1 + theta_2 >= 50; the zero cost gets no
    // entry.
    store->rhs[0] = sd->core_objsense * cut_value;
    store->type[0] = 'G';
    store->block[0] = kSbdObjectiveCutBlock;
    store->row_flags[0] = static_cast<int>(node->flags);
    store->rows = 1;
    w->obj_cut = std::move(store);
    spex_log(sd, 2, "\nObjective cut is set up for the root (rhs: %g)...", w->obj_cut->rhs[0]);
  }
  spex_log(sd, 2, "\nAdded %d theta variables for SBD node %d", n, node->id);
  node->theta_active.assign(static_cast<size_t>(n), 0);
  return 0;
}

int load_model(SbdWork *w, SbdNode *node) {
  SbdNodeModel &nm = *node->model;
  ZK_CALL(new_block_model(w, &nm.model));
  ZK_CALL(load_stage_block(w, node->id, nm.model));
  if (node->id == 0) ZK_CALL(add_theta(w, node));
  // Set last, after each step has succeeded, because spex_sbd_solve_node refuses a model without
  // this flag.
  nm.flags |= kSbdModelLoaded;
  return 0;
}

bool is_homogenized(const SbdNode *node) {
  return node->model && (node->model->flags & kSbdModelHomogenized);
}

bool is_phase1(const SbdNode *node) {
  return node->model && (node->model->flags & kSbdModelPhase1);
}

}  // namespace

// The blocks lie in one array as a lower triangle, row by row: (0,0) is 0, (1,0) is 1, (1,1) is 2,
// (2,0) is 3 and (3,3) is 9. The column stage must not exceed the row stage: (0,1) would give 1,
// which is the block (1,0).
const StageBlock &spex_sbd_block(const StocData *sd, int row_stage, int col_stage) {
  return sd->structure.blocks[static_cast<size_t>(row_stage * (row_stage + 1) / 2 + col_stage)];
}

// This one test picks both the solver and the info items read afterwards for status, objective and
// iterations, so the two must keep using it together. A block answers false whatever the problem
// class is.
bool spex_sbd_integer_master(const SbdWork *w, const SbdNode *node) {
  return node->id == 0 && w->sd->core_class == 15;
}

// Can be called again at no cost, since a loaded model returns at once. A model whose id differs
// from the node's is refused, as its data would come from another stage block.
int spex_sbd_load_node_model(SbdWork *w, SbdNode *node) {
  StocData *sd = w->sd;
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (!sd->owner_model) return ZKERR_INTERNAL_ERROR;
  if (node->model) {
    if (node->model->id != node->id) return ZKERR_INTERNAL_ERROR;
    if (node->model->flags & kSbdModelLoaded) return 0;
  } else {
    node->model = std::make_unique<SbdNodeModel>();
    node->model->id = node->id;
  }
  const int rc = load_model(w, node);
  if (rc != 0) {
    spex_log(sd, 1, "\nError: Failed to load block model for SBD node %d, error %d", node->id, rc);
    return rc;
  }
  spex_log(sd, 6, "\nDone loading block model for SBD node %d", node->id);
  return 0;
}

// Writes b - T x for the parent's point x, or -T r for its ray r when the model is homogenized.
// With b = 10, a coupling entry of 2 and a parent value of 3, the row gets 10 - 6 = 4, or -6 in
// the homogenized form. The form must therefore be set before this call.
int spex_sbd_set_node_rhs(SbdWork *w, SbdNode *node) {
  if (!node->model) ZK_CALL(spex_sbd_load_node_model(w, node));
  if (node->model->id != node->id || !node->parent) return ZKERR_INTERNAL_ERROR;
  const StocData *sd = w->sd;
  const StageBlock &diag = spex_sbd_block(sd, node->id, node->id);
  const int m = diag.rows;
  std::fill(w->rhs_work.begin(), w->rhs_work.begin() + m, 0.0);
  SbdNode *parent = node->parent;
  // The parent is solved here only when it has neither been solved nor holds a primal vector, so
  // an existing point is used as it stands.
  if (!(parent->flags & kSbdNodeSolved) && !(parent->flags & kSbdNodeHasPrimal)) {
    ZK_CALL(spex_sbd_load_node_model(w, parent));
    ZK_CALL(spex_sbd_solve_node(w, parent));
  }
  const bool homogenized = is_homogenized(node);
  const std::vector<double> &v = homogenized ? parent->ray : parent->primal;
  const StageBlock &coupling = spex_sbd_block(sd, node->id, 0);
  for (int c = 0; c < coupling.cols; ++c)
    for (int k = coupling.col_start[c]; k < coupling.col_start[c + 1]; ++k)
      if (static_cast<size_t>(c) < v.size())
        w->rhs_work[coupling.nz_row[k]] -= coupling.values[k] * v[c];
  // A ray is a direction and not a point, so the constant b has no part in it.
  if (!homogenized)
    for (int r = 0; r < m; ++r) w->rhs_work[r] += diag.rhs[r];
  ZK_CALL(modify_rhs(model_of(node), m, w->row_list.data(), w->rhs_work.data()));
  // The old duals, primal and objective belong to the former right-hand side; if their flags
  // stayed, the cut code would take them as current. Clearing kSbdNodeSolved also means that the
  // next solution is not compared with the previous one.
  node->flags &= ~(kSbdNodeHasDuals | kSbdNodeHasPrimal | kSbdNodeCurrent | kSbdNodeUpperValid |
                   kSbdNodeSolved);
  return 0;
}

namespace {

// The four parameters a node solve may change, on the node model's own blocks, put back on
// every path: the integer master reads its settings from them.
class NodeParamScope {
 public:
  NodeParamScope(SolverModel *m, int presolve, int scale, double opt_tol, double piv_tol)
      : m_(m),
        presolve_(m->lp_params->lp_prelevel),
        scale_(m->simplex_params->lp_scale),
        opt_tol_(m->lp_params->solver_opttol),
        piv_tol_(m->simplex_params->lp_piv_zerotol) {
    // A negative level, or a tolerance of zero or less, leaves the setting alone, while 0 for
    // presolve or scale is a real value to set. The old values were saved in the initialiser list,
    // which runs before these lines.
    if (presolve >= 0) m->lp_params->lp_prelevel = presolve;
    if (scale >= 0) m->simplex_params->lp_scale = scale;
    if (opt_tol > 0) m->lp_params->solver_opttol = opt_tol;
    if (piv_tol > 0) m->simplex_params->lp_piv_zerotol = piv_tol;
  }
  ~NodeParamScope() {
    m_->lp_params->lp_prelevel = presolve_;
    m_->simplex_params->lp_scale = scale_;
    m_->lp_params->solver_opttol = opt_tol_;
    m_->simplex_params->lp_piv_zerotol = piv_tol_;
  }
  NodeParamScope(const NodeParamScope &) = delete;
  NodeParamScope &operator=(const NodeParamScope &) = delete;

 private:
  SolverModel *m_;
  int presolve_, scale_;
  double opt_tol_, piv_tol_;
};

// The pool is a stack of fixed capacity: a push onto a full pool is dropped without an error, and
// the solution reported last is popped first. The primal vector is cut to the pool's width.
int kbest_callback(SolverModel *, void *user, double objective, const double *primal) {
  auto *node = static_cast<SbdNode *>(user);
  if (!node || !node->pool) return 0;
  SbdCandidatePool *pool = node->pool.get();
  spex_sbd_pool_push(pool, pool->width, primal, objective, kSbdCandidateSolved);
  return 0;
}

int solve_integer_master(SbdWork *w, SbdNode *node, int presolve, int scale, double opt_tol,
                         double piv_tol) {
  StocData *sd = w->sd;
  SolverModel *m = model_of(node);
  NodeParamScope scope(m, presolve, scale, opt_tol, piv_tol);
  int status = 12;
  const int rc = w->edits->solve_mip(m, &status);
  ++sd->solve.mip_solves;
  const int k = param(sd, ZK_IPARAM_STOC_SBD_NUMCANDID);
  // Candidates are gathered only after a successful solve, and not while the node itself is
  // flagged as a candidate. The parameter scope is still alive, so this search runs under the same
  // changed settings as the solve.
  if (rc == 0 && !(node->flags & kSbdNodeCandidate) && k > 0 && node->pool)
    bnbsolve_kbest_solutions(m, nullptr, kbest_callback, node, k, *w->edits);
  return rc;
}

int solve_continuous(SbdWork *w, SbdNode *node, int method, int presolve, int scale, double opt_tol,
                     double piv_tol) {
  StocData *sd = w->sd;
  SolverModel *m = model_of(node);
  // Unlike the integer master, the overrides go into the request and not into the model's
  // parameters, so there is nothing to put back. The method counts only for core class 10;
  // otherwise 0 is passed.
  SolveRequest request = solve_request_of(m, sd->core_class == 10 ? method : 0);
  if (presolve >= 0) request.lp_presolve = presolve;
  if (scale >= 0) request.lp_scale = scale;
  if (opt_tol > 0) request.opt_tol = opt_tol;
  if (piv_tol > 0) request.pivot_zero_tol = piv_tol;
  SolveOutcome outcome;
  const int rc = dispatch_solve(m, request, &outcome);
  ++sd->solve.lp_solves;
  return rc;
}

void add_iterations(SbdWork *w, SbdNode *node) {
  SolverModel *m = model_of(node);
  const bool mip = spex_sbd_integer_master(w, node);
  // Both start at zero, so a count that a query does not write adds nothing to the totals. The
  // caller comes here after failed solves as well.
  int sim = 0, bar = 0;
  read_int(m, mip ? ZK_IINFO_MIP_SIM_ITER : ZK_IINFO_SIM_ITER, &sim);
  read_int(m, mip ? ZK_IINFO_MIP_BAR_ITER : ZK_IINFO_BAR_ITER, &bar);
  w->sd->solve.simplex_iters += sim;
  w->sd->solve.barrier_iters += bar;
  ++node->solve_count;
}

int read_status(SbdWork *w, SbdNode *node, int *status) {
  const bool mip = spex_sbd_integer_master(w, node);
  return read_int(model_of(node), mip ? ZK_IINFO_MIP_STATUS : ZK_IINFO_MODEL_STATUS, status);
}

int read_objective(SbdWork *w, SbdNode *node, double *objective) {
  const bool mip = spex_sbd_integer_master(w, node);
  return read_real(model_of(node), mip ? ZK_DINFO_MIP_OBJ : ZK_DINFO_POBJ, objective);
}

// The power solve's verdict of a model status: whether it stops the loop, and the mapped status.
bool power_verdict(int status, int *mapped) {
  switch (status) {
    case 1:
    case 2:
      *mapped = kSbdOptimal;
      return true;
    case 3:
      *mapped = kSbdInfeasible;
      return true;
    case 4:
      *mapped = kSbdUnbounded;
      return true;
    // Statuses 6 and 7 note a result but let the loop go on, since another setting may still give
    // a definite answer.
    case 6:
      *mapped = 6;
      return false;
    case 7:
      *mapped = kSbdInfeasible;
      return false;
    default:
      *mapped = kSbdUnknown;
      return false;
  }
}

}  // namespace

int spex_sbd_optimize_node(SbdWork *w, SbdNode *node, int method, int presolve, int scale,
                           double opt_tol, double piv_tol) {
  const int rc = spex_sbd_integer_master(w, node)
                     ? solve_integer_master(w, node, presolve, scale, opt_tol, piv_tol)
                     : solve_continuous(w, node, method, presolve, scale, opt_tol, piv_tol);
  add_iterations(w, node);
  return rc;
}

// Tries up to 4 * 2 * 2 * 3 * 3 = 144 settings, with the pivot tolerance changing fastest. The
// first try keeps each setting, the second changes only the pivot tolerance to 1e-8, and the
// method changes last. Return codes of the single solves are ignored, because the model status
// decides.
int spex_sbd_power_solve(SbdWork *w, SbdNode *node) {
  const int reopt = param(w->sd, ZK_IPARAM_STOC_REOPT);
  const int methods[] = {reopt, 1, 2, 3};
  const int keep = kSbdKeep;
  const int scales[] = {keep, 0}, presolves[] = {keep, 0};
  const double opt_tols[] = {keep, 1e-6, 1e-5}, piv_tols[] = {keep, 1e-8, 1e-7};
  int mapped = kSbdUnknown;
  for (int method : methods)
    for (int scale : scales)
      for (int presolve : presolves)
        for (double opt_tol : opt_tols)
          for (double piv_tol : piv_tols) {
            spex_sbd_optimize_node(w, node, method, presolve, scale, opt_tol, piv_tol);
            int status = 12;
            read_status(w, node, &status);
            if (power_verdict(status, &mapped)) return 0;
          }
  // Reached when no try was conclusive. The last try alone decides: status 6 or 7 there still
  // returns 0, and an unknown one is a numerical failure. The mapped value is not handed back, so
  // callers read the model status again.
  return mapped == kSbdOptimal || mapped == kSbdInfeasible || mapped == kSbdUnbounded || mapped == 6
             ? 0
             : ZKERR_STOC_NODE_NUMERIC;
}

namespace {

// One solve with the power solve after numerical trouble or an iteration limit.
int solve_once(SbdWork *w, SbdNode *node) {
  const int rc = spex_sbd_optimize_node(w, node, param(w->sd, ZK_IPARAM_STOC_REOPT), kSbdKeep,
                                        kSbdKeep, kSbdKeep, kSbdKeep);
  if (rc == ZKERR_NUMERIC_INSTABILITY || rc == ZKERR_ITERATION_LIMIT)
    return spex_sbd_power_solve(w, node);
  return rc;
}

bool solved(int status) {
  return status == 1 || status == 2;
}

// Gives each row one column with +1 and one with -1, all at cost 1, and sets the block's own costs
// to zero, so the optimum measures how far the rows are from being met. With 2 rows the new
// columns hit rows 0, 1, 0, 1 with values 1, 1, -1, -1. A row that stays 3 short adds 3 to the
// objective.
int enter_phase1(SbdWork *w, SbdNode *node) {
  SbdNodeModel &nm = *node->model;
  if (nm.flags & kSbdModelPhase1) return ZKERR_INTERNAL_ERROR;
  SolverModel *m = nm.model;
  // Taken before the artificial columns are added, so that only the block's own columns lose their
  // costs below.
  const int n = m->num_cols, rows = m->num_rows;
  const int count = 2 * rows;
  std::vector<int> begins(static_cast<size_t>(count) + 1), lengths(static_cast<size_t>(count), 1),
      row_of(static_cast<size_t>(count));
  begins[count] = count;
  std::vector<double> values(static_cast<size_t>(count)), costs(static_cast<size_t>(count), 1.0);
  for (int k = 0; k < count; ++k) {
    begins[k] = k;
    row_of[k] = k % rows;
    values[k] = k < rows ? 1.0 : -1.0;
  }
  ZK_CALL(w->edits->add_cols(m, count, nullptr, nullptr, begins.data(), lengths.data(),
                             values.data(), row_of.data(), costs.data(), nullptr, nullptr));
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  nm.saved_objective.assign(b.cost.begin(), b.cost.end());
  for (double &c : nm.saved_objective) c *= w->sd->core_objsense;
  const std::vector<double> zeros(static_cast<size_t>(n), 0.0);
  ZK_CALL(modify_objective(m, n, w->col_list.data(), zeros.data()));
  nm.flags |= kSbdModelPhase1;
  return 0;
}

// The block after its phase-1 optimum came within the feasibility tolerance: back to its own
// form and solved again by the power solve. *status gets the model status.
int leave_phase1_and_resolve(SbdWork *w, SbdNode *node) {
  // The right-hand side still fits the master's point after this, as only artificials and costs
  // change. The power solve is called directly because solve_normal would enter phase 1 again on
  // an infeasible status, and the two could then call each other without end.
  ZK_CALL(spex_sbd_restore_node_model(w, node));
  ZK_CALL(spex_sbd_power_solve(w, node));
  int status = 12;
  ZK_CALL(read_status(w, node, &status));
  if (solved(status)) {
    node->status = kSbdOptimal;
  } else if (status == 4) {
    node->status = kSbdUnbounded;
  } else {
    node->status = kSbdUnknown;
    return ZKERR_STOC_NODE_NUMERIC;
  }
  return spex_sbd_get_node_solution(w, node);
}

// The feasibility tolerance of a block's phase-1 optimum: the record's, scaled by the block's
// largest right-hand side at the master's point. The artificial columns carry the row
// tolerances of the phase-1 solve, which grow with the right-hand sides; a smaller optimum would
// give a feasibility cut that the master meets within its own tolerance, and the same cut again
// in every pass.
double phase1_tolerance(const SbdWork *w, const SbdNode *node) {
  // Uses the model's current right-hand sides and not those of the stage block. With a record
  // tolerance of 1e-6 and a largest entry of 5000 the result is 5e-3; the start at 1.0 keeps it
  // from falling below 1e-6.
  const SolverModel *m = model_of(node);
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  double largest = 1.0;
  for (int i = 0; i < b.rows && i < m->num_rows; ++i)
    largest = std::max(largest, std::fabs(m->rhs[i]));
  return w->sd->decomp_feastol * largest;
}

// The solve of a model in phase-1 form: an optimum above the feasibility tolerance keeps the
// block infeasible at the master's point; one within it returns the block to its own form.
int solve_phase1(SbdWork *w, SbdNode *node, bool first) {
  // The return code is left aside, since the model status read next decides.
  solve_once(w, node);
  int status = 12;
  ZK_CALL(read_status(w, node, &status));
  if (!solved(status)) {
    node->status = kSbdUnknown;
    return !first && (status == 3 || status == 4) ? ZKERR_INTERNAL_ERROR : ZKERR_STOC_NODE_NUMERIC;
  }
  // Optimal refers to the phase-1 model, not to the block. The cut code tells the two apart by
  // kSbdModelPhase1 and then makes a feasibility cut. The status must be set before the solution
  // is read, because an unknown one ends that call early.
  node->status = kSbdOptimal;
  double objective = 0;
  ZK_CALL(read_objective(w, node, &objective));
  if (objective > phase1_tolerance(w, node)) return spex_sbd_get_node_solution(w, node);
  return leave_phase1_and_resolve(w, node);
}

int solve_homogenized(SbdWork *w, SbdNode *node) {
  solve_once(w, node);
  int status = 12;
  ZK_CALL(read_status(w, node, &status));
  if (solved(status) || status == 4) {
    node->status = solved(status) ? kSbdOptimal : kSbdUnbounded;
    return spex_sbd_get_node_solution(w, node);
  }
  if (status != 3) return node->status = kSbdUnknown, ZKERR_STOC_NODE_NUMERIC;
  node->status = kSbdInfeasible;
  // The model now carries both flags. Its phase-1 optimum is kept whatever its size, without the
  // tolerance test that solve_phase1 makes.
  ZK_CALL(enter_phase1(w, node));
  solve_once(w, node);
  ZK_CALL(read_status(w, node, &status));
  if (!solved(status)) return node->status = kSbdUnknown, ZKERR_STOC_NODE_NUMERIC;
  node->status = kSbdOptimal;
  return spex_sbd_get_node_solution(w, node);
}

int solve_normal(SbdWork *w, SbdNode *node) {
  ZK_CALL(solve_once(w, node));
  int status = 12;
  ZK_CALL(read_status(w, node, &status));
  switch (status) {
    case 1:
    case 2:
      node->status = kSbdOptimal;
      return spex_sbd_get_node_solution(w, node);
    case 3:
      node->status = kSbdInfeasible;
      // The master has no phase-1 form: it returns 0 with the status infeasible and reads no
      // solution, so the caller has to look at the status.
      if (!node->parent) return 0;
      ZK_CALL(enter_phase1(w, node));
      return solve_phase1(w, node, true);
    case 4:
      node->status = kSbdUnbounded;
      // A block that is unbounded at a point or along a ray of its parent ends the solve with an
      // error. For the master itself the solution is read together with its ray.
      if (node->parent &&
          (node->parent->status == kSbdOptimal || node->parent->status == kSbdUnbounded))
        return ZKERR_STOC_NODE_UNBOUNDED;
      return spex_sbd_get_node_solution(w, node);
    case 6:
      spex_log(w->sd, 0,
               "\nWarning: Unexpected ZK_STATUS_INFORUNB status (%d) at termination. Attempting "
               "power solve...\n",
               status);
      ZK_CALL(spex_sbd_power_solve(w, node));
      node->status = kSbdUnknown;
      return spex_sbd_get_node_solution(w, node);
    default:
      spex_log(w->sd, 0, "\nWarning: Unhandled status (%d)\n", status);
      // With an unknown status the next call only marks the model and returns 0, so a zero return
      // code alone does not mean that the node has a solution.
      node->status = kSbdUnknown;
      return spex_sbd_get_node_solution(w, node);
  }
}

}  // namespace

int spex_sbd_solve_node(SbdWork *w, SbdNode *node) {
  // Reset first, so that an early error cannot leave the status of an earlier solve behind.
  node->status = kSbdUnknown;
  if (!node->model || !(node->model->flags & kSbdModelLoaded) || node->model->id != node->id)
    return ZKERR_INTERNAL_ERROR;
  node->model->flags &= ~kSbdModelStatusUnknown;
  // Tested before phase 1 because a model can be in both forms at once, and solve_phase1 could
  // then return it to its own form, which would undo the homogenizing too.
  if (is_homogenized(node)) return solve_homogenized(w, node);
  if (is_phase1(node)) return solve_phase1(w, node, false);
  return solve_normal(w, node);
}

// Turns the block into its model of directions: a column in [2, 10] gets [0, 0], while one in [0,
// 1e30] keeps its range. The right-hand side is only zeroed here; spex_sbd_set_node_rhs must
// follow to write the part that comes from the parent's ray.
int spex_sbd_homogenize(SbdWork *w, SbdNode *node) {
  ZK_CALL(spex_sbd_load_node_model(w, node));
  if (is_homogenized(node)) return ZKERR_INTERNAL_ERROR;
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  SolverModel *m = model_of(node);
  std::vector<double> zeros(static_cast<size_t>(b.rows), 0.0), lower = b.lower, upper = b.upper;
  for (double &l : lower)
    if (l > -kInf) l = 0;
  for (double &u : upper)
    if (u < kInf) u = 0;
  ZK_CALL(modify_rhs(m, b.rows, w->row_list.data(), zeros.data()));
  ZK_CALL(modify_lower_bounds(m, b.cols, w->col_list.data(), lower.data()));
  ZK_CALL(modify_upper_bounds(m, b.cols, w->col_list.data(), upper.data()));
  node->model->flags |= kSbdModelHomogenized;
  return 0;
}

int spex_sbd_restore_node_model(SbdWork *w, SbdNode *node) {
  if (!is_phase1(node) && !is_homogenized(node)) return 0;
  if (!node->parent) return ZKERR_INTERNAL_ERROR;
  SbdNodeModel &nm = *node->model;
  SolverModel *m = nm.model;
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  if (nm.flags & kSbdModelPhase1) {
    std::vector<int> artificial(static_cast<size_t>(2 * b.rows));
    // The artificial columns sit directly behind the block's own: with 5 columns and 2 rows they
    // are 5 to 8. They must go before the costs are put back, and the saved costs are dropped even
    // when one of these calls fails.
    std::iota(artificial.begin(), artificial.end(), b.cols);
    int rc = w->edits->delete_cols(m, 2 * b.rows, artificial.data());
    if (rc == 0) rc = modify_objective(m, b.cols, w->col_list.data(), nm.saved_objective.data());
    nm.saved_objective.clear();
    ZK_CALL(rc);
    nm.flags &= ~kSbdModelPhase1;
  }
  if (nm.flags & kSbdModelHomogenized) {
    // This is the plain b of the stage block, without the master's share. After leaving the
    // homogenized form, spex_sbd_set_node_rhs has to run before the next solve.
    ZK_CALL(modify_rhs(m, b.rows, w->row_list.data(), b.rhs.data()));
    ZK_CALL(modify_lower_bounds(m, b.cols, w->col_list.data(), b.lower.data()));
    ZK_CALL(modify_upper_bounds(m, b.cols, w->col_list.data(), b.upper.data()));
    nm.flags &= ~kSbdModelHomogenized;
  }
  return 0;
}

namespace {

// The node's solution; an unbounded model's duals and reduced costs, which it may not have,
// stay zero.
int read_vectors(SbdWork *w, SbdNode *node, int n, int rows, bool unbounded) {
  SolverModel *m = model_of(node);
  const bool mip = spex_sbd_integer_master(w, node);
  // One entry more than the rows: a master without rows still hands the queries an array.
  node->duals.assign(static_cast<size_t>(rows) + 1, 0.0);
  node->primal.assign(static_cast<size_t>(n), 0.0);
  node->reduced_costs.assign(static_cast<size_t>(n), 0.0);
  node->col_status.assign(static_cast<size_t>(n), 0);
  node->row_status.assign(static_cast<size_t>(rows) + 1, 0);
  // An old ray must not outlive its solve, since homogenized blocks take the parent's ray as their
  // direction.
  node->ray.clear();
  if (!mip) query_basis(m, node->col_status.data(), node->row_status.data());
  ZK_CALL(read_objective(w, node, &node->objective));
  // An integer master has no duals, reduced costs or basis to query, so these vectors stay zero.
  if (mip) return query_mip_primal_solution(m, node->primal.data());
  const int dual_rc = rows > 0 ? query_dual_solution(m, node->duals.data()) : 0;
  const int dj_rc = query_reduced_costs(m, node->reduced_costs.data());
  // Both queries have run by now; their errors count only for a bounded model.
  if (!unbounded) ZK_CALL(dual_rc != 0 ? dual_rc : dj_rc);
  return query_primal_solution(m, node->primal.data());
}

// The primal extreme ray of an unbounded node and its cost along the stage's columns.
int read_ray(SbdWork *w, SbdNode *node, int n) {
  if (spex_sbd_integer_master(w, node)) return ZKERR_INFO_NOT_AVAILABLE;
  node->ray.assign(static_cast<size_t>(n), 0.0);
  ZK_CALL(simplex_extreme_ray(model_of(node), nullptr, node->ray.data(), nullptr));
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  // The ray also covers theta or artificial columns, but only the stage's own costs are summed.
  // They are in the minimising sense, so a negative value means an improvement for a maximising
  // model too.
  node->ray_cost = 0;
  for (int j = 0; j < b.cols; ++j)
    node->ray_cost += w->sd->core_objsense * b.cost[j] * node->ray[j];
  return 0;
}

}  // namespace

int spex_sbd_get_node_solution(SbdWork *w, SbdNode *node) {
  if (node->status == kSbdUnknown) {
    node->model->flags |= kSbdModelStatusUnknown;
    return 0;
  }
  if (node->model->id != node->id) return ZKERR_INTERNAL_ERROR;
  SolverModel *m = model_of(node);
  const int n = m->num_cols, rows = m->num_rows;
  // Kept aside because read_vectors overwrites the primal vector, and the change is measured
  // against the old one.
  const std::vector<double> old = std::move(node->primal);
  int status = 12;
  ZK_CALL(read_status(w, node, &status));
  ZK_CALL(read_vectors(w, node, n, rows, status == 4));
  if (status == 4) ZK_CALL(read_ray(w, node, n));
  node->flags &= ~kSbdNodeUnchanged;
  if (node->flags & kSbdNodeSolved) {
    const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
    // Sums the relative changes over the stage's own columns, with a divisor of at least 1: 200 to
    // 201 adds 0.005, and 0.5 to 0.6 adds 0.1. Theta values are left out, so a master in which
    // only they moved still counts as unchanged.
    node->primal_change = 0;
    for (int j = 0; j < b.cols && static_cast<size_t>(j) < old.size(); ++j)
      node->primal_change +=
          std::fabs((old[j] - node->primal[j]) / std::max(std::fabs(old[j]), 1.0));
    if (node->primal_change < 1e-8) node->flags |= kSbdNodeUnchanged;
  }
  node->flags &= ~kSbdNodeNewCuts;
  node->flags |=
      kSbdNodeHasBasis | kSbdNodeHasDuals | kSbdNodeHasPrimal | kSbdNodeCurrent | kSbdNodeSolved;
  // A block in phase 1 has no finite cost at the master's point, hence the infinite value. A
  // childless node takes its objective, which the optimality cut later compares with this value.
  // The master's own value is not set here.
  if (is_phase1(node)) {
    node->flags |= kSbdNodeUpperValid;
    node->upper_value = kInf;
  } else if (node->children.empty()) {
    node->flags |= kSbdNodeUpperValid;
    node->upper_value = node->objective;
  }
  if (is_phase1(node))
    node->flags |= kSbdNodePhase1;
  else
    node->flags &= ~kSbdNodePhase1;
  // Open means that at least one block has no active theta yet. A node without children has an
  // empty list and is never marked.
  node->flags &= ~kSbdNodeThetaOpen;
  for (int active : node->theta_active)
    if (active == 0) node->flags |= kSbdNodeThetaOpen;
  return 0;
}
