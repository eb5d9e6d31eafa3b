// The fixed-integer re-solve, the rounding export's body and the start-point evaluation (see
// fixed_resolve.h).
#include "mip/relaxation/fixed_resolve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "mip/context/log_format.h"
#include "mip/context/mip_params.h"
#include "mip/context/problem_copy.h"
#include "mippresolve/point_checks.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Takes a point with nearly integral integer columns to a solution of the model by rounding it,
// fixing those columns and solving for the rest. The start-point check and the rounding export
// both round first and may then call bnbsolve_resolve_fixed, which leads through fix_and_solve to
// the solve ladder. The point checks read the model's MipSolution, so a candidate must be written
// there before it is measured. Whatever a solve changes in the model is put back in reverse order,
// also after an error.
constexpr int kStatusUnknown = 12;
constexpr int kStatusFeasible = 5;
constexpr int kStatusNumerical = 11;
constexpr int kStatusCutoff = 10;
constexpr double kRelaxedFeasTolCap = 1e-5;

// The statuses whose primal values may be read. Cutoff (10) is not among them, so a caller that
// counts it as success must test it separately and keep the point it had.
bool has_point(int lp_status) {
  return lp_status == 1 || lp_status == 2 || lp_status == 5 || lp_status == 7 || lp_status == 8;
}

bool is_nonlinear(const SolverModel *model) {
  return model->qc_nz > 0 || model->num_nlp_cons > 0 || model->num_nlp_vars > 0;
}

// Fixes the integer columns among the first n, solves, and puts their bounds back.
int fix_and_solve(SolverModel *model, int n, double *work, int *status) {
  const int cols = model->num_cols;
  std::vector<double> lower(static_cast<size_t>(cols)), upper(static_cast<size_t>(cols));
  if (query_lp_data(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, lower.data(), upper.data()))
    return ZKERR_INTERNAL_ERROR;
  std::vector<int> listed;
  std::vector<double> lo, up;
  int continuous = 0;
  for (int j = 0; j < n; ++j) {
    // Without a type array all columns count as continuous; a type other than 'C' counts as
    // integer.
    if (!model->var_types || model->var_types[j] == 'C') {
      ++continuous;
      continue;
    }
    double a = lower[j], b = upper[j];
    bnbsolve_fixing_window(work[j], model->mip_params->mip_inttol, model->lp_params->solver_feastol,
                           false, &a, &b);
    listed.push_back(j);
    lo.push_back(a);
    up.push_back(b);
  }
  // Leaves before a bound has been changed, so there is nothing to restore; *status keeps the 12
  // the caller put there and the point stays as given.
  if (continuous == 0) return 0;
  const int count = static_cast<int>(listed.size());
  int rc = modify_lower_bounds(model, count, listed.data(), lo.data());
  if (rc == 0) rc = modify_upper_bounds(model, count, listed.data(), up.data());
  if (rc == 0) {
    int lp_status = kStatusUnknown;
    rc = bnbsolve_solve_ladder(model, &lp_status);
    // An instability code is not final: the status decides. With status 1 the query's code
    // replaces it, so a successful read returns 0; with status 3 the result is
    // ZKERR_NUMERIC_INSTABILITY even if the solve returned 0; with status 10 it is 0 and `work` is
    // unchanged.
    if (rc == 0 || rc == ZKERR_NUMERIC_INSTABILITY) {
      *status = lp_status;
      if (has_point(lp_status)) rc = query_primal_solution(model, work);
      if (rc == 0 || rc == ZKERR_NUMERIC_INSTABILITY)
        rc = has_point(lp_status) || lp_status == kStatusCutoff ? 0 : ZKERR_NUMERIC_INSTABILITY;
    }
  }
  // Reached after failures too: if changing the upper bounds failed, the lower ones are already
  // narrowed and must still be put back. lo and up are reused below for the original bounds.
  model_free_solver_memory(model);
  model_free_lpsolution(&model->lp_solution);
  for (size_t k = 0; k < listed.size(); ++k) {
    lo[k] = lower[static_cast<size_t>(listed[k])];
    up[k] = upper[static_cast<size_t>(listed[k])];
  }
  const int lower_rc = modify_lower_bounds(model, count, listed.data(), lo.data());
  const int upper_rc = modify_upper_bounds(model, count, listed.data(), up.data());
  return rc != 0 ? rc : (lower_rc != 0 ? lower_rc : upper_rc);
}

