// Setters of the model states that tests need and that no export sets: a query guard as a
// running callback holds it, the marks of a solve in progress, and the link of a derived working
// model to its source. Tests set these through one helper per kind of state, so that a change
// of how the record keeps a state changes here only; everything an export can set goes through
// the export.
#ifndef TESTS_BASE_MODEL_ACCESS_H
#define TESTS_BASE_MODEL_ACCESS_H

#include "model/solver_model.h"

// The query state: negative while queries are refused, positive while a callback runs, 0 idle.
inline void set_query_state(SolverModel *model, int state) {
  model->query_state = state;
}

// The kinds of solve whose running marks the information items and change rules read.
enum class RunningSolve { kMip, kNonlinear, kGlobalRelaxation, kGlobalWork };

// Marks a solve of the kind as running on the model (on) or as ended (off).
inline void set_running_solve(SolverModel *model, RunningSolve kind, bool on) {
  const int32_t mark = on ? 1 : 0;
  switch (kind) {
    case RunningSolve::kMip:
      model->lp_params->mip_active = mark;
      break;
    case RunningSolve::kNonlinear:
      model->lp_params->nlp_active = mark;
      break;
    case RunningSolve::kGlobalRelaxation:
      model->gop_params->relax_active = mark;
      break;
    case RunningSolve::kGlobalWork:
      model->global_work = mark;
      break;
  }
}

// Makes `derived` a working model derived from `source`, as a solve route does.
inline void link_derived_model(SolverModel *derived, SolverModel *source) {
  derived->parent_model = source;
}

#endif
