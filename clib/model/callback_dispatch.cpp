// Progress dispatch and the console break.
//
// The due test of the callbacks measures process CPU time since the last callback, and reading
// the process clock is a system call of about a microsecond, too dear for every simplex
// iteration. CPU time of the thread that runs the loop never advances faster than the monotonic
// clock, so the dispatcher first asks the cheap monotonic clock whether the interval can have
// passed at all and reads the process clock only then. With other busy threads in the process
// the CPU time can run ahead of the monotonic clock; the callback then comes when the interval
// has passed on the monotonic clock, a little later than the CPU clock alone would have it,
// never earlier.
#include "model/callback_dispatch.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/routine_handle.h"
#include "model/solver_model.h"
#include "platform/clock.h"

namespace {

// Raised by the signal handler, read and cleared in one exchange by the dispatcher, so that of
// several concurrent solves exactly one reports a break.
std::atomic<int> g_break_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The installation shared by all open break scopes.
std::mutex g_scope_mutex;
int g_scope_depth = 0;
struct sigaction g_saved_action;

bool has_time_run_out(PackedTimeStamp start, double time_limit) {
  if (time_limit < 0) return false;
  PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start)) >= time_limit;
}

bool are_callbacks_due(const SolverModel *model, double frequency, int force) {
  if (force) return true;
  if (frequency < 0) return false;
  if (frequency == 0) return true;
  int64_t mono_elapsed_ms = platform::monotonic_milliseconds() - model->last_callback_mono_ms;
  if (static_cast<double>(mono_elapsed_ms) < frequency * 1000.0) return false;
  PackedTimeStamp now = tstamp_cpu();
  return tstamp_seconds(tstamp_diff(&now, &model->last_callback_stamp)) >= frequency;
}

// Runs the user's callback for the model (with the handle routine_handle.h gives it) and the
// analysis hook on the root model; returns the user callback's result (0 without one).
int run_callbacks(SolverModel *model, int location) {
  model->query_state = model->callback_query_mode;
  int result = 0;
  if (model->progress_cb) {
    const RoutineHandleScope handle(model);
    result = model->progress_cb(handle.handle(), location, model->progress_cb_data);
  }
  SolverModel *root = model->parent_model ? model->parent_model : model;
  if (root->aux_progress_cb) root->aux_progress_cb(root, location, root->progress_cb_data);
  model->query_state = 0;
  model->last_callback_stamp = tstamp_cpu();
  model->last_callback_mono_ms = platform::monotonic_milliseconds();
  return result;
}

}  // namespace

int callback_dispatch(SolverModel *model, PackedTimeStamp start, double time_limit, int location,
                      int force) {
  const bool time_is_up = has_time_run_out(start, time_limit);
  const LpParamBlock *params = model->lp_params;
  const bool dropped = location == kLocSolveEnd && model->mip_active;
  if (!dropped && are_callbacks_due(model, params->callbackfreq, force)) {
    int result = run_callbacks(model, location);
    if (result != 0) return result > 0 ? -result : result;
  }
  if (time_is_up) return kDispatchTimeLimit;
  if (params->allow_cntrlbreak == 0) return 0;
  if (g_break_pending.exchange(0) != 0) return kDispatchConsoleBreak;
  return 0;
}

void callback_on_break(int) {
  g_break_pending.store(1);
}

void callback_arm_break() {
  g_break_pending.store(0);
}

bool callback_break_pending() {
  return g_break_pending.load() != 0;
}

BreakScope::BreakScope(const SolverModel *model) : installed_(false) {
  if (model->lp_params->allow_cntrlbreak != 1) return;
  std::lock_guard<std::mutex> lock(g_scope_mutex);
  if (g_scope_depth == 0) {
    struct sigaction action {};
    action.sa_handler = callback_on_break;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &g_saved_action) != 0) return;
  }
  ++g_scope_depth;
  installed_ = true;
}

BreakScope::~BreakScope() {
  if (!installed_) return;
  std::lock_guard<std::mutex> lock(g_scope_mutex);
  if (--g_scope_depth == 0) sigaction(SIGINT, &g_saved_action, nullptr);
}
