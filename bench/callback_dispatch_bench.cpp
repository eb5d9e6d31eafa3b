// The cost of one progress dispatch with a user callback installed, as the simplex pays it every
// iteration: with the default frequency (the callback is not due: one cheap clock read), with a
// time limit to test as well, and with frequency 0 (every call runs the callback and restarts the
// frequency clock).
//
// Run: build/bench/callback_dispatch_bench
#include <benchmark/benchmark.h>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

int count_calls(SolverModel *, int, void *data) {
  ++*static_cast<long *>(data);
  return 0;
}

void dispatch(benchmark::State &state, double frequency, double time_limit) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  long calls = 0;
  model->progress_cb = count_calls;
  model->progress_cb_data = &calls;
  model->lp_params->callbackfreq = frequency;
  PackedTimeStamp start = tstamp_now();
  for (auto _ : state)
    benchmark::DoNotOptimize(callback_dispatch(model, start, time_limit, kLocDualSimplex, 0));
  state.counters["callbacks"] = static_cast<double>(calls);
  ZKdeleteEnv(&env);
}

void BM_DispatchNotDue(benchmark::State &state) {
  dispatch(state, 0.5, -1.0);
}
void BM_DispatchNotDueWithTimeLimit(benchmark::State &state) {
  dispatch(state, 0.5, 1e6);
}
void BM_DispatchEveryCall(benchmark::State &state) {
  dispatch(state, 0.0, -1.0);
}

BENCHMARK(BM_DispatchNotDue);
BENCHMARK(BM_DispatchNotDueWithTimeLimit);
BENCHMARK(BM_DispatchEveryCall);

}  // namespace