// The measures of the MipSolution's point (point_checks.h); `checked` false when none were taken.
struct HeldPointCheck {
  // To be tested before the measures, whose zero defaults would otherwise read as a perfect point.
  bool checked = false;
  double infeasibility = 0, int_infeasibility = 0;
  int failures = 0;
};

HeldPointCheck check_held_point(SolverModel *model) {
  HeldPointCheck c;
  c.checked =
      mippre_check_point(model, &c.infeasibility, &c.int_infeasibility, &c.failures, 0) != 0;
  return c;
}

// The largest row violation at x, or -1 when memory ran out; *failures counts failed evaluations.
double row_violation_at(SolverModel *model, const double *x, int *failures) {
  std::vector<double> residuals;
  try {
    residuals.resize(static_cast<size_t>(model->num_rows));
  } catch (const std::bad_alloc &) {
    return -1;
  }
  nlpeval_row_slacks(model, x, residuals.data(), failures, 0, 0);
  return mippre_max_row_violation_typed(residuals.data(), model);
}

void log_point(SolverModel *model, const std::string &head, const char *indent, double objective,
               const HeldPointCheck &c, const char *tag = "startpoint") {
  double mul = 1;
  model_get_double_param(model, ZK_DPARAM_OBJPRINTMUL, &mul);
  const std::string lines[] = {
      head,
      std::string("\n") + indent + "Objvalue                         : " + log_e(objective * mul) +
          "  (" + tag + ")",
      std::string("\n") + indent +
          "Infeasibility of solution        : " + log_short_e(c.infeasibility),
      std::string("\n") + indent +
          "Integer infeasibility of solution: " + log_short_e(c.int_infeasibility) + "\n\n"};
  for (const std::string &line : lines)
    if (!line.empty()) model_forward_log_line(model, line.c_str());
}

// The repair of a nearly feasible start point held in mip->x: rounded, and re-solved around
// when the rounding alone leaves rows violated. Returns 0 with *replaced, or the error.
int repair_point(SolverModel *model, MipSolution *mip, int n, const MipModelEdits &edits,
                 bool *replaced) {
  const double feas = model->lp_params->solver_feastol;
  std::vector<double> q(static_cast<size_t>(n));
  double violation = 0, objective = 0;
  const int rounded = mippre_round_point(model, mip->x, q.data(), &violation, &objective, nullptr);
  if (rounded == 0) return ZKERR_NUMERIC_INSTABILITY;
  if (rounded < 0) return ZKERR_OUT_OF_MEMORY;
  if (violation > feas) {
    int status = kStatusUnknown;
    const int rc = bnbsolve_resolve_fixed(model, q.data(), &status, edits);
    // A model that cannot be re-solved is no error here: the start point stays and is judged by
    // the measures already taken.
    if (rc == ZKERR_NOT_SUPPORTED) return 0;
    ZK_CALL(rc);
    int failures = 0;
    // Statuses 10 and 12 come back with code 0 but without a re-solved point, so the code alone
    // does not show success.
    if (!has_point(status) || row_violation_at(model, q.data(), &failures) > feas) return 0;
    objective = nlpeval_objective(model, q.data(), &failures);
  }
  std::copy(q.begin(), q.end(), mip->x);
  mip->obj = objective;
  *replaced = true;
  return 0;
}

