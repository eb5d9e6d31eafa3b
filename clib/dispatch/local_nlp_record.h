// What the model's evaluation routine answered the nonlinear solver library at the library's
// latest point: each row's value and derivatives as the library asked for them there. When the
// library ends on that point, the solve's closing work (the model's linearization there, the row
// slacks, the objective) takes them from here rather than evaluating again what the library
// evaluated last; anything the library did not ask there, or that failed, goes to the model's
// routine.
#ifndef DISPATCH_LOCAL_NLP_RECORD_H
#define DISPATCH_LOCAL_NLP_RECORD_H

#include <cstdint>
#include <vector>

#include "zunka.h"

class EvaluationRecord {
 public:
  // Notes one answer of the model's routine to the library, in the library's numbering (row 0
  // the objective, model row i as i + 1; columns from 0): the FDEVAL arguments, and the failures
  // the call added. A new point (`new_point`, or the first note) replaces the recorded one. A
  // failed call leaves its row unrecorded at the point.
  void note(const SolverModel *model, int row, int mode, const double *x, int new_point,
            const int *vars, int count, double value, const double *gradient, int failed);

  // An evaluation routine of the FdeRoutine shape (`data` the record): at the recorded point,
  // what the record holds for the row and mode asked (the derivatives when asked for the same
  // variables in the same order); anything else from the model's own routine, which is told of a
  // new point on the first call it gets after one.
  static int serve(SolverModel *model, void *data, int base, int row, int mode, const double *x,
                   int new_point, const int *vars, int count, double *value, double *gradient,
                   int *failed);
  // serve for a model with an evaluation routine, else none: what a caller does for a model
  // without one stays as it is.
  static FdeRoutine routine_for(const SolverModel *model);

 private:
  bool holds(int r, bool value_wanted, bool gradient_wanted, const int *vars, int count,
             int base) const;

  std::vector<double> point_;
  int64_t stamp_ = 0;  // 0: no point recorded yet
  std::vector<int64_t> value_stamp_, gradient_stamp_;
  std::vector<double> values_;
  std::vector<std::vector<int>> gradient_vars_;
  std::vector<std::vector<double>> gradients_;
  // The state of the calls served: whether their point is the recorded one, and whether the
  // model's routine has been told of their point.
  bool at_point_ = false;
  bool routine_told_ = false;
};

#endif
