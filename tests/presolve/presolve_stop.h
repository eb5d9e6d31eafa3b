// A model whose progress callback the presolve's stop check asks at every call, for the tests of
// passes that ask on their way whether to stop: the callback asks to stop or lets the pass go
// on, and the counters get the model, a start of now and a time limit.
#ifndef TESTS_PRESOLVE_PRESOLVE_STOP_H
#define TESTS_PRESOLVE_PRESOLVE_STOP_H

#include "core/timestamp.h"
#include "model/solver_model.h"
#include "presolve/lp_presolve_context.h"
#include "zunka.h"

class PresolveStop {
 public:
  explicit PresolveStop(bool callback_stops) {
    int error = 0;
    env_ = ZKcreateEnv(&error, nullptr);
    model_ = env_ ? ZKcreateModel(env_, &error) : nullptr;
    if (!model_) return;
    model_->lp_params->callbackfreq = 0;
    if (callback_stops) model_->progress_cb = [](SolverModel *, int, void *) { return 1; };
  }
  ~PresolveStop() {
    if (env_) ZKdeleteEnv(&env_);
  }
  PresolveStop(const PresolveStop &) = delete;
  PresolveStop &operator=(const PresolveStop &) = delete;

  // time_limit: seconds from now (0: passed at once), negative none.
  void arm(PresolveCounters *counters, double time_limit) const {
    counters->model = model_;
    counters->start = tstamp_now();
    counters->time_limit = time_limit;
  }
  bool ready() const { return model_ != nullptr; }

 private:
  SolverEnv *env_ = nullptr;
  SolverModel *model_ = nullptr;
};

#endif