bool acceptable(SolverModel *model, const MipParamBlock &p, const HeldPointCheck &c,
                double objective, const double *kept_obj) {
  const double feas = model->lp_params->solver_feastol;
  // s turns both senses into minimising. When maximising with cutoff 10, objective 12 passes since
  // -10 > -12; an objective equal to the cutoff or to the kept one fails, the comparisons being
  // strict.
  const double s = model->obj_sense < 0 ? -1 : 1;
  const bool rows_ok =
      c.infeasibility < feas ||
      (is_nonlinear(model) && c.infeasibility < std::min(model->nlp_params->nlp_feastol, 1e-3));
  return c.checked && c.failures == 0 && rows_ok && c.int_infeasibility < p.mip_inttol &&
         (p.mip_usecutoffobj == 0 || s * p.mip_cutoffobj > s * objective) &&
         (!kept_obj || s * *kept_obj > s * objective);
}

// mip->obj and mip->x must already hold the accepted point, as the cutoff and the callback take
// their values from them.
void install_incumbent(SolverModel *model, MipParamBlock *settings, MipSolution *mip) {
  mip->status = kStatusFeasible;
  settings->mip_usecutoffobj = 2;
  settings->mip_cutoffobj = mip->obj;
  if (model->mip_cb)
    reinterpret_cast<MipCallback>(model->mip_cb)(model, model->mip_cb_data, mip->obj, mip->x);
}

// The fixed re-solve on `model` itself: its sets rewritten and its integer columns fixed for the
// time of the solve, both taken back.
int resolve_fixed_in(SolverModel *model, double *point, int *status, const MipModelEdits &edits) {
  MipSolution *mip = model->mip_solution;
  LpSolution *lp = model->lp_solution;
  model_free_solver_memory(model);
  // The records are detached, not freed: fix_and_solve frees whatever model->lp_solution points
  // to, which would destroy the record the model came with. They are attached again at the end.
  model->lp_solution = nullptr;
  model->mip_solution = nullptr;
  const int n = model->num_cols;
  // A model the integer solve has already rewritten keeps its rewriting (and owner).
  const bool rewrite = (model->num_sets > 0 || model->num_semicont > 0) &&
                       model->inserted_rows == 0 && model->inserted_columns == 0;
  double *copy = nullptr;
  int rc = 0;
  if (rewrite) {
    if (mem_alloc_doubles(&copy, static_cast<uint64_t>(n), __FILE__, __LINE__) != 0) {
      rc = ZKERR_OUT_OF_MEMORY;
    } else {
      std::copy(point, point + n, copy);
      rc = bnbsolve_insert_sets_sc(model, &copy, edits);
    }
  }
  if (rc == 0) {
    // Chosen after the insertion, which gets the address of `copy` and may change the pointer.
    // Only the first n values go back to `point`.
    double *work = copy ? copy : point;
    rc = fix_and_solve(model, n, work, status);
    if (copy && has_point(*status)) std::copy(copy, copy + n, point);
  }
  model_free_solver_memory(model);
  model_free_lpsolution(&model->lp_solution);
  if (rewrite) {
    // Also runs when the insertion or the solve failed; the earlier error is the one reported.
    const int removal_rc = bnbsolve_remove_added_rows_columns(model, edits);
    if (rc == 0) rc = removal_rc;
  }
  mem_free_and_null(&copy);
  model->lp_solution = lp;
  model->mip_solution = mip;
  model->last_solve_error = 0;
  return rc;
}

}  // namespace

int bnbsolve_solve_ladder(SolverModel *model, int *status) {
  SolveRequest request = solve_request_of(model, model->mip_params->mip_topopt);
  // Ten times the tolerance but at most 1e-5: 1e-9 becomes 1e-8, and 1e-6 becomes 1e-5.
  const double loose = std::min(kRelaxedFeasTolCap, 10 * request.feas_tol);
  const auto hard = [&] { return *status == 3 || *status == 4 || *status == 11; };
  const auto solve = [&](const SolveRequest &r) {
    SolveOutcome outcome;
    const int rc = dispatch_solve(model, r, &outcome);
    *status = outcome.status;
    return rc;
  };
  int rc = solve(request);
  if (hard()) {
    // The unscaled attempt uses a copy, so a later change of method has the scaling as set again,
    // while the loosened tolerance is carried over. Switching presolve off below does stay.
    SolveRequest unscaled = request;
    unscaled.lp_scale = 0;
    unscaled.feas_tol = loose;
    rc = solve(unscaled);
    request.feas_tol = loose;
  } else if (*status == 6) {
    request.lp_presolve = 0;
    request.feas_tol = loose;
    rc = solve(request);
  }
  // Tests the status of the latest attempt, so this third solve follows either retry that still
  // ends hard. Method 0 is swapped for 2, and another method for 0.
  if (hard()) {
    request.method = request.method == 0 ? 2 : 0;
    rc = solve(request);
  }
  return rc;
}

