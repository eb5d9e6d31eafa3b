// Setters of the model states that tests need: the statuses of a continuous solution, through
// the exports that load a solve made elsewhere; and, where no export sets them, a query guard as
// a running callback holds it, the marks of a solve in progress, and the link of a derived
// working model to its source. Tests set these through one helper per kind of state, so that a
// change of how the record keeps a state changes here only.
#ifndef TESTS_SUPPORT_MODEL_ACCESS_H
#define TESTS_SUPPORT_MODEL_ACCESS_H

#include <gtest/gtest.h>

#include "model/solution_records.h"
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
      model->mip_active = mark;
      break;
    case RunningSolve::kNonlinear:
      model->nlp_active = mark;
      break;
    case RunningSolve::kGlobalRelaxation:
      model->relax_active = mark;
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

// Counts the record declares, written without the data behind them (or against it). The
// record routines (solution records, clearing, deletion, the matrix copies' checks) and the
// class rules (linear or not, sets, cones, appended cuts) read only these counts, so tests of
// those rules set a count alone; no export makes a count without its data. -1 leaves a count.
struct DeclaredCounts {
  int rows = -1;
  int cols = -1;
  int nz = -1;
  int row_capacity = -1;
  int cones = -1;
  int cone_nz = -1;
  int set_nz = -1;
  int qc_nz = -1;
  int nlp_nz = -1;
  int semicont = -1;
  int cuts_appended = -1;
};

inline void set_declared_counts(SolverModel *model, DeclaredCounts c) {
  auto put = [](int32_t &field, int value) {
    if (value >= 0) field = value;
  };
  put(model->num_rows, c.rows);
  put(model->num_cols, c.cols);
  put(model->num_nz, c.nz);
  put(model->row_capacity, c.row_capacity);
  put(model->num_cones, c.cones);
  put(model->cone_nz, c.cone_nz);
  put(model->set_nz, c.set_nz);
  put(model->qc_nz, c.qc_nz);
  put(model->nlp_nz, c.nlp_nz);
  put(model->num_semicont, c.semicont);
  put(model->cuts_appended, c.cuts_appended);
}

// The arrays of model data a test writes in place.
enum class ModelArray { kLower, kUpper, kRhs, kObjective, kRange };

// Writes one value of the model's data in place, with none of an export's checks and side
// effects (no patch of a solver's working record, no change of the solution statuses): the state
// a search leaves between nodes, or a value the exports refuse (a bound of a semicontinuous
// column), which a later call must meet as it is.
inline void write_in_place(SolverModel *model, ModelArray array, int index, double value) {
  switch (array) {
    case ModelArray::kLower:
      model->lower[index] = value;
      break;
    case ModelArray::kUpper:
      model->upper[index] = value;
      break;
    case ModelArray::kRhs:
      model->rhs[index] = value;
      break;
    case ModelArray::kObjective:
      model->obj_coef[index] = value;
      break;
    case ModelArray::kRange:
      model->ranges[index] = value;
      break;
  }
}

// Writes a row type in place, unchecked: a type no export stores (an unknown letter, or 'N'
// under a loaded basis), so that a test sees how a later call meets it.
inline void write_row_type_in_place(SolverModel *model, int i, char type) {
  model->con_types[i] = type;
}

// The refactorization counts of the last simplex run (all of them, those that went well, and
// those made for stability), as the simplex leaves them in the continuous solution; no export
// loads them. The model must hold a continuous solution record.
inline void set_refactor_counts(SolverModel *model, int total, int ok, int stability) {
  model->lp_solution->refactor_total = total;
  model->lp_solution->refactor_ok = ok;
  model->lp_solution->refactor_stb = stability;
}

#endif
