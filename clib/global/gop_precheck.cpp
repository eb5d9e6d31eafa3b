// The pre-checks of the global branch and bound (see gop_precheck.h).
#include "global/gop_precheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

namespace {

constexpr int kUnbndCheckBit = 64;     // presolve switch of the unboundedness check
constexpr int kPrintDebugBit = 2;      // print-level bit that the recursive runs drop
constexpr double kInBoundRange = 1e6;  // "bounded" nonlinear variables for the second check
constexpr int kStatusInfeasible = 3;
constexpr int kStatusUnbounded = 4;
constexpr int kStatusUnknown = 12;
constexpr int kStatusBoundedOverBox = 15;
constexpr int kBranchLimitReached = 2039;
constexpr int kNumericalTrouble = 2019;

void send(SolverModel *model, const char *text) {
  if (model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

double elapsed_seconds(const GopPrecheckCall &call) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &call.start));
}

// The time limit a recursive run gets: -1 without one, else the whole seconds that remain.
// 2017 when none remain.
int remaining_time_limit(const GopPrecheckCall &call, double *limit) {
  *limit = -1;
  if (call.time_limit < 0) return 0;
  // Rounding down keeps the run within the limit: 10 seconds with 3.2 elapsed gives 6, while 0.7
  // left gives 0 and ends with ZKERR_TIME_LIMIT.
  const double left = std::floor(call.time_limit - elapsed_seconds(call));
  if (left <= 0) return ZKERR_TIME_LIMIT;
  *limit = left;
  return 0;
}

// The bit is tested before the subtraction, so 7 becomes 5 and 4 stays 4.
void drop_print_debug_bit(GopParamBlock *gop) {
  if (gop->gop_printlevel & kPrintDebugBit) gop->gop_printlevel -= kPrintDebugBit;
}

void reduce_lp_iteration_limit(SolverModel *model, double iterations) {
  // A limit of -1 or below is left alone. Otherwise the iterations already spent are deducted,
  // down to 0: 100 less 150 gives 0, not a negative value that would read as no limit.
  double &limit = model->simplex_params->lp_itrlmt;
  if (limit > -1) limit = std::max(0.0, limit - iterations);
}

// Runs the search on the model with the time limit that remains, then checks the user's
// callback and the clock. Returns 0 with *rc and *status the run's answers, or the code that
// ends the calling search.
int recursive_run(SolverModel *model, const GopPrecheckCall &call, int place, int *rc,
                  int *status) {
  // The remaining time is computed afresh for each run, so a second check gets only what the first
  // one left.
  double limit = -1;
  ZK_CALL(remaining_time_limit(call, &limit));
  model->gop_params->gop_timlim = limit;
  if (call.debug)
    std::fprintf(call.debug, "%d call ZKsolveGOP_main, time = %f, time_limit = %d\n", place,
                 elapsed_seconds(call), static_cast<int>(limit));
  *status = 0;
  *rc = call.run(model, status, call.user);
  // The callback and clock are checked before the run's own code, so a stop found here takes
  // precedence over it.
  ZK_CALL(gopbbman_callback_check(model, call.start, call.time_limit));
  // Codes accepted by linearz_is_soft_stop are handed back in *rc for the caller to judge; other
  // nonzero codes end the calling search.
  if (*rc != 0 && !linearz_is_soft_stop(*rc)) return *rc;
  return 0;
}

// Frees the model's solver work and answer records and makes again the one the search reads.
int renew_records(SolverModel *model, int om_mip) {
  // Both answer records are released, but only the one chosen by om_mip is allocated again.
  model_free_solver_work(model);
  ZK_CALL(model_free_lpsolution(&model->lp_solution));
  ZK_CALL(model_free_mipsolution(&model->mip_solution));
  return om_mip ? model_alloc_mipsolution(model) : model_alloc_lpsolution(model);
}

