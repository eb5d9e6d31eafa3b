// The wait-and-see computation: every scenario solved alone with full knowledge of its outcomes
// (WS, the probability-weighted sum of the scenario optima) and, when the benchmark model gave
// primal values, solved again with its first-stage columns fixed at them (the expected objective
// of the benchmark's decisions, EEV). Each scenario gets a model of its own, made from the stage
// blocks, so no outcome of one scenario can stay behind in the next.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "dispatch/basis_install.h"
#include "model/callback_dispatch.h"
#include "model/modify.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// Stands for "no value" in the objectives. Multiplied by core_objsense it takes the sign of the
// objective sense, and finite() tells it from a real sum.
constexpr double kInf = 1e30;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

// Decides which solver statuses count towards the expected values. 3 and 4 are reported as
// infeasible and unbounded by stops_computation, and whatever remains is treated as undetermined.
bool has_solution(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

// The bound itself is excluded, so a sum set to plus or minus 1e30 tests false, and so does a NaN.
bool finite(double v) {
  return std::fabs(v) < kInf;
}

// The first-stage columns of a scenario model: the first stage's in stage order, or for an
// instruction-list core (in the caller's order) those of stage 0.
std::vector<int> first_stage_columns(const StocData *sd) {
  const StocStructure &s = sd->structure;
  std::vector<int> cols;
  if (!(s.flags & kStocCoreIsInstructions) && !s.col_stage_start.empty()) {
    // Stage order puts the first stage in front, so its columns are the indices below the start of
    // the second stage: starts of 0, 3, 7 give columns 0, 1 and 2.
    for (int j = 0; j < s.col_stage_start[1]; ++j) cols.push_back(j);
    return cols;
  }
  for (int j = 0; j < static_cast<int>(s.col_stage.size()); ++j)
    if (s.col_stage[j] == 0) cols.push_back(j);
  return cols;
}

// The warm start of the scenarios: 0 none, 1 the benchmark's basis, 2 the previous scenario's.
// Scenarios with integers never warm start.
int warm_start_mode(const StocData *sd, bool integer) {
  int mode = param(sd, ZK_IPARAM_STOC_WSBAS);
  // A nonzero solver_restart turns warm starts off whatever the parameter says. Otherwise -1
  // selects mode 2.
  if (sd->owner_model->lp_params->solver_restart != 0 || integer) return 0;
  return mode == -1 ? 2 : mode;
}

struct Basis {
  std::vector<int> cols, rows;
  bool held = false;
};

// The arrays are resized even when the query fails, so held, not their size, tells whether there
// is a basis to install. After a failure the next scenario starts without one.
void take_basis(SolverModel *m, Basis *b) {
  b->cols.assign(static_cast<size_t>(m->num_cols), 0);
  b->rows.assign(static_cast<size_t>(m->num_rows), 0);
  b->held = query_basis(m, b->cols.data(), b->rows.data()) == 0;
}

// The state of one spex_wait_and_see call, shared by all its scenarios. edits is a reference and
// must outlive the struct; x is one buffer of n values that each scenario's solve overwrites, so
// it has to be copied out before the next.
struct WaitAndSee {
  WaitAndSee(StocData *data, const MipModelEdits &e) : sd(data), edits(e) {}
  StocData *sd;
  const MipModelEdits &edits;
  int n = 0;
  int mode = 0;
  Basis basis;
  std::vector<int> first_cols;
  std::vector<double> first_values;
  std::vector<double> x;
  bool with_benchmark = false;
  int iterations = 0, wa_iterations = 0;
  double seconds = 0, wa_seconds = 0;  // processor time of the solves
};

bool is_continuous_lp(const SolverModel *m) {
  if (m->var_types)
    for (int j = 0; j < m->num_cols; ++j)
      if (m->var_types[j] != 'C') return false;
  return true;
}

// The expected objective of the benchmark's first-stage decisions in this scenario.
int solve_fixed(WaitAndSee *w, SolverModel *m, const ScenarioResult &r) {
  StocData *sd = w->sd;
  // Once a scenario had no solution with the fixed columns, the sum is plus or minus 1e30 and the
  // remaining scenarios skip this solve.
  if (!finite(sd->mean_value_obj)) return 0;
  const int count = static_cast<int>(w->first_cols.size());
  // Equal upper and lower bounds pin the first-stage columns. This changes the scenario's model
  // for good, so it must come after its own solution and basis have been taken.
  ZK_CALL(modify_upper_bounds(m, count, w->first_cols.data(), w->first_values.data()));
  ZK_CALL(modify_lower_bounds(m, count, w->first_cols.data(), w->first_values.data()));
  // Starting from 12 makes a solve that sets no status count as undetermined.
  int status = 12, iterations = 0;
  double objective = 0;
  const double start = spex_clock_seconds();
  spex_solve_sub_model(sd, m, r.scenario, &status, &iterations, &objective, nullptr, nullptr,
                       w->edits);
  w->wa_seconds += spex_clock_seconds() - start;
  w->wa_iterations += iterations;
  if (has_solution(status)) {
    // Objectives of 100 and 200 with probabilities 0.25 and 0.75 add up as 25 + 150 = 175.
    sd->mean_value_obj += objective * r.probability;
  } else {
    sd->mean_value_obj = sd->core_objsense * kInf;
    objective = 1;
  }
  spex_log(sd, 6, "\nWA[%d]: EVV=%13g, Prob()=%7.5f, Obj: %13g, Iter: %4d, Status: %2d, Error: %d",
           r.scenario, sd->mean_value_obj, r.probability, objective, iterations, status, 0);
  return 0;
}

// Ends the computation at a scenario without an optimum: 3, 4 or 12 for the driver.
bool stops_computation(StocData *sd, const ScenarioResult &r) {
  const char *what = r.status == 3            ? "infeasible"
                     : r.status == 4          ? "unbounded"
                     : has_solution(r.status) ? nullptr
                                              : "undetermined";
  // A null text means that the scenario has a solution and the loop may go on.
  if (!what) return false;
  if (r.status == 3 || r.status == 4) {
    spex_log(sd, 1, "\nWait-See model is %s due to scenario %d...", what, r.scenario);
    // Both expected values take this scenario's objective, which replaces the partial sums
    // gathered so far.
    sd->wait_see_obj = sd->mean_value_obj = r.objective;
    sd->solve_status = r.status;
  } else {
    spex_log(sd, 1, "\nWait-See model status is undetermined due to scenario %d...", r.scenario);
    sd->wait_see_obj = sd->mean_value_obj = sd->core_objsense * kInf;
    sd->solve_status = 12;
  }
  sd->stop_scenario = r.scenario;
  return true;
}

// Scenario k's basis into the store the advanced basis of the implicit equivalent reads; a
// scenario without one empties the store.
void keep_scenario_basis(StocData *sd, SolverModel *m, int k) {
  std::vector<int> &store = sd->solve.scen_basis;
  // An empty store stays empty for the rest of the run, so one scenario without a usable basis
  // switches the saving off for those after it. This also keeps the division below from a zero
  // divisor, since reset_results leaves the store empty when the model has no rows and columns.
  if (store.empty()) return;
  const SolverModel *owner = sd->owner_model;
  const size_t n = static_cast<size_t>(owner->num_cols),
               rows = static_cast<size_t>(owner->num_rows);
  const size_t scenarios = store.size() / (n + rows);
  const size_t sk = static_cast<size_t>(k);
  std::vector<int> cols(n), row_status(rows);
  // The store has fixed-size slots for continuous models shaped like the owner, so a scenario that
  // does not fit empties it instead of leaving a gap.
  if (!is_continuous_lp(m) || m->num_cols != owner->num_cols || m->num_rows != owner->num_rows ||
      sk >= scenarios || query_basis(m, cols.data(), row_status.data()) != 0) {
    store.clear();
    return;
  }
  // All column statuses come first, then all row statuses. With 3 columns, 2 rows and 4 scenarios,
  // scenario 1 has its columns at 3 to 5 and its rows at 4 * 3 + 1 * 2 = 14 and 15.
  std::copy(cols.begin(), cols.end(), store.begin() + static_cast<long>(sk * n));
  std::copy(row_status.begin(), row_status.end(),
            store.begin() + static_cast<long>(scenarios * n + sk * rows));
}

void record_solved(WaitAndSee *w, const ScenarioResult &r, int iterations) {
  StocData *sd = w->sd;
  StocSolveWork &work = sd->solve;
  // Primal values are stored scenario after scenario, n to each, and only while the running sum is
  // still finite.
  if (finite(sd->wait_see_obj)) {
    std::copy(w->x.begin(), w->x.end(),
              work.scen_primal.begin() + static_cast<long>(r.scenario) * w->n);
    sd->wait_see_obj += r.objective * r.probability;
  }
  // A scenario with status 5 counts in the weighted sum but not in the logged objective range.
  if (r.status != 5) {
    work.min_objective = std::min(work.min_objective, r.objective);
    work.max_objective = std::max(work.max_objective, r.objective);
  }
  spex_log(sd, 6, "\nWS[%d]: EVV=%13g, Prob()=%7.5f, Obj: %13g, Iter: %4d, Status: %2d, Error: %d",
           r.scenario, sd->wait_see_obj, r.probability, r.objective, iterations, r.status, 0);
}

// One scenario: its model, the warm start, the solve, the records and the fixed solve.
int solve_scenario(WaitAndSee *w, int k, bool *stop) {
  StocData *sd = w->sd;
  ScenarioResult r;
  r.scenario = k;
  SolverModel *m = nullptr;
  int rc = spex_new_sub_model(sd, k, &m, &r.probability);
  // The callback is asked before the solve. A negative answer skips the solve and the records, yet
  // still reaches the deletion of the model below.
  if (rc == 0 && callback_dispatch(sd->owner_model, sd->run_stamp, -1, kLocScenario, 1) < 0)
    rc = ZKERR_USER_INTERRUPT;
  // The return value is not looked at, so a basis that cannot be installed does not fail the
  // scenario.
  if (rc == 0 && w->mode != 0 && w->basis.held)
    load_install_basis(m, w->basis.cols.data(), w->basis.rows.data());
  int iterations = 0;
  if (rc == 0) {
    // Set beforehand so that a solve that yields no objective leaves the "no value" mark in the
    // result.
    r.objective = sd->core_objsense * kInf;
    const double start = spex_clock_seconds();
    const int solve_rc = spex_solve_sub_model(sd, m, k, &r.status, &iterations, &r.objective,
                                              nullptr, w->x.data(), w->edits);
    w->seconds += spex_clock_seconds() - start;
    w->iterations += iterations;
    // A solve error is logged but not put in rc; whether the computation goes on depends on
    // r.status alone.
    if (solve_rc != 0)
      spex_log(sd, 1, "\nWait-See model failed due to scenario %d (error %d) ...", k, solve_rc);
    // Recorded before the stop test, so the scenario that ends the computation is in the results
    // and the counts too.
    sd->solve.scenario_results.push_back(r);
    // The clamp keeps the index inside the 16 counters: a status of 20 is counted in slot 15, a
    // negative one in slot 0.
    ++sd->solve.status_counts[static_cast<size_t>(std::clamp(r.status, 0, 15))];
    *stop = stops_computation(sd, r);
  }
  // The order matters: solve_fixed comes last because it changes bounds and solves the same model
  // again. Taken after it, the basis for the store or the next scenario would be that of the fixed
  // problem.
  if (rc == 0 && !*stop) {
    record_solved(w, r, iterations);
    keep_scenario_basis(sd, m, k);
    if (w->mode == 2 && is_continuous_lp(m)) take_basis(m, &w->basis);
    if (w->with_benchmark) rc = solve_fixed(w, m, r);
  }
  // Reached on every path, including errors and interrupts, so the model does not outlive its
  // scenario.
  if (m) model_delete(&m);
  return rc;
}

void log_sorted_objectives(StocData *sd) {
  // Sorts a copy, since the stored results have to stay in scenario order. The stable sort keeps
  // scenarios with equal objectives in that order as well.
  std::vector<ScenarioResult> sorted = sd->solve.scenario_results;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const ScenarioResult &a, const ScenarioResult &b) { return a.objective < b.objective; });
  if (param(sd, ZK_IPARAM_STOC_PRINT_LEVEL) < 7) return;
  spex_log(sd, 7, "\nSorted scenario objectives:");
  for (const ScenarioResult &r : sorted)
    spex_log(sd, 7, "\nSc[%d]: Obj: %13g, Status: %2d, Prob()=%13g", r.scenario, r.objective,
             r.status, r.probability);
}

