// Stand-ins for the re-optimization attempts, their retries and the local re-optimization of
// candidate points (global/gop_reopt.h, global/gop_local_reopt.h) until the library has them.
// Only the re-evaluation members do something: the candidate of Omodel is copied into a fresh
// copy of the input model (Rmodel) as it stands, so that it is checked against the input model's
// own rows; no member re-solves, no retry changes a setting.
#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "global/gop_boxlist.h"
#include "global/gop_local_reopt.h"
#include "global/gop_relax_copy.h"
#include "global/gop_reopt.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "zunka.h"

namespace {

constexpr int kIntervalMode = 3;

int copy_candidate(GopSearchState *st) {
  if (st->Rmodel) model_delete(&st->Rmodel);
  st->Rmodel = nullptr;
  SolverModel *source = st->opt_model_mode == 0 ? st->Omodel : st->Imodel;
  ZK_CALL(convexr_build_relax_model(&st->Rmodel, source, 0));
  return gopbbman_copy_back_solution(st->Omodel, st->Rmodel, st->om_mip, -1);
}

}  // namespace

int gopbandb_reopt_attempt(GopSearchState *st, GopAttempt member, const GopAttemptExtras &) {
  if (member != GopAttempt::kReeval0 && member != GopAttempt::kReeval0Eqnsolv) return 0;
  if (!st->flg_nonc_sol) return 0;
  return copy_candidate(st);
}

int gopbandb_retry_autodev_good(GopSearchState *) {
  return 0;
}
int gopbandb_retry_autodev_better(GopSearchState *) {
  return 0;
}
int gopbandb_restore_autodev(GopSearchState *) {
  return 0;
}
int gopbandb_retry_nlppres(GopSearchState *) {
  return 0;
}
int gopbandb_restore_nlppres(GopSearchState *) {
  return 0;
}
int gopbandb_retry_mippres(GopSearchState *) {
  return 0;
}
int gopbandb_restore_mippres(GopSearchState *) {
  return 0;
}
int gopbandb_retry_restore_all(GopSearchState *) {
  return 0;
}

// The objective's enclosure at the record's point (no row check).
int gopbbman_objective_range(SolverModel *model, double *hi, double *lo, int source, int) {
  const double *x = nullptr;
  int count = 0;
  if (source == 1 && model->mip_solution) {
    x = model->mip_solution->x;
    count = model->mip_solution->cols_held;
  } else if (source == 0 && model->lp_solution) {
    x = model->lp_solution->x;
    count = model->lp_solution->cols_held;
  }
  if (!x || !model->nlp_code) return ZKERR_INTERNAL_ERROR;
  const NlpVarTable &vars = model->nlp_code->vars;
  std::vector<double> point(vars.start, vars.start + vars.count);
  std::copy(x, x + std::min(count, vars.count), point.begin());
  double value = 0;
  return executenlp_run(model, kIntervalMode, 0, 0, 0, 0, 0, point.data(), point.data(),
                        point.data(), &value, nullptr, lo, hi);
}

int gopbbman_box_around_point(SolverModel *model, GopBoxList *holder, int is_mip, double, int) {
  if (!holder) return 0;
  const int n = std::min(holder->nvars, model->num_cols);
  const double *x = nullptr;
  if (is_mip && model->mip_solution) x = model->mip_solution->x;
  if (!x && model->lp_solution) x = model->lp_solution->x;
  return gopbbman_box_set(holder, n, nullptr, nullptr, model->lower, model->upper, x, nullptr,
                          nullptr, nullptr);
}

int gopbbman_point_in_column_bounds(const SolverModel *model, int n, const double *x, int *index) {
  const int count = std::min(n, model->num_cols);
  for (int j = 0; j < count; ++j)
    if (x[j] < model->lower[j] || x[j] > model->upper[j]) {
      if (index) *index = j;
      return 0;
    }
  if (index) *index = -1;
  return 1;
}