int make_saved_bounds(NlpVarTable *vars) {
  // An existing pair is never refreshed, so the saved bounds stay those of the first snapshot even
  // after the working bounds change.
  if (vars->start_lower && vars->start_upper) return 0;
  // The arrays are sized by capacity although only count entries are filled. The minimum of 1
  // avoids a zero-size malloc, whose possible null result would look like lack of memory.
  const size_t bytes = sizeof(double) * static_cast<size_t>(std::max(vars->capacity, 1));
  double *lo = static_cast<double *>(std::malloc(bytes));
  double *hi = static_cast<double *>(std::malloc(bytes));
  // Both allocations are checked before the table is touched, so a failure leaves it as it was.
  if (!lo || !hi) {
    std::free(lo);
    std::free(hi);
    return ZKERR_OUT_OF_MEMORY;
  }
  std::memcpy(lo, vars->lower, sizeof(double) * static_cast<size_t>(vars->count));
  std::memcpy(hi, vars->upper, sizeof(double) * static_cast<size_t>(vars->count));
  std::free(vars->start_lower);
  std::free(vars->start_upper);
  vars->start_lower = lo;
  vars->start_upper = hi;
  return 0;
}

// A column with nonlinear entries in the rows or in the objective.
bool is_nonlinear_column(const SolverModel *model, int j) {
  // nlp_col_len is read without a null test, so callers must check it first.
  return model->nlp_col_len[j] > 0 || (model->nlp_col_order && model->nlp_col_order[j] > 0);
}

// Both saved arrays must exist; the callers test for them or make them beforehand.
void copy_saved_into_working(NlpVarTable *vars) {
  const size_t bytes = sizeof(double) * static_cast<size_t>(vars->count);
  std::memcpy(vars->lower, vars->start_lower, bytes);
  std::memcpy(vars->upper, vars->start_upper, bytes);
}

// These values are overwritten in place, so the caller must hold a GopPrecheckParams to get the
// user's settings back.
void first_check_settings(SolverModel *model, double iterations) {
  GopParamBlock *gop = model->gop_params;
  model->nlp_params->gop_opt_mode = 2;
  drop_print_debug_bit(gop);
  gop->gop_bndlim_mode = 0;
  gop->gop_prelevel = 28;
  gop->gop_corelevel = 18;
  gop->gop_postlevel = 0;
  model->lp_params->lp_prelevel = 0;
  gop->gop_branch_limit = 1.0;
  reduce_lp_iteration_limit(model, iterations);
}

// The second check searches boxes up to a branch limit; with every nonlinear variable bounded it
// may also solve LPs over them.
int second_check_settings(SolverModel *model, const GopPrecheckCall &call) {
  // This runs on top of first_check_settings: the bound limit mode, the LP prelevel and the
  // reduced iteration limit remain in force, while the levels, the branch limit and the
  // optimization mode are replaced.
  GopParamBlock *gop = model->gop_params;
  int error = 0;
  const int in_range = gopbbman_nlp_vars_in_range(model, &error);
  // A result of 0 from the range test can also mean that saving the bounds failed, so the error is
  // examined before the result is used.
  ZK_CALL(error);
  if (in_range) {
    if (call.debug) std::fprintf(call.debug, "Unbnd: var inbnd, apply LP\n");
    gop->gop_prelevel = 926;
    gop->gop_corelevel = 26;
    gop->gop_postlevel = 6;
  } else {
    gop->gop_prelevel = 28;
    gop->gop_corelevel = 8;
    gop->gop_postlevel = 0;
  }
  gop->gop_branch_limit = gopbbman_unbnd_branch_limit(model->num_nlp_vars);
  model->nlp_params->gop_opt_mode = -2;  // below the range the parameter accepts
  return model_free_lpsolution(&model->lp_solution);
}

// Like the first check, this allows a branch limit of 1, but it uses mode 3 and core level 0. It
// too relies on the caller's GopPrecheckParams for restoring.
void reduced_bound_settings(SolverModel *model, double iterations) {
  GopParamBlock *gop = model->gop_params;
  model->nlp_params->gop_opt_mode = 3;
  drop_print_debug_bit(gop);
  gop->gop_subout_mode = 0;
  gop->gop_prelevel = 28;
  gop->gop_corelevel = 0;
  gop->gop_postlevel = 0;
  model->lp_params->lp_prelevel = 0;
  gop->gop_branch_limit = 1.0;
  reduce_lp_iteration_limit(model, iterations);
}

}  // namespace

