// The model an infeasible- or unbounded-set search works on: a copy of the caller's model, made
// when the search starts and deleted when it ends. The search turns the copy into its elastic
// sub-models, turns a maximisation round, relaxes and fixes bounds and rows and sets its own
// analysis level on it; the caller's model is only read, and gets nothing but the result record
// the search is there to fill.
//
// The copy holds the caller's continuous solution (its basis starts a linear search warm, its
// point starts a nonlinear one, its iterations count in the search's totals), time limit and
// branching priorities, and
// it holds the caller's result record of the search while it lives, so that the filters write
// their sets and counters where the caller reads them. Its log routine reports to the caller's
// with the caller's model; the progress routine goes through IisStopRelay, which does the same.
// A routine that reads the model while the search runs therefore reads the caller's data and
// parameters, not the sub-model of the moment.
#ifndef IIS_SEARCH_MODEL_H
#define IIS_SEARCH_MODEL_H

#include "model/solver_model.h"

class IisSearchModel {
 public:
  // Which result record of the caller the copy holds.
  enum class Result { kIis, kIus };

  IisSearchModel() = default;
  // Gives the caller's record back to the caller alone and deletes the copy.
  ~IisSearchModel();
  IisSearchModel(const IisSearchModel &) = delete;
  IisSearchModel &operator=(const IisSearchModel &) = delete;

  // Makes the copy of `caller`, whose result record of kind `result` must exist. Returns 0, or
  // the code of the copy (2001 and the codes of the model's loaders), model() being NULL then.
  int open(SolverModel *caller, Result result);
  SolverModel *model() const { return copy_; }

 private:
  SolverModel *caller_ = nullptr;
  SolverModel *copy_ = nullptr;
  Result result_ = Result::kIis;
};

#endif
