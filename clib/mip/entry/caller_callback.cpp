// The caller's MIP callback over the search's own model (see caller_callback.h).
#include "mip/entry/caller_callback.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mippresolve/mip_presolve_seam.h"
#include "model/routine_handle.h"
#include "model/solver_model.h"

// Both installers store this function through a cast, so the compiler will not notice a changed
// signature; data must point to a CallerCallback.
int bnbsolve_call_with_callers_point(SolverModel *searched, void *data, double objective,
                                     const double *x_reduced) {
  auto *c = static_cast<CallerCallback *>(data);
  // Without presolve data the size of c->x alone sets how many values are read from x_reduced.
  if (!c->presolve_data)
    std::copy(x_reduced, x_reduced + c->x.size(), c->x.begin());
  else if (kMipPresolve.postsolve(c->presolve_data, x_reduced, c->x.data()) != 0)
    return 0;
  // Lives until the return below has its result, so it covers the whole call of the routine.
  const RoutineHandleScope handle(c->model, searched);
  return c->routine(c->model, c->user_data, objective, c->x.data());
}

namespace {

void fill(CallerCallback *callback, SolverModel *caller, MipCallback routine, void *user_data,
          void *presolve_data, int columns) {
  callback->model = caller;
  callback->routine = routine;
  callback->user_data = user_data;
  callback->presolve_data = presolve_data;
  // Sized once here; later calls only overwrite the values.
  callback->x.assign(static_cast<size_t>(columns), 0.0);
}

}  // namespace

void bnbsolve_install_caller_callback(MipBnbContext *ctx, SolverModel *caller, MipCallback routine,
                                      void *user_data, void *presolve_data, int columns,
                                      CallerCallback *callback) {
  // Without a routine, ctx and *callback stay as they were.
  if (!routine) return;
  fill(callback, caller, routine, user_data, presolve_data, columns);
  ctx->incumbent.mip_callback = reinterpret_cast<void (*)()>(&bnbsolve_call_with_callers_point);
  // ctx keeps a bare pointer, so *callback must stay alive and in place while the search can call
  // it.
  ctx->incumbent.mip_callback_data = callback;
}

void bnbsolve_lend_caller_callback(SolverModel *problem, SolverModel *caller,
                                   CallerCallback *callback) {
  if (!caller->mip_cb) return;
  // Null presolve data makes each point a plain copy of problem->num_cols values.
  fill(callback, caller, reinterpret_cast<MipCallback>(caller->mip_cb), caller->mip_cb_data,
       nullptr, problem->num_cols);
  problem->mip_cb = reinterpret_cast<ModelRoutine>(&bnbsolve_call_with_callers_point);
  problem->mip_cb_data = callback;
}

// Clears both fields even if nothing was lent; the CallerCallback itself is not touched.
void bnbsolve_take_back_caller_callback(SolverModel *problem) {
  problem->mip_cb = nullptr;
  problem->mip_cb_data = nullptr;
}
