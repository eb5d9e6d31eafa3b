// The linear sub-solve of the nonlinear solvers' crash procedure.
#include "dispatch/lp_subsolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/model_free.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/eval_routines.h"
#include "nlp/nlp_params.h"
#include "nlp/point_linearize.h"

namespace {

// Solves the linear model held in a nonlinear model's arrays, under settings derived from the
// surrounding solve, and hands back a status and primal values. The SubSolve constructor copies
// settings and counters before anything changes; run then goes through prepare, timed_optimize,
// perhaps retry, the query of x and restore. Coefficients cleaned on the way stay changed in the
// model, whereas costs zeroed for the solve are put back. Both exits of run pass through restore.
constexpr int kPrimalSimplex = 1;
constexpr int kDualSimplex = 2;
constexpr int kBarrier = 3;
constexpr double kTinyCoefficient = 1e-10;
constexpr double kTinyRowMove = 1e-6;
constexpr double kHugeCoefficient = 1e11;
constexpr double kRetryLoosening = 1e5;
constexpr int32_t kSubsolvePresolveLevel = 126;

double clamp_huge(double v) {
  return std::clamp(v, -kHugeCoefficient, kHugeCoefficient);
}

bool status_has_no_solution(int s) {
  return s == kSolStatusInfeasible || s == kSolStatusUnbounded ||
         s == kSolStatusInfeasibleOrUnbounded || s == kSolStatusUnknown ||
         s == kSolStatusDataChanged;
}

// Infeasible and unbounded outcomes count here although status_has_no_solution lists them too, so
// run queries the primal values into x after those as well.
bool status_has_primal(int s) {
  return s == kSolStatusOptimal || s == kSolStatusBasicOptimal || s == kSolStatusInfeasible ||
         s == kSolStatusUnbounded || s == kSolStatusInfeasibleOrUnbounded;
}

// What the sub-solve changes of the model's solution record and must put back.
struct SavedState {
  // Without a solution record the counters stay 0, so restore adds nothing to a record that the
  // sub-solve itself creates.
  explicit SavedState(const SolverModel *model) {
    if (const LpSolution *sol = model->lp_solution) {
      sim_iters = sol->sim_iters;
      bar_iters = sol->bar_iters;
      nlp_iters = sol->nlp_iters;
    }
    last_error = model->last_solve_error;
  }
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  int32_t last_error;
};

// One object serves one sub-solve: run and retry alter request_ as they go, and changed_ is never
// reset.
class SubSolve {
 public:
  SubSolve(SolverModel *model, LpOptimizer optimize)
      : model_(model),
        request_(solve_request_of(model, 0)),
        time_limit_(request_.time_limit),
        optimize_(optimize),
        saved_(model) {}

  int run(int *status, int mode, int elastic_count, double *x, int *index_work, double *deriv_work,
          int index_room, int deriv_room, int zero_objective);

 private:
  int chosen_method() const;
  int prepare(int mode, const double *x, int *index_work, double *deriv_work, int index_room,
              int deriv_room);
  void clean_coefficients(const double *x);
  int timed_optimize(int method);
  int model_status() const;
  int retry(int method, int status, int *rc);
  void restore();