// With int_tol 1e-5 and feas_tol 1e-6 in a linear model, 2.9999999 is fixed to 3, 2.6 gets [2,
// 2.6] and -2.6 gets [-2.6, -2], since truncation goes towards zero. With `smooth`, 3 gets
// [2.99999, 3.00001].
void bnbsolve_fixing_window(double v, double int_tol, double feas_tol, bool smooth, double *lo,
                            double *up) {
  double a = 0, b = 0;
  // The integer is truncated from the value's magnitude, so that a negative value just beyond
  // its integer keeps that integer.
  const double k = std::trunc(std::fabs(v) + int_tol);
  const double w = std::copysign(k, v);
  if (smooth) {
    a = std::min(v, w - int_tol);
    b = std::max(v, w + int_tol);
  } else {
    a = b = w;
    if (!(std::fabs(std::fabs(v) - k) < feas_tol)) {
      a = std::min(v, w);
      b = std::max(v, w);
    }
  }
  // Both bounds are read before either is written, as *lo and *up are also the outputs. A window
  // outside them collapses onto the nearer bound: value 5 in [0, 3] gives [3, 3].
  const double low = *lo, high = *up;
  *lo = std::max(low, std::min(a, high));
  *up = std::max(low, std::min(b, high));
}

int bnbsolve_resolve_fixed(SolverModel *model, double *point, int *status,
                           const MipModelEdits &edits) {
  *status = kStatusUnknown;
  if (is_nonlinear(model)) return ZKERR_NOT_SUPPORTED;
  if (!mipcopy_is_callers_model(model)) return resolve_fixed_in(model, point, status, edits);
  // A caller's model is only read: the rewriting and the fixings go to a copy of it.
  MipProblemCopy problem;
  ZK_CALL(problem.open(model, model->num_rows));
  return resolve_fixed_in(problem.get(), point, status, edits);
}

int bnbsolve_round_mip_solution(SolverModel *model, double *x, double *objective, double *violation,
                                int *status, int resolve, const MipModelEdits &edits) {
  if (status) *status = kStatusFeasible;
  const int n = model->num_cols;
  std::vector<double> work;
  double *point = x;
  const double *source = x;
  if (!x) {
    if (!bnbsolve_holds_solution(model->mip_solution)) return ZKERR_INFO_NOT_AVAILABLE;
    // One extra element, so that data() points to storage even for a model without columns.
    work.resize(static_cast<size_t>(n) + 1);
    point = work.data();
    source = model->mip_solution->x;
  }
  double obj = 0, viol = 0;
  const int rounded = mippre_round_point(model, source, point, &viol, &obj, nullptr);
  if (rounded == 0) {
    if (status) *status = kStatusNumerical;
    return ZKERR_NUMERIC_INSTABILITY;
  }
  if (objective) *objective = obj;
  if (violation) *violation = viol;
  if (rounded < 0) return ZKERR_OUT_OF_MEMORY;
  if (!resolve) return 0;
  int lp_status = kStatusUnknown;
  ZK_CALL(bnbsolve_resolve_fixed(model, point, &lp_status, edits));
  if (status) *status = lp_status;
  int failures = 0;
  if (objective) *objective = nlpeval_objective(model, point, &failures);
  if (violation) *violation = row_violation_at(model, point, &failures);
  return 0;
}

