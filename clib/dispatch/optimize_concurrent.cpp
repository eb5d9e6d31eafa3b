// The concurrent route of the optimization dispatch (ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE above
// 0, linear models): the dual simplex, the primal simplex and the barrier each solve a copy of
// the model on a thread of their own. The first copy that finishes with an answer wins; its
// flag stops the others through their progress callbacks, every thread is joined before the
// route returns, and the winner's solution becomes the model's. The model's own progress
// callback keeps being called (from one copy at a time, at its usual frequency) and can stop
// the solve; the copies write no log lines.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/param_blocks.h"
#include "dispatch/basis_install.h"
#include "dispatch/model_copy.h"
#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/callback_dispatch.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "simplex/simplex_run.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

struct ConcurrentRun {
  SolverModel *model = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<bool> user_stop{false};
  std::atomic<int> winner{-1};
  std::mutex user_callback;     // the model's own callback runs for one copy at a time
  bool user_consulted = false;  // under user_callback: the model's callback has been called
};

bool is_running_location(int location) {
  return location == kLocPrimalSimplex || location == kLocDualSimplex || location == kLocBarrier ||
         location == kLocBarrierOther;
}

// Passes progress at `location` to the model's own callbacks; true when the user asks to stop,
// which stops every copy. The caller holds user_callback.
bool user_stops(ConcurrentRun *run, int location) {
  run->user_consulted = true;
  const LpSolution *sol = run->model->lp_solution;
  if (callback_dispatch(run->model, sol->start, -1.0, location, 0) >= 0) return false;
  run->user_stop.store(true);
  run->stop.store(true);
  return true;
}

// The copies' progress callback: stops a copy once the run is decided, and passes progress on
// to the model's own callbacks. A copy waits while another is in them: were it to pass by, it
// could finish the solve while the user's callback is deciding to stop it, and a stop the user
// asked for would be lost.
int copy_progress(SolverModel *, int location, void *data) {
  auto *run = static_cast<ConcurrentRun *>(data);
  if (run->stop.load()) return 1;
  if (!is_running_location(location)) return 0;
  std::lock_guard<std::mutex> lock(run->user_callback);
  if (run->stop.load()) return 1;
  return user_stops(run, location) ? 1 : 0;
}

struct Copy {
  SolverModel *model = nullptr;
  SolveRequest request;
  int rc = 0;
};

// A simplex copy starts from the basis the model holds, when it holds one (copies are made
// without bases); a basis the copy refuses leaves it a cold start.
void share_basis(SolverModel *model, SolverModel *copy) {
  std::vector<int> columns(static_cast<size_t>(model->num_cols));
  std::vector<int> rows(static_cast<size_t>(model->num_rows));
  if (query_basis(model, columns.data(), rows.data()) == 0)
    load_install_basis(copy, columns.data(), rows.data());
}

// A copy that solves by `method` alone, reporting only to the run, under the model's request
// otherwise.
int make_copy(SolverModel *model, const SolveRequest &request, int method, ConcurrentRun *run,
              Copy *copy) {
  int error = 0;
  copy->model = model_copy_whole(model, &error);
  copy->request = request;
  copy->request.method = method;
  copy->request.concurrent_mode = 0;
  copy->request.callback_freq = 0;
  if (!copy->model) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  SolverModel *c = copy->model;
  c->lp_params->decomposition_type = 0;
  c->progress_cb = copy_progress;
  c->progress_cb_data = run;
  c->aux_progress_cb = nullptr;
  c->log_cb = nullptr;
  c->user_log_cb = nullptr;
  if (method != kMethodBarrier) share_basis(model, c);
  return 0;
}

// Whether a copy's result answers the model: not a failure, and not a stop by the run.
bool is_answer(const ConcurrentRun &run, const Copy &copy) {
  switch (copy.rc) {
    case ZKERR_NUMERIC_INSTABILITY:
    case ZKERR_OUT_OF_MEMORY:
    case ZKERR_INTERNAL_ERROR:
    case ZKERR_NOT_SUPPORTED:
      return false;
    case ZKERR_USER_INTERRUPT:
      if (run.stop.load()) return false;
      break;
    default:
      break;
  }
  const LpSolution *sol = copy.model->lp_solution;
  return sol && sol->model_status != kSolStatusNumericalError;
}

int running_location(int method) {
  return method == kMethodBarrier  ? kLocBarrier
         : method == kMethodPrimal ? kLocPrimalSimplex
                                   : kLocDualSimplex;
}

// A copy with an answer wins unless the run is decided already. The win is claimed under the
// user's callback lock, so that a stop the user is deciding on is never overtaken; and a copy
// that finished before any progress reached the user gives the user's callback the one call a
// solve of its own would have made, so that a stop asked for at the first call always holds.
void solve_copy(ConcurrentRun *run, Copy *copy, int index) {
  copy->rc = dispatch_solve(copy->model, copy->request, nullptr);
  if (!is_answer(*run, *copy)) return;
  std::lock_guard<std::mutex> lock(run->user_callback);
  if (run->stop.load()) return;
  if (!run->user_consulted && user_stops(run, running_location(copy->request.method))) return;
  int none = -1;
  if (run->winner.compare_exchange_strong(none, index)) run->stop.store(true);
}

