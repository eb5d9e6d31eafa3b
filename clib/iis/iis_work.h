// The working state of one irreducible-infeasible-set search and the steps every filter shares:
// the elastic sub-model built over the caller's model, its solves and verdicts, the switching of
// single rows and bounds, and the progress log.
//
// The search runs on its own copy of the caller's model (search_model.h), in place there: the
// functions below take that copy as their `model`. The elastic sub-model appends one elastic
// column per row (two per equality row) so that every row can be switched off and on by one
// datum, by the infeasibility norm:
//   1 elastic columns costed `elastic_cost`; a row is relaxed by making its columns' cost 0;
//   2 elastic columns plus one column t costed 1 and a link row e - t <= 0 per elastic column;
//     a row is relaxed by making its link rows free (type N);
//   3 no elastic columns, a zero objective; a row is relaxed by making it free itself;
//   4 elastic columns fixed at 0; a row is relaxed by freeing its columns' upper bounds.
#ifndef IIS_IIS_WORK_H
#define IIS_IIS_WORK_H

#include <string>
#include <vector>

#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "model/model_callbacks.h"
#include "model/solver_model.h"
#include "zunka.h"

constexpr double kIisInfinity = 1e30;

// The model edits of the exported layer that the search uses, handed down by the export.
struct IisModelEdits {
  decltype(&ZKaddVariables) add_cols;
  decltype(&ZKaddConstraints) add_rows;
  decltype(&ZKdeleteVariables) delete_cols;
  decltype(&ZKdeleteConstraints) delete_rows;
  decltype(&ZKgetQuickbackInfo) quickback;
  decltype(&ZKsolveMIP) solve_mip;  // the sub-solves of a model with integer columns
};

// A row or column under test: `state` -1 still to test, 0 dropped, 1 kept.
struct IisCandidate {
  int index;
  double key;
  int state;
};

struct IisWork {
  const IisModelEdits *edits = nullptr;
  int phase = 0;  // bit of the analysis level being run (1, 2, 4, 8); 0 before the passes
  int m = 0, n = 0, nz = 0, qc_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
  std::vector<char> saved_row_types, saved_col_types;
  std::vector<double> saved_costs, saved_lower, saved_upper;
  double saved_obj_const = 0.0;
  int saved_obj_sense = 1;
  int last_status = 0;
  double feas_tol = 1e-7;
  int aug_m = 0, aug_n = 0, aug_nz = 0;
  int num_elastic = 0;
  std::vector<int> elastic_cols;  // the column of each elastic column; t (norm 2) follows them
  double elastic_cost = 1.0;
  std::vector<int> eq_rows;  // equality rows, ascending
  std::vector<IisCandidate> row_cands, col_cands;
  int cursor_rows = 0, cursor_bnds = 0;
  int leaf_method = 1, leaf_alt_method = 3, top_method = 2, top_alt_method = 3;
  int line_count = 0;
  double last_line_time = 0.0;
  int use_sfilter = 0;
  int first_solve = 1;
  int is_lp = 1, is_mip = 0, is_nlp = 0, is_qcp = 0, is_socp = 0;
  // A nonlinear model whose objective is nonlinear as well: its sub-models keep that objective,
  // which takes the place of the elastic costs, so only the norms that relax a row without them
  // (3 and 4) can judge a sub-model.
  bool objective_stays_nonlinear = false;
  // The quadratic terms of the objective, set aside while the search runs: with them in its
  // objective the elastic sub-model could trade a violation for a smaller quadratic value and
  // call a feasible sub-model infeasible.
  std::vector<int> objective_qc_cols1, objective_qc_cols2;
  std::vector<double> objective_qc_values;
  bool objective_qc_set_aside = false;
  int norm = 1, print_level = 0, method = 1, level = 1;
  int num_solves = 0;
  bool augmented = false;  // the elastic columns and link rows are in the model
  // The caller's start point, held aside while the elastic columns are in the model (adding and
  // deleting columns drops a model's start point); the clean-up puts it back.
  double *held_start = nullptr;
  bool start_held = false;
  bool bounds_found = false;  // the rows pass found the bounds of the set too
  std::string tag = "-";
  // The primal ray of the caller's last solve, for an unbounded-set search whose own model holds
  // no ray yet (its copy of the model has no simplex work); empty when the caller has none.
  std::vector<double> caller_ray;
  SolveRequest request;  // the search's sub-solves of the model: the caller's settings as the
                         // search runs them (no cut-off, no presolve, quiet, cold starts)
};