int bnbsolve_check_startpoint(SolverModel *model, MipParamBlock *settings, int *accepted,
                              int print_level, const MipModelEdits &edits) {
  MipSolution *mip = model->mip_solution;
  const int n = model->num_cols;
  if (!mip || !model->start_point || mip->cols_held < n) return 0;
  const bool kept = bnbsolve_holds_solution(mip);
  std::vector<double> kept_x;
  const double kept_obj = mip->obj;
  if (kept) kept_x.assign(mip->x, mip->x + n);
  int failures = 0;
  std::copy(model->start_point, model->start_point + n, mip->x);
  mip->obj = nlpeval_objective(model, mip->x, &failures);
  HeldPointCheck c = check_held_point(model);
  const double feas = model->lp_params->solver_feastol, tol = settings->mip_inttol;
  int rc = 0;
  // Repair is tried only without a held solution, for a point beyond a tolerance yet close to it.
  // With tol 1e-5, an integer infeasibility of 0.005 can be repaired and one of 0.3 is not.
  if (!kept && c.checked && c.failures == 0 &&
      (c.infeasibility > feas || c.int_infeasibility > tol) &&
      c.int_infeasibility < std::min(0.01, 1000 * tol) &&
      c.infeasibility < std::min(0.001, 1000 * feas)) {
    bool replaced = false;
    rc = repair_point(model, mip, n, edits, &replaced);
    if (rc == 0 && replaced) c = check_held_point(model);
  }
  const bool logging = print_level > 0 && model->log_cb;
  if (rc == 0 && acceptable(model, *settings, c, mip->obj, kept ? &kept_obj : nullptr)) {
    install_incumbent(model, settings, mip);
    *accepted = 1;
    if (logging) log_point(model, "", "", mip->obj, c);
    return 0;
  }
  if (rc == 0 && logging && c.failures == 0)
    log_point(model, "\nStartpoint info (not feasible):", "  ", mip->obj, c);
  // Refusal or error brings back the held solution. Without one the refused values stay in mip->x,
  // but the status is not raised to 5.
  if (kept) {
    std::copy(kept_x.begin(), kept_x.end(), mip->x);
    mip->obj = kept_obj;
  }
  return rc;
}

int bnbsolve_check_current_solution(SolverModel *model, MipParamBlock *settings, int *known,
                                    int print_level) {
  MipSolution *mip = model->mip_solution;
  const bool examined = mip->status == kStatusFeasible || mip->status == 1;
  // Freed before the record is replaced, as `fresh` holds null for these arrays and their pointers
  // would be lost. x is carried over, not copied.
  mem_free_and_null(&mip->row_basis);
  mem_free_and_null(&mip->col_basis);
  mem_free_and_null(&mip->y);
  mem_free_and_null(&mip->dj);
  MipSolution fresh{};
  fresh.x = mip->x;
  fresh.cols_held = mip->cols_held;
  fresh.obj = mip->obj;
  fresh.best_bound = -model->obj_sense * 1e30;
  fresh.status = kStatusUnknown;
  fresh.last_branch_status = -1;
  fresh.time_to_stop = -1;
  *mip = fresh;
  // The clearing has already happened, so a solution refused from here on is left with status 12.
  if (!examined || mip->cols_held < model->num_cols) return 0;
  const HeldPointCheck c = check_held_point(model);
  if (!c.checked || c.failures != 0) return 0;
  const double feas = model->lp_params->solver_feastol;
  // For nonlinear models feas 1e-8 gives 1e-4, and 1e-6 gives 1e-3 by the cap.
  const double row_tol = is_nonlinear(model) ? std::min(1e4 * feas, 1e-3) : feas;
  const double s = model->obj_sense < 0 ? -1 : 1;
  const MipParamBlock &p = *settings;
  // The negated comparisons make a NaN measure fail as well.
  if (!(c.infeasibility < row_tol) || !(c.int_infeasibility < p.mip_inttol) ||
      (p.mip_usecutoffobj != 0 && !(s * mip->obj < s * p.mip_cutoffobj)))
    return 0;
  // Stored before the incumbent is installed, so that the callback finds them in the record.
  mip->pfeas = c.infeasibility;
  mip->int_pfeas = c.int_infeasibility;
  install_incumbent(model, settings, mip);
  *known = 1;
  if (print_level > 0 && model->log_cb) log_point(model, "", "", mip->obj, c, "current solution");
  return 0;
}