// Runs every copy on its own thread and joins them all. Returns 0, or 2001 when a thread could
// not be started (the others are stopped and joined).
int run_copies(ConcurrentRun *run, std::vector<Copy> *copies) {
  std::vector<std::thread> threads;
  threads.reserve(copies->size());  // no allocation while threads run
  int rc = 0;
  try {
    for (size_t i = 0; i < copies->size(); ++i)
      threads.emplace_back(solve_copy, run, &(*copies)[i], static_cast<int>(i));
  } catch (const std::exception &) {
    run->stop.store(true);
    rc = ZKERR_OUT_OF_MEMORY;
  }
  for (std::thread &thread : threads) thread.join();
  return rc;
}

template <typename T>
void copy_array(T *to, const T *from, int32_t count) {
  if (to && from) std::copy(from, from + count, to);
}

void take_values(LpSolution *sol, const LpSolution *w, int32_t rows, int32_t cols) {
  copy_array(sol->x, w->x, cols);
  copy_array(sol->dj, w->dj, cols);
  copy_array(sol->col_basis, w->col_basis, cols);
  copy_array(sol->ipm_x, w->ipm_x, cols);
  copy_array(sol->ipm_dj, w->ipm_dj, cols);
  copy_array(sol->y, w->y, rows);
  copy_array(sol->slacks, w->slacks, rows);
  copy_array(sol->row_basis, w->row_basis, rows);
  copy_array(sol->ipm_y, w->ipm_y, rows);
  copy_array(sol->ipm_slacks, w->ipm_slacks, rows);
  sol->pobj = w->pobj;
  sol->dobj = w->dobj;
  sol->pinfeas = w->pinfeas;
  sol->dinfeas = w->dinfeas;
  sol->ipm_pobj = w->ipm_pobj;
  sol->ipm_dobj = w->ipm_dobj;
  sol->ipm_pinfeas = w->ipm_pinfeas;
  sol->ipm_dinfeas = w->ipm_dinfeas;
  sol->model_status = w->model_status;
  sol->primal_status = w->primal_status;
  sol->dual_status = w->dual_status;
  sol->basis_status = w->basis_status;
  sol->ipm_status = w->ipm_status;
  sol->error_row = w->error_row;
}

void take_counts(LpSolution *sol, const LpSolution *w) {
  sol->sim_iters += w->sim_iters;
  sol->bar_iters = w->bar_iters;
  sol->refactor_total += w->refactor_total;
  sol->method = w->method;
}

// The winner's solution becomes the model's. An optimal basis is confirmed on the model by the
// primal simplex from it (no iteration as a rule), so that the model keeps its factorization
// for the basis services.
int take_solution(SolverModel *model, const Copy &winner) {
  const LpSolution *w = winner.model->lp_solution;
  if (!w) return winner.rc;
  // A barrier result comes with its interior point, which needs the barrier's pairs.
  if ((w->ipm_x || w->ipm_y) && model_alloc_lpsolution_extra(model) != 0)
    return ZKERR_OUT_OF_MEMORY;
  LpSolution *sol = model->lp_solution;
  take_values(sol, w, model->num_rows, model->num_cols);
  int rc = winner.rc;
  if (rc == 0 && w->basis_status == kSolStatusBasicOptimal) {
    model_release_simplex_work(model);
    sol->basis_status = kSolStatusDataChanged;
    rc = simplex_solve(model, SimplexMethod::kPrimal);
  }
  take_counts(sol, w);
  return rc;
}

// The methods in the order of preference: the one asked for first, then the others.
std::vector<int> concurrent_methods(int method) {
  std::vector<int> methods = {kMethodDual, kMethodPrimal, kMethodBarrier};
  auto asked = std::find(methods.begin(), methods.end(), method);
  if (asked != methods.end()) std::rotate(methods.begin(), asked, asked + 1);
  return methods;
}

// The copies of a run, deleted with the scope (after their threads were joined).
struct CopySet {
  std::vector<Copy> copies = std::vector<Copy>(3);
  CopySet() = default;
  CopySet(const CopySet &) = delete;
  CopySet &operator=(const CopySet &) = delete;
  ~CopySet() {
    // The export, whose boundary keeps any failure of a deletion from leaving a destructor.
    for (Copy &copy : copies) model_delete(&copy.model);
  }
};

}  // namespace

int optimize_concurrent(SolverModel *model, const SolveRequest &request) {
  ConcurrentRun run;
  run.model = model;
  CopySet set;
  std::vector<Copy> &copies = set.copies;
  const std::vector<int> methods = concurrent_methods(request.method);
  int rc = 0;
  for (size_t i = 0; i < copies.size() && rc == 0; ++i)
    rc = make_copy(model, request, methods[i], &run, &copies[i]);
  if (rc == 0) rc = run_copies(&run, &copies);
  if (rc == 0) {
    const int winner = run.winner.load();
    // Without a winner every copy failed or the user stopped them: the preferred one answers.
    rc = take_solution(model, copies[winner >= 0 ? winner : 0]);
    if (run.user_stop.load() && winner < 0) rc = ZKERR_USER_INTERRUPT;
  }
  return rc;
}