// Writes a formatted line to the model's log routine when the print level reaches `min_level`.
void iis_log(SolverModel *model, const IisWork &work, int min_level, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// The same for a print level of its own (the log is written from level 1 on), before a working
// record exists.
void iis_log_at(SolverModel *model, int print_level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// --- Working state and elastic sub-model ---
// Reads the filter, norm and switches of the search; returns 0, 2015 or 2029.
int iisius_apply_model_defaults(SolverModel *model, IisWork *work);
// Chooses the top and leaf solver methods from ZK_IPARAM_IIS_TOPOPT and ZK_IPARAM_IIS_REOPT.
int iisius_default_methods(SolverModel *model, IisWork *work);
// Zeroes the objective and appends the elastic columns (and link rows) of the norm.
int iisius_build_augmented_model(SolverModel *model, IisWork *work);
// The start of a nonlinear sub-model under the elastic columns (norms 1, 2 and 4): each row's
// elastic column takes the violation of its row at the model's current point (where its last
// solve stopped), so that the local solver starts inside the elastic model. The point goes into
// the model's continuous solution, with its slacks, and becomes the model's start point for the
// sub-solves (the caller's is held aside meanwhile). Integer models and norm 3 need nothing.
// Returns 0 or 2001.
int iisius_prepare_start(SolverModel *model, IisWork *work);
// Puts the caller's start point back after the elastic columns have gone.
void iisius_put_back_start(SolverModel *model, IisWork *work);
// Enforces every row again and puts the original column bounds and types back.
int iisius_reset_augmented_model(SolverModel *model, IisWork *work);
// Switches original row i off or on in the sub-model; 0 or 2015.
int iisius_relax_row(SolverModel *model, IisWork *work, int i);
int iisius_enforce_row(SolverModel *model, IisWork *work, int i);

// --- Stop requests ---
// While a search runs, the user's progress routine is called through this relay, which keeps
// the routine's first request to stop. A sub-solve asked to stop in its closing report has
// finished already and returns success: without the relay the request would be lost and the
// search would go on through all its other sub-solves. The routine is handed the caller's model
// whatever model the search is solving, so that what it reads is the caller's.
class IisStopRelay {
 public:
  // Puts the relay in the place of `model`'s progress routine (when it has one) until the relay
  // goes out of scope; the routine is called with `reported`.
  IisStopRelay(SolverModel *model, SolverModel *reported);
  ~IisStopRelay();
  IisStopRelay(const IisStopRelay &) = delete;
  IisStopRelay &operator=(const IisStopRelay &) = delete;

 private:
  static int relay(SolverModel *model, int location, void *data);
  friend int iisius_stop_code(const SolverModel *model);
  friend bool iisius_share_stop_relay(SolverModel *model, SolverModel *sub);

  SolverModel *model_;
  SolverModel *reported_;
  ModelProgressFn user_cb_;
  void *user_data_;
  int answer_ = 0;  // the user routine's first non-zero answer
};
// ZKERR_USER_INTERRUPT when the user's progress routine has asked the search on `model` (or on
// a model it shares the relay with) to stop, else 0.
int iisius_stop_code(const SolverModel *model);
// Gives a model the search made for a sub-solve the relay of `model`; true when `model` has one,
// and the sub-model's solves then report at the search's callback frequency.
bool iisius_share_stop_relay(SolverModel *model, SolverModel *sub);

// --- Sub-model solves ---
// The check before every sub-solve: 2023 when the user asked to stop (through the relay, the
// progress dispatcher or a console break), 2016 or 2017 when the search's iteration or time
// budget (ZK_IPARAM_IIS_ITER_LIMIT, ZK_IPARAM_IIS_TIME_LIMIT, counted from `start`) is spent;
// else 0, with what is left of the budget written into the sub-solve's `request` as its limits.
int iisius_apply_budget(SolverModel *model, double iters_used, const PackedTimeStamp &start,
                        SolveRequest *request);
// The seconds an integer sub-solve gets when the search has no time limit of its own: over the
// columns whose bounds the search freed, branch and bound may walk an unbounded range for ever.
constexpr double kIisMipSubsolveSeconds = 1.0;
// Caps the time of an integer sub-solve on `request` at kIisMipSubsolveSeconds unless the
// search's time limit (ZK_IPARAM_IIS_TIME_LIMIT, already in `request`) governs it; true when
// the cap applies, so that a stop by time decides nothing instead of ending the search.
bool iisius_cap_mip_time(SolverModel *model, SolveRequest *request);
// Solves the sub-model within the search's budget; *verdict 1 feasible, 0 infeasible, -1
// undecided (an integer sub-solve stopped by its capped time, the call returning 0). Returns 0
// or the code that ended the solve (2016, 2017 when the budget is spent, 2019 when undecided).
int iisius_solve_submodel(SolverModel *model, IisWork *work, int *verdict);
int iisius_classify_solve(SolverModel *model, IisWork *work);
// The point the last sub-solve found (the integer one for a MIP) into x (one value per column of
// the sub-model); 0, or the query's code when the solve left none.
int iisius_query_point(SolverModel *model, const IisWork &work, double *x);
// One integer solve of `model` on `request` with the integer solver's own log off (the search
// writes its own), the time and iterations left in `request` as its limits and, unless
// `with_presolve`, the MIP presolve off; *status gets the status of its MipSolution. The
// caller's parameter blocks are not written. Returns the solve's code.
int iisius_solve_mip(SolverModel *model, const IisModelEdits &edits, const SolveRequest &request,
                     bool with_presolve, int *status);

// --- Progress log ---
void iisius_print_header(SolverModel *model, IisWork *work);
// Writes one progress row; returns 0, -1 when the model's result record is gone, or the
// non-zero answer of the progress dispatcher (negative: stop asked, positive: time is up).
int iisius_print_progress(SolverModel *model, IisWork *work, int location, int active_rows,
                          int active_bnds, int force);
// One progress row of an unbounded-set search; returns 0, or -1 when the model holds no IusResult.
int iisius_ius_print_progress(SolverModel *model, IisWork *work, int active_cols, int force);
void iisius_print_isolated(SolverModel *model, IisWork *work, int kind);
// The model's second progress routine while a search runs.
int iisius_progress_callback(SolverModel *model, int location, void *user_data);
// The code a pass ends with for a non-zero answer of iisius_print_progress.
int iis_progress_code(int answer);

// --- Passes over rows and bounds ---
int iisius_deletion_necessary_rows(SolverModel *model, IisWork *work);
int iisius_sensitivity_drop_rows(SolverModel *model, IisWork *work, int start);
int iisius_necessary_bounds(SolverModel *model, IisWork *work);
int iisius_sufficient_rows(SolverModel *model, IisWork *work);
int iisius_sufficient_bounds(SolverModel *model, IisWork *work);

// The rows passes of the filters: each leaves the necessary rows in the model's IisResult, the
// other rows relaxed and these enforced, for the bound and sufficiency passes.
using IisRowPass = int (*)(SolverModel *model, IisWork *work);
// The deletion filter's, after the elastic pre-filter when ZK_IPARAM_IIS_USE_EFILTER is set.
int iisius_deletion_rows(SolverModel *model, IisWork *work);
// The elastic filter's: the rows whose elastic columns the elastic model keeps using.
int iisius_elastic_necessary_rows(SolverModel *model, IisWork *work);
// The bisections of the depth-first and the generalized binary search filters.
int iisius_depth_first_search(SolverModel *model, IisWork *work);
int iisius_generalized_search(SolverModel *model, IisWork *work);
// The fast scan's: the rows (and, when bounds are analysed, the bounds) of a vertex of the
// model's alternative system.
int iisius_fast_scan_rows(SolverModel *model, IisWork *work);

// A filter: builds the elastic sub-model, runs `row_pass` and the bound and sufficiency passes
// the analysis level asks for, isolates the set into the model's IisResult and restores the
// model.
// Its sub-solves run on `request`.
int iisius_run_filter(SolverModel *model, const IisModelEdits &edits, const SolveRequest &request,
                      IisRowPass row_pass);

// The search behind ZKfindIIS.
int iis_find(SolverModel *model, int level, const IisModelEdits &edits);

// The search behind ZKfindIUS.
int ius_find(SolverModel *model, int level, const IisModelEdits &edits);

// The reports behind ZKwriteIIS and ZKwriteIUS.
int iis_write_report(SolverModel *model, const char *path);
int ius_write_report(SolverModel *model, const char *path);
// Makes a name fit the row-oriented text form: "#+-.[]" become "_", a leading digit gets "V".
std::string iisius_clean_name(const std::string &name);

#endif
