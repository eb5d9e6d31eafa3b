/*
 * Surrounds the local solves that look for better incumbents: it bounds their time, picks the
 * model to solve, brings the answer home and reports it. gop_candidate_local_model hands out
 * Omodel or the auxiliary model held in the state; after the solve,
 * gop_candidate_take_local_answer must run before gop_candidate_table_point, which reads Omodel's
 * record only.
 */
#include "global/gop_candidate.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/gop_measures.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

void gop_candidate_take_times(GopSearchState *state) {
  const double now = tstamp_cpu_seconds() - state->setup.cpu_start;
  GopReoptWork &w = state->reopt;
  w.latest_incumbent_time = now;
  // This time can only fall, so it must start above any real time for the first incumbent to
  // register.
  w.first_incumbent_time = std::min(w.first_incumbent_time, now);
}

// Does nothing without a callback or a stored point. The comparison uses the search sense, but the
// callback receives the objective in the model's own sense: under sense -1 a value of 7 is
// compared as -7 and reported as 7.
void gop_candidate_notify(GopSearchState *state, const SolverModel *holder, int mip) {
  SolverModel *im = state->Imodel;
  if (!im->gop_cb || !holder) return;
  const double *x = nullptr;
  double objective = 0;
  if (mip && holder->mip_solution) {
    x = holder->mip_solution->x;
    objective = holder->mip_solution->obj;
  } else if (!mip && holder->lp_solution) {
    x = holder->lp_solution->x;
    objective = holder->lp_solution->pobj;
  }
  if (!x) return;
  // The user hears of improving points only: one no better than the incumbent is no new
  // solution of the model.
  if (state->om_feas &&
      !gopbbman_is_better(im, state->glob_objval, state->setup.derived.sense * objective))
    return;
  im->gop_cb(im, im->gop_cb_data, objective, x);
}

int gop_candidate_solve_seconds(GopSearchState *state, int *limit, double *elapsed) {
  const PackedTimeStamp now = tstamp_now();
  *elapsed = tstamp_seconds(tstamp_diff(&now, &state->setup.start));
  *limit = state->reopt.subsolve_time_cap;
  const double time_limit = state->setup.derived.time_limit;
  if (time_limit < 0) return 0;
  const double e = std::floor(*elapsed);
  if (e >= time_limit) {
    state->time_expired = 1;
    return ZKERR_TIME_LIMIT;
  }
  *limit = static_cast<int>(std::min<double>(time_limit - e, *limit));
  return 0;
}

namespace {

// The settings of Omodel that the retries of the initial search and the MIP cutoff change.
constexpr int kFollowedIntParams[] = {ZK_IPARAM_NLP_AUTODERIV, ZK_IPARAM_NLP_PRELEVEL,
                                      ZK_IPARAM_MIP_PRELEVEL};
constexpr int kFollowedDoubleParams[] = {ZK_DPARAM_NLP_FEASTOL};

int follow_settings(SolverModel *from, SolverModel *to) {
  for (const int id : kFollowedIntParams) {
    int v = 0;
    ZK_CALL(model_get_int_param(from, id, &v));
    ZK_CALL(model_set_int_param(to, id, v));
  }
  for (const int id : kFollowedDoubleParams) {
    double v = 0;
    ZK_CALL(model_get_double_param(from, id, &v));
    ZK_CALL(model_set_double_param(to, id, v));
  }
  // The cutoff only while Omodel uses one: setting it switches its use on.
  int use = 0;
  ZK_CALL(model_get_int_param(from, ZK_IPARAM_MIP_USECUTOFFOBJ, &use));
  // Written explicitly, because a reused target may still have its cutoff switched on from an
  // earlier solve.
  if (!use) return model_set_int_param(to, ZK_IPARAM_MIP_USECUTOFFOBJ, 0);
  double cutoff = 0;
  ZK_CALL(model_get_double_param(from, ZK_DPARAM_MIP_CUTOFFOBJ, &cutoff));
  return model_set_double_param(to, ZK_DPARAM_MIP_CUTOFFOBJ, cutoff);
}

}  // namespace

int gop_candidate_local_model(GopSearchState *state, SolverModel **model) {
  SolverModel *om = state->Omodel;
  *model = om;
  // Every table variable has a column, so Omodel can be solved directly.
  if (om->nlp_code->vars.count <= om->num_cols) return 0;
  if (state->obj_var >= om->num_cols) {
    // Here the objective variable has no column; the model is built once from Imodel and reused by
    // later calls.
    if (!state->aux_model) ZK_CALL(convexr_build_relax_model(&state->aux_model, state->Imodel, 0));
  } else {
    // Omodel as it stands now (bounds, start point), with a column for each of its variables.
    if (state->aux_model) ZK_CALL(model_delete(&state->aux_model));
    ZK_CALL(convexr_build_relax_model(&state->aux_model, om, 0));
    state->aux_model->relax_source = nullptr;  // read by a relaxing load only
  }
  *model = state->aux_model;
  // Repeated on each call, as a reused model would otherwise keep the settings of an earlier
  // attempt.
  return follow_settings(om, state->aux_model);
}

int gop_candidate_take_local_answer(GopSearchState *state, SolverModel *model, int mip) {
  if (model == state->Omodel) return 0;
  // A solve without an answer also removes Omodel's old record, which could otherwise pass for the
  // result of this solve.
  if (mip ? !model->mip_solution : !model->lp_solution) {
    if (mip) return model_free_mipsolution(&state->Omodel->mip_solution);
    return model_free_lpsolution(&state->Omodel->lp_solution);
  }
  return gopbbman_copy_back_solution(model, state->Omodel, mip, -1);
}

std::vector<double> gop_candidate_table_point(const GopSearchState &state) {
  const SolverModel *om = state.Omodel;
  const LpSolution *record = om->lp_solution;
  // An empty vector tells the caller that there is no point.
  if (!record || !record->x) return {};
  const NlpVarTable &vars = om->nlp_code->vars;
  const int held = std::min(record->cols_held, om->num_cols);
  std::vector<double> point(static_cast<size_t>(std::max(vars.count, held)), 0.0);
  std::copy(record->x, record->x + held, point.begin());
  for (int j = held; j < vars.count; ++j) point[j] = vars.start ? vars.start[j] : 0.0;
  // The objective variable has no value in the record, so it takes the objective itself. With 3
  // held columns, 5 table variables and obj_var 4, the point is x[0] to x[2], start[3], pobj.
  if (state.obj_var >= held && state.obj_var < static_cast<int>(point.size()))
    point[state.obj_var] = record->pobj;
  return point;
}