void log_totals(const WaitAndSee &w) {
  StocData *sd = w.sd;
  const StocSolveWork &work = sd->solve;
  const std::array<int, 16> &c = work.status_counts;
  spex_log(sd, 1, "\nWait-and-See obj value: %g, iters: %d, time: %.2f secs", sd->wait_see_obj,
           w.iterations, w.seconds);
  spex_log(sd, 1, "\nWait-and-See obj range: %g to %g", work.min_objective, work.max_objective);
  spex_log(sd, 1, "\nWait-and-See status counts: #o:%d, #f:%d, #i:%d, #u:%d", c[1] + c[2], c[5],
           c[3], c[4]);
  spex_log(sd, 1, "\nExpected Avr.obj value: %g, iters: %d, time: %.2f secs", sd->mean_value_obj,
           w.wa_iterations, w.wa_seconds);
}

// The scenarios' results are rebuilt; the expected benchmark objective starts at 0 only when
// the benchmark gave decisions to fix (without them it is not available).
void reset_results(WaitAndSee *w, int scenarios) {
  StocData *sd = w->sd;
  StocSolveWork &work = sd->solve;
  work.scenario_results.clear();
  // The factors are widened before multiplying so that a large scenario count times the columns
  // does not overflow int.
  work.scen_primal.assign(static_cast<size_t>(scenarios) * static_cast<size_t>(w->n), 0.0);
  const SolverModel *owner = sd->owner_model;
  const size_t statuses = static_cast<size_t>(owner->num_cols + owner->num_rows);
  // -99 fills the slots until keep_scenario_basis writes them. A size of zero means that no bases
  // are kept.
  work.scen_basis.assign(statuses == 0 ? 0 : static_cast<size_t>(scenarios) * statuses, -99);
  // The range starts inverted so that the first recorded objective sets both ends.
  work.min_objective = kInf;
  work.max_objective = -kInf;
  sd->wait_see_obj = 0;
  sd->mean_value_obj = w->with_benchmark ? 0 : kInf;
  // Remains when no scenario stops the run; stops_computation replaces it with a scenario number.
  sd->stop_scenario = -5;
}

