// Setters of the model states that tests need: the statuses of a continuous solution, through
// the exports that load a solve made elsewhere; and, where no export sets them, a query guard as
// a running callback holds it, the marks of a solve in progress, and the link of a derived
// working model to its source. Tests set these through one helper per kind of state, so that a
// change of how the record keeps a state changes here only.
#ifndef TESTS_SUPPORT_MODEL_ACCESS_H
#define TESTS_SUPPORT_MODEL_ACCESS_H

#include <gtest/gtest.h>

#include "model/solver_model.h"
#include "zunka.h"

// Statuses of the continuous solution; -1 leaves one as it is. `method` is the method word (the
// method plus 1).
struct LpStatuses {
  int model = -1;
  int primal = -1;
  int basis = -1;
  int method = -1;
};

// Stores the statuses as a solve made elsewhere would leave them; the model gets a continuous
// solution record if it had none.
inline void load_lp_statuses(SolverModel *model, LpStatuses s) {
  auto given = [](int &value) { return value < 0 ? nullptr : &value; };
  if (s.model >= 0) {
    int error = 0;
    EXPECT_EQ(ZKloadModelStatus(model, &s.model, &error), 0);
  }
  EXPECT_EQ(ZKloadSolutionInfo(model, given(s.method), nullptr, nullptr, nullptr, nullptr,
                               given(s.primal), nullptr, given(s.basis), nullptr, nullptr, nullptr,
                               nullptr),
            0);
}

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