int gopbbman_unbnd_branch_limit(int num_nlp_vars) {
  // The product is formed in 64 bits because 30 million variables would already overflow an int.
  // 10 variables give 1000, raised to 4000; 60 give 6000; 100 give 10000, cut to 8000.
  const int64_t limit = 100 * static_cast<int64_t>(std::max(num_nlp_vars, 0));
  return static_cast<int>(std::clamp<int64_t>(limit, 4000, 8000));
}

int gopbbman_wants_unbnd_check(int opt_model_mode, int prelevel, int sense, double obj_lo,
                               double obj_hi) {
  // The prelevels set for the recursive runs, 28 and 926, both lack bit 64, so this test is false
  // under them and a check does not ask for another check.
  if (opt_model_mode != 1 || !(prelevel & kUnbndCheckBit)) return 0;
  return sense == -1 ? obj_hi >= 1e30 : obj_lo <= -1e30;
}

int gopbbman_nlp_vars_in_range(SolverModel *model, int *error) {
  *error = 0;
  if (!model->nlp_code) return 0;
  // The test reads the saved bounds, not the working ones, and creates them from the working
  // bounds if they are missing. A call may therefore allocate memory and change the table.
  NlpVarTable *vars = &model->nlp_code->vars;
  *error = make_saved_bounds(vars);
  if (*error) return 0;
  const int counted = model->nlp_col_len != nullptr;
  // Without nonlinear column counts every table variable is tested; with them only columns that
  // have nonlinear entries are.
  const int n = std::min(vars->count, counted ? model->num_cols : vars->count);
  for (int j = 0; j < n; ++j) {
    if (counted && !is_nonlinear_column(model, j)) continue;
    // One bound outside [-1e6, 1e6] is enough to fail, so an infinite side at 1e30 does too. With
    // no variable to test the answer is 1.
    if (std::fabs(vars->start_lower[j]) > kInBoundRange ||
        std::fabs(vars->start_upper[j]) > kInBoundRange)
      return 0;
  }
  return 1;
}

// The snapshot must be taken before any of the settings functions runs. The model and its
// parameter blocks must outlive this object, because the destructor writes through the same
// pointer.
GopPrecheckParams::GopPrecheckParams(SolverModel *model)
    : model_(model),
      opt_mode_(model->nlp_params->gop_opt_mode),
      printlevel_(model->gop_params->gop_printlevel),
      bndlim_mode_(model->gop_params->gop_bndlim_mode),
      subout_mode_(model->gop_params->gop_subout_mode),
      prelevel_(model->gop_params->gop_prelevel),
      corelevel_(model->gop_params->gop_corelevel),
      postlevel_(model->gop_params->gop_postlevel),
      lp_prelevel_(model->lp_params->lp_prelevel),
      lp_itrlmt_(model->simplex_params->lp_itrlmt),
      branch_limit_(model->gop_params->gop_branch_limit),
      timlim_(model->gop_params->gop_timlim) {}

// Restoring in the destructor covers the early returns through ZK_CALL as well as the normal end
// of the scope. The time limit is included because recursive_run overwrites it.
GopPrecheckParams::~GopPrecheckParams() {
  GopParamBlock *gop = model_->gop_params;
  model_->nlp_params->gop_opt_mode = opt_mode_;
  gop->gop_printlevel = printlevel_;
  gop->gop_bndlim_mode = bndlim_mode_;
  gop->gop_subout_mode = subout_mode_;
  gop->gop_prelevel = prelevel_;
  gop->gop_corelevel = corelevel_;
  gop->gop_postlevel = postlevel_;
  model_->lp_params->lp_prelevel = lp_prelevel_;
  model_->simplex_params->lp_itrlmt = lp_itrlmt_;
  gop->gop_branch_limit = branch_limit_;
  gop->gop_timlim = timlim_;
}