  SolverModel *model_;
  SolveRequest request_;  // the sub-solve's settings, made from the surrounding solve's
  // Initialised from request_, so it must stay declared after it: members are built in declaration
  // order.
  double time_limit_;     // the surrounding solve's time limit
  LpOptimizer optimize_;
  SavedState saved_;
  int prepared_cols_ = 0;  // the columns before the elastic ones
  bool changed_ = false;
};

// A nonzero setting is taken as it stands, even barrier when barrier_off is set; retry has a
// branch for that pair. Setting 0 picks barrier, or dual simplex when barrier is off.
int SubSolve::chosen_method() const {
  const int method = model_->nlp_params->nlp_subsolver;
  if (method != 0) return method;
  return request_.barrier_off ? kDualSimplex : kBarrier;
}

// Coefficients at the nonlinear positions and nonlinear costs the linear solver should not
// see: tiny ones (when x is given, only those that move their row by less than 1e-6) become 0,
// huge ones are clamped.
void SubSolve::clean_coefficients(const double *x) {
  for (int j = 0; j < prepared_cols_; ++j) {
    const int first = model_->nlp_col_begin[j];
    for (int k = 0; k < model_->nlp_col_len[j]; ++k) {
      // nlp_slot_pos counts from the start of the column: with col_begin 20 and slot 3 the
      // coefficient is a_values[23].
      double &v = model_->a_values[model_->col_begin[j] + model_->nlp_slot_pos[first + k]];
      // For v = 1e-11, x[j] = 10 moves the row by 1e-10 and v becomes 0, while x[j] = 1e6 moves it
      // by 1e-5 and v is kept.
      const bool tiny =
          std::fabs(v) < kTinyCoefficient && (!x || std::fabs(x[j] * v) < kTinyRowMove);
      const double cleaned = tiny ? 0.0 : clamp_huge(v);
      changed_ |= cleaned != v;
      v = cleaned;
    }
  }
  // Costs are only clamped, never zeroed: 5e12 becomes 1e11 and a tiny cost stays. Elastic columns
  // are passed over, so their costs keep the size the caller gave them.
  for (int t = 0; model_->nlp_obj_cols && t < model_->nlp_obj_nz; ++t) {
    const int j = model_->nlp_obj_cols[t];
    if (j >= prepared_cols_) continue;
    const double cleaned = clamp_huge(model_->obj_coef[j]);
    changed_ |= cleaned != model_->obj_coef[j];
    model_->obj_coef[j] = cleaned;
  }
}

int SubSolve::prepare(int mode, const double *x, int *index_work, double *deriv_work,
                      int index_room, int deriv_room) {
  if (!model_fde_routine(model_) || !model_->nlp_col_len) return 0;
  if (mode > 0 && x) {
    const int n = model_->num_cols, m = model_->num_rows;
    // A fresh linearization at x needs n + m doubles and n integers: 50 columns and 30 rows need
    // 80 and 50. With less room, or without the arrays, the coefficients already in the model are
    // cleaned and used.
    if (deriv_room >= n + m && index_room >= n && deriv_work && index_work) {
      int eval_errors = 0;
      const int rc = ctrylle_linearize(model_, x, nullptr, &eval_errors, deriv_work, index_work,
                                       nullptr, nullptr);
      if (rc != 0) return rc;
    }
    clean_coefficients(x);
  } else if (mode == -1) {
    clean_coefficients(nullptr);
  }
  // Solver work kept from an earlier solve was built on the old numbers and must not outlive them.
  if (changed_) model_free_solver_work(model_);
  return 0;
}

// The dispatch's solve within the time the surrounding solve has left. The solve restarts the
// stored solution's clock, which keeps measuring the surrounding solve afterwards.
int SubSolve::timed_optimize(int method) {
  const PackedTimeStamp start = model_->lp_solution ? model_->lp_solution->start : tstamp_now();
  // Works on a copy, so that the method, presolve level and remaining time of one call do not
  // carry over into a retry.
  SolveRequest request = request_;
  request.method = method;
  if (model_->cut_rows_flag) request.lp_presolve = kSubsolvePresolveLevel;
  const double tl = time_limit_;
  // This code stands when no time is left, in which case the optimizer is not called at all. A
  // negative limit means none.
  int rc = ZKERR_TIME_LIMIT;
  if (tl < 0) {
    rc = optimize_(model_, request, nullptr);
  } else {
    const PackedTimeStamp now = tstamp_now();
    // With a limit of 100 s and a start 70 s ago, 30 s remain. The sum is made anew for each call,
    // so a retry gets only what the first attempt left over.
    const double left = std::max(0.0, tl - tstamp_seconds(tstamp_diff(&now, &start)));
    if (left > 0) {
      request.time_limit = left;
      rc = optimize_(model_, request, nullptr);
    }
  }
  if (model_->lp_solution) model_->lp_solution->start = start;
  return rc;
}

int SubSolve::model_status() const {
  // A missing solution record reads as unknown, which after a barrier solve counts as ending
  // without a solution.
  const int s = model_->lp_solution ? model_->lp_solution->model_status : kSolStatusUnknown;
  return s == 7 ? kSolStatusFeasible : s;
}

// A barrier solve that ended without a solution is tried once more. Returns the status.
int SubSolve::retry(int method, int status, int *rc) {
  // Other methods, and barrier solves that ended with a usable status, keep their result; rc is
  // then left untouched.
  if (method != kBarrier || !status_has_no_solution(status)) return status;
  // Barrier was chosen by the explicit setting although it is switched off for the surrounding
  // solve, so the second attempt goes to primal simplex.
  if (request_.barrier_off) {
    request_.ius_solution = 1;
    *rc = timed_optimize(kPrimalSimplex);
    return model_status();
  }
  const bool no_answer = status == kSolStatusInfeasible || status == kSolStatusUnbounded;
  if (model_->nlp_params->nlp_use_zunka_crash != 2 ||
      !(no_answer || status == kSolStatusInfeasibleOrUnbounded))
    return status;
  // A definite infeasible or unbounded answer is tried again with tolerances 1e5 times looser, for
  // example 1e-9 becomes 1e-4. The undecided "infeasible or unbounded" is repeated with the
  // tolerances unchanged.
  if (no_answer) {
    request_.feas_tol *= kRetryLoosening;
    request_.opt_tol *= kRetryLoosening;
  }
  model_free_solver_memory(model_);
  *rc = timed_optimize(kBarrier);
  return model_status();
}

// Simplex and barrier iterations accumulate: 120 before and 30 in the sub-solve give 150. The
// pending counters go back to 0, since their amounts are now in the totals and would otherwise be
// reported twice. The earlier error code returns too, so the caller learns of a sub-solve failure
// from the return code and status.
void SubSolve::restore() {
  if (LpSolution *sol = model_->lp_solution) {
    sol->sim_iters += saved_.sim_iters;
    sol->bar_iters += saved_.bar_iters;
    sol->nlp_pending_sim_iters = 0;
    sol->nlp_pending_bar_iters = 0;
    sol->nlp_iters = saved_.nlp_iters;
  }
  model_free_child_and_presolve(model_);
  model_->last_solve_error = saved_.last_error;
}

int SubSolve::run(int *status, int mode, int elastic_count, double *x, int *index_work,
                  double *deriv_work, int index_room, int deriv_room, int zero_objective) {
  if (LpSolution *sol = model_->lp_solution) {
    // Progress reports during the sub-solve add these to the sub-solve's own counters.
    sol->nlp_pending_sim_iters = saved_.sim_iters;
    sol->nlp_pending_bar_iters = saved_.bar_iters;
  }
  request_.use_cutoff = 0;
  request_.feas_tol = request_.nlp_feas_tol;
  request_.solve_as_lp = 1;
  const int method = chosen_method();
  // With 12 columns of which the last 4 are elastic, 8 are prepared. A negative elastic count is
  // read as 0, and one above the column count gives 0 prepared columns.
  prepared_cols_ = std::max(0, model_->num_cols - std::max(0, elastic_count));

  int rc = prepare(mode, x, index_work, deriv_work, index_room, deriv_room);
  *status = kSolStatusDataChanged;
  if (rc != 0) {
    restore();
    return rc;
  }
  std::vector<double> saved_costs;
  // Only the prepared columns lose their costs, so the elastic columns alone contribute linear
  // costs. This comes after prepare, so the costs saved and later put back are the clamped ones.
  if (zero_objective && model_->obj_coef) {
    saved_costs.assign(model_->obj_coef, model_->obj_coef + prepared_cols_);
    std::fill(model_->obj_coef, model_->obj_coef + prepared_cols_, 0.0);
    model_free_solver_work(model_);
  }
  if (method == kBarrier) {
    request_.ius_solution = 0;
    request_.ipm_solution = 1;
  } else {
    request_.ius_solution = 1;
  }
  request_.lp_print_level = 0;
  request_.restart = 1;

  rc = timed_optimize(method);

  request_.restart = 0;
  request_.ipm_solution = 0;
  // The costs change a second time here, so solver work is dropped again. This must precede the
  // retry and restore, or the model would keep the zeros.
  if (!saved_costs.empty()) {
    std::copy(saved_costs.begin(), saved_costs.end(), model_->obj_coef);
    model_free_solver_work(model_);
  }
  // Numerical trouble is not taken as failure at once: the status decides whether to retry or use
  // the result. Any other code, such as the time limit, skips this block and leaves the status at
  // kSolStatusDataChanged.
  if (rc == 0 || rc == ZKERR_NUMERIC_INSTABILITY || rc == ZKERR_STEP_TOO_SMALL) {
    rc = 0;
    *status = retry(method, model_status(), &rc);
    // x is overwritten only here, so after a failed solve the caller still has the point it passed
    // in. The query has to come before restore frees the presolve data.
    if (rc == 0 && x && status_has_primal(*status)) query_primal_solution(model_, x);
  }
  restore();
  return rc;
}

}  // namespace

// x is both the point to linearize at and the place for the result, and may be null, as may the
// work arrays. status is written without a test and must be given.
int ctrylle_solve_lp(SolverModel *model, int *status, int mode, int elastic_count, double *x,
                     int *index_work, double *deriv_work, int index_room, int deriv_room,
                     int zero_objective, LpOptimizer optimize) {
  SubSolve sub(model, optimize);
  return sub.run(status, mode, elastic_count, x, index_work, deriv_work, index_room, deriv_room,
                 zero_objective);
}