int set_up(WaitAndSee *w) {
  StocData *sd = w->sd;
  SolverModel *owner = sd->owner_model;
  if (!owner) return ZKERR_INTERNAL_ERROR;
  w->n = owner->num_cols;
  w->x.assign(static_cast<size_t>(w->n), 0.0);
  w->mode = warm_start_mode(sd, !is_continuous_lp(owner));
  if (w->mode == 1 && sd->solve.bench_model) take_basis(sd->solve.bench_model, &w->basis);
  // Without a benchmark basis the mode falls back to the previous scenario's. The first scenario
  // then starts cold, as nothing is held yet.
  if (w->mode == 1 && !w->basis.held) w->mode = 2;
  w->with_benchmark = (sd->flags & kStocBenchSolution) != 0;
  if (!w->with_benchmark) return 0;
  w->first_cols = first_stage_columns(sd);
  const StocStructure &s = sd->structure;
  // Checks the column list against the stage starts, which matters when the list was collected
  // from col_stage instead. A mismatch would fix the wrong set of columns.
  if (!s.col_stage_start.empty() &&
      static_cast<int>(w->first_cols.size()) != s.col_stage_start[1] - s.col_stage_start[0])
    return ZKERR_INTERNAL_ERROR;
  // Values are kept in the order of first_cols, because solve_fixed passes the two arrays side by
  // side.
  for (int j : w->first_cols)
    w->first_values.push_back(sd->solve.bench_primal[static_cast<size_t>(j)]);
  return 0;
}

}  // namespace