int gopbbman_unboundedness_precheck(SolverModel *model, const GopPrecheckCall &call,
                                    int *unbounded) {
  *unbounded = 0;
  int r1 = 0, s1 = 0, r2 = 0, s2 = 0;
  int second = 0;
  {
    // Both checks share this scope, so the user's settings return only after the second one.
    GopPrecheckParams saved(model);
    send(model, "\nPre-check unboundedness\n");
    if (call.debug) std::fprintf(call.debug, "Pre-check current model for unboundedness\n");
    first_check_settings(model, call.iterations);
    ZK_CALL(recursive_run(model, call, 1, &r1, &s1));
    // The second check runs to confirm a first answer of unbounded, or to decide after numerical
    // trouble; any other first answer is final.
    second = r1 == kNumericalTrouble || (r1 == 0 && s1 == kStatusUnbounded);
    if (second) {
      send(model, "\nSecond check unboundedness\n");
      if (call.debug)
        std::fprintf(call.debug,
                     "Second pre-check current model for unboundedness: gop_blim_unbnd=%d\n",
                     gopbbman_unbnd_branch_limit(model->num_nlp_vars));
      ZK_CALL(second_check_settings(model, call));
      ZK_CALL(recursive_run(model, call, 2, &r2, &s2));
      // A second status of 15 cancels the first finding. With r2 = 0, s1 = 4 stays 4 and means
      // unbounded, but s2 = 15 turns it into 12 and the answer is 0. Reaching the branch limit (r2
      // = 2039) counts as unbounded whatever s1 holds.
      if (s2 == kStatusBoundedOverBox) s1 = kStatusUnknown;
    }
  }
  // The runs used the model's own records, so they are renewed before the calling search goes on.
  ZK_CALL(renew_records(model, call.om_mip));
  *unbounded = second ? r2 == kBranchLimitReached || (r2 == 0 && s1 == kStatusUnbounded)
                      : s1 == kStatusUnbounded;
  if (*unbounded && call.debug)
    std::fprintf(call.debug, "888-16 Pre-check current model to be unbounded\n");
  return 0;
}

int gopbbman_reduced_bound_run(SolverModel *model, const GopPrecheckCall &call, double sense,
                               GopReducedBound *out) {
  *out = GopReducedBound{0, 0, 0, 0.0};
  if (!model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  NlpVarTable *vars = &model->nlp_code->vars;
  send(model, "Computing reduced bound...\n");
  if (call.debug) std::fprintf(call.debug, "Computing reduced bound ..\n");
  // The run starts from the saved bounds when they exist, so tightening done on the working bounds
  // since then does not enter it.
  if (vars->start_lower && vars->start_upper) copy_saved_into_working(vars);
  int r = 0, s = 0;
  {
    GopPrecheckParams saved(model);
    reduced_bound_settings(model, call.iterations);
    if (call.debug) std::fprintf(call.debug, "Computing reduced bound\n");
    ZK_CALL(recursive_run(model, call, 3, &r, &s));
    // Status 3 counts only from a run that ended with code 0; with any other code it is lowered to
    // unknown, so out->infeasible stays 0.
    if (s == kStatusInfeasible && r != 0) s = kStatusUnknown;
  }
  out->status = s;
  if (model->gop_solution) {
    out->has_bound = 1;
    // Multiplying by the sense undoes the sign that gop_termination_standin applied: with sense -1
    // a recorded 7 comes back as -7.
    out->bound = sense * model->gop_solution->best_bound;
  }
  ZK_CALL(renew_records(model, call.om_mip));
  // Existing saved bounds are kept and undo the run's changes to the working bounds. If there are
  // none, the current working bounds are saved and the copy back changes nothing.
  ZK_CALL(make_saved_bounds(vars));
  copy_saved_into_working(vars);
  out->infeasible = s == kStatusInfeasible;
  if (out->infeasible && call.debug)
    std::fprintf(call.debug, "888-27 Reduce current model to infeasible\n");
  return 0;
}
