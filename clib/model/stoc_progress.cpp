// The stochastic solvers' answers to progress queries asked on the models they build.
#include "model/stoc_progress.h"

#include <cmath>

#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "zunka.h"

namespace {

constexpr int kDeteqImplicit = 0, kDeteqExplicit = 1, kDeteqChance = 2;

// The model whose solve the record reports: a deterministic equivalent, else the benchmark.
SolverModel *reference_model(const StocData *sd) {
  for (int kind : {kDeteqChance, kDeteqExplicit, kDeteqImplicit})
    if (sd->deteq_models[kind]) return sd->deteq_models[kind];
  return sd->solve.bench_model;
}

bool has_integers(const SolverModel *m) {
  if (!m->var_types) return false;
  for (int j = 0; j < m->num_cols; ++j)
    if (m->var_types[j] != 'C') return true;
  return false;
}

// The query of the model's own solver, with the model and the reference taken off the record
// for its time so that it does not come back here.
int ask_own_solver(StocData *sd, SolverModel *model, SolverModel *reference, int location, int item,
                   void *result, QuickbackQuery ask) {
  StocData *model_parent = model->parent_stoc_data;
  StocData *reference_parent = reference->parent_stoc_data;
  model->parent_stoc_data = reference->parent_stoc_data = nullptr;
  sd->solve.in_quickback = 1;
  const int rc = ask(model, location, item, result);
  sd->solve.in_quickback = 0;
  model->parent_stoc_data = model_parent;
  reference->parent_stoc_data = reference_parent;
  return rc;
}

}  // namespace

StocData *spex_running_record(const SolverModel *model) {
  StocData *sd = model->parent_stoc_data;
  if (!sd && model->parent_model) sd = model->parent_model->parent_stoc_data;
  return sd && sd->solve.in_quickback == 0 ? sd : nullptr;
}

int spex_progress_summary(StocData *sd, SolverModel *model, int location, int item, void *result,
                          QuickbackQuery ask) {
  if (!sd || !model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  SolverModel *reference = reference_model(sd);
  if (!reference) return ZKERR_INFO_NOT_AVAILABLE;
  const int rc = ask_own_solver(sd, model, reference, location, item, result, ask);
  const StocSolveWork &w = sd->solve;
  switch (item) {
    case ZK_IINFO_CUR_ITER:
      if (rc == 0)
        *static_cast<int *>(result) +=
            static_cast<int>(w.simplex_iters + w.barrier_iters + w.nlp_iters);
      return rc;
    case ZK_IINFO_CUR_STATUS:
      if (sd->deteq_models[kDeteqExplicit] || sd->deteq_models[kDeteqImplicit]) return rc;
      *static_cast<int *>(result) = sd->solve_status;
      return 0;
    case ZK_DINFO_CUR_BEST_BOUND: {
      double bound = w.lower_bound;
      if (!has_integers(reference) && std::fabs(sd->wait_see_obj) < 1e30) bound = sd->wait_see_obj;
      *static_cast<double *>(result) = std::fabs(bound) < 1e30 ? bound : 0.0;
      return 0;
    }
    default:
      return rc;
  }
}