int spex_wait_and_see(StocData *sd, const MipModelEdits &edits) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  WaitAndSee w(sd, edits);
  int rc = set_up(&w);
  int scenarios = 0;
  if (rc == 0) rc = spex_get_info(sd, 2220, -1, &scenarios);
  if (rc == 0) {
    spex_log(sd, 1, "\nSolving wait-and-see model ...");
    reset_results(&w, scenarios);
    bool stop = false;
    // Ends at the first error or at the first scenario without a solution. The latter leaves rc at
    // 0, and the caller learns of it from solve_status and stop_scenario.
    for (int k = 0; k < scenarios && rc == 0 && !stop; ++k) rc = solve_scenario(&w, k, &stop);
    // After an early end the later slots still hold their filler, so the whole basis store is
    // dropped.
    if (rc != 0 || stop) sd->solve.scen_basis.clear();
    if (rc == 0 && !stop) {
      log_sorted_objectives(sd);
      log_totals(w);
    }
  }
  if (rc != 0) spex_log(sd, 1, "\n***Warning: Wait-and-See computations failed (error: %d)\n", rc);
  spex_log(sd, 1, "\n");
  // This callback is also made after a failure, but an error already in rc is kept and not
  // replaced by the interrupt.
  if (callback_dispatch(sd->owner_model, sd->run_stamp, -1, kLocStochastic, 1) < 0 && rc == 0)
    rc = ZKERR_USER_INTERRUPT;
  return rc;
}
